// The game in a phone's browser against a real khela-server: signing up, the kept
// sign-in across a reload, and the back gesture.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { phone, startServer, launch, open, run, saved, shot, signUp } from './phone.mjs';

let server;
let browser;

before(async () => {
  server = await startServer();
  browser = await launch();
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
});

test('sign-up by email reaches the menu with 50 coins, and a reload keeps the sign-in', async () => {
  const context = await browser.newContext(phone);
  const page = await open(context, server.url);
  await shot(page, 'sign-in');
  const first = await run(page, [
    ...signUp('Rana', 'web-reload@example.com'),
    { wait_text: { target: 'CoinText', equals: '50' }, timeout: 10 },
  ]);
  assert.deepEqual(first, { code: 0, failure: '' });
  await shot(page, 'menu');

  await saved(page);
  await page.reload();
  await page.waitForFunction(() => document.body.classList.contains('running') && window.khelaRunScript);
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

test('the back gesture closes the deposit window and leaves the menu open', async () => {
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
