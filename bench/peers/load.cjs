// The load generator of the side-by-side comparison: the same loads against each
// server, spoken through a small adapter per server. Prints one JSON line.
//
//   node load.cjs relay   <khela|wsrelay|colyseus> <port> <rooms> <window> <seconds> [procs]
//   node load.cjs latency <khela|wsrelay|colyseus> <port> <rooms> <rate/s> <seconds>
//   node load.cjs writes  <khela|pouchdb> <port> <clients> <seconds>
//   node load.cjs fanout  khela <port> <connections> <listeners per connection> <writes>
//
// Relay: rooms of two; the first member keeps `window` 64-byte messages in flight
// to the second (each arrival lets it send the next). Latency: the same rooms at a
// fixed total rate, send to arrival. Writes: each client writes new 64-byte values,
// one in flight, counted when acknowledged. Fan-out: one write seen by every
// listener, write to last arrival.
const { fork } = require('child_process');
const http = require('http');
const WebSocket = require('ws');

const fs = require('fs');
const nowNs = () => Number(process.hrtime.bigint());
// CPU seconds (user + system, all threads) of the server under load: SERVER_PID.
const CLK_TCK = Number(process.env.CLK_TCK || 100);
function serverCpu() {
  if (!process.env.SERVER_PID) return 0;
  const stat = fs.readFileSync(`/proc/${process.env.SERVER_PID}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (Number(fields[11]) + Number(fields[12])) / CLK_TCK;  // utime, stime
}
const PAYLOAD = 64;
function payload() {
  const s = String(nowNs());
  return s + '.'.repeat(PAYLOAD - s.length);
}
function percentile(sorted, p) {
  return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))] : null;
}

// One khela-server WebSocket: requests by id, events to a handler.
class KhelaSocket {
  constructor(port) {
    this.ws = new WebSocket(`ws://127.0.0.1:${port}/ws`);
    this.next = 1;
    this.waiting = new Map();
    this.onEvent = () => {};
    this.ws.on('message', (data) => {
      const text = data.toString();
      // Responses begin with their id (or an error's code); events carry "event".
      if (!text.startsWith('{"id"') && !text.startsWith('{"code"')) return this.onEvent(text);
      const f = JSON.parse(text);
      const w = this.waiting.get(f.id);
      if (!w) return;
      this.waiting.delete(f.id);
      f.ok ? w.resolve(f.result) : w.reject(new Error(`${f.code} ${f.message}`));
    });
    this.open = new Promise((res, rej) => {
      this.ws.once('open', res);
      this.ws.once('error', rej);
    });
  }
  call(op, args = {}) {
    const id = this.next++;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject });
      this.ws.send(JSON.stringify({ op, id, ...args }));
    });
  }
  close() { this.ws.close(); }
}

// Two khela players (a room seats each player once); every connection resumes one.
async function khelaPlayers(port, n) {
  const s = new KhelaSocket(port);
  await s.open;
  const tokens = [];
  for (let i = 0; i < n; i++) {
    const email = `peer${process.pid}-${Date.now()}-${i}@bench.example`;
    const r = await s.call('auth.signUp', { email, password: 'secret123' });
    tokens.push({ token: r.token, player: r.playerId });
  }
  s.close();
  return tokens;
}

// Relay adapters: a pair of connections in one room; a.send(text), b.onMessage(fn(text)).
const relayAdapters = {
  async wsrelay(port, room) {
    const open = (ws) => new Promise((res, rej) => { ws.once('open', res); ws.once('error', rej); });
    const a = new WebSocket(`ws://127.0.0.1:${port}/?room=r${room}`);
    const b = new WebSocket(`ws://127.0.0.1:${port}/?room=r${room}`);
    await Promise.all([open(a), open(b)]);
    return {
      send: (text) => a.send(text),
      onMessage: (fn) => b.on('message', (d) => fn(d.toString())),
      close: () => { a.close(); b.close(); },
    };
  },
  async colyseus(port) {
    const { Client } = require('@colyseus/sdk');
    const client = new Client(`ws://127.0.0.1:${port}`);
    const a = await client.create('relay');
    const b = await client.joinById(a.roomId);
    return {
      send: (text) => a.send('m', text),
      onMessage: (fn) => b.onMessage('m', fn),
      close: () => { a.leave(); b.leave(); },
    };
  },
  async khela(port, room, ctx) {
    const a = new KhelaSocket(port);
    const b = new KhelaSocket(port);
    await Promise.all([a.open, b.open]);
    await a.call('auth.resume', { token: ctx.tokens[0].token });
    await b.call('auth.resume', { token: ctx.tokens[1].token });
    const name = `p${process.pid}-r${room}`;
    await a.call('room.create', { name, options: { maxPlayers: 2 } });
    await b.call('room.join', { name });
    let id = 1e9;
    return {
      // The call needs no acknowledgement: the sender gets nothing back but refusals.
      send: (text) => a.ws.send(`{"op":"room.call","id":${id++},"ack":false,"view":1,"method":"M","args":[{"s":"${text}"}]}`),
      onMessage: (fn) => {
        b.onEvent = (t) => {
          const at = t.indexOf('"args":[{"s":"');
          if (at >= 0) fn(t.substr(at + 14, PAYLOAD));
        };
      },
      close: () => { a.close(); b.close(); },
    };
  },
};

