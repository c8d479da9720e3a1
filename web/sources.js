// Which of the files the page was given are the tool's sources (page.js;
// tests/web/node_sources_test.cjs runs it under node).
'use strict';

const ending = (name) => {
  const dot = name.lastIndexOf('.');
  return dot < 0 || name.lastIndexOf('/') > dot ? '' : name.slice(dot + 1).toLowerCase();
};
const PLAYLISTS = ['m3u', 'm3u8'];
const SHEETS = ['cue', 'ccd', 'mds'];
const TRACKS = ['bin', 'img', 'mdf', 'raw', 'sub', 'wav'];
const IMAGES = ['iso', 'chd', 'ecm', 'nrg', 'cdi', 'zip', '7z', 'tar', 'tgz', 'gz', 'xz', 'txz', 'zst',
  'bz2', 'tbz', 'tbz2'];
const isTrack = (path) => TRACKS.includes(ending(path));

// A raw image holds the volume descriptor "CD001" at sector 16: in sectors
// of 2048 bytes, or of 2352 with the mode 1 or mode 2 header before the data;
// a game's own .BIN files do not. Only those bytes of the file are read.
const DESCRIPTOR_AT = [16 * 2048 + 1, 16 * 2352 + 16 + 1, 16 * 2352 + 24 + 1];
async function holdsVolume(file) {
  for (const at of DESCRIPTOR_AT) {
    const bytes = new Uint8Array(await file.slice(at, at + 5).arrayBuffer());
    if (String.fromCharCode(...bytes) === 'CD001') return true;
  }
  return false;
}

// The sources among paths ('/' between folders): the playlists alone, as
// they name their discs; else the cue sheets and images, as sheets name
// their tracks (a raw file counts as an image without a sheet, when it is in
// volumes); else the files are game files: each top folder is a disc's
// folder, or all of them ('') when some lie at the top.
function sourcesOf(paths, volumes) {
  const of = (kinds) => paths.filter((p) => kinds.includes(ending(p)));
  const playlists = of(PLAYLISTS);
  if (playlists.length) return playlists;
  const sheets = of(SHEETS);
  const raw = sheets.length ? [] : paths.filter((p) => isTrack(p) && volumes.has(p));
  const discs = new Set(sheets.concat(of(IMAGES), raw));
  if (discs.size) return paths.filter((p) => discs.has(p));
  if (!paths.every((p) => p.includes('/'))) return [''];
  return [...new Set(paths.map((p) => p.split('/')[0]))].sort();
}

if (typeof module === 'object') module.exports = { sourcesOf, holdsVolume };
