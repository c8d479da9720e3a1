// The page's worker: runs the tool's command line once over the files the
// page hands it, mounted read-only under /in (WORKERFS reads each file by
// slices as the tool asks, never whole), with the pictures written to /out in
// the worker's memory; then hands back what the run printed, its report, the
// pictures and their zip, which the tool writes too.
'use strict';
self.onmessage = (message) => {
  const { files, args, lang } = message.data;
  const post = (kind, text) => self.postMessage({ kind, text });
  let status = null;
  teskExtract({
    print: (text) => post('out', text),
    printErr: (text) => post('err', text),
    onExit: (code) => { status = code; },
    preRun: [(module) => { module.ENV.LANG = lang; }],
  }).then((tool) => {
    const FS = tool.FS;
    FS.mkdir('/in');
    FS.mount(tool.WORKERFS, { blobs: files.map((f) => ({ name: f.path, data: f.file })) }, '/in');
    FS.mkdir('/out');
    FS.chdir('/out');
    const returned = tool.callMain(args);
    if (status === null) status = returned;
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
