#!/usr/bin/env python3
"""What the desktop-session test checks outside the phone's windows.

probe.py registered PORT USER   exit 0 when the registrar at 127.0.0.1:PORT relays an OPTIONS for
                                USER to a registered phone that answers 200 (1 otherwise); prints
                                the final status code.
probe.py dialed CALL_LOG        prints each dialed call of a stored call log as "number duration".
probe.py saved ACCOUNT_FILE     exit 0 when the stored account is kept for automatic sign-in.
"""
import random
import socket
import struct
import sys
import time


def registered(port, user):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", 0))
    local = sock.getsockname()[1]
    tag = "%08x" % random.getrandbits(32)
    request = (
        f"OPTIONS sip:{user}@127.0.0.1:{port} SIP/2.0\r\n"
        f"Via: SIP/2.0/UDP 127.0.0.1:{local};branch=z9hG4bK{tag};rport\r\n"
        "Max-Forwards: 70\r\n"
        f"From: <sip:probe@127.0.0.1>;tag={tag}\r\n"
        f"To: <sip:{user}@127.0.0.1>\r\n"
        f"Call-ID: {tag}@127.0.0.1\r\n"
        "CSeq: 1 OPTIONS\r\n"
        f"Contact: <sip:probe@127.0.0.1:{local}>\r\n"
        "Content-Length: 0\r\n\r\n"
    ).encode()
    sock.sendto(request, ("127.0.0.1", port))
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        sock.settimeout(max(0.1, deadline - time.monotonic()))
        try:
            reply = sock.recv(65535).decode(errors="replace")
        except socket.timeout:
            break
        status = reply.split(" ", 2)
        if len(status) > 1 and status[1].isdigit() and int(status[1]) >= 200:
            print(status[1])
            return 0 if status[1] == "200" else 1
    print("no answer")
    return 1


def read_records(data):
    """The stored files' records: 32-bit little-endian integers and length-prefixed UTF-16 texts."""
    position = 0

    def integer():
        nonlocal position
        value = struct.unpack_from("<i", data, position)[0]
        position += 4
        return value

    def text():
        nonlocal position
        if data[position:position + 3] != b"\xff\xfe\xff":
            raise ValueError("not a text at %d" % position)
        position += 3
        length = data[position]
        position += 1
        if length == 0xFF:
            length = struct.unpack_from("<H", data, position)[0]
            position += 2
        value = data[position:position + 2 * length].decode("utf-16-le")
        position += 2 * length
        return value

    return integer, text


def dialed(path):
    integer, text = read_records(open(path, "rb").read())
    counts = [integer() for _ in range(3)]
    for _ in range(counts[0]):
        _name, number, _time, duration = text(), text(), text(), text()
        print(number, duration)
    return 0


def saved(path):
    integer, _text = read_records(open(path, "rb").read())
    return 0 if integer() != 0 else 1


def main():
    command = sys.argv[1]
    if command == "registered":
        return registered(int(sys.argv[2]), sys.argv[3])
    if command == "dialed":
        return dialed(sys.argv[2])
    if command == "saved":
        return saved(sys.argv[2])
    raise SystemExit(__doc__)


if __name__ == "__main__":
    sys.exit(main())
