#!/usr/bin/env python3
"""Makes setup programs for the reader tests: a small PE32 program followed by a ZIP archive
whose offsets count from the archive's own start, once unsigned and once signed with
Authenticode by osslsigncode with a self-signed certificate made by openssl.

Two pairs are made, so that the certificate table follows the archive directly ("aligned",
the archive ends on a multiple of 8) and after zero bytes of alignment padding ("padded").

Usage: make_signed_setups.py OUTDIR   (writes aligned.exe, aligned_signed.exe, padded.exe,
padded_signed.exe; fails when a tool fails or the signature does not verify)
"""
import io
import os
import struct
import subprocess
import sys
import zipfile


def program():
    """A PE32 GUI program of one section whose code is a single return instruction."""
    dos = bytearray(64)
    dos[0:2] = b"MZ"
    struct.pack_into("<I", dos, 0x3C, 64)
    coff = struct.pack("<HHIIIHH", 0x14C, 1, 0, 0, 0, 224, 0x0102)
    opt = bytearray(224)
    struct.pack_into("<HBB", opt, 0, 0x10B, 1, 0)
    struct.pack_into("<I", opt, 4, 0x200)  # size of code
    struct.pack_into("<II", opt, 16, 0x1000, 0x1000)  # entry point, base of code
    struct.pack_into("<I", opt, 28, 0x400000)  # image base
    struct.pack_into("<II", opt, 32, 0x1000, 0x200)  # section and file alignment
    struct.pack_into("<HH", opt, 40, 4, 0)  # operating system version
    struct.pack_into("<HH", opt, 48, 4, 0)  # subsystem version
    struct.pack_into("<II", opt, 56, 0x2000, 0x200)  # size of image, size of headers
    struct.pack_into("<H", opt, 68, 2)  # subsystem: GUI
    struct.pack_into("<IIII", opt, 72, 0x100000, 0x1000, 0x100000, 0x1000)
    struct.pack_into("<I", opt, 92, 16)  # number of data directories
    section = struct.pack("<8sIIIIIIHHI", b".text", 0x200, 0x1000, 0x200, 0x200, 0, 0, 0, 0,
                          0x60000020)
    headers = bytes(dos) + b"PE\0\0" + coff + bytes(opt) + section
    return headers.ljust(0x200, b"\0") + b"\xC3".ljust(0x200, b"\0")


def archive(comment):
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("parcelo.ini", "Test program\r\n0\r\n\r\n\r\n\r\n\r\nA test setup\r\n")
        z.writestr("docs/", "")
        z.writestr("docs/readme.txt", "read me, " * 400)
        z.writestr("empty.txt", "")
        z.comment = comment
    return data.getvalue()


def setup(remainder):
    """Program and archive, the archive's comment grown until the length modulo 8 is
    `remainder`."""
    stub = program()
    for extra in range(8):
        image = stub + archive(b"setup" + b"!" * extra)
        if len(image) % 8 == remainder:
            return image
    raise RuntimeError("no comment length gives that remainder")


def run(*command):
    """Runs a tool quietly; its output is shown only when it fails."""
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if result.returncode != 0:
        sys.stderr.write(result.stdout.decode(errors="replace"))
        raise SystemExit("%s failed with status %d" % (command[0], result.returncode))


def main(outdir):
    os.makedirs(outdir, exist_ok=True)
    key = os.path.join(outdir, "key.pem")
    cert = os.path.join(outdir, "cert.pem")
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out",
        cert, "-days", "3650", "-subj", "/CN=Parcelo test signer")
    for name, remainder in (("aligned", 0), ("padded", 3)):
        unsigned = os.path.join(outdir, name + ".exe")
        signed = os.path.join(outdir, name + "_signed.exe")
        with open(unsigned, "wb") as f:
            f.write(setup(remainder))
        if os.path.exists(signed):
            os.remove(signed)
        run("osslsigncode", "sign", "-certs", cert, "-key", key, "-in", unsigned, "-out", signed)
        run("osslsigncode", "verify", "-CAfile", cert, signed)


if __name__ == "__main__":
    main(sys.argv[1])
