#!/usr/bin/env python3
"""Damaged-input survey of the command-line converter.

For each format the converter reads, intact seed files (made here with
ImageMagick, netpbm and libtiff tools, plus the fuzz seeds of fuzz/corpus)
are mutated a few hundred times: bit flips, truncations, header fields set
to extreme values, broken checksums, duplicated chunks, inserted bytes. Each mutated file is converted to PNG
by the converter (`pixvane -c save-as-png.actions file folder`) and decoded
by ImageMagick (`/usr/bin/convert`), in parallel (xargs -P). Every file is
classified:

  refused   the converter exited non-zero and wrote nothing
  reported  the converter exited 1, wrote an "error:" line and a picture
  equal     exit 0, and the picture is ImageMagick's (exact for lossless
            formats, within a small tolerance for lossy ones)
  SILENT    exit 0 while ImageMagick refuses the file or warns that it is
            damaged (silent-damaged), or whose pixels differ from
            ImageMagick's (silent-differs)
  CRASH     the converter died of a signal or ran past the time limit

plus, for information, how many refused or reported files ImageMagick read
without any complaint ("strict": possibly too strict a reader).

Usage:
  tools/damage-survey/survey.py [--pixvane build/pixvane] [--work DIR]
      [--count 160] [--jobs 6] [--formats bmp,png,...] [--seed 1]
      [--keep]

The work folder (default /tmp/damage-survey) receives seeds/, mutants/, the
per-file results (results.jsonl) and table.txt. Only Debian's python3,
ImageMagick, netpbm, libtiff-tools and the other tools the README names are
used.
"""

import argparse
import json
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.abspath(os.path.join(HERE, "..", ".."))
CONVERT = "/usr/bin/convert"
# One thread per ImageMagick run: the survey runs several at once.
os.environ.setdefault("MAGICK_THREAD_LIMIT", "1")
os.environ.setdefault("OMP_NUM_THREADS", "1")
TIMEOUT = 30  # seconds per decode

# format: (extension, lossy)
FORMATS = {
    "bmp": ("bmp", False),
    "png": ("png", False),
    "jng": ("jng", True),
    "gif": ("gif", False),
    "jpeg": ("jpg", True),
    "tiff": ("tif", False),
    "tga": ("tga", False),
    "psd": ("psd", False),
    "sgi": ("sgi", False),
    "pict": ("pict", False),
    "jp2": ("jp2", True),
    "webp": ("webp", True),
    "exr": ("exr", True),
    "pcd": ("pcd", True),
    "fax": ("g3", False),
    "heic": ("heic", True),
    "avif": ("avif", True),
    "jxl": ("jxl", True),
    "icns": ("icns", False),
    "psion": ("pic", False),
    "mbm": ("mbm", False),
    "psp": ("psp", False),
    "riff": ("rif", False),
    "bmprel": (None, False),
    "faxfiles": (None, False),
    "ppmplain": ("ppm", False),
    "pgmplain": ("pgm", False),
    "pcx": ("pcx", False),
    "xpm": ("xpm", False),
    "dicom": ("dcm", False),
    "wmf": (None, False),
    "ico": ("ico", False),
    "cur": ("cur", False),
    "sun": ("ras", False),
    "iff": ("iff", False),
    "xwd": ("xwd", False),
    "dds": ("dds", True),
    "fits": ("fits", False),
    "dpx": ("dpx", False),
    "hdr": ("hdr", True),
    "xbm": ("xbm", False),
}

# The second decoder of each format: ImageMagick unless named here; None
# where Debian has none (seeds from fuzz/corpus, judged against the picture
# of the intact seed only).
# FITS pictures are stretched to their data's range and Radiance pictures
# tone-mapped here, otherwise than ImageMagick does, and ImageMagick has no
# OpenEXR decoder: those three are judged against the intact seed too.
SECOND = {"jxl": "djxl", "iff": "ilbmtoppm", "fits": None, "hdr": None, "exr": None, "icns": None, "psion": None, "mbm": None, "psp": None, "riff": None, "bmprel": None,
          "faxfiles": None, "wmf": None}

# ImageMagick on these machines has no OpenEXR decoder (and writes PNG data
# under an .exr name): OpenEXR is surveyed only when asked for by name.
NOT_BY_DEFAULT = {"exr"}

# Formats whose pictures ImageMagick leaves in file order with an
# orientation note (TGA's bottom-up rows, JPEG's EXIF orientation): its
# decoding is turned as the note says before the pixels are compared.
TURNED = {"tga", "jpeg"}
# Formats whose decoding ImageMagick makes at another size by default (a
# Photo CD's base/16, a fax page's width of 2592): only its verdict counts.
VERDICT_ONLY = {"pcd", "fax"}

