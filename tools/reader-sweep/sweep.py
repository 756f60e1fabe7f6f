#!/usr/bin/env python3
"""Reader sweep: the converter's readers against real files of other programs.

Gathers image files installed on this machine by Debian packages (one or a few
of each kind: PNGs are grouped by colour type, bit depth, interlace and
ancillary chunks) and makes variants of each format with ImageMagick
(bit depths, palettes, alpha, compression kinds, byte orders, planar and
tiled TIFF, CMYK JPEG, BMP versions with bit fields, RLE TGA/BMP, ...).
Each file is converted to PNG by `pixvane -c examples/save-as-png.actions`
(in a private XDG_CONFIG_HOME) and decoded by `/usr/bin/convert` (first
frame or page); both pictures are compared as 16-bit RGBA, the colour of
fully transparent pixels ignored. A table lists per file:

  exact     every sample within 1/255
  close     mean difference at most 1/255 and every sample within 12/255
            (lossy decoders' rounding)
  DIFFERS   pixels otherwise different (max and mean difference given)
  SIZE      other width or height
  REFUSED   the converter wrote nothing although ImageMagick reads the file
  CRASH     a signal or the time limit
  im-no     ImageMagick does not read the file (not judged; the converter's
            status is listed)

Vector files (SVG, PostScript, PDF, EPS, WMF) are rendered by design
otherwise than ImageMagick does: only REFUSED and CRASH count for them.

Usage:
  tools/reader-sweep/sweep.py [--pixvane build/pixvane] [--work DIR]
        [--jobs 4] [--only SUBSTRING] [--size WxH] [--no-system] [--no-made] [FILE...]
"""
import argparse
import array
import concurrent.futures
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TIMEOUT = 60
VECTOR = {"svg", "svgz", "ps", "eps", "pdf", "wmf", "emf", "ai"}

# Formats that ImageMagick 6 here reads otherwise than the format's layout
# and a third decoder: TGA rows are taken top first whatever the
# descriptor's origin bit says (netpbm's tgatoppm follows it, as we do;
# it gives no alpha, so only colours are compared).
JUDGES = {"tga": ["tgatoppm"], "icb": ["tgatoppm"], "vda": ["tgatoppm"], "vst": ["tgatoppm"]}

SYSTEM_EXT = ("png jpg jpeg gif tif tiff bmp ico cur xpm xbm pgm ppm pbm pnm pam tga pcx psd webp svg svgz "
              "eps pdf jp2 j2k exr hdr dds sgi rgb ras fits fit wmf emf xcf icns miff xwd dpx dcm jng mng "
              "pict pct heic avif jxl ps iff ilbm lbm").split()


def run(args, timeout=TIMEOUT, env=None):
    try:
        p = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout, env=env)
        return p.returncode, p.stdout, p.stderr
    except subprocess.TimeoutExpired:
        return "timeout", b"", b""


def png_class(path):
    """Colour type, depth, interlace and the ancillary chunks that change pixels."""
    try:
        with open(path, "rb") as f:
            data = f.read(1 << 16)
    except OSError:
        return None
    if data[:8] != b"\x89PNG\r\n\x1a\n" or len(data) < 33:
        return ("notpng",)
    depth, ctype, _, _, inter = struct.unpack(">BBBBB", data[24:29])
    extra = []
    for tag in (b"tRNS", b"gAMA", b"iCCP", b"sBIT", b"bKGD", b"acTL"):
        if tag in data:
            extra.append(tag.decode())
    return (ctype, depth, inter, tuple(extra))


