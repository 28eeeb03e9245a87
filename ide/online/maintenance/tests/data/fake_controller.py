#!/usr/bin/python3
"""fake_controller.py <address> <port> <mac> <password>: a controller answering the
discovery datagrams on <address>:<port>. It prints "ready" once listening and then,
for every datagram it takes, "<sender port> <hex>". Start, stop and factory reset
want the MD5 digest of <password> in the key field (else they answer RET:10; a
factory reset with it answers 5). Each answer is preceded by one the dialog must
ignore: a scan answer with a broken check word, a modify-IP answer naming another
MAC, a result from another port."""
import hashlib
import socket
import struct
import sys

address, port, mac, password = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
digest = hashlib.md5(password.encode()).digest()


def reply(command, body):
    """A reply: header, command echo, length, then the text at byte 8, then the check word."""
    head = bytes([0x22, 0x10]) + struct.pack(">HI", command, len(body)) + body
    return head + struct.pack(">H", (-sum(head)) & 0xFFFF)


def modify_reply(reported_mac, code):
    text = b"MAC:" + reported_mac.encode()
    head = bytes([0x22, 0x10]) + struct.pack(">HI", 2, len(text)) + text + struct.pack(">I", code)
    return head + struct.pack(">H", (-sum(head)) & 0xFFFF)


sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sock.bind((address, port))
forger = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
forger.bind((address, 0))
print("ready", flush=True)
while True:
    data, sender = sock.recvfrom(2048)
    print(sender[1], data.hex(), flush=True)
    command = struct.unpack_from(">H", data, 2)[0]
    key = data[8:24]
    if command == 1:
        text = ("#ID:13440555##plcname:Press#HW:2#MAC:%s#IP:%s#MK:255.255.255.0#GW:%s#SW:1.4#dhcp:Disable#x:y"
                % (mac, sender[0], sender[0])).encode()
        broken = bytearray(reply(1, text))
        broken[-1] ^= 1
        sock.sendto(bytes(broken), sender)
        sock.sendto(reply(1, text), sender)
    elif command == 2:
        sock.sendto(modify_reply("00-00-00-00-00-01", 7), sender)
        sock.sendto(modify_reply(mac, 0), sender)
    elif command in (16, 17, 128):
        forger.sendto(reply(command, b"RET:7"), sender)
        code = 0 if key == digest else 10
        if command == 128 and code == 0:
            code = 5
        sock.sendto(reply(command, b"RET:%d" % code), sender)