# Fuzz seed folders per format (only seeds that both decoders read
# cleanly are kept).
CORPUS = {
    "bmp": ["bmp"],
    "png": ["png", "filemetadata"],
    "jng": ["png"],
    "gif": ["gif"],
    "jpeg": ["jpeg", "filemetadata"],
    "tiff": ["tiff", "tifflzw", "filemetadata"],
    "tga": ["tga"],
    "psd": ["psd", "filemetadata"],
    "sgi": ["sgi"],
    "pict": ["pict"],
    "jp2": ["jp2"],
    "pcd": ["photocd"],
    "fax": ["fax"],
    "heic": ["imported"],
    "jxl": ["imported"],
    "icns": ["icns"],
    "psion": ["psion"],
    "mbm": ["psion"],
    "psp": ["psp"],
    "riff": ["riff"],
    "bmprel": ["bmprelatives"],
    "faxfiles": ["fax"],
    "pcx": ["pcx"],
    "xpm": ["xpm"],
    "dicom": ["dicom"],
    "wmf": ["wmf"],
    "ico": ["ico"],
    "sun": ["sunraster"],
    "iff": ["iff"],
    "xwd": ["xwd"],
    "dds": ["dds"],
    "fits": ["fits"],
    "dpx": ["dpx"],
    "hdr": ["hdr"],
    "xbm": ["xbm"],
}

# ---------------------------------------------------------------- helpers


def run(args, timeout=TIMEOUT, env=None, stdout=subprocess.PIPE):
    try:
        p = subprocess.run(args, stdout=stdout, stderr=subprocess.PIPE, timeout=timeout, env=env)
        return p.returncode, (p.stdout or b""), p.stderr
    except subprocess.TimeoutExpired:
        return None, b"", b"timeout"


def im(args):
    rc, _, err = run([CONVERT] + args)
    return rc == 0


def read_ppm(data):
    """(width, height, bytes) of a binary P6 with maxval 255, or None."""
    try:
        parts = []
        i = 0
        while len(parts) < 4:
            while data[i:i + 1].isspace():
                i += 1
            if data[i:i + 1] == b"#":
                while data[i:i + 1] not in (b"\n", b""):
                    i += 1
                continue
            j = i
            while not data[j:j + 1].isspace():
                j += 1
            parts.append(data[i:j])
            i = j
        i += 1
        if parts[0] != b"P6" or int(parts[3]) != 255:
            return None
        w, h = int(parts[1]), int(parts[2])
        pix = data[i:i + w * h * 3]
        if len(pix) != w * h * 3:
            return None
        return w, h, pix
    except (IndexError, ValueError):
        return None


def to_ppm(path, orient, fmt=None):
    """The first frame as 8-bit RGB over black: (rc, ppm tuple or None, stderr),
    decoded by the format's second decoder."""
    if fmt is not None and SECOND.get(fmt, "im") == "ilbmtoppm":
        # netpbm's ILBM reader (ImageMagick has none); its warnings go to
        # standard error like ImageMagick's.
        rc, out, err = run(["ilbmtoppm", path])
        return rc, (read_ppm(out) if rc == 0 else None), err
    if fmt is not None and SECOND.get(fmt, "im") == "djxl":
        t = tempfile.mkdtemp(prefix="djxl-")
        try:
            png = os.path.join(t, "out.png")
            rc, _, err = run(["djxl", path, png])
            if rc != 0 or not os.path.exists(png):
                return (rc if rc else 1), None, err
            prc, ppm, perr = to_ppm(png, False)
            return prc, ppm, err
        finally:
            shutil.rmtree(t, ignore_errors=True)
    args = [CONVERT, path + "[0]"]
    if orient:
        args.append("-auto-orient")
    args += ["-background", "black", "-alpha", "remove", "-alpha", "off", "-depth", "8", "ppm:-"]
    rc, out, err = run(args)
    return rc, (read_ppm(out) if rc == 0 else None), err


# ImageMagick's words for a damaged file that it still decoded.
DAMAGE_WORDS = ("corrupt", "premature", "damaged", "crc", "truncat", "unexpected end", "insufficient image data",
                "improper", "invalid", "error", "bogus", "short", "too large", "exceeds", "unable to")


# Warnings about ancillary data (a text chunk with a bad checksum, an odd
# profile): the picture itself is whole, as libpng treats them.
ANCILLARY = ("text", "ztxt", "itxt", "iccp", "trns", "gama", "chrm", "srgb", "phys", "time", "bkgd", "sbit",
             "profile", "exif", "time value", "xmp", "iptc",
             # libtiff's notes on tags it skips (the picture's tags are
             # checked by the pixels compared afterwards)
             "tag ignored", "unknown field", "not sorted in ascending order", "ascii value for tag")


