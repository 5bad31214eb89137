// The game's data tree on the page. The small files come as they are, the
// logos among them; every other sound comes as FLAC and is decoded by the
// browser at its own rate, a few at a time, once the first sound plays (so
// that nothing competes with the start) or the game asks for one, the menu's
// first and then whatever the game asks for next. Every sound still on its
// way is an empty file in the tree, and the game's open of one waits (giving
// the thread back to the browser, so the sound device stays fed) until it is
// there.
'use strict';

const DECODERS = 3;          // sound files fetched and decoded at once
const SLICE_FRAMES = 16384;  // frames turned to 16-bit between two events
// What the game plays first after the logos, in its order: the main menu.
const FIRST_SOUNDS = ['sounds/misc/m_open', 'sounds/misc/m_click', 'sounds/misc/m_select', 'sounds/music/menu'];

// Lets the browser run its events (the sound device's requests, keys) in the
// middle of a long piece of work; a message, unlike a timer, is not held back.
function yieldToEvents() {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve();
    channel.port2.postMessage(0);
  });
}

// The decoded sound as the WAV file it was packed from: its own header (the
// manifest's copy), then the samples; once the sound plays, built a slice at
// a time so that a long file never holds the thread that feeds it.
async function wavBytes(buffer, header, sliced) {
  const channels = buffer.numberOfChannels, frames = buffer.length;
  const bytes = new Uint8Array(header.length + frames * channels * 2);
  bytes.set(header);
  const samples = new Int16Array(bytes.buffer, header.length);
  const data = Array.from({ length: channels }, (_, c) => buffer.getChannelData(c));
  for (let from = 0; from < frames; from += SLICE_FRAMES) {
    const to = Math.min(frames, from + SLICE_FRAMES);
    // The browser gives each 16-bit sample as sample / 32768, exactly;
    // rounding back gives the very sample.
    for (let c = 0; c < channels; c++) {
      const d = data[c];
      for (let i = from, o = from * channels + c; i < to; i++, o += channels)
        samples[o] = Math.max(-32768, Math.min(32767, Math.round(d[i] * 32768)));
    }
    if (sliced && to < frames) await yieldToEvents();
  }
  return bytes;
}

async function decodeSound(entry) {
  const flac = await (await fetch('data/' + entry.path + '.flac')).arrayBuffer();
  const context = new OfflineAudioContext(entry.channels, entry.frames, entry.rate);
  const buffer = await context.decodeAudioData(flac);
  if (buffer.length !== entry.frames || buffer.sampleRate !== entry.rate)
    throw new Error(entry.path + ': decoded ' + buffer.length + ' frames at ' + buffer.sampleRate + ' Hz');
  const header = Uint8Array.from(atob(entry.header), (c) => c.charCodeAt(0));
  return wavBytes(buffer, header, gameData.placed);
}

// The data tree: `files` holds what arrived before the file system is there;
// once `place` has put the tree in it, each sound goes there as it comes.
const gameData = {
  dir: '', files: new Map(), queue: [], pending: new Set(), waiting: new Map(), placed: false,
  plainDone: false, total: 0, arrived: 0, failure: null, onProgress: () => {},
  goAhead: null,
  // The decoders start when the first sound plays or the game wants a sound.
  wanted: null,

  async load() {
    const manifest = await (await fetch('data/manifest.json')).json();
    const rank = (e) => { const i = FIRST_SOUNDS.indexOf(e.path.toLowerCase()); return i < 0 ? FIRST_SOUNDS.length : i; };
    this.queue = manifest.sounds.map((e) => ({ ...e, file: e.path + '.wav' }))
      .sort((a, b) => rank(a) - rank(b));
    this.total = this.queue.length;
    this.pending = new Set(this.queue.map((e) => e.file));
    await Promise.all(manifest.plain.map(async (path) =>
      this.files.set(path, new Uint8Array(await (await fetch('data/' + path)).arrayBuffer()))));
    this.plainDone = true;
    this.onProgress();
    await this.wanted;
    await Promise.all(Array.from({ length: DECODERS }, () => this.decoder()));
  },

  async decoder(count = Infinity) {
    for (let entry; count-- > 0 && (entry = this.queue.shift());) {
      let bytes;
      try { bytes = await decodeSound(entry); } catch (err) {
        // The game finds the file empty and says it cannot play it.
        console.error('skyrend: ' + entry.file + ' could not be decoded:', err);
        this.failure = this.failure || err;
        bytes = new Uint8Array(0);
      }
      this.arrive(entry.file, bytes);
    }
  },

  arrive(file, bytes) {
    this.arrived++;
    this.pending.delete(file);
    if (!this.placed) this.files.set(file, bytes);
    else this.write(file, bytes);
    const wake = this.waiting.get(file);
    this.waiting.delete(file);
    if (wake) wake();
    this.onProgress(file);
  },

  write(file, bytes) {
    const full = this.dir + '/' + file;
    FS.mkdirTree(full.substring(0, full.lastIndexOf('/')));
    // The file system keeps the array itself: no copy of a long sound.
    FS.writeFile(full, bytes, { canOwn: true });
  },

  // Puts the tree in the file system under `dir`: what has come, and an
  // empty file for each sound still on its way.
  place(dir) {
    this.dir = dir;
    for (const [file, bytes] of this.files) this.write(file, bytes);
    this.files = new Map();
    for (const file of this.pending) this.write(file, new Uint8Array(0));
    this.placed = true;
  },

  // The data file at `path` (as the game opens it) if it is still on its
  // way, else null.
  pendingFile(path) {
    if (!this.placed || !this.pending.size) return null;
    let full;
    try { full = FS.lookupPath(path, { follow: true }).path; } catch { return null; }
    const file = full.substring(this.dir.length + 1);
    return full.startsWith(this.dir + '/') && this.pending.has(file) ? file : null;
  },

  // Resolves once `file` has arrived; it is decoded next if it waits its turn.
  arrival(file) {
    this.goAhead();
    return new Promise((resolve) => {
      const at = this.queue.findIndex((e) => e.file === file);
      if (at > 0) this.queue.unshift(...this.queue.splice(at, 1));
      this.waiting.set(file, resolve);
    });
  },
};
gameData.wanted = new Promise((resolve) => { gameData.goAhead = resolve; });
