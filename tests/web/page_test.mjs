// The game in headless Chromium, heard on a private PulseAudio null sink:
// the page as a screen reader meets it, the first key starting the sound,
// the logos and the spoken menu, speech alone when the game is turned down,
// a game played with keys to its summary, focus loss pausing it, the
// player's settings (the browser's voices chosen among them) surviving a
// reload, the older sound device where no AudioWorklet can load, and the
// game waiting for a sound the page has not yet fetched.
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { launch, openGame, tap, sleep, spoken, waitSpoken, record, now, pollUntil } from './browser.mjs';

let failures = 0, passes = 0;
function check(ok, what) {
  if (ok) { passes++; console.log('ok: ' + what); } else { failures++; console.log('FAIL: ' + what); }
}

const MENU = 'Skyrend main menu';
const browser = await launch();
const rec = await record('game');
let page = null;
try {
  ({ page } = await openGame(browser));

  // The page a screen reader meets: one focused region in application mode.
  const region = await page.evaluate(() => {
    const e = document.activeElement;
    return { id: e.id, role: e.getAttribute('role'), label: e.getAttribute('aria-label'), title: document.title };
  });
  check(region.id === 'game' && region.role === 'application' &&
        region.label === 'Skyrend. Press any key to start.' && region.title === 'Skyrend',
        'the focused region is the game, in application mode, announcing how to start: ' + JSON.stringify(region));

  // Nothing sounds before a key; the first key starts the sound and the game.
  const before = now();
  await sleep(1500);
  check(rec.loud(before, now()) === null, 'the page is silent before the first key');
  // The mixer's filters are built while the page waits for it.
  await page.waitForFunction(() => window.skyrendLog.events.some((e) => e.endsWith(' runtime')), { timeout: 30000 });
  const waiting = await page.evaluate(() => window.skyrendLog.events.slice());
  check(waiting.some((e) => e.endsWith(' mixer ready')) && !waiting.some((e) => e.endsWith(' main')),
        'the mixer is made ready before the first key: ' + waiting.join(', '));
  const key = now();
  await tap(page, 'KeyQ');
  // 300 ms of them are heard within 3 s on an idle machine; a loaded one
  // (load 7 on two cores) starved the page so that only 260 ms were by then.
  const logos = await rec.loudFor(key, 300);
  check(logos !== null && logos[1] >= 300, 'the first key starts the logos, heard at the sink: ' + JSON.stringify(logos));

  // Space cuts each logo short; the menu is then spoken, and heard.
  await tap(page, 'Space');
  await sleep(800);
  await tap(page, 'Space');
  const menuAt = now();
  const menu = await waitSpoken(page, MENU);
  const blocks = () => page.evaluate(() => ({ made: window.skyrendLog.audio.made, played: window.skyrendLog.audio.played }));
  const first = await blocks();
  await sleep(2500);
  check(rec.loud(menuAt, now()) !== null, 'the main menu is spoken and heard');
  // The worklet's blocks are filled again, not made anew: 48000 frames are
  // about 190 blocks of 256 frames, and a few lengths of a few blocks each
  // cover a queue. A loaded machine plays them later than 2.5 s.
  const last = await pollUntil(blocks, (b) => b.played - first.played >= 48000, 12.5);
  check(last.played - first.played >= 48000 && last.made - first.made <= 16,
        `the worklet's blocks are reused: ${last.made - first.made} made for ${last.played - first.played} frames played`);

  // The queue's length over a story of the worklet's reports ([ms, frames
  // unfed]): a lone stall leaves it, a second within 10 s grows it a step (the
  // reports of one stall, within a second, count once), each 60 s without one
  // shrinks it a step, between 1280 and 2048; `?ahead=` fixes it.
  const stories = [
    ['no stall', 0, [[0, 0], [5000, 0]], 1280],
    ['a lone stall', 0, [[1000, 128]], 1280],
    ["one stall's reports within a second", 0, [[0, 128], [500, 128], [999, 128]], 1280],
    ['a second stall a second after', 0, [[0, 128], [1000, 128]], 1536],
    ['a second stall just within 10 s', 0, [[0, 128], [9999, 128]], 1536],
    ['a second stall 10 s after', 0, [[0, 128], [10000, 128]], 1280],
    ['stalls every 2 s, to the longest', 0, Array.from({ length: 10 }, (_, i) => [2000 * i, 128]), 2048],
    ['grown twice, then 59.999 s calm', 0, [[0, 128], [2000, 128], [4000, 128], [63999, 0]], 1792],
    ['grown twice, then 60 s calm', 0, [[0, 128], [2000, 128], [4000, 128], [64000, 0]], 1536],
    ['grown twice, then twice 60 s calm', 0, [[0, 128], [2000, 128], [4000, 128], [64000, 0], [124000, 0]], 1280],
    ['calm for five minutes from the start', 0, [[60000, 0], [120000, 0], [300000, 0]], 1280],
    ['fixed by ?ahead=1024', 1024, [[0, 128], [2000, 128], [4000, 128], [60000, 0]], 1024],
  ];
  const lengths = await page.evaluate((list) => list.map(([, fixed, story]) => {
    const q = new AheadQueue(fixed);
    return story.reduce((_, [t, unfed]) => q.report(unfed, t), 0);
  }), stories);
  stories.forEach(([what, , , want], i) =>
    check(lengths[i] === want, `the queue after ${what}: ${lengths[i]} frames (${want} expected)`));

  // The game's sounds turned down to nothing (F5): what is left is speech,
  // heard only while it speaks (F4 repeats the last text).
  let mark = (await spoken(page)).length;
  for (let i = 0; i < 10; i++) await tap(page, 'F5', 40);
  await waitSpoken(page, 'Effects volume 0', mark);
  // The last announcement may still be playing out: some second after it is quiet.
  let quiet = false;
  for (let i = 0; i < 8 && !quiet; i++) {
    const from = now();
    await sleep(1000);
    quiet = rec.loud(from, now()) === null;
  }
  check(quiet, 'with the effects at 0 the menu is silent between texts');
  const repeatAt = now();
  await tap(page, 'F4');
  await sleep(1500);
  check(rec.loud(repeatAt, now()) !== null, 'speech alone is heard (F4 repeats the last text)');
  mark = (await spoken(page)).length;
  for (let i = 0; i < 7; i++) await tap(page, 'F6', 40);
  await waitSpoken(page, 'Effects volume 70', mark);
  // A tap handed over whole before the game looks (both events in one task,
  // as a busy page delivers them) is still a press.
  mark = (await spoken(page)).length;
  await page.evaluate(() => {
    for (const type of ['keydown', 'keyup']) window.dispatchEvent(new KeyboardEvent(type, { code: 'F6', key: 'F6' }));
  });
  await waitSpoken(page, 'Effects volume 80', mark, 10000);
  mark = (await spoken(page)).length;
  await tap(page, 'F5', 40);
  await waitSpoken(page, 'Effects volume 70', mark);

  // A game: Return starts it, Escape ends its introduction; then keys play it.
  mark = (await spoken(page)).length;
  await tap(page, 'Enter');
  await sleep(1500);
  await tap(page, 'Escape');
  await sleep(1500);
  await page.keyboard.down('ArrowLeft');
  await sleep(600);
  await page.keyboard.up('ArrowLeft');
  const fireAt = now();
  await page.keyboard.down('ControlLeft');
  await sleep(400);
  await page.keyboard.up('ControlLeft');
  await sleep(800);
  check(rec.loud(fireAt, now()) !== null, 'charging and firing the laser is heard');

  // The tab hidden behind another: the game pauses and says so.
  mark = (await spoken(page)).length;
  const other = await browser.newPage();
  await other.bringToFront();
  const hidden = await page.evaluate(() => document.visibilityState);
  let paused = -1;
  try { paused = await waitSpoken(page, 'Paused', mark, 5000); } catch { /* not spoken */ }
  check(hidden === 'hidden' && paused >= 0, 'a hidden tab pauses the game (' + hidden + ')');
  await page.bringToFront();
  await other.close();
  await page.focus('#game');
  await sleep(300);
  await tap(page, 'KeyP');

  // Escape ends the game: its summary is spoken, and the menu comes back.
  mark = (await spoken(page)).length;
  await tap(page, 'Escape');
  const summary = await waitSpoken(page, 'You died, killing ', mark);
  check(summary >= 0, 'Escape ends the game with its summary: ' + (await spoken(page))[summary]);
  // The summary is read like a story: Return closes it.
  for (let i = 0; i < 6 && !(await spoken(page)).slice(summary).some((t) => t.startsWith(MENU)); i++) {
    await tap(page, 'Enter');
    await sleep(1500);
  }
  await waitSpoken(page, MENU, summary, 5000);

  // The settings survive a reload: the next step up starts from 70.
  await sleep(1000);
  const saved = await page.evaluate(() => {
    try { return FS.readFile('/home/web_user/.config/skyrend/settings.conf', { encoding: 'utf8' }); }
    catch { return ''; }
  });
  check(/^effects-volume = 70$/m.test(saved), 'the settings file holds effects 70');

  // The browser's own voices, chosen on the page: kept in the settings file.
  // This browser has none (headless Chromium lists no voice), so after the
  // reload the game's own voice speaks, and says why.
  const consoleLines = [];
  page.on('console', (m) => consoleLines.push(m.text()));
  await page.click('#browser-speech');
  await sleep(500);
  await openGame(browser, page);
  // The settings are read from the browser's storage as the runtime starts,
  // which may come after the page's files.
  await page.waitForFunction(() => window.skyrendLog.events.some((e) => e.endsWith(' runtime')), { timeout: 60000 });
  const choice = await page.evaluate(() => ({
    box: document.getElementById('browser-speech').checked,
    file: FS.readFile('/home/web_user/.config/skyrend/settings.conf', { encoding: 'utf8' }),
  }));
  check(choice.box && /^speech = browser$/m.test(choice.file) && /^effects-volume = 70$/m.test(choice.file),
        'the speech choice is kept in the settings file and shown after a reload: ' + JSON.stringify(choice.file));
  await page.focus('#game');
  await tap(page, 'KeyQ');
  await page.waitForFunction(() => window.skyrendLog.firstSoundAt > 0, { timeout: 30000 });
  await tap(page, 'Space');
  await sleep(800);
  await tap(page, 'Space');
  await waitSpoken(page, MENU);
  mark = (await spoken(page)).length;
  await tap(page, 'F6');
  let after = '';
  try { after = (await spoken(page))[await waitSpoken(page, 'Effects volume', mark)]; } catch { /* none */ }
  check(after === 'Effects volume 80', 'after a reload the effects volume goes on from 70: ' + after);
  const builtIn = now();
  await tap(page, 'F4');
  await sleep(1500);
  check(rec.loud(builtIn, now()) !== null && consoleLines.some((l) => l.includes('the browser offers no voice')),
        'with no voice in the browser the game\'s own voice speaks, and says why');
  await page.close();
  page = null;

  // A browser with voices and no AudioWorklet (its module refused): the
  // ScriptProcessor plays the logos, and the menu goes to the browser's
  // voices. Headless Chromium has none, so a stand-in voice takes the texts.
  const old = await browser.newPage();
  await old.evaluateOnNewDocument(() => {
    window.standInSaid = [];
    speechSynthesis.getVoices = () => [{ name: 'stand-in', lang: 'en-US', default: true }];
    speechSynthesis.speak = (u) => window.standInSaid.push(u.text);
  });
  await old.setRequestInterception(true);
  old.on('request', (r) => (r.url().endsWith('/audio-worklet.js') ? r.abort() : r.continue()));
  await openGame(browser, old);
  const oldKey = now();
  await tap(old, 'KeyQ');
  const oldLogos = await rec.loudFor(oldKey, 300);
  const device = await old.evaluate(() => window.skyrendLog.audio.kind);
  check(device === 'script' && oldLogos !== null && oldLogos[1] >= 300,
        'without an AudioWorklet the ScriptProcessor plays the logos: ' + device + ' ' + JSON.stringify(oldLogos));
  await tap(old, 'Space');
  await sleep(800);
  await tap(old, 'Space');
  await waitSpoken(old, MENU);
  const said = await old.evaluate(() => window.standInSaid.slice());
  check(said.some((t) => t.startsWith(MENU)), 'the chosen browser voices speak the menu: ' + JSON.stringify(said.slice(0, 1)));
  await old.close();

  // A sound the game asks for while the page is still fetching it (held back
  // here): the game waits for it, giving the thread back so that the sound
  // device plays on, and goes on with the whole file once it has come; a
  // sound that never comes is an empty file, which the game goes on without.
  const HELD = 'sounds/misc/m_click';
  for (const fate of ['arrives', 'fails']) {
    const held = await browser.newPage();
    let release = null;
    await held.setRequestInterception(true);
    held.on('request', (r) => {
      if (!r.url().endsWith('/data/' + HELD + '.flac')) return r.continue();
      release = () => (fate === 'arrives' ? r.continue() : r.abort());
    });
    await openGame(browser, held);
    await tap(held, 'KeyQ');
    await held.waitForFunction(() => window.skyrendLog.firstSoundAt > 0, { timeout: 30000 });
    await tap(held, 'Space');
    await sleep(800);
    await tap(held, 'Space');
    await held.waitForFunction((f) => gameData.waiting.has(f), { timeout: 15000, polling: 20 }, HELD + '.wav');
    for (let i = 0; i < 100 && !release; i++) await sleep(50);
    const from = await held.evaluate(() => window.skyrendLog.audio.played);
    // A game thread that held on would let the worklet play only what was
    // queued (at most 2048 frames) however long it waited; one that gives the
    // thread back keeps it fed. On an idle machine 2 s play nearly all their
    // 96000 frames; a loaded one (Chromium starting beside other work) once
    // starved the page so that only 4864 were, so the file is held back until
    // 8192 have played, up to 10 s.
    const waitFrom = now();
    const during = await pollUntil(() => held.evaluate(() => ({ played: window.skyrendLog.audio.played,
      menu: window.skyrendLog.spoken.some((t) => t.startsWith('Skyrend main menu')) })),
    (d) => d.played - from >= 8192);
    const waited = (now() - waitFrom).toFixed(1);
    check(release && !during.menu && during.played - from >= 8192,
          `(${fate}) the game waits for a sound still on its way while the device plays on: ` +
          `${during.played - from} frames played in ${waited} s, menu spoken ${during.menu}`);
    release();
    await waitSpoken(held, MENU);
    // The file the game read is the very one of the data tree, its header too.
    const file = await held.evaluate(async (f) => {
      const bytes = FS.readFile('/game/' + f + '.wav');
      const sum = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
      return { size: bytes.length, sha256: Array.from(sum, (b) => b.toString(16).padStart(2, '0')).join('') };
    }, HELD);
    const original = readFileSync(join(process.env.SKYREND_DATA, HELD + '.wav'));
    const same = file.size === original.length && file.sha256 === createHash('sha256').update(original).digest('hex');
    check(fate === 'arrives' ? same : file.size === 0,
          `(${fate}) once it ${fate}, the game goes on to its menu with the file: ${JSON.stringify(file)}` +
          (fate === 'arrives' ? `, the data tree's ${original.length} bytes` : ''));
    await held.close();
  }
} catch (err) {
  check(false, 'the page test ran to its end: ' + err.message);
  if (page) console.log(await page.evaluate(() => JSON.stringify(window.skyrendLog)).catch(() => ''));
} finally {
  rec.stop();
  await browser.close();
}
console.log(`${passes} passed, ${failures} failed`);
process.exit(failures ? 1 : 0);
