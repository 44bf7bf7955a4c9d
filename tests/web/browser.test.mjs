// The web build in a real browser: the installed Chromium, headless, opens
// the page from a loopback server and is driven through the DevTools
// protocol. What the page shows is checked against the headless build.
//
//   ZANTIL_SITE=build-web/site ZANTIL_BIN=build/bin/zantil node --test browser.test.mjs
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const site = path.resolve(process.env.ZANTIL_SITE ?? path.join(here, '../../build-web/site'));
const zantil = path.resolve(process.env.ZANTIL_BIN ?? path.join(here, '../../build/bin/zantil'));
const chromium = process.env.ZANTIL_CHROMIUM ?? '/usr/bin/chromium';
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zantil-web-'));

const seed = 7;
const date = '12-18-2026';
const shotFrame = 800;  // in the middle of the game of short_game.keys
const gameOverFrame = 1500;  // that game is over, its score saved

// One headless run in `dir` (created) with the given key script text.
function headless(dir, keys, frames, extra = []) {
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, 'run.keys'), keys);
  execFileSync(zantil, ['--display=none', `--seed=${seed}`, `--date=${date}`, '--dir=.',
    `--assets=${path.dirname(zantil)}`, '--keys=run.keys', `--frames=${frames}`, ...extra],
  { cwd: dir, stdio: ['ignore', 'ignore', 'inherit'] });
}

// The characters of a screen dump (every other byte; the colours of the
// logo sweep depend on the frame).
function characters(bytes) {
  return Array.from(bytes).filter((_, i) => i % 2 === 0);
}

const game = fs.readFileSync(path.join(here, 'short_game.keys'), 'utf8');
// The same game with other initials, and one whose initials are left at "WE"
// (the page is closed then); filed with Enter, those are the initials kept.
const tabGame = game.replace('1200 W\n1240 E\n1280 B', '1200 T\n1240 A\n1280 B');
const partialGame = game.replace(/1280 B\n1320 Enter\s*$/, '');
const partialFiled = game.replace(/1280 B\n1320 Enter\s*$/, '1280 Enter\n');
const startGame = '100 Space\n200 Space\n300 1\n';
const expected = {};

let server, browser, origin;

// The page from 127.0.0.1 only: the site at /, this test's files at /test/.
async function serve() {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
    '.png': 'image/png', '.webmanifest': 'application/manifest+json' };
  const httpServer = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    const name = decodeURIComponent(url.pathname);
    const file = name.startsWith('/test/') ? path.join(work, name.slice(6))
      : path.join(site, name === '/' ? 'index.html' : name);
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { 'Content-Type': types[path.extname(file)] ?? 'application/octet-stream' });
      response.end(data);
    });
  });
  await new Promise((resolve) => httpServer.listen(0, '127.0.0.1', resolve));
  return { server: httpServer, origin: `http://127.0.0.1:${httpServer.address().port}` };
}

before(async () => {
  // What the headless build shows: a frame of the game, the pages the menu
  // keys lead to, and the tables as the stored score file gives them.
  headless(path.join(work, 'shot'), game, shotFrame, ['--screenshot=shot.png']);
  fs.copyFileSync(path.join(work, 'shot/shot.png'), path.join(work, 'shot.png'));
  // Each dump is taken once the page's transition has settled.
  headless(path.join(work, 'menu'), ['100 Space', '300 dump=tables.bin', '300 Space',
    '550 dump=menu.bin', '560 g', '760 dump=team.bin', ''].join('\n'), 770);
  headless(path.join(work, 'scores'), game, gameOverFrame);
  headless(path.join(work, 'scores'), '100 Space\n300 dump=tables.bin\n', 310);
  // Two games filed one after the other, in either order; a game whose
  // initials were left at "WE".
  for (const [dir, games] of [['both1', [game, tabGame]], ['both2', [tabGame, game]],
    ['partial', [partialFiled]]]) {
    for (const keys of games) headless(path.join(work, dir), keys, gameOverFrame);
    headless(path.join(work, dir), '100 Space\n300 dump=tables.bin\n', 310);
  }
  for (const [name, file] of [['tables', 'menu/tables.bin'], ['menu', 'menu/menu.bin'],
    ['team', 'menu/team.bin'], ['scored', 'scores/tables.bin'], ['both1', 'both1/tables.bin'],
    ['both2', 'both2/tables.bin'], ['partial', 'partial/tables.bin']]) {
    expected[name] = characters(fs.readFileSync(path.join(work, file)));
  }
  fs.copyFileSync(path.join(here, 'short_game.keys'), path.join(work, 'short_game.keys'));
  for (const [name, keys] of [['tab_game.keys', tabGame], ['partial_game.keys', partialGame],
    ['start.keys', startGame]]) {
    fs.writeFileSync(path.join(work, name), keys);
  }

  ({ server, origin } = await serve());

  const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run', '--mute-audio',
    // The page runs on timers; a test page must not be throttled.
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({
    executablePath: chromium, headless: true, args,
    userDataDir: fs.mkdtempSync(path.join(work, 'profile-')),
  });
});

