// The page around the game: it loads the audio worklet and the game's small
// files (the logos among them) while the player has not pressed a key, starts
// the sound with the first key (browsers start audio only on a key or a
// click) and then the game; once the first sound plays, the speech worker
// starts and the other sounds arrive meanwhile (data.js). It
// also hands the game its keys and its focus, and keeps the settings folder
// in IndexedDB. The game's web platform calls the Module.skyrend* functions
// below.
'use strict';

const SETTINGS_DIR = '/home/web_user/.config';
const GAME_DIR = '/game';
const MIXER_RATE = 48000;
const params = new URLSearchParams(location.search);
// Frames kept queued ahead of the worklet: fewer is less latency, more is
// fewer blocks played unfed on a busy machine. `?ahead=` fixes it, for
// measuring; else it follows the machine (see AheadQueue).
const FIXED_AHEAD = Number(params.get('ahead')) || 0;
// The shortest is 1280 frames (27 ms): on an idle machine 512 frames let 40
// blocks play unfed in 3 minutes, 1024 let 4 and 1280 none, and a key was
// heard a median 47, 52 and 57 ms after its press.
const AHEAD_FIRST = 1280, AHEAD_STEP = 256, AHEAD_MOST = 2048;
// Unfed reports this close to the first of a stall are that stall's; a stall
// this soon after the last grows the queue; this long without one shrinks it.
const STALL_MS = 1000, REPEAT_MS = 10000, QUIET_MS = 60000;
const REPORT_FRAMES = 256;   // the worklet reports what it played this often
// The fallback device's buffer, mixed straight into it on the page's thread.
const SCRIPT_FRAMES = 2048;

// The queue's length: it starts short, grows a step when the worklet ran dry
// twice within REPEAT_MS (a lone stall, such as the machine's start-up work,
// leaves it), and shrinks a step after each QUIET_MS with none, so that a busy
// spell costs latency only while it lasts. The quiet spell is long: on a
// machine that stays busy, each shrink costs the two stalls that grow it again,
// and a block played unfed is a gap the player hears.
class AheadQueue {
  constructor(fixed = 0) {
    this.fixed = fixed;
    this.frames = fixed || AHEAD_FIRST;
    this.stallAt = -Infinity;   // the last stall's start
    this.calmSince = 0;         // the last unfed report or change of length
  }
  // The worklet played `unfed` frames unfed (0: none) by `now` (ms).
  report(unfed, now) {
    if (this.fixed) return this.frames;
    if (unfed) {
      this.calmSince = now;
      if (now - this.stallAt >= STALL_MS) {
        if (now - this.stallAt < REPEAT_MS && this.frames < AHEAD_MOST) this.frames += AHEAD_STEP;
        this.stallAt = now;
      }
    } else if (now - this.calmSince >= QUIET_MS && this.frames > AHEAD_FIRST) {
      this.frames -= AHEAD_STEP;
      this.calmSince = now;
    }
    return this.frames;
  }
}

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
  onRuntimeInitialized: () => { ready.runtime = true; note('runtime'); maybeStart(); prepareMixer(); },
  onExit: (code) => {
    note('exit ' + code);
    statusLine.textContent = 'The game has ended. Reload the page to play again.';
  },
};

const ready = { runtime: false, files: false, device: false, key: false };
let started = false;

// ---- settings: the game's settings folder lives in IndexedDB ---------------
function mountSettings() {
  FS.mkdirTree(SETTINGS_DIR);
  FS.mount(FS.filesystems.IDBFS, {}, SETTINGS_DIR);
  Module.addRunDependency('settings');
  FS.syncfs(true, (err) => {
    if (err) console.warn('skyrend: the saved settings could not be read:', err);
    showSpeechChoice();
    Module.removeRunDependency('settings');
  });
}
Module.skyrendPersist = () => {
  FS.syncfs(false, (err) => {
    if (err) console.warn('skyrend: the settings could not be saved:', err);
    else note('settings saved');
  });
};

