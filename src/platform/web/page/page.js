// The page around the game: it loads the sounds, the audio worklet and the
// speech worker while the player has not pressed a key, starts the sound with
// the first key (browsers start audio only on a key or a click) and then the
// game. It also hands the game its keys and its focus, and keeps the settings
// folder in IndexedDB. The game's web platform calls the Module.skyrend*
// functions below.
'use strict';

const SETTINGS_DIR = '/home/web_user/.config';
const GAME_DIR = '/game';
const MIXER_RATE = 48000;
const params = new URLSearchParams(location.search);
// Frames kept queued ahead of the worklet: fewer is less latency, more is
// fewer blocks played unfed on a busy machine (`?ahead=` for measuring).
const AHEAD_FRAMES = Number(params.get('ahead')) || 1024;
const REPORT_FRAMES = 256;   // the worklet reports what it played this often
const DECODERS = 4;          // sound files decoded at once

const region = document.getElementById('game');
const statusLine = document.getElementById('status');

// What a test or a person looking at the console can follow.
const log = { spoken: [], events: [], unfed: [], firstSoundAt: 0 };
window.skyrendLog = log;
function note(event) {
  log.events.push(Math.round(performance.now()) + ' ' + event);
}

var Module = {
  noInitialRun: true,
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
  preRun: [mountSettings],
  onRuntimeInitialized: () => { ready.runtime = true; note('runtime'); maybeStart(); },
  onExit: (code) => {
    note('exit ' + code);
    statusLine.textContent = 'The game has ended. Reload the page to play again.';
  },
};

const ready = { runtime: false, sounds: false, worklet: false, speech: false, key: false };
let started = false;
let files = null;  // the decoded data tree until the file system takes it

// ---- settings: the game's settings folder lives in IndexedDB ---------------
function mountSettings() {
  FS.mkdirTree(SETTINGS_DIR);
  FS.mount(FS.filesystems.IDBFS, {}, SETTINGS_DIR);
  Module.addRunDependency('settings');
  FS.syncfs(true, (err) => {
    if (err) console.warn('skyrend: the saved settings could not be read:', err);
    Module.removeRunDependency('settings');
  });
}
Module.skyrendPersist = () => {
  FS.syncfs(false, (err) => {
    if (err) console.warn('skyrend: the settings could not be saved:', err);
    else note('settings saved');
  });
};

// ---- sounds: FLAC, decoded by the browser at each file's own rate ----------
function wavBytes(buffer) {
  const channels = buffer.numberOfChannels, frames = buffer.length;
  const bytes = new Uint8Array(44 + frames * channels * 2);
  const view = new DataView(bytes.buffer);
  const text = (at, s) => { for (let i = 0; i < s.length; i++) bytes[at + i] = s.charCodeAt(i); };
  text(0, 'RIFF'); view.setUint32(4, bytes.length - 8, true); text(8, 'WAVE');
  text(12, 'fmt '); view.setUint32(16, 16, true); view.setUint16(20, 1, true);
  view.setUint16(22, channels, true); view.setUint32(24, buffer.sampleRate, true);
  view.setUint32(28, buffer.sampleRate * channels * 2, true); view.setUint16(32, channels * 2, true);
  view.setUint16(34, 16, true); text(36, 'data'); view.setUint32(40, frames * channels * 2, true);
  // The browser gives each 16-bit sample as sample / 32768, exactly; rounding
  // back gives the very sample.
  const samples = new Int16Array(bytes.buffer, 44);
  for (let c = 0; c < channels; c++) {
    const data = buffer.getChannelData(c);
    for (let i = 0, o = c; i < frames; i++, o += channels)
      samples[o] = Math.max(-32768, Math.min(32767, Math.round(data[i] * 32768)));
  }
  return bytes;
}

async function decodeSound(entry) {
  const flac = await (await fetch('data/' + entry.path + '.flac')).arrayBuffer();
  const context = new OfflineAudioContext(entry.channels, entry.frames, entry.rate);
  const buffer = await context.decodeAudioData(flac);
  if (buffer.length !== entry.frames || buffer.sampleRate !== entry.rate)
    throw new Error(entry.path + ': decoded ' + buffer.length + ' frames at ' + buffer.sampleRate + ' Hz');
  return wavBytes(buffer);
}

