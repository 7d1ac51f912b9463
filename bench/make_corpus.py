#!/usr/bin/env python3
"""The extraction benchmark's corpus, the same bytes on every machine (fixed seed).

  make_corpus.py corpus FOLDER   about 150 MB in 1500 files (text, structured binary and
                                 already-compressed data) plus 20000 small files
  make_corpus.py mixed FOLDER    the 1500 files alone (the same bytes)
  make_corpus.py big FILE        a 1 GiB file of text for the peak-memory measurement
  make_corpus.py manifest ZIP    one line per entry for inflate_floor: data offset, method,
                                 compressed size, uncompressed size
"""
import os
import random
import struct
import sys
import zipfile
import zlib

WORDS = ('archive entry deflate stub installer folder program setup profile window shortcut '
         'uninstall register extract compress directory record offset signature header').split()


def text(rng, size):
    out = []
    total = 0
    while total < size:
        line = ' '.join(rng.choice(WORDS) for _ in range(rng.randint(4, 14))) + '\n'
        out.append(line)
        total += len(line)
    return ''.join(out).encode()[:size]


def binary(rng, size):
    # Records with small, drifting fields: compresses like program data, not like noise.
    out = bytearray()
    value = 0
    while len(out) < size:
        value = (value + rng.randint(-3, 5)) & 0xFFFFFFFF
        out += struct.pack('<IHHd', value, rng.randint(0, 15), len(out) & 0xFFFF, value / 7.0)
    return bytes(out[:size])


def compressed(rng, size):
    return zlib.compress(rng.randbytes(size // 2) + text(rng, size), 9)[:size]


def mixed(folder, rng=None):
    rng = rng or random.Random(20260613)
    makers = [('text', text, '.txt'), ('bin', binary, '.dat'), ('packed', compressed, '.gz')]
    for i in range(1500):
        kind, make, ext = makers[i % 3]
        sub = os.path.join(folder, kind, '%02d' % (i % 30))
        os.makedirs(sub, exist_ok=True)
        size = rng.randint(20000, 180000)
        with open(os.path.join(sub, 'f%04d%s' % (i, ext)), 'wb') as f:
            f.write(make(rng, size))
    return rng


def corpus(folder):
    rng = mixed(folder)
    for i in range(20000):
        sub = os.path.join(folder, 'small', '%03d' % (i % 200))
        os.makedirs(sub, exist_ok=True)
        with open(os.path.join(sub, 's%05d.txt' % i), 'wb') as f:
            f.write(text(rng, rng.randint(10, 2000)))


def big(path):
    block = text(random.Random(1), 1 << 20)
    with open(path, 'wb') as f:
        for _ in range(1024):
            f.write(block)


def manifest(path):
    with zipfile.ZipFile(path) as z, open(path, 'rb') as raw:
        for info in z.infolist():
            if info.filename.endswith('/'):
                continue
            raw.seek(info.header_offset + 26)
            name_len, extra_len = struct.unpack('<HH', raw.read(4))
            start = info.header_offset + 30 + name_len + extra_len
            print(start, info.compress_type, info.compress_size, info.file_size)


if __name__ == '__main__':
    {'corpus': corpus, 'mixed': mixed, 'big': big, 'manifest': manifest}[sys.argv[1]](sys.argv[2])
