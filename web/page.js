// The page: takes the files dropped or picked, hands them to a worker that
// runs the tool's command line over them, and shows what it printed, its
// pictures by group and the pictures it could not make, with their reasons.
'use strict';

const japanese = (navigator.languages && navigator.languages[0] || navigator.language || '')
  .toLowerCase().startsWith('ja');
// The page's own words, each in English and Japanese; what the tool prints
// comes from its message table.
const WORDS = {
  intro: ['Takes the still pictures out of the game\'s discs, here in this page: nothing is sent anywhere.',
    'ゲームのディスクから静止画を取り出します。すべてこのページの中で行い、どこにも送信しません。'],
  sources: ['Sources', '読み込むもの'],
  drop: ['Drop a disc image, a cue sheet with its tracks, a playlist with its discs, an archive or a folder of game files here, or pick them.',
    'ディスクイメージ、キューシートとトラック、プレイリストとディスク、アーカイブ、ゲームのファイルのフォルダをここにドロップするか、選んでください。'],
  files: ['Files', 'ファイル'],
  folder: ['Folder', 'フォルダ'],
  options: ['Options', '設定'],
  groups: ['Groups', 'グループ'],
  format: ['Picture format', '画像の形式'],
  again: ['Extract again', 'もう一度取り出す'],
  progress: ['Progress', '進行状況'],
  pictures: ['Pictures', '画像'],
  'download-all': ['Download all', 'すべてダウンロード'],
  download: ['Download', 'ダウンロード'],
  'not-made': ['Pictures not made', '作れなかった画像'],
  failed: ['The run could not start: ', '実行を始められませんでした: '],
  written: [(n) => (n === 1 ? '1 picture written' : n + ' pictures written'), (n) => n + ' 枚の画像を書きました'],
  chosen: [(n) => (n === 1 ? '1 file chosen' : n + ' files chosen'), (n) => n + ' 個のファイル'],
  size: [(w, h, bytes) => w + '×' + h + ', ' + bytes.toLocaleString('en') + ' bytes',
    (w, h, bytes) => w + '×' + h + '、' + bytes.toLocaleString('ja') + ' バイト'],
  group: [(n, name) => 'Group ' + n + ': ' + name, (n, name) => 'グループ ' + n + ': ' + name],
};
const T = Object.fromEntries(Object.entries(WORDS).map(([key, both]) => [key, both[japanese ? 1 : 0]]));
const $ = (id) => document.getElementById(id);

document.documentElement.lang = japanese ? 'ja' : 'en';
for (const element of document.querySelectorAll('[data-text]')) {
  const text = T[element.dataset.text];
  if (typeof text === 'string') element.textContent = text;
}

// The worker's script, the tool inside, as a Blob: a page opened from disk
// may not start a worker from a file.
const workerUrl = URL.createObjectURL(
  new Blob([$('worker-source').textContent], { type: 'text/javascript' }));

let volumes = new Set();  // paths of the raw files that hold a volume

let chosen = [];  // {path, file}
let urls = [];    // object URLs of the last run, let go at the next
let zipUrl = null;

async function choose(list) {
  chosen = list.filter((entry) => entry.file);
  volumes = new Set();
  for (const entry of chosen) {
    // A file that cannot be read is left to the tool, which says so.
    if (isTrack(entry.path) && (await holdsVolume(entry.file).catch(() => false))) volumes.add(entry.path);
  }
  $('chosen').textContent = T.chosen(chosen.length);
  $('again').disabled = chosen.length === 0;
  if (chosen.length) run();
}

$('files').addEventListener('change', (e) =>
  choose([...e.target.files].map((file) => ({ path: file.name, file }))));
$('folder').addEventListener('change', (e) =>
  choose([...e.target.files].map((file) => ({ path: file.webkitRelativePath || file.name, file }))));
$('again').addEventListener('click', () => { if (chosen.length) run(); });
// A new choice of groups or format runs again on the same files.
for (const control of [$('format'), ...document.querySelectorAll('#groups input')])
  control.addEventListener('change', () => { if (chosen.length) run(); });

// Dropped folders are walked for their files, with their paths.
function entryFiles(entry, prefix) {
  const path = prefix + entry.name;
  if (entry.isFile) return new Promise((done) => entry.file((file) => done([{ path, file }]), () => done([])));
  return new Promise((done) => {
    const reader = entry.createReader();
    const all = [];
    const more = () => reader.readEntries((batch) => {
      if (!batch.length) {
        Promise.all(all.map((e) => entryFiles(e, path + '/'))).then((lists) => done(lists.flat()));
        return;
      }
      all.push(...batch);
      more();
    }, () => done([]));
    more();
  });
}
const drop = $('drop');
drop.addEventListener('dragover', (e) => { e.preventDefault(); drop.classList.add('over'); });
drop.addEventListener('dragleave', () => drop.classList.remove('over'));
drop.addEventListener('drop', (e) => {
  e.preventDefault();
  drop.classList.remove('over');
  const items = [...(e.dataTransfer.items || [])].map((i) => i.webkitGetAsEntry && i.webkitGetAsEntry());
  if (items.length && items.every(Boolean)) {
    Promise.all(items.map((entry) => entryFiles(entry, ''))).then((lists) => choose(lists.flat()));
  } else {
    choose([...e.dataTransfer.files].map((file) => ({ path: file.name, file })));
  }
});