async function loadData() {
  const manifest = await (await fetch('data/manifest.json')).json();
  const tree = new Map();
  await Promise.all(manifest.plain.map(async (path) =>
    tree.set(path, new Uint8Array(await (await fetch('data/' + path)).arrayBuffer()))));
  const queue = manifest.sounds.slice();
  let done = 0;
  const decoder = async () => {
    for (let entry; (entry = queue.shift());) {
      tree.set(entry.path + '.wav', await decodeSound(entry));
      statusLine.textContent = 'Loading the sounds: ' + (++done) + ' of ' + manifest.sounds.length;
    }
  };
  await Promise.all(Array.from({ length: DECODERS }, decoder));
  files = tree;
}

function writeData() {
  for (const [path, bytes] of files) {
    const full = GAME_DIR + '/' + path;
    FS.mkdirTree(full.substring(0, full.lastIndexOf('/')));
    FS.writeFile(full, bytes);
  }
  files = null;
}

// ---- the sound device: an AudioWorklet fed by the mixer --------------------
const audio = {
  context: null, node: null, sent: 0, played: 0, unfed: 0, unfedBlocks: 0,
  async prepare() {
    this.context = new AudioContext({ sampleRate: MIXER_RATE, latencyHint: 'interactive' });
    await this.context.audioWorklet.addModule('audio-worklet.js');
  },
  start(rate) {
    if (!this.context || rate !== this.context.sampleRate) return 0;
    this.node = new AudioWorkletNode(this.context, 'skyrend-feed',
      { numberOfInputs: 0, outputChannelCount: [2], processorOptions: { report: REPORT_FRAMES } });
    this.node.port.onmessage = (e) => this.report(e.data);
    this.node.connect(this.context.destination);
    this.fill();
    return 1;
  },
  stop() {
    if (this.node) this.node.disconnect();
    this.node = null;
  },
  ahead() { return AHEAD_FRAMES; },
  report(r) {
    this.played = r.played;
    this.unfed += r.unfed;
    this.unfedBlocks += r.unfedBlocks;
    if (r.unfed) log.unfed.push([Math.round(performance.now()), r.unfed]);
    if (r.firstSound && !log.firstSoundAt) log.firstSoundAt = performance.now();
    this.fill();
  },
  // Tops the worklet's queue up to AHEAD_FRAMES, in whole report periods.
  fill() {
    if (!this.node) return;
    let want = AHEAD_FRAMES - (this.sent - this.played);
    want -= want % REPORT_FRAMES;
    if (want <= 0) return;
    const at = Module._skyrend_web_audio_fill(want, this.unfed);
    this.unfed = 0;
    if (!at) return;
    const block = Module.HEAPF32.slice(at >> 2, (at >> 2) + want * 2);
    this.node.port.postMessage(block, [block.buffer]);
    this.sent += want;
  },
};
Module.skyrendAudio = audio;
log.audio = audio;

// ---- speech: espeak-ng in a worker, its PCM queued by text generation ------
const speech = {
  worker: null, sampleRate: 0, why: 'the speech worker has not started', generation: 0, queue: [],
  prepare() {
    this.worker = new Worker('speech-worker.js', { type: 'module' });
    this.worker.onmessage = (e) => this.message(e.data);
    this.worker.onerror = (e) => { this.why = 'the speech worker failed: ' + e.message; this.settle(); };
  },
  settle() { ready.speech = true; maybeStart(); },
  message(m) {
    if (m.type === 'ready') { this.sampleRate = m.rate; this.settle(); }
    else if (m.type === 'failed') { this.why = m.why; this.settle(); }
    else if (m.type === 'pcm' && m.generation === this.generation) this.queue.push({ pcm: m.pcm, at: 0 });
  },
  rate() { return this.sampleRate; },
  failure() { return this.why; },
  speak(text) {
    log.spoken.push(text);
    this.worker.postMessage({ type: 'speak', generation: this.generation, text });
  },
  stop() {
    this.generation++;
    this.queue.length = 0;
  },
  set(what, number, text) { this.worker.postMessage({ type: 'set', what, number, text }); },
  peek(to, max) {
    const head = this.queue[0];
    if (!head) return 0;
    const n = Math.min(max, head.pcm.length - head.at);
    Module.HEAP16.set(head.pcm.subarray(head.at, head.at + n), to >> 1);
    return n;
  },
  take(frames) {
    const head = this.queue[0];
    head.at += frames;
    if (head.at >= head.pcm.length) this.queue.shift();
  },
};
Module.skyrendSpeech = speech;

