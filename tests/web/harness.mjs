// Drives the page in headless Chromium and Firefox through puppeteer-core:
// finding the browsers, opening the page from file://, handing it files, waiting
// for the run, fetching the downloaded zip and watching the page's memory.
// Shared by the browser tests and the page benchmarks.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

export const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '..', '..');

// The page, and the native build whose tools make the fixtures and whose
// command line is the reference.
export const pagePath = path.resolve(
  process.env.TESK_WEB_PAGE || path.join(root, 'build-web', 'tesk-extract.html'));
export const nativeBuild = path.resolve(process.env.TESK_NATIVE_BUILD || path.join(root, 'build'));

export const pageBuildHint =
  'cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake ' +
  '-DCMAKE_BUILD_TYPE=Release && cmake --build build-web';

// A program named by a setting, when it is one, else the first of names on PATH.
function program(setting, names) {
  if (setting) {
    try {
      fs.accessSync(setting, fs.constants.X_OK);
      return setting;
    } catch {
      return null;
    }
  }
  return onPath(names);
}

export function onPath(names) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of names) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  return null;
}

// Each browser: its puppeteer name, the program (a setting, else PATH) and the
// Debian package that brings it.
export const browsers = [
  {
    name: 'chromium',
    product: 'chrome',
    program: program(process.env.TESK_CHROMIUM, ['chromium', 'chromium-browser']),
    debian: 'chromium',
  },
  {
    name: 'firefox',
    product: 'firefox',
    program: program(process.env.TESK_FIREFOX, ['firefox-esr', 'firefox']),
    debian: 'firefox-esr',
  },
];

export async function loadPuppeteer() {
  try {
    return (await import('puppeteer-core')).default;
  } catch {
    return null;
  }
}

// What keeps the page tests from running at all, or null.
export function missingPage() {
  if (!fs.existsSync(pagePath)) return `the page is not built: no ${pagePath} (${pageBuildHint})`;
  return null;
}

export function tempDir(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `tesk-web-${prefix}-`));
}

// A browser with a fresh profile, its downloads going into session.downloads.
export async function launch(puppeteer, browser, { lang = 'en-US' } = {}) {
  const profile = tempDir('profile');
  const downloads = tempDir('downloads');
  const options = {
    browser: browser.product,
    executablePath: browser.program,
    headless: true,
    userDataDir: profile,
    protocolTimeout: 120000,
  };
  if (browser.product === 'chrome') {
    options.args = [
      '--headless',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      `--lang=${lang}`,
      `--accept-lang=${lang}`,
    ];
    if (process.getuid && process.getuid() === 0) options.args.push('--no-sandbox');
    options.env = { ...process.env, LANGUAGE: lang.replace('-', '_') };
  } else {
    options.extraPrefsFirefox = {
      'intl.accept_languages': lang,
      'intl.locale.requested': lang,
      'browser.download.dir': downloads,
      'browser.download.folderList': 2,
      'browser.download.useDownloadDir': true,
      'browser.download.always_ask_before_handling_new_types': false,
    };
  }
  const instance = await puppeteer.launch(options);
  // Firefox reports no file chooser in a context of its own, and its
  // downloads are set by its preferences: its default context serves.
  const context =
    browser.product === 'chrome'
      ? await instance.createBrowserContext({
          downloadBehavior: { policy: 'allow', downloadPath: downloads },
        })
      : instance.defaultBrowserContext();
  return {
    browser,
    instance,
    context,
    downloads,
    async close() {
      await instance.close().catch(() => {});
      fs.rmSync(profile, { recursive: true, force: true });
      fs.rmSync(downloads, { recursive: true, force: true });
    },
  };
}

// The page opened from file://, every request it makes recorded (it should
// make none beyond its own file and the blob: and data: URLs it makes).
// preload, where given, runs in the page before the page's own script.
export async function openPage(session, { width = 1280, height = 800, preload = null } = {}) {
  const page = await session.context.newPage();
  await page.setViewport({ width, height });
  if (preload) await page.evaluateOnNewDocument(preload);
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  // Uncaught errors, and what the browser logs as an error: a load that the
  // page's own Content-Security-Policy refuses among them.
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  await page.goto(pathToFileURL(pagePath).href, { waitUntil: 'load' });
  return { page, requests, errors };
}

export function foreignRequests(requests) {
  const self = pathToFileURL(pagePath).href;
  return requests.filter((url) => url !== self && !/^(blob|data):/.test(url));
}

// The fixed parts: the files input, the folder input, the format choice, the
// zip button and the status.
export async function filesInput(page) {
  const handle = await page.$('input[type="file"][multiple]:not([webkitdirectory])');
  if (!handle) throw new Error('no <input type="file" multiple> without webkitdirectory');
  return handle;
}

export async function folderInput(page) {
  const handle = await page.$('input[type="file"][webkitdirectory]');
  if (!handle) throw new Error('no <input type="file" webkitdirectory>');
  return handle;
}

export async function chooseFormat(page, format) {
  await page.select('select[name="format"]', format);
}

