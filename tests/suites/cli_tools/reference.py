#!/usr/bin/env python3
"""Python's own reading of a ZIP archive, the reference that parcelo-cli is compared with.

  reference.py list ARCHIVE [FIELDS]   the listing in parcelo-cli's format; FIELDS is a
                                       comma-separated list of columns to keep (1-based)
  reference.py extract ARCHIVE DEST    extracts every entry below DEST
Names without the UTF-8 flag are read as OEM code page 866 text (the engine's default).
"""
import io
import struct
import sys
import zipfile


def open_archive(path):
    """zipfile takes the last end-record signature in the file for the end record, so an
    archive comment that holds the signature defeats it. The true end record is the one whose
    comment length reaches exactly to the end of the file; without the comment zipfile reads
    the archive as it is."""
    data = open(path, 'rb').read()
    at = data.rfind(b'PK\x05\x06')
    while at >= 0 and not (len(data) - at >= 22 and
                        at + 22 + struct.unpack('<H', data[at + 20:at + 22])[0] == len(data)):
        at = data.rfind(b'PK\x05\x06', 0, at)
    if at >= 0:
        data = data[:at + 20] + b'\0\0'
    return zipfile.ZipFile(io.BytesIO(data), metadata_encoding='cp866')


def listing(path, fields):
    with open_archive(path) as archive:
        for info in archive.infolist():
            y, mo, d, h, mi, s = info.date_time
            row = [str(info.compress_type), str(info.compress_size), str(info.file_size),
                   '%08x' % info.CRC, '%04d-%02d-%02d %02d:%02d:%02d' % (y, mo, d, h, mi, s),
                   '%08x' % info.external_attr, info.filename]
            if fields:
                row = [row[int(f) - 1] for f in fields.split(',')]
            print('\t'.join(row))


def extract(path, dest):
    with open_archive(path) as archive:
        archive.extractall(dest)


if __name__ == '__main__':
    if sys.argv[1] == 'list':
        listing(sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else '')
    else:
        extract(sys.argv[2], sys.argv[3])
