// A duel for coins between the game in a phone's browser, played by touch, and the
// desktop's headless client, on one khela-server: the same end-to-end steps the two
// desktop devices run (tests/online/e2e), both devices show the same result, the two
// balances sum as before and each ledger agrees with its balance.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { phone, startServer, launch, open, playByTouch, e2eSteps, shot } from './phone.mjs';

let server;
let browser;
const limit = { timeout: 300000 };

before(async () => {
  // The reward wheel pays each new player 1000, enough to stake a duel.
  server = await startServer(['--wheel-prizes', '1000']);
  browser = await launch();
}, limit);

after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
});

function signUpSteps(name, phoneNumber) {
  return e2eSteps('sign_up.jsonl', { NAME: name, EMAIL: name + '@example.com', PHONE: phoneNumber });
}

// The headless desktop client running steps as a second device; resolves with its log.
function desktopGame(name, steps) {
  const script = join(server.dir, name + '.jsonl');
  writeFileSync(script, steps.map((s) => JSON.stringify(s)).join('\n') + '\n');
  const child = spawn(process.env.KHELA_GAME_BIN,
    ['--headless', '--server', server.base, '--data-dir', join(server.dir, name), '--script', script],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  let log = '';
  child.stdout.on('data', (c) => { log += c; });
  child.stderr.on('data', (c) => { log += c; });
  return once(child, 'exit').then(([code]) => ({ code, log }));
}

function idOf(name) {
  const ids = [...new Set(server.admin('get', 'users').match(/"[A-Za-z0-9]{28}"/g).map((s) => s.slice(1, -1)))];
  return ids.find((id) => server.admin('get', 'users/' + id + '/Name').trim() === JSON.stringify(name));
}
const balanceOf = (id) => Number(server.admin('get', 'users/' + id + '/CoinData').replace(/"/g, ''));

// The loss a device showed for the six spins: "Starting coin was N. Match's total coin was 1500".
function shownLoss(log) {
  const all = [...log.matchAll(/Starting coin was (-?\d+)\. Match's total coin was 1500 /g)];
  return all.length ? Number(all[all.length - 1][1]) : null;
}

test('a duel by touch in the browser against the desktop client: one result, the sum kept, the books agree',
  limit, async () => {
    const context = await browser.newContext(phone);
    const page = await open(context, server.url + (process.env.KHELA_WEB_LOG ? '?log=' + process.env.KHELA_WEB_LOG : ''));
    let pageLog = '';
    let opened;
    const roomOpen = new Promise((resolve) => { opened = resolve; });
    page.on('console', (m) => {
      pageLog += m.text() + '\n';
      if (/Joined duel room .* as actor 1/.test(m.text())) opened();
    });

    // The browser opens the duel room and spins first, by touch.
    const duelFirst = e2eSteps('duel_first.jsonl');
    const spins = duelFirst.findIndex((s) => s.click === 'SpinButton');
    const result = duelFirst.findIndex((s) => s.wait_active && s.wait_active.target === 'WinCanvers') + 1;
    const browserSide = (async () => {
      await playByTouch(page, [...signUpSteps('Asha', '01711000001'), ...duelFirst.slice(0, spins)]);
      await shot(page, 'duel');
      // The result card once its stars have come in.
      await playByTouch(page, [...duelFirst.slice(spins, result), { wait: 1 }]);
      await shot(page, 'duel-result');
      await playByTouch(page, duelFirst.slice(result));
    })();
    browserSide.catch(() => {});
    await Promise.race([roomOpen, browserSide]);
    const desktop = desktopGame('Bina', [...signUpSteps('Bina', '01711000002'), ...e2eSteps('duel_second.jsonl')]);
    // Both sides run to their ends; a failure names what each device said.
    const [mine, theirs] = await Promise.allSettled([browserSide, desktop]);
    const bina = theirs.value;
    if (mine.status === 'rejected') {
      assert.fail(mine.reason.message + '\n-- the browser said:\n' + pageLog + '\n-- the desktop said:\n' + bina.log +
        '\n-- the server said:\n' + server.log());
    }
    assert.equal(bina.code, 0, bina.log);

    // Both devices showed the same duel, ended by the stop.
    assert.match(pageLog, /Result Given \(stop\)/);
    assert.match(bina.log, /Result Given \(stop\)/);
    const lossA = shownLoss(pageLog), lossB = shownLoss(bina.log);
    assert.notEqual(lossA, null, 'the browser showed no six-spin result');
    assert.notEqual(lossB, null, 'the desktop showed no six-spin result');
    assert.equal(lossA, -lossB);

    // The books: each ledger sums to its balance (admin ledger fails otherwise), the duel
    // moved coins between the two only, six spins each on the browser's side.
    const asha = idOf('Asha'), binaId = idOf('Bina');
    assert.ok(asha && binaId, 'players not found');
    const ledgerA = server.admin('ledger', asha);
    server.admin('ledger', binaId);
    assert.equal(balanceOf(asha), 1050 - lossA);
    assert.equal(balanceOf(asha) + balanceOf(binaId), 2100);
    assert.equal((ledgerA.match(/duel\.spin/g) || []).length, 6);
    assert.deepEqual(page.errors, []);
    await context.close();
  });
