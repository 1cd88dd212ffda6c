// Khela as an installed app: the manifest and the icons a phone's home screen takes,
// and the app shell the service worker keeps, so a reload without a network still opens
// the game on its own no-connection message.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { phone, startServer, launch, open, started, run, shot } from './phone.mjs';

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

// The icon at `src` as the page decodes it: its size and the colour of a few pixels.
async function readIcon(page, src) {
  return page.evaluate(async (address) => {
    const response = await fetch(address);
    const type = response.headers.get('content-type');
    const bitmap = await createImageBitmap(await response.blob());
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const ctx = canvas.getContext('2d');
    ctx.drawImage(bitmap, 0, 0);
    const at = (x, y) => Array.from(ctx.getImageData(x, y, 1, 1).data);
    const w = bitmap.width, h = bitmap.height;
    // Pixels not fully covered where the icon must be: everywhere but the four corner
    // squares (a fifth of the side) that a rounded tile leaves clear. A seam between the
    // painted triangles would show here.
    const pixels = ctx.getImageData(0, 0, w, h).data;
    let holes = 0;
    for (let y = 0; y < h; ++y) {
      for (let x = 0; x < w; ++x) {
        const corner = (x < w / 5 || x >= w - w / 5) && (y < h / 5 || y >= h - h / 5);
        if (!corner && pixels[(y * w + x) * 4 + 3] !== 255) holes += 1;
      }
    }
    return {
      holes,
      status: response.status, type, width: w, height: h,
      // On the coin between its stamped star and its rim, away from the highlight.
      centre: at(Math.floor(w * 0.6), Math.floor(h * 0.6)),
      corner: at(0, 0),
      edge: at(Math.floor(w / 2), 2),
    };
  }, src);
}

// Gold: much more red than blue, and bright.
const isGold = ([r, g, b, a]) => a === 255 && r > 200 && g > 120 && b < 110;
// The table's green: dark, green above red and blue.
const isTable = ([r, g, b, a]) => a === 255 && g > r && g > b && g < 120;

test('the manifest names home-screen icons the build drew, served as PNG at the sizes it says', limit, async () => {
  const context = await browser.newContext(phone);
  const page = await open(context, server.url);
  const response = await page.request.get(new URL('manifest.webmanifest', server.url).href);
  assert.equal(response.headers()['content-type'], 'application/manifest+json');
  const manifest = await response.json();
  assert.equal(manifest.display, 'standalone');
  assert.equal(manifest.orientation, 'portrait');

  // Android's launcher asks for 192 and 512, plain and for its own cut-out shapes.
  const offered = manifest.icons.map((i) => i.purpose + ' ' + i.sizes).sort();
  assert.deepEqual(offered, ['any 192x192', 'any 512x512', 'maskable 192x192', 'maskable 512x512']);
  for (const icon of manifest.icons) {
    assert.equal(icon.type, 'image/png');
    const seen = await readIcon(page, new URL(icon.src, response.url()).href);
    const [w, h] = icon.sizes.split('x').map(Number);
    assert.equal(seen.status, 200, icon.src);
    assert.equal(seen.type, 'image/png', icon.src);
    assert.deepEqual([seen.width, seen.height], [w, h], icon.src);
    assert.equal(seen.holes, 0, icon.src + ' has uncovered pixels');
    // The coin in the middle, on the table's green.
    assert.ok(isGold(seen.centre), icon.src + ' centre ' + seen.centre);
    assert.ok(isTable(seen.edge), icon.src + ' edge ' + seen.edge);
    // A plain icon is a rounded tile (clear corners); a maskable one fills its square,
    // as launchers cut their shape out of it.
    if (icon.purpose === 'any') assert.equal(seen.corner[3], 0, icon.src + ' corner ' + seen.corner);
    else assert.ok(isTable(seen.corner), icon.src + ' corner ' + seen.corner);
  }

  // iOS takes its home-screen icon from the page itself.
  const apple = await page.evaluate(() => document.querySelector('link[rel="apple-touch-icon"]').href);
  const appleIcon = await readIcon(page, apple);
  assert.deepEqual([appleIcon.status, appleIcon.type, appleIcon.width, appleIcon.height], [200, 'image/png', 180, 180]);
  assert.ok(isGold(appleIcon.centre), 'apple-touch-icon centre ' + appleIcon.centre);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('after one visit, a reload without a network opens the game from the kept shell on its no-connection message',
  limit, async () => {
    const context = await browser.newContext(phone);
    const page = await open(context, server.url);
    const online = await run(page, [
      { wait_active: { target: 'LoginButton', active: true }, timeout: 30 },
      { expect_active: { target: 'NoNetwork', active: false } },
    ]);
    assert.deepEqual(online, { code: 0, failure: '' });
    // The worker has kept the shell and controls the page.
    await page.waitForFunction(async () => {
      const registration = await navigator.serviceWorker.ready;
      return registration.active && navigator.serviceWorker.controller !== null;
    });

    await context.setOffline(true);
    const response = await page.reload();
    // The page came from the worker's copy: the network is gone.
    assert.ok(response.fromServiceWorker());
    assert.equal(await page.evaluate(() => navigator.onLine), false);
    await started(page);
    const offline = await run(page, [
      { wait_active: { target: 'NoNetwork', active: true }, timeout: 30 },
      { expect_text: { target: 'NoNetworkText', equals: 'No internet connection' } },
    ]);
    assert.deepEqual(offline, { code: 0, failure: '' });
    await shot(page, 'offline');

    // Back online, the game goes on from the sign-in screen by itself.
    await context.setOffline(false);
    const back = await run(page, [
      { wait_active: { target: 'NoNetwork', active: false }, timeout: 30 },
      { wait_active: { target: 'LoginButton', active: true }, timeout: 30 },
    ]);
    assert.deepEqual(back, { code: 0, failure: '' });
    assert.deepEqual(page.errors, []);
    await context.close();
  });