// ---- the sound device: an AudioWorklet fed by the mixer --------------------
// Where no worklet can load (an old browser, or a page served over plain
// HTTP from another machine, which browsers give no worklets), a
// ScriptProcessor plays instead: later and less steady, but heard.
const audio = {
  context: null, node: null, kind: '', sent: 0, played: 0, unfed: 0, unfedBlocks: 0,
  queue: FIXED_AHEAD || AHEAD_FIRST, length: new AheadQueue(FIXED_AHEAD),
  // Blocks the worklet played and gave back, by length, to be filled again.
  pool: new Map(), made: 0,
  async prepare() {
    // The smallest latency the browser gives: Chromium renders 128 frames a
    // callback (its own delay 2.7 ms) where 'interactive' renders 512 (11.6).
    this.context = new AudioContext({ sampleRate: MIXER_RATE, latencyHint: 0.001 });
    this.context.onstatechange = () => note('audio ' + this.context.state);
    try {
      await this.context.audioWorklet.addModule('audio-worklet.js');
      this.kind = 'worklet';
    } catch (err) {
      console.warn('skyrend: no AudioWorklet (' + err + '); playing through a ScriptProcessor');
      this.kind = 'script';
    }
    note(this.kind);
  },
  start(rate) {
    if (!this.context || rate !== this.context.sampleRate) return 0;
    if (this.kind === 'script') {
      this.node = this.context.createScriptProcessor(SCRIPT_FRAMES, 0, 2);
      this.nextTime = 0;
      this.node.onaudioprocess = (e) => this.process(e);
      this.node.connect(this.context.destination);
      return 1;
    }
    this.node = new AudioWorkletNode(this.context, 'skyrend-feed',
      { numberOfInputs: 0, outputChannelCount: [2], processorOptions: { report: REPORT_FRAMES } });
    this.node.port.onmessage = (e) => this.report(e.data);
    this.node.connect(this.context.destination);
    this.fill();
    note('device');
    return 1;
  },
  stop() {
    if (this.node) this.node.disconnect();
    this.node = null;
  },
  ahead() { return this.kind === 'script' ? SCRIPT_FRAMES : this.queue; },
  report(r) {
    for (const block of r.spent) this.spare(block);
    this.played = r.played;
    this.unfed += r.unfed;
    this.unfedBlocks += r.unfedBlocks;
    if (r.unfed) log.unfed.push([Math.round(performance.now()), r.unfed, r.unfedBlocks]);
    const queue = this.length.report(r.unfed, performance.now());
    if (queue !== this.queue) note('queue ' + queue);
    this.queue = queue;
    if (r.firstSound && !log.firstSoundAt) firstSound();
    this.fill();
  },
  // Tops the worklet's queue up to its length, in whole report periods.
  fill() {
    if (!this.node) return;
    let want = this.queue - (this.sent - this.played);
    want -= want % REPORT_FRAMES;
    if (want <= 0) return;
    const at = Module._skyrend_web_audio_fill(want, this.unfed);
    this.unfed = 0;
    if (!at) return;
    let block = this.pool.get(want * 2)?.pop();
    if (!block) { block = new Float32Array(want * 2); this.made++; }
    block.set(Module.HEAPF32.subarray(at >> 2, (at >> 2) + want * 2));
    this.node.port.postMessage(block, [block.buffer]);
    this.sent += want;
  },
  spare(block) {
    if (!this.pool.has(block.length)) this.pool.set(block.length, []);
    this.pool.get(block.length).push(block);
  },
  // The fallback: the browser asks for its buffer and the mixer fills it.
  // A buffer the page's thread was too late to fill shows as a jump in the
  // buffers' playing times: the mixer skips that time.
  process(e) {
    const out = e.outputBuffer, left = out.getChannelData(0), right = out.getChannelData(1);
    const due = this.nextTime ? Math.round((e.playbackTime - this.nextTime) * out.sampleRate) : 0;
    this.nextTime = e.playbackTime + out.length / out.sampleRate;
    const unfed = due >= out.length / 2 ? due : 0;
    if (unfed) log.unfed.push([Math.round(performance.now()), unfed, Math.ceil(unfed / 128)]);
    const at = this.node ? Module._skyrend_web_audio_fill(out.length, unfed) : 0;
    if (!at) { left.fill(0); right.fill(0); return; }
    const mixed = Module.HEAPF32.subarray(at >> 2, (at >> 2) + out.length * 2);
    for (let i = 0; i < out.length; i++) { left[i] = mixed[2 * i]; right[i] = mixed[2 * i + 1]; }
    if (!log.firstSoundAt && left.some((v) => v !== 0)) firstSound();
  },
};
Module.skyrendAudio = audio;
log.audio = audio;

// The start is over once the first sound plays: what waited so as not to
// compete with it (the sounds' decoding, the speech worker) begins.
function firstSound() {
  log.firstSoundAt = performance.now();
  note('first sound');
  gameData.goAhead();
  speech.prepare();
}

