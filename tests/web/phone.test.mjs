// The game in a phone's browser against a real khela-server: signing up, the kept
// sign-in across a reload, and the back gesture.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { phone, startServer, launch, open, started, run, saved, shot, signUp, inspect } from './phone.mjs';

let server;
let browser;

// Each step of a test has its own timeout; these bound a test that hangs anyway.
const limit = { timeout: 180000 };

before(async () => {
  server = await startServer();
  browser = await launch();
}, limit);

after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
});

test('sign-up by email reaches the menu with 50 coins, and a reload keeps the sign-in', limit, async () => {
  const context = await browser.newContext(phone);
  const page = await open(context, server.url);
  await shot(page, 'sign-in');
  const first = await run(page, [
    ...signUp('Rana', 'web-reload@example.com'),
    { wait_text: { target: 'CoinText', equals: '50' }, timeout: 10 },
    { wait: 1 },
  ]);
  assert.deepEqual(first, { code: 0, failure: '' });
  await shot(page, 'menu');

  await saved(page);
  await page.reload();
  await started(page);
  // Straight to the menu: the kept session resumes, no sign-in step runs.
  const again = await run(page, [
    { wait_scene: 1, timeout: 30 },
    { wait_text: { target: 'CoinText', equals: '50' }, timeout: 10 },
    { expect_active: { target: 'LoginButton', active: false } },
  ]);
  assert.deepEqual(again, { code: 0, failure: '' });
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('the back gesture closes the deposit window and leaves the menu open', limit, async () => {
  const context = await browser.newContext(phone);
  const page = await open(context, server.url);
  const opened = await run(page, [
    ...signUp('Mitu', 'web-back@example.com'),
    { wait_text: { target: 'CoinText', equals: '50' }, timeout: 10 },
    { click: 'Deposit' },
    { wait_active: { target: 'DepositTitle', active: true } },
  ]);
  assert.deepEqual(opened, { code: 0, failure: '' });
  await shot(page, 'deposit');

  await page.goBack();
  const closed = await run(page, [
    { wait_active: { target: 'DepositTitle', active: false } },
    { expect_active: { target: 'Deposit', active: true } },
  ]);
  assert.deepEqual(closed, { code: 0, failure: '' });
  // The page is still the game: the gesture took one level, not the page.
  assert.match(page.url(), /\/play\/$/);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('the language chosen in the game is kept in the browser across a reload', limit, async () => {
  const context = await browser.newContext(phone);
  const page = await open(context, server.url);
  const chosen = await run(page, [
    { wait_active: { target: 'LoginButton', active: true }, timeout: 30 },
    { click: 'Bangla' },
  ]);
  assert.deepEqual(chosen, { code: 0, failure: '' });
  await saved(page);
  await page.reload();
  await started(page);
  // The settings file came back from IndexedDB with the choice in it.
  const kept = await page.evaluate(() => JSON.parse(window.Module.FS.readFile('/data/settings.json', { encoding: 'utf8' })));
  assert.equal(kept.values.language, 'bn');
  const signIn = await run(page, [{ wait_active: { target: 'LoginButton', active: true }, timeout: 30 }]);
  assert.deepEqual(signIn, { code: 0, failure: '' });
  await shot(page, 'bn-sign-in');
  const menu = await run(page, [
    ...signUp('Rahim', 'web-bangla@example.com'),
    { wait_text: { target: 'CoinText', equals: '50' }, timeout: 10 },
    { wait: 1 },
  ]);
  assert.deepEqual(menu, { code: 0, failure: '' });
  await shot(page, 'bn-menu');
  const deposit = await run(page, [{ click: 'Deposit' }, { wait_active: { target: 'DepositTitle', active: true } }]);
  assert.deepEqual(deposit, { code: 0, failure: '' });
  await shot(page, 'bn-deposit');
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('the phone keyboard types through the hidden input: composition, Bengali text, Backspace', limit, async () => {
  const context = await browser.newContext(phone);
  const page = await open(context, server.url);
  const focused = await run(page, [
    { wait_active: { target: 'LoginButton', active: true }, timeout: 30 },
    { click: 'ShowRegister' },
    { click: 'usernameRegisterField' },
  ]);
  assert.deepEqual(focused, { code: 0, failure: '' });
  // The focused field gave the hidden input the focus, which opens a phone's keyboard.
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'ime');

  // An input method builds a word, then commits it, as the phone's keyboard does.
  const cdp = await context.newCDPSession(page);
  await cdp.send('Input.imeSetComposition', { text: 'বাং', selectionStart: 3, selectionEnd: 3 });
  await cdp.send('Input.imeSetComposition', { text: 'বাংলা', selectionStart: 5, selectionEnd: 5 });
  await cdp.send('Input.insertText', { text: 'বাংলা' });
  await page.keyboard.insertText(' মিতু');
  const typed = await run(page, [{ wait_text: { target: 'usernameRegisterField', equals: 'বাংলা মিতু' } }]);
  assert.deepEqual(typed, { code: 0, failure: '' });
  // The mirror follows the field (the keyboard's suggestions see the text).
  assert.equal(await page.evaluate(() => document.getElementById('ime').value), 'বাংলা মিতু');
  await shot(page, 'bangla-typing');

  await page.keyboard.press('Backspace');
  const erased = await run(page, [{ wait_text: { target: 'usernameRegisterField', equals: 'বাংলা মিত' } }]);
  assert.deepEqual(erased, { code: 0, failure: '' });
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a tap is a click, and only the first finger counts', limit, async () => {
  const context = await browser.newContext(phone);
  const page = await open(context, server.url);
  const shown = await run(page, [{ wait_active: { target: 'LoginButton', active: true }, timeout: 30 }]);
  assert.deepEqual(shown, { code: 0, failure: '' });
  // "Create an account" where the sign-in screen shows it, and a spot of the backdrop
  // between the logo and the form, in CSS pixels.
  const seen = await inspect(page, 'ShowRegister');
  assert.equal(seen.aim, '');
  const createAccount = { x: seen.point[0], y: seen.point[1] };
  const backdrop = { x: 206, y: 190 };
  const cdp = await context.newCDPSession(page);
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });

  // Two fingers: the first on the backdrop, the second on the button. The second is
  // not the pointer, so the button is not pressed.
  await touch('touchStart', [{ ...backdrop, id: 1 }]);
  await touch('touchStart', [{ ...backdrop, id: 1 }, { ...createAccount, id: 2 }]);
  await touch('touchEnd', [{ ...backdrop, id: 1 }]);
  await touch('touchEnd', []);
  // Two frames (a key held for one frame each) take the queued touches in.
  const frames = [{ key: 'Shift' }, { key: 'Shift' }];
  const ignored = await run(page, [...frames, { expect_active: { target: 'RegisterTitle', active: false } }]);
  assert.deepEqual(ignored, { code: 0, failure: '' });

  // One finger on the button: a click.
  await page.touchscreen.tap(createAccount.x, createAccount.y);
  const opened = await run(page, [{ wait_active: { target: 'RegisterTitle', active: true } }]);
  assert.deepEqual(opened, { code: 0, failure: '' });
  assert.deepEqual(page.errors, []);
  await context.close();
});
