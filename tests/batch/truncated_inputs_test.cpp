// Every reader, given the first two thirds of a valid file of its format,
// says so: the command-line converter exits with 1 and an "error:" line
// names the file (it was read in part and is damaged, or it was refused);
// none converts it silently with 0. The same file whole converts with 0 and
// no "error:" line, so that it is the cut that is reported. The files are
// made by netpbm, libjpeg's and OpenJPEG's tools, dcmtk, Ghostscript and
// icnsutils from one small picture; a few formats no tool writes are made
// here. Also: an empty file
// says that it is empty; a JPEG of 2 KB whose frame claims 34,464 x 34,464
// pixels is refused within a second or two and without taking the gigabytes
// such a picture would need (and so is a PNG of a few hundred bytes
// claiming 30,000 x 30,000, and 2 KB of plain or run-length coded rows of
// the netpbm formats, X window dumps, Sun raster, PCX, FITS and ILBM files
// claiming as much), while large valid pictures coded as tightly as JPEG and
// deflate allow (one flat colour), and a large PGM cut to a third, still
// convert.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "prefs/Parameterrec.h"
#include "prefs/Prefs.h"
#include "prefs/prefs_test_support.h"
#include "support/external_tools.h"
#include "support/metafile_samples.h"
#include "support/process.h"
#include "support/sanitizers.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;

const fs::path kTruncatedSaveAsPng = fs::path(PV_FIXTURES_DIR) / ".." / ".." / "examples" / "save-as-png.actions";

// A 48 x 32 colour picture (P6) of soft gradients and a few hard edges, so
// that every coder has something to code on each row.
Bytes TruncatedBasePicture() {
    const int w = 48, h = 32;
    std::string head = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    Bytes b(head.begin(), head.end());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool streifen = ((x / 6) + (y / 5)) % 3 == 0;
            b.push_back(UInt8(streifen ? 250 : x * 5));
            b.push_back(UInt8(y * 7 + (x % 4) * 10));
            b.push_back(UInt8(streifen ? 20 : 255 - x * 3 - y * 2));
        }
    return b;
}

void TruncatedPut16le(Bytes& b, unsigned v) {
    b.push_back(UInt8(v));
    b.push_back(UInt8(v >> 8));
}

// A version 1 Microsoft Paint file: 32-byte header with its checksum (the
// XOR of the first twelve words), then the rows, a set bit white.
Bytes TruncatedMspFile() {
    const unsigned w = 48, h = 32;
    Bytes b = {'D', 'a', 'n', 'M'};
    TruncatedPut16le(b, w);
    TruncatedPut16le(b, h);
    for (int i = 0; i < 4; ++i) TruncatedPut16le(b, 1);  // aspect ratios
    TruncatedPut16le(b, w);
    TruncatedPut16le(b, h);
    TruncatedPut16le(b, 0);
    TruncatedPut16le(b, 0);
    unsigned sum = 0;
    for (std::size_t i = 0; i < 24; i += 2) sum ^= unsigned(b[i]) | unsigned(b[i + 1]) << 8;
    TruncatedPut16le(b, sum);
    b.resize(32, 0);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w / 8; ++x) b.push_back(UInt8((x + y) % 3 ? 0xF0 : 0x0F));
    return b;
}

void TruncatedPut32le(Bytes& b, unsigned v) {
    TruncatedPut16le(b, v & 0xFFFF);
    TruncatedPut16le(b, v >> 16);
}

// An FLI animation of two 48 x 32 frames: a 64-level palette and the
// pixels as byte runs (each row: a run of 24 bytes of one colour, 24
// literal bytes).
Bytes TruncatedFliFile() {
    const unsigned w = 48, h = 32;
    auto frame = [&](bool palette, int shift) {
        Bytes chunks;
        unsigned count = 0;
        if (palette) {
            Bytes c;
            TruncatedPut16le(c, 1);  // one packet
            c.push_back(0);          // skip nothing
            c.push_back(0);          // 256 entries
            for (int i = 0; i < 256; ++i) c.push_back(UInt8(i % 64)), c.push_back(UInt8((i * 3) % 64)), c.push_back(UInt8((255 - i) % 64));
            TruncatedPut32le(chunks, unsigned(c.size() + 6));
            TruncatedPut16le(chunks, 11);
            chunks.insert(chunks.end(), c.begin(), c.end());
            ++count;
        }
        Bytes r;
        for (unsigned y = 0; y < h; ++y) {
            r.push_back(2);  // packets in the row
            r.push_back(24);
            r.push_back(UInt8(y * 4 + shift));
            r.push_back(UInt8(-24));
            for (unsigned x = 0; x < 24; ++x) r.push_back(UInt8(x * 7 + y + shift));
        }
        if (r.size() & 1) r.push_back(0);
        TruncatedPut32le(chunks, unsigned(r.size() + 6));
        TruncatedPut16le(chunks, 15);
        chunks.insert(chunks.end(), r.begin(), r.end());
        ++count;
        Bytes f;
        TruncatedPut32le(f, unsigned(chunks.size() + 16));
        TruncatedPut16le(f, 0xF1FA);
        TruncatedPut16le(f, count);
        f.resize(16, 0);
        f.insert(f.end(), chunks.begin(), chunks.end());
        return f;
    };
    const Bytes f1 = frame(true, 0), f2 = frame(false, 9);
    Bytes b;
    TruncatedPut32le(b, unsigned(128 + f1.size() + f2.size()));
    TruncatedPut16le(b, 0xAF11);
    TruncatedPut16le(b, 2);
    TruncatedPut16le(b, w);
    TruncatedPut16le(b, h);
    TruncatedPut16le(b, 8);
    TruncatedPut16le(b, 0);
    TruncatedPut16le(b, 5);  // 5/70 s a frame
    b.resize(128, 0);
    b.insert(b.end(), f1.begin(), f1.end());
    b.insert(b.end(), f2.begin(), f2.end());
    return b;
}

// The grey of the base picture's pixel (x, y) (0 to 255).
UInt8 TruncatedGrey(int x, int y) { return UInt8(((x / 6) + (y / 5)) % 3 == 0 ? 40 + y * 3 : x * 5); }

void TruncatedPut16be(Bytes& b, unsigned v) {
    b.push_back(UInt8(v >> 8));
    b.push_back(UInt8(v));
}

// An Atari STAD screen (640 x 400, one bit a pixel, rows in order): "pM85",
// the run byte, the byte it repeats, the special byte, then the runs.
Bytes TruncatedStadFile() {
    const UInt8 id = 0xCD, pack = 0x00, special = 0xAB;
    Bytes screen;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 80; ++x) screen.push_back(UInt8((x / 5 + y / 16) % 4 == 0 ? 0 : (y % 3 ? 0xF0 : 0x3C)));
    Bytes b = {'p', 'M', '8', '5', id, pack, special};
    for (std::size_t i = 0; i < screen.size();) {
        std::size_t n = 1;
        while (i + n < screen.size() && n < 256 && screen[i + n] == screen[i]) ++n;
        if (n >= 3 && screen[i] == pack) {
            b.insert(b.end(), {id, UInt8(n - 1)});
        } else if (n >= 3 || screen[i] == id || screen[i] == special) {
            b.insert(b.end(), {special, screen[i], UInt8(n - 1)});
        } else {
            n = 1;
            b.push_back(screen[i]);
        }
        i += n;
    }
    return b;
}

// An ISS picture: a 512-byte header ("3KCBIMSP", 8-bit grey, the row length
// in longs, height and width), then the rows (0 is white).
Bytes TruncatedIssFile() {
    Bytes b = {'3', 'K', 'C', 'B', 'I', 'M', 'S', 'P'};
    for (unsigned v : {100u, 2u, 1u}) TruncatedPut16be(b, v);
    for (unsigned v : {12u, 32u, 48u, 1u}) TruncatedPut16be(b, v >> 16), TruncatedPut16be(b, v & 0xFFFF);
    b.resize(512, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) b.push_back(UInt8(255 - TruncatedGrey(x, y)));
    return b;
}

// A TCL picture: version 1, width and height, "TCL" at 256, grey rows from 512 on.
Bytes TruncatedTclFile() {
    Bytes b;
    for (unsigned v : {1u, 48u, 32u}) TruncatedPut16be(b, v);
    b.resize(256, 0);
    b.insert(b.end(), {'T', 'C', 'L'});
    b.resize(512, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) b.push_back(TruncatedGrey(x, y));
    return b;
}

// A one-frame ElectricImage file of 8-bit indexed pixels, run-length coded
// (a count below 128 repeats the next byte count + 1 times), with a grey palette.
Bytes TruncatedElectricImageFile() {
    Bytes b;
    TruncatedPut16be(b, 5);
    TruncatedPut16be(b, 0), TruncatedPut16be(b, 1);  // one frame
    Bytes runs;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48;) {
            int n = 1;
            while (x + n < 48 && n < 128 && TruncatedGrey(x + n, y) == TruncatedGrey(x, y)) ++n;
            runs.push_back(UInt8(n - 1));
            runs.push_back(TruncatedGrey(x, y));
            x += n;
        }
    Bytes frame(4, 0);
    for (int i = 0; i < 2; ++i) {
        for (unsigned v : {0u, 0u, 32u, 48u}) TruncatedPut16be(frame, v);  // top, left, bottom, right
        if (i == 0) frame.insert(frame.end(), {8, 1});                      // depth, indexed
    }
    frame.insert(frame.end(), {1, 0});  // run-length, no alpha
    TruncatedPut16be(frame, unsigned(runs.size() >> 16)), TruncatedPut16be(frame, unsigned(runs.size() & 0xFFFF));
    TruncatedPut16be(frame, 256);
    frame.resize(32, 0);
    for (int i = 0; i < 256; ++i) frame.insert(frame.end(), {UInt8(i), UInt8(i), UInt8(i)});
    b.insert(b.end(), frame.begin(), frame.end());
    b.insert(b.end(), runs.begin(), runs.end());
    return b;
}

