// The web build's tool under node against the native build's, on the sample
// disc: the same pictures byte for byte in BMP and PNG, the same report and
// the same lines on standard error but for the folders' names.
//
//   node node_sample_test.cjs WEB_TOOL_JS MAKE_SAMPLE_DISC_JS NATIVE_TOOL WORK_DIR
//
// Exits 77 (skipped) without a native tool to compare with.
'use strict';
const assert = require('assert');
const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');

const [webTool, makeSampleDisc, nativeTool, work] = process.argv.slice(2);
if (!nativeTool) {
  console.log('skipped: no native tesk-extract to compare with (configure with TESK_NATIVE_TOOL)');
  process.exit(77);
}
const node = [process.execPath, '--no-experimental-fetch'];

function run(argv, expectStatus) {
  const result = spawnSync(argv[0], argv.slice(1), { encoding: 'utf8', env: { ...process.env, LANG: 'C.UTF-8', LC_ALL: '' } });
  assert.strictEqual(result.status, expectStatus, argv.join(' ') + '\n' + result.stderr);
  return result;
}

// Every file under dir, by relative path, with its bytes.
function files(dir, rel = '') {
  const found = new Map();
  for (const name of fs.readdirSync(path.join(dir, rel)).sort()) {
    const relative = path.join(rel, name);
    if (fs.statSync(path.join(dir, relative)).isDirectory()) {
      for (const [k, v] of files(dir, relative)) found.set(k, v);
    } else {
      found.set(relative, fs.readFileSync(path.join(dir, relative)));
    }
  }
  return found;
}

fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(work, { recursive: true });
const disc = path.join(work, 'disc');
run([...node, makeSampleDisc, disc], 0);

for (const format of ['bmp', 'png']) {
  const out = {};
  for (const [side, tool] of [['web', [...node, webTool]], ['native', [nativeTool]]]) {
    const dir = path.join(work, side + '-' + format);
    const report = path.join(work, side + '-' + format + '.json');
    const result = run([...tool, '-o', dir, '-f', format, '-r', report, disc], 0);
    const strip = (text) => text.split(dir).join('OUT').replace(/"revision":"[^"]*"/, '');
    out[side] = { pictures: files(dir), stderr: strip(result.stderr),
      report: strip(fs.readFileSync(report, 'utf8')) };
  }
  const { web, native } = out;
  assert.strictEqual(native.pictures.size, 25, format + ': the native run wrote 25 pictures');
  assert.deepStrictEqual([...web.pictures.keys()], [...native.pictures.keys()], format + ': names');
  for (const [name, bytes] of native.pictures)
    assert.ok(bytes.equals(web.pictures.get(name)), format + ': ' + name + ' differs');
  assert.strictEqual(web.stderr, native.stderr, format + ': standard error');
  assert.strictEqual(web.report, native.report, format + ': report');
}
console.log('25 pictures in BMP and PNG the same as the native build\'s');
