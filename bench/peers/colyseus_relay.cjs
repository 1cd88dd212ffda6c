// Colyseus as a relay: one room kind whose every "m" message goes to the other
// clients of the room, never back to the sender.
const { Server, Room } = require('@colyseus/core');
const { WebSocketTransport } = require('@colyseus/ws-transport');

class Relay extends Room {
  onCreate() {
    this.autoDispose = true;
    this.onMessage('m', (client, message) => {
      for (const c of this.clients) if (c !== client) c.send('m', message);
    });
  }
}

const port = Number(process.argv[2]);
const server = new Server({ transport: new WebSocketTransport(), greet: false });
server.define('relay', Relay);
server.listen(port, '127.0.0.1').then(() => console.log('ready on 127.0.0.1:' + port));
