#!/usr/bin/env python3
"""Writes the inflate fuzz target's seeds: raw deflate streams of each block kind (stored,
fixed, dynamic, far matches, several blocks) and a cut and a damaged one, each behind the byte
that picks how the decoder is fed. Deterministic; the output is committed under inflate_seeds/.
Usage: make_inflate_seeds.py FOLDER"""
import os
import random
import sys
import zlib


def raw(data, level=6, strategy=zlib.Z_DEFAULT_STRATEGY):
    c = zlib.compressobj(level, zlib.DEFLATED, -15, 8, strategy)
    return c.compress(data) + c.flush()


def main(folder):
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(5)
    text = b' '.join(rng.choice([b'setup', b'archive', b'folder', b'program']) for _ in range(400))
    noise = bytes(rng.randrange(256) for _ in range(3000))
    far = noise * 12 + text
    blocks = zlib.compressobj(6, zlib.DEFLATED, -15)
    several = blocks.compress(text) + blocks.flush(zlib.Z_FULL_FLUSH) + blocks.compress(noise)
    several += blocks.flush()
    seeds = {
        'stored': b'\x05' + raw(text, 0),
        'fixed': b'\x12' + raw(text, 6, zlib.Z_FIXED),
        'dynamic': b'\x00' + raw(text, 9),
        'far': b'\x34' + raw(far, 9),
        'runs': b'\x21' + raw(b'a' * 5000 + b'b' * 300, 6, zlib.Z_RLE),
        'several_blocks': b'\x13' + several,
        'cut': b'\x02' + raw(text, 9)[:200],
        'damaged': b'\x41' + raw(text, 9)[:30] + b'\xff\xff' + raw(text, 9)[32:],
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main(sys.argv[1])
