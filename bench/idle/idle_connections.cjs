// Idle signed-in connections to one khela-server: a few accounts sign up, then every
// connection resumes one of their tokens (so password hashing is not the bound) and
// stays open doing nothing. The connections come from loopback source addresses
// 127.0.0.2 to 127.0.0.251 in turn (the server sees many peers, as from many devices).
//
//   node idle_connections.cjs <port> <connections> <accounts>
//
// Prints one JSON line once every connection is open and signed in (or refused), then
// holds them until its standard input closes.
const WebSocket = require('ws');

const [port, connections, accounts] = process.argv.slice(2).map(Number);
const address = (i) => `127.0.0.${2 + (i % 250)}`;

function socket(i) {
  const ws = new WebSocket(`ws://127.0.0.1:${port}/ws`, { localAddress: address(i), perMessageDeflate: false });
  const waiting = new Map();
  let next = 1;
  ws.on('message', (data) => {
    const text = data.toString();
    if (!text.startsWith('{"id"') && !text.startsWith('{"code"')) return;  // events
    const f = JSON.parse(text);
    const w = waiting.get(f.id);
    if (!w) return;
    waiting.delete(f.id);
    f.ok ? w.resolve(f.result) : w.reject(new Error(`${f.code} ${f.message}`));
  });
  const open = new Promise((res, rej) => {
    ws.once('open', res);
    ws.once('error', rej);
  });
  const call = (op, args = {}) =>
    new Promise((resolve, reject) => {
      const id = next++;
      waiting.set(id, { resolve, reject });
      ws.send(JSON.stringify({ op, id, ...args }));
    });
  return { ws, open, call };
}

async function main() {
  const stamp = Date.now();
  const tokens = [];
  for (let a = 0; a < accounts; a++) {
    const s = socket(a);
    await s.open;
    const r = await s.call('auth.signUp', { email: `idle${a}.${stamp}@bench.example.com`, password: 'secret123' });
    tokens.push(r.token);
    s.ws.close();
  }
  const held = [];
  let refused = 0;
  const reasons = {};
  const t0 = Date.now();
  // A few hundred opening at once: the server's accept queue, not the generator, paces it.
  const batch = 200;
  for (let i = 0; i < connections; i += batch) {
    await Promise.all(
      Array.from({ length: Math.min(batch, connections - i) }, async (_, k) => {
        const s = socket(i + k);
        try {
          await s.open;
          await s.call('auth.resume', { token: tokens[(i + k) % tokens.length] });
          held.push(s.ws);
        } catch (e) {
          refused++;
          const why = String(e.message || e).slice(0, 60);
          reasons[why] = (reasons[why] || 0) + 1;
          s.ws.terminate();
        }
      }),
    );
  }
  console.log(JSON.stringify({ open: held.length, refused, reasons, seconds: (Date.now() - t0) / 1000 }));
  process.stdin.resume();
  process.stdin.on('end', () => {
    for (const ws of held) ws.terminate();
    process.exit(0);
  });
}

main().catch((e) => {
  console.log(JSON.stringify({ error: String(e.message || e) }));
  process.exit(1);
});
