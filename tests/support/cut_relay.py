#!/usr/bin/env python3
"""A TCP relay between games and a server, for cutting links on purpose.

  cut_relay.py TARGET_PORT [CUT_SECONDS]

Listens on 127.0.0.1 on a port the system picks and prints "relay on 127.0.0.1:PORT".
Every connection is passed byte for byte to 127.0.0.1:TARGET_PORT. On SIGUSR1 the relay
drops every link it carries and stops listening, so new connections are refused, for
CUT_SECONDS (3 by default); then it listens on the same port again. Each cut and each
reopening is a line on stdout.
"""
import asyncio
import signal
import sys

HOST = "127.0.0.1"


class Relay:
    def __init__(self, target_port, cut_seconds):
        self.target_port = target_port
        self.cut_seconds = cut_seconds
        self.port = 0
        self.server = None
        self.links = set()  # the transports of both ends of every link

    async def listen(self):
        self.server = await asyncio.start_server(self.serve, HOST, self.port, reuse_address=True)
        self.port = self.server.sockets[0].getsockname()[1]

    async def serve(self, client_reader, client_writer):
        try:
            server_reader, server_writer = await asyncio.open_connection(HOST, self.target_port)
        except OSError:
            client_writer.transport.abort()
            return
        ends = (client_writer.transport, server_writer.transport)
        self.links.update(ends)
        try:
            await asyncio.gather(self.pipe(client_reader, server_writer), self.pipe(server_reader, client_writer))
        finally:
            for end in ends:
                self.links.discard(end)
                end.abort()

    @staticmethod
    async def pipe(reader, writer):
        try:
            while data := await reader.read(65536):
                writer.write(data)
                await writer.drain()
        except (ConnectionError, OSError):
            pass
        finally:
            # One side ended: the other hears it as the end of its stream.
            if not writer.transport.is_closing():
                writer.transport.abort()

    async def cut(self):
        if self.server is None:
            return  # already cut
        server, self.server = self.server, None
        server.close()
        dropped = len(self.links) // 2
        for end in list(self.links):
            end.abort()
        self.links.clear()
        print(f"cut: {dropped} links dropped, refusing for {self.cut_seconds} s", flush=True)
        await asyncio.sleep(self.cut_seconds)
        await self.listen()
        print("accepting again", flush=True)


async def main():
    relay = Relay(int(sys.argv[1]), float(sys.argv[2]) if len(sys.argv) > 2 else 3.0)
    await relay.listen()
    loop = asyncio.get_running_loop()
    loop.add_signal_handler(signal.SIGUSR1, lambda: asyncio.ensure_future(relay.cut()))
    loop.add_signal_handler(signal.SIGTERM, loop.stop)
    print(f"relay on {HOST}:{relay.port}", flush=True)
    await asyncio.Event().wait()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except RuntimeError:
        pass  # stopped by SIGTERM
