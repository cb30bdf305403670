#!/usr/bin/python3
# A hostile MariaDB peer on 127.0.0.1 for tests: it greets with mysql_native_password, then
# answers every login with an authentication switch to mysql_clear_password and writes every
# byte the client sends into RECORD_FILE. The port is written to PORT_FILE once it listens.
#
#   clear_password_peer.py PORT_FILE RECORD_FILE
import os
import socket
import struct
import sys

port_file, record_file = sys.argv[1:3]

CAPS = (0x1 | 0x2 | 0x4 | 0x8 | 0x200 | 0x2000 | 0x8000 | 0x10000 | 0x20000 | 0x40000
        | 0x80000 | 0x100000 | 0x200000)


def packet(seq, payload):
    return struct.pack("<I", len(payload))[:3] + bytes([seq]) + payload


def read_packet(conn, record):
    head = b""
    while len(head) < 4:
        got = conn.recv(4 - len(head))
        if not got:
            return None, None
        head += got
    size = head[0] | head[1] << 8 | head[2] << 16
    body = b""
    while len(body) < size:
        got = conn.recv(size - len(body))
        if not got:
            break
        body += got
    record.write(head + body)
    record.flush()
    return head[3], body


def serve(conn):
    with open(record_file, "ab") as record:
        greeting = (b"\x0a" + b"5.5.5-10.11.0-peer\x00" + struct.pack("<I", 7) + b"abcdefgh"
                    + b"\x00" + struct.pack("<H", CAPS & 0xFFFF) + b"\x08"
                    + struct.pack("<H", 2) + struct.pack("<H", CAPS >> 16) + bytes([21])
                    + b"\x00" * 10 + b"ijklmnopqrst\x00" + b"mysql_native_password\x00")
        conn.sendall(packet(0, greeting))
        seq, _ = read_packet(conn, record)
        if seq is None:
            return
        conn.sendall(packet(seq + 1, b"\xfe" + b"mysql_clear_password\x00"))
        seq, _ = read_packet(conn, record)
        if seq is None:
            return
        # Whatever came: access denied.
        conn.sendall(packet(seq + 1, b"\xff" + struct.pack("<H", 1045) + b"#28000denied"))


def main():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(4)
    with open(port_file + ".part", "w") as f:
        f.write(str(listener.getsockname()[1]))
    os.rename(port_file + ".part", port_file)
    while True:
        conn, _ = listener.accept()
        conn.settimeout(30)
        try:
            serve(conn)
        except OSError:
            pass
        finally:
            conn.close()


main()
