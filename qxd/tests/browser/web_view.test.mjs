// The web view in a real browser: Debian's chromium, headless with a fresh profile, driven by
// puppeteer-core, against the built qxd with rxsim as its receiver. Also /metrics read by a
// Prometheus text parser. Screenshots go to $QX_TEST_OUTPUT.
//
// Environment: QXD and RXSIM (the programs), QX_NODE_MODULES (the packages scripts/deps --test
// installed), QX_TEST_OUTPUT (a folder), QX_CHROMIUM (the browser; else chromium on PATH).
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { mkdtempSync, mkdirSync, readFileSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const require = createRequire(join(process.env.QX_NODE_MODULES, 'x.js'));
const PATIENCE_MS = 60000;  // a guard against a hung test only: every wait ends at its event

function findChromium() {
  if (process.env.QX_CHROMIUM) return process.env.QX_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch { /* not this one */ }
  }
  return null;
}

const scratch = mkdtempSync(join(tmpdir(), 'qxd-browser-'));
const children = new Set();
after(() => {
  for (const child of children) child.kill('SIGKILL');
  rmSync(scratch, { recursive: true, force: true });
});

function start(program, args, name) {
  const child = spawn(program, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  child.stderrText = '';
  child.stderr.on('data', (d) => { child.stderrText += d; });
  child.stdout.resume();
  children.add(child);
  child.ended = new Promise((resolve) => child.on('exit', () => { children.delete(child); resolve(); }));
  child.name = name;
  return child;
}

async function until(what, check) {
  const give_up = Date.now() + PATIENCE_MS;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > give_up) throw new Error(`gave up waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

const link = join(scratch, 'com1');
const rxsimArgs = ['--link', link, '--lat', '-22.9068', '--lon', '-43.1729', '--alt', '11',
  '--time', '2026-03-01T12:00:00Z'];

async function startRxsim() {
  const rxsim = start(process.env.RXSIM, rxsimArgs, 'rxsim');
  await until('the receiver link', () => existsSync(link));
  return rxsim;
}

async function startQxd(listen) {
  // rxsim's days are in 2026, before qxd was built: a floor below them keeps them as they are.
  const qxd = start(process.env.QXD,
    ['--device', link, '--http', listen, '--week-floor', '2026-01-01'], 'qxd');
  const said = await until('the web view address', () =>
    /web view on (http:\/\/127\.0\.0\.1:(\d+)\/)/.exec(qxd.stderrText));
  return { qxd, url: said[1], port: said[2] };
}

async function stop(child) {
  child.kill('SIGTERM');
  await child.ended;
}

test('/metrics is Prometheus text format', async () => {
  const parse = require('parse-prometheus-text-format');
  const rxsim = await startRxsim();
  const { qxd, url } = await startQxd('0');
  const stream = await fetch(url + 'events');  // one client on the stream
  const families = await until('an epoch counted', async () => {
    const parsed = parse(await (await fetch(url + 'metrics')).text());
    const epochs = parsed.find((f) => f.name === 'qxd_epochs_total');
    return epochs && Number(epochs.metrics[0].value) >= 1 ? parsed : null;
  });
  const byName = Object.fromEntries(families.map((f) => [f.name, f]));
  const expected = {
    qxd_epochs_total: 'COUNTER', qxd_fixes_total: 'COUNTER', qxd_frames_total: 'COUNTER',
    qxd_bytes_total: 'COUNTER', qxd_line_losses_total: 'COUNTER', qxd_clients: 'GAUGE',
    qxd_uptime_seconds: 'GAUGE',
  };
  for (const [name, type] of Object.entries(expected)) {
    assert.ok(byName[name], name);
    assert.equal(byName[name].type, type, name);
    for (const m of byName[name].metrics) assert.ok(Number.isFinite(Number(m.value)), name);
  }
  assert.deepEqual(byName.qxd_fixes_total.metrics.map((m) => m.labels.kind).sort(),
    ['2d', '3d', 'dead_reckoning']);
  assert.deepEqual(byName.qxd_frames_total.metrics.map((m) => m.labels.result).sort(),
    ['bad', 'good', 'overflow']);
  assert.equal(byName.qxd_clients.metrics[0].value, '1');
  assert.ok(Number(byName.qxd_bytes_total.metrics[0].value) > 0);
  await stream.body.cancel();
  await stop(qxd);
  await stop(rxsim);
});

test('the page in chromium', async (t) => {
  const chromium = findChromium();
  if (!chromium) {
    t.skip('chromium is not installed (scripts/deps --test installs it as root)');
    return;
  }
  const puppeteer = require('puppeteer-core');
  const shots = process.env.QX_TEST_OUTPUT;
  mkdirSync(shots, { recursive: true });

  let rxsim = await startRxsim();
  let { qxd, url, port } = await startQxd('0');
  const origin = new URL(url).origin;

  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${join(scratch, 'profile')}`];
  if (process.getuid() === 0) args.push('--no-sandbox');  // chromium refuses root otherwise
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args });
  try {
    const page = await browser.newPage();
    const problems = [];
    const requests = [];
    let watching = true;  // console errors count until qxd is stopped on purpose
    page.on('console', (m) => { if (watching && m.type() === 'error') problems.push(m.text()); });
    page.on('pageerror', (e) => problems.push(String(e)));
    page.on('request', (r) => requests.push(r.url()));
    await page.setViewport({ width: 1280, height: 800 });
    await page.goto(url, { waitUntil: 'load' });

    const text = (id) => page.$eval(`#${id}`, (el) => el.textContent);
    await page.waitForFunction(() => document.getElementById('fix-kind').textContent === '3D',
      { timeout: PATIENCE_MS });
    assert.equal(await text('lat-deg'), '-22.9068000\u00b0');
    assert.equal(await text('lon-deg'), '-43.1729000\u00b0');
    assert.equal(await text('lat-dm'), '22\u00b054.4080\u2032 S');
    assert.equal(await text('lon-dm'), '43\u00b010.3740\u2032 W');
    assert.equal(await text('alt'), '11.0 m');
    assert.equal(await text('line'), 'LINE UP');
    assert.match(await text('utc-date'), /^2026-03-01$/);

    // One mark per tracked PRN, the marks of the PRNs in the fix filled, as /state has them.
    await until('the sky plot to match /state', async () => {
      const state = await (await fetch(url + 'state')).json();
      const want = state.epoch.channels.filter((c) => c.tracked)
        .map((c) => `${c.prn}${c.used ? '*' : ''}`).sort();
      const have = (await page.$$eval('#sky-sats .sat', (gs) => gs.map((g) =>
        `${g.dataset.prn}${g.classList.contains('used') ? '*' : ''}`))).sort();
      return want.length > 0 && JSON.stringify(want) === JSON.stringify(have);
    });
    assert.equal(await page.$$eval('#signal-bars .bar', (bars) => bars.length), 10);

    // The values move on each second.
    const first = await text('utc-time');
    await page.waitForFunction((t0) => document.getElementById('utc-time').textContent !== t0,
      { timeout: PATIENCE_MS }, first);
    const second = await text('utc-time');
    await page.waitForFunction((t1) => document.getElementById('utc-time').textContent !== t1,
      { timeout: PATIENCE_MS }, second);

    await page.screenshot({ path: join(shots, 'qxd-web-1280x800.png') });
    await page.setViewport({ width: 360, height: 740 });
    await page.waitForFunction(() => document.getElementById('utc-time').textContent !== '',
      { timeout: PATIENCE_MS });
    const widths = await page.evaluate(() => [document.documentElement.scrollWidth, innerWidth]);
    assert.ok(widths[0] <= widths[1], `no horizontal scrolling at 360 px: ${widths}`);
    await page.screenshot({ path: join(shots, 'qxd-web-360x740.png') });

    assert.deepEqual(problems, [], 'no console error');
    assert.deepEqual(requests.filter((r) => !r.startsWith(origin + '/')), [], 'nothing leaves the origin');
    const afterLoad = requests.slice(requests.indexOf(url + 'app.js') + 1)
      .filter((r) => !r.endsWith('/events') && !r.endsWith('/track') && !r.endsWith('/favicon.svg')
        && !r.endsWith('/app.css'));
    assert.deepEqual(afterLoad, [], 'after the load only the stream and its track');

    // The receiver goes: the page says so at once; it comes back: so does the page.
    await stop(rxsim);
    await page.waitForFunction(() => document.getElementById('line').textContent === 'LINE LOST',
      { timeout: PATIENCE_MS });
    rxsim = await startRxsim();
    await page.waitForFunction(() => document.getElementById('line').textContent === 'LINE UP',
      { timeout: PATIENCE_MS });

    // qxd stops: the page says it has no connection; qxd starts again: the page recovers.
    watching = false;
    await stop(qxd);
    await page.waitForFunction(
      () => document.getElementById('line').textContent === 'NO CONNECTION TO QXD',
      { timeout: PATIENCE_MS });
    await page.screenshot({ path: join(shots, 'qxd-web-360x740-stopped.png') });
    ({ qxd } = await startQxd(`127.0.0.1:${port}`));
    await page.waitForFunction(() => document.getElementById('line').textContent === 'LINE UP',
      { timeout: PATIENCE_MS });
    const resumed = await text('utc-time');
    await page.waitForFunction((t2) => document.getElementById('utc-time').textContent !== t2,
      { timeout: PATIENCE_MS }, resumed);
    await stop(qxd);
    await stop(rxsim);
  } finally {
    await browser.close();
  }
});
