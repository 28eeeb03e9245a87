#!/usr/bin/python3
"""fw_package.py sign <private.pem> <out> <payload-size> <version> [flags]: writes a
firmware package of product 0x1234 with a payload of that size, signed with the private key.
fw_package.py verify <public.pem> <package>: prints "valid" when the package's
signature holds under the public key, else "invalid"."""
import hashlib
import os
import struct
import sys
import time

from cryptography.exceptions import InvalidSignature
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.hazmat.primitives.asymmetric.utils import decode_dss_signature, encode_dss_signature

PREFIX = b"PLC-FW-SIG-V1\0"


def sign(key_file, out, payload_size, version, flags):
    key = serialization.load_pem_private_key(open(key_file, "rb").read(), password=None)
    payload = os.urandom(payload_size)
    header = bytearray(192)
    header[0:8] = b"PLCFW01\0"
    struct.pack_into("<HHII", header, 8, 2, 192, flags, 0x1234)
    header[20:27] = b"FW-TEST"
    struct.pack_into("<IIIIIIq", header, 44, 0x01140114, version, 0, 0x08020000, payload_size, payload_size,
                     int(time.time()))
    struct.pack_into("<HHHH", header, 76, 1, 1, 1, 1)
    header[84:100] = os.urandom(16)
    header[100:132] = hashlib.sha256(payload).digest()
    header[132] = 1
    r, s = decode_dss_signature(key.sign(PREFIX + bytes(header) + payload, ec.ECDSA(hashes.SHA256())))
    open(out, "wb").write(bytes(header) + payload + r.to_bytes(32, "big") + s.to_bytes(32, "big"))


def verify(key_file, package_file):
    key = serialization.load_pem_public_key(open(key_file, "rb").read())
    package = open(package_file, "rb").read()
    cipher_size = struct.unpack_from("<I", package, 64)[0]
    message = PREFIX + package[:192 + cipher_size]
    signature = package[-64:]
    der = encode_dss_signature(int.from_bytes(signature[:32], "big"), int.from_bytes(signature[32:], "big"))
    try:
        key.verify(der, message, ec.ECDSA(hashes.SHA256()))
        print("valid")
    except InvalidSignature:
        print("invalid")


if sys.argv[1] == "sign":
    sign(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5], 0),
         int(sys.argv[6], 0) if len(sys.argv) > 6 else 0x1 | 0x2 | 0x4)
else:
    verify(sys.argv[2], sys.argv[3])
