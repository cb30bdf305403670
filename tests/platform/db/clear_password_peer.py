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

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from mariadb_wire import GREETING, packet, read_packet  # noqa: E402

port_file, record_file = sys.argv[1:3]


def serve(conn):
    with open(record_file, "ab") as record:
        conn.sendall(packet(0, GREETING))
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
