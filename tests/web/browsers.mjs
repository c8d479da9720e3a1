// The page in headless Chromium and Firefox, opened from file://: every kind
// of source picked as a user picks it, its gallery, its status and its zip
// against the native command line on the same files; keyboard use, labels, the
// live region and axe-core's rules; screenshots at phone and desktop widths; a
// 1.5 GiB image read with little memory.
//
//   node tests/web/browsers.mjs      (after npm ci in tests/web)
//
// TESK_WEB_PAGE names the page (default build-web/tesk-extract.html),
// TESK_NATIVE_BUILD the native build (default build), TESK_CHROMIUM and
// TESK_FIREFOX the browsers (default: found on PATH), TESK_WEB_SHOTS the
// screenshots' folder (default: screenshots beside the page).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import {
  browsers,
  chooseFormat,
  downloadAll,
  foreignRequests,
  galleryNames,
  here,
  launch,
  loadPuppeteer,
  missingPage,
  openPage,
  pagePath,
  pickFiles,
  pickFolder,
  statusText,
  unzip,
  waitDone,
  waitDownload,
  watchMemory,
  zipMethods,
} from './harness.mjs';
import {
  chdMissing,
  makeFixtures,
  makeLargeImage,
  missingTools,
  nativeRun,
  reasonLines,
} from './fixtures.mjs';

const puppeteer = await loadPuppeteer();
const blocked = puppeteer
  ? missingPage() || missingTools()
  : 'puppeteer-core is not installed: run npm ci in tests/web';

// Each case: the files picked (or the folder), the sources the command line
// is given for the same run, and whether pictures fail.
const cases = [
  { name: 'an ISO image', files: ['disc.iso'] },
  {
    name: 'a cue sheet with its two track files',
    files: ['tracks/disc.cue', 'tracks/data.bin', 'tracks/audio.bin'],
    sources: ['tracks/disc.cue'],
  },
  { name: 'a CHD image', files: ['disc.chd'], needs: chdMissing },
  { name: 'a zip archive of the disc folder', files: ['disc.zip'] },
  { name: 'a folder missing a group and a file', folder: 'partial', fails: true },
  { name: 'a damaged CHD image', files: ['damaged.chd'], needs: chdMissing, fails: true },
  { name: 'the sample disc folder as PNG', folder: 'disc', format: 'png' },
  {
    name: 'a playlist with its two discs, one damaged',
    files: ['set.m3u', 'disc.iso', 'damaged.chd'],
    sources: ['set.m3u'],
    needs: chdMissing,
    fails: true,
  },
];

let fixtures = null;
let largeImage = null; // made once, for the first browser that reads it
const natives = new Map();
function reference(sources, format = 'bmp') {
  const key = `${format} ${sources.join(' ')}`;
  if (!natives.has(key)) natives.set(key, nativeRun(sources.map((s) => path.join(fixtures, s)), { format }));
  return natives.get(key);
}

before(() => {
  if (!blocked) fixtures = makeFixtures();
});
after(() => {
  if (fixtures) fs.rmSync(fixtures, { recursive: true, force: true });
});

// Records every data-state the body takes and every text the status shows
// while running, from before the pick to the end of the run.
async function recordStates(page) {
  await page.evaluate(() => {
    window.teskSeen = { states: [], statusWhileRunning: 0 };
    const seen = window.teskSeen;
    new MutationObserver(() => {
      const s = document.body.dataset.state || '';
      if (seen.states[seen.states.length - 1] !== s) seen.states.push(s);
    }).observe(document.body, { attributes: true, attributeFilter: ['data-state'] });
    const status = document.querySelector('[role="status"]');
    if (status) {
      new MutationObserver(() => {
        if (document.body.dataset.state === 'running') seen.statusWhileRunning += 1;
      }).observe(status, { childList: true, characterData: true, subtree: true });
    }
  });
}

