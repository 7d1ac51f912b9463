#!/usr/bin/env python3
"""The raw header fields of a ZIP archive, read with struct alone (no zipfile decoding), for
checking what a writer put into every field.

  zip_fields.py entries ARCHIVE   one line per central directory entry, in directory order:
                                  name (code page 866 text), name bytes in hex, then the
                                  central header's made-by, needed, flags, method, external
                                  attributes, extra length and local header offset, and the
                                  local header's needed, flags, method and extra length
  zip_fields.py end ARCHIVE       the end record: entries, directory offset and size,
                                  whether Zip64 end records are present
"""
import struct
import sys


def end_record(data):
    """The end record whose comment reaches exactly to the end of the file, and its offset."""
    at = data.rfind(b'PK\x05\x06')
    while at >= 0 and not (len(data) - at >= 22 and
                           at + 22 + struct.unpack_from('<H', data, at + 20)[0] == len(data)):
        at = data.rfind(b'PK\x05\x06', 0, at)
    if at < 0:
        sys.exit('no end record')
    return at, struct.unpack_from('<4sHHHHIIH', data, at)


def entries(data):
    at, end = end_record(data)
    count, size, offset = end[4], end[5], end[6]
    # The directory lies right in front of the end record (and of Zip64 records, if any).
    zip64 = at >= 20 and data[at - 20:at - 16] == b'PK\x06\x07'
    pos = at - (76 if zip64 else 0) - size
    for _ in range(count):
        (sig, made, need, flags, method, _time, _date, _crc, _csize, _usize, nlen, xlen, clen,
         _disk, _iattr, eattr, local) = struct.unpack_from('<4sHHHHHHIIIHHHHHII', data, pos)
        assert sig == b'PK\x01\x02', 'central header signature at %d' % pos
        name = data[pos + 46:pos + 46 + nlen]
        (lsig, lneed, lflags, lmethod) = struct.unpack_from('<4sHHH', data, local)
        assert lsig == b'PK\x03\x04', 'local header signature at %d (%s)' % (local, name)
        lxlen = struct.unpack_from('<H', data, local + 28)[0]
        print('%s\t%s\tmade=%04x\tneed=%04x\tflags=%04x\tmethod=%d\tattr=%08x\textra=%d\t'
              'offset=%d\tlneed=%04x\tlflags=%04x\tlmethod=%d\tlextra=%d' %
              (name.decode('cp866'), name.hex(), made, need, flags, method, eattr, xlen, local,
               lneed, lflags, lmethod, lxlen))
        pos += 46 + nlen + xlen + clen


def end(data):
    at, record = end_record(data)
    zip64 = at >= 20 and data[at - 20:at - 16] == b'PK\x06\x07'
    print('entries=%d dir=%d size=%d zip64=%d' % (record[4], record[6], record[5], zip64))


if __name__ == '__main__':
    command, path = sys.argv[1:3]
    data = open(path, 'rb').read()
    {'entries': entries, 'end': end}[command](data)
