// What the page test and the web benchmark share: Debian's Chromium, headless,
// driven through puppeteer-core, its sound going to the private PulseAudio
// server that the calling script started (PULSE_SERVER); a recording of that
// server's null sink read back with tests/tools/monitor.py.
import { spawn, execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { createRequire } from 'node:module';

// The packages are where npm ci put them, named by the calling script.
const require = createRequire(join(process.env.SKYREND_NODE_MODULES, 'x.js'));
const puppeteer = require('puppeteer-core');

export const WORK = process.env.WORK;
export const URL = process.env.SKYREND_WEB_URL;
const MONITOR = process.env.SKYREND_MONITOR;
export { sleep };

export async function launch() {
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    // Puppeteer mutes a headless browser unless told not to: the sink must hear it.
    ignoreDefaultArgs: ['--mute-audio'],
    // A browser of its own: no profile, no network but the test's server.
    args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--no-first-run', '--disable-quic', '--disable-gpu',
      '--user-data-dir=' + mkdtempSync(join(WORK, 'chromium-'))],
  });
  writeFileSync(join(WORK, 'chromium.pid'), String(browser.process().pid));
  return browser;
}

// Opens the page and waits until it says a key will start the game.
export async function openGame(browser, page = null) {
  page = page || await browser.newPage();
  page.on('pageerror', (err) => console.log('page error: ' + err.message));
  page.on('console', (m) => { if (m.type() === 'error') console.log('page console: ' + m.text()); });
  const opened = Date.now();
  await page.goto(URL, { waitUntil: 'load' });
  await page.waitForFunction(() => document.getElementById('status').textContent === 'Press any key to start.',
    { timeout: 60000 });
  return { page, opened };
}

export async function tap(page, code, holdMs = 80) {
  await page.keyboard.down(code);
  await sleep(holdMs);
  await page.keyboard.up(code);
}

export const spoken = (page) => page.evaluate(() => window.skyrendLog.spoken.slice());

// Waits until a text that starts with `start` has been spoken since the
// `from`th text; its index.
export async function waitSpoken(page, start, from = 0, timeout = 30000) {
  const handle = await page.waitForFunction((s, f) => {
    const i = window.skyrendLog.spoken.findIndex((t, k) => k >= f && t.startsWith(s));
    return i >= 0 ? i + 1 : 0;
  }, { timeout, polling: 20 }, start, from);
  return (await handle.jsonValue()) - 1;
}

// A null sink ("game" unless named) recorded from now on; times are
// wall-clock seconds.
export async function record(name, sink = 'game') {
  const raw = join(WORK, name + '.raw');
  const rec = spawn('parec', ['-d', sink + '.monitor', '--raw', '--format=s16le', '--rate=48000',
    '--channels=2', '--latency-msec=10', raw], { stdio: 'ignore' });
  // The first bytes' arrival, less what they already hold, is the start.
  for (let i = 0; i < 1000 && !(existsSync(raw) && statSync(raw).size > 0); i++) await sleep(5);
  const start = Date.now() / 1000 - statSync(raw).size / 192000;
  return {
    // [seconds from `from` to the first loud 10 ms, loud ms] or null when silent.
    loud(from, to) {
      try {
        const out = execFileSync('python3', [MONITOR, 'loud', raw, String(start), String(from), String(to)]);
        return out.toString().trim().split(' ').map(Number);
      } catch { return null; }
    },
    // loud(from, now) once `ms` loud milliseconds are heard after `from`, or
    // after `limit` seconds: a loaded machine starves the page for seconds.
    loudFor(from, ms, limit = 10) {
      return pollUntil(() => this.loud(from, Date.now() / 1000), (heard) => heard?.[1] >= ms, limit);
    },
    stop() { rec.kill('SIGTERM'); },
  };
}

export const now = () => Date.now() / 1000;

// read() every half second until done(value) or `limit` seconds have gone by;
// the last value read. A loaded machine starves the page for seconds, so what
// it must do is waited for by amount, not for a fixed time.
export async function pollUntil(read, done, limit = 10) {
  let value = await read();
  for (let waited = 0; waited < limit * 1000 && !done(value); waited += 500) {
    await sleep(500);
    value = await read();
  }
  return value;
}