after(async () => {
  await browser?.close();
  server?.close();
  fs.rmSync(work, { recursive: true, force: true });
});

// A page in a browser context of its own (its own storage), or in the given
// one, with the page's errors collected. A phone's page has a touch screen.
const phone = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
async function openPage(query, { context, viewport, at = origin } = {}) {
  context ??= await browser.createBrowserContext();
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.setViewport(viewport ?? { width: 800, height: 640 });
  await page.goto(`${at}/index.html?${query}`);
  return page;
}

// A second page of a context in a window of its own, so that both are shown
// at once (a second tab of one window would be hidden).
async function openWindow(context, query) {
  const session = await browser.target().createCDPSession();
  const { targetId } = await session.send('Target.createTarget',
    { url: 'about:blank', browserContextId: context.id, newWindow: true });
  const target = await browser.waitForTarget((t) => t._targetId === targetId);
  const page = await target.page();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.goto(`${origin}/index.html?${query}`);
  return page;
}

async function frameReached(page, frame) {
  await page.waitForFunction((f) => Module.zantilWeb.shownFrame() >= f,
    { timeout: 60000, polling: 10 }, frame);
}

const shownFrame = (page) => page.evaluate(() => Module.zantilWeb.shownFrame());
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// How many pixels of the page's canvas differ from a headless screenshot,
// each screenshot pixel standing for a square of canvas pixels.
async function canvasDifference(page, png) {
  return page.evaluate(async (src) => {
    const image = new Image();
    image.src = src;
    await image.decode();
    const scratch = document.createElement('canvas');
    scratch.width = image.width;
    scratch.height = image.height;
    const context = scratch.getContext('2d');
    context.drawImage(image, 0, 0);
    const want = context.getImageData(0, 0, image.width, image.height).data;
    const screen = document.getElementById('screen');
    const got = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
    const multiple = screen.width / image.width;
    let differing = 0;
    for (let y = 0; y < screen.height; ++y) {
      for (let x = 0; x < screen.width; ++x) {
        const g = (y * screen.width + x) * 4;
        const w = (Math.floor(y / multiple) * image.width + Math.floor(x / multiple)) * 4;
        if (got[g] !== want[w] || got[g + 1] !== want[w + 1] || got[g + 2] !== want[w + 2]) ++differing;
      }
    }
    return { width: image.width, height: image.height, multiple,
      canvas: [screen.width, screen.height], differing, frame: Module.zantilWeb.shownFrame() };
  }, png);
}

// The keys a page took (?record=1), replayed by the headless build in a
// folder of its own to the page's last frame, with a screenshot and a dump.
async function replay(page, name, frames) {
  const keys = await page.evaluate(() => Module.zantilWeb.recording());
  const dir = path.join(work, name);
  headless(dir, keys, frames, ['--screenshot=shot.png', '--dump=end.bin']);
  fs.copyFileSync(path.join(dir, 'shot.png'), path.join(work, `${name}.png`));
  return { keys, dir, dump: fs.readFileSync(path.join(dir, 'end.bin')) };
}

