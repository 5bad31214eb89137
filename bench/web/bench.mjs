// The web build's figures, in headless Chromium on a private PulseAudio null
// sink: the first visit's download, start-up to the first logo sound, key to
// sound in the menu, and audio blocks played unfed over minutes of play.
//   node bench.mjs [AHEAD...]    each queue length (frames) is measured in turn
// PARTS (default "startup latency play") picks the measures; PLAY_SECONDS
// (180) and PRESSES (30) their lengths. The play part needs the desktop
// bench's recorder: MONITOR_CLOCK and LATENCY_PY. TRACE=FILE records a
// Chromium trace of the play there and lists what its long tasks ran.
import { spawn, execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launch, tap, sleep, waitSpoken, record, now, WORK } from '../../tests/web/browser.mjs';
import { URL as SITE } from '../../tests/web/browser.mjs';
import { startTrace, longTasks } from './long_tasks.mjs';

const PARTS = (process.env.PARTS || 'startup latency play').split(/\s+/);

const PRESSES = Number(process.env.PRESSES || 30);
const PLAY_S = Number(process.env.PLAY_SECONDS || 180);
const aheads = process.argv.slice(2).map(Number);
if (!aheads.length) aheads.push(0);  // the page's own default

const median = (a) => { const s = a.slice().sort((x, y) => x - y); return s.length ? s[Math.floor(s.length / 2)] : NaN; };
const pct = (a, p) => { const s = a.slice().sort((x, y) => x - y); return s[Math.min(s.length - 1, Math.floor(s.length * p))]; };
const ms = (x) => (x * 1000).toFixed(0);

// Start-up: the key pressed as soon as the page has loaded (before the
// sounds are ready), to the first loud 10 ms at the sink; and the bytes the
// page fetched on the way (a first visit: a fresh profile, no cache).
async function startup(browser, rec, url) {
  const page = await browser.newPage();
  let bytes = 0;
  page.on('requestfinished', (r) => { bytes += Number((r.response() && r.response().headers()['content-length']) || 0); });
  const t0 = now();
  await page.goto(url, { waitUntil: 'load' });
  await tap(page, 'KeyQ');
  await page.waitForFunction(() => window.skyrendLog.firstSoundAt > 0, { timeout: 120000 });
  await sleep(1500);
  const first = rec.loud(t0, now());
  const ev = await page.evaluate(() => window.skyrendLog.events);
  console.log(`start-up: navigation to the first logo sound at the sink ${first ? ms(first[0]) : '-'} ms ` +
              `(page events: ${ev.join(', ')})`);
  // The download once every sound has come (the game starts before).
  await page.waitForFunction(() => window.skyrendLog.events.some((e) => e.endsWith(' sounds')), { timeout: 120000 });
  const all = (await page.evaluate(() => window.skyrendLog.events)).find((e) => e.endsWith(' sounds'));
  console.log(`download: ${(bytes / 1e6).toFixed(1)} MB on the first visit, all sounds in at ${all.split(' ')[0]} ms`);
  return page;
}

// Menu clicks with the music and the speech turned down: key up (the menu acts
// on releases) to the click's onset at the sink. Timed by the desktop bench's
// recorder, whose every chunk carries the clock: the plain recording's time,
// its bytes counted from its start, drifted later by about 1 ms a second
// against it on a loaded machine (a plain oscillator read 63 then 72 ms
// where this read 58 then 53).
async function keyToSound(page) {
  await tap(page, 'Space'); await sleep(800); await tap(page, 'Space');
  await waitSpoken(page, 'Skyrend main menu');
  for (let i = 0; i < 10; i++) await tap(page, 'F7', 30);
  for (let i = 0; i < 10; i++) await tap(page, 'PageDown', 30);
  await sleep(2500);
  const recKeys = monitorClock('keys', 'game');
  await sleep(500);
  const stamps = [];
  for (let i = 0; i < PRESSES; i++) {
    const code = i % 2 ? 'ArrowUp' : 'ArrowDown';
    await page.keyboard.down(code);
    await sleep(60 + Math.random() * 40);
    stamps.push(mono());
    await page.keyboard.up(code);
    await sleep(600 + Math.random() * 200);
  }
  const queue = await page.evaluate(() => window.skyrendLog.audio.ahead());
  await sleep(300);
  await recKeys.stop();
  writeFileSync(join(WORK, 'keys.stamps'), stamps.map((t) => t.toFixed(6) + ' key\n').join(''));
  const lat = analyse('onset', join(WORK, 'keys'), join(WORK, 'keys.stamps'), '0.6').split('\n')
    .map(Number).filter((x) => Number.isFinite(x)).map((x) => x / 1000);
  console.log(`key to sound: median ${ms(median(lat))} ms, p90 ${ms(pct(lat, 0.9))} ms, ` +
              `worst ${ms(Math.max(...lat))} ms (${lat.length} of ${PRESSES} heard; ${queue} frames queued)`);
}

