#!/usr/bin/env python3
"""Writes the seed corpus: a few tiny archives that reach the reader's main roads (stored,
deflate, folder, comment, data descriptor, Zip64, prefix, rebuild). Deterministic; the output
is committed under seeds/ and regenerated only when the set changes.
Usage: make_seeds.py FOLDER"""
import io
import os
import struct
import sys
import zipfile


def archive(entries, comment=b'', zip64=False, method=zipfile.ZIP_DEFLATED):
    out = io.BytesIO()
    with zipfile.ZipFile(out, 'w', method) as z:
        z.comment = comment
        for name, data in entries:
            info = zipfile.ZipInfo(name, (2024, 5, 6, 7, 8, 10))
            info.compress_type = method
            info.external_attr = 0x10 if name.endswith('/') else 0x20
            with z.open(info, 'w', force_zip64=zip64) as f:
                f.write(data)
    return out.getvalue()


def main(folder):
    os.makedirs(folder, exist_ok=True)
    text = b'parcelo ' * 40
    seeds = {
        'deflate.zip': archive([('a.txt', text), ('dir/', b''), ('dir/b.txt', b'b\n')]),
        'stored.zip': archive([('s.bin', bytes(range(64)))], method=zipfile.ZIP_STORED),
        'comment.zip': archive([('c.txt', b'c')], comment=b'note PK\x05\x06 end'),
        'zip64.zip': archive([('z.txt', text)], zip64=True),
        'empty.zip': archive([]),
    }
    # A data descriptor, as a streaming writer leaves it (zipfile writes one to a pipe).
    class Pipe(io.RawIOBase):
        def __init__(self):
            self.buf = bytearray()
        def writable(self):
            return True
        def write(self, b):
            self.buf += b
            return len(b)
    pipe = Pipe()
    with zipfile.ZipFile(pipe, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('d.txt', text)
    seeds['descriptor.zip'] = bytes(pipe.buf)
    # Behind a small stub, offsets not adjusted; and with the directory cut off (rebuild).
    seeds['prefixed.exe'] = b'MZ' + bytes(126) + seeds['deflate.zip']
    cut = seeds['deflate.zip']
    seeds['no_directory.zip'] = cut[:cut.index(b'PK\x01\x02')]
    end = seeds['deflate.zip'].rindex(b'PK\x05\x06')
    ffff = bytearray(seeds['deflate.zip'])
    struct.pack_into('<HH', ffff, end + 8, 0xFFFF, 0xFFFF)
    seeds['count_ffff.zip'] = bytes(ffff)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main(sys.argv[1])
