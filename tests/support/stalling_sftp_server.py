#!/usr/bin/python3
# A hostile SFTP peer for tests, on 127.0.0.1: it serves the files of ROOT to one password
# account, but a read past STALL_AFTER bytes of any file gets no answer while the connection
# stays open; with DELAY_MS every read waits that long first, so the bytes keep flowing, slowly.
# The port it listens on is written to PORT_FILE once it listens.
#
#   stalling_sftp_server.py PORT_FILE ROOT USER PASSWORD HOST_KEY STALL_AFTER [DELAY_MS]
import asyncio
import os
import sys
import warnings

warnings.simplefilter("ignore")
import asyncssh  # noqa: E402

port_file, root, user, password, host_key = sys.argv[1:6]
stall_after = int(sys.argv[6])
delay = int(sys.argv[7]) / 1000.0 if len(sys.argv) > 7 else 0.0


class Server(asyncssh.SSHServer):
    def begin_auth(self, username):
        return True

    def password_auth_supported(self):
        return True

    def validate_password(self, username, pw):
        return username == user and pw == password


class Stalling(asyncssh.SFTPServer):
    def __init__(self, chan):
        super().__init__(chan, chroot=root.encode())

    async def read(self, file_obj, offset, size):
        if offset >= stall_after:
            await asyncio.sleep(3600)
        if delay:
            await asyncio.sleep(delay)
        file_obj.seek(offset)
        return file_obj.read(min(size, stall_after - offset))


async def main():
    server = await asyncssh.create_server(
        Server, "127.0.0.1", 0, server_host_keys=[host_key], sftp_factory=Stalling,
        allow_scp=False)
    port = server.sockets[0].getsockname()[1]
    with open(port_file + ".part", "w") as f:
        f.write(str(port))
    os.rename(port_file + ".part", port_file)
    await asyncio.Event().wait()


asyncio.run(main())
