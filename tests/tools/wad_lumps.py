#!/usr/bin/python3
"""Lists a WAD for the tests, read independently of ZEB's own code.

First line: kind, record count, directory offset, file length.
Then one line per directory record: name, size, offset, SHA-1 of the data.
Exits 1 when a record with data lies outside the file.
"""
import hashlib
import struct
import sys

data = open(sys.argv[1], "rb").read()
kind, count, offset = struct.unpack_from("<4sii", data, 0)
print(kind.decode("latin-1"), count, offset, len(data))
status = 0
for i in range(count):
    lump_offset, size, name = struct.unpack_from("<ii8s", data, offset + 16 * i)
    name = name.split(b"\0", 1)[0].decode("latin-1")
    if size > 0 and (lump_offset < 0 or lump_offset + size > len(data)):
        status = 1
        digest = "outside"
    else:
        digest = hashlib.sha1(data[lump_offset:lump_offset + size] if size > 0 else b"").hexdigest()
    print(name, size, lump_offset, digest)
sys.exit(status)
