// The sources the page is given, made from the sample disc by the native
// build's tools, and the native command line's run on each as the reference.
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { nativeBuild, onPath, tempDir, tree } from './harness.mjs';

export const native = {
  tool: path.join(nativeBuild, 'tesk-extract'),
  sampleDisc: path.join(nativeBuild, 'tools', 'make-sample-disc'),
  imageWriter: path.join(nativeBuild, 'bench', 'image-bench-tool'),
};

// What keeps the fixtures from being made, or null; for each program the
// Debian package (or build) that brings it.
export function missingTools() {
  for (const [what, file] of Object.entries(native)) {
    if (!fs.existsSync(file)) return `the native build's ${what} is missing: no ${file} (build the tests first)`;
  }
  if (!onPath(['genisoimage']) && !onPath(['xorriso'])) return 'genisoimage not found (Debian: genisoimage)';
  if (!onPath(['zip'])) return 'zip not found (Debian: zip)';
  if (!onPath(['unzip'])) return 'unzip not found (Debian: unzip)';
  return null;
}

export const chdMissing = () => (onPath(['chdman']) ? null : 'chdman not found (Debian: mame-tools)');

function master(folder, iso) {
  if (onPath(['genisoimage'])) execFileSync('genisoimage', ['-quiet', '-o', iso, folder]);
  else execFileSync('xorriso', ['-as', 'mkisofs', '-quiet', '-o', iso, folder], { stdio: 'ignore' });
}

// The fixtures in one folder:
//   disc/            the sample disc's files
//   partial/         the same without group 2's CHANGE.PRG and MENUBK2.BIN
//   disc.iso         the sample disc mastered
//   tracks/disc.cue  a data track (raw mode 1 sectors) and an audio track,
//                    each in a file of its own
//   disc.zip         the sample disc's folder in a zip archive
//   disc.chd         the cue sheet in a CHD (when chdman is there)
//   damaged.chd      the same with bytes overwritten inside a hunk
//   set.m3u          a playlist of disc.iso and damaged.chd
export function makeFixtures() {
  const dir = tempDir('fixtures');
  execFileSync(native.sampleDisc, [path.join(dir, 'disc')], { stdio: 'ignore' });
  fs.cpSync(path.join(dir, 'disc'), path.join(dir, 'partial'), { recursive: true });
  fs.rmSync(path.join(dir, 'partial', 'CHANGE.PRG'));
  fs.rmSync(path.join(dir, 'partial', 'MENUBK2.BIN'));
  master(path.join(dir, 'disc'), path.join(dir, 'disc.iso'));

  const tracks = path.join(dir, 'tracks');
  const raw = tempDir('raw');
  execFileSync(native.imageWriter, ['write', 'cue', path.join(dir, 'disc.iso'), raw], { stdio: 'ignore' });
  fs.mkdirSync(tracks);
  fs.renameSync(path.join(raw, 'disc.bin'), path.join(tracks, 'data.bin'));
  fs.rmSync(raw, { recursive: true, force: true });
  fs.writeFileSync(path.join(tracks, 'audio.bin'), Buffer.alloc(2352 * 300));
  fs.writeFileSync(
    path.join(tracks, 'disc.cue'),
    'FILE "data.bin" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n' +
      'FILE "audio.bin" BINARY\n  TRACK 02 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:02:00\n',
  );

  execFileSync('zip', ['-q', '-r', path.join(dir, 'disc.zip'), 'disc'], { cwd: dir });

  if (!chdMissing()) {
    const chd = path.join(dir, 'disc.chd');
    execFileSync('chdman', ['createcd', '-f', '-i', path.join(tracks, 'disc.cue'), '-o', chd], {
      stdio: 'ignore',
    });
    // Bytes overwritten well inside the compressed hunks (past the header and
    // the map): the hunks holding them fail, the rest of the disc is read.
    const damaged = Buffer.from(fs.readFileSync(chd));
    damaged.fill(0xa5, Math.floor(damaged.length * 0.7), Math.floor(damaged.length * 0.7) + 8);
    fs.writeFileSync(path.join(dir, 'damaged.chd'), damaged);
    fs.writeFileSync(path.join(dir, 'set.m3u'), 'disc.iso\ndamaged.chd\n');
  }
  return dir;
}

// A 1.5 GiB ISO image: a padding file of zeros sorted first, so that the game
// files lie past it at the image's end; written sparse.
export function makeLargeImage(fixtures) {
  const folder = tempDir('large');
  fs.cpSync(path.join(fixtures, 'disc'), folder, { recursive: true });
  const padding = path.join(folder, 'AAPADDING.DAT');
  fs.closeSync(fs.openSync(padding, 'w'));
  fs.truncateSync(padding, 1536 * 1024 * 1024);
  const iso = path.join(fixtures, 'large.iso');
  const dense = iso + '.dense';
  master(folder, dense);
  execFileSync('cp', ['--sparse=always', dense, iso]);
  fs.rmSync(dense);
  fs.rmSync(folder, { recursive: true, force: true });
  return iso;
}

// The native command line on sources (paths), in a fresh folder: its
// pictures (relative path -> bytes), standard error and exit status.
export function nativeRun(sources, { format = 'bmp', lang = 'C' } = {}) {
  const out = tempDir('native');
  const run = spawnSync(native.tool, ['-f', format, ...sources], {
    cwd: out,
    env: { PATH: process.env.PATH, LANG: lang },
    encoding: 'utf8',
  });
  const files = tree(out);
  fs.rmSync(out, { recursive: true, force: true });
  return { files, stderr: run.stderr, status: run.status };
}

// The lines of the command line's standard error without the program's
// name and the source's path in front (a path below folder: the page names
// its sources its own way).
export function reasonLines(stderr, folder) {
  return stderr
    .split('\n')
    .filter((line) => line.trim() !== '')
    .map((line) => {
      const rest = line.replace(/^tesk-extract: /, '');
      const source = rest.startsWith(`${folder}${path.sep}`) ? rest.indexOf(': ') : -1;
      return source < 0 ? rest : rest.slice(source + 2);
    });
}
