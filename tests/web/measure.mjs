// Pictures and figures of the page for the docs, not a test:
//   node measure.mjs SITE KEYS OUT_DIR
// writes OUT_DIR/web_title.png and OUT_DIR/web_play.png (the page in
// headless Chromium) and prints the browser's CPU while the game waits on
// the menu.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [site, keys, out] = process.argv.slice(2).map((p) => path.resolve(p));
const server = http.createServer((request, response) => {
  const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
  const file = name === '/game.keys' ? keys : path.join(site, name === '/' ? 'index.html' : name);
  fs.readFile(file, (error, data) => {
    if (error) return response.writeHead(404).end();
    const type = file.endsWith('.wasm') ? 'application/wasm' : file.endsWith('.js') ? 'text/javascript'
      : file.endsWith('.html') ? 'text/html' : 'application/octet-stream';
    response.writeHead(200, { 'Content-Type': type }).end(data);
  });
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;
const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run', '--mute-audio'];
if (process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args,
  userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'zantil-measure-')) });

async function shot(query, frame, file) {
  const page = await browser.newPage();
  await page.setViewport({ width: 960, height: 752 });
  await page.goto(`${origin}/?${query}&frames=${frame}`);
  await page.waitForFunction(() => Module.zantilWeb.state === 'ended', { timeout: 60000 });
  await new Promise((resolve) => setTimeout(resolve, 200));
  await page.evaluate(() => { document.getElementById('message').textContent = ''; });
  await page.screenshot({ path: path.join(out, file) });
  await page.close();
}
await shot('seed=7&date=12-18-2026', 260, 'web_title.png');
await shot('seed=7&date=12-18-2026&keys=/game.keys', 800, 'web_play.png');

// CPU of every process of the browser, from /proc, while the menu waits.
function cpuSeconds() {
  let ticks = 0;
  const root = browser.process().pid;
  const pids = fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p));
  const parent = new Map();
  const times = new Map();
  for (const pid of pids) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(+pid, +fields[1]);
      times.set(+pid, +fields[11] + +fields[12]);
    } catch { /* gone */ }
  }
  for (const [pid, t] of times) {
    for (let p = pid; p > 1; p = parent.get(p) ?? 0) {
      if (p === root) { ticks += t; break; }
    }
  }
  return ticks / 100;
}
const page = await browser.newPage();
await page.setViewport({ width: 960, height: 752 });
await page.goto(`${origin}/?seed=7&date=12-18-2026`);
await page.waitForFunction(() => Module.zantilWeb.shownFrame() >= 100);
await page.keyboard.press('Space');
await new Promise((resolve) => setTimeout(resolve, 4000));
await page.keyboard.press('Space');
await new Promise((resolve) => setTimeout(resolve, 4000));
const seconds = 20;
const before = cpuSeconds();
const frame0 = await page.evaluate(() => Module.zantilWeb.shownFrame());
await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
const used = cpuSeconds() - before;
const frames = (await page.evaluate(() => Module.zantilWeb.shownFrame())) - frame0;
await page.screenshot({ path: path.join(out, 'web_menu_measured.png') });
console.log(`menu: ${(100 * used / seconds).toFixed(1)}% of one core over ${seconds} s, ` +
  `${(frames / seconds).toFixed(2)} frames per second`);
await browser.close();
server.close();