def im_verdict(rc, err):
    if rc is None or rc != 0:
        return "refuses"
    text = err.decode("latin-1", "replace").lower()
    for line in text.splitlines():
        if any(w in line for w in DAMAGE_WORDS) and not any(w in line for w in ANCILLARY):
            return "warns"
    return "reads"


# ---------------------------------------------------------------- seeds


def make_seeds(fmt, folder):
    """Intact files of the format made with the tools at hand."""
    ext = FORMATS[fmt][0] or "bin"
    os.makedirs(folder, exist_ok=True)
    t = tempfile.mkdtemp(prefix="seedsrc-")
    rose = os.path.join(t, "rose.png")
    im(["rose:", "-resize", "48x32!", rose])
    logo = os.path.join(t, "logo.png")
    im(["logo:", "-resize", "64x48!", "-colors", "16", logo])
    grad = os.path.join(t, "grad.png")
    im(["-size", "40x24", "gradient:red-blue", grad])
    alpha = os.path.join(t, "alpha.png")
    im(["-size", "32x20", "gradient:yellow-green", "-alpha", "set", "-channel", "A", "-evaluate", "set", "60%",
        "+channel", "png32:" + alpha])
    ppm = os.path.join(t, "rose.ppm")
    im([rose, ppm])
    bw = os.path.join(t, "bw.pbm")
    im([logo, "-threshold", "50%", "-type", "bilevel", bw])

    def out(name):
        return os.path.join(folder, name + "." + ext)

    jobs = []
    if fmt == "bmp":
        jobs = [[rose, "bmp3:" + out("rose24")], [logo, "-type", "palette", "bmp3:" + out("logo8")],
                [logo, "-type", "palette", "-compress", "RLE", "bmp3:" + out("logo-rle8")],
                [logo, "-colors", "8", "-type", "palette", "-compress", "RLE", "bmp3:" + out("logo-rle4")],
                [alpha, "bmp:" + out("alpha32")], [grad, "bmp2:" + out("grad-os2")], [bw, "bmp3:" + out("bw1")]]
        run(["ppmtobmp", ppm], stdout=open(out("netpbm"), "wb"))
    elif fmt == "png":
        jobs = [[rose, "png24:" + out("rose")], [logo, "png8:" + out("logo")], [alpha, "png32:" + out("alpha")],
                [rose, "-depth", "16", "png48:" + out("rose16")], [rose, "-interlace", "PNG", out("interlaced")],
                [grad, "-colorspace", "gray", out("gray")]]
        run(["pnmtopng", ppm], stdout=open(out("netpbm"), "wb"))
    elif fmt == "jng":
        jobs = [[rose, out("rose")], [alpha, out("alpha")]]
    elif fmt == "gif":
        jobs = [[rose, out("rose")], [logo, out("logo")], [grad, "-interlace", "GIF", out("interlaced")],
                [alpha, out("transparent")]]
        run(["sh", "-c", "ppmquant 256 %s | ppmtogif" % ppm], stdout=open(out("netpbm"), "wb"))
    elif fmt == "jpeg":
        jobs = [[rose, "-quality", "90", out("rose")], [rose, "-interlace", "JPEG", out("progressive")],
                [grad, "-colorspace", "gray", out("gray")], [logo, "-sampling-factor", "1x1", out("logo444")],
                [rose, "-define", "jpeg:restart-interval=2", out("restart")]]
        run(["pnmtojpeg", ppm], stdout=open(out("netpbm"), "wb"))
    elif fmt == "tiff":
        jobs = [[rose, "-compress", "none", out("rose")], [rose, "-compress", "lzw", out("lzw")],
                [rose, "-compress", "zip", out("zip")], [logo, "-compress", "rle", out("packbits")],
                [rose, "-compress", "jpeg", out("jpeg")], [alpha, "-compress", "lzw", out("alpha")],
                [rose, "-depth", "16", out("rose16")], [logo, "-type", "palette", out("palette")]]
        for j in jobs:
            im(j)
        jobs = []
        run(["tiffcp", "-t", "-w", "16", "-l", "16", "-c", "lzw", out("rose"), out("tiled")])
        bwt = os.path.join(t, "bw.tif")
        im([bw, "-compress", "none", bwt])
        run(["tiffcp", "-c", "g3", bwt, out("g3")])
        run(["tiffcp", "-c", "g4", bwt, out("g4")])
        run(["tiffcp", "-r", "4", "-c", "zip", out("rose"), out("strips")])
    elif fmt == "tga":
        jobs = [[rose, out("rose")], [rose, "-compress", "RLE", out("rle")], [logo, "-type", "palette", out("pal")],
                [alpha, out("alpha")], [grad, "-colorspace", "gray", out("gray")]]
        run(["ppmtotga", "-rgb", ppm], stdout=open(out("netpbm"), "wb"))
    elif fmt == "psd":
        jobs = [[rose, out("rose")], [alpha, out("alpha")], [grad, "-colorspace", "gray", out("gray")],
                [rose, "-compress", "none", out("raw")], [logo, "-type", "palette", out("palette")]]
    elif fmt == "sgi":
        jobs = [[rose, out("rose")], [rose, "-compress", "none", out("raw")], [alpha, out("alpha")],
                [grad, "-colorspace", "gray", out("gray")]]
        run(["pnmtosgi", ppm], stdout=open(out("netpbm"), "wb"))
    elif fmt == "pict":
        jobs = [[rose, out("rose")], [logo, "-type", "palette", out("logo")]]
        run(["ppmtopict", ppm], stdout=open(out("netpbm"), "wb"))
    elif fmt == "jp2":
        jobs = [[rose, out("rose")], [alpha, out("alpha")], [grad, "-colorspace", "gray", out("gray")],
                [rose, "-quality", "40", out("lossy")]]
    elif fmt == "webp":
        jobs = [[rose, out("rose")], [rose, "-define", "webp:lossless=true", out("lossless")],
                [alpha, out("alpha")]]
    elif fmt == "exr":
        # ImageMagick here writes PNG data under an .exr name: the OpenEXR
        # tools make the variants of the fuzz seed instead.
        small = os.path.join(REPO, "fuzz", "corpus", "imported", "small.exr")
        shutil.copy(small, out("small"))
        for z in ("zip", "piz", "none", "rle"):
            run(["exrmaketiled", "-z", z, small, out("tiled-" + z)])
        run(["exrstdattr", "-comments", "a comment", small, out("comment")])
    elif fmt in ("heic", "avif"):
        jobs = [[rose, out("rose")], [alpha, out("alpha")], [grad, out("grad")]]
    elif fmt == "jxl":
        for name, src in (("rose", rose), ("alpha", alpha), ("grad", grad)):
            run(["cjxl", "-q", "90", src, out(name)])
        run(["cjxl", "-d", "0", rose, out("lossless")])
    elif fmt == "pcd":
        jobs = [[rose, "-resize", "768x512!", out("rose")]]
    elif fmt == "fax":
        jobs = [[bw, "-resize", "1728x40!", "g3:" + out("page")]]
    elif fmt == "ppmplain":
        logoppm = os.path.join(t, "logo.ppm")
        im([logo, logoppm])
        run(["pnmtopnm", "-plain", ppm], stdout=open(out("rose"), "wb"))
        run(["pnmtopnm", "-plain", logoppm], stdout=open(out("logo"), "wb"))
    elif fmt == "pgmplain":
        pgm = os.path.join(t, "grad.pgm")
        im([grad, "-colorspace", "gray", pgm])
        run(["pnmtopnm", "-plain", pgm], stdout=open(out("grad"), "wb"))
        run(["sh", "-c", "ppmtopgm %s | pnmtopnm -plain" % ppm], stdout=open(out("rose"), "wb"))
    elif fmt == "pcx":
        jobs = [[rose, out("rose")], [logo, "-type", "palette", out("logo")]]
        run(["ppmtopcx", ppm], stdout=open(out("netpbm"), "wb"))
        run(["sh", "-c", "ppmtopgm %s | ppmtopcx -8bit" % ppm], stdout=open(out("netpbm-8bit"), "wb"))
    elif fmt == "xpm":
        jobs = [[logo, out("logo")], [rose, "-colors", "64", out("rose")]]
        run(["ppmtoxpm", ppm], stdout=open(out("netpbm"), "wb"))
    elif fmt == "dicom":
        bmp = os.path.join(t, "rose.bmp")
        im([rose, "bmp3:" + bmp])
        run(["img2dcm", "-i", "BMP", bmp, out("rose")])
        gbmp = os.path.join(t, "grad.bmp")
        im([grad, "-colorspace", "gray", "-type", "grayscale", "bmp3:" + gbmp])
        run(["img2dcm", "-i", "BMP", gbmp, out("grad")])
    elif fmt == "ico":
        jobs = [[rose, out("rose")], [logo, "-type", "palette", out("logo")], [alpha, out("alpha")],
                [bw, out("bw")]]
        run(["pamtowinicon", ppm], stdout=open(out("netpbm"), "wb"))
    elif fmt == "cur":
        jobs = [[rose, out("rose")], [alpha, out("alpha")]]
    elif fmt == "sun":
        jobs = [[rose, "sun:" + out("rose")], [logo, "-type", "palette", "sun:" + out("logo")],
                [bw, "sun:" + out("bw")]]
        run(["pnmtorast", "-standard", ppm], stdout=open(out("netpbm"), "wb"))
        run(["pnmtorast", "-rle", ppm], stdout=open(out("netpbm-rle"), "wb"))
    elif fmt == "iff":
        logoppm = os.path.join(t, "logo.ppm")
        im([logo, logoppm])
        run(["ppmtoilbm", ppm], stdout=open(out("netpbm"), "wb"))
        run(["ppmtoilbm", "-compress", logoppm], stdout=open(out("netpbm-rle"), "wb"))
        run(["ppmtoilbm", "-24force", "-compress", ppm], stdout=open(out("netpbm-24"), "wb"))
    elif fmt == "xwd":
        jobs = [[rose, out("rose")], [logo, "-type", "palette", out("logo")]]
        run(["pnmtoxwd", ppm], stdout=open(out("netpbm"), "wb"))
    elif fmt == "dds":
        jobs = [[rose, "-define", "dds:compression=none", out("rose")], [rose, "-define", "dds:compression=dxt1",
                                                                         out("dxt1")],
                [alpha, "-define", "dds:compression=dxt5", out("dxt5")]]
    elif fmt == "fits":
        jobs = [[rose, out("rose")], [grad, "-colorspace", "gray", out("gray")],
                [grad, "-colorspace", "gray", "-depth", "16", out("gray16")]]
        run(["pamtofits", ppm], stdout=open(out("netpbm"), "wb"))
    elif fmt == "dpx":
        jobs = [[rose, out("rose")], [rose, "-depth", "10", out("rose10")], [rose, "-depth", "16", out("rose16")]]
    elif fmt == "hdr":
        jobs = [[rose, out("rose")], [grad, out("grad")]]
    elif fmt == "xbm":
        jobs = [[bw, out("bw")]]
        run(["pbmtoxbm", bw], stdout=open(out("netpbm"), "wb"))
    for j in jobs:
        im(j)
    shutil.rmtree(t, ignore_errors=True)
    for sub in CORPUS.get(fmt, []):
        src = os.path.join(REPO, "fuzz", "corpus", sub)
        if not os.path.isdir(src):
            continue
        for name in sorted(os.listdir(src)):
            low = name.lower()
            wanted = {"bmp": (".bmp",), "png": (".png",), "jng": (".jng",), "gif": (".gif",),
                      "jpeg": (".jpg", ".jpeg"), "tiff": (".tif", ".tiff"), "tga": (".tga",), "psd": (".psd",),
                      "sgi": (".sgi",), "pict": (".pict", ".pct"), "jp2": (".jp2", ".j2k"), "pcd": (".pcd",),
                      "fax": (".g3",), "heic": (".heic",), "avif": (".avif",), "jxl": (".jxl",),
                      "icns": (".icns",), "psion": (".pic",), "mbm": (".mbm",), "psp": (".psp",),
                      "riff": (".rif",), "bmprel": (".clp", ".z32", ".lcd5", ".pld"),
                      "faxfiles": (".sff", ".c4", ".fxm"), "pcx": (".pcx",), "xpm": (".xpm",),
                      "dicom": (".dcm",), "wmf": (".wmf", ".emf"), "ico": (".ico",), "cur": (".cur",),
                      "sun": (".ras",), "iff": (".iff",), "xwd": (".xwd",), "dds": (".dds",),
                      "fits": (".fits",), "dpx": (".dpx",), "hdr": (".hdr",), "xbm": (".xbm",)}[fmt]
            if low.endswith(wanted):
                shutil.copy(os.path.join(src, name), os.path.join(folder, "corpus-" + sub + "-" + name))