const seen = (page) => page.evaluate(() => window.teskSeen);

function assertSameFiles(got, want, what) {
  assert.deepEqual([...got.keys()].sort(), [...want.keys()].sort(), `${what}: the same files`);
  for (const [name, bytes] of want) assert.ok(got.get(name).equals(bytes), `${what}: ${name} byte for byte`);
}

// The gallery names each picture made once; the status holds every line the
// command line prints on standard error; the zip holds the command line's
// files, stored.
async function assertRunMatches(session, page, sources, want) {
  assert.deepEqual(
    (await galleryNames(page)).sort(),
    [...want.files.keys()].map((f) => path.basename(f)).sort(),
    'the gallery shows every picture made, by its file name',
  );
  const status = await statusText(page);
  assert.notEqual(status, null, 'an element with role="status"');
  for (const line of reasonLines(want.stderr, fixtures))
    assert.ok(status.includes(line), `the status holds "${line}"; it holds:\n${status}`);
  const zip = await downloadAll(session, page);
  assertSameFiles(unzip(zip), want.files, 'Download all');
  assert.ok(
    zipMethods(zip).every((m) => m === 'none'),
    `the zip's entries are stored: ${zipMethods(zip)}`,
  );
}

for (const browser of browsers) {
  const absent = blocked || (browser.program ? null : `${browser.name} not found (Debian: ${browser.debian})`);
  describe(browser.name, { skip: absent || false }, () => {
    let session;
    before(async () => {
      session = await launch(puppeteer, browser);
    });
    after(async () => {
      if (session) await session.close();
    });

    it('shows its fixed parts, BMP first, and asks for nothing over the network', async () => {
      const { page, requests, errors } = await openPage(session);
      const parts = await page.evaluate(() => {
        const inputs = [...document.querySelectorAll('input[type="file"]')];
        const select = document.querySelector('select[name="format"]');
        return {
          inputs: inputs.map((i) => ({ multiple: i.multiple, folder: i.hasAttribute('webkitdirectory') })),
          options: select ? [...select.options].map((o) => o.value) : null,
          format: select ? select.value : null,
          csp: document.querySelector('meta[http-equiv="Content-Security-Policy" i]')?.content || '',
          state: document.body.dataset.state || '',
        };
      });
      assert.deepEqual(parts.inputs.slice(0, 2), [
        { multiple: true, folder: false },
        { multiple: true, folder: true },
      ]);
      assert.deepEqual(parts.options, ['bmp', 'png']);
      assert.equal(parts.format, 'bmp');
      // A policy that lets nothing reach the network: no source but the
      // page's own inline code, its blob: workers and its blob: pictures.
      const directives = parts.csp.split(';').map((d) => d.trim().split(/\s+/)).filter((d) => d[0]);
      assert.deepEqual(directives.find((d) => d[0] === 'default-src'), ['default-src', "'none'"]);
      for (const [name, ...sources] of directives) {
        for (const source of sources)
          assert.ok(/^('none'|'unsafe-inline'|'wasm-unsafe-eval'|blob:|data:)$/.test(source), `${name} allows ${source}`);
      }
      assert.notEqual(parts.state, 'running');
      assert.deepEqual(foreignRequests(requests), []);
      assert.deepEqual(errors, []);
      await page.close();
    });

    for (const c of cases) {
      const needs = c.needs ? c.needs() : null;
      it(c.name, { skip: needs || false }, async () => {
        const sources = c.sources || (c.folder ? [c.folder] : c.files);
        const want = reference(sources, c.format);
        assert.equal(want.status, c.fails ? 1 : 0, `the native run's exit status: ${want.stderr}`);
        if (c.fails) assert.ok(want.stderr.trim(), 'the native run names its failures');
        const { page, requests, errors } = await openPage(session);
        if (c.format) await chooseFormat(page, c.format);
        await recordStates(page);
        if (c.folder) await pickFolder(session, page, path.join(fixtures, c.folder));
        else await pickFiles(page, c.files.map((f) => path.join(fixtures, f)));
        await waitDone(page);
        assert.deepEqual((await seen(page)).states.slice(-2), ['running', 'done']);
        await assertRunMatches(session, page, sources, want);
        assert.deepEqual(foreignRequests(requests), []);
        assert.deepEqual(errors, []);
        await page.close();
      });
    }

    it('says what the command line says in Japanese in a Japanese browser', { skip: chdMissing() || false }, async () => {
      const damaged = path.join(fixtures, 'damaged.chd');
      const want = nativeRun([damaged], { lang: 'ja_JP.UTF-8' });
      const lines = reasonLines(want.stderr, fixtures);
      assert.match(lines.join('\n'), /[\u3040-\u30ff]/, 'the native run speaks Japanese');
      const japanese = await launch(puppeteer, browser, { lang: 'ja' });
      try {
        const { page } = await openPage(japanese);
        await pickFiles(page, [damaged]);
        await waitDone(page);
        const status = await statusText(page);
        for (const line of lines) assert.ok(status.includes(line), `the status holds "${line}"; it holds:\n${status}`);
      } finally {
        await japanese.close();
      }
    });

    it('works by keyboard alone: format, files, the run and the zip', async () => {
      let { page } = await openPage(session);
      const focused = () =>
        page.evaluate(() => {
          const e = document.activeElement;
          if (!e || e === document.body) return '';
          if (e.matches('input[type="file"][webkitdirectory]')) return 'folder';
          if (e.matches('input[type="file"]')) return 'files';
          if (e.matches('select[name="format"]')) return 'format';
          if (e.tagName === 'BUTTON' && e.textContent.trim() === 'Download all') return 'download';
          return `${e.tagName.toLowerCase()} ${[...document.querySelectorAll('*')].indexOf(e)}`;
        });
      // Tab forward to target; past the document's last control (focus
      // leaving the page), Shift+Tab back through it instead.
      const press = async (backward) => {
        if (backward) await page.keyboard.down('Shift');
        await page.keyboard.press('Tab');
        if (backward) await page.keyboard.up('Shift');
        return focused();
      };
      const tabTo = async (target, backwardFirst = false) => {
        for (const backward of backwardFirst ? [true, false] : [false, true]) {
          for (let i = 0; i < 200; i += 1) {
            const now = await press(backward);
            if (now === target) return;
            if (now === '' && i > 0) break;
          }
        }
        assert.fail(`Tab never reaches ${target}`);
      };
      // The tab order, on a page of its own: Firefox takes no key presses as
      // the user's once focus has left the page past its last control.
      const reached = [];
      for (let now = await press(false); now !== '' && !reached.includes(now); now = await press(false))
        reached.push(now);
      for (const part of ['files', 'folder', 'format'])
        assert.ok(reached.includes(part), `Tab reaches ${part}: ${reached}`);
      await page.close();
      page = (await openPage(session)).page;

      await tabTo('format');
      await page.keyboard.press('ArrowDown');
      assert.equal(await page.$eval('select[name="format"]', (s) => s.value), 'png');
      await tabTo('files', reached.indexOf('files') < reached.indexOf('format'));
      const [chooser] = await Promise.all([page.waitForFileChooser(), page.keyboard.press(' ')]);
      await chooser.accept([path.join(fixtures, 'disc.iso')]);
      await waitDone(page);
      await tabTo('download');
      for (const name of fs.readdirSync(session.downloads)) fs.rmSync(path.join(session.downloads, name));
      await page.keyboard.press('Enter');
      assertSameFiles(unzip(await waitDownload(session)), reference(['disc.iso'], 'png').files, 'the zip');
      await page.close();
    });

    it('labels every control, announces the run in a live region and passes axe-core', async () => {
      const axe = fs.readFileSync(path.join(here, 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');
      const { page } = await openPage(session);
      const unlabelled = () =>
        page.evaluate(() =>
          [...document.querySelectorAll('input, select, button, textarea')]
            .filter((e) => e.type !== 'hidden')
            .filter((e) => {
              const text = (e.labels ? [...e.labels].map((l) => l.textContent).join('') : '') +
                (e.getAttribute('aria-label') || '') +
                (e.getAttribute('aria-labelledby') || '') +
                (e.tagName === 'BUTTON' ? e.textContent : '');
              return text.trim() === '';
            })
            .map((e) => e.outerHTML));
      const violations = async () => {
        await page.evaluate(axe);
        return page.evaluate(async () => {
          const result = await window.axe.run(document);
          return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(', ')}`);
        });
      };
      assert.deepEqual(await unlabelled(), [], 'controls without a label');
      assert.deepEqual(await violations(), [], 'axe-core on the page as opened');
      const live = await page.$eval('[role="status"]', (s) => s.getAttribute('aria-live'));
      assert.notEqual(live, 'off', 'the status is a live region');

      // A run whose command line prints on standard error: the status takes
      // its lines while the run goes on.
      await recordStates(page);
      await pickFolder(session, page, path.join(fixtures, 'partial'));
      await waitDone(page);
      assert.ok((await seen(page)).statusWhileRunning > 0, 'the status is written while the run goes on');
      assert.deepEqual(await unlabelled(), [], 'controls without a label after a run');
      assert.deepEqual(await violations(), [], 'axe-core on the page with its gallery');
      await page.close();
    });

    it('reads a 1.5 GiB image with its memory growing by less than 256 MiB', async () => {
      // A browser of its own, so that the page's processes are this page's.
      if (!largeImage) largeImage = makeLargeImage(fixtures);
      const iso = largeImage;
      const alone = await launch(puppeteer, browser);
      try {
        const want = reference(['large.iso']);
        assert.equal(want.status, 0, want.stderr);
        const { page } = await openPage(alone);
        await new Promise((resolve) => setTimeout(resolve, 500));
        const memory = watchMemory(alone);
        await pickFiles(page, [iso]);
        await waitDone(page, 120000);
        const figures = memory.stop();
        console.log(`# ${browser.name} 1.5 GiB image: page processes ${figures.processes}, ` +
          `${figures.beforeMiB.toFixed(0)} MiB before, grew ${figures.growthMiB.toFixed(0)} MiB, ` +
          `largest ${figures.largestPeakMiB.toFixed(0)} MiB`);
        assert.ok(figures.growthMiB < 256, `grew by ${figures.growthMiB.toFixed(0)} MiB`);
        assert.ok(figures.largestPeakMiB < 256, `a page process reached ${figures.largestPeakMiB.toFixed(0)} MiB`);
        assert.deepEqual(
          (await galleryNames(page)).sort(),
          [...want.files.keys()].map((f) => path.basename(f)).sort(),
        );
      } finally {
        await alone.close();
      }
    });

    if (browser.name === 'chromium') {
      it('takes screenshots at phone and desktop widths after a run', async () => {
        const shots = process.env.TESK_WEB_SHOTS || path.join(path.dirname(pagePath), 'screenshots');
        fs.mkdirSync(shots, { recursive: true });
        for (const [name, width, height] of [
          ['phone', 390, 844],
          ['desktop', 1280, 800],
        ]) {
          const { page } = await openPage(session, { width, height });
          await page.screenshot({ path: path.join(shots, `${name}-open.png`) });
          await pickFolder(session, page, path.join(fixtures, 'partial'));
          await waitDone(page);
          await page.screenshot({ path: path.join(shots, `${name}-done.png`), fullPage: true });
          const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
          assert.ok(overflow <= 0, `${name}: the page is ${overflow} px wider than the window`);
          await page.close();
        }
        console.log(`# screenshots in ${shots}`);
      });
    }
  });
}
