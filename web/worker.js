// The page's worker: runs the tool's command line once over the files the
// page hands it, mounted read-only under /in (WORKERFS reads each file by
// slices as the tool asks, never whole), with the pictures written to /out in
// the worker's memory; then hands back what the run printed, its report, the
// pictures and their zip, which the tool writes too.
'use strict';
// The wasm is inside the script as base64: without fetch the module decodes
// it itself, rather than first asking fetch for its data: URL, which the
// page's Content-Security-Policy refuses.
self.fetch = undefined;
// The worker starts the tool as soon as it is made, in the language its
// name gives, and runs it once the page hands it the files.
const lang = self.name;
// Standard output and error as byte streams, not terminals, as when the
// command line writes to a pipe: each line goes to the page as it ends.
const decoder = new TextDecoder();
const stream = (kind) => {
  let bytes = [];
  const flush = () => {
    if (bytes.length) self.postMessage({ kind, text: decoder.decode(new Uint8Array(bytes)) });
    bytes = [];
  };
  const put = (byte) => {
    if (byte === null || byte === 10) flush();
    else bytes.push(byte & 0xff);
  };
  put.flush = flush;
  return put;
};
const stdout = stream('out');
const stderr = stream('err');
let status = null;
const started = teskExtract({
  stdout,
  stderr,
  onExit: (code) => { status = code; },
  preRun: [(module) => { module.ENV.LANG = lang; }],
});
self.onmessage = (message) => {
  const { files, args } = message.data;
  started.then((tool) => {
    const FS = tool.FS;
    FS.mkdir('/in');
    FS.mount(tool.WORKERFS, { blobs: files.map((f) => ({ name: f.path, data: f.file })) }, '/in');
    FS.mkdir('/out');
    FS.chdir('/out');
    const returned = tool.callMain(args);
    if (status === null) status = returned;
    stdout.flush();
    stderr.flush();
    const pictures = [];
    const walk = (dir, rel) => {
      for (const name of FS.readdir(dir).sort()) {
        if (name === '.' || name === '..') continue;
        const path = dir + '/' + name;
        const relative = rel ? rel + '/' + name : name;
        if (FS.isDir(FS.stat(path).mode)) walk(path, relative);
        else pictures.push({ path: relative, bytes: FS.readFile(path) });
      }
    };
    walk('/out', '');
    let zip = null;
    if (pictures.length > 0 && tool.ccall('tesk_web_zip', 'number', ['string', 'string'],
                                          ['/out', '/pictures.zip']) === 0)
      zip = FS.readFile('/pictures.zip');
    let report = null;
    try { report = FS.readFile('/report.json', { encoding: 'utf8' }); } catch (e) { report = null; }
    const transfer = pictures.map((p) => p.bytes.buffer);
    if (zip) transfer.push(zip.buffer);
    self.postMessage({ kind: 'done', status, report, pictures, zip }, transfer);
  }).catch((error) => {
    self.postMessage({ kind: 'failed', text: String(error && error.message || error) });
  });
};