// A multi-bitmap file of one 8-bit grey bitmap, byte run-length coded
// (below 128 a run of count + 1, from 128 on 256 - count bytes as they are),
// and its trailer of bitmap offsets.
Bytes TruncatedMbmFile() {
    Bytes rows;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) rows.push_back(TruncatedGrey(x, y));
    Bytes coded;
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t n = 1;
        while (i + n < rows.size() && n < 128 && rows[i + n] == rows[i]) ++n;
        if (n >= 2) {
            coded.insert(coded.end(), {UInt8(n - 1), rows[i]});
        } else {
            std::size_t k = 1;
            while (i + k < rows.size() && k < 128 && rows[i + k] != rows[i + k - 1]) ++k;
            coded.push_back(UInt8(256 - k));
            coded.insert(coded.end(), rows.begin() + std::ptrdiff_t(i), rows.begin() + std::ptrdiff_t(i + k));
            n = k;
        }
        i += n;
    }
    Bytes b;
    const unsigned bitmap = unsigned(40 + coded.size()), trailer = 20 + bitmap;
    for (unsigned v : {0x10000037u, 0x10000042u, 0u, 0u, trailer}) TruncatedPut32le(b, v);
    for (unsigned v : {bitmap, 40u, 48u, 32u, 0u, 0u, 8u, 0u, 0u, 1u}) TruncatedPut32le(b, v);
    b.insert(b.end(), coded.begin(), coded.end());
    TruncatedPut32le(b, 1);
    TruncatedPut32le(b, 20);
    return b;
}

// A copy of the JPEG stream with the frame header's height and width set.
Bytes TruncatedClaimedSize(Bytes jpeg, unsigned hoehe, unsigned breite) {
    for (std::size_t p = 2; p + 9 < jpeg.size();) {
        if (jpeg[p] != 0xFF) break;
        const UInt8 marke = jpeg[p + 1];
        const std::size_t laenge = std::size_t(jpeg[p + 2]) << 8 | jpeg[p + 3];
        if (marke == 0xC0 || marke == 0xC1 || marke == 0xC2) {
            jpeg[p + 5] = UInt8(hoehe >> 8), jpeg[p + 6] = UInt8(hoehe);
            jpeg[p + 7] = UInt8(breite >> 8), jpeg[p + 8] = UInt8(breite);
            return jpeg;
        }
        p += 2 + laenge;
    }
    return {};
}

void TruncatedPut32be(Bytes& b, UInt32 v) {
    for (int i = 3; i >= 0; --i) b.push_back(UInt8(v >> (8 * i)));
}

// A PNG whose header claims 30,000 x 30,000 RGB pixels and whose IDAT holds
// ten zero rows deflated: a few hundred bytes.
Bytes TruncatedPngBomb() {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&](const char* type, const Bytes& data) {
        TruncatedPut32be(b, UInt32(data.size()));
        Bytes typed(type, type + 4);
        typed.insert(typed.end(), data.begin(), data.end());
        b.insert(b.end(), typed.begin(), typed.end());
        TruncatedPut32be(b, UInt32(crc32(0, typed.data(), uInt(typed.size()))));
    };
    Bytes ihdr;
    TruncatedPut32be(ihdr, 30000);
    TruncatedPut32be(ihdr, 30000);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    chunk("IHDR", ihdr);
    const Bytes rows(std::size_t(30000 * 3 + 1) * 10, 0);
    uLongf n = compressBound(uLong(rows.size()));
    Bytes packed(n);
    compress2(packed.data(), &n, rows.data(), uLong(rows.size()), 9);
    packed.resize(n);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return b;
}

