// A board match against the computer in a phone's browser, played to its end by touch:
// the die and the pawns are tapped with a finger where the board shows them. A whole
// match takes minutes, so it is the long run: `scripts/web-test --long` (scripts/test
// leaves it out).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { phone, startServer, launch, open, playByTouch, signUp, inspect, touchTap, shot } from './phone.mjs';

const long = process.env.KHELA_WEB_LONG === '1';
let server;
let browser;
// The match itself is bounded below; this bounds the whole test.
const limit = { timeout: 2700000 };
const matchSeconds = 2400;

before(async () => {
  if (!long) return;
  server = await startServer();
  browser = await launch();
}, { timeout: 180000 });

after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
});

// Waits until the turn banner shows something other than `text`; false after `ms`.
async function bannerLeaves(page, text, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if ((await inspect(page, 'turnLabel')).text !== text) return true;
    await page.waitForTimeout(50);
  }
  return false;
}

test('a board match against the computer played to its end by touch', { ...limit, skip: !long && 'the long run' },
  async () => {
    const context = await browser.newContext(phone);
    const page = await open(context, server.url);
    let pageLog = '';
    page.on('console', (m) => { pageLog += m.text() + '\n'; });
    await playByTouch(page, [
      ...signUp('Keya', 'web-board@example.com'),
      { click: 'PlayComputer' },
      { wait_active: { target: 'BoardSetupPlay', active: true } },
      { click: 'BoardSetupPlay' },
      { wait_scene: 2, timeout: 30 },
    ]);

    // This device plays Blue; Green is the computer. Each of Blue's turns: a finger on
    // the die, then, when the throw lets more than one pawn move, on a pawn.
    const end = Date.now() + matchSeconds * 1000;
    let throws = 0, picks = 0, shown = false, lastBanner = '';
    while (!(await inspect(page, 'ResultPanel')).active) {
      assert.ok(Date.now() < end, 'the match did not end in ' + matchSeconds + ' s');
      const banner = (await inspect(page, 'turnLabel')).text;
      if (process.env.KHELA_WEB_DEBUG && banner !== lastBanner) console.log(banner);
      lastBanner = banner;
      if (banner === 'Blue to throw') {
        await touchTap(page, 'DiceBlue');
        if (await bannerLeaves(page, banner, 3000)) throws += 1;
      } else if (banner === 'Blue: choose a token') {
        // Blue's pawns are BlueToken0 to BlueToken3; the finger tries them in turn.
        for (let i = 0; i < 4; ++i) {
          await touchTap(page, 'BlueToken' + i);
          if (await bannerLeaves(page, banner, 600)) {
            picks += 1;
            break;
          }
        }
      } else {
        await page.waitForTimeout(100);
      }
      if (throws >= 12 && !shown) {
        shown = true;
        await shot(page, 'board');
      }
    }
    await shot(page, 'board-result');

    // Blue threw by touch all along, and picked pawns when the throw gave a choice.
    assert.ok(throws >= 10, 'only ' + throws + ' throws');
    assert.ok(picks >= 1, 'no pawn was picked by touch');
    const winner = (await inspect(page, 'resultText')).text;
    assert.match(winner, /Blue|Green/);
    assert.match(pageLog, /Match over: .* after \d+ turns/);
    assert.deepEqual(page.errors, []);
    await context.close();
  });
