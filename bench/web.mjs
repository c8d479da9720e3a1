// The page's figures, in headless Chromium and Firefox beside the native
// command line on the same files:
//   - the page's size;
//   - from the drop to data-state="done" on the sample disc (its ISO image),
//     the page already open, with what that time is made of: a run on a file
//     that is no disc (the fixed cost of a run; the page makes its worker
//     and instantiates the wasm ahead, while it waits), the same pick made
//     at once on load (which waits for that worker), and where a run's time
//     goes by the worker's messages (to the first picture, the rest of the
//     run with the pictures and their zip handed back, the gallery);
//   - a zip of a 300 MB image whose game files lie at its end (after a
//     padding file of hexadecimal text of random bytes), page against the
//     native command line, runs interleaved;
//   - the page's memory growth while it reads a 1.5 GiB image.
//
//   node bench/web.mjs [-n RUNS] [-p PADDING_MB]      (after npm ci in tests/web)
//
// The page and the native build are found as the browser tests find them
// (TESK_WEB_PAGE, TESK_NATIVE_BUILD; default build-web/tesk-extract.html and
// build). RUNS counted runs of each (default 7) follow one warm-up run. The
// drop is the files input's change event (a drop hands the page the same
// File objects); the time is taken in the page, from that event to the
// body's data-state turning "done".
import { execFileSync, spawnSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';
import * as web from '../tests/web/harness.mjs';
import { makeFixtures, makeLargeImage, missingTools, native } from '../tests/web/fixtures.mjs';

const { values } = parseArgs({
  options: { runs: { type: 'string', short: 'n', default: '7' }, padding: { type: 'string', short: 'p', default: '300' } },
});
const runs = Number(values.runs);
const paddingMiB = Number(values.padding);

const puppeteer = await web.loadPuppeteer();
const blocked = puppeteer ? web.missingPage() || missingTools() : 'puppeteer-core is not installed: run npm ci in tests/web';
if (blocked) {
  console.error(`bench/web.mjs: ${blocked}`);
  process.exit(1);
}
const present = web.browsers.filter((b) => b.program);
for (const b of web.browsers.filter((x) => !x.program)) console.log(`${b.name}: not found (Debian: ${b.debian}), left out`);

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const spread = (xs, unit = 'ms', scale = 1) =>
  `${(median(xs) * scale).toFixed(scale === 1 ? 0 : 2)} ${unit} (${(Math.min(...xs) * scale).toFixed(
    scale === 1 ? 0 : 2)} to ${(Math.max(...xs) * scale).toFixed(scale === 1 ? 0 : 2)})`;

// One page run: a fresh page, opened and left to settle for settle ms (its
// worker made ahead starts the tool meanwhile), then the pick; the
// milliseconds from the change event to "done", timed by the page's clock.
// With parts, also pushes where that time went: to the worker's first
// message (the first picture), on to its last (the rest of the run, the
// pictures and their zip handed back) and on to "done" (the gallery).
function timings() {
  const t = (window.teskTimes = {});
  window.addEventListener('change', () => { t.drop = performance.now(); }, { capture: true });
  const PageWorker = window.Worker;
  window.Worker = function Worker(url, options) {
    const worker = new PageWorker(url, options);
    worker.addEventListener('message', (e) => {
      if (!t.drop || t.last) return;
      if (!t.first) t.first = performance.now();
      if (e.data && e.data.kind === 'done') t.last = performance.now();
    });
    return worker;
  };
  document.addEventListener('DOMContentLoaded', () => {
    new MutationObserver(() => {
      if (document.body.dataset.state === 'done' && !t.done) t.done = performance.now();
    }).observe(document.body, { attributes: true, attributeFilter: ['data-state'] });
  });
}

async function pageRun(session, files, parts, settle = 200) {
  const { page } = await web.openPage(session, { preload: timings });
  await new Promise((resolve) => setTimeout(resolve, settle));
  await web.pickFiles(page, files);
  await web.waitDone(page, 600000);
  const t = await page.evaluate(() => window.teskTimes);
  await page.close();
  if (parts) parts.push([t.first - t.drop, t.last - t.first, t.done - t.last]);
  return t.done - t.drop;
}

function nativeRun(source) {
  const out = web.tempDir('bench-native');
  const start = process.hrtime.bigint();
  const run = spawnSync(native.tool, ['-q', source], { cwd: out, stdio: 'ignore' });
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  fs.rmSync(out, { recursive: true, force: true });
  if (run.status !== 0) throw new Error(`the native run on ${source} failed`);
  return ms;
}

// Interleaved: every contestant once per round, one warm-up round first,
// whose times are kept apart (firsts: the first run in a fresh browser).
const firsts = new Map();
async function interleaved(contestants) {
  const times = new Map(contestants.map(([name]) => [name, []]));
  for (let round = 0; round <= runs; round += 1) {
    for (const [name, run] of contestants) {
      const t = await run();
      if (round > 0) times.get(name).push(t);
      else if (!firsts.has(name)) firsts.set(name, t);
    }
  }
  return times;
}

const fixtures = makeFixtures();
const sessions = [];
try {
  const size = fs.statSync(web.pagePath).size;
  const gzipped = execFileSync('gzip', ['-9c', web.pagePath]).length;
  console.log(`page: ${size} bytes (${(size / 1048576).toFixed(2)} MiB; ${gzipped} bytes gzipped); goal under 3 MB`);
  for (const browser of present) sessions.push(await web.launch(puppeteer, browser));

  const junk = path.join(fixtures, 'junk.bin');
  fs.writeFileSync(junk, 'not a disc');
  const iso = path.join(fixtures, 'disc.iso');
  console.log(`\nsample disc (ISO), drop to done, page already open: median (min to max) of ${runs} runs`);
  const contestants = [['native command line', async () => nativeRun(iso)]];
  const parts = new Map(sessions.map((s) => [s.browser.name, []]));
  for (const s of sessions) {
    contestants.push([`${s.browser.name} sample disc`, () => pageRun(s, [iso], parts.get(s.browser.name))]);
    contestants.push([`${s.browser.name} no disc (fixed cost)`, () => pageRun(s, [junk])]);
    contestants.push([`${s.browser.name} sample disc, picked on load`, () => pageRun(s, [iso], null, 0)]);
  }
  for (const [name, times] of await interleaved(contestants))
    console.log(`  ${name.padEnd(40)} ${spread(times)}   warm-up run ${firsts.get(name).toFixed(0)} ms`);
  for (const [name, list] of parts) {
    const counted = list.slice(1);
    const [start, run, show] = [0, 1, 2].map((i) => median(counted.map((p) => p[i])).toFixed(0));
    console.log(`  ${name} sample disc, medians: ${start} ms to the worker's first message (the first ` +
      `picture), ${run} ms on to its last (the rest of the run, the pictures and their zip handed ` +
      `back), ${show} ms on to "done" (the gallery)`);
  }
  console.log('  goal: Chromium under 1500 ms');

  // The 300 MB image in a zip (deflate), its game files at its end.
  const big = web.tempDir('bench-big');
  fs.cpSync(path.join(fixtures, 'disc'), big, { recursive: true });
  const out = fs.openSync(path.join(big, 'AAPADDING.DAT'), 'w');
  for (let i = 0; i < paddingMiB * 2; i += 1) fs.writeSync(out, randomBytes(262144).toString('hex'));
  fs.closeSync(out);
  const bigIso = path.join(fixtures, 'big.iso');
  execFileSync('genisoimage', ['-quiet', '-o', bigIso, big]);
  fs.rmSync(big, { recursive: true, force: true });
  const bigZip = path.join(fixtures, 'big.zip');
  execFileSync('zip', ['-q', '-j', bigZip, bigIso]);
  fs.rmSync(bigIso);
  console.log(`\nzip of a ${paddingMiB} MiB image, game files at its end (${fs.statSync(bigZip).size} bytes): ` +
    `median (min to max) of ${runs} runs, interleaved`);
  const zipContestants = [['native command line', async () => nativeRun(bigZip)]];
  for (const s of sessions) zipContestants.push([s.browser.name, () => pageRun(s, [bigZip])]);
  const zipTimes = await interleaved(zipContestants);
  const nativeMedian = median(zipTimes.get('native command line'));
  for (const [name, times] of zipTimes) {
    const ratio = name === 'native command line' ? '' : `   page / native ${(median(times) / nativeMedian).toFixed(2)}`;
    console.log(`  ${name.padEnd(40)} ${spread(times)}${ratio}`);
  }
  console.log('  goal: page / native within 2.5');
  fs.rmSync(bigZip);

  const large = makeLargeImage(fixtures);
  console.log('\n1.5 GiB ISO image, game files at its end: the page processes\' resident memory');
  for (const s of sessions) {
    // A browser of its own, its page processes this page's alone.
    const alone = await web.launch(puppeteer, s.browser);
    const { page } = await web.openPage(alone);
    await new Promise((resolve) => setTimeout(resolve, 500));
    const memory = web.watchMemory(alone);
    const start = Date.now();
    await web.pickFiles(page, [large]);
    await web.waitDone(page, 600000);
    const m = memory.stop();
    console.log(`  ${s.browser.name.padEnd(40)} grew ${m.growthMiB.toFixed(0)} MiB (from ${m.beforeMiB.toFixed(0)} MiB ` +
      `in ${m.processes} processes; largest ${m.largestPeakMiB.toFixed(0)} MiB), ${Date.now() - start} ms`);
    await alone.close();
  }
  console.log('  goal: growth under 256 MiB');
} finally {
  for (const s of sessions) await s.close();
  fs.rmSync(fixtures, { recursive: true, force: true });
}
