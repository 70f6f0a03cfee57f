#!/usr/bin/env python3
"""A sound server socket that answers slowly, in front of a real one: the stand-in for a server the
desktop starts on demand (it takes connections at once and answers its first client late) and for a
busy one (every message from a client arrives late).

usage: slow_sound_server.py LISTEN_SOCKET SERVER_SOCKET FIRST_ANSWER_MS DELAY_MS
"""

import asyncio
import os
import sys


async def forward(reader, writer, delay):
    try:
        while True:
            data = await reader.read(65536)
            if not data:
                break
            if delay:
                await asyncio.sleep(delay)
            writer.write(data)
            await writer.drain()
    except (ConnectionError, OSError):
        pass
    finally:
        writer.close()


async def main():
    listen, server, first_answer, delay = sys.argv[1], sys.argv[2], int(sys.argv[3]) / 1000, int(sys.argv[4]) / 1000
    started = False

    async def client(client_reader, client_writer):
        nonlocal started
        if not started:
            started = True
            await asyncio.sleep(first_answer)
        server_reader, server_writer = await asyncio.open_unix_connection(server)
        await asyncio.gather(forward(client_reader, server_writer, delay),
                             forward(server_reader, client_writer, 0))

    if os.path.exists(listen):
        os.unlink(listen)
    await asyncio.start_unix_server(client, path=listen)
    print("listening", flush=True)
    await asyncio.Event().wait()


if __name__ == "__main__":
    asyncio.run(main())
