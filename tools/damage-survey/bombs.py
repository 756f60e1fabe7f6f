#!/usr/bin/env python3
"""Size-bomb survey of the command-line converter.

For every format the program reads (the readers of src/fileio/ReaderTable.cpp,
grouped by the fuzz corpus folders whose targets call them), small files are
made whose headers claim a huge picture, and each is converted by
`pixvane -c examples/save-as-png.actions` under GNU time. The table gives per
file: its size, peak resident memory, seconds, exit status and the first
line of the converter's message.

How the files are made: every seed (the files of fuzz/corpus/, and a few
files made here with ImageMagick and netpbm in both byte orders) is first
converted as it is, which tells its width and height. The seed's first
4 KB are then searched for the two numbers stored near each other (16 or
32 bits, either byte order, as they are or less one, or as decimal text),
and each such pair is set to 30,000 (and, for 16-bit fields, also to
65,535 or 32,767, the field's largest). Formats whose seeds hold no such
pair (fixed sizes, sizes in units of blocks or not stored at all) are
listed as such, as are the readers no seed reaches.

Each run is limited to --cap MB of address space (default 3072) and 60 s:
the machine is shared. A run that meets the limit reports running out of
memory; it counts as over the bound, as do runs over --mb (256) MB or
--seconds (5) s.

Usage:
  tools/damage-survey/bombs.py [--pixvane build/pixvane] [--work DIR]
      [--jobs 3] [--dirs pm,fli,...] [--cap 3072]

Writes bombs.jsonl (one line a file) and bombs.txt (the table) into the
work folder (default /tmp/bomb-survey). Needs python3, GNU time, util-linux
(prlimit), ImageMagick and netpbm from Debian.
"""

import argparse
import concurrent.futures
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.abspath(os.path.join(HERE, "..", ".."))
CONVERT = "/usr/bin/convert"
os.environ.setdefault("MAGICK_THREAD_LIMIT", "1")
os.environ.setdefault("OMP_NUM_THREADS", "1")

HUGE = 30000
WINDOW = 4096          # the part of a seed searched for its size fields
MAX_SEED = 64 * 1024   # larger seeds are left out: a bomb is a small file
PER_SEED = 6           # at most this many bombs a seed


def readers():
    """The reader names of the reader table, in its order."""
    text = open(os.path.join(REPO, "src/fileio/ReaderTable.cpp"), encoding="utf-8").read()
    seen = []
    for name in re.findall(r'\{"([A-Za-z_0-9]+)", B::', text):
        if name not in seen:
            seen.append(name)
    return seen


def corpus_readers():
    """corpus folder -> the readers its fuzz target calls."""
    out = {}
    folder = os.path.join(REPO, "fuzz/targets")
    for f in sorted(os.listdir(folder)):
        if not f.endswith(".cpp"):
            continue
        names = sorted(set(re.findall(r"\b([A-Za-z_0-9]*auspacken[A-Za-z_0-9]*)\b",
                                      open(os.path.join(folder, f), encoding="utf-8").read())))
        if names:
            out[f[:-4]] = names
    return out


def png_size(path):
    try:
        with open(path, "rb") as f:
            head = f.read(24)
    except OSError:
        return None
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def run_measured(pixvane, actions, path, outdir, cfg, cap_mb, limit=60):
    """Converts one file; gives (peak MB, seconds, exit status, first message line)."""
    os.makedirs(outdir, exist_ok=True)
    os.makedirs(cfg, exist_ok=True)
    tfile = outdir + ".time"
    env = dict(os.environ, XDG_CONFIG_HOME=cfg, PIXVANE_THREADS="1")
    args = ["/usr/bin/time", "-f", "%M %e", "-o", tfile,
            "prlimit", "--as=%d" % (cap_mb << 20), "--",
            "timeout", "-s", "KILL", str(limit), pixvane, "-c", actions, path, outdir]
    p = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
    peak, secs = 0.0, 0.0
    try:
        for line in open(tfile, encoding="utf-8", errors="replace"):
            parts = line.split()
            if len(parts) == 2 and parts[0].isdigit():
                peak, secs = int(parts[0]) / 1024.0, float(parts[1])
        os.remove(tfile)
    except OSError:
        pass
    out = p.stdout.decode("utf-8", "replace")
    message = ""
    for line in out.splitlines():
        if line.startswith("error: ") or line.startswith("file not found"):
            message = line
            break
    if not message:
        err = p.stderr.decode("utf-8", "replace").strip().splitlines()
        message = err[0] if err and p.returncode else ""
    rc = p.returncode
    if rc == 137 or rc == -9:
        message = message or "(killed at the time limit)"
    return peak, secs, rc, message


