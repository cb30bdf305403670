# The MariaDB wire format as the test peers speak it: packets, the server's greeting offering
# mysql_native_password, and the client's packets read whole.
import struct

CAPS = (0x1 | 0x2 | 0x4 | 0x8 | 0x200 | 0x2000 | 0x8000 | 0x10000 | 0x20000 | 0x40000
        | 0x80000 | 0x100000 | 0x200000)

GREETING = (b"\x0a" + b"5.5.5-10.11.0-peer\x00" + struct.pack("<I", 7) + b"abcdefgh"
            + b"\x00" + struct.pack("<H", CAPS & 0xFFFF) + b"\x08"
            + struct.pack("<H", 2) + struct.pack("<H", CAPS >> 16) + bytes([21])
            + b"\x00" * 10 + b"ijklmnopqrst\x00" + b"mysql_native_password\x00")


def packet(seq, payload):
    return struct.pack("<I", len(payload))[:3] + bytes([seq]) + payload


def read_packet(conn, record=None):
    """The next packet's sequence number and body; (None, None) when the client has gone.
    With `record`, the packet's bytes are written to it as they came."""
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
    if record is not None:
        record.write(head + body)
        record.flush()
    return head[3], body