// ---- sleeps: a timer, always set from a message's task ----------------------
// A timer set from a timer's own task (the game resumed by one and sleeping
// again) is held to at least 4 ms once such timers nest; set from a message's
// task it is not. So every timer is set one message hop later, which costs
// microseconds and lets a 1 ms wait be 1 ms, with no spinning.
const hop = new MessageChannel();
let onHop = null;
hop.port1.onmessage = () => { const f = onHop; onHop = null; if (f) f(); };
let wakeForKey = null;
Module.skyrendWaitUntil = (deadline, keyEnds) => new Promise((resolve) => {
  let timer = 0;
  const finish = (byKey) => {
    clearTimeout(timer);
    onHop = null;
    wakeForKey = null;
    resolve(byKey ? 1 : 0);
  };
  const arm = () => { timer = setTimeout(step, Math.max(0, deadline - performance.now())); };
  const step = () => {
    if (performance.now() >= deadline) return finish(false);
    onHop = arm;
    hop.port2.postMessage(0);
  };
  if (keyEnds) wakeForKey = () => finish(true);
  step();
});

// ---- keys and focus --------------------------------------------------------
let focused = true;
function tellFocus() {
  const on = focused && document.visibilityState === 'visible';
  if (started) Module._skyrend_web_focus(on ? 1 : 0);
  note(on ? 'focus' : 'blur');
  if (!on) Module.skyrendPersist && started && Module.skyrendPersist();
}
window.addEventListener('focus', () => { focused = true; tellFocus(); });
window.addEventListener('blur', () => { focused = false; tellFocus(); });
document.addEventListener('visibilitychange', tellFocus);

// Keys the browser should still see: Tab leaves the region, Alt and the
// system key drive the browser's own menus.
function browserKey(e) {
  return e.code === 'Tab' || e.altKey || e.metaKey;
}

function key(e, down) {
  if (browserKey(e)) return;
  e.preventDefault();
  if (!started) {
    if (down && !ready.key) begin();
    return;
  }
  if (e.repeat) return;
  Module.stringToUTF8(e.code, Module._skyrend_web_key_name(), 32);
  if (Module._skyrend_web_key(down ? 1 : 0) && wakeForKey) wakeForKey();
}
window.addEventListener('keydown', (e) => key(e, true), true);
window.addEventListener('keyup', (e) => key(e, false), true);

// ---- start -----------------------------------------------------------------
function begin() {
  ready.key = true;
  note('key');
  if (audio.context) audio.context.resume();
  statusLine.textContent = 'Starting\u2026';
  maybeStart();
}

function maybeStart() {
  if (started || !Object.values(ready).every(Boolean) || !files) return;
  started = true;
  writeData();
  FS.chdir(GAME_DIR);
  statusLine.textContent = 'Playing. The screen stays black: listen.';
  note('main');
  Module._skyrend_web_focus(focused && document.visibilityState === 'visible' ? 1 : 0);
  Module.callMain([]);
}

function failed(what, err) {
  console.error('skyrend: ' + what + ':', err);
  statusLine.textContent = 'Skyrend cannot start: ' + what + ' (' + err + ').';
}

region.focus();
note('page');
audio.prepare().then(() => { ready.worklet = true; note('worklet'); maybeStart(); },
  (err) => failed('the browser has no AudioWorklet', err));
loadData().then(() => {
  ready.sounds = true;
  note('sounds');
  statusLine.textContent = 'Press any key to start.';
  maybeStart();
}, (err) => failed('the sounds could not be loaded', err));
try { speech.prepare(); } catch (err) { speech.why = String(err); speech.settle(); }
document.addEventListener('pagehide', () => started && Module.skyrendPersist());