# --- seeds made by tools -----------------------------------------------------

def tool_seeds(folder):
    """Seeds of formats whose files tools here write, in both byte orders."""
    os.makedirs(folder, exist_ok=True)
    base = os.path.join(folder, "base.ppm")
    w, h = 45, 29
    rows = bytearray()
    for y in range(h):
        for x in range(w):
            rows += bytes(((x * 5) & 255, (y * 8) & 255, ((x ^ y) * 3) & 255))
    open(base, "wb").write(b"P6\n%d %d\n255\n" % (w, h) + bytes(rows))
    made = []

    def im(name, *opts):
        out = os.path.join(folder, name)
        if os.path.exists(CONVERT) and subprocess.run(
                [CONVERT, base] + list(opts) + [out], stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL).returncode == 0 and os.path.exists(out):
            made.append(("tool", out))

    def pnm(name, *cmd):
        out = os.path.join(folder, name)
        tool = "/usr/bin/" + cmd[0]
        if not os.path.exists(tool):
            return
        with open(base, "rb") as src, open(out, "wb") as dst:
            if subprocess.run([tool] + list(cmd[1:]), stdin=src, stdout=dst,
                              stderr=subprocess.DEVNULL).returncode == 0:
                made.append(("tool", out))

    for endian in ("LSB", "MSB"):
        e = endian.lower()
        im("raw-%s.tif" % e, "-endian", endian, "-compress", "none")
        im("lzw-%s.tif" % e, "-endian", endian, "-compress", "lzw")
        im("zip-%s.tif" % e, "-endian", endian, "-compress", "zip")
        im("fax-%s.tif" % e, "-endian", endian, "-monochrome", "-compress", "group4")
        im("rgb-%s.dpx" % e, "-endian", endian)
        im("grey-%s.fits" % e, "-endian", endian, "-colorspace", "gray")
    for name, opts in (("rgb.bmp", ()), ("rle8.bmp", ("-colors", "200", "-type", "palette", "-compress", "rle")),
                       ("rgb.psd", ()), ("rle.psd", ("-compress", "rle")), ("rgb.sgi", ()),
                       ("rle.sgi", ("-compress", "rle")), ("rgb.tga", ()), ("rle.tga", ("-compress", "rle")),
                       ("rgb.pcx", ()), ("rgb.xwd", ()), ("rgb.ras", ()), ("rgb.pam", ()),
                       ("rgb.pfm", ()), ("rgb.hdr", ()), ("rgb.png", ()), ("rgb.jpg", ()),
                       ("rgb.gif", ()), ("rgb.jp2", ()), ("rgb.j2k", ()), ("rgb.webp", ("-define", "webp:lossless=true")),
                       ("lossy.webp", ()), ("rgb.xpm", ("-colors", "16")), ("mono.xbm", ()),
                       ("rgb.ico", ()), ("rgb.dds", ("-define", "dds:compression=none")),
                       ("dxt1.dds", ("-define", "dds:compression=dxt1")), ("rgb.sixel", ()),
                       ("rgb.cin", ()), ("rgb.eps", ()), ("rgb.pdf", ()), ("rgb.ps", ()),
                       ("rgb.svg", ()), ("rgb.mng", ()), ("rgb.pict", ()), ("rgb.wbmp", ()),
                       ("rgb.palm", ()), ("rgb.vicar", ()), ("rgb.miff", ()), ("rgb.mat", ()),
                       ("rgb.ptif", ()), ("rgb.jxl", ()), ("rgb.heic", ()), ("rgb.avif", ()),
                       ("rgb.exr", ()), ("rgb.dcm", ()), ("rgb.pgm", ()), ("rgb.ppm", ()),
                       ("plain.ppm", ("-compress", "none")), ("rgb.otb", ()), ("rgb.cals", ()),
                       ("rgb.hrz", ()), ("rgb.mtv", ()), ("rgb.sun", ()), ("rgb.viff", ()),
                       ("rgb.ipl", ()), ("rgb.wpg", ()), ("rgb.rgf", ()), ("rgb.pcd", ()),
                       ("rgb.mac", ()), ("rgb.uyvy", ()), ("rgb.fits", ())):
        im(name, *opts)
    pnm("ilbm.iff", "ppmtoilbm")
    pnm("ilbm-rle.iff", "ppmtoilbm", "-compress")
    pnm("utah.rle", "pnmtorle")
    pnm("netpbm.pict", "ppmtopict")
    pnm("gem.img", "sh", "-c", "ppmtopgm | pgmtopbm | pbmtogem")
    pnm("mgr.mgr", "sh", "-c", "ppmtopgm | pgmtopbm | pbmtomgr")
    pnm("cmuwm.cmu", "sh", "-c", "ppmtopgm | pgmtopbm | pbmtocmuwm")
    pnm("sir.sir", "pnmtosir")
    pnm("xvmini.xv", "sh", "-c", "pamtoxvmini")
    pnm("palm.palm", "sh", "-c", "pnmquant 256 | pnmtopalm")
    pnm("sgi-netpbm.sgi", "pnmtosgi")
    pnm("pi3.pi3", "sh", "-c", "pnmscale -xsize 640 -ysize 400 | ppmtopgm | pgmtopbm | pbmtopi3")
    pnm("leaf.leaf", "ppmtoleaf")
    pnm("mitsu.mitsu", "ppmtomitsu")
    pnm("pj.pj", "ppmtopj")
    pnm("spu.spu", "sh", "-c", "pnmscale -xsize 320 -ysize 200 | ppmtospu")
    pnm("pcx-netpbm.pcx", "ppmtopcx")
    pnm("xwd-netpbm.xwd", "pnmtoxwd")
    pnm("rast-rle.ras", "pnmtorast", "-rle")
    pnm("ybm.ybm", "sh", "-c", "ppmtopgm | pgmtopbm | pbmtoybm")
    pnm("ddif.ddif", "pnmtoddif")
    pnm("icon.ico", "sh", "-c", "ppmtopgm | pgmtopbm | pbmtoicon")
    pnm("winicon.ico", "pamtowinicon")
    pnm("srf.srf", "pamtosrf")
    pnm("mda.mda", "sh", "-c", "ppmtopgm | pgmtopbm | pbmtomda")
    pnm("bilevel.djvu", "sh", "-c", "ppmtopgm | pgmtopbm > {0}/b.pbm && cjb2 {0}/b.pbm {0}/b.djvu && cat {0}/b.djvu"
        .format(folder))
    pnm("photo.djvu", "sh", "-c", "cat > {0}/c.ppm && c44 {0}/c.ppm {0}/c.djvu && cat {0}/c.djvu".format(folder))

    def write(name, data):
        out = os.path.join(folder, name)
        open(out, "wb").write(data)
        made.append(("tool", out))

    # PostScript, EPS and PDF pages of 45 x 29 points with a drawing on them
    drawing = b"0.2 0.5 0.8 setrgbcolor 0 0 moveto 45 29 lineto 0 29 lineto closepath fill\n"
    write("page.eps", b"%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 45 29\n%%EndComments\n" + drawing +
          b"showpage\n%%EOF\n")
    write("page.ps", b"%!PS-Adobe-3.0\n%%BoundingBox: 0 0 45 29\n%%EndComments\n"
          b"<< /PageSize [45 29] >> setpagedevice\n" + drawing + b"showpage\n%%EOF\n")
    content = b"0.2 0.5 0.8 rg 0 0 m 45 29 l 0 29 l h f\n"
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 45 29] /Contents 4 0 R >>",
               b"<< /Length %d >>\nstream\n" % len(content) + content + b"endstream"]
    pdf = b"%PDF-1.4\n"
    offsets = []
    for i, o in enumerate(objects):
        offsets.append(len(pdf))
        pdf += b"%d 0 obj\n" % (i + 1) + o + b"\nendobj\n"
    xref = len(pdf)
    pdf += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for o in offsets:
        pdf += b"%010d 00000 n \n" % o
    pdf += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    write("page.pdf", pdf)
    # a placeable Windows metafile of 45 x 29 units at 96 a inch: a filled rectangle
    head = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, 45, 29, 96, 0)
    check = 0
    for i in range(0, 20, 2):
        check ^= struct.unpack("<H", head[i:i + 2])[0]
    records = struct.pack("<IHhhhh", 7, 0x041B, 29, 45, 0, 0) + struct.pack("<IH", 3, 0)
    meta = struct.pack("<HHHIHIH", 1, 9, 0x300, 9 + len(records) // 2, 0, 7, 0)
    write("placeable.wmf", head + struct.pack("<H", check) + meta + records)
    return made


# The readers of the files made here, by extension.
TOOL_READERS = {
    ".tif": ("Tiff_auspacken",), ".dpx": ("Dpxauspacken",), ".cin": ("Dpxauspacken",), ".fits": ("Fitsauspacken",),
    ".bmp": ("Bmpauspacken",), ".psd": ("_8bpsauspacken",), ".sgi": ("Sgiauspacken",), ".tga": ("Tgaauspacken",),
    ".pcx": ("F_pcxauspacken",), ".xwd": ("Xwdauspacken",), ".ras": ("Sunauspacken",), ".sun": ("Sunauspacken",),
    ".pam": ("Pamauspacken",), ".pfm": ("Pfmauspacken",), ".hdr": ("Hdrauspacken",), ".png": ("Pngauspacken",),
    ".jpg": ("Jfifauspacken",), ".gif": ("Gifauspacken",), ".jp2": ("Jpeg2000auspacken",),
    ".j2k": ("Jpeg2000auspacken",), ".webp": ("Webpauspacken",), ".xpm": ("Xpmauspacken",), ".xbm": ("Xbmauspacken",),
    ".dds": ("Ddsauspacken",), ".sixel": ("Sixelauspacken",), ".svg": ("Svgauspacken",), ".pict": ("F_pictauspacken",),
    ".ptif": ("Tiff_auspacken",), ".jxl": ("Jxlauspacken",), ".heic": ("Heifauspacken",), ".avif": ("Heifauspacken",),
    ".exr": ("Exrauspacken",), ".dcm": ("Dicomauspacken",), ".pgm": ("Pbmpgmppmauspacken",),
    ".ppm": ("Pbmpgmppmauspacken",), ".cals": ("Calsauspacken",), ".ipl": ("Iplabauspacken",), ".wpg": ("Wpgauspacken",),
    ".mac": ("Macpaintauspacken",), ".iff": ("F_iffauspacken",), ".rle": ("Rleauspacken",), ".img": ("F_imgauspacken",),
    ".djvu": ("Djvuauspacken",), ".eps": ("Epsfauspacken",), ".ps": ("Epsfauspacken",), ".pdf": ("Pdfauspacken",),
    ".wmf": ("Wmfauspacken",)}

# Seeds whose header gives a size in other units than the pixels they convert to.
DECLARED = {"page.eps": (45, 29), "page.ps": (45, 29), "page.pdf": (45, 29)}


# --- finding the size fields ---------------------------------------------------

ENCODINGS = (("u16le", "<H", 2), ("u16be", ">H", 2), ("u32le", "<I", 4), ("u32be", ">I", 4))


def size_fields(data, w, h):
    """Candidate (kind, offset of width, offset of height, less) of the seed's size."""
    found = []
    window = data[:WINDOW]
    for name, fmt, n in ENCODINGS:
        for less in (0, 1):
            if w - less <= 0 or h - less <= 0:
                continue
            pw = struct.pack(fmt, w - less)
            ph = struct.pack(fmt, h - less)
            wpos = [m.start() for m in re.finditer(re.escape(pw), window)]
            hpos = [m.start() for m in re.finditer(re.escape(ph), window)]
            for i in wpos:
                for j in hpos:
                    if i != j and abs(i - j) <= 16 and (abs(i - j) >= n):
                        found.append((name, i, j, less))
    # decimal text: the two numbers as words within 80 characters
    try:
        text = window.decode("latin-1")
    except Exception:
        text = ""
    for less in (0, 1):
        for m in re.finditer(r"(?<![0-9.])0*%d(?![0-9.])" % (w - less), text):
            for k in re.finditer(r"(?<![0-9.])0*%d(?![0-9.])" % (h - less), text):
                if m.start() != k.start() and abs(m.start() - k.start()) <= 80:
                    found.append(("text", m.start(), k.start(), less))
    # a 16-bit match inside a 32-bit field is the same field
    wide = set()
    for kind, i, j, less in found:
        if kind == "u32le":
            wide.add(("u16le", i, j, less))
        elif kind == "u32be":
            wide.add(("u16be", i + 2, j + 2, less))
    found = [c for c in found if c not in wide]
    # nearest pairs first, then earliest
    found.sort(key=lambda c: (abs(c[1] - c[2]), min(c[1], c[2])))
    unique, seen = [], set()
    for c in found:
        key = (c[0], c[1], c[2])
        if key not in seen and (c[0], c[2], c[1]) not in seen:
            seen.add(key)
            unique.append(c)
    return unique


def patched(data, field, value):
    kind, i, j, less = field
    b = bytearray(data)
    if kind == "text":
        # replace the later number first so the earlier offset stays right
        text = b.decode("latin-1")
        wold, hold = None, None
        for pos in sorted((i, j), reverse=True):
            m = re.match(r"[0-9]+", text[pos:])
            text = text[:pos] + str(value - less) + text[pos + len(m.group(0)):]
        return text.encode("latin-1")
    fmt = dict((e[0], e[1]) for e in ENCODINGS)[kind]
    n = struct.calcsize(fmt)
    for pos in (i, j):
        b[pos:pos + n] = struct.pack(fmt, value - less)
    return bytes(b)


def bomb_values(field):
    """30,000, and for a 16-bit field also its largest value."""
    return (HUGE, 65535) if field[0].startswith("u16") else (HUGE,)


# --- the survey -------------------------------------------------------------

def main():
    a = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    a.add_argument("--pixvane", default=os.path.join(REPO, "build", "pixvane"))
    a.add_argument("--work", default="/tmp/bomb-survey")
    a.add_argument("--jobs", type=int, default=3)
    a.add_argument("--dirs", default="", help="corpus folders (and 'tool') to survey, comma-separated")
    a.add_argument("--cap", type=int, default=3072, help="address-space limit of a run, MB")
    a.add_argument("--mb", type=float, default=256)
    a.add_argument("--seconds", type=float, default=5)
    a.add_argument("--reuse", action="store_true", help="convert the bombs of an earlier run again")
    a.add_argument("--retable", action="store_true", help="only write the table of bombs.jsonl again")
    args = a.parse_args()
    pixvane = os.path.abspath(args.pixvane)
    actions = os.path.join(REPO, "examples", "save-as-png.actions")
    work = os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)
    table_readers = readers()
    by_dir = corpus_readers()
    wanted = set(d for d in args.dirs.split(",") if d)

    bombs_dir = os.path.join(work, "bombs")
    manifest = os.path.join(work, "manifest.json")
    seeds_log = {}
    if (args.reuse or args.retable) and os.path.exists(manifest):
        plan = json.load(open(manifest))
        seeds_log = plan["seeds"]
        bombs = plan["bombs"]
    else:
        shutil.rmtree(bombs_dir, ignore_errors=True)
        os.makedirs(bombs_dir)
        seeds = []
        for d in sorted(by_dir):
            if wanted and d not in wanted:
                continue
            folder = os.path.join(REPO, "fuzz", "corpus", d)
            if not os.path.isdir(folder):
                continue
            for f in sorted(os.listdir(folder)):
                p = os.path.join(folder, f)
                if os.path.isfile(p) and not f.startswith(".") and os.path.getsize(p) <= MAX_SEED:
                    seeds.append((d, p))
        if not wanted or "tool" in wanted:
            seeds += tool_seeds(os.path.join(work, "tool-seeds"))

        # The seeds of a target that serves several readers start with a
        # byte choosing the reader: the file follows it.
        plain = os.path.join(work, "plain-seeds")
        shutil.rmtree(plain, ignore_errors=True)
        for i, (d, p) in enumerate(list(seeds)):
            if d == "tool" or len(by_dir.get(d, [])) < 2:
                continue
            stem, ext = os.path.splitext(os.path.basename(p))
            name = stem + (ext or "." + (re.sub(r"[^A-Za-z]", "", stem) or stem))
            os.makedirs(os.path.join(plain, d), exist_ok=True)
            q = os.path.join(plain, d, name)
            open(q, "wb").write(open(p, "rb").read()[1:])
            seeds.append((d, q))

        # the seeds as they are: their sizes
        def seed_size(item):
            d, p = item
            key = d + "/" + ("plain-" if p.startswith(plain) else "") + os.path.basename(p)
            out = os.path.join(work, "seed-out", key.replace("/", "__"))
            shutil.rmtree(out, ignore_errors=True)
            peak, secs, rc, msg = run_measured(pixvane, actions, p, out, os.path.join(work, "cfg"), args.cap)
            sizes = [png_size(os.path.join(out, f)) for f in sorted(os.listdir(out))] if os.path.isdir(out) else []
            sizes = [s for s in sizes if s]
            return key, p, d, rc, msg, sizes[0] if sizes else None

        bombs = []
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for key, p, d, rc, msg, size in pool.map(seed_size, seeds):
                entry = {"dir": d, "path": p, "rc": rc, "message": msg, "size": size, "fields": 0}
                seeds_log[key] = entry
                if not size:
                    continue
                w, h = DECLARED.get(os.path.basename(p), size)
                data = open(p, "rb").read()
                fields = size_fields(data, w, h) if w > 1 and h > 1 and (w, h) != (1, 1) else []
                entry["fields"] = len(fields)
                n = 0
                for field in fields:
                    for value in bomb_values(field):
                        if n >= PER_SEED:
                            break
                        b = patched(data, field, value)
                        stem, ext = os.path.splitext(os.path.basename(key))
                        name = "%s-%s@%d,%d-%d%s" % (stem, field[0], field[1], field[2], value, ext)
                        folder = os.path.join(bombs_dir, d)
                        os.makedirs(folder, exist_ok=True)
                        target = os.path.join(folder, name)
                        open(target, "wb").write(b)
                        bombs.append({"dir": d, "seed": key, "file": target, "bytes": len(b),
                                      "field": "%s@%d,%d%s" % (field[0], field[1], field[2],
                                                               " -1" if field[3] else ""),
                                      "claims": value, "seed_size": size})
                        n += 1
        json.dump({"seeds": seeds_log, "bombs": bombs}, open(manifest, "w"), indent=1)

    def one(b):
        out = os.path.join(work, "out", os.path.relpath(b["file"], bombs_dir).replace("/", "__"))
        shutil.rmtree(out, ignore_errors=True)
        peak, secs, rc, msg = run_measured(pixvane, actions, b["file"], out, os.path.join(work, "cfg"), args.cap)
        wrote = os.path.isdir(out) and bool(os.listdir(out))
        shutil.rmtree(out, ignore_errors=True)
        r = dict(b, peak_mb=round(peak, 1), seconds=secs, rc=rc, message=msg, wrote=wrote)
        r["verdict"] = verdict(r, args)
        r["temporary_named"] = "pv-tool-" in msg
        return r

    if args.retable:
        results = [json.loads(line) for line in open(os.path.join(work, "bombs.jsonl"))]
        for r in results:
            r["verdict"] = verdict(r, args)
        with open(os.path.join(work, "bombs.jsonl"), "w") as f:
            for r in results:
                f.write(json.dumps(r) + "\n")
        write_table(work, results, seeds_log, table_readers, by_dir)
        return 0
    results = []
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for r in pool.map(one, bombs):
            results.append(r)
            print("%-6s %7.1f MB %6.2f s rc %3d  %s  %s" % (r["verdict"][:6], r["peak_mb"], r["seconds"], r["rc"],
                                                            r["dir"] + "/" + os.path.basename(r["file"]),
                                                            r["message"][:100]),
                  flush=True)
    with open(os.path.join(work, "bombs.jsonl"), "w") as f:
        for r in results:
            f.write(json.dumps(r) + "\n")
    write_table(work, results, seeds_log, table_readers, by_dir)


