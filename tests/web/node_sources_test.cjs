// The page's choice of sources among the files it is given, and its look
// for a volume in raw files.
//
//   node node_sources_test.cjs SOURCES_JS
'use strict';
const assert = require('assert');
const { sourcesOf, holdsVolume } = require(process.argv[2]);

const cases = [
  // [what, paths, raw files that hold a volume, sources]
  ['a cue sheet goes alone, without its tracks',
    ['disc.cue', 'disc (Track 1).bin', 'disc (Track 2).bin'], ['disc (Track 1).bin'], ['disc.cue']],
  ['a playlist goes alone, without its discs', ['set.m3u8', 'a.cue', 'a.bin', 'b.chd'], [], ['set.m3u8']],
  ['images of any case, in their order', ['b.ZIP', 'x/a.Iso', 'c.chd', 'readme.txt'], [], ['b.ZIP', 'x/a.Iso', 'c.chd']],
  ['a raw image with a volume', ['raw.bin', 'notes.txt'], ['raw.bin'], ['raw.bin']],
  ['game files at the top: their folder', ['RESULT.PRG', 'MENUBK2.BIN'], [], ['']],
  ['a picked folder of game files', ['disc/RESULT.PRG', 'disc/MENUEN.BIN'], [], ['disc']],
  ['two dropped folders: each a source', ['d2/RESULT.PRG', 'd1/RESULT.PRG', 'd1/TITLE.PRG'], [], ['d1', 'd2']],
  ['a folder beside loose files: all of them', ['d1/RESULT.PRG', 'TITLE.PRG'], [], ['']],
  ['a dot in a folder name is no ending', ['v1.iso/RESULT.PRG'], [], ['v1.iso']],
];
for (const [what, paths, volumes, expected] of cases)
  assert.deepStrictEqual(sourcesOf(paths, new Set(volumes)), expected, what);

(async () => {
  const at = (offset) => {
    const bytes = new Uint8Array(16 * 2352 + 64);
    bytes.set(Buffer.from('CD001'), offset);
    return new Blob([bytes]);
  };
  const volumes = [
    ['2048-byte sectors', at(16 * 2048 + 1), true],
    ['2352-byte sectors, mode 1', at(16 * 2352 + 17), true],
    ['2352-byte sectors, mode 2', at(16 * 2352 + 25), true],
    ['elsewhere', at(16 * 2048), false],
    ['a short file', new Blob([Buffer.from('CD001')]), false],
  ];
  for (const [what, blob, expected] of volumes)
    assert.strictEqual(await holdsVolume(blob), expected, what);
  console.log('sources and volumes as expected');
})().catch((error) => {
  console.error(error.message);
  process.exit(1);
});
