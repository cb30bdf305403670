#!/usr/bin/python3
# A hostile FTP peer for tests, on 127.0.0.1: one password account writing into ROOT, whose
# uploads it reads no faster than RATE bytes a second, so a transfer keeps moving, slowly,
# and no idle limit ends it. RATE 0: it reads the first kilobytes of an upload and then nothing
# more, the data connection left open (a stalled upload); -1: it takes connections and never
# answers; -2: it reads an upload whole and never confirms it; -3: it never answers QUIT. The
# port it listens on is written to PORT_FILE once it listens.
#
#   dripping_ftp_server.py PORT_FILE ROOT USER PASSWORD RATE
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

port_file, root, user, password, rate = sys.argv[1:6]

if int(rate) == -1:
    # Silent: every connection is taken and never answered.
    import socket
    import time
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    with open(port_file + ".tmp", "w") as f:
        f.write(str(listener.getsockname()[1]))
    os.rename(port_file + ".tmp", port_file)
    held = []
    while True:
        held.append(listener.accept()[0])

authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmwMT")


class Dripping(ThrottledDTPHandler):
    read_limit = int(rate)
    # Small reads, so the limit holds from the first bytes on.
    ac_in_buffer_size = 1024


class Stalling(ThrottledDTPHandler):
    ac_in_buffer_size = 1024
    stall_after = 8192

    def readable(self):
        # Once the first bytes are in, nothing more is read: the sender's window fills.
        return self.tot_bytes_received < self.stall_after and super().readable()


class Mute(FTPHandler):
    # -2: the upload is read whole and its end never confirmed; -3: QUIT is never answered.
    muted = "226" if int(rate) == -2 else "221"

    def respond(self, resp, logfun=None):
        if resp.startswith(self.muted):
            return
        super().respond(resp, logfun) if logfun else super().respond(resp)

    def ftp_QUIT(self, line):
        if self.muted != "221":
            return super().ftp_QUIT(line)
        # Neither answered nor closed.


handler = Mute if int(rate) in (-2, -3) else FTPHandler
handler.authorizer = authorizer
handler.dtp_handler = Dripping if int(rate) > 0 else Stalling if int(rate) == 0 else ThrottledDTPHandler
handler.passive_ports = None
server = FTPServer(("127.0.0.1", 0), handler)
port = server.socket.getsockname()[1]
with open(port_file + ".tmp", "w") as f:
    f.write(str(port))
os.rename(port_file + ".tmp", port_file)
server.serve_forever()
