#!/usr/bin/env python3
"""Archives and damage that the command-line tools cannot make.

  make_archive.py zip64 ARCHIVE SRC...      forced Zip64 entries and an archive comment that
                                            holds the end-record signature PK\\x05\\x06
  make_archive.py traversal ARCHIVE ABS     entries whose names leave the destination folder
                                            (ABS: an absolute path to try), plus one good entry
  make_archive.py prefix FILE               300000 bytes that start like an executable (fixed seed)
  make_archive.py truncate-dir ARCHIVE      cuts the file in the middle of the central directory
  make_archive.py adjust FILE PREFIX        makes the offsets of the archive behind PREFIX bytes
                                            count from the file's start (zip -A for archives
                                            that zip -A refuses: Zip64 ones)
  make_archive.py count-ffff ARCHIVE        sets the end record's entry counts to 0xFFFF
  make_archive.py flip-data ARCHIVE NAME    damages one byte of entry NAME's data
  make_archive.py count ARCHIVE N           sets the end record's entry counts to N
  make_archive.py cut-comment ARCHIVE       three entries and a comment holding a local header
                                            of FILE.TXT, the file cut inside the comment
  make_archive.py size-missing ARCHIVE      an entry whose uncompressed size is marked as in a
                                            Zip64 block that is not there, and a good one
  make_archive.py locator-name ARCHIVE      a last entry whose name ends in a Zip64 locator
  make_archive.py empty-stray ARCHIVE       an empty archive, stray bytes after its comment
  make_archive.py hosts ARCHIVE             a Unix file of mode 0100775 with 0xFF in the DOS
                                            byte, a folder known only by its DOS attribute,
                                            and a name with the UTF-8 flag
  make_archive.py unsupported ARCHIVE       an entry flagged encrypted, one of bzip2 (12), one
                                            of LZMA (14), and a plain one
  make_archive.py spanned ARCHIVE           a piece of a spanned set (end record on disk 1)
"""
import os
import random
import struct
import sys
import zipfile


def end_record_offset(data):
    """The end record whose comment reaches exactly to the end of the file."""
    at = data.rindex(b'PK\x05\x06')
    while not (len(data) - at >= 22 and
               at + 22 + struct.unpack('<H', data[at + 20:at + 22])[0] == len(data)):
        at = data.rindex(b'PK\x05\x06', 0, at)
    return at


def add_to(data, fmt, at, shift):
    struct.pack_into(fmt, data, at, struct.unpack_from(fmt, data, at)[0] + shift)


def zip64(path, sources):
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as archive:
        archive.comment = b'comment with PK\x05\x06 inside, and more PK\x05\x06'
        for src in sources:
            info = zipfile.ZipInfo.from_file(src, os.path.basename(src))
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(src, 'rb') as data, archive.open(info, 'w', force_zip64=True) as out:
                out.write(data.read())


def traversal(path, absolute):
    with zipfile.ZipFile(path, 'w') as archive:
        for name in ['../evil.txt', 'sub/../../evil2.txt', 'a\\..\\..\\evil3.txt',
                     'c:/evil4.txt', absolute]:
            info = zipfile.ZipInfo('good.txt')
            info.filename = name  # ZipInfo would rewrite separators; keep the name as given
            archive.writestr(info, b'must not escape\n')
        archive.writestr('good.txt', b'inside\n')


def prefix(path):
    rng = random.Random(300000)
    body = bytearray(rng.getrandbits(8) for _ in range(300000 - 64))
    head = b'MZ' + bytes(58) + struct.pack('<I', 64)
    with open(path, 'wb') as out:
        out.write(head + bytes(body))


def adjust(path, shift):
    data = bytearray(open(path, 'rb').read())
    end = end_record_offset(data)
    count, _, directory = struct.unpack_from('<HII', data, end + 10)
    if directory != 0xFFFFFFFF:
        add_to(data, '<I', end + 16, shift)
        directory += shift
    locator = end - 20
    if data[locator:locator + 4] == b'PK\x06\x07':
        add_to(data, '<Q', locator + 8, shift)
        zip64_end = struct.unpack_from('<Q', data, locator + 8)[0]
        count = struct.unpack_from('<Q', data, zip64_end + 32)[0]
        add_to(data, '<Q', zip64_end + 48, shift)
        directory = struct.unpack_from('<Q', data, zip64_end + 48)[0]
    at = directory
    for _ in range(count):
        csize, usize, n, e, c = struct.unpack_from('<IIHHH', data, at + 20)
        if struct.unpack_from('<I', data, at + 42)[0] != 0xFFFFFFFF:
            add_to(data, '<I', at + 42, shift)
        else:  # the offset is in the Zip64 block, after the sizes that are there
            extra = at + 46 + n
            while extra < at + 46 + n + e:
                block, size = struct.unpack_from('<HH', data, extra)
                if block == 1:
                    skip = 8 * ((usize == 0xFFFFFFFF) + (csize == 0xFFFFFFFF))
                    add_to(data, '<Q', extra + 4 + skip, shift)
                extra += 4 + size
        at += 46 + n + e + c
    open(path, 'wb').write(data)