async function relay(kind, port, rooms, window, seconds, ctx) {
  const pairs = [];
  for (let r = 0; r < rooms; r++) pairs.push(await relayAdapters[kind](port, r, ctx));
  let arrived = 0;
  let running = true;
  for (const p of pairs) {
    p.onMessage(() => {
      arrived++;
      if (running) p.send(payload());
    });
  }
  // A generator process started by another waits for its word, so that every
  // process measures the same window.
  if (process.send) {
    process.send('ready');
    await new Promise((r) => process.once('message', r));
  }
  for (const p of pairs) for (let k = 0; k < window; k++) p.send(payload());
  await new Promise((r) => setTimeout(r, 500));  // warm-up
  const start = arrived;
  const t0 = nowNs();
  const c0 = serverCpu();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const msgs = arrived - start;
  const c1 = serverCpu();
  const secs = (nowNs() - t0) / 1e9;
  running = false;
  await new Promise((r) => setTimeout(r, 200));
  for (const p of pairs) p.close();
  return { msgs, seconds: secs, cpu: c1 - c0, c0, c1 };
}

async function latency(kind, port, rooms, rate, seconds, ctx) {
  const pairs = [];
  for (let r = 0; r < rooms; r++) pairs.push(await relayAdapters[kind](port, r, ctx));
  const samples = [];
  let measuring = false;
  for (const p of pairs)
    p.onMessage((text) => {
      if (measuring) samples.push((nowNs() - Number(text.replace(/\.+$/, ''))) / 1e6);
    });
  // Sends in ticks of 1 ms, spread over the rooms, so the total rate is `rate`.
  let sent = 0;
  let next = 0;
  const t0 = nowNs();
  const timer = setInterval(() => {
    const due = Math.floor(((nowNs() - t0) / 1e9) * rate);
    for (; sent < due; sent++) pairs[next++ % pairs.length].send(payload());
  }, 1);
  await new Promise((r) => setTimeout(r, 500));
  measuring = true;
  await new Promise((r) => setTimeout(r, seconds * 1000));
  measuring = false;
  clearInterval(timer);
  await new Promise((r) => setTimeout(r, 200));
  for (const p of pairs) p.close();
  samples.sort((a, b) => a - b);
  return { msgs: samples.length, p50_ms: percentile(samples, 50), p99_ms: percentile(samples, 99) };
}

// Write adapters: write(key, value) resolves once the server acknowledged it.
const writeAdapters = {
  async khela(port, i, ctx) {
    const s = new KhelaSocket(port);
    await s.open;
    const who = ctx.tokens[i % ctx.tokens.length];
    await s.call('auth.resume', { token: who.token });
    return {
      write: (key, value) => s.call('db.set', { path: `users/${who.player}/W/c${i}-${key}`, value }),
      close: () => s.close(),
    };
  },
  async pouchdb(port, i) {
    const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
    const put = (path, body) =>
      new Promise((resolve, reject) => {
        const req = http.request({ host: '127.0.0.1', port, path, method: 'PUT', agent,
                                   headers: { 'Content-Type': 'application/json' } }, (res) => {
          res.resume();
          res.on('end', () => (res.statusCode < 300 || res.statusCode === 412 ? resolve() : reject(new Error(String(res.statusCode)))));
        });
        req.on('error', reject);
        req.end(body);
      });
    if (i === 0) await put('/bench', '');
    return {
      write: (key, value) => put(`/bench/c${i}-${key}`, JSON.stringify({ v: value })),
      close: () => agent.destroy(),
    };
  },
};