// Files of formats whose rows are stored as they are (or run-length coded)
// whose headers claim `n` x `n` pixels, followed by 2 KB of data: a PGM, a
// PPM, a PAM, a PFM, a PM, a MAG, an FLC, an ACE texture, an RLA, a VPB
// still, a Utah RLE, an X window dump, a Sun raster file plain and
// byte-encoded, a PCX, a FITS image, an ILBM plain and ByteRun1 coded and
// (claiming a large picture only) an SGI image plain and in RLE, a BMP in
// RLE8 and a TGA in RLE.
std::vector<std::pair<std::string, Bytes>> TruncatedUncompressedBombs(unsigned n) {
    Bytes daten;
    for (int k = 0; k < 8; ++k)
        for (int i = 0; i < 256; ++i) daten.push_back(UInt8(i));
    auto text = [](const std::string& t) { return Bytes(t.begin(), t.end()); };
    auto mit = [&](Bytes kopf) {
        kopf.insert(kopf.end(), daten.begin(), daten.end());
        return kopf;
    };
    const std::string g = std::to_string(n);
    std::vector<std::pair<std::string, Bytes>> bomben = {
        {"bomb.pgm", mit(text("P5\n" + g + " " + g + "\n255\n"))},
        {"bomb.ppm", mit(text("P6\n" + g + " " + g + "\n255\n"))},
        {"bomb.pam", mit(text("P7\nWIDTH " + g + "\nHEIGHT " + g + "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n"))},
        {"bomb.pfm", mit(text("PF\n" + g + " " + g + "\n-1.0\n"))},
    };
    {  // PM, little-endian, one plane of bytes
        Bytes b = text("WEIV");
        for (UInt32 v : {1u, n, n, 1u, 0x8001u, 0u}) TruncatedPut16le(b, v & 0xFFFF), TruncatedPut16le(b, v >> 16);
        bomben.emplace_back("bomb.pm", mit(b));
    }
    {  // MAG, 16 colours: flag stream A (2 KB) from 80 bytes after the header start
        Bytes b = text("MAKI02  PV  user  ");
        b.push_back(0x1A);
        b.insert(b.end(), {0, 0, 0, 0});
        for (unsigned v : {0u, 0u, n - 1, n - 1}) TruncatedPut16le(b, v);
        for (UInt32 v : {80u, 80u, 2048u, 80u, 2048u}) TruncatedPut16le(b, v & 0xFFFF), TruncatedPut16le(b, v >> 16);
        for (int i = 0; i < 48; ++i) b.push_back(UInt8(i * 5));
        bomben.emplace_back("bomb.mag", mit(b));
    }
    {  // FLC, 8 bits: one frame of one byte-run chunk (2 KB of runs of 48 pixels)
        const auto put32 = [](Bytes& b, UInt32 v) {
            TruncatedPut16le(b, v & 0xFFFF);
            TruncatedPut16le(b, v >> 16);
        };
        Bytes lauf;
        while (lauf.size() + 3 <= 2048) lauf.insert(lauf.end(), {0, 48, 0x55});
        Bytes b;
        put32(b, UInt32(128 + 16 + 6 + lauf.size()));
        for (unsigned v : {0xAF12u, 1u, n, n, 8u, 3u}) TruncatedPut16le(b, v);
        put32(b, 70);
        b.resize(80, 0);
        put32(b, 128);
        b.resize(128, 0);
        put32(b, UInt32(16 + 6 + lauf.size()));
        TruncatedPut16le(b, 0xF1FA);
        TruncatedPut16le(b, 1);
        b.resize(128 + 16, 0);
        put32(b, UInt32(6 + lauf.size()));
        TruncatedPut16le(b, 15);
        b.insert(b.end(), lauf.begin(), lauf.end());
        bomben.emplace_back("bomb.flc", b);
    }
    {  // ACE texture, uncompressed planar 24-bit, its rows from the end of the header
        Bytes b = text("SIMISA@@@@@@@@@@");
        b.resize(24, 0);
        for (UInt32 v : {n, n, 14u, 3u}) TruncatedPut16le(b, v & 0xFFFF), TruncatedPut16le(b, v >> 16);
        b.resize(216, 0);
        TruncatedPut16le(b, 240 - 16);
        TruncatedPut16le(b, 0);
        b.resize(240, 0);
        bomben.emplace_back("bomb.ace", mit(b));
    }
    {  // RLA, 3 colour channels: the 740-byte header, its row table and runs in the 2 KB
        Bytes b(8, 0);
        for (unsigned v : {0u, n - 1, 0u, n - 1, 0u, 0u, 3u, 0u}) b.push_back(UInt8(v >> 8)), b.push_back(UInt8(v));
        b.resize(580, 0);
        b.insert(b.end(), {'r', 'g', 'b'});
        b.resize(740, 0);
        bomben.emplace_back("bomb.rla", mit(b));
    }
    {  // VPB video still: one image descriptor, its 4:2:2 pixels right after the header area
        Bytes b = {16, 0, 20, 0, 0, 0, 0, UInt8(n >> 8), UInt8(n), UInt8(n >> 8), UInt8(n)};
        b.resize(3 + 20, 0);
        b.insert(b.end(), {0, 0, 0});
        b.resize(1024, 0);
        bomben.emplace_back("bomb.vpb", mit(b));
    }
    {  // Utah RLE, 3 channels, a background, then 2 KB taken as opcodes
        Bytes b = {0x52, 0xCC, 0, 0, 0, 0};
        TruncatedPut16le(b, n);
        TruncatedPut16le(b, n);
        b.insert(b.end(), {0, 3, 8, 0, 0, 10, 20, 30});
        bomben.emplace_back("bomb.rle", mit(b));
    }
    {  // X window dump, 24-bit true colour, 32 bits a pixel
        Bytes b;
        const std::string name("bomb");
        const UInt32 w[25] = {UInt32(100 + name.size() + 1), 7, 2, 24, n, n, 0, 1, 32, 1, 32, 32, n * 4,
                              4, 0xFF0000, 0xFF00, 0xFF, 8, 256, 0, n, n, 0, 0, 0};
        for (UInt32 v : w) TruncatedPut32be(b, v);
        b.insert(b.end(), name.begin(), name.end());
        b.push_back(0);
        bomben.emplace_back("bomb.xwd", mit(b));
    }
    for (UInt32 typ : {1u, 2u}) {  // Sun raster, 24 bits, standard and byte-encoded
        Bytes b;
        for (UInt32 v : {0x59A66A95u, n, n, 24u, 0u, typ, 0u, 0u}) TruncatedPut32be(b, v);
        bomben.emplace_back(typ == 1 ? "bomb.ras" : "bomb-rle.ras", mit(b));
    }
    {  // PCX, one 8-bit plane
        Bytes b = {10, 5, 1, 8};
        for (unsigned v : {0u, 0u, n - 1, n - 1, 72u, 72u}) TruncatedPut16le(b, v);
        b.resize(65, 0);
        b.push_back(1);
        TruncatedPut16le(b, n);
        TruncatedPut16le(b, 1);
        b.resize(128, 0);
        bomben.emplace_back("bomb.pcx", mit(b));
    }
    {  // FITS, 8-bit samples
        std::string kopf;
        for (const std::string& karte : {std::string("SIMPLE  =                    T"), std::string("BITPIX  =                    8"),
                                         std::string("NAXIS   =                    2"), "NAXIS1  = " + std::string(20 - g.size(), ' ') + g,
                                         "NAXIS2  = " + std::string(20 - g.size(), ' ') + g, std::string("END")})
            kopf += karte + std::string(80 - karte.size(), ' ');
        kopf.resize(2880, ' ');
        bomben.emplace_back("bomb.fits", mit(text(kopf)));
    }
    if (n > 1000) {  // SGI, verbatim RGB (it needs one channel's samples to show anything)
        Bytes b = {0x01, 0xDA, 0, 1, 0, 3};
        for (unsigned v : {n, n, 3u}) {
            b.push_back(UInt8(v >> 8));
            b.push_back(UInt8(v));
        }
        TruncatedPut32be(b, 0);
        TruncatedPut32be(b, 255);
        b.resize(512, 0);
        bomben.emplace_back("bomb.sgi", mit(b));
    }
    if (n > 1000) {  // a BMP in RLE8 and a TGA in RLE, 2 KB of their longest runs (255 and 128 pixels)
        const auto put32 = [](Bytes& b, UInt32 v) {
            TruncatedPut16le(b, v & 0xFFFF);
            TruncatedPut16le(b, v >> 16);
        };
        const UInt32 kopf = 14 + 40 + 1024;  // file header, info header, palette
        Bytes b = {'B', 'M'};
        for (UInt32 v : {kopf + 2048, 0u, kopf, 40u, n, n}) put32(b, v);
        for (unsigned v : {1u, 8u}) TruncatedPut16le(b, v);  // planes, bits a pixel
        for (UInt32 v : {1u, 2048u, 2835u, 2835u, 256u, 0u}) put32(b, v);  // RLE8, data size, ..., colours
        b.resize(kopf, 0);
        for (int i = 0; i < 1024; ++i) b.insert(b.end(), {255, 1});
        bomben.emplace_back("bomb-rle.bmp", b);
        Bytes t = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        TruncatedPut16le(t, n);
        TruncatedPut16le(t, n);
        t.insert(t.end(), {24, 0x20});
        for (int i = 0; i < 512; ++i) t.insert(t.end(), {0xFF, 10, 20, 30});
        bomben.emplace_back("bomb-rle.tga", t);
        // An SGI image in RLE, 3 channels: the row tables whole (720 KB for
        // 30,000 rows), every row starting at the same 2 KB of the longest
        // runs (127 samples a code).
        Bytes s = {0x01, 0xDA, 1, 1, 0, 3};
        for (unsigned v : {n, n, 3u}) {
            s.push_back(UInt8(v >> 8));
            s.push_back(UInt8(v));
        }
        s.resize(512, 0);
        const UInt32 zeilen = n * 3, daten = 512 + zeilen * 8;
        for (UInt32 i = 0; i < zeilen; ++i) TruncatedPut32be(s, daten);
        for (UInt32 i = 0; i < zeilen; ++i) TruncatedPut32be(s, 2048);
        for (int i = 0; i < 1024; ++i) s.insert(s.end(), {0x7F, 0x55});
        bomben.emplace_back("bomb-rle.sgi", s);
    }
    // ILBM, 8 planes, plain and ByteRun1; (claiming a large picture only) 2
    // planes ByteRun1 claiming 12,000 x 12,000, whose planes alone would fit
    // in what its runs can code (36 MB), but not its pixels (144 MB).
    for (UInt8 packung : {0, 1, 2}) {
        if (packung == 2 && n <= 1000) break;
        const unsigned seite = packung == 2 ? 12000 : n;
        auto put16 = [](Bytes& b, unsigned v) {
            b.push_back(UInt8(v >> 8));
            b.push_back(UInt8(v));
        };
        Bytes form = text("ILBMBMHD");
        TruncatedPut32be(form, 20);
        put16(form, seite);
        put16(form, seite);
        for (unsigned v : {0u, 0u}) put16(form, v);
        for (UInt8 v : {UInt8(packung == 2 ? 2 : 8), UInt8(0), UInt8(packung ? 1 : 0), UInt8(0)}) form.push_back(v);
        put16(form, 0);
        form.push_back(1);
        form.push_back(1);
        put16(form, seite);
        put16(form, seite);
        const Bytes cmap = text("CMAP");
        form.insert(form.end(), cmap.begin(), cmap.end());
        TruncatedPut32be(form, 768);
        form.resize(form.size() + 768, 0);
        const Bytes body = text("BODY");
        form.insert(form.end(), body.begin(), body.end());
        TruncatedPut32be(form, UInt32(daten.size()));
        form.insert(form.end(), daten.begin(), daten.end());
        Bytes b = text("FORM");
        TruncatedPut32be(b, UInt32(form.size()));
        b.insert(b.end(), form.begin(), form.end());
        bomben.emplace_back(packung == 2 ? "bomb-2planes.iff" : packung ? "bomb-rle.iff" : "bomb.iff", b);
    }
    return bomben;
}

struct TruncatedCase {
    const char* name;                // the file's name (its extension matters to some readers)
    std::vector<std::string> tool;   // the command that makes it: {ppm}, {pgm}, {pbm} inputs, {out} the file
};

class TruncatedInputsTest : public pv::prefs::testing::PrefsStoreTest {
protected:
    struct Run {
        int status = -1;
        std::string out;
    };
    Run Convert(const fs::path& source, const fs::path& destination) {
        fs::create_directories(destination);
        const std::vector<std::string> args{std::string(PV_BINARY_DIR) + "/pixvane", "-c",
                                            kTruncatedSaveAsPng.string(), source.string(), destination.string()};
        pvtest::ProcessOptions options;
        options.out = pvtest::Stream::Capture();
        options.err = pvtest::Stream::Null();
        const pvtest::ProcessResult result = pvtest::detail::RunProcessUncached(args, options);
        Run run;
        run.status = result.Exited() ? result.ExitCode() : 128 + WTERMSIG(result.status);
        run.out = result.out;
        return run;
    }
    static std::vector<std::string> ErrorLines(const std::string& out) {
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("error: ", 0) == 0) lines.push_back(line);
        return lines;
    }
};