# ---------------------------------------------------------------- mutations


def png_chunks(data):
    """(offset of length field, length, type) of each chunk of a PNG/JNG."""
    chunks = []
    pos = 8
    while pos + 12 <= len(data):
        n = struct.unpack(">I", data[pos:pos + 4])[0]
        if pos + 12 + n > len(data):
            break
        chunks.append((pos, n, data[pos + 4:pos + 8]))
        pos += 12 + n
    return chunks


EXTREMES16 = [0, 1, 0x7FFF, 0x8000, 0xFFFF]
EXTREMES32 = [0, 1, 0x7FFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x10000]


def mutate(fmt, data, rnd, kind):
    d = bytearray(data)
    n = len(d)
    head = min(n, 128)
    if kind == "bitflip":
        for _ in range(rnd.randint(1, 8)):
            i = rnd.randrange(head) if rnd.random() < 0.5 else rnd.randrange(n)
            d[i] ^= 1 << rnd.randrange(8)
        return bytes(d), "bitflip"
    if kind == "truncate":
        choice = rnd.random()
        if choice < 0.2:
            cut = rnd.randint(1, head)
        else:
            cut = rnd.randint(head // 2, max(head // 2, n - 1))
        return bytes(d[:cut]), "truncate@%d" % cut
    if kind == "extreme":
        width = rnd.choice([2, 4])
        i = rnd.randrange(max(1, head - width))
        v = rnd.choice(EXTREMES16 if width == 2 else EXTREMES32)
        order = rnd.choice("<>")
        d[i:i + width] = struct.pack(order + ("H" if width == 2 else "I"), v)
        return bytes(d), "extreme@%d=%x%s" % (i, v, order)
    if kind == "checksum":
        if fmt in ("png", "jng"):
            chunks = png_chunks(data)
            if chunks:
                pos, length, typ = rnd.choice(chunks)
                if rnd.random() < 0.5 or length == 0:
                    i = pos + 8 + length + rnd.randrange(4)  # the CRC itself
                else:
                    i = pos + 8 + rnd.randrange(length)  # the data under the CRC
                d[i] ^= 1 << rnd.randrange(8)
                return bytes(d), "crc-%s@%d" % (typ.decode("latin-1"), i)
        # Formats without checksums: a run of bytes in the data overwritten.
        i = rnd.randrange(n)
        k = rnd.randint(1, 16)
        fill = rnd.choice([0, 0xFF, None])
        for j in range(i, min(n, i + k)):
            d[j] = rnd.randrange(256) if fill is None else fill
        return bytes(d), "overwrite@%d+%d" % (i, k)
    if kind == "duplicate":
        # A chunk repeated: for PNG/JNG a whole chunk right after itself or
        # before the end chunk; for other formats a run of bytes of the
        # data copied in after itself (a repeated record, row or entry).
        if fmt in ("png", "jng"):
            chunks = png_chunks(data)
            if chunks:
                pos, length, typ = rnd.choice(chunks)
                chunk = data[pos:pos + 12 + length]
                at = pos + 12 + length if rnd.random() < 0.5 else chunks[-1][0]
                return data[:at] + chunk + data[at:], "duplicate-%s@%d" % (typ.decode("latin-1"), at)
        i = rnd.randrange(max(1, n - 1))
        k = rnd.choice([2, 4, 8, 16, 64, 256])
        run_ = data[i:i + k]
        return data[:i + len(run_)] + run_ + data[i + len(run_):], "duplicate@%d+%d" % (i, len(run_))
    if kind == "insert":
        # Bytes inserted: everything after them moves.
        i = rnd.randrange(n)
        k = rnd.randint(1, 16)
        fill = bytes(rnd.randrange(256) for _ in range(k))
        return data[:i] + fill + data[i:], "insert@%d+%d" % (i, k)
    raise ValueError(kind)


KINDS = ["bitflip", "truncate", "extreme", "checksum", "duplicate", "insert"]

# ---------------------------------------------------------------- one file


def ref_path(work, fmt, seed):
    """Where the converter's picture of an intact seed is kept (a PPM)."""
    return os.path.join(work, "refs", fmt, os.path.basename(seed) + ".ppm")


def seed_of(path):
    """The intact seed a mutant was made from (the second line of its .how)."""
    try:
        lines = open(path + ".how").read().splitlines()
        return lines[1] if len(lines) > 1 else None
    except OSError:
        return None


def classify_one(path, pixvane, actions, fmt, work):
    """Runs both decoders on one file; a dict of what happened."""
    scratch = tempfile.mkdtemp(prefix="one-", dir=work)
    try:
        cfg = os.path.join(scratch, "cfg")
        out = os.path.join(scratch, "out")
        os.makedirs(cfg)
        os.makedirs(out)
        env = dict(os.environ, XDG_CONFIG_HOME=cfg)
        rc, so, se = run([pixvane, "-c", actions, path, out], env=env)
        lines = so.decode("utf-8", "replace").splitlines()
        errors = [l for l in lines if l.startswith("error: ")]
        written = sorted(f for f in os.listdir(out) if not f.startswith("."))
        lossy = FORMATS[fmt][1]
        second = SECOND.get(fmt, "im")
        if second:
            irc, ippm, ierr = to_ppm(path, fmt in TURNED, fmt)
            verdict = im_verdict(irc, ierr)
        else:
            ippm, ierr, verdict = None, b"", "none"
        r = {"file": path, "rc": rc, "errors": errors[:4], "written": bool(written), "im": verdict,
             "im_err": ierr.decode("latin-1", "replace")[:300]}
        if rc is None or rc < 0 or rc > 5:
            r["class"] = "CRASH"
            return r
        if rc != 0:
            r["class"] = "reported" if written else "refused"
            r["strict"] = verdict == "reads"
            return r
        if errors:
            r["class"] = "SILENT"
            r["why"] = "error line, exit 0"
            return r
        if not written:
            r["class"] = "SILENT"
            r["why"] = "exit 0, nothing written"
            return r
        orc, oppm, _ = to_ppm(os.path.join(out, written[0]), False)
        is_seed = "/seeds/" in path
        if is_seed and oppm:
            ref = ref_path(work, fmt, path)
            os.makedirs(os.path.dirname(ref), exist_ok=True)
            with open(ref, "wb") as f:
                f.write(b"P6\n%d %d\n255\n" % (oppm[0], oppm[1]) + oppm[2])
        # The picture of the undamaged file, exactly: the damage lay outside
        # what makes the picture (a tag, a name, padding, a later page).
        seed = None if is_seed else seed_of(path)
        if seed and oppm and os.path.exists(ref_path(work, fmt, seed)):
            want = read_ppm(open(ref_path(work, fmt, seed), "rb").read())
            if want and want == oppm:
                r["class"] = "intact"
                return r
        if not second:
            # A file cut short that still gives another picture than the
            # intact one lost data; other damage may change pixels rightly.
            how = open(path + ".how").read() if os.path.exists(path + ".how") else ""
            if how.startswith("truncate"):
                r["class"] = "SILENT"
                r["why"] = "cut short, picture differs from the intact file's"
            else:
                r["class"] = "unjudged"
                r["why"] = "no second decoder; picture differs from the intact file's"
            return r
        if verdict != "reads":
            r["class"] = "SILENT"
            r["why"] = "damaged (ImageMagick %s)" % verdict
            return r
        if fmt in VERDICT_ONLY:
            r["class"] = "equal"
            return r
        if not oppm or not ippm:
            r["class"] = "SILENT"
            r["why"] = "output unreadable"
            return r
        if oppm[:2] != ippm[:2]:
            r["class"] = "SILENT"
            r["why"] = "differs: %dx%d, ImageMagick %dx%d" % (oppm[0], oppm[1], ippm[0], ippm[1])
            return r
        a, b = oppm[2], ippm[2]
        diffs = [abs(x - y) for x, y in zip(a, b)]
        most = max(diffs) if diffs else 0
        mean = sum(diffs) / len(diffs) if diffs else 0
        ok = (mean <= 3.0 and most <= 64) if lossy else most <= 1
        if not ok and fmt == "jpeg":
            # Extreme quantisers make the integer and the floating-point
            # inverse DCT part far: libjpeg's own decoder with the
            # floating-point one (the converter's) is the second opinion.
            drc, dout, _ = run(["djpeg", "-dct", "float", "-ppm", path])
            dppm = read_ppm(dout) if drc == 0 else None
            if dppm and dppm == oppm:
                ok = True
                r["why"] = "equal to djpeg -dct float"
        r["max"] = most
        r["mean"] = round(mean, 3)
        if ok:
            r["class"] = "equal"
        else:
            r["class"] = "SILENT"
            r["why"] = "differs: max %d mean %.2f" % (most, mean)
        return r
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


# ---------------------------------------------------------------- driver


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--pixvane", default=os.path.join(REPO, "build", "pixvane"))
    ap.add_argument("--actions", default=os.path.join(REPO, "examples", "save-as-png.actions"))
    ap.add_argument("--work", default="/tmp/damage-survey")
    ap.add_argument("--count", type=int, default=160, help="mutated files per format")
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--formats", default=",".join(f for f in FORMATS if f not in NOT_BY_DEFAULT))
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--reuse", action="store_true", help="keep the mutants of an earlier run")
    ap.add_argument("--one", help=argparse.SUPPRESS)
    ap.add_argument("--format", help=argparse.SUPPRESS)
    a = ap.parse_args()
    pixvane = os.path.abspath(a.pixvane)
    actions = os.path.abspath(a.actions)

    if a.one:  # a worker of xargs
        fmt = a.format
        r = classify_one(a.one, pixvane, actions, fmt, a.work)
        r["format"] = fmt
        r["seed"] = a.one.split("/")[-2] if "/seeds/" in a.one else None
        sys.stdout.write(json.dumps(r) + "\n")
        return 0

    work = os.path.abspath(a.work)
    os.makedirs(work, exist_ok=True)
    formats = [f for f in a.formats.split(",") if f]
    me = os.path.abspath(__file__)

    def classify_all(tasks, results):
        """Every (format, file) through the worker, a.jobs at a time."""
        listing = results + ".tasks"
        with open(listing, "w") as f:
            for fmt, p in tasks:
                f.write("%s\0%s\0" % (fmt, p))
        with open(results, "w") as out:
            subprocess.run(["xargs", "-0", "-n", "2", "-P", str(a.jobs), "sh", "-c",
                            'exec python3 "$0" --one "$2" --format "$1" --pixvane "%s" --actions "%s" --work "%s"' %
                            (pixvane, actions, work), me], stdin=open(listing, "rb"), stdout=out, check=False)
        return [json.loads(line) for line in open(results)]

    # The seeds, and which of them both decoders read alike.
    fresh = [f for f in formats if not (a.reuse and os.path.isdir(os.path.join(work, "mutants", f)))]
    seedtasks = []
    for fmt in fresh:
        seeds = os.path.join(work, "seeds", fmt)
        shutil.rmtree(seeds, ignore_errors=True)
        make_seeds(fmt, seeds)
        seedtasks += [(fmt, os.path.join(seeds, n)) for n in sorted(os.listdir(seeds))]
    # Reused mutants: their seeds, when copied along, are converted again, so
    # that the pictures of the intact files (the "intact" class) are this
    # converter's.
    for fmt in formats:
        seeds = os.path.join(work, "seeds", fmt)
        if fmt not in fresh and os.path.isdir(seeds):
            seedtasks += [(fmt, os.path.join(seeds, n)) for n in sorted(os.listdir(seeds))]
    seedlog = classify_all(seedtasks, os.path.join(work, "seeds.jsonl")) if seedtasks else []

    # The mutants of the seeds that both decoders read alike.
    for fmt in fresh:
        mutants = os.path.join(work, "mutants", fmt)
        shutil.rmtree(mutants, ignore_errors=True)
        os.makedirs(mutants)
        good = sorted(r["file"] for r in seedlog if r["format"] == fmt and
                      (r["class"] == "equal" or (r["class"] == "unjudged" and not SECOND.get(fmt, "im"))))
        if not good:
            print("%s: no seed both decoders read alike" % fmt, file=sys.stderr)
            continue
        rnd = random.Random("%d-%s" % (a.seed, fmt))
        for i in range(a.count):
            src = good[i % len(good)]
            data = open(src, "rb").read()
            kind = KINDS[i % len(KINDS)]
            m, what = mutate(fmt, data, rnd, kind)
            stem, ext = os.path.splitext(os.path.basename(src))
            name = "%04d-%s-%s%s" % (i, stem, kind, ext)
            with open(os.path.join(mutants, name), "wb") as f:
                f.write(m)
            with open(os.path.join(mutants, name + ".how"), "w") as f:
                f.write(what + "\n" + src + "\n")
    tasks = []
    for fmt in formats:
        mutants = os.path.join(work, "mutants", fmt)
        if os.path.isdir(mutants):
            tasks += [(fmt, os.path.join(mutants, n)) for n in sorted(os.listdir(mutants)) if not n.endswith(".how")]
    results = os.path.join(work, "results.jsonl")
    classify_all(tasks, results)

    table = summarise(results, seedlog, formats)
    open(os.path.join(work, "table.txt"), "w").write(table)
    print(table)
    return 0


COLUMNS = ["refused", "reported", "equal", "intact", "unjudged", "SILENT", "CRASH"]


def summarise(results, seedlog, formats):
    rows = {f: {c: 0 for c in COLUMNS + ["silent-damaged", "silent-differs", "strict", "total"]} for f in formats}
    for line in open(results):
        r = json.loads(line)
        row = rows.setdefault(r["format"], {c: 0 for c in COLUMNS + ["silent-damaged", "silent-differs", "strict",
                                                                    "total"]})
        row[r["class"]] += 1
        row["total"] += 1
        if r["class"] == "SILENT":
            row["silent-differs" if r.get("why", "").startswith("differs") else "silent-damaged"] += 1
        if r.get("strict"):
            row["strict"] += 1
    head = ["format", "total"] + COLUMNS + ["silent-damaged", "silent-differs", "strict"]
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    total = {c: 0 for c in head[1:]}
    for f in formats:
        row = rows[f]
        lines.append("| " + " | ".join([f] + [str(row[c]) for c in head[1:]]) + " |")
        for c in head[1:]:
            total[c] += row[c]
    lines.append("| " + " | ".join(["all"] + [str(total[c]) for c in head[1:]]) + " |")
    bad = [r for r in seedlog if not (r["class"] == "equal" or
                                      (r["class"] == "unjudged" and not SECOND.get(r["format"], "im")))]
    if bad:
        lines.append("")
        lines.append("seeds not used (not read alike by both decoders):")
        for r in bad:
            lines.append("  %s: %s %s rc=%s im=%s %s" % (r["format"], os.path.basename(r["file"]), r["class"],
                                                       r["rc"], r["im"], r.get("why", "")))
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    sys.exit(main())