def system_files(limit_png=6, limit_svg=25, limit_other=12):
    paths = []
    for root in ("/usr/share", "/usr/lib"):
        for dirpath, _, names in os.walk(root):
            for n in names:
                ext = n.rsplit(".", 1)[-1].lower() if "." in n else ""
                if ext in SYSTEM_EXT:
                    p = os.path.join(dirpath, n)
                    if os.path.isfile(p) and not os.path.islink(p):
                        paths.append(p)
    paths.sort()
    seen = set()
    groups = {}
    for p in paths:
        try:
            with open(p, "rb") as f:
                h = hashlib.sha1(f.read()).hexdigest()
        except OSError:
            continue
        if h in seen:
            continue
        seen.add(h)
        ext = p.rsplit(".", 1)[-1].lower()
        if ext == "png":
            key = ("png",) + (png_class(p) or ())
            limit = limit_png
        elif ext in ("svg", "svgz"):
            key, limit = ("svg",), limit_svg
        else:
            try:
                head = open(p, "rb").read(16)
            except OSError:
                continue
            key, limit = (ext, head[:4]), limit_other
        groups.setdefault(key, []).append(p)
    chosen = []
    for key in sorted(groups, key=str):
        items = groups[key]
        # spread the picks over the group (different packages)
        step = max(1, len(items) // limit)
        chosen += items[::step][:limit]
    return chosen


# ImageMagick variants: (file name, arguments between the source and the target).
def made_files(work, size="97x61"):
    src = os.path.join(work, "made")
    os.makedirs(src, exist_ok=True)
    photo = os.path.join(src, "base-photo.miff")
    alpha = os.path.join(src, "base-alpha.miff")
    w, h = size.split("x")
    run(["convert", "-seed", "5", "-size", "97x61", "plasma:fractal", "-blur", "0x1", "-resize", size + "!",
         "-depth", "16", photo])
    run(["convert", photo, "(", "-size", "%sx%s" % (h, w), "gradient:white-black", "-rotate", "90", ")",
         "-alpha", "off", "-compose", "copy_opacity", "-composite", "-depth", "16", alpha])
    P, A = photo, alpha
    grey = ["-colorspace", "gray"]
    V = [
        # PNG
        ("png-rgb8.png", P, ["-depth", "8"]),
        ("png-rgb16.png", P, ["PNG48:"]),
        ("png-rgba8.png", A, ["PNG32:"]),
        ("png-rgba16.png", A, ["PNG64:"]),
        ("png-pal8.png", P, ["-colors", "200", "PNG8:"]),
        ("png-pal-trns.png", A, ["-channel", "A", "-threshold", "50%", "+channel", "-colors", "60", "PNG8:"]),
        ("png-pal-4bit.png", P, ["-colors", "16", "-define", "png:bit-depth=4", "-define", "png:color-type=3"]),
        ("png-pal-2bit.png", P, ["-colors", "4", "-define", "png:bit-depth=2", "-define", "png:color-type=3"]),
        ("png-pal-1bit.png", P, ["-colors", "2", "-define", "png:bit-depth=1", "-define", "png:color-type=3"]),
        ("png-grey1.png", P, grey + ["-monochrome", "-define", "png:bit-depth=1", "-define", "png:color-type=0"]),
        ("png-grey2.png", P, grey + ["-depth", "2", "-define", "png:bit-depth=2", "-define", "png:color-type=0"]),
        ("png-grey4.png", P, grey + ["-depth", "4", "-define", "png:bit-depth=4", "-define", "png:color-type=0"]),
        ("png-grey8.png", P, grey + ["-depth", "8", "-define", "png:color-type=0"]),
        ("png-grey16.png", P, grey + ["-depth", "16", "-define", "png:color-type=0", "-define", "png:bit-depth=16"]),
        ("png-greya8.png", A, grey + ["-depth", "8", "-define", "png:color-type=4"]),
        ("png-greya16.png", A, grey + ["-depth", "16", "-define", "png:color-type=4", "-define", "png:bit-depth=16"]),
        ("png-interlaced.png", A, ["-interlace", "PNG", "PNG32:"]),
        ("png-interlaced16.png", P, ["-interlace", "PNG", "PNG48:"]),
        ("png-interlaced-grey2.png", P, grey + ["-depth", "2", "-interlace", "PNG", "-define", "png:bit-depth=2", "-define", "png:color-type=0"]),
        ("png-rgb-trns.png", P, ["-depth", "8", "-transparent", "#808080", "-fuzz", "0", "-define", "png:color-type=2"]),
        ("png-gamma1.png", P, ["-depth", "8", "-set", "gamma", "1.0"]),
        ("png-iccp.png", P, ["-depth", "8", "-define", "png:preserve-iCCP", "-profile", "/usr/share/color/icc/ghostscript/srgb.icc"]),
        ("png-nocolourchunks.png", P, ["-depth", "8", "-define", "png:exclude-chunks=gAMA,cHRM,sRGB,bKGD"]),
        # JPEG
        ("jpeg-q90.jpg", P, ["-quality", "90"]),
        ("jpeg-q5.jpg", P, ["-quality", "5"]),
        ("jpeg-progressive.jpg", P, ["-interlace", "JPEG"]),
        ("jpeg-grey.jpg", P, grey),
        ("jpeg-cmyk.jpg", P, ["-colorspace", "CMYK"]),
        ("jpeg-444.jpg", P, ["-sampling-factor", "1x1"]),
        ("jpeg-422.jpg", P, ["-sampling-factor", "2x1"]),
        ("jpeg-440.jpg", P, ["-sampling-factor", "1x2"]),
        ("jpeg-411.jpg", P, ["-sampling-factor", "4x1"]),
        ("jpeg-restart.jpg", P, ["-define", "jpeg:restart-interval=1"]),
        ("jpeg-arith.jpg", P, ["-define", "jpeg:arithmetic-coding=true"]),
        ("jpeg-optimize.jpg", P, ["-define", "jpeg:optimize-coding=true"]),
        ("jpeg-q100.jpg", P, ["-quality", "100"]),
        ("jpeg-orient6.jpg", P, ["-orient", "RightTop"]),
        ("jpeg-icc.jpg", P, ["-profile", "/usr/share/color/icc/ghostscript/srgb.icc"]),
        ("jpeg-rgb.jpg", P, ["-colorspace", "sRGB", "-define", "jpeg:colorspace=2"]),
        # GIF
        ("gif-plain.gif", P, []),
        ("gif-interlaced.gif", P, ["-interlace", "GIF"]),
        ("gif-transparent.gif", A, ["-channel", "A", "-threshold", "50%", "+channel"]),
        ("gif-2colours.gif", P, ["-colors", "2"]),
        ("gif-grey.gif", P, grey),
        ("gif87.gif", P, ["GIF87:"]),
        # TIFF
        ("tiff-none.tif", P, ["-depth", "8", "-compress", "none"]),
        ("tiff-lzw.tif", P, ["-depth", "8", "-compress", "lzw"]),
        ("tiff-lzw-pred.tif", P, ["-depth", "8", "-compress", "lzw", "-define", "tiff:predictor=2"]),
        ("tiff-zip.tif", P, ["-depth", "8", "-compress", "zip"]),
        ("tiff-zip-pred16.tif", P, ["-depth", "16", "-compress", "zip", "-define", "tiff:predictor=2"]),
        ("tiff-packbits.tif", P, ["-depth", "8", "-compress", "rle"]),
        ("tiff-jpeg.tif", P, ["-compress", "jpeg"]),
        ("tiff-jpeg-grey.tif", P, grey + ["-compress", "jpeg"]),
        ("tiff-lzma.tif", P, ["-depth", "8", "-compress", "lzma"]),
        ("tiff-zstd.tif", P, ["-depth", "8", "-compress", "zstd"]),
        ("tiff-webp.tif", P, ["-depth", "8", "-compress", "webp", "-define", "webp:lossless=true"]),
        ("tiff-16.tif", P, ["-depth", "16"]),
        ("tiff-16-msb.tif", P, ["-depth", "16", "-endian", "MSB"]),
        ("tiff-float32.tif", P, ["-depth", "32", "-define", "quantum:format=floating-point"]),
        ("tiff-float16.tif", P, ["-depth", "16", "-define", "quantum:format=floating-point"]),
        ("tiff-float64.tif", P, ["-depth", "64", "-define", "quantum:format=floating-point"]),
        ("tiff-int32.tif", P, ["-depth", "32"]),
        ("tiff-cmyk.tif", P, ["-colorspace", "CMYK", "-depth", "8"]),
        ("tiff-cmyk16.tif", P, ["-colorspace", "CMYK", "-depth", "16"]),
        ("tiff-planar.tif", P, ["-depth", "8", "-interlace", "plane"]),
        ("tiff-planar-lzw-alpha.tif", A, ["-depth", "8", "-interlace", "plane", "-compress", "lzw"]),
        ("tiff-tiled.tif", P, ["-depth", "8", "-define", "tiff:tile-geometry=32x32"]),
        ("tiff-tiled-alpha16.tif", A, ["-depth", "16", "-define", "tiff:tile-geometry=16x16", "-compress", "zip"]),
        ("tiff-rgba-unassoc.tif", A, ["-depth", "8", "-define", "tiff:alpha=unassociated"]),
        ("tiff-rgba-assoc.tif", A, ["-depth", "8", "-define", "tiff:alpha=associated"]),
        ("tiff-rgba16-assoc.tif", A, ["-depth", "16", "-define", "tiff:alpha=associated"]),
        ("tiff-grey8.tif", P, grey + ["-depth", "8"]),
        ("tiff-grey16.tif", P, grey + ["-depth", "16"]),
        ("tiff-grey4.tif", P, grey + ["-depth", "4"]),
        ("tiff-grey2.tif", P, grey + ["-depth", "2"]),
        ("tiff-greya.tif", A, grey + ["-depth", "8"]),
        ("tiff-greya16.tif", A, grey + ["-depth", "16"]),
        ("tiff-bilevel.tif", P, ["-monochrome"]),
        ("tiff-g3.tif", P, ["-monochrome", "-compress", "fax"]),
        ("tiff-g4.tif", P, ["-monochrome", "-compress", "group4"]),
        ("tiff-miniswhite.tif", P, grey + ["-depth", "8", "-define", "tiff:photometric=min-is-white"]),
        ("tiff-palette8.tif", P, ["-colors", "200", "-type", "palette"]),
        ("tiff-palette4.tif", P, ["-colors", "16", "-type", "palette", "-depth", "4"]),
        ("tiff-palette-alpha.tif", A, ["-colors", "64", "-type", "paletteAlpha"]),
        ("tiff-rows1.tif", P, ["-depth", "8", "-define", "tiff:rows-per-strip=1"]),
        ("tiff-orient-botright.tif", P, ["-depth", "8", "-orient", "BottomRight"]),
        ("tiff-lab.tif", P, ["-depth", "8", "-colorspace", "Lab"]),
        ("tiff-ycbcr-jpeg.tif", P, ["-compress", "jpeg", "-define", "tiff:photometric=ycbcr"]),
        ("tiff-msb.tif", P, ["-depth", "8", "-endian", "MSB"]),
        ("tiff-fill-lsb.tif", P, ["-monochrome", "-define", "tiff:fill-order=lsb"]),
        ("tiff-bigtiff.tif", P, ["-depth", "8", "TIFF64:"]),
        ("tiff-multipage.tif", None, None),
        # BMP
        ("bmp-v5-24.bmp", P, ["-depth", "8"]),
        ("bmp-v5-32alpha.bmp", A, ["-depth", "8"]),
        ("bmp3-24.bmp", P, ["-depth", "8", "BMP3:"]),
        ("bmp3-32alpha.bmp", A, ["-depth", "8", "BMP3:"]),
        ("bmp2-24.bmp", P, ["-depth", "8", "BMP2:"]),
        ("bmp2-pal8.bmp", P, ["-colors", "200", "-type", "palette", "BMP2:"]),
        ("bmp3-pal8.bmp", P, ["-colors", "200", "-type", "palette", "BMP3:"]),
        ("bmp3-pal4.bmp", P, ["-colors", "16", "-type", "palette", "-depth", "4", "BMP3:"]),
        ("bmp3-pal1.bmp", P, ["-monochrome", "BMP3:"]),
        ("bmp3-rle8.bmp", P, ["-colors", "200", "-type", "palette", "-compress", "rle", "BMP3:"]),
        ("bmp-rgb565.bmp", P, ["-define", "bmp:subtype=RGB565"]),
        ("bmp-rgb555.bmp", P, ["-define", "bmp:subtype=RGB555"]),
        ("bmp-argb4444.bmp", A, ["-define", "bmp:subtype=ARGB4444"]),
        ("bmp-argb1555.bmp", A, ["-define", "bmp:subtype=ARGB1555"]),
        ("bmp-grey.bmp", P, grey),
        ("bmp-v4.bmp", A, ["-define", "bmp:format=bmp4"]),
        # TGA
        ("tga-24.tga", P, ["-depth", "8"]),
        ("tga-32.tga", A, ["-depth", "8"]),
        ("tga-rle24.tga", P, ["-depth", "8", "-compress", "rle"]),
        ("tga-rle32.tga", A, ["-depth", "8", "-compress", "rle"]),
        ("tga-pal.tga", P, ["-colors", "200", "-type", "palette"]),
        ("tga-pal-rle.tga", P, ["-colors", "200", "-type", "palette", "-compress", "rle"]),
        ("tga-grey.tga", P, grey + ["-depth", "8"]),
        ("tga-grey-rle.tga", P, grey + ["-depth", "8", "-compress", "rle"]),
        # PCX / DCX
        ("pcx-24.pcx", P, ["-depth", "8"]),
        ("pcx-pal8.pcx", P, ["-colors", "200", "-type", "palette"]),
        ("pcx-1bit.pcx", P, ["-monochrome"]),
        ("pcx-grey.pcx", P, grey),
        ("pcx-alpha.pcx", A, ["-depth", "8"]),
        ("dcx-multi.dcx", P, []),
        # netpbm family
        ("pnm-pbm-raw.pbm", P, ["-monochrome"]),
        ("pnm-pbm-plain.pbm", P, ["-monochrome", "-compress", "none"]),
        ("pnm-pgm8.pgm", P, grey + ["-depth", "8"]),
        ("pnm-pgm16.pgm", P, grey + ["-depth", "16"]),
        ("pnm-pgm-plain.pgm", P, grey + ["-depth", "8", "-compress", "none"]),
        ("pnm-pgm-plain16.pgm", P, grey + ["-depth", "16", "-compress", "none"]),
        ("pnm-ppm8.ppm", P, ["-depth", "8"]),
        ("pnm-ppm16.ppm", P, ["-depth", "16"]),
        ("pnm-ppm-plain.ppm", P, ["-depth", "8", "-compress", "none"]),
        ("pnm-ppm-4bit.ppm", P, ["-depth", "4"]),
        ("pnm-pam-rgba.pam", A, ["-depth", "8"]),
        ("pnm-pam-rgba16.pam", A, ["-depth", "16"]),
        ("pnm-pam-grey.pam", P, grey + ["-depth", "8"]),
        ("pnm-pam-greya.pam", A, grey + ["-depth", "8"]),
        ("pnm-pfm.pfm", P, []),
        ("pnm-pfm-grey.pfm", P, grey),
        # others
        ("xpm-pal.xpm", P, ["-colors", "40"]),
        ("xpm-alpha.xpm", A, ["-channel", "A", "-threshold", "50%", "+channel", "-colors", "40"]),
        ("xbm.xbm", P, ["-monochrome"]),
        ("ico-32.ico", A, ["-depth", "8"]),
        ("ico-multi.ico", None, None),
        ("ico-256png.ico", A, ["-resize", "256x256!"]),
        ("ico-pal.ico", P, ["-colors", "16", "-type", "palette"]),
        ("cur.cur", A, []),
        ("sgi-rgb.sgi", P, ["-depth", "8"]),
        ("sgi-rgb16.sgi", P, ["-depth", "16"]),
        ("sgi-rgba.sgi", A, ["-depth", "8"]),
        ("sgi-grey.sgi", P, grey + ["-depth", "8"]),
        ("sgi-rle.sgi", P, ["-depth", "8", "-compress", "rle"]),
        ("sgi-rle-rgba16.sgi", A, ["-depth", "16", "-compress", "rle"]),
        ("sun-24.ras", P, ["-depth", "8"]),
        ("sun-pal.ras", P, ["-colors", "200", "-type", "palette"]),
        ("sun-1bit.ras", P, ["-monochrome"]),
        ("sun-alpha.ras", A, ["-depth", "8"]),
        ("sun-rle.ras", P, ["-depth", "8", "-compress", "rle"]),
        ("xwd-24.xwd", P, ["-depth", "8"]),
        ("xwd-pal.xwd", P, ["-colors", "200", "-type", "palette"]),
        ("xwd-1bit.xwd", P, ["-monochrome"]),
        ("dpx-10.dpx", P, ["-depth", "10"]),
        ("dpx-8.dpx", P, ["-depth", "8"]),
        ("dpx-16.dpx", P, ["-depth", "16"]),
        ("dpx-12.dpx", P, ["-depth", "12"]),
        ("dpx-grey10.dpx", P, grey + ["-depth", "10"]),
        ("fits-8.fits", P, grey + ["-depth", "8"]),
        ("fits-16.fits", P, grey + ["-depth", "16"]),
        ("fits-float.fits", P, grey + ["-depth", "32", "-define", "quantum:format=floating-point"]),
        ("fits-rgb.fits", P, ["-depth", "8"]),
        ("hdr-rgbe.hdr", P, []),
        ("psd-rgb.psd", P, ["-depth", "8"]),
        ("psd-rgb16.psd", P, ["-depth", "16"]),
        ("psd-rgba.psd", A, ["-depth", "8"]),
        ("psd-grey.psd", P, grey + ["-depth", "8"]),
        ("psd-cmyk.psd", P, ["-colorspace", "CMYK", "-depth", "8"]),
        ("psd-pal.psd", P, ["-colors", "200", "-type", "palette"]),
        ("psd-bilevel.psd", P, ["-monochrome"]),
        ("psd-rle.psd", P, ["-depth", "8", "-compress", "rle"]),
        ("psd-zip.psd", P, ["-depth", "8", "-compress", "zip"]),
        ("psd-layers.psd", None, None),
        ("psb-rgb.psb", P, ["-depth", "8"]),
        ("webp-lossy.webp", P, ["-quality", "80"]),
        ("webp-lossless.webp", P, ["-define", "webp:lossless=true"]),
        ("webp-alpha.webp", A, ["-define", "webp:lossless=true"]),
        ("webp-alpha-lossy.webp", A, ["-quality", "80"]),
        ("jp2-rgb.jp2", P, ["-depth", "8"]),
        ("jp2-rgba.jp2", A, ["-depth", "8"]),
        ("jp2-grey16.jp2", P, grey + ["-depth", "16"]),
        ("j2k-rgb.j2k", P, ["-depth", "8"]),
        ("jp2-lossy.jp2", P, ["-quality", "30"]),
        ("dds-dxt1.dds", P, ["-define", "dds:compression=dxt1"]),
        ("dds-dxt5.dds", A, ["-define", "dds:compression=dxt5"]),
        ("dds-none.dds", A, ["-define", "dds:compression=none"]),
        ("pict-24.pict", P, ["-depth", "8"]),
        ("pict-pal.pict", P, ["-colors", "200", "-type", "palette"]),
        ("jng-rgb.jng", P, []),
        ("jng-alpha.jng", A, []),
        ("mng-plain.mng", P, []),
        ("heic.heic", P, []),
        ("avif.avif", A, []),
        ("miff.miff", A, []),
        ("wbmp.wbmp", P, ["-monochrome"]),
        ("palm.palm", P, ["-colors", "200", "-type", "palette"]),
        ("viff.viff", P, []),
        ("mtv.mtv", P, []),
        ("otb.otb", P, ["-monochrome"]),
        ("cals.cals", P, ["-monochrome"]),
        ("vips.vips", P, ["-depth", "8"]),
        ("pgx.pgx", P, grey + ["-depth", "8"]),
        ("hrz.hrz", P, []),
        ("sixel.six", P, ["-colors", "16"]),
    ]
    # Files of other programs (netpbm, libtiff's tools, the JPEG, WebP,
    # JPEG XL, HEIF and JPEG 2000 encoders, GraphicsMagick, vips), made from
    # the same pictures as PPM, PGM, PBM and PAM; {P} {G} {B} {A} {G16} {P16}
    # stand for those files, {O} for the target.
    pnm = {}
    for key, base, args in (("P", P, ["-depth", "8", "ppm:"]), ("G", P, grey + ["-depth", "8", "pgm:"]),
                            ("B", P, ["-monochrome", "pbm:"]), ("A", A, ["-depth", "8", "pam:"]),
                            ("G16", P, grey + ["-depth", "16", "pgm:"]), ("P16", P, ["-depth", "16", "ppm:"])):
        pnm[key] = os.path.join(src, "base-%s.%s" % (key.lower(), args[-1].rstrip(":")))
        run(["convert", base] + args[:-1] + [args[-1] + pnm[key]])
    T = [
        ("np-ppmtobmp.bmp", "ppmtobmp {P} > {O}"),
        ("np-ppmtobmp-os2.bmp", "ppmtobmp -os2 {P} > {O}"),
        ("np-ppmtobmp-pal.bmp", "pnmquant 16 {P} | ppmtobmp -bpp 4 > {O}"),
        ("np-ppmtobmp-1bit.bmp", "ppmtobmp -bpp 1 {B} > {O}"),
        ("np-ppmtopcx.pcx", "ppmtopcx {P} > {O}"),
        ("np-ppmtopcx-16.pcx", "pnmquant 16 {P} | ppmtopcx -planes 4 > {O}"),
        ("np-ppmtopcx-8bit.pcx", "pnmquant 200 {P} | ppmtopcx -8bit > {O}"),
        ("np-pbmtopcx.pcx", "ppmtopcx {B} > {O}"),
        ("np-ppmtotga.tga", "ppmtotga -rgb -norle {P} > {O}"),
        ("np-ppmtotga-rle.tga", "ppmtotga -rgb {P} > {O}"),
        ("np-ppmtotga-map.tga", "pnmquant 100 {P} | ppmtotga -cmap > {O}"),
        ("np-pgmtotga.tga", "ppmtotga -mono {G} > {O}"),
        ("np-pamtotga-alpha.tga", "pamtotga {A} > {O}"),
        ("np-pnmtosgi.sgi", "pnmtosgi {P} > {O}"),
        ("np-pnmtosgi-verbatim.sgi", "pnmtosgi -verbatim {P} > {O}"),
        ("np-pnmtorast.ras", "pnmtorast {P} > {O}"),
        ("np-pnmtorast-rle.ras", "pnmtorast -rle {P} > {O}"),
        ("np-pnmtorast-pal.ras", "pnmquant 50 {P} | pnmtorast > {O}"),
        ("np-pbmtorast.ras", "pnmtorast {B} > {O}"),
        ("np-pnmtoxwd.xwd", "pnmtoxwd {P} > {O}"),
        ("np-pnmtoxwd-pseudo.xwd", "pnmquant 50 {P} | pnmtoxwd -pseudodepth 8 > {O}"),
        ("np-ppmtoxpm.xpm", "pnmquant 60 {P} | ppmtoxpm > {O}"),
        ("np-pamtoxpm-alpha.xpm", "pnmquant 60 {P} > {O}.q.ppm && pamchannel -infile {A} 3 | pamditherbw -threshold | pamtopnm > {O}.m.pbm; ppmtoxpm -alphamask={O}.m.pbm {O}.q.ppm > {O}"),
        ("np-pbmtoxbm.xbm", "pbmtoxbm {B} > {O}"),
        ("np-pbmtox10bm.xbm", "pbmtox10bm {B} > {O}"),
        ("np-ppmtowinicon.ico", "pnmscale -xsize 32 -ysize 32 {P} | ppmtowinicon > {O}"),
        ("np-pamtowinicon.ico", "pamscale -xsize 48 -ysize 48 {A} | pamtowinicon > {O}"),
        ("np-pnmtotiff.tif", "pnmtotiff {P} > {O}"),
        ("np-pnmtotiff-lzw.tif", "pnmtotiff -lzw -predictor 2 {P} > {O}"),
        ("np-pnmtotiff-16.tif", "pnmtotiff {P16} > {O}"),
        ("np-pnmtotiff-grey.tif", "pnmtotiff -flate {G} > {O}"),
        ("np-pnmtotiff-miniswhite.tif", "pnmtotiff -miniswhite {G} > {O}"),
        ("np-pnmtotiff-g4.tif", "pnmtotiff -g4 {B} > {O}"),
        ("np-pnmtotiff-g3.tif", "pnmtotiff -g3 -2d {B} > {O}"),
        ("np-pnmtotiff-planar.tif", "pnmtotiff -separate {P} > {O}"),
        ("np-pnmtotiff-lsb.tif", "pnmtotiff -lsb2msb {B} > {O}"),
        ("np-pamtotiff-alpha.tif", "pamtotiff {A} > {O}"),
        ("np-pnmtotiffcmyk.tif", "pnmtotiffcmyk {P} > {O}"),
        ("np-ppmtogif.gif", "pnmquant 200 {P} | ppmtogif > {O}"),
        ("np-pamtogif-alpha.gif", "pnmquant 60 {P} > {O}.q.ppm && pamchannel -infile {A} 3 | pamditherbw -threshold | pamtopnm > {O}.m.pbm; pamtogif -alphacolor=black {O}.q.ppm > {O}; ppmtogif -alpha={O}.m.pbm {O}.q.ppm > {O}"),
        ("np-pnmtopng-16.png", "pnmtopng {P16} > {O}"),
        ("np-pnmtopng-pal.png", "pnmquant 30 {P} | pnmtopng > {O}"),
        ("np-pamtopng-alpha.png", "pamtopng {A} > {O}"),
        ("np-pnmtopng-interlace.png", "pnmtopng -interlace {P} > {O}"),
        ("np-pnmtopng-trans.png", "pnmquant 30 {P} > {O}.q.ppm && pnmtopng -transparent =#000000 {O}.q.ppm > {O}"),
        ("np-pgm-maxval1023.pgm", "pamdepth 1023 {G16} > {O}"),
        ("np-ppm-maxval4095.ppm", "pamdepth 4095 {P16} > {O}"),
        ("np-ppm-maxval31.ppm", "pamdepth 31 {P} > {O}"),
        ("np-pgm-maxval100-plain.pgm", "pamdepth 100 {G} | pnmtoplainpnm > {O}"),
        ("np-pbm-odd.pbm", "pamcut -width 61 {B} > {O}"),
        ("np-pam-greyalpha.pam", "pamchannel -infile {A} 0 3 -tupletype GRAYSCALE_ALPHA > {O}"),
        ("np-ppmtopict.pict", "ppmtopict {P} > {O}"),
        ("np-ppmtoilbm.iff", "ppmtoilbm {P} > {O}"),
        ("np-ppmtoilbm-pal.iff", "pnmquant 32 {P} | ppmtoilbm > {O}"),
        ("np-pnmtopalm.palm", "pnmquant 200 {P} | pnmtopalm -depth 8 > {O}"),
        ("np-pnmtofits.fits", "pnmtofits {G} > {O}"),
        ("np-pamtopfm.pfm", "pamtopfm {P} > {O}"),
        ("np-ppmtosixel.six", "pnmquant 16 {P} | ppmtosixel > {O}"),
        ("np-pbmtowbmp.wbmp", "pbmtowbmp {B} > {O}"),
        ("np-pbmtomacp.mac", "pamcut -width 61 {B} | pbmtomacp > {O}"),
        ("np-pbmtog3.g3", "pbmtog3 {B} > {O}"),
        ("np-pamtoqoi.qoi", "pamtoqoi {A} > {O}"),
        ("np-pamtojpeg2k.jp2", "pamtojpeg2k {P} > {O}"),
        ("cjpeg-default.jpg", "cjpeg {P} > {O}"),
        ("cjpeg-grey.jpg", "cjpeg -grayscale {P} > {O}"),
        ("cjpeg-progressive.jpg", "cjpeg -progressive -optimize {P} > {O}"),
        ("cjpeg-arith.jpg", "cjpeg -arithmetic {P} > {O}"),
        ("cjpeg-rgb.jpg", "cjpeg -rgb {P} > {O}"),
        ("cjpeg-smooth-restart.jpg", "cjpeg -smooth 20 -restart 2 -sample 2x2,1x1,1x1 {P} > {O}"),
        ("cjpeg-lossless.jpg", "cjpeg -lossless 1 {P} > {O}"),
        ("cjpeg-12bit.jpg", "cjpeg -precision 12 {P16} > {O}"),
        ("cwebp-lossy.webp", "cwebp -quiet {P} -o {O}"),
        ("cwebp-lossless-alpha.webp", "cwebp -quiet -lossless {A}.png -o {O}"),
        ("img2webp-anim.webp", "img2webp -q 80 {P}.png {A}.png -o {O}"),
        ("cjxl-lossless.jxl", "cjxl -q 100 --quiet {P}.png {O}"),
        ("cjxl-lossy.jxl", "cjxl -d 1 --quiet {P}.png {O}"),
        ("heif-enc.heic", "heif-enc -q 90 -o {O} {P}.png"),
        ("heif-enc-avif.avif", "heif-enc -A -q 90 -o {O} {A}.png"),
        ("opj-j2k.j2k", "opj_compress -i {P} -o {O}"),
        ("opj-jp2-lossy.jp2", "opj_compress -r 20 -i {P} -o {O}"),
        ("gm-tiff-jpeg.tif", "gm convert {P} -compress JPEG {O}"),
        ("gm-bmp.bmp", "gm convert {A}.png {O}"),
        ("gm-tga.tga", "gm convert {A}.png {O}"),
        ("gm-pcx.pcx", "gm convert {P} {O}"),
        ("gm-psd.psd", "gm convert {A}.png {O}"),
        ("gm-sgi.sgi", "gm convert {A}.png {O}"),
        ("vips-tiff-tiled-jpeg.tif", "vips tiffsave {P}.png {O} --tile --compression jpeg --pyramid"),
        ("vips-tiff-deflate16.tif", "vips tiffsave {P16}.png {O} --compression deflate --predictor horizontal"),
        ("vips-png-palette.png", "vips pngsave {P}.png {O} --palette"),
        ("vips-webp.webp", "vips webpsave {A}.png {O}"),
        ("vips-heif.heic", "vips heifsave {P}.png {O}"),
        ("ffmpeg-bmp.bmp", "ffmpeg -loglevel error -y -i {A}.png -pix_fmt bgra {O}"),
        ("ffmpeg-tga-rle.tga", "ffmpeg -loglevel error -y -i {P}.png {O}"),
        ("ffmpeg-tiff-packbits.tif", "ffmpeg -loglevel error -y -i {A}.png -compression_algo packbits {O}"),
        ("ffmpeg-dpx.dpx", "ffmpeg -loglevel error -y -i {P}.png {O}"),
        ("ffmpeg-dpx16.dpx", "ffmpeg -loglevel error -y -i {P16}.png -pix_fmt rgb48be {O}"),
        ("ffmpeg-sgi.sgi", "ffmpeg -loglevel error -y -i {A}.png {O}"),
        ("ffmpeg-pcx.pcx", "ffmpeg -loglevel error -y -i {P}.png {O}"),
        ("ffmpeg-xwd.xwd", "ffmpeg -loglevel error -y -i {P}.png {O}"),
        ("ffmpeg-sun.ras", "ffmpeg -loglevel error -y -i {P}.png {O}"),
        ("ffmpeg-exr.exr", "ffmpeg -loglevel error -y -i {P}.png -pix_fmt gbrpf32le {O}"),
        ("ffmpeg-hdr.hdr", "ffmpeg -loglevel error -y -i {P}.png {O}"),
        ("ffmpeg-gif.gif", "ffmpeg -loglevel error -y -i {P}.png {O}"),
        ("ffmpeg-jpeg2000.jp2", "ffmpeg -loglevel error -y -i {P}.png -c:v jpeg2000 {O}"),
        ("ffmpeg-png-gray16.png", "ffmpeg -loglevel error -y -i {P16}.png -pix_fmt gray16be {O}"),
        ("ffmpeg-png-ya8.png", "ffmpeg -loglevel error -y -i {A}.png -pix_fmt ya8 {O}"),
        ("ffmpeg-qoi.qoi", "ffmpeg -loglevel error -y -i {A}.png {O}"),
        ("ffmpeg-webp.webp", "ffmpeg -loglevel error -y -i {P}.png -c:v libwebp {O}"),
    ]
    for key in list(pnm):
        run(["convert", pnm[key], pnm[key] + ".png"])
    made = []
    for name, command in T:
        target = os.path.join(src, name)
        line = command.format(O=target, **{k: v for k, v in pnm.items()})
        run(["sh", "-c", line + " 2>/dev/null"])
        if os.path.isfile(target) and os.path.getsize(target) > 0:
            made.append(target)
        else:
            print("could not make", name, file=sys.stderr)
    out = list(made)
    for name, base, args in V:
        target = os.path.join(src, name)
        if name == "tiff-multipage.tif":
            run(["convert", P, "(", A, ")", "-depth", "8", target])
        elif name == "ico-multi.ico":
            run(["convert", A, "-define", "icon:auto-resize=64,48,32,16", target])
        elif name == "psd-layers.psd":
            run(["convert", "(", P, "-flatten", ")", "(", A, ")", "-depth", "8", target])
        else:
            args = list(args)
            prefix = ""
            if args and args[-1].endswith(":"):
                prefix = args.pop()
            run(["convert", base] + args + [prefix + target])
        if os.path.isfile(target) and os.path.getsize(target) > 0:
            out.append(target)
        else:
            print("could not make", name, file=sys.stderr)
    return out


def rgba16(path, frame="[0]", judge=None):
    """The picture as 16-bit RGBA by ImageMagick (or first by `judge`, a
    third decoder that writes PNM to standard output)."""
    if judge:
        rc, pnm, se = run(judge + [path])
        if rc != 0 or not pnm:
            return None
        rgb = os.path.join(tempfile.mkdtemp(), "judge.pnm")
        with open(rgb, "wb") as f:
            f.write(pnm)
        try:
            return rgba16(rgb, "")
        finally:
            shutil.rmtree(os.path.dirname(rgb), ignore_errors=True)
    rc, so, se = run(["identify", "-format", "%w %h %[colorspace]\n", path + frame])
    if rc != 0 or not so.strip():
        return None
    fields = so.split(b"\n")[0].split()
    w, h = int(fields[0]), int(fields[1])
    args = ["convert", path + frame]
    # Linear RGB (DPX, a PNG of file gamma 1.0): the samples as stored, not
    # converted to sRGB; the readers keep them so (a gamma of its own).
    if len(fields) > 2 and fields[2] in (b"RGB", b"LinearGray"):
        args += ["-set", "colorspace", "sRGB"]
    # TIFF orientation is applied by the reader, as libtiff's RGBA reading does.
    if path.lower().endswith((".tif", ".tiff")):
        args += ["-auto-orient"]
    rc, raw, se = run(args + ["-depth", "16", "-endian", "MSB", "rgba:-"])
    if rc != 0 or len(raw) != w * h * 8:
        return None
    a = array.array("H")
    a.frombytes(raw)
    if sys.byteorder == "little":
        a.byteswap()
    return w, h, a


def compare(ours, ref):
    (w1, h1, a), (w2, h2, b) = ours, ref
    if (w1, h1) != (w2, h2):
        return "SIZE", "%dx%d vs ImageMagick %dx%d" % (w1, h1, w2, h2)
    if a == b:
        return "exact", "max 0"
    mx = 0
    total = 0
    n = 0
    worst = None
    for i in range(0, len(a), 4):
        if a[i + 3] == 0 and b[i + 3] == 0:
            continue
        for c in range(4):
            d = abs(a[i + c] - b[i + c])
            total += d
            if d > mx:
                mx = d
                worst = (i // 4 % w1, i // 4 // w1, c, a[i + c] >> 8, b[i + c] >> 8)
        n += 4
    mean = total / max(1, n) / 257.0
    mx8 = mx / 257.0
    text = "max %.1f mean %.2f" % (mx8, mean)
    if worst:
        text += " at %d,%d ch%d ours %d theirs %d" % worst
    if mx8 <= 1.0:
        return "exact", text
    if mean <= 1.0 and mx8 <= 12:
        return "close", text
    return "DIFFERS", text


def classify(path, pixvane, actions, work):
    ext = path.rsplit(".", 1)[-1].lower()
    d = tempfile.mkdtemp(dir=work)
    try:
        cfg = os.path.join(d, "cfg")
        out = os.path.join(d, "out")
        os.makedirs(cfg)
        os.makedirs(out)
        env = dict(os.environ, XDG_CONFIG_HOME=cfg, HOME=cfg)
        rc, so, se = run([pixvane, "-c", actions, path, out], env=env)
        msg = b""
        for line in (so + se).splitlines():
            if line.startswith(b"error") or b"file not found" in line:
                msg = line
                break
        written = sorted(f for f in os.listdir(out) if not f.startswith("."))
        ref = rgba16(path, judge=JUDGES.get(ext))
        if rc == "timeout" or (isinstance(rc, int) and rc < 0):
            return "CRASH", "status %s" % rc
        if not written:
            if ref is None:
                return "im-no", "both refuse " + msg.decode(errors="replace")[:80]
            return "REFUSED", msg.decode(errors="replace")[:120]
        ours = rgba16(os.path.join(out, written[0]), "")
        if ours is None:
            return "BADOUT", "ImageMagick cannot read our " + written[0]
        if ref is None:
            return "im-no", "we read, ImageMagick does not"
        if ext in JUDGES:
            # the third decoder gives no alpha: only the colours count
            w, h, a = ours
            a = array.array("H", a)
            a[3::4] = array.array("H", [65535]) * (len(a) // 4)
            ours = (w, h, a)
        cls, text = compare(ours, ref)
        if ext in VECTOR and cls != "exact":
            return "vector", cls + " " + text
        if msg:
            text += " (" + msg.decode(errors="replace")[:60] + ")"
        return cls, text
    finally:
        shutil.rmtree(d, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--pixvane", default=os.path.join(REPO, "build", "pixvane"))
    ap.add_argument("--actions", default=os.path.join(REPO, "examples", "save-as-png.actions"))
    ap.add_argument("--work", default=None)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--only", default=None)
    ap.add_argument("--size", default="97x61", help="size of the made pictures (odd sizes find edge faults)")
    ap.add_argument("--no-system", action="store_true")
    ap.add_argument("--no-made", action="store_true")
    ap.add_argument("--all", action="store_true", help="list every file, not only the faults")
    ap.add_argument("files", nargs="*")
    a = ap.parse_args()
    work = a.work or tempfile.mkdtemp(prefix="pv-reader-sweep.")
    os.makedirs(work, exist_ok=True)
    files = list(a.files)
    if not files:
        if not a.no_made:
            files += made_files(work, a.size)
        if not a.no_system:
            files += system_files()
    if a.only:
        files = [f for f in files if a.only in f]
    pixvane = os.path.abspath(a.pixvane)
    results = {}
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as ex:
        futs = {ex.submit(classify, f, pixvane, a.actions, work): f for f in files}
        for fut in concurrent.futures.as_completed(futs):
            f = futs[fut]
            try:
                results[f] = fut.result()
            except Exception as e:  # the sweep itself failed on this file
                results[f] = ("ERROR", repr(e))
    counts = {}
    good = ("exact", "close", "vector", "im-no")
    for f in sorted(results):
        cls, text = results[f]
        fmt = f.rsplit(".", 1)[-1].lower()
        counts.setdefault(cls, 0)
        counts[cls] += 1
        if a.all or cls not in good or (cls == "im-no" and "we read" not in text):
            print("%-8s %-6s %s  %s" % (cls, fmt, f, text))
    print()
    print("files %d, formats %d" % (len(results), len({f.rsplit('.', 1)[-1].lower() for f in results})))
    for cls in sorted(counts):
        print("  %-8s %d" % (cls, counts[cls]))
    bad = sum(v for k, v in counts.items() if k not in good)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
