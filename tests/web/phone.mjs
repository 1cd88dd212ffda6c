// What the browser tests share: a real khela-server serving the built page, and
// headless chromium in a phone's shape (412x915 CSS pixels at 2.625, touch, a phone's
// user agent) driving the page through the app's own automation steps.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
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

// khela-server on a free loopback port, its data in a scratch folder.
export async function startServer() {
  const dir = mkdtempSync(join(tmpdir(), 'khela-web-test-'));
  const child = spawn(process.env.KHELA_SERVER_BIN,
    ['--listen', '127.0.0.1:0', '--data-dir', join(dir, 'server'), '--play-dir', process.env.KHELA_PLAY_DIR],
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
    dir,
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