// The table's whole files, made from one picture in `root`: each case's
// name and bytes, in the order of the table (a file whose tool is missing or
// failed is a failure of the test and left out).
std::vector<std::pair<std::string, Bytes>> TruncatedWholeFiles(const fs::path& root) {
    const fs::path made = root / "made";
    const fs::path inputs = root / "inputs";
    fs::create_directories(made);
    fs::create_directories(inputs);
    const fs::path ppm = inputs / "base.ppm", pgm = inputs / "base.pgm", pbm = inputs / "base.pbm";
    pvtool::Schreiben(ppm, TruncatedBasePicture());
    EXPECT_TRUE(pvtool::Ausfuehren({"/usr/bin/ppmtopgm", ppm.string()}, pgm.string()));
    EXPECT_TRUE(pvtool::Ausfuehren({"/usr/bin/pgmtopbm", "-threshold", pgm.string()}, pbm.string()));

    const std::vector<TruncatedCase> cases = {
        {"raw.ppm", {}},
        {"plain.ppm", {"/usr/bin/pnmtopnm", "-plain", "{ppm}"}},
        {"raw.pgm", {"/usr/bin/pnmtopnm", "{pgm}"}},
        {"plain.pgm", {"/usr/bin/pnmtopnm", "-plain", "{pgm}"}},
        {"raw.pbm", {"/usr/bin/pnmtopnm", "{pbm}"}},
        {"plain.pbm", {"/usr/bin/pnmtopnm", "-plain", "{pbm}"}},
        {"picture.pam", {"/usr/bin/pamchannel", "-infile", "{ppm}", "-tupletype", "RGB", "0", "1", "2"}},
        {"picture.pfm", {"/usr/bin/pamtopfm", "{ppm}"}},
        {"picture.xbm", {"/usr/bin/pbmtoxbm", "{pbm}"}},
        {"picture.ico", {"/usr/bin/pamtowinicon", "{ppm}"}},
        {"picture.ras", {"/usr/bin/pnmtorast", "-standard", "{ppm}"}},
        {"coded.ras", {"/usr/bin/pnmtorast", "-rle", "{pgm}"}},
        {"picture.xpm", {"/usr/bin/ppmtoxpm", "{ppm}"}},
        {"picture.pcx", {"/usr/bin/ppmtopcx", "{ppm}"}},
        {"indexed.pcx", {"/usr/bin/ppmtopcx", "-8bit", "{pgm}"}},
        {"picture.xwd", {"/usr/bin/pnmtoxwd", "{ppm}"}},
        {"picture.rle", {"/usr/bin/pnmtorle", "{ppm}"}},
        {"picture.iff", {"/usr/bin/ppmtoilbm", "{ppm}"}},
        {"coded.iff", {"/usr/bin/ppmtoilbm", "-compress", "{pgm}"}},
        {"picture.img", {"/usr/bin/pbmtogem", "{pbm}"}},
        {"picture.sgi", {"/usr/bin/pnmtosgi", "{ppm}"}},
        {"picture.tga", {"/usr/bin/pamtotga", "{ppm}"}},
        {"picture.bmp", {"/usr/bin/ppmtobmp", "{ppm}"}},
        {"picture.tif", {"/usr/bin/pnmtotiff", "{ppm}"}},
        {"picture.png", {"/usr/bin/pnmtopng", "{ppm}"}},
        {"picture.gif", {"/usr/bin/pamtogif", "{pgm}"}},
        {"picture.jpg", {"/usr/bin/cjpeg", "{ppm}"}},
        {"progressive.jpg", {"/usr/bin/cjpeg", "-progressive", "{ppm}"}},
        {"picture.jp2", {"/usr/bin/opj_compress", "-i", "{ppm}", "-o", "{out}"}},
        {"picture.j2k", {"/usr/bin/opj_compress", "-i", "{ppm}", "-o", "{out}"}},
        {"picture.dcm", {"/usr/bin/img2dcm", "-i", "BMP", "{bmp}", "{out}"}},
        {"picture.fits", {"/usr/bin/pamtofits", "{ppm}"}},
        {"picture.wbmp", {"/usr/bin/pbmtowbmp", "{pbm}"}},
        {"picture.mac", {"/usr/bin/pbmtomacp", "{pbm}"}},
        {"picture.pict", {"/usr/bin/ppmtopict", "{pgm}"}},
        {"picture.psd", {pvtool::kConvert, "{ppm}", "{out}"}},
        {"picture.webp", {"/usr/bin/cwebp", "-quiet", "{ppm}", "-o", "{out}"}},
        {"picture.jxl", {"/usr/bin/cjxl", "--quiet", "{ppm}", "{out}"}},
        {"picture.heic", {"/usr/bin/heif-enc", "{png}", "-o", "{out}"}},
        {"picture.msp", {}},
        {"picture.fli", {}},
        {"picture.wmf", {}},
        {"picture.emf", {}},
        {"picture.eps", {"/usr/bin/pnmtops", "-noturn", "-nocenter", "{ppm}"}},
        {"picture.pdf", {"/usr/bin/ps2pdf", "-dEPSCrop", "{eps}", "{out}"}},
        {"picture.icns", {"/usr/bin/png2icns", "{out}", "{square}"}},
        {"picture.ngg", {"/usr/bin/pbmtonokia", "-fmt", "NGG", "{pbm}"}},
        {"picture.nol", {"/usr/bin/pbmtonokia", "-fmt", "NOL", "{pbm}"}},
        {"picture.pac", {}},
        {"picture.iss", {}},
        {"picture.tcl", {}},
        {"picture.ei", {}},
        {"picture.mbm", {}},
    };
    // The BMP that dcmtk wraps.
    const fs::path bmp = inputs / "base.bmp";
    if (pvtool::Vorhanden("/usr/bin/ppmtobmp")) pvtool::Ausfuehren({"/usr/bin/ppmtobmp", ppm.string()}, bmp.string());
    // The PNG that libheif's encoder takes.
    const fs::path png = inputs / "base.png";
    if (pvtool::Vorhanden("/usr/bin/pnmtopng")) pvtool::Ausfuehren({"/usr/bin/pnmtopng", ppm.string()}, png.string());

    // The PostScript that the PDF is made from, and a square PNG for the icon family.
    const fs::path eps = inputs / "base.eps", square = inputs / "square.png";
    if (pvtool::Vorhanden("/usr/bin/pnmtops"))
        pvtool::Ausfuehren({"/usr/bin/pnmtops", "-noturn", "-nocenter", ppm.string()}, eps.string());
    if (pvtool::AlleVorhanden({"/usr/bin/pamcut", "/usr/bin/pnmtopng"})) {
        const fs::path cut32 = inputs / "square.ppm";
        pvtool::Ausfuehren({"/usr/bin/pamcut", "-width", "32", "-height", "32", ppm.string()}, cut32.string());
        pvtool::Ausfuehren({"/usr/bin/pnmtopng", cut32.string()}, square.string());
    }

    std::vector<std::pair<std::string, Bytes>> files;
    for (const TruncatedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path whole = made / c.name;
        const std::string name(c.name);
        if (name == "raw.ppm") {
            fs::copy_file(ppm, whole);
        } else if (name == "picture.msp") {
            pvtool::Schreiben(whole, TruncatedMspFile());
        } else if (name == "picture.fli") {
            pvtool::Schreiben(whole, TruncatedFliFile());
        } else if (name == "picture.wmf" || name == "picture.emf") {
            pvtool::Schreiben(whole, name == "picture.wmf" ? pvtest::metafiles::SmallWmf() : pvtest::metafiles::SmallEmf());
        } else if (c.tool.empty()) {
            pvtool::Schreiben(whole, name == "picture.pac"   ? TruncatedStadFile()
                                     : name == "picture.iss" ? TruncatedIssFile()
                                     : name == "picture.tcl" ? TruncatedTclFile()
                                     : name == "picture.ei"  ? TruncatedElectricImageFile()
                                                             : TruncatedMbmFile());
        } else {
            if (!pvtool::Vorhanden(c.tool[0].c_str())) {
                ADD_FAILURE() << c.tool[0] << " is missing: add its package to scripts/setup";
                continue;
            }
            std::vector<std::string> args;
            bool toFile = false;
            for (std::string a : c.tool) {
                if (a == "{ppm}") a = ppm.string();
                else if (a == "{pgm}") a = pgm.string();
                else if (a == "{pbm}") a = pbm.string();
                else if (a == "{bmp}") a = bmp.string();
                else if (a == "{png}") a = png.string();
                else if (a == "{eps}") a = eps.string();
                else if (a == "{square}") a = square.string();
                else if (a == "{out}") a = whole.string(), toFile = true;
                args.push_back(a);
            }
            if (!pvtool::Ausfuehren(args, toFile ? std::string() : whole.string())) {
                ADD_FAILURE() << "the tool did not make the file";
                continue;
            }
        }
        Bytes bytes = pvtool::Lesen(whole);
        if (bytes.size() < 30) {
            ADD_FAILURE() << "the tool made " << bytes.size() << " bytes";
            continue;
        }
        files.emplace_back(name, std::move(bytes));
    }
    EXPECT_EQ(files.size(), cases.size());
    return files;
}

TEST_F(TruncatedInputsTest, EveryReaderReportsTheFirstTwoThirdsOfAFile) {
    ASSERT_TRUE(fs::exists(std::string(PV_BINARY_DIR) + "/pixvane"));
    for (const char* tool : {"/usr/bin/ppmtopgm", "/usr/bin/pgmtopbm", "/usr/bin/pnmtopnm"})
        if (!pvtool::Vorhanden(tool)) GTEST_SKIP() << tool << " is missing (netpbm)";
    int n = 0;
    for (const auto& [name, bytes] : TruncatedWholeFiles(root_)) {
        SCOPED_TRACE(name);
        const fs::path whole = fs::path(root_) / ("whole-" + std::to_string(n)) / name;
        fs::create_directories(whole.parent_path());
        pvtool::Schreiben(whole, bytes);
        const fs::path cut = fs::path(root_) / ("cut-" + std::to_string(n)) / name;
        fs::create_directories(cut.parent_path());
        pvtool::Schreiben(cut, Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() * 2 / 3)));

        UseConfig("cfg-whole-" + std::to_string(n));
        const Run intact = Convert(whole, fs::path(root_) / ("out-whole-" + std::to_string(n)));
        EXPECT_EQ(intact.status, 0) << "the whole file\n" << intact.out;
        EXPECT_TRUE(ErrorLines(intact.out).empty()) << "the whole file\n" << intact.out;

        UseConfig("cfg-cut-" + std::to_string(n));
        const Run partial = Convert(cut, fs::path(root_) / ("out-cut-" + std::to_string(n)));
        EXPECT_EQ(partial.status, 1) << "two thirds of the file\n" << partial.out;
        // The file is of its format, only cut short: said so, except for
        // formats without a signature (WBMP, MacPaint), whose cut files
        // cannot be told from files of no format.
        const std::string_view stem(name);
        const bool signature = !stem.ends_with(".wbmp") && !stem.ends_with(".mac");
        bool named = false;
        for (const std::string& line : ErrorLines(partial.out)) {
            named = named || line.find(name) != std::string::npos;
            if (signature) EXPECT_EQ(line.find("not in a format Pixvane reads"), std::string::npos) << line;
        }
        EXPECT_TRUE(named) << "two thirds of the file: no error line names it\n" << partial.out;
        ++n;
    }
}