def truncate_dir(path):
    data = open(path, 'rb').read()
    end = end_record_offset(data)
    size, offset = struct.unpack('<II', data[end + 12:end + 20])
    open(path, 'wb').write(data[:offset + size // 2])


def count_ffff(path):
    data = bytearray(open(path, 'rb').read())
    end = end_record_offset(data)
    data[end + 8:end + 12] = b'\xff\xff\xff\xff'
    open(path, 'wb').write(data)


def flip_data(path, name):
    with zipfile.ZipFile(path) as archive:
        info = archive.getinfo(name)
    data = bytearray(open(path, 'rb').read())
    name_len, extra_len = struct.unpack('<HH', data[info.header_offset + 26:info.header_offset + 30])
    start = info.header_offset + 30 + name_len + extra_len
    data[start + info.compress_size // 2] ^= 0xFF
    open(path, 'wb').write(data)


def count(path, n):
    data = bytearray(open(path, 'rb').read())
    end = end_record_offset(data)
    struct.pack_into('<HH', data, end + 8, n, n)
    open(path, 'wb').write(data)


def local_header(name, content):
    return (struct.pack('<IHHHHHIIIHH', 0x04034B50, 20, 0, 0, 0x6DAF, 0x58B1,
                        zipfile.crc32(content), len(content), len(content), len(name), 0) +
            name + content)


def cut_comment(path):
    with zipfile.ZipFile(path, 'w') as archive:
        for name in ['file.txt', 'b.txt', 'c.txt']:
            archive.writestr(name, name.encode() * 10)
        archive.comment = local_header(b'FILE.TXT', b'evil') + b' and the rest of the comment'
    data = open(path, 'rb').read()
    open(path, 'wb').write(data[:-10])


def size_missing(path):
    with zipfile.ZipFile(path, 'w') as archive:
        archive.writestr('big.bin', b'small')
        archive.writestr('ok.txt', b'fine')
    data = bytearray(open(path, 'rb').read())
    central = data.index(b'PK\x01\x02')
    struct.pack_into('<I', data, central + 24, 0xFFFFFFFF)  # marked, and no Zip64 block
    open(path, 'wb').write(data)


def locator_name(path):
    with zipfile.ZipFile(path, 'w') as archive:
        archive.writestr('a.txt', b'alpha')
        archive.writestr('zPK\x06\x07' + 'q' * 16, b'omega')


def empty_stray(path):
    with zipfile.ZipFile(path, 'w') as archive:
        archive.comment = b'empty'
    with open(path, 'ab') as out:
        out.write(b'stray bytes')


def hosts(path):
    with zipfile.ZipFile(path, 'w') as archive:
        unix = zipfile.ZipInfo('tool.sh', (2024, 5, 17, 13, 45, 30))
        unix.create_system = 3
        unix.external_attr = (0o100775 << 16) | 0xFF
        archive.writestr(unix, b'#!/bin/sh\n')
        folder = zipfile.ZipInfo('dosfolder', (2024, 5, 17, 13, 45, 30))
        folder.create_system = 0
        folder.external_attr = 0x10
        archive.writestr(folder, b'')
        archive.writestr('\u4e16\u754c.txt', b'world')  # zipfile sets the UTF-8 flag


def unsupported(path):
    with zipfile.ZipFile(path, 'w') as archive:
        archive.writestr('locked.txt', b'not really encrypted')
        archive.writestr('b.txt', b'bzip2 data' * 10, zipfile.ZIP_BZIP2)
        archive.writestr('l.txt', b'lzma data' * 10, zipfile.ZIP_LZMA)
        archive.writestr('plain.txt', b'plain')
    # zipfile clears the encryption flag it is given: it is set in both headers afterwards.
    data = bytearray(open(path, 'rb').read())
    data[6] |= 1  # the first local header's flags
    central = data.index(b'PK\x01\x02')
    data[central + 8] |= 1
    open(path, 'wb').write(data)


def spanned(path):
    with zipfile.ZipFile(path, 'w') as archive:
        archive.writestr('a.txt', b'alpha')
    data = bytearray(open(path, 'rb').read())
    end = end_record_offset(data)
    struct.pack_into('<HH', data, end + 4, 1, 1)
    open(path, 'wb').write(data)


if __name__ == '__main__':
    command, path = sys.argv[1], sys.argv[2]
    if command == 'zip64':
        zip64(path, sys.argv[3:])
    elif command == 'traversal':
        traversal(path, sys.argv[3])
    elif command == 'prefix':
        prefix(path)
    elif command == 'adjust':
        adjust(path, os.path.getsize(sys.argv[3]))
    elif command == 'truncate-dir':
        truncate_dir(path)
    elif command == 'count-ffff':
        count_ffff(path)
    elif command == 'flip-data':
        flip_data(path, sys.argv[3])
    elif command == 'count':
        count(path, int(sys.argv[3]))
    else:
        {'cut-comment': cut_comment, 'size-missing': size_missing, 'locator-name': locator_name,
         'empty-stray': empty_stray, 'hosts': hosts, 'unsupported': unsupported,
         'spanned': spanned}[command](path)
