// The browser client's budgets in a phone's shape, measured (never asserted):
//   - bytes served for the app (wasm, js, data), gzip as sent;
//   - from navigation to an interactive sign-in screen, the CPU slowed 4x;
//   - the time a frame takes on the board during a match against the computer
//     (each animation-frame callback, the app's whole frame, timed in the page).
// Prints one line per figure. Run through scripts/web-bench.
import { statSync } from 'node:fs';
import { join } from 'node:path';

import { phone, startServer, launch, run, signUp } from '../../tests/web/phone.mjs';

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

const server = await startServer();
const browser = await launch();
try {
  // Bytes: what the page fetched, as sent.
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  page.failed = new Promise((_, reject) => page.on('pageerror', (e) => reject(e)));
  // The hashed app files the page asked for, counted as the gzip twins the server sends
  // to a browser that accepts gzip (as chromium does).
  const fetched = new Set();
  page.on('response', (r) => {
    const m = /\/(khela\.[0-9a-f]{12}\.(wasm|js|data))$/.exec(r.url());
    if (m && r.headers()['content-encoding'] === 'gzip') fetched.add(m[1]);
  });
  // Each animation-frame callback timed: the app's frame runs inside one.
  await page.addInitScript(() => {
    window.khelaFrameTimes = [];
    window.khelaFrameGaps = [];
    let previous = 0;
    const raf = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (cb) => raf((t) => {
      const start = performance.now();
      cb(t);
      if (window.khelaTiming) {
        window.khelaFrameTimes.push(performance.now() - start);
        if (previous) window.khelaFrameGaps.push(t - previous);
      }
      previous = t;
    });
  });
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  await page.goto(server.url);
  await page.waitForFunction(() => window.khelaRunScript, null, { timeout: 60000 });
  const ready = await run(page, [{ wait_active: { target: 'LoginButton', active: true }, timeout: 60 }]);
  if (ready.code !== 0) throw new Error(ready.failure);
  const startMs = await page.evaluate(() => performance.now());
  console.log(`start-up to interactive sign-in (CPU 4x slower): ${startMs.toFixed(0)} ms (budget 2000 ms)`);
  let bytes = 0;
  for (const name of fetched) bytes += statSync(join(process.env.KHELA_PLAY_DIR, name + '.gz')).size;
  console.log(`app bytes sent (wasm, js, data, gzip): ${(bytes / 1e6).toFixed(2)} MB in ${fetched.size} files (budget 3.5 MB)`);

  // The board: a match against the computer, frames timed at full CPU speed.
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  const board = await run(page, [
    ...signUp('Bench', 'bench@example.com'),
    { click: 'PlayComputer' },
    { wait_active: { target: 'BoardSetupPlay', active: true }, timeout: 10 },
    { click: 'BoardSetupPlay' },
    { wait_scene: 2, timeout: 30 },
    { wait: 1 },
  ]);
  if (board.code !== 0) throw new Error(board.failure);
  await page.evaluate(() => { window.khelaFrameTimes = []; window.khelaTiming = true; });
  await run(page, [{ wait: 5 }]);
  const times = (await page.evaluate(() => window.khelaFrameTimes)).sort((a, b) => a - b);
  const gaps = (await page.evaluate(() => window.khelaFrameGaps)).sort((a, b) => a - b);
  console.log(`board frame at 412x915 (${times.length} frames): median ${percentile(times, 50).toFixed(2)} ms, ` +
    `p95 ${percentile(times, 95).toFixed(2)} ms, max ${times[times.length - 1].toFixed(2)} ms (budget 16 ms)`);
  console.log(`board frame to frame (the browser's painting included): median ${percentile(gaps, 50).toFixed(1)} ms, ` +
    `p95 ${percentile(gaps, 95).toFixed(1)} ms`);
  await context.close();
} finally {
  await browser.close();
  await server.stop();
}
