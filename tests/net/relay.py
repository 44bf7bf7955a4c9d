#!/usr/bin/env python3
"""A loopback TCP relay for the network tests: it passes bytes both ways,
each chunk late by DELAY milliseconds plus up to JITTER either way (in
order: a chunk never overtakes the one before it), and, with CUT, drops
every connection CUT seconds after it was made. It prints the port it
listens on, then runs until killed or for at most LIFETIME seconds.

    relay.py TARGET_PORT [--delay=MS] [--jitter=MS] [--cut=SECONDS] [--lifetime=SECONDS]
"""
import argparse
import asyncio
import random
import sys


async def pipe(reader, writer, delay, jitter, rng):
    queue = asyncio.Queue()
    loop = asyncio.get_running_loop()

    async def deliver():
        while True:
            due, data = await queue.get()
            if data is None:
                break
            wait = due - loop.time()
            if wait > 0:
                await asyncio.sleep(wait)
            writer.write(data)
            await writer.drain()
        writer.close()

    sender = asyncio.create_task(deliver())
    last_due = 0.0
    try:
        while True:
            data = await reader.read(65536)
            if not data:
                break
            due = loop.time() + (delay + rng.uniform(-jitter, jitter)) / 1000.0
            last_due = max(last_due, due)
            queue.put_nowait((last_due, data))
    except (ConnectionError, asyncio.CancelledError):
        pass
    queue.put_nowait((0, None))
    try:
        await sender
    except ConnectionError:
        pass


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("target", type=int)
    parser.add_argument("--delay", type=float, default=0)
    parser.add_argument("--jitter", type=float, default=0)
    parser.add_argument("--cut", type=float, default=0)
    parser.add_argument("--lifetime", type=float, default=300)
    args = parser.parse_args()
    rng = random.Random(1)

    async def serve(client_reader, client_writer):
        server_reader, server_writer = await asyncio.open_connection("127.0.0.1", args.target)
        both = asyncio.gather(
            pipe(client_reader, server_writer, args.delay, args.jitter, rng),
            pipe(server_reader, client_writer, args.delay, args.jitter, rng))
        if args.cut:
            try:
                await asyncio.wait_for(asyncio.shield(both), args.cut)
            except asyncio.TimeoutError:
                # The cable is pulled: both sockets go at once.
                for w in (client_writer, server_writer):
                    w.transport.abort()
        else:
            await both

    server = await asyncio.start_server(serve, "127.0.0.1", 0)
    print(server.sockets[0].getsockname()[1], flush=True)
    await asyncio.sleep(args.lifetime)
    server.close()


asyncio.run(main())