// With "batch delete files" on and its warning off, a source goes only when
// its reader read the whole picture: the first two thirds of a file of
// every format of the table stay as they were and the run exits with 1,
// naming the file; the whole file converts with 0 and is gone.
TEST_F(TruncatedInputsTest, OnlyWholeSourcesAreDeleted) {
    ASSERT_TRUE(fs::exists(std::string(PV_BINARY_DIR) + "/pixvane"));
    for (const char* tool : {"/usr/bin/ppmtopgm", "/usr/bin/pgmtopbm", "/usr/bin/pnmtopnm"})
        if (!pvtool::Vorhanden(tool)) GTEST_SKIP() << tool << " is missing (netpbm)";
    UseConfig("cfg-delete");
    Start();
    G_origingParameterPtr->Batchoverwrite = 1;
    G_origingParameterPtr->Batchdeletefiles = 1;
    G_origingParameterPtr->Batchshowwarningbeforedelete = 0;
    ASSERT_TRUE(Prefssichern());
    pv::prefs::ReleaseSettings();
    int n = 0;
    for (const auto& [name, bytes] : TruncatedWholeFiles(root_)) {
        SCOPED_TRACE(name);
        const fs::path folder = fs::path(root_) / ("sources-" + std::to_string(n));
        fs::create_directories(folder);
        const fs::path whole = folder / name;
        pvtool::Schreiben(whole, bytes);
        const fs::path cut = folder / ("cut-" + name);
        const Bytes cutBytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() * 2 / 3));
        pvtool::Schreiben(cut, cutBytes);

        const Run complete = Convert(whole, fs::path(root_) / ("out-whole-" + std::to_string(n)));
        EXPECT_EQ(complete.status, 0) << complete.out;
        EXPECT_FALSE(fs::exists(whole)) << "the whole file was not deleted\n" << complete.out;

        const Run partial = Convert(cut, fs::path(root_) / ("out-cut-" + std::to_string(n)));
        EXPECT_EQ(partial.status, 1) << partial.out;
        EXPECT_EQ(pvtool::Lesen(cut), cutBytes) << "two thirds of the file were deleted\n" << partial.out;
        bool named = false;
        for (const std::string& line : ErrorLines(partial.out)) named = named || line.find("cut-" + name) != std::string::npos;
        EXPECT_TRUE(named) << partial.out;
        ++n;
    }
}

TEST_F(TruncatedInputsTest, AnEmptyFileSaysItIsEmpty) {
    ASSERT_TRUE(fs::exists(std::string(PV_BINARY_DIR) + "/pixvane"));
    const fs::path empty = fs::path(root_) / "sources" / "nothing.png";
    fs::create_directories(empty.parent_path());
    pvtool::Schreiben(empty, Bytes{});
    const Run run = Convert(empty, fs::path(root_) / "out");
    EXPECT_EQ(run.status, 1) << run.out;
    bool said = false;
    for (const std::string& line : ErrorLines(run.out))
        said = said || (line.find("nothing.png") != std::string::npos && line.find("empty") != std::string::npos);
    EXPECT_TRUE(said) << run.out;
}

// JPEG variants the system's JPEG library does not decode (samples of 12
// bits, lossless coding, JPEG-LS) are named as such, not as damaged files; djpeg
// refuses them too.
TEST_F(TruncatedInputsTest, JpegVariantsTheLibraryCannotDecodeAreNamed) {
    if (!pvtool::Vorhanden("/usr/bin/cjpeg")) GTEST_SKIP() << "cjpeg is missing";
    const fs::path sources = fs::path(root_) / "sources";
    fs::create_directories(sources);
    const fs::path ppm = sources / "base.ppm";
    pvtool::Schreiben(ppm, TruncatedBasePicture());
    const fs::path plain = sources / "plain.jpg";
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/cjpeg", "-quality", "90", ppm.string()}, plain.string()));
    struct Variant {
        const char* name;
        int at;         // the byte of the frame header changed: 1 its marker, 4 the precision
        UInt8 value;
        const char* said;
    };
    for (const Variant& v : {Variant{"twelve.jpg", 4, 12, "12-bit samples"},
                             Variant{"lossless.jpg", 1, 0xC3, "lossless JPEG"},
                             Variant{"ls.jpg", 1, 0xF7, "JPEG-LS"}}) {
        SCOPED_TRACE(v.name);
        Bytes jpeg = pvtool::Lesen(plain);
        std::size_t p = 2;
        while (p + 4 < jpeg.size() && jpeg[p + 1] != 0xC0) p += 2 + (std::size_t(jpeg[p + 2]) << 8 | jpeg[p + 3]);
        ASSERT_LT(p + 4, jpeg.size());
        jpeg[p + std::size_t(v.at)] = v.value;
        const fs::path file = sources / v.name;
        pvtool::Schreiben(file, jpeg);
        if (pvtool::Vorhanden("/usr/bin/djpeg"))
            EXPECT_FALSE(pvtool::Ausfuehren({"/usr/bin/djpeg", file.string()}, (sources / "djpeg.out").string()));
        const Run run = Convert(file, fs::path(root_) / "out");
        EXPECT_EQ(run.status, 1) << run.out;
        bool named = false, damaged = false;
        for (const std::string& line : ErrorLines(run.out)) {
            named = named || (line.find(v.name) != std::string::npos && line.find(v.said) != std::string::npos);
            damaged = damaged || line.find("damaged") != std::string::npos;
        }
        EXPECT_TRUE(named) << run.out;
        EXPECT_FALSE(damaged) << run.out;
    }
    // A JPEG-LS file as an encoder writes it.
    if (!pvtool::Vorhanden("/usr/bin/ffmpeg")) return;
    const fs::path jls = sources / "frame.jls";
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                    "testsrc=size=64x48", "-frames:v", "1", "-c:v", "jpegls", jls.string()}));
    const Run run = Convert(jls, fs::path(root_) / "out");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("JPEG-LS"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("damaged"), std::string::npos) << run.out;
}

// Peak memory of a refused 2 KB file is measured in a plain build: the
// address sanitizer's shadow memory would swamp it. It is measured by GNU
// time: a program started straight from this process (posix_spawn shares
// its memory until the exec) reports this process's own peak as its own.
class PlainPictureBombs : public TruncatedInputsTest {
protected:
    void SetUp() override {
        TruncatedInputsTest::SetUp();
        if (!pvtool::Vorhanden("/usr/bin/time")) GTEST_SKIP() << "GNU time is missing";
    }
    struct Measured {
        Run run;
        double seconds = 0;
        long peakKb = 0;
    };
    Measured ConvertMeasured(const fs::path& source, const fs::path& destination) {
        fs::create_directories(destination);
        const fs::path peak = fs::path(root_) / "peak.txt";
        const std::vector<std::string> args{"/usr/bin/time", "-f", "%M", "-o", peak.string(),
                                            std::string(PV_BINARY_DIR) + "/pixvane", "-c",
                                            kTruncatedSaveAsPng.string(), source.string(), destination.string()};
        pvtest::ProcessOptions options;
        options.out = pvtest::Stream::Capture();
        options.err = pvtest::Stream::Null();
        const auto start = std::chrono::steady_clock::now();
        const pvtest::ProcessResult result = pvtest::detail::RunProcessUncached(args, options);
        Measured m;
        m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The last line of time's file (a line before it tells of a signal).
        const Bytes text = pvtool::Lesen(peak);
        std::istringstream lines(std::string(text.begin(), text.end()));
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) m.peakKb = std::stol(line);
        fs::remove(peak);
        if (m.peakKb == 0) m.peakKb = 1L << 40;  // unmeasured counts as too much
        m.run.status = result.Exited() ? result.ExitCode() : 128 + WTERMSIG(result.status);
        m.run.out = result.out;
        return m;
    }
};