// A tap in the middle of an element.
async function tap(page, selector) {
  const box = await (await page.$(selector)).boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

// Whether the page keeps the browser from acting on a keydown.
function prevented(page, init) {
  return page.evaluate((i) => !window.dispatchEvent(new KeyboardEvent('keydown',
    { bubbles: true, cancelable: true, ...i })), init);
}

// Waits until the screen shows the characters of a headless dump.
async function screenBecomes(page, chars, what) {
  try {
    await page.waitForFunction((want) => {
      const bytes = Module.zantilWeb.screenBytes();
      return bytes.length === 4000 && want.every((c, i) => bytes[2 * i] === c);
    }, { timeout: 15000, polling: 50 }, chars);
  } catch (error) {
    throw new Error(`the page never showed ${what}: ${error.message}`);
  }
}

const base = `seed=${seed}&date=${date}`;

// The pages run in real time, side by side.
describe('the web build', { concurrency: true }, () => {
  test('the canvas at a chosen frame equals the headless screenshot', async () => {
    const page = await openPage(`${base}&keys=/test/short_game.keys&frames=${shotFrame}`);
    await page.waitForFunction(() => Module.zantilWeb.state === 'ended', { timeout: 60000 });
    const result = await canvasDifference(page, '/test/shot.png');
    assert.deepEqual([result.width, result.height], [640, 350]);
    assert.equal(result.frame, shotFrame);
    assert.ok(Number.isInteger(result.multiple) && result.multiple >= 1, `canvas ${result.canvas}`);
    assert.deepEqual(result.canvas, [640 * result.multiple, 350 * result.multiple]);
    assert.equal(result.differing, 0, 'pixels that differ from the headless screenshot');
    assert.deepEqual(page.errors, []);
    await page.browserContext().close();
  });

  test('typed keys reach the game: the title, the menu and its G key answer', async () => {
    const page = await openPage(base);
    await frameReached(page, 100);
    // The browser's own shortcuts pass on the title and the menu.
    const shortcuts = [{ key: 'F5', code: 'F5' }, { key: 'r', code: 'KeyR', ctrlKey: true },
      { key: 'f', code: 'KeyF', ctrlKey: true }, { key: 'p', code: 'KeyP', ctrlKey: true },
      { key: '=', code: 'Equal', ctrlKey: true }, { key: 'Tab', code: 'Tab' },
      { key: 'F11', code: 'F11' }, { key: 'F12', code: 'F12' }];
    for (const key of shortcuts) assert.equal(await prevented(page, key), false, `${key.key} on the title`);
    await page.keyboard.press('Space');
    await screenBecomes(page, expected.tables, 'the score tables');
    await page.keyboard.press('Space');
    await screenBecomes(page, expected.menu, 'the menu');
    for (const key of shortcuts) assert.equal(await prevented(page, key), false, `${key.key} on the menu`);
    for (const key of [{ key: 'ArrowLeft', code: 'ArrowLeft' }, { key: 'q', code: 'KeyQ', ctrlKey: true },
      { key: 'q', code: 'KeyQ', altKey: true }, { key: 'x', code: 'KeyX' }]) {
      assert.equal(await prevented(page, key), true, `${key.key} on the menu`);
    }
    await page.keyboard.press('g');
    await screenBecomes(page, expected.team, 'the menu switched to TEAM');
    assert.deepEqual(page.errors, []);
    await page.browserContext().close();
  });

  test('a high score entered in the page is still in the table after a reload', async () => {
    assert.notDeepEqual(expected.scored, expected.tables, 'the game must change the tables');
    const page = await openPage(`${base}&keys=/test/short_game.keys`);
    await frameReached(page, gameOverFrame);
    await page.goto(`${origin}/index.html?${base}`);
    await frameReached(page, 100);
    await page.keyboard.press('Space');
    await screenBecomes(page, expected.scored, 'the tables with the new score');
    assert.deepEqual(page.errors, []);
    await page.browserContext().close();
  });

  test('on a phone the buttons play a game: a line cleared, initials typed', async () => {
    const end = 2600;
    const page = await openPage(`${base}&record=1&frames=${end}`, { viewport: phone });
    await frameReached(page, 100);
    assert.equal(await page.evaluate(() => document.body.dataset.keys), 'menu');
    await tap(page, 'button[data-key="32"]');  // ANY KEY: the tables
    await frameReached(page, 200);
    await tap(page, 'button[data-key="32"]');  // the menu
    await frameReached(page, 300);
    await tap(page, 'button[data-key="49"]');  // 1: NOVICE
    // The round's pieces start at frame 603 when 1 comes at frame 300 (the
    // key script of the headless runs); a later tap moves every frame below.
    await page.waitForFunction(() => document.body.dataset.keys === 'play', { timeout: 20000 });
    const late = (await page.evaluate(() => Module.zantilWeb.keysFrame)) - 603;
    const at = (frame) => frameReached(page, frame + late);
    const buttons = { Left: '[data-pad="0"]', Right: '[data-pad="1"]', Down: '[data-pad="2"]',
      Space: '[data-pad="4"]' };
    // Eight pieces placed so that two rows fill: at each frame a button.
    const moves = ['770 Left', '774 Left', '778 Down', '920 Down', '1070 Right', '1074 Right',
      '1078 Down', '1370 Left', '1374 Down', '1520 Space', '1524 Right', '1528 Right',
      '1532 Down', '1670 Space', '1674 Right', '1678 Right', '1682 Right', '1686 Right', '1690 Down'];
    // The first piece and the fifth go to the left wall with LEFT held.
    const held = async (frame) => {
      await at(frame);
      const box = await (await page.$(buttons.Left)).boundingBox();
      await page.touchscreen.touchStart(box.x + box.width / 2, box.y + box.height / 2);
      await pause(700);
      await page.touchscreen.touchEnd();
      await tap(page, buttons.Down);
    };
    await held(620);
    for (const move of moves) {
      const [frame, name] = move.split(' ');
      if (+frame === 1370) await held(1220);
      await at(+frame);
      await tap(page, buttons[name]);
    }
    // Two rows cleared: the LINES figure under the BLUE well is no longer 0.
    await page.waitForFunction(() => {
      const bytes = Module.zantilWeb.screenBytes();
      return bytes[(22 * 80 + 29) * 2] !== 0x80;
    }, { timeout: 20000, polling: 50 });
    await at(1800);
    await tap(page, '[data-pad="6"]');  // END GAME
    await page.waitForFunction(() => document.body.dataset.keys === 'entry', { timeout: 20000 });
    // The phone's keyboard types into the input (no keydown, as a soft
    // keyboard), then LEFT and a letter again, then ENTER.
    await tap(page, '#initials');
    for (const letter of ['z', 'a', 'p']) {
      await page.keyboard.sendCharacter(letter);
      await frameReached(page, (await shownFrame(page)) + 4);
    }
    await tap(page, '[data-key="0,75"]');
    await frameReached(page, (await shownFrame(page)) + 4);
    await page.keyboard.sendCharacter('e');
    await frameReached(page, (await shownFrame(page)) + 4);
    await tap(page, '[data-key="13"]');
    await page.waitForFunction(() => document.body.dataset.keys === 'menu', { timeout: 20000 });
    assert.ok(await shownFrame(page) < end - 100, 'the entry ended well before the last frame');
    await page.waitForFunction(() => Module.zantilWeb.state === 'ended', { timeout: 60000 });

    const { keys, dir } = await replay(page, 'phone', end);
    const lefts = keys.split('\n').filter((line) => / Left$/.test(line));
    assert.ok(lefts.length >= 2 * 5 + 3, `a held LEFT repeats: ${lefts.length} lefts`);
    assert.match(fs.readFileSync(path.join(dir, 'ZANTIL.SCO'), 'latin1'), /ZEP/);
    const result = await canvasDifference(page, '/test/phone.png');
    assert.equal(result.frame, end);
    assert.equal(result.differing, 0, 'pixels that differ from the headless screenshot');
    assert.deepEqual(page.errors, []);
    await page.browserContext().close();
  });

  test('the buttons stand beside a 4:3 picture, upright and sideways', async () => {
    const page = await openPage(base, { viewport: phone });
    await frameReached(page, 10);
    for (const [width, height] of [[390, 844], [844, 390]]) {
      await page.setViewport({ ...phone, width, height });
      await pause(200);
      const boxes = await page.evaluate(() => {
        const box = (element) => element.getBoundingClientRect().toJSON();
        const shown = [...document.querySelectorAll('.side button')].filter((b) => b.offsetParent);
        return { screen: box(document.getElementById('screen')),
          buttons: shown.map(box), left: box(document.getElementById('left')),
          right: box(document.getElementById('right')) };
      });
      const { screen } = boxes;
      assert.ok(Math.abs(screen.width * 3 / 4 - screen.height) <= 1, `4:3 at ${width} x ${height}`);
      assert.ok(screen.width >= Math.min(width, height * 4 / 3) * 0.6, 'the picture fills its place');
      assert.ok(boxes.buttons.length >= 11, 'the menu buttons show');
      for (const button of boxes.buttons) {
        assert.ok(button.height >= 44 && button.width >= 44, 'a button a thumb can hit');
        const overlaps = button.right > screen.left && button.left < screen.right &&
          button.bottom > screen.top && button.top < screen.bottom;
        assert.ok(!overlaps, 'no button over the picture');
      }
      if (width < height) {
        assert.ok(boxes.left.top >= screen.bottom - 1, 'upright, the buttons are below');
      } else {
        assert.ok(boxes.left.right <= screen.left + 1 && boxes.right.left >= screen.right - 1,
          'sideways, the buttons are on either side');
      }
    }
    // A mouse sees no buttons unless asked.
    const desktop = await openPage(base, { context: page.browserContext() });
    assert.equal(await desktop.evaluate(() => document.body.classList.contains('touch')), false);
    await desktop.goto(`${origin}/index.html?${base}&touch=1`);
    assert.equal(await desktop.evaluate(() => document.body.classList.contains('touch')), true);
    await page.browserContext().close();
  });

  test('a gamepad moves and rotates a piece as the keys do', async () => {
    const end = 760;
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(error.message));
    // A pad of the standard layout, whatever this machine has.
    await page.evaluateOnNewDocument(() => {
      const pad = { id: 'test pad', index: 0, connected: true, mapping: 'standard', timestamp: 0,
        axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
      window.testPad = pad;
      navigator.getGamepads = () => [pad, null, null, null];
    });
    await page.goto(`${origin}/index.html?${base}&keys=/test/start.keys&record=1&frames=${end}`);
    await frameReached(page, 640);
    const set = (change) => page.evaluate(change);
    const frames = async (n) => frameReached(page, (await shownFrame(page)) + n);
    await set(() => window.dispatchEvent(new Event('gamepadconnected')));
    await set(() => { window.testPad.buttons[14].pressed = true; });  // d-pad left
    await frames(3);
    await set(() => { window.testPad.buttons[14].pressed = false; });
    await frames(3);
    await set(() => { window.testPad.buttons[0].pressed = true; });  // south: rotate
    await frames(3);
    await set(() => { window.testPad.buttons[0].pressed = false; });
    await frames(3);
    await set(() => { window.testPad.axes[0] = 1; });  // the stick right
    await frames(3);
    await set(() => { window.testPad.axes[0] = 0; });
    await page.waitForFunction(() => Module.zantilWeb.state === 'ended', { timeout: 60000 });
    const { keys, dump } = await replay(page, 'pad', end);
    const padKeys = keys.split('\n').filter((line) => +line.split(' ')[0] >= 640)
      .map((line) => line.split(' ')[1]);
    assert.deepEqual(padKeys, ['Left', 'Space', 'Right']);
    assert.deepEqual(await page.evaluate(() => Module.zantilWeb.screenBytes()), Array.from(dump));
    headless(path.join(work, 'nopad'), startGame, end, ['--dump=end.bin']);
    assert.notDeepEqual(fs.readFileSync(path.join(work, 'nopad/end.bin')), dump, 'the piece moved');
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  test('a hidden page holds its frame until it is shown and a key is pressed', async () => {
    const page = await openPage(base);
    await frameReached(page, 150);
    const other = await page.browserContext().newPage();  // a tab in front of it
    assert.equal(await page.evaluate(() => document.hidden), true);
    await pause(200);
    const held = await shownFrame(page);
    await pause(1500);
    assert.equal(await shownFrame(page), held, 'no frame passes while hidden');
    await page.bringToFront();
    await pause(300);
    assert.equal(await shownFrame(page), held, 'shown again, it waits for a key');
    assert.equal(await page.evaluate(() => Module.zantilWeb.held), true);
    await page.keyboard.press('x');
    await frameReached(page, held + 20);
    // The key that ended the hold started nothing: the title is still there.
    await pause(500);
    const title = characters(await page.evaluate(() => Module.zantilWeb.screenBytes()));
    assert.notDeepEqual(title, expected.tables);
    assert.deepEqual(page.errors, []);
    await other.close();
    await page.browserContext().close();
  });

  test('two pages at one address both file their scores', async () => {
    const context = await browser.createBrowserContext();
    const first = await openPage(`${base}&keys=/test/short_game.keys`, { context });
    const second = await openWindow(context, `${base}&keys=/test/tab_game.keys`);
    await Promise.all([frameReached(first, gameOverFrame), frameReached(second, gameOverFrame)]);
    await second.close();
    await first.goto(`${origin}/index.html?${base}`);
    await frameReached(first, 100);
    await first.keyboard.press('Space');
    await first.waitForFunction((a, b) => {
      const bytes = Module.zantilWeb.screenBytes();
      const same = (want) => want.every((c, i) => bytes[2 * i] === c);
      return bytes.length === 4000 && (same(a) || same(b));
    }, { timeout: 15000, polling: 50 }, expected.both1, expected.both2);
    assert.deepEqual(first.errors, []);
    await context.close();
  });

  test('a page closed during the initials keeps the score as they stood', async () => {
    const context = await browser.createBrowserContext();
    const page = await openPage(`${base}&keys=/test/partial_game.keys`, { context });
    await frameReached(page, 1300);
    await page.close();
    const again = await openPage(base, { context });
    await frameReached(again, 100);
    await again.keyboard.press('Space');
    await screenBecomes(again, expected.partial, 'the tables with the score filed as "WE"');
    assert.deepEqual(again.errors, []);
    await context.close();
  });

  test('after one visit the page starts with the server stopped, and can be installed', async () => {
    const own = await serve();
    const page = await openPage(base, { at: own.origin, context: browser.defaultBrowserContext() });
    await page.evaluate(() => navigator.serviceWorker.ready);
    const session = await page.createCDPSession();
    const manifest = await session.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, []);
    const installability = await session.send('Page.getInstallabilityErrors');
    assert.deepEqual(installability.installabilityErrors, []);
    own.server.closeAllConnections();
    await new Promise((resolve) => own.server.close(resolve));
    await page.reload();
    await frameReached(page, 100);
    await page.keyboard.press('Space');
    await screenBecomes(page, expected.tables, 'the score tables, offline');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

// A network game on loopback: a headless host plays BLUE from its key
// script, the page joins it and plays RED with its own BLUE keys (the
// cursor keys, typed here at whatever frame the page is at), and a second
// page watches. The session ends at the same frame on every side, where
// all three must show the same picture.
describe('a network game', () => {
  const netFrames = 1000;
  const hostKeys = ['100 Space', '200 Space', '300 G', '315 1', '400 Left', '401 Left',
    '402 Down', '550 Right', '551 Right', '552 Down', ''].join('\n');

  // The host in `dir`, bounded in time; resolves with its port once it
  // listens.
  function startHost(dir) {
    fs.mkdirSync(dir, { recursive: true });
    fs.writeFileSync(path.join(dir, 'host.keys'), hostKeys);
    const host = spawn(zantil, ['--display=none', '--host=127.0.0.1:0', '--code=WEBT',
      `--seed=${seed}`, `--date=${date}`, '--clock=0', '--dir=.', `--assets=${path.dirname(zantil)}`,
      '--keys=host.keys', `--frames=${netFrames}`, '--screenshot=shot.png', '--record=record.keys'],
    { cwd: dir, stdio: ['ignore', 'pipe', 'pipe'], timeout: 120000 });
    let output = '';
    host.stderr.on('data', (data) => { output += data; });
    host.ended = new Promise((resolve) => host.on('exit', (code) => resolve(code)));
    host.port = new Promise((resolve, reject) => {
      host.stdout.on('data', (data) => {
        output += data;
        const found = /hosting on 127\.0\.0\.1:(\d+)/.exec(output);
        if (found) resolve(Number(found[1]));
      });
      host.ended.then((code) => reject(new Error(`the host ended (${code}) before it listened: ${output}`)));
    });
    host.output = () => output;
    return host;
  }

  async function press(page, keys) {
    for (const key of keys) await page.keyboard.press(key);
  }

  async function messageShows(page, pattern) {
    await page.waitForFunction((source) => new RegExp(source).test(
      document.getElementById('message').textContent), { timeout: 20000, polling: 100 }, pattern.source);
  }

  // A port nothing listens on.
  async function closedPort() {
    const probe = http.createServer();
    await new Promise((resolve) => probe.listen(0, '127.0.0.1', resolve));
    const { port } = probe.address();
    await new Promise((resolve) => probe.close(resolve));
    return port;
  }

  test('a page that cannot join says why', async () => {
    const port = await closedPort();
    for (const [query, pattern] of [
      [`join=127.0.0.1:${port}&code=WEBT`, /no zantil host at 127\.0\.0\.1:\d+/],
      [`watch=127.0.0.1:${port}&code=WEBT`, /no zantil host at 127\.0\.0\.1:\d+/],
      ['join=127.0.0.1%3Bx:7086&code=WEBT', /not a host name or address/],
      ['join=127.0.0.1:99999&code=WEBT', /the port must be a number/],
    ]) {
      const page = await openPage(query);
      await messageShows(page, pattern);
      assert.deepEqual(page.errors, [], query);
      await page.browserContext().close();
    }
  });

  test('the page joins a headless host and a page watches: the same picture at the last frame', async () => {
    const dir = path.join(work, 'net');
    const host = startHost(dir);
    try {
      const port = await host.port;
      // A wrong code is refused, and the host waits on for its partner.
      const stranger = await openPage(`join=127.0.0.1:${port}&code=NOPE`);
      await messageShows(stranger, /the host refused: the join code is wrong/);
      await stranger.browserContext().close();
      const guest = await openPage(`join=127.0.0.1:${port}&code=webt`);
      await frameReached(guest, 300);
      const watcher = await openPage(`watch=127.0.0.1:${port}&code=WEBT`);
      await frameReached(guest, 450);
      await press(guest, ['ArrowLeft', 'ArrowLeft', 'ArrowUp', 'ArrowDown']);
      await frameReached(guest, 650);
      await press(guest, ['ArrowRight', 'ArrowDown']);
      for (const page of [guest, watcher]) {
        await page.waitForFunction(() => Module.zantilWeb.state === 'ended', { timeout: 60000 });
      }
      assert.equal(await host.ended, 0, host.output());
      for (const [who, page] of [['the guest', guest], ['the watcher', watcher]]) {
        const result = await canvasDifference(page, '/test/net/shot.png');
        assert.equal(result.frame, netFrames, who);
        assert.equal(result.differing, 0, `pixels of ${who} that differ from the host's screenshot`);
        assert.deepEqual(page.errors, [], who);
        await page.browserContext().close();
      }
      // The page's cursor keys went through the session as RED's keys.
      const record = fs.readFileSync(path.join(dir, 'record.keys'), 'utf8');
      const keys = record.split('\n').filter((line) => /^\d/.test(line))
        .flatMap((line) => line.split(' ').slice(1));
      for (const red of ['4', '6', '8', '2']) assert.ok(keys.includes(red), `RED's ${red} in ${record}`);
    } finally {
      host.kill();
    }
  });
});