def verdict(r, args):
    """OVER: more than the bound in memory or time, or killed; CAP: the run met
    the survey's address-space limit (it asked for more than --cap MB);
    refused-memory: the program's own memory rule refused it; converted;
    refused (naming the file) or refused-unnamed."""
    msg, rc = r["message"], r["rc"]
    if r["peak_mb"] > args.mb or r["seconds"] > args.seconds or rc in (-9, 137):
        return "OVER"
    if rc != 0 and "RLIMIT_AS" in msg:
        return "CAP"
    if rc == 0:
        return "converted"
    if "not enough memory" in msg or "ran out of" in msg or "(-108)" in msg:
        return "refused-memory"
    return "refused" if os.path.basename(r["file"]) in msg else "refused-unnamed"


def write_table(work, results, seeds_log, table_readers, by_dir):
    lines = []
    lines.append("| file (corpus folder/seed, field, claim) | bytes | peak MB | s | exit | verdict | first line |")
    lines.append("|---|---|---|---|---|---|---|")
    for r in sorted(results, key=lambda r: (r["dir"], r["file"])):
        lines.append("| %s/%s | %d | %.0f | %.2f | %d | %s | %s |" % (
            r["dir"], os.path.basename(r["file"]), r["bytes"], r["peak_mb"], r["seconds"], r["rc"], r["verdict"],
            r["message"].replace("|", "/")[:160]))
    lines.append("")
    # per folder: the worst
    counts = {}
    for r in results:
        counts[r["verdict"]] = counts.get(r["verdict"], 0) + 1
    lines.append("Verdicts: " + ", ".join("%s %d" % kv for kv in sorted(counts.items())))
    lines.append("")
    lines.append("| corpus folder | readers | bombs | worst peak MB | worst s | over | cap | converted |")
    lines.append("|---|---|---|---|---|---|---|---|")
    dirs = sorted(set(list(by_dir) + ["tool"]))
    for d in dirs:
        rs = [r for r in results if r["dir"] == d]
        seeds = [s for s in seeds_log.values() if s["dir"] == d]
        if not rs:
            if not seeds:
                why = "no seed"
            elif not any(s["size"] for s in seeds):
                why = "no seed converts"
            else:
                why = "no size field found in the seeds' headers"
            lines.append("| %s | %s | 0 | - | - | - | - | %s |" % (d, " ".join(by_dir.get(d, [])), why))
            continue
        lines.append("| %s | %s | %d | %.0f | %.2f | %d | %d | %d |" % (
            d, " ".join(by_dir.get(d, [])), len(rs), max(r["peak_mb"] for r in rs), max(r["seconds"] for r in rs),
            sum(r["verdict"] == "OVER" for r in rs), sum(r["verdict"] == "CAP" for r in rs),
            sum(r["verdict"] == "converted" for r in rs)))
    lines.append("")
    reached = set()
    for d in set(r["dir"] for r in results if r["dir"] != "tool"):
        reached.update(by_dir.get(d, []))
    for r in results:
        if r["dir"] == "tool":
            reached.update(TOOL_READERS.get(os.path.splitext(r["file"])[1].lower(), ()))
    unreached = [n for n in table_readers if n not in reached]
    lines.append("Readers of the reader table that no bomb reached (%d of %d): %s" % (
        len(unreached), len(table_readers), " ".join(unreached)))
    open(os.path.join(work, "bombs.txt"), "w").write("\n".join(lines) + "\n")
    print("\n".join(lines[-len(dirs) - 4:]))


if __name__ == "__main__":
    sys.exit(main())
