// Copies the espeak-ng WebAssembly build into the site with only the data the
// English voices read: the phoneme tables, the voice and language files, and
// the English dictionary. The other languages' dictionaries are most of the
// 24 MB data package and a player of this game never needs them.
//   node espeak_subset.mjs PACKAGE_DIR OUT_DIR
import { readFileSync, writeFileSync, mkdirSync, copyFileSync } from 'node:fs';
import { join } from 'node:path';

const [pkg, out] = process.argv.slice(2);
const script = readFileSync(join(pkg, 'espeak-ng.js'), 'utf8');
const files = [...script.matchAll(/filename:"([^"]+)",start:(\d+),end:(\d+)/g)]
  .map((m) => ({ name: m[1], start: Number(m[2]), end: Number(m[3]) }));
const size = Number((script.match(/remote_package_size:(\d+)/) || [])[1]);
if (!files.length || !size) throw new Error('no data package index in ' + pkg + '/espeak-ng.js');

const wanted = (name) => !name.endsWith('_dict') || name.endsWith('/en_dict');
const data = readFileSync(join(pkg, 'espeak-ng.data'));
if (data.length !== size) throw new Error('the data package has ' + data.length + ' bytes, not ' + size);
const ranges = files.filter((f) => wanted(f.name)).map((f) => [f.start, f.end]);
const kept = Buffer.concat(ranges.map(([s, e]) => data.subarray(s, e)));

mkdirSync(out, { recursive: true });
copyFileSync(join(pkg, 'espeak-ng.js'), join(out, 'espeak-ng.js'));
copyFileSync(join(pkg, 'COPYING'), join(out, 'COPYING'));
writeFileSync(join(out, 'espeak-en.bin'), kept);
writeFileSync(join(out, 'espeak-en.json'), JSON.stringify({ size, ranges }));
console.log(`espeak-ng: ${ranges.length} of ${files.length} data files, ${kept.length} of ${size} bytes`);
