// What the browser tests share: a real khela-server serving the built page, and
// headless chromium in a phone's shape (412x915 CSS pixels at 2.625, touch, a phone's
// user agent) driving the page through the app's own automation steps.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { once } from 'node:events';

const require = createRequire(import.meta.url);
const { chromium } = require(process.env.KHELA_PLAYWRIGHT);

export const phone = {
  viewport: { width: 412, height: 915 },
  deviceScaleFactor: 2.625,
  isMobile: true,
  hasTouch: true,
  userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
    'Chrome/120.0.0.0 Mobile Safari/537.36',
};

// khela-server on a free loopback port, its data in a scratch folder; `extra`: more of
// its options.
export async function startServer(extra = []) {
  const dir = mkdtempSync(join(tmpdir(), 'khela-web-test-'));
  const child = spawn(process.env.KHELA_SERVER_BIN,
    ['--listen', '127.0.0.1:0', '--data-dir', join(dir, 'server'), '--play-dir', process.env.KHELA_PLAY_DIR, ...extra],
    { stdio: ['ignore', 'ignore', 'pipe'] });
  let log = '';
  const address = await new Promise((resolve, reject) => {
    child.stderr.on('data', (chunk) => {
      log += chunk;
      const m = /ready on (\S+)/.exec(log);
      if (m) resolve(m[1]);
    });
    child.on('exit', (code) => reject(new Error('khela-server ended with ' + code + ':\n' + log)));
  });
  return {
    url: 'http://' + address + '/play/',
    base: 'http://' + address,
    dir,
    log: () => log,
    // khela-server's admin command on this server's data: its output, or a throw when it
    // fails (e.g. a ledger that does not sum to the balance).
    admin(...args) {
      return execFileSync(process.env.KHELA_SERVER_BIN, ['admin', ...args, '--data-dir', join(dir, 'server')],
        { encoding: 'utf8' });
    },
    async stop() {
      child.kill('SIGTERM');
      if (child.exitCode === null) await once(child, 'exit');
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

export async function launch() {
  return chromium.launch({
    executablePath: process.env.KHELA_CHROMIUM || '/usr/lib/chromium/chromium',
    headless: true,
    args: ['--no-sandbox'],
  });
}

// Opens the page and waits until the app runs its frames.
export async function open(context, url) {
  const page = await context.newPage();
  page.errors = [];
  // An error in the page (the app aborting) ends every wait on it at once.
  page.failed = new Promise((_, reject) => {
    page.on('pageerror', (e) => {
      page.errors.push(e.message);
      reject(new Error('the page failed: ' + e.message));
    });
  });
  page.failed.catch(() => {});
  await page.goto(url);
  await started(page);
  return page;
}

// Waits until the app runs its frames (after a load or a reload).
export async function started(page) {
  await Promise.race([
    // Generous for a slow machine: the module compiles before the first frame.
    page.waitForFunction(() => document.body.classList.contains('running') && window.khelaRunScript, null,
      { timeout: 90000 }),
    page.failed,
  ]);
}

// Runs JSON-lines steps (objects, one per line) in the page; resolves with the result.
export async function run(page, steps) {
  const text = steps.map((s) => JSON.stringify(s)).join('\n') + '\n';
  return Promise.race([page.evaluate((t) => window.khelaRunScript(t), text), page.failed]);
}

// Waits until the data folder's changes are in IndexedDB.
export async function saved(page) {
  await page.waitForFunction(() => window.Module && window.Module.khelaPendingSaves === 0);
}

export async function shot(page, name) {
  if (process.env.KHELA_WEB_SHOTS) await page.screenshot({ path: join(process.env.KHELA_WEB_SHOTS, name + '.png') });
}

// The steps that make a new account by email and reach the menu.
export function signUp(name, email) {
  return [
    { wait_active: { target: 'LoginButton', active: true }, timeout: 30 },
    { click: 'ShowRegister' },
    { type: { target: 'usernameRegisterField', text: name } },
    { type: { target: 'emailRegisterField', text: email } },
    { type: { target: 'passwordRegisterField', text: 'secret123' } },
    { type: { target: 'passwordRegisterVerifyField', text: 'secret123' } },
    { type: { target: 'RegisterPhone', text: '01711000000' } },
    { click: 'RegisterButton' },
    { wait_active: { target: 'SkipPicture', active: true }, timeout: 30 },
    { click: 'SkipPicture' },
    { wait_scene: 1, timeout: 30 },
  ];
}

// The end-to-end steps the desktop's headless client runs (tests/online/e2e), with their
// placeholders filled: `fill` maps a placeholder's name to its text.
export function e2eSteps(file, fill = {}) {
  const text = readFileSync(new URL('../online/e2e/' + file, import.meta.url), 'utf8')
    .replace(/@([A-Z]+)@/g, (m, name) => (name in fill ? fill[name] : m));
  return text.split('\n').filter((l) => l.trim() && !l.startsWith('#')).map((l) => JSON.parse(l));
}

// What the app says about an object: shown, text, where a finger lands (page CSS
// pixels), whether a press there reaches it, and the last click.
export async function inspect(page, target) {
  return Promise.race([page.evaluate((t) => window.khelaInspect(t), target), page.failed]);
}

// Waits until `check(seen)` holds for what the app says about `target`.
async function until(page, target, check, timeout, what) {
  const end = Date.now() + timeout;
  let seen;
  for (;;) {
    seen = await inspect(page, target);
    if (check(seen)) return seen;
    if (Date.now() > end) throw new Error(what + ' ' + target + ': ' + JSON.stringify(seen));
    await page.waitForTimeout(50);
  }
}

// A finger's tap on a button: once a press there would reach it and still does a moment
// later, a touch at its centre; then the button must have taken the click, or be gone
// with the scene it closed. A finger cannot hit a button shown only for a moment: the
// duel's buttons can show briefly as the other player's spin arrives and then hide while
// that wheel turns (up to 20 s), so the wait for a button that stays is as long as the
// duel steps' own waits.
export async function touchClick(page, target) {
  const reachable = (s) => s.aim === '' && s.point;
  let before;
  for (const end = Date.now() + 60000; ;) {
    await until(page, target, reachable, Math.max(0, end - Date.now()), 'cannot reach');
    await page.waitForTimeout(150);
    before = await inspect(page, target);
    if (reachable(before)) break;
  }
  await page.touchscreen.tap(before.point[0], before.point[1]);
  const named = (path) => path === target || path.endsWith('/' + target);
  await until(page, target, (s) => (named(s.clicked) && s.clickFrame > before.clickFrame) || !s.found, 5000,
    'the tap did not click');
}

// A finger's tap on a shown object of the board (the die, a pawn).
export async function touchTap(page, target, which = 0) {
  const seen = await until(page, target, (s) => s.points.length > which, 10000, 'not shown:');
  await page.touchscreen.tap(seen.points[which][0], seen.points[which][1]);
}

// Runs steps as a player's finger would: a click or a tap on a named object is a touch
// at that object; every other step runs in the app's own script driver.
export async function playByTouch(page, steps) {
  let batch = [];
  const flush = async () => {
    if (batch.length === 0) return;
    const result = await run(page, batch);
    if (result.code !== 0) throw new Error(result.failure);
    batch = [];
  };
  for (const step of steps) {
    if (typeof step.click === 'string') {
      await flush();
      await touchClick(page, step.click);
    } else if (typeof step.tap === 'string') {
      await flush();
      await touchTap(page, step.tap);
    } else {
      batch.push(step);
    }
  }
  await flush();
}