export async function downloadAllButton(page) {
  const handle = await page.evaluateHandle(() =>
    [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Download all'));
  const element = handle.asElement();
  if (!element) throw new Error('no button "Download all"');
  return element;
}

export async function state(page) {
  return page.evaluate(() => document.body.dataset.state || '');
}

export async function waitDone(page, timeout = 60000) {
  await page.waitForFunction(() => document.body.dataset.state === 'done', {
    timeout,
    polling: 20,
  });
}

// Files picked: plain files through the files input; a folder through the
// folder input. Firefox's WebDriver BiDi sets no folders on an input
// (input.setFiles refuses them), so there the folder's files are set and each
// is given the path below the folder that a real folder pick gives it.
export async function pickFiles(page, files) {
  const input = await filesInput(page);
  await input.uploadFile(...files);
}

export function filesBelow(dir) {
  const found = [];
  const walk = (d) => {
    for (const entry of fs.readdirSync(d, { withFileTypes: true }).sort((a, b) =>
      a.name < b.name ? -1 : 1)) {
      const full = path.join(d, entry.name);
      if (entry.isDirectory()) walk(full);
      else found.push(full);
    }
  };
  walk(dir);
  return found;
}

export async function pickFolder(session, page, dir) {
  const input = await folderInput(page);
  if (session.browser.product === 'chrome') {
    await input.uploadFile(dir);
    return;
  }
  const files = filesBelow(dir);
  const relative = files.map((f) => path.join(path.basename(dir), path.relative(dir, f)));
  await page.evaluate((paths) => {
    window.addEventListener(
      'change',
      (event) => {
        [...event.target.files].forEach((file, i) =>
          Object.defineProperty(file, 'webkitRelativePath', { value: paths[i] }));
      },
      { capture: true, once: true },
    );
  }, relative);
  await input.uploadFile(...files);
}

export async function galleryNames(page) {
  return page.evaluate(() => [...document.querySelectorAll('img[alt]')].map((img) => img.alt));
}

export async function statusText(page) {
  return page.evaluate(() => {
    const status = document.querySelector('[role="status"]');
    return status ? status.innerText : null;
  });
}

// The zip that "Download all" gives, once the browser has written it whole.
export async function downloadAll(session, page, timeout = 30000) {
  for (const name of fs.readdirSync(session.downloads)) fs.rmSync(path.join(session.downloads, name));
  const button = await downloadAllButton(page);
  await button.click();
  return waitDownload(session, timeout);
}

export async function waitDownload(session, timeout = 30000) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    const names = fs.readdirSync(session.downloads);
    const partial = names.some((n) => /\.(part|crdownload)$/.test(n));
    const zips = names.filter((n) => n.endsWith('.zip'));
    if (!partial && zips.length === 1) {
      const file = path.join(session.downloads, zips[0]);
      const size = fs.statSync(file).size;
      await new Promise((resolve) => setTimeout(resolve, 100));
      if (size > 0 && fs.statSync(file).size === size) return file;
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`no .zip downloaded within ${timeout} ms (found: ${fs.readdirSync(session.downloads)})`);
}

// Every file below dir, as relative path -> contents.
export function tree(dir) {
  const files = new Map();
  for (const file of filesBelow(dir)) files.set(path.relative(dir, file), fs.readFileSync(file));
  return files;
}

export function unzip(zipFile) {
  const dir = tempDir('unzip');
  execFileSync('unzip', ['-q', zipFile, '-d', dir]);
  const files = tree(dir);
  fs.rmSync(dir, { recursive: true, force: true });
  return files;
}

// The zip's stored entries' compression methods (0 for stored), from
// unzip's verbose listing.
export function zipMethods(zipFile) {
  const listing = execFileSync('unzip', ['-Z', '-v', zipFile], { encoding: 'utf8' });
  return [...listing.matchAll(/compression method:\s+(\S+)/g)].map((m) => m[1]);
}

// The processes a browser started, each with its command line: the page's
// renderer (Chromium, --type=renderer) or content processes (Firefox, -contentproc
// ... tab) hold the page and its worker.
function children() {
  const byParent = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!byParent.has(parent)) byParent.set(parent, []);
      byParent.get(parent).push(Number(name));
    } catch {
      // gone
    }
  }
  return byParent;
}

export function pageProcesses(session) {
  const byParent = children();
  const found = [];
  const walk = (pid) => {
    for (const child of byParent.get(pid) || []) {
      let cmdline = '';
      try {
        cmdline = fs.readFileSync(`/proc/${child}/cmdline`, 'utf8').split('\0').join(' ');
      } catch {
        continue;
      }
      if (/--type=renderer/.test(cmdline) || (/-contentproc/.test(cmdline) && / tab( |$)/.test(cmdline)))
        found.push(child);
      walk(child);
    }
  };
  walk(session.instance.process().pid);
  return found;
}

function rssKiB(pid) {
  try {
    const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
    return Number(/VmRSS:\s+(\d+)/.exec(status)[1]);
  } catch {
    return 0;
  }
}

// Samples the page processes' resident memory every few milliseconds until
// stop() is called: the sum before, and each process's growth at its peak.
export function watchMemory(session) {
  const pids = pageProcesses(session);
  const before = new Map(pids.map((pid) => [pid, rssKiB(pid)]));
  const peak = new Map(before);
  const sample = () => {
    for (const pid of pageProcesses(session)) {
      const now = rssKiB(pid);
      if (!before.has(pid)) before.set(pid, now);
      peak.set(pid, Math.max(peak.get(pid) || 0, now));
    }
  };
  const timer = setInterval(sample, 10);
  return {
    stop() {
      clearInterval(timer);
      sample();
      let growth = 0;
      let largest = 0;
      for (const [pid, top] of peak) {
        growth += top - before.get(pid);
        largest = Math.max(largest, top);
      }
      const sum = (m) => [...m.values()].reduce((a, b) => a + b, 0);
      return {
        processes: peak.size,
        beforeMiB: sum(before) / 1024,
        growthMiB: growth / 1024,
        largestPeakMiB: largest / 1024,
      };
    },
  };
}
