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
const expected = {};

let server, browser, origin;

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
  for (const [name, file] of [['tables', 'menu/tables.bin'], ['menu', 'menu/menu.bin'],
    ['team', 'menu/team.bin'], ['scored', 'scores/tables.bin']]) {
    expected[name] = characters(fs.readFileSync(path.join(work, file)));
  }
  fs.copyFileSync(path.join(here, 'short_game.keys'), path.join(work, 'short_game.keys'));

  // The page from 127.0.0.1 only: the site at /, this test's files at /test/.
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
    '.png': 'image/png', '.webmanifest': 'application/manifest+json' };
  server = http.createServer((request, response) => {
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
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;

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

// A page in a browser context of its own (its own storage), with the
// page's errors collected.
async function openPage(query) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.setViewport({ width: 800, height: 640 });
  await page.goto(`${origin}/index.html?${query}`);
  return page;
}

async function frameReached(page, frame) {
  await page.waitForFunction((f) => Module.zantilWeb.shownFrame() >= f,
    { timeout: 60000, polling: 50 }, frame);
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

// The page's canvas against a PNG the headless build wrote, each picture
// pixel enlarged by the canvas's whole multiple.
function compareWithShot(page, url) {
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
  }, url);
}

const base = `seed=${seed}&date=${date}`;

// The pages run in real time, side by side.
describe('the web build', { concurrency: true }, () => {
  test('the canvas at a chosen frame equals the headless screenshot', async () => {
    const page = await openPage(`${base}&keys=/test/short_game.keys&frames=${shotFrame}`);
    await page.waitForFunction(() => Module.zantilWeb.state === 'ended', { timeout: 60000 });
    const result = await compareWithShot(page, '/test/shot.png');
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
    await page.keyboard.press('Space');
    await screenBecomes(page, expected.tables, 'the score tables');
    await page.keyboard.press('Space');
    await screenBecomes(page, expected.menu, 'the menu');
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

  test('the page joins a headless host and a page watches: the same picture at the last frame', async () => {
    const dir = path.join(work, 'net');
    const host = startHost(dir);
    try {
      const port = await host.port;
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
        const result = await compareWithShot(page, '/test/net/shot.png');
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