// ---- speech: espeak-ng in a worker, its PCM queued by text generation ------
// The game does not wait for the worker: the first words come only after the
// logos, and texts given before the worker is up wait in its queue. So the
// worker starts with the first sound, or the first text if that comes first.
// Its rate is the library's own, known before it starts.
const ESPEAK_RATE = 22050;
const speech = {
  worker: null, sampleRate: 0, failed: false, why: '', generation: 0, queue: [],
  prepare() {
    if (this.worker || this.failed) return;
    try {
      this.worker = new Worker('speech-worker.js', { type: 'module' });
    } catch (err) {
      this.fail(String(err));
      return;
    }
    this.worker.onmessage = (e) => this.message(e.data);
    this.worker.onerror = (e) => this.fail('the speech worker failed: ' + e.message);
    for (const m of this.early.splice(0)) this.worker.postMessage(m);
  },
  // The voice's settings (the game gives them as it starts) wait with the
  // page until the worker starts; a text starts it at once.
  early: [],
  post(message, now) {
    if (!this.worker && !now) { this.early.push(message); return; }
    this.prepare();
    if (this.worker) this.worker.postMessage(message);
  },
  fail(why) {
    this.failed = true;
    this.why = why;
    console.warn('skyrend: ' + why + '; the game goes on without speech');
  },
  message(m) {
    if (m.type === 'ready') {
      this.sampleRate = m.rate;
      note('speech');
      if (m.rate !== ESPEAK_RATE) console.error('skyrend: espeak-ng speaks at ' + m.rate + ' Hz, not ' + ESPEAK_RATE);
    } else if (m.type === 'failed') this.fail(m.why);
    else if (m.type === 'pcm' && m.generation === this.generation) this.queue.push({ pcm: m.pcm, at: 0 });
  },
  rate() { return this.failed ? 0 : this.sampleRate || ESPEAK_RATE; },
  failure() { return this.why; },
  speak(text) {
    log.spoken.push(text);
    this.post({ type: 'speak', generation: this.generation, text }, true);
  },
  stop() {
    this.generation++;
    this.queue.length = 0;
  },
  set(what, number, text) { this.post({ type: 'set', what, number, text }); },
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

// ---- the browser's own voices (Web Speech API), when the player chose them -
const browserSpeech = {
  rate: 1, volume: 1, last: null,
  available() { return 'speechSynthesis' in window && speechSynthesis.getVoices().length > 0 ? 1 : 0; },
  speak(text) {
    log.spoken.push(text);
    log.browserSpoken.push(text);
    const u = new SpeechSynthesisUtterance(text);
    u.lang = 'en';
    u.rate = this.rate;
    u.volume = this.volume;
    u.onend = u.onerror = () => { if (this.last === u) this.last = null; };
    this.last = u;
    speechSynthesis.speak(u);
  },
  stop() {
    this.last = null;
    speechSynthesis.cancel();
  },
  set(rate, volume) { this.rate = rate; this.volume = volume; },
  // Some browsers never report a text's end: their own flag ends it too.
  speaking() { return this.last && (speechSynthesis.speaking || speechSynthesis.pending) ? 1 : 0; },
};
Module.skyrendBrowserSpeech = browserSpeech;
log.browserSpoken = [];
// The voices are listed a moment after the page asks for them.
if ('speechSynthesis' in window) speechSynthesis.getVoices();

// The player's choice between the voices is the settings file's `speech`
// line, which the game reads at its start; the box shows and changes it.
const SETTINGS_FILE = SETTINGS_DIR + '/skyrend/settings.conf';
const speechBox = document.getElementById('browser-speech');
const SPEECH_LINE = /^([ \t]*speech[ \t]*=[ \t]*)([^ \t\r\n#]*)/m;
function settingsText() {
  try { return FS.readFile(SETTINGS_FILE, { encoding: 'utf8' }); } catch { return ''; }
}
function showSpeechChoice() {
  const m = SPEECH_LINE.exec(settingsText());
  speechBox.checked = !!m && m[2] === 'browser';
}
speechBox.addEventListener('change', () => {
  const text = settingsText(), value = speechBox.checked ? 'browser' : 'auto';
  const next = SPEECH_LINE.test(text) ? text.replace(SPEECH_LINE, (_, key) => key + value)
    : text + (text && !text.endsWith('\n') ? '\n' : '') + 'speech = ' + value + '\n';
  FS.mkdirTree(SETTINGS_DIR + '/skyrend');
  FS.writeFile(SETTINGS_FILE, next);
  Module.skyrendPersist();
  note('speech ' + value);
});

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
  if (browserKey(e) || e.target === speechBox) return;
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
  if (started || !Object.values(ready).every(Boolean)) return;
  started = true;
  gameData.place(GAME_DIR);
  FS.chdir(GAME_DIR);
  statusLine.textContent = 'Playing. The screen stays black: listen.';
  note('main');
  Module._skyrend_web_focus(focused && document.visibilityState === 'visible' ? 1 : 0);
  Module.callMain([]);
}

// While the player has not pressed a key, the mixer builds its filters (the
// game would between the key and its first sound); once the game started,
// it builds them itself.
function prepareMixer() {
  if (started) return;
  Module._skyrend_web_prepare();
  note('mixer ready');
}

function failed(what, err) {
  console.error('skyrend: ' + what + ':', err);
  statusLine.textContent = 'Skyrend cannot start: ' + what + ' (' + err + ').';
}

region.focus();
note('page');
audio.prepare().then(() => { ready.device = true; maybeStart(); },
  (err) => failed('the browser has no sound device', err));
gameData.onProgress = (file) => {
  if (!ready.files && gameData.plainDone) {
    ready.files = true;
    note('files');
    if (!started) statusLine.textContent = 'Press any key to start.';
    maybeStart();
  }
  if (gameData.arrived === gameData.total) note('sounds');
};
gameData.load().catch((err) => failed('the game\'s files could not be loaded', err));
document.addEventListener('pagehide', () => started && Module.skyrendPersist());
