// Packs the game's data tree for the page: every WAV file as FLAC (lossless:
// the page decodes it back to the very samples, at the file's own rate), the
// other files as they are, and a manifest of both with each sound's format,
// which the page checks the browser's decoding against, and the file's bytes
// before its samples (the header the runtime's WAV writer made), which the
// page puts back before them: the game reads the very file it was given. The logos stay WAV:
// the game plays them first, and a decode on a busy machine would stand
// between the player's first key and the first sound (about 1 MB more).
//   node pack_data.mjs DATA_DIR OUT_DIR
import { readFileSync, writeFileSync, mkdirSync, readdirSync, copyFileSync } from 'node:fs';
import { join, dirname, relative } from 'node:path';
import { execFileSync } from 'node:child_process';

const [dataDir, out] = process.argv.slice(2);

function* walk(dir) {
  for (const e of readdirSync(dir, { withFileTypes: true }).sort((a, b) => a.name.localeCompare(b.name))) {
    const p = join(dir, e.name);
    if (e.isDirectory()) yield* walk(p);
    else if (e.isFile()) yield p;
  }
}

// The fields of the WAV file's fmt and data chunks.
function wavFormat(path) {
  const b = readFileSync(path);
  if (b.toString('latin1', 0, 4) !== 'RIFF' || b.toString('latin1', 8, 12) !== 'WAVE') return null;
  let fmt = null;
  for (let at = 12; at + 8 <= b.length;) {
    const id = b.toString('latin1', at, at + 4), size = b.readUInt32LE(at + 4);
    if (id === 'fmt ') fmt = { tag: b.readUInt16LE(at + 8), channels: b.readUInt16LE(at + 10),
                               rate: b.readUInt32LE(at + 12), bits: b.readUInt16LE(at + 22) };
    if (id === 'data' && fmt)
      return { ...fmt, frames: Math.floor(size / (fmt.channels * fmt.bits / 8)), header: b.subarray(0, at + 8) };
    at += 8 + size + (size & 1);
  }
  return null;
}

const AS_IS = new Set(['sounds/misc/logo1.wav', 'sounds/misc/logo2.wav']);

const manifest = { sounds: [], plain: [] };
for (const file of walk(dataDir)) {
  const path = relative(dataDir, file).split('\\').join('/');
  const format = path.toLowerCase().endsWith('.wav') ? wavFormat(file) : null;
  mkdirSync(dirname(join(out, path)), { recursive: true });
  if (format && format.tag === 1 && format.bits === 16 && !AS_IS.has(path.toLowerCase())) {
    const stem = path.slice(0, -4);
    execFileSync('flac', ['--best', '--silent', '--force', '-o', join(out, stem + '.flac'), file]);
    manifest.sounds.push({ path: stem, rate: format.rate, channels: format.channels, frames: format.frames,
                           header: format.header.toString('base64') });
  } else {
    copyFileSync(file, join(out, path));
    manifest.plain.push(path);
  }
}
writeFileSync(join(out, 'manifest.json'), JSON.stringify(manifest));
console.log(`data: ${manifest.sounds.length} sounds as FLAC, ${manifest.plain.length} other files`);