async function writes(kind, port, clients, seconds, ctx) {
  const ws = [];
  for (let i = 0; i < clients; i++) ws.push(await writeAdapters[kind](port, i, ctx));
  let acked = 0;
  let running = true;
  const loops = ws.map(async (w) => {
    for (let k = 0; running; k++) {
      await w.write(k, payload());
      acked++;
    }
  });
  await new Promise((r) => setTimeout(r, 300));
  const start = acked;
  const t0 = nowNs();
  const c0 = serverCpu();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const msgs = acked - start;
  const c1 = serverCpu();
  const secs = (nowNs() - t0) / 1e9;
  running = false;
  await Promise.all(loops);
  for (const w of ws) w.close();
  return { msgs, seconds: secs, cpu: c1 - c0 };
}

async function fanout(port, connections, perConnection, rounds, ctx) {
  const node = `users/${ctx.tokens[0].player}/Fan`;
  let seen = 0;
  let target = 0;
  let done = null;
  const socks = [];
  for (let c = 0; c < connections; c++) {
    const s = new KhelaSocket(port);
    await s.open;
    await s.call('auth.resume', { token: ctx.tokens[0].token });
    for (let l = 0; l < perConnection; l++) await s.call('db.listen', { path: node });
    socks.push(s);
  }
  await new Promise((r) => setTimeout(r, 300));
  for (const s of socks)
    s.onEvent = () => {
      if (++seen === target && done) done();
    };
  const writer = socks[0];
  const times = [];
  for (let i = 0; i < rounds; i++) {
    seen = 0;
    target = connections * perConnection;
    const t0 = nowNs();
    const all = new Promise((r) => (done = r));
    await writer.call('db.set', { path: node, value: payload() });
    await all;
    times.push((nowNs() - t0) / 1e6);
  }
  for (const s of socks) s.close();
  times.sort((a, b) => a - b);
  return { msgs: rounds, p50_ms: percentile(times, 50), p99_ms: percentile(times, 99) };
}

async function main() {
  const [load, kind, portText, a, b, c, procsText] = process.argv.slice(2);
  const port = Number(portText);
  const ctx = process.env.PEER_TOKENS ? { tokens: JSON.parse(process.env.PEER_TOKENS) } : {};
  if (kind === 'khela' && !ctx.tokens) ctx.tokens = await khelaPlayers(port, load === 'writes' ? 4 : 2);
  let out;
  const procs = Number(procsText || 1);
  if (load === 'relay' && procs > 1) {
    // Several generator processes, each with its share of the rooms, so the
    // generator is not the limit; their counts add up.
    const children = [];
    const readies = [];
    const parts = Array.from({ length: procs }, () =>
      new Promise((resolve, reject) => {
        const child = fork(__filename, [load, kind, portText, String(Math.ceil(Number(a) / procs)), b, c],
                           { env: { ...process.env, PEER_TOKENS: JSON.stringify(ctx.tokens || []) }, silent: true });
        children.push(child);
        readies.push(new Promise((r) => child.once('message', r)));
        let text = '';
        child.stdout.on('data', (d) => (text += d));
        child.stderr.on('data', (d) => process.stderr.write(d));
        child.on('exit', (code) => (code === 0 ? resolve(JSON.parse(text)) : reject(new Error('generator failed'))));
      }));
    // Every process set up, then all start at once; the server's CPU is read here
    // over the same window the processes count in.
    await Promise.all(readies);
    for (const child of children) child.send('go');
    await new Promise((r) => setTimeout(r, 500));
    const c0 = serverCpu();
    const t0 = nowNs();
    await new Promise((r) => setTimeout(r, Number(c) * 1000));
    const c1 = serverCpu();
    const secs = (nowNs() - t0) / 1e9;
    const done = await Promise.all(parts);
    out = { msgs: done.reduce((s, p) => s + p.msgs, 0), seconds: secs, cpu: c1 - c0 };
  } else if (load === 'relay') out = await relay(kind, port, Number(a), Number(b), Number(c), ctx);
  else if (load === 'latency') out = await latency(kind, port, Number(a), Number(b), Number(c), ctx);
  else if (load === 'writes') out = await writes(kind, port, Number(a), Number(b), ctx);
  else if (load === 'fanout') out = await fanout(port, Number(a), Number(b), Number(c), ctx);
  else throw new Error('unknown load ' + load);
  process.stdout.write(JSON.stringify(out) + '\n');
  process.exit(0);
}

main().catch((e) => {
  console.error(e.message);
  process.exit(1);
});
