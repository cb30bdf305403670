#!/usr/bin/python3
# A MariaDB peer on 127.0.0.1 that goes silent, drips or floods, for the tests of the close
# request and of the statement limits. In mode "silent" it accepts and never greets; in mode
# "login" it greets, accepts any login and then reads the first command and answers nothing;
# in mode "drip" it answers the first command after the login with one byte a second, without
# end; in mode "flood" it answers the commands as a server does and gives every executed
# statement a result of one text column whose rows never end. Each connection is held open
# until the client closes it. The port is written to PORT_FILE once it listens; one line per
# connection goes to EVENTS_FILE when it has gone silent ("silent" or "stalled <command
# byte>"), starts dripping ("drip <command byte>") or flooding ("flood").
#
#   stalling_mariadb_peer.py PORT_FILE EVENTS_FILE MODE
import os
import socket
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mariadb_wire import GREETING, packet, read_packet  # noqa: E402
import struct  # noqa: E402
import time  # noqa: E402

port_file, events_file, mode = sys.argv[1:4]

lock = threading.Lock()


def event(text):
    with lock, open(events_file, "a") as f:
        f.write(text + "\n")


def hold(conn):
    # Nothing more is sent; whatever comes is read until the client goes.
    while conn.recv(4096):
        pass


OK = b"\x00\x00\x00\x02\x00\x00\x00"
EOF_PACKET = b"\xfe\x00\x00\x02\x00"


def lenenc(data):
    return bytes([len(data)]) + data


def column(name):
    return (lenenc(b"def") + lenenc(b"pool") + lenenc(b"t") + lenenc(b"t") + lenenc(name)
            + lenenc(name) + b"\x0c" + struct.pack("<HIBHB", 8, 255, 0xFD, 0, 0) + b"\x00\x00")


def drip(conn, seq, body):
    # A packet that announces 1000 bytes and gets one a second.
    event("drip %d" % body[0])
    conn.sendall(struct.pack("<I", 1000)[:3] + bytes([seq + 1]))
    while True:
        time.sleep(1)
        conn.sendall(b"\x00")


def flood(conn, seq, body):
    statements = 0
    while seq is not None:
        command = body[0]
        if command == 0x01:  # quit
            return
        if command == 0x16:  # prepare: one text column, a parameter per "?"
            statements += 1
            params = body[1:].count(b"?")
            out = [struct.pack("<BIHHBH", 0, statements, 1, params, 0, 0)]
            if params:
                out += [column(b"p")] * params + [EOF_PACKET]
            out += [column(b"numracc"), EOF_PACKET]
            conn.sendall(b"".join(packet(seq + 1 + i, p) for i, p in enumerate(out)))
        elif command == 0x17:  # execute: rows without end
            event("flood")
            head = [b"\x01", column(b"numracc"), EOF_PACKET]
            conn.sendall(b"".join(packet(seq + 1 + i, p) for i, p in enumerate(head)))
            first = seq + 1 + len(head)
            row = b"\x00\x00" + lenenc(b"12345678901")
            chunk = b"".join(packet((first + i) % 256, row) for i in range(256))
            while True:
                conn.sendall(chunk)
        elif command != 0x19:  # every other command but a statement's close: OK
            conn.sendall(packet(seq + 1, OK))
        seq, body = read_packet(conn)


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
        conn.sendall(packet(seq + 1, OK))
        seq, body = read_packet(conn)
        if seq is None:
            return
        if mode == "drip":
            drip(conn, seq, body)
        if mode == "flood":
            flood(conn, seq, body)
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
