// Pictures and figures of the page for the docs, not a test:
//   node measure.mjs SITE KEYS OUT_DIR [SECONDS]     (OUT_DIR - : no pictures)
// writes OUT_DIR/web_title.png and OUT_DIR/web_play.png (the page in
// headless Chromium at a desktop size), web_phone_portrait.png and
// web_phone_landscape.png (a phone's screen, touch, with the buttons),
// web_manifest.png (the web app manifest as Chromium reads it), and prints
// the page's download size and the browser's CPU while the game waits on
// the menu beside that of a floor page: a page that only draws a canvas of
// the same size on every animation frame. Each page is measured in a
// browser of its own, all its processes counted, one after the other.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const [site, keys, out] = process.argv.slice(2, 5).map((p) => (p === '-' ? null : path.resolve(p)));
const seconds = Number(process.argv[5] ?? 20);

// The canvas of the floor page gets the size the game's canvas has.
const floorPage = `<!doctype html><html><body style="margin:0;background:#000">
<canvas id="c"></canvas><script>
const c = document.getElementById('c');
const size = new URLSearchParams(location.search);
c.width = +size.get('w'); c.height = +size.get('h');
const g = c.getContext('2d', { alpha: false });
let n = 0;
(function draw() {
  g.fillStyle = (n++ & 1) ? '#000' : '#010101';
  g.fillRect(0, 0, c.width, c.height);
  requestAnimationFrame(draw);
})();
</script></body></html>`;

const server = http.createServer((request, response) => {
  const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
  if (name === '/floor.html') return response.writeHead(200, { 'Content-Type': 'text/html' }).end(floorPage);
  const file = name === '/game.keys' ? keys : path.join(site, name === '/' ? 'index.html' : name);
  fs.readFile(file, (error, data) => {
    if (error) return response.writeHead(404).end();
    const type = file.endsWith('.wasm') ? 'application/wasm' : file.endsWith('.js') ? 'text/javascript'
      : file.endsWith('.html') ? 'text/html' : file.endsWith('.webmanifest') ? 'application/manifest+json'
        : file.endsWith('.png') ? 'image/png' : 'application/octet-stream';
    response.writeHead(200, { 'Content-Type': type }).end(data);
  });
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;
const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run', '--mute-audio'];
if (process.getuid() === 0) args.push('--no-sandbox');
const launch = () => puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args,
  userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'zantil-measure-')) });
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const query = 'seed=7&date=12-18-2026';

let browser = await launch();
const pictures = out !== null;
async function shot(pageQuery, frame, file, viewport = { width: 960, height: 752 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await page.goto(`${origin}/?${pageQuery}&frames=${frame}`);
  await page.waitForFunction(() => Module.zantilWeb.state === 'ended', { timeout: 60000 });
  await pause(200);
  await page.evaluate(() => { document.getElementById('message').textContent = ''; });
  await page.screenshot({ path: path.join(out, file) });
  await page.close();
}
const phone = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
if (pictures) {
  await shot(query, 260, 'web_title.png');
  await shot(`${query}&keys=/game.keys`, 800, 'web_play.png');
  await shot(`${query}&keys=/game.keys`, 800, 'web_phone_portrait.png', phone);
  await shot(`${query}&keys=/game.keys`, 800, 'web_phone_landscape.png',
    { ...phone, width: 844, height: 390 });
}

// The manifest as Chromium reads it, and what it says of installing.
if (pictures) {
  const page = await browser.newPage();
  await page.setViewport({ width: 760, height: 620 });
  await page.goto(`${origin}/?${query}`);
  await page.evaluate(() => navigator.serviceWorker.ready);
  const session = await page.createCDPSession();
  const manifest = await session.send('Page.getAppManifest');
  const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
  const parsed = manifest.manifest ?? {};
  const rows = [['name', parsed.name], ['display', String(parsed.display).replace(/^k/, '')],
    ['orientation', parsed.orientation], ['start_url', parsed.startUrl?.replace(origin, '')], ['scope', parsed.scope?.replace(origin, '')],
    ['icons', (parsed.icons ?? []).map((icon) => `${icon.url.replace(origin, '')} ${icon.sizes ?? ''}`).join('<br>')],
    ['manifest errors', manifest.errors.length ? manifest.errors.map((e) => e.message).join('<br>') : 'none'],
    ['installability errors', installabilityErrors.length ? installabilityErrors.map((e) => e.errorId).join(', ') : 'none: the page can be installed']];
  const report = await browser.newPage();
  await report.setViewport({ width: 760, height: 420 });
  await report.setContent(`<body style="font:15px sans-serif;background:#111;color:#ddd;margin:20px">
    <h2 style="color:#fff"><img src="${origin}/icon-192.png" width="48" style="vertical-align:middle">
    The page's web app manifest, as Chromium reads it</h2>
    <table style="border-collapse:collapse">${rows.map(([k, v]) =>
    `<tr><td style="padding:6px 16px 6px 0;color:#9ab;vertical-align:top">${k}</td><td style="padding:6px 0">${v}</td></tr>`).join('')}
    </table><p style="color:#9ab">Page.getAppManifest and Page.getInstallabilityErrors of ${manifest.url.replace(origin, 'http://127.0.0.1')}</p></body>`);
  await pause(300);
  await report.screenshot({ path: path.join(out, 'web_manifest.png') });
  await report.close();
  await page.close();
}
await browser.close();

// What the page downloads, gzipped as a server would send it.
let download = 0;
for (const file of fs.readdirSync(site)) {
  download += zlib.gzipSync(fs.readFileSync(path.join(site, file)), { level: 9 }).length;
}
console.log(`download: ${(download / 1024).toFixed(1)} KB gzipped (${fs.readdirSync(site).length} files)`);

// CPU of every process of the browser, from /proc.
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
async function measure(setUp) {
  browser = await launch();
  const page = await browser.newPage();
  await page.setViewport({ width: 960, height: 752 });
  const size = await setUp(page);
  await pause(2000);
  const before = cpuSeconds();
  await pause(seconds * 1000);
  const used = cpuSeconds() - before;
  await browser.close();
  return { size, percent: 100 * used / seconds };
}
const menu = await measure(async (page) => {
  await page.goto(`${origin}/?${query}`);
  await page.waitForFunction(() => Module.zantilWeb.shownFrame() >= 100);
  await page.keyboard.press('Space');
  await pause(4000);
  await page.keyboard.press('Space');
  await pause(4000);
  return page.evaluate(() => [document.getElementById('screen').width, document.getElementById('screen').height]);
});
const floor = await measure(async (page) => {
  await page.goto(`${origin}/floor.html?w=${menu.size[0]}&h=${menu.size[1]}`);
  return menu.size;
});
console.log(`menu: ${menu.percent.toFixed(1)}% of one core over ${seconds} s (canvas ${menu.size.join(' x ')})`);
console.log(`floor page: ${floor.percent.toFixed(1)}% of one core over ${seconds} s`);
console.log(`menu / floor: ${(menu.percent / floor.percent).toFixed(2)}`);
server.close();
