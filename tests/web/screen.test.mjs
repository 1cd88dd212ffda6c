// The game on a phone's screen: around a notch (the safe areas the browser reports) and
// held sideways.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { phone, startServer, launch, open, run, shot, inspect, touchClick } from './phone.mjs';

let server;
let browser;
const limit = { timeout: 180000 };

before(async () => {
  server = await startServer();
  browser = await launch();
}, limit);

after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
});

// Where the canvas is on the page, and how many pixels it paints.
function canvasBox(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const r = canvas.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: canvas.width, height: canvas.height,
      ratio: devicePixelRatio, visible: getComputedStyle(canvas).visibility === 'visible' };
  });
}

// Waits until the canvas paints at the device's pixel ratio over its page size again
// (after the page changed shape), so nothing is stretched or blurred.
async function crisp(page) {
  await page.waitForFunction(() => {
    const canvas = document.getElementById('canvas');
    const r = canvas.getBoundingClientRect();
    return Math.abs(canvas.width - r.width * devicePixelRatio) <= 1 &&
      Math.abs(canvas.height - r.height * devicePixelRatio) <= 1;
  });
}

// A notched phone: the status bar and the notch take 48 CSS pixels at the top, the
// gesture bar 34 at the bottom.
const notch = { top: 48, bottom: 34, left: 0, right: 0 };

test('on a notched phone the game stays inside the safe area, crisp, and a tap still lands where it shows', limit,
  async () => {
    const context = await browser.newContext(phone);
    const opened = await open(context, server.url);
    const cdp = await context.newCDPSession(opened);
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: notch });
    await crisp(opened);
    const box = await canvasBox(opened);
    assert.deepEqual([box.left, box.top, box.right, box.bottom],
      [0, notch.top, phone.viewport.width, phone.viewport.height - notch.bottom]);

    // The app's screen is the canvas: its top controls sit below the notch, its bottom
    // ones above the gesture bar.
    const shown = await run(opened, [{ wait_active: { target: 'LoginButton', active: true }, timeout: 30 }]);
    assert.deepEqual(shown, { code: 0, failure: '' });
    const update = await inspect(opened, 'ShowUpdate');
    const english = await inspect(opened, 'English');
    assert.ok(update.point[1] > notch.top, 'the top button is under the notch: ' + update.point);
    assert.ok(english.point[1] < phone.viewport.height - notch.bottom, 'the bottom button is under the bar: ' + english.point);
    await shot(opened, 'notch');

    // A finger on "Create an account" where the inset screen shows it opens the form.
    await touchClick(opened, 'ShowRegister');
    const form = await run(opened, [{ wait_active: { target: 'RegisterTitle', active: true } }]);
    assert.deepEqual(form, { code: 0, failure: '' });
    assert.deepEqual(opened.errors, []);
    await context.close();
  });

test('held sideways a phone shows the turn-upright card; turned back, the game is as it was and takes taps', limit,
  async () => {
    const context = await browser.newContext(phone);
    const page = await open(context, server.url);
    const shown = await run(page, [{ wait_active: { target: 'LoginButton', active: true }, timeout: 30 }]);
    assert.deepEqual(shown, { code: 0, failure: '' });
    const turnCard = () => page.evaluate(() => {
      const card = document.getElementById('turn');
      const hit = document.elementFromPoint(innerWidth / 2, innerHeight / 2);
      return { shown: getComputedStyle(card).display !== 'none', onTop: card.contains(hit), text: card.innerText };
    });
    assert.equal((await turnCard()).shown, false);

    await page.setViewportSize({ width: phone.viewport.height, height: phone.viewport.width });
    const sideways = await turnCard();
    assert.equal(sideways.shown, true);
    assert.equal(sideways.onTop, true, 'a tap in the middle reaches the card, not the game');
    assert.match(sideways.text, /Turn your phone upright to play/);
    assert.equal((await canvasBox(page)).visible, false);
    await shot(page, 'landscape');

    await page.setViewportSize(phone.viewport);
    assert.equal((await turnCard()).shown, false);
    await crisp(page);
    const box = await canvasBox(page);
    assert.deepEqual([box.visible, box.right, box.bottom], [true, phone.viewport.width, phone.viewport.height]);
    // The game went on under the card: the same screen, and a finger works on it.
    await touchClick(page, 'ShowRegister');
    const form = await run(page, [{ wait_active: { target: 'RegisterTitle', active: true } }]);
    assert.deepEqual(form, { code: 0, failure: '' });
    assert.deepEqual(page.errors, []);
    await context.close();
  });

test('a browser with a mouse keeps the game letter-boxed in a wide window', limit, async () => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await open(context, server.url);
  const shown = await run(page, [{ wait_active: { target: 'LoginButton', active: true }, timeout: 30 }]);
  assert.deepEqual(shown, { code: 0, failure: '' });
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display), 'none');
  // The portrait screen in the middle, bars beside it: "Create an account" is in the
  // middle, and a click there opens the form.
  const create = await inspect(page, 'ShowRegister');
  assert.ok(Math.abs(create.point[0] - 640) < 2, 'not centred: ' + create.point);
  assert.ok(create.point[1] > 0 && create.point[1] < 720);
  await page.mouse.click(create.point[0], create.point[1]);
  const form = await run(page, [{ wait_active: { target: 'RegisterTitle', active: true } }]);
  assert.deepEqual(form, { code: 0, failure: '' });
  assert.deepEqual(page.errors, []);
  await context.close();
});