// DICOM files of 3 KB claiming 65,535 x 65,535 pixels (which the outside
// converter would make into a TIFF of 4 GB; the big-endian one goes to it
// whatever its header says, and it runs under a limit its size sets), Photoshop files of 37 KB
// claiming 30,000 x 30,000 (raw and PackBits) and a lossless WebP header
// claiming 16,383 x 16,383, TIFFs of 1 KB (PackBits, Zstandard, LZMA, WebP,
// LERC, JBIG) claiming 30,000 x
// 30,000, a GIF of 3 KB claiming as much, JPEG 2000 files of 200 bytes
// claiming 60,000 x 60,000 or 20,000 x 20,000 and a blank DjVu page of
// 30,000 x 30,000 in 48 bytes: each is refused as damaged,
// naming the user's file, within seconds and in little memory.
std::string Le16(unsigned v) { return {char(v & 0xFF), char(v >> 8)}; }
std::string Le32(unsigned v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
std::string Be16(unsigned v) { return {char(v >> 8), char(v & 0xFF)}; }
std::string Be32(unsigned v) { return Be16(v >> 16) + Be16(v & 0xFFFF); }

// An explicit DICOM file of 8-bit grey (little-endian) or 16-bit grey
// (big-endian, which goes to the outside converter), its rows and columns
// as given, with `data` bytes of pixel data.
std::string DicomClaiming(unsigned rows, unsigned columns, std::size_t data, bool bigEndian = false) {
    const auto u16 = [&](unsigned v) { return bigEndian ? Be16(v) : Le16(v); };
    const auto u32 = [&](unsigned v) { return bigEndian ? Be32(v) : Le32(v); };
    const auto element = [&](unsigned group, unsigned number, const char* vr, const std::string& value) {
        const std::string v(vr);
        const bool meta = group == 2;  // the meta group is always little-endian
        const auto w16 = [&](unsigned x) { return meta ? Le16(x) : u16(x); };
        if (v == "OB" || v == "OW")
            return w16(group) + w16(number) + v + w16(0) + (meta ? Le32(unsigned(value.size())) : u32(unsigned(value.size()))) + value;
        return w16(group) + w16(number) + v + w16(unsigned(value.size())) + value;
    };
    const std::string syntax =
        element(2, 0x10, "UI", bigEndian ? std::string("1.2.840.10008.1.2.2") + '\0' : std::string("1.2.840.10008.1.2.1") + '\0');
    std::string file = std::string(128, '\0') + "DICM" + element(2, 0, "UL", Le32(unsigned(syntax.size()))) + syntax;
    const unsigned bits = bigEndian ? 16 : 8;
    file += element(0x28, 2, "US", u16(1)) + element(0x28, 4, "CS", "MONOCHROME2 ");
    file += element(0x28, 0x10, "US", u16(rows)) + element(0x28, 0x11, "US", u16(columns));
    file += element(0x28, 0x100, "US", u16(bits)) + element(0x28, 0x101, "US", u16(bits)) +
            element(0x28, 0x102, "US", u16(bits - 1)) + element(0x28, 0x103, "US", u16(0));
    std::string pixels(data, '\0');
    for (std::size_t i = 0; i < data; ++i) pixels[i] = char(i * 7);
    return file + element(0x7FE0, 0x10, bigEndian ? "OW" : "OB", pixels);
}

// A Photoshop file of 8-bit RGB, width x height, its merged image raw
// (compression 0) or PackBits (1), with `data` bytes after the compression.
std::string PsdClaiming(unsigned width, unsigned height, unsigned compression, std::size_t data) {
    std::string file = "8BPS" + Be16(1) + std::string(6, '\0') + Be16(3) + Be32(height) + Be32(width) + Be16(8) +
                       Be16(3) + Be32(0) + Be32(0) + Be32(0) + Be16(compression);
    for (std::size_t i = 0; i < data / 2; ++i) file += compression == 1 ? Be16(2) : Be16(unsigned(i));
    return file;
}

// A lossless WebP file whose header claims width x height and whose data
// ends after it.
std::string WebpClaiming(unsigned width, unsigned height) {
    const unsigned bits = (width - 1) | ((height - 1) << 14);
    const std::string vp8l = std::string(1, char(0x2F)) + Le32(bits) + std::string(20, '\0');
    const std::string chunk = "VP8L" + Le32(unsigned(vp8l.size())) + vp8l;
    return "RIFF" + Le32(unsigned(4 + chunk.size())) + "WEBP" + chunk;
}

// A GIF of 256 colours whose screen and image claim width x height, with
// `data` bytes of LZW data in sub-blocks of 255.
std::string GifClaiming(unsigned width, unsigned height, std::size_t data) {
    std::string file = "GIF89a" + Le16(width) + Le16(height) + std::string{char(0xF7), 0, 0};
    for (int i = 0; i < 256; ++i) file += std::string{char(i), char(i), char(i)};
    file += std::string{','} + Le16(0) + Le16(0) + Le16(width) + Le16(height) + std::string{0, 8};
    for (std::size_t done = 0; done < data;) {
        const std::size_t n = std::min<std::size_t>(255, data - done);
        file += char(n);
        for (std::size_t i = 0; i < n; ++i) file += char((done + i) * 7 + 1);
        done += n;
    }
    return file + std::string{0, ';'};
}

// A DjVu page of 30,000 x 30,000 white pixels as its bilevel encoder
// writes it: 48 bytes, which the outside decoder would render whole (900 MB).
std::string DjvuBlank30000() {
    const unsigned char b[] = {0x41, 0x54, 0x26, 0x54, 0x46, 0x4f, 0x52, 0x4d, 0x00, 0x00, 0x00, 0x24,
                               0x44, 0x4a, 0x56, 0x55, 0x49, 0x4e, 0x46, 0x4f, 0x00, 0x00, 0x00, 0x0a,
                               0x75, 0x30, 0x75, 0x30, 0x18, 0x00, 0x2c, 0x01, 0x16, 0x01, 0x53, 0x6a,
                               0x62, 0x7a, 0x00, 0x00, 0x00, 0x06, 0x80, 0x01, 0x2b, 0x3b, 0xff, 0x67};
    return std::string(reinterpret_cast<const char*>(b), sizeof b);
}

TEST_F(PlainPictureBombs, DicomPhotoshopAndWebpHeadersClaimingHugePicturesAreRefusedQuickly) {
    if (pvtest::UnderAddressSanitizer()) GTEST_SKIP() << "not under the address sanitizer";
    const fs::path sources = fs::path(root_) / "sources";
    fs::create_directories(sources);
    // A PackBits TIFF of 64 x 64 pixels made by ImageMagick, its size set
    // to 30,000 x 30,000 by tiffset: 1 KB claiming 5 GB of 16-bit RGB.
    std::string tiff;
    if (pvtool::AlleVorhanden({pvtool::kConvert, "/usr/bin/tiffset"})) {
        const fs::path made = fs::path(root_) / "made.tif";
        ASSERT_TRUE(pvtool::Ausfuehren(
            {pvtool::kConvert, "-size", "64x64", "xc:red", "-depth", "16", "-compress", "RLE", made.string()}, ""));
        for (const char* tag : {"256", "257", "278"})
            ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/tiffset", "-s", tag, "30000", made.string()}, ""));
        const Bytes b = pvtool::Lesen(made);
        tiff.assign(b.begin(), b.end());
    }
    // The same rewritten by tiffcp with Zstandard and LZMA strips (codings
    // that give at most 33,000 and 10,000 bytes of picture a byte), and with
    // WebP, JBIG and LERC strips (no such bound; their first strip's own
    // header says 64 columns).
    const auto neuer = [&](const char* kompression, const char* tiefe = "16") {
        if (!pvtool::AlleVorhanden({pvtool::kConvert, "/usr/bin/tiffset", "/usr/bin/tiffcp"})) return std::string();
        const fs::path made = fs::path(root_) / "made64.tif", cp = fs::path(root_) / "made-cp.tif";
        if (!pvtool::Ausfuehren({pvtool::kConvert, "-size", "64x64", "pattern:checkerboard", "-depth", tiefe,
                                 "-type", std::string(tiefe) == "1" ? "Bilevel" : "TrueColor", "-compress", "none",
                                 made.string()},
                                "") ||
            !pvtool::Ausfuehren({"/usr/bin/tiffcp", "-r", "64", "-c", kompression, made.string(), cp.string()}, ""))
            return std::string();
        for (const char* tag : {"256", "257", "278"})
            if (!pvtool::Ausfuehren({"/usr/bin/tiffset", "-s", tag, "30000", cp.string()}, "")) return std::string();
        const Bytes b = pvtool::Lesen(cp);
        return std::string(b.begin(), b.end());
    };
    // JPEG 2000 code streams of 64 x 64 pixels made by ImageMagick (bare and
    // in a JP2), image and tile set to 60,000 x 60,000 and 20,000 x 20,000:
    // the decoder would make its code blocks for the whole picture first.
    const auto jpeg2000 = [&](const char* suffix, unsigned seite) {
        if (!pvtool::Vorhanden(pvtool::kConvert)) return std::string();
        const fs::path made = fs::path(root_) / (std::string("made.") + suffix);
        if (!pvtool::Ausfuehren({pvtool::kConvert, "-size", "64x64", "xc:red", made.string()}, "")) return std::string();
        const Bytes b = pvtool::Lesen(made);
        std::string j(b.begin(), b.end());
        const auto put = [&j](std::size_t at, unsigned v) { j.replace(at, 4, Be32(v)); };
        const std::size_t siz = j.find("\xFF\x4F\xFF\x51");
        if (siz == std::string::npos) return std::string();
        for (std::size_t field : {siz + 8, siz + 12, siz + 24, siz + 28}) put(field, seite);
        if (const std::size_t h = j.find("ihdr"); h != std::string::npos)
            for (std::size_t k : {std::size_t(4), std::size_t(8)}) put(h + k, seite);
        return j;
    };
    const std::pair<const char*, std::string> bombs[] = {
        {"blank 30000.djvu", pvtool::Vorhanden("/usr/bin/ddjvu") ? DjvuBlank30000() : std::string()},
        {"stream 60000.j2k", jpeg2000("j2k", 60000)},
        {"boxed 60000.jp2", jpeg2000("jp2", 60000)},
        {"boxed 20000.jp2", jpeg2000("jp2", 20000)},
        {"packbits 30000.tif", tiff},
        {"zstd 30000.tif", neuer("zstd")},
        {"lzma 30000.tif", neuer("lzma")},
        {"webp 30000.tif", neuer("webp", "8")},
        {"lerc 30000.tif", neuer("lerc")},
        {"jbig 30000.tif", neuer("jbig", "1")},
        {"scan 65535.dcm", DicomClaiming(65535, 65535, 3000)},
        {"scan big-endian.dcm", DicomClaiming(65535, 65535, 3000, true)},
        {"layers rle.psd", PsdClaiming(30000, 30000, 1, 37000)},
        {"layers raw.psd", PsdClaiming(30000, 30000, 0, 37000)},
        {"photo 16383.webp", WebpClaiming(16383, 16383)},
        {"anim 30000.gif", GifClaiming(30000, 30000, 3000)},
    };
    for (const auto& [name, bytes] : bombs) {
        SCOPED_TRACE(name);
        if (bytes.empty()) continue;  // its tools are missing
        const fs::path file = sources / name;
        pvtool::Schreiben(file, Bytes(bytes.begin(), bytes.end()));
        ASSERT_LT(fs::file_size(file), 40000u);
        const fs::path out = fs::path(root_) / (std::string("out-") + name);
        const Measured m = ConvertMeasured(file, out);
        EXPECT_EQ(m.run.status, 1) << m.run.out;
        bool named = false;
        for (const std::string& line : ErrorLines(m.run.out))
            named = named || (line.find(std::string("The ") + (std::string(name).ends_with(".webp") ? "image file " : "file ") +
                                        name) != std::string::npos &&
                              line.find("damaged") != std::string::npos);
        EXPECT_TRUE(named) << m.run.out;
        EXPECT_EQ(m.run.out.find("pv-tool-"), std::string::npos) << "a temporary file is named: " << m.run.out;
        EXPECT_LT(m.seconds, 5.0) << m.run.out;
        EXPECT_LT(m.peakKb, 256L * 1024L) << "peak resident memory in KiB";
        EXPECT_TRUE(fs::is_empty(out)) << "nothing is written, no temporary file is left";
    }
}

TEST_F(PlainPictureBombs, AFrameClaimingMorePixelsThanItsDataCanCodeIsRefusedQuickly) {
    if (pvtest::UnderAddressSanitizer()) GTEST_SKIP() << "not under the address sanitizer";
    for (const char* tool : {"/usr/bin/cjpeg", "/usr/bin/pgmmake"})
        if (!pvtool::Vorhanden(tool)) GTEST_SKIP() << tool << " is missing";
    const fs::path sources = fs::path(root_) / "sources";
    fs::create_directories(sources);
    const fs::path ppm = sources / "base.ppm";
    pvtool::Schreiben(ppm, TruncatedBasePicture());
    struct Bomb {
        const char* name;
        std::vector<std::string> cjpeg;
    };
    for (const Bomb& b : {Bomb{"progressive.jpg", {"/usr/bin/cjpeg", "-progressive", "-quality", "95"}},
                          Bomb{"baseline.jpg", {"/usr/bin/cjpeg", "-quality", "95"}}, Bomb{"deflated.png", {}}}) {
        SCOPED_TRACE(b.name);
        const fs::path small = sources / (std::string("small-") + b.name);
        if (!b.cjpeg.empty()) {
            std::vector<std::string> args = b.cjpeg;
            args.push_back(ppm.string());
            ASSERT_TRUE(pvtool::Ausfuehren(args, small.string()));
        }
        const Bytes bomb = b.cjpeg.empty() ? TruncatedPngBomb() : TruncatedClaimedSize(pvtool::Lesen(small), 34464, 34464);
        ASSERT_FALSE(bomb.empty());
        ASSERT_LT(bomb.size(), 3000u);
        const fs::path file = sources / b.name;
        pvtool::Schreiben(file, bomb);
        const fs::path out = fs::path(root_) / (std::string("out-") + b.name);
        const Measured m = ConvertMeasured(file, out);
        EXPECT_EQ(m.run.status, 1) << m.run.out;
        bool named = false;
        for (const std::string& line : ErrorLines(m.run.out))
            named = named || (line.find(b.name) != std::string::npos && line.find("damaged") != std::string::npos);
        EXPECT_TRUE(named) << m.run.out;
        EXPECT_LT(m.seconds, 5.0) << m.run.out;
        EXPECT_LT(m.peakKb, 1024L * 1024L) << "peak resident memory in KiB";
        EXPECT_TRUE(fs::is_empty(out)) << "nothing is written, no temporary file is left";
    }

    // The formats whose rows are stored plain or run-length coded: 2 KB
    // claiming 30,000 x 30,000 pixels are refused as damaged before their
    // buffer is made.
    for (const auto& [name, bomb] : TruncatedUncompressedBombs(30000)) {
        SCOPED_TRACE(name);
        const fs::path file = sources / name;
        pvtool::Schreiben(file, bomb);
        const fs::path out = fs::path(root_) / ("out-" + name);
        const Measured m = ConvertMeasured(file, out);
        EXPECT_EQ(m.run.status, 1) << m.run.out;
        bool named = false;
        for (const std::string& line : ErrorLines(m.run.out))
            named = named || (line.find(name) != std::string::npos && line.find("damaged") != std::string::npos);
        EXPECT_TRUE(named) << m.run.out;
        EXPECT_LT(m.seconds, 5.0) << m.run.out;
        EXPECT_LT(m.peakKb, 256L * 1024L) << "peak resident memory in KiB";
        EXPECT_TRUE(fs::is_empty(out)) << "nothing is written, no temporary file is left";
    }
    // A large plain picture cut to a third still shows what it holds: a
    // 6000 x 6000 PGM of 36 MB cut to 12 MB converts as damaged, as does
    // its 48 x 48 counterpart claiming only what its 2 KB could nearly fill.
    if (pvtool::Vorhanden("/usr/bin/pgmramp")) {
        const fs::path ramp = fs::path(root_) / "ramp.pgm";
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/pgmramp", "-lr", "6000", "6000"}, ramp.string()));
        const Bytes ganz = pvtool::Lesen(ramp);
        const fs::path cut = sources / "third.pgm";
        pvtool::Schreiben(cut, Bytes(ganz.begin(), ganz.begin() + std::ptrdiff_t(ganz.size() / 3)));
        const Measured m = ConvertMeasured(cut, fs::path(root_) / "out-third");
        EXPECT_EQ(m.run.status, 1) << m.run.out;
        EXPECT_TRUE(fs::exists(fs::path(root_) / "out-third" / "third.png")) << m.run.out;
    }
    for (const auto& [name, bomb] : TruncatedUncompressedBombs(48)) {
        SCOPED_TRACE(name);
        const fs::path file = sources / ("small-" + name);
        pvtool::Schreiben(file, bomb);
        const fs::path out = fs::path(root_) / ("out-small-" + name);
        const Measured m = ConvertMeasured(file, out);
        EXPECT_FALSE(fs::is_empty(out)) << "the picture is shown as far as its data goes\n" << m.run.out;
    }

    // 4096 x 4096 pixels of one grey, progressive with optimised tables:
    // about two bits a block, the tightest such a file gets; it converts.
    const fs::path pgm = fs::path(root_) / "flat.pgm";
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/pgmmake", "0.5", "4096", "4096"}, pgm.string()));
    const fs::path flat = sources / "flat.jpg";
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/cjpeg", "-progressive", "-optimize", pgm.string()}, flat.string()));
    const Measured m = ConvertMeasured(flat, fs::path(root_) / "out-flat");
    EXPECT_EQ(m.run.status, 0) << m.run.out;
    EXPECT_TRUE(fs::exists(fs::path(root_) / "out-flat" / "flat.png")) << m.run.out;
    // The same for 4096 x 4096 RGB pixels of one colour deflated as tightly
    // as zlib can (about 850 bytes in a byte).
    if (!pvtool::AlleVorhanden({"/usr/bin/ppmmake", "/usr/bin/pnmtopng"})) return;
    const fs::path rgb = fs::path(root_) / "flat.ppm";
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/ppmmake", "rgb:10/20/30", "4096", "4096"}, rgb.string()));
    const fs::path flatpng = sources / "flatrgb.png";
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/pnmtopng", "-force", "-compression", "9", rgb.string()}, flatpng.string()));
    const Measured p = ConvertMeasured(flatpng, fs::path(root_) / "out-flatrgb");
    EXPECT_EQ(p.run.status, 0) << p.run.out;
    EXPECT_TRUE(fs::exists(fs::path(root_) / "out-flatrgb" / "flatrgb.png")) << p.run.out;
}


// Seeds of the fuzz corpus whose header's width and height are set to a huge
// picture (30,000 x 30,000, or the 16-bit field's largest; some of them
// converted with exit 0 before, a few bytes making a blank picture), each of a format
// whose reader made the buffer the header asked for (up to 2.6 GB and 20 s
// before): every reader is held to what its file can code, so each file of
// at most a few KB is refused as damaged, naming it, within seconds and in
// little memory. The fields were found by tools/damage-survey/bombs.py.
TEST_F(PlainPictureBombs, SeedsOfEveryReaderWhoseHeaderClaimsAHugePictureAreRefusedQuickly) {
    if (pvtest::UnderAddressSanitizer()) GTEST_SKIP() << "not under the address sanitizer";
    enum class Feld { le16, be16, le32, be32, text };
    struct Bomb {
        const char* seed;  // below fuzz/corpus
        Feld feld;
        std::size_t breite, hoehe;  // the offsets of the width and the height
        unsigned wert;              // what both are set to
        const char* endung = nullptr;  // a seed that starts with its target's choice of reader: the file's extension
    };
    const Bomb bombs[] = {
        {"bmprelatives/clp-ddb8.clp", Feld::le16, 184, 186, 30000},  // clipboard bitmap
        {"bmprelatives/clp-ddb4.clp", Feld::le16, 95, 97, 30000},
        {"bmprelatives/raw8.z32", Feld::be16, 20, 22, 30000},
        {"bmprelatives/bits1.z32", Feld::be16, 20, 22, 65535},
        {"csource/strings.c", Feld::text, 200, 203, 30000},
        {"dds/dxt7.dds", Feld::le32, 12, 16, 30000},
        {"dpx/rgb8.dpx", Feld::be32, 772, 776, 30000},
        {"dpx/rgb10.cin", Feld::be32, 200, 204, 30000},
        {"fixedbitmaps/v.vbm", Feld::be16, 4, 6, 65535},
        {"gem/ximg.img", Feld::be16, 12, 14, 30000},
        {"gem/mono.img", Feld::be16, 12, 14, 65535},
        {"hdr/flat.hdr", Feld::text, 109, 104, 30000},
        {"iff/ilbm4.iff", Feld::be16, 20, 22, 65535},
        {"iff/pbm.iff", Feld::be16, 20, 22, 65535},
        {"iff/imag.iff", Feld::be16, 20, 24, 65535},
        {"iff/maya.iff", Feld::le32, 23, 27, 30000},
        {"legacypaint/msp-raw.msp", Feld::le16, 4, 6, 65535},
        {"legacypaint/pcpaint8.pic", Feld::le16, 2, 4, 30000},
        {"legacypaint/pcpaint1.pic", Feld::le16, 2, 4, 65535},
        {"palm/pgpf.pdb", Feld::be16, 138, 140, 30000},
        {"palm/tealpaint.pdb", Feld::be16, 108, 110, 30000},
        {"palm/viewer.pdb", Feld::be16, 140, 142, 30000},
        {"palm/viewer3.pdb", Feld::be16, 160, 162, 30000},
        {"palm/viewer4.pdb", Feld::be16, 152, 154, 30000},
        {"pcx/palette.pcx", Feld::le16, 8, 10, 29999},  // the last column and row
        {"pcx/planes.pcx", Feld::le16, 8, 10, 29999},
        {"psp/rgb-raw.psp", Feld::le32, 50, 54, 30000},
        {"psp/rgba-rle.psp", Feld::le32, 148, 152, 30000},
        {"samplefiles/scan.bsp", Feld::text, 21, 32, 30000},
        {"scigrids/label.img", Feld::text, 14, 19, 30000},
        {"sixel/colours.six", Feld::text, 13, 15, 30000},
        {"softimage/raw.pic", Feld::be16, 92, 94, 30000},
        {"videoframes/two-frames.eidi", Feld::be16, 16, 14, 30000},
        {"xpm/rose.xpm", Feld::text, 76, 79, 30000},
        // an HD Photo file, whose decoder took 2.6 GB and 24 s
        {"decoderfiles/wdp", Feld::be16, 146, 148, 30000, ".wdp"},
        // a JPEG inside another file: the message names the user's file
        {"jpegcontainers/album.pwp", Feld::be16, 221, 219, 30000},
        // readers that report damage without a name of their own: the file being read
        {"amber/small.arr", Feld::text, 24, 17, 30000},
        {"fax/seiten.sff", Feld::be16, 25, 9, 65535},
        {"jpegcontainers/object.hpi", Feld::be32, 794, 798, 30000},
    };
    const fs::path korpus = fs::path(PV_FIXTURES_DIR) / ".." / ".." / "fuzz" / "corpus";
    const fs::path sources = fs::path(root_) / "sources";
    fs::create_directories(sources);
    for (const Bomb& b : bombs) {
        SCOPED_TRACE(b.seed);
        Bytes d = pvtool::Lesen(korpus / b.seed);
        ASSERT_FALSE(d.empty());
        if (b.endung) d.erase(d.begin());
        if (b.feld == Feld::text) {
            // the later number first, so that the earlier one's offset holds
            std::string t(d.begin(), d.end());
            for (std::size_t at : {std::max(b.breite, b.hoehe), std::min(b.breite, b.hoehe)}) {
                std::size_t end = at;
                while (end < t.size() && std::isdigit(static_cast<unsigned char>(t[end]))) ++end;
                ASSERT_GT(end, at) << "no number at " << at;
                t.replace(at, end - at, std::to_string(b.wert));
            }
            d.assign(t.begin(), t.end());
        } else {
            const bool lang = b.feld == Feld::le32 || b.feld == Feld::be32;
            const std::string v = b.feld == Feld::le16   ? Le16(b.wert)
                                  : b.feld == Feld::be16 ? Be16(b.wert)
                                  : b.feld == Feld::le32 ? Le32(b.wert)
                                                         : Be32(b.wert);
            for (std::size_t at : {b.breite, b.hoehe}) {
                ASSERT_LE(at + (lang ? 4 : 2), d.size());
                std::copy(v.begin(), v.end(), d.begin() + std::ptrdiff_t(at));
            }
        }
        ASSERT_LT(d.size(), 10000u);
        const std::string name = "huge-" + fs::path(b.seed).filename().string() + (b.endung ? b.endung : "");
        const fs::path file = sources / name;
        pvtool::Schreiben(file, d);
        const fs::path out = fs::path(root_) / ("out-" + name);
        const Measured m = ConvertMeasured(file, out);
        EXPECT_EQ(m.run.status, 1) << m.run.out;
        bool named = false;
        for (const std::string& line : ErrorLines(m.run.out))
            named = named || (line.find(name) != std::string::npos && line.find("damaged") != std::string::npos);
        EXPECT_TRUE(named) << m.run.out;
        EXPECT_LT(m.seconds, 5.0) << m.run.out;
        EXPECT_LT(m.peakKb, 256L * 1024L) << "peak resident memory in KiB";
    }

    // A document's page is as large as it says, whatever its data: a PDF
    // page and an EPS drawing of 100,000 x 100,000 points fit in the memory
    // a page may take at no resolution, and are refused quickly with the
    // memory they need (before, the PDF took 4.9 GB at 18 dpi).
    const std::string zeichnung = "0.2 0.5 0.8 setrgbcolor 0 0 moveto 100 100 lineto 0 100 lineto closepath fill\n";
    const std::string inhalt = "0.2 0.5 0.8 rg 0 0 m 100 100 l 0 100 l h f\n";
    const std::string pdf = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                            "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
                            "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100000 100000] /Contents 4 0 R >>\n"
                            "endobj\n4 0 obj\n<< /Length " + std::to_string(inhalt.size()) + " >>\nstream\n" + inhalt +
                            "endstream\nendobj\ntrailer\n<< /Root 1 0 R >>\n%%EOF\n";
    const std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100000 100000\n%%EndComments\n" + zeichnung +
                            "showpage\n%%EOF\n";
    for (const auto& [name, text] : {std::pair<std::string, std::string>{"poster.pdf", pdf}, {"poster.eps", eps}}) {
        SCOPED_TRACE(name);
        if (name.ends_with(".eps") && !pvtool::Vorhanden("/usr/bin/gs")) continue;
        const fs::path file = sources / name;
        pvtool::Schreiben(file, Bytes(text.begin(), text.end()));
        const Measured m = ConvertMeasured(file, fs::path(root_) / ("out-" + name));
        EXPECT_EQ(m.run.status, 1) << m.run.out;
        bool said = false;
        for (const std::string& line : ErrorLines(m.run.out))
            said = said || (line.find(name) != std::string::npos && line.find("MB needed") != std::string::npos &&
                            line.find("a drawing's or document's page may take") != std::string::npos);
        EXPECT_TRUE(said) << m.run.out;
        EXPECT_EQ(m.run.out.find("pv-tool-"), std::string::npos) << "a temporary file is named: " << m.run.out;
        EXPECT_LT(m.seconds, 5.0) << m.run.out;
        EXPECT_LT(m.peakKb, 256L * 1024L) << "peak resident memory in KiB";
    }
    // A page of 30,000 points (over ten metres) fits at a lower resolution:
    // it converts, within the 512 MB a page may take (before, the PDF took
    // 1.7 GB at 36 dpi, the EPS 1.9 GB).
    for (std::string text : {pdf, eps}) {
        const bool istpdf = text.starts_with("%PDF");
        const std::string name = istpdf ? "banner.pdf" : "banner.eps";
        SCOPED_TRACE(name);
        if (!istpdf && !pvtool::Vorhanden("/usr/bin/gs")) continue;
        for (std::size_t at; (at = text.find("100000")) != std::string::npos;) text.replace(at, 6, "30000");
        const fs::path file = sources / name;
        pvtool::Schreiben(file, Bytes(text.begin(), text.end()));
        const fs::path out = fs::path(root_) / ("out-" + name);
        const Measured m = ConvertMeasured(file, out);
        EXPECT_EQ(m.run.status, 0) << m.run.out;
        EXPECT_TRUE(fs::exists(out / (fs::path(name).stem().string() + ".png"))) << m.run.out;
        EXPECT_LT(m.seconds, 5.0) << m.run.out;
        EXPECT_LT(m.peakKb, 600L * 1024L) << "peak resident memory in KiB";
    }
}

}  // namespace
