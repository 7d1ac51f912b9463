"""Reads what the install left behind for install_e2e.sh: shell links and exported registry keys.

    inspect.py link FILE.lnk          prints the link's target and working folder, one a line
    inspect.py reg FILE.reg           prints each value of the key as NAME=TYPE:VALUE (a
                                      multi-string value gives one line per string)
Windows texts come out as UTF-8.
"""
import struct
import sys


def link(path):
    data = open(path, "rb").read()
    flags = struct.unpack_from("<I", data, 0x14)[0]
    pos = 0x4C
    if flags & 0x01:  # HasLinkTargetIDList
        pos += 2 + struct.unpack_from("<H", data, pos)[0]
    target = ""
    if flags & 0x02:  # HasLinkInfo
        size, header = struct.unpack_from("<II", data, pos)[:2]
        base = struct.unpack_from("<I", data, pos + 16)[0]
        if header >= 0x24:  # a Unicode form of the path is there too
            unicode_base = struct.unpack_from("<I", data, pos + 28)[0]
            end = data.index(b"\0\0", pos + unicode_base)
            end += (end - (pos + unicode_base)) % 2
            target = data[pos + unicode_base:end].decode("utf-16-le").rstrip("\0")
        else:
            end = data.index(b"\0", pos + base)
            target = data[pos + base:end].decode("cp1251")
        pos += size
    unicode = flags & 0x80
    strings = {}
    for bit, name in ((0x04, "name"), (0x08, "relative"), (0x10, "working"), (0x20, "arguments"),
                      (0x40, "icon")):
        if flags & bit:
            count = struct.unpack_from("<H", data, pos)[0]
            pos += 2
            width = 2 if unicode else 1
            raw = data[pos:pos + count * width]
            strings[name] = raw.decode("utf-16-le" if unicode else "cp1251").rstrip("\0")
            pos += count * width
    print(target)
    print(strings.get("working", ""))


def reg(path):
    text = open(path, "rb").read().decode("utf-16")
    logical = text.replace("\\\r\n  ", "").replace("\\\n  ", "")
    for line in logical.splitlines():
        if not line.startswith('"'):
            continue
        name, value = line.split("=", 1)
        name = name[1:-1]
        if value.startswith('"'):
            print(f"{name}=sz:" + value[1:-1].replace('\\"', '"').replace("\\\\", "\\"))
        elif value.startswith("dword:"):
            print(f"{name}=dword:{int(value[6:], 16)}")
        elif value.startswith("hex(7):"):
            raw = bytes(int(b, 16) for b in value[7:].split(",") if b)
            for item in raw.decode("utf-16-le").split("\0"):
                if item:
                    print(f"{name}=multi:{item}")
        else:
            print(f"{name}=other:{value}")


if __name__ == "__main__":
    {"link": link, "reg": reg}[sys.argv[1]](sys.argv[2])
