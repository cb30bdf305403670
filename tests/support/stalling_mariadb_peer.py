#!/usr/bin/python3
# A MariaDB peer on 127.0.0.1 that goes silent, for the tests of the close request. In mode
# "silent" it accepts and never greets; in mode "login" it greets, accepts any login and then
# reads the first command and answers nothing. Each connection is held open until the client
# closes it. The port is written to PORT_FILE once it listens; one line per connection goes
# to EVENTS_FILE when it has gone silent ("silent" or "stalled <command byte>").
#
#   stalling_mariadb_peer.py PORT_FILE EVENTS_FILE MODE
import os
import socket
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mariadb_wire import GREETING, packet, read_packet  # noqa: E402

port_file, events_file, mode = sys.argv[1:4]

lock = threading.Lock()


def event(text):
    with lock, open(events_file, "a") as f:
        f.write(text + "\n")


def hold(conn):
    # Nothing more is sent; whatever comes is read until the client goes.
    while conn.recv(4096):
        pass


def serve(conn):
    try:
        if mode == "silent":
            event("silent")
            hold(conn)
            return
        conn.sendall(packet(0, GREETING))
        seq, _ = read_packet(conn)
        if seq is None:
            return
        conn.sendall(packet(seq + 1, b"\x00\x00\x00\x02\x00\x00\x00"))
        seq, body = read_packet(conn)
        if seq is None:
            return
        event("stalled %d" % body[0])
        hold(conn)
    except OSError:
        pass
    finally:
        conn.close()


def main():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    with open(port_file + ".part", "w") as f:
        f.write(str(listener.getsockname()[1]))
    os.rename(port_file + ".part", port_file)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn,), daemon=True).start()


main()
