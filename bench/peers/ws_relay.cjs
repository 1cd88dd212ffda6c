// The plain relay the comparison measures against: a WebSocket server on the `ws`
// package that forwards every message of a connection to the other connections
// of its room (named by the "room" query parameter), never back to the sender.
const { WebSocketServer } = require('ws');

const port = Number(process.argv[2] || 0);
const rooms = new Map();
const wss = new WebSocketServer({ port, host: '127.0.0.1' });
wss.on('connection', (ws, req) => {
  const name = new URL(req.url, 'http://x').searchParams.get('room') || '';
  let members = rooms.get(name);
  if (!members) rooms.set(name, (members = new Set()));
  members.add(ws);
  ws.on('message', (data, isBinary) => {
    for (const m of members) if (m !== ws) m.send(data, { binary: isBinary });
  });
  ws.on('close', () => {
    members.delete(ws);
    if (members.size === 0) rooms.delete(name);
  });
});
wss.on('listening', () => console.log('ready on 127.0.0.1:' + wss.address().port));
