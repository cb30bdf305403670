#!/usr/bin/python3
# A hostile FTP peer for tests, on 127.0.0.1: one password account writing into ROOT, whose
# uploads it reads no faster than RATE bytes a second, so a transfer keeps moving, slowly,
# and no idle limit ends it. The port it listens on is written to PORT_FILE once it listens.
#
#   dripping_ftp_server.py PORT_FILE ROOT USER PASSWORD RATE
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

port_file, root, user, password, rate = sys.argv[1:6]

authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmwMT")


class Dripping(ThrottledDTPHandler):
    read_limit = int(rate)
    # Small reads, so the limit holds from the first bytes on.
    ac_in_buffer_size = 1024


handler = FTPHandler
handler.authorizer = authorizer
handler.dtp_handler = Dripping
handler.passive_ports = None
server = FTPServer(("127.0.0.1", 0), handler)
port = server.socket.getsockname()[1]
with open(port_file + ".tmp", "w") as f:
    f.write(str(port))
os.rename(port_file + ".tmp", port_file)
server.serve_forever()