function groupsWanted() {
  const on = [...document.querySelectorAll('#groups input:checked')].map((box) => box.value);
  return on.length === 4 || on.length === 0 ? 'all' : on.join(',');
}

// A worker with the tool started waits for each run, made ahead so that a
// run begins at once; each run has its own, as each command line its process.
const workerName = japanese ? 'ja_JP.UTF-8' : 'en_US.UTF-8';
let spare = new Worker(workerUrl, { name: workerName });
let worker = null;
function run() {
  if (worker) worker.terminate();
  for (const url of urls) URL.revokeObjectURL(url);
  urls = [];
  if (zipUrl) URL.revokeObjectURL(zipUrl);
  zipUrl = null;
  document.body.dataset.state = 'running';
  $('status').textContent = '';
  $('count').textContent = '';
  let written = 0;
  $('gallery').replaceChildren();
  $('not-made').replaceChildren();
  $('download-all').disabled = true;
  $('bar').hidden = false;
  $('bar').removeAttribute('value');
  const sources = sourcesOf(chosen.map((c) => c.path), volumes).map((p) => (p ? '/in/' + p : '/in'));
  const args = ['-o', '/out', '-f', $('format').value, '-g', groupsWanted(), '-r', '/report.json',
    ...sources];
  worker = spare;
  spare = new Worker(workerUrl, { name: workerName });
  worker.onmessage = (e) => {
    const m = e.data;
    if (m.kind === 'err') $('status').textContent += m.text + '\n';
    // Standard output has a line for each picture written.
    else if (m.kind === 'out') $('count').textContent = T.written(++written);
    else if (m.kind === 'done') finish(m);
    else if (m.kind === 'failed') finish({ failed: m.text });
  };
  worker.onerror = (e) => { e.preventDefault(); finish({ failed: e.message || 'worker' }); };
  worker.postMessage({ files: chosen, args });
}

function element(tag, props, children) {
  const node = Object.assign(document.createElement(tag), props || {});
  if (children) node.append(...children);
  return node;
}
const typeOf = (name) => (ending(name) === 'png' ? 'image/png' : 'image/bmp');

function finish(m) {
  if (worker) worker.terminate();
  worker = null;
  $('bar').hidden = true;
  if (m.failed) {
    $('status').textContent += T.failed + m.failed + '\n';
  } else {
    show(m);
  }
  document.body.dataset.state = 'done';
}

function show(m) {
  const bytesOf = new Map(m.pictures.map((p) => [p.path, p.bytes]));
  let report = null;
  try { report = m.report ? JSON.parse(m.report) : null; } catch (error) { report = null; }
  const relative = (path) => (path || '').replace(/^\/out\/?/, '');
  const gallery = $('gallery');
  const missing = [];
  const sources = report ? report.sources : [];
  const many = sources.length > 1;
  for (const source of sources) {
    const label = source.source.replace(/^\/in\/?/, '') || '.';
    if (many) gallery.append(element('h3', { textContent: label }));
    if (source.reason) missing.push(label + ': ' + source.reason.text);
    for (const group of source.groups || []) {
      const figures = [];
      for (const picture of group.pictures || []) {
        const path = relative(picture.path);
        const bytes = bytesOf.get(path);
        if (picture.outcome !== 'written' || !bytes) {
          if (picture.reason) missing.push((many ? label + ': ' : '') + picture.name + ': ' + picture.reason.text);
          continue;
        }
        const url = URL.createObjectURL(new Blob([bytes], { type: typeOf(picture.name) }));
        urls.push(url);
        figures.push(element('figure', {}, [
          element('img', { src: url, alt: picture.name, width: picture.width, height: picture.height }),
          element('figcaption', {}, [
            element('span', { textContent: picture.name + ' (' + T.size(picture.width, picture.height, bytes.length) + ') ' }),
            element('a', { href: url, download: picture.name, textContent: T.download,
              ariaLabel: T.download + ' ' + picture.name }),
          ]),
        ]));
      }
      // A group's reason names the group itself.
      if (group.reason) missing.push((many ? label + ': ' : '') + group.reason.text);
      if (!figures.length) continue;
      const heading = element(many ? 'h4' : 'h3', { textContent: T.group(group.group, group.name) });
      gallery.append(element('section', { className: 'group' }, [heading,
        element('div', { className: 'pictures' }, figures)]));
    }
  }
  if (missing.length) {
    $('not-made').append(element('h3', { textContent: T['not-made'] }),
      element('ul', { className: 'not-made' }, missing.map((text) => element('li', { textContent: text }))));
  }
  if (m.zip) {
    zipUrl = URL.createObjectURL(new Blob([m.zip], { type: 'application/zip' }));
    $('download-all').disabled = false;
  }
}

$('download-all').addEventListener('click', () => {
  if (!zipUrl) return;
  const link = element('a', { href: zipUrl, download: 'tesk-extract.zip' });
  document.body.append(link);
  link.click();
  link.remove();
});