// The recorder of the desktop bench: each chunk stamped with the monotonic
// clock, which node's hrtime reads too.
const mono = () => Number(process.hrtime.bigint()) / 1e9;
function monitorClock(name, source) {
  const proc = spawn(process.env.MONITOR_CLOCK, ['record', source + '.monitor', join(WORK, name + '.raw'),
    join(WORK, name + '.idx')], { stdio: 'ignore' });
  return { stop: () => new Promise((r) => { proc.on('exit', r); proc.kill('SIGTERM'); }) };
}
const analyse = (...args) =>
  execFileSync('python3', [process.env.LATENCY_PY, ...args], { stdio: ['ignore', 'pipe', 'ignore'] }).toString().trim();

// A game played with keys for PLAY_S seconds. Counted from its start: the
// blocks the worklet played unfed (the page's thread late with the mixer's
// sound), split by whether a long task of the page (the game's own work
// holding the thread) came just before; and the gaps cut into the sound at
// the sink, beside those of a control tone that a plain client plays on the
// server's other sink, as on the desktop bench: a gap with none of the
// control's within 50 ms is not the server's.
async function play(page) {
  if (!PARTS.includes('latency')) {
    await tap(page, 'Space'); await sleep(800); await tap(page, 'Space');
    await waitSpoken(page, 'Skyrend main menu');
  }
  await tap(page, 'Enter'); await sleep(1500); await tap(page, 'Escape'); await sleep(1000);
  await page.evaluate(() => {
    window.benchLong = [];
    new PerformanceObserver((l) => { for (const e of l.getEntries()) window.benchLong.push([e.startTime, e.duration]); })
      .observe({ entryTypes: ['longtask'] });
    window.skyrendLog.unfed.length = 0;
  });
  const tone = join(WORK, 'tone.wav');
  execFileSync('sox', ['-n', '-r', '48000', '-c', '2', '-b', '16', tone, 'synth', String(PLAY_S + 30), 'sine', '440', 'vol', '0.05']);
  const control = spawn('paplay', ['-d', 'speech', '--latency-msec=' + Math.round(1000 * (await page.evaluate(
    () => window.skyrendLog.audio.ahead())) / 48000), tone], { stdio: 'ignore' });
  const recGame = monitorClock('play', 'game'), recCtl = monitorClock('ctl', 'speech');
  await sleep(500);
  if (process.env.TRACE) await startTrace(page, process.env.TRACE);
  const t0 = mono();
  const end = Date.now() + PLAY_S * 1000;
  const keys = ['ArrowLeft', 'ArrowRight', 'ControlLeft', 'ControlLeft', 'KeyR', 'KeyH'];
  while (Date.now() < end) {
    await tap(page, keys[Math.floor(Math.random() * keys.length)], 80 + Math.random() * 400);
    await sleep(100 + Math.random() * 300);
  }
  const t1 = mono();
  const r = await page.evaluate(() => ({ unfed: window.skyrendLog.unfed, long: window.benchLong,
    queue: window.skyrendLog.audio.ahead() }));
  await sleep(300);
  await recGame.stop(); await recCtl.stop();
  control.kill('SIGTERM');
  if (process.env.TRACE) {
    await page.tracing.stop();
    for (const line of longTasks(process.env.TRACE)) console.log('long task ' + line);
  }
  const at = (name) => join(WORK, name);
  const sinkGaps = analyse('gaps', at('play'), String(t0), String(t1));
  const ctlGaps = analyse('gaps', at('ctl'), String(t0), String(t1));
  const lone = analyse('lone', at('play'), at('ctl'), String(t0), String(t1));
  // An unfed report within 100 ms after a long task's end is that task's:
  // the game's own work held the thread. The others came while the page was
  // idle: the browser or the machine ran it late.
  const isOwn = ([t]) => r.long.some(([s, d]) => t >= s && t <= s + d + 100);
  const blocks = (list) => list.reduce((n, u) => n + (u[2] ?? Math.ceil(u[1] / 128)), 0);
  const own = r.unfed.filter(isOwn), other = r.unfed.filter((u) => !isOwn(u));
  const longest = r.long.reduce((m, [, d]) => Math.max(m, d), 0);
  console.log(`play ${PLAY_S} s: ${blocks(r.unfed)} blocks unfed in ${r.unfed.length} reports: the game's own ` +
              `(after its long tasks) ${blocks(own)} blocks in ${own.length}, the browser's or the machine's ` +
              `${blocks(other)} in ${other.length}; ${r.long.length} long tasks, the longest ` +
              `${longest.toFixed(0)} ms; ${r.queue} frames queued at the end`);
  console.log(`play ${PLAY_S} s: gaps at the sink ${sinkGaps}, the control tone's ${ctlGaps}, ` +
              `the page's with none of the control's within 50 ms ${lone}`);
}

for (const ahead of aheads) {
  console.log(`--- ${ahead ? ahead + ' frames queued ahead' : "the page's default queue"}`);
  const browser = await launch();
  const rec = await record('bench');
  try {
    const url = ahead ? SITE + '?ahead=' + ahead : SITE;
    const page = await startup(browser, rec, url);
    if (PARTS.includes('latency')) await keyToSound(page);
    if (PARTS.includes('play')) await play(page);
  } finally {
    rec.stop();
    await browser.close();
  }
}
