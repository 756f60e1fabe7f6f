// The picture recorder: OpenCPicture starts a version 2 picture on the
// current port, CopyBits onto that port adds PackBitsRect (indexed maps,
// bitmaps) or DirectBitsRect (direct maps, 32-bit with component-wise
// PackBits), PicComment adds comments, ClosePicture ends the picture and
// hands it over in a handle.

#include <algorithm>
#include <cstdio>
#include <csetjmp>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/bytes/ByteWriter.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/quickdraw/QDOffscreen.h"

#include <jpeglib.h>
#include "platform/quickdraw/detail/PicturesRecorder.h"

using pv::bytes::ByteWriter;

namespace {

// Appends drawing operations to a byte stream while a picture is open and hands the finished bytes
// over in a handle. Each thread has one recording slot: opening fills it and writes the header,
// lines, text, rectangles, bit transfers and comments add opcodes to its writer, and closing
// patches the size word, copies the bytes and empties the slot. Drawing calls return without
// writing when nothing is open or another port is meant. Colours and text settings are remembered,
// so their opcodes appear only on a change. Bit transfers are clipped to the source, split into
// bands and written as one opcode per band.
struct Aufnahme {
    GrafPtr port = nullptr;
    ByteWriter w;
    PicHandle ergebnis = nullptr;
    // Without this flag a first colour of black would equal the zeroed farbe below and never reach
    // the stream.
    bool farbegesetzt = false;  // RGBFgCol written for the lines
    RGBColor farbe{};
    bool hintergrundgesetzt = false;  // RGBBkCol written for erasing
    RGBColor hintergrund{};
    bool schriftgesetzt = false;  // font, size and face written for text
    short schrift = 0, groesse = 0;
    Style stil = 0;
};

// An engaged optional is what "a picture is open" means here. Callers hold the reference, test it,
// and end the recording with reset().
std::optional<Aufnahme>& Laufend() {
    static thread_local std::optional<Aufnahme> a;
    return a;
}

void Rechteck(ByteWriter& w, const Rect& r) {
    w.s16be(r.top);
    w.s16be(r.left);
    w.s16be(r.bottom);
    w.s16be(r.right);
}

// Version 2 opcodes start at even offsets. Odd-length data is padded here, before the next opcode,
// and not by whoever wrote it: a text of 2 bytes leaves 4 + 1 + 2 = 7 data bytes, so the next call
// pads one.
void Opcode(ByteWriter& w, UInt16 op) {
    w.align(2);
    w.u16be(op);
}

// PackBits of one row (units of one byte).
void Packen(const UInt8* ein, std::size_t n, std::vector<UInt8>& aus) {
    std::size_t i = 0;
    while (i < n) {
        std::size_t lauf = 1;
        while (i + lauf < n && lauf < 128 && ein[i + lauf] == ein[i]) ++lauf;
        // A run of two stays in the literal below: coded as a run it would take two bytes as well
        // and could split the literal, costing another count byte.
        if (lauf >= 3) {
            // Runs are stored as a negative count: 5 equal bytes give 1 - 5 = -4, written as 0xFC,
            // then the value. The limit of 128 gives -127, so -128 never appears.
            aus.push_back(UInt8(SInt8(1 - SInt32(lauf))));
            aus.push_back(ein[i]);
            i += lauf;
            continue;
        }
        std::size_t start = i, menge = 0;
        while (i < n && menge < 128) {
            // A literal ends where three equal bytes begin. That cannot happen on its first byte,
            // because the run test above would have taken it, so menge is at least 1 and menge - 1
            // does not wrap.
            if (i + 2 < n && ein[i] == ein[i + 1] && ein[i] == ein[i + 2]) break;
            ++i;
            ++menge;
        }
        aus.push_back(UInt8(menge - 1));
        aus.insert(aus.end(), ein + start, ein + start + menge);
    }
}

// The format follows zeilenbytes, the row bytes declared in the pixel map, and not n: a 32-bit row
// without alpha declares 4 bytes per pixel but passes only 3. Rows under 8 row bytes go out
// unpacked and without a count.
void Zeileschreiben(ByteWriter& w, const UInt8* zeile, std::size_t n, SInt32 zeilenbytes, std::vector<UInt8>& puffer) {
    if (zeilenbytes < 8) {
        w.bytes(zeile, n);
        return;
    }
    puffer.clear();
    Packen(zeile, n, puffer);
    // The count is a word above 250 row bytes and a byte otherwise. The byte is wide enough: 250
    // bytes that do not compress become two literals, 252 bytes in all.
    if (zeilenbytes > 250)
        w.u16be(UInt16(puffer.size()));
    else
        w.u8(UInt8(puffer.size()));
    w.bytes(puffer.data(), puffer.size());
}

}  // namespace

// The caller gets the handle at once, but it is only a 2-byte placeholder until ClosePicture fills
// it, so it must stay allocated while the recording runs. Of the parameters only the frame and the
// two resolutions are used.
PicHandle OpenCPicture(const OpenCPicParams* params) {
    auto& a = Laufend();
    GrafPtr port = nullptr;
    GetPort(&port);
    if (!params || a || !port) return nullptr;
    a.emplace();
    a->port = port;
    ByteWriter& w = a->w;
    // Room for the size word; ClosePicture patches it at offset 0, so nothing may be written ahead
    // of it.
    w.u16be(0);
    Rechteck(w, params->srcRect);
    w.u16be(0x0011);
    w.u16be(0x02FF);
    w.u16be(0x0C00);
    w.s16be(-2);
    w.u16be(0);
    w.s32be(params->hRes);
    w.s32be(params->vRes);
    Rechteck(w, params->srcRect);
    w.u32be(0);
    Opcode(w, 0x001E);  // default hilite
    Opcode(w, 0x0001);  // clip to the frame
    // Size of a rectangular region: the size word itself and four 16-bit coordinates, 2 + 8 bytes.
    w.u16be(10);
    Rechteck(w, params->srcRect);
    a->ergebnis = PicHandle(NewHandle(2));
    if (!a->ergebnis) {
        // Emptying the slot matters: left engaged, it would make each later open on this thread
        // fail.
        a.reset();
        return nullptr;
    }
    return a->ergebnis;
}

PicHandle OpenPicture(const Rect* picFrame) {
    if (!picFrame) return nullptr;
    OpenCPicParams p;
    p.srcRect = *picFrame;
    return OpenCPicture(&p);
}

void PicComment(short kind, short dataSize, Handle dataHandle) {
    auto& a = Laufend();
    if (!a) return;
    ByteWriter& w = a->w;
    // A negative size has to leave here, since the conversion to an unsigned size further down
    // would make it huge.
    if (dataSize <= 0 || !dataHandle || !*dataHandle) {
        Opcode(w, 0x00A0);
        w.s16be(kind);
        return;
    }
    // The count written is the clipped one, so it matches the bytes that follow: dataSize 100 with
    // a 40-byte handle records 40.
    const std::size_t n = std::min<std::size_t>(dataSize, GetHandleSize(dataHandle));
    Opcode(w, 0x00A1);
    w.s16be(kind);
    w.u16be(UInt16(n));
    w.bytes(*dataHandle, n);
}

void ClosePicture() {
    auto& a = Laufend();
    if (!a) return;
    ByteWriter& w = a->w;
    Opcode(w, 0x00FF);
    // Only the low 16 bits fit: a picture of 70000 bytes stores 4464.
    w.patchU16be(0, UInt16(w.size() & 0xFFFF));
    Handle h = Handle(a->ergebnis);
    SetHandleSize(h, Size(w.size()));
    // The size read back tells whether the handle grew. If not, it is emptied, so that the caller
    // finds length 0 and no half-written picture.
    if (GetHandleSize(h) == Size(w.size())) {
        std::memcpy(*h, w.buffer().data(), w.size());
    } else {
        SetHandleSize(h, 0);
    }
    a.reset();
}

namespace {
void Ausschnittschreiben(Aufnahme& a, const BitMap* src, const Rect& q, const Rect& z, short mode, RgnHandle maskRgn);

// True when a packed row of this width has a byte count that readers judge
// by the row's data (component bytes for 32-bit maps, row bytes otherwise,
// word counts above 200) would read differently from QuickDraw's rule (word
// counts above 250 row bytes).
bool Zeilenlaengemehrdeutig(SInt32 breite, int tiefe, bool alpha) {
    if (tiefe == 16) return false;  // 16-bit rows are stored unpacked
    // Row bytes are rounded up to whole words: 17 pixels of 1 bit give 32 / 16 * 2 = 4 bytes.
    const SInt32 zeilenbytes = tiefe == 32 ? breite * 4 : (breite * tiefe + 15) / 16 * 2;
    if (zeilenbytes < 8) return false;
    const SInt32 daten = tiefe == 32 ? breite * (alpha ? 4 : 3) : zeilenbytes;
    // True when exactly one of the two rules asks for a word count. An 8-bit row of 220 pixels has
    // 220 bytes, not above 250 but above 200. A 32-bit row of 63 pixels without alpha has 252 row
    // bytes but only 189 data bytes.
    return (zeilenbytes > 250) != (daten > 200);
}
}

namespace {
// Writes a colour opcode only when the colour differs from the last one written for the same
// ground. Foreground and background are remembered apart, so erasing between two lines does not
// force the line colour out again.
void Farbe(Aufnahme& a, const RGBColor& c, bool hintergrund) {
    bool& gesetzt = hintergrund ? a.hintergrundgesetzt : a.farbegesetzt;
    RGBColor& alt = hintergrund ? a.hintergrund : a.farbe;
    if (gesetzt && alt.red == c.red && alt.green == c.green && alt.blue == c.blue) return;
    Opcode(a.w, hintergrund ? 0x001B : 0x001A);
    a.w.u16be(c.red);
    a.w.u16be(c.green);
    a.w.u16be(c.blue);
    gesetzt = true;
    alt = c;
}
}  // namespace

namespace pv::qd::detail {

void RecordLine(GrafPtr port, Point from, Point to, const RGBColor& colour) {
    auto& a = Laufend();
    if (!a || port != a->port) return;
    ByteWriter& w = a->w;
    Farbe(*a, colour, false);
    // Both end points are stored, so the line does not depend on where an earlier opcode left the
    // pen.
    Opcode(w, 0x0020);  // Line: from pnLoc to newPt
    w.s16be(from.v);
    w.s16be(from.h);
    w.s16be(to.v);
    w.s16be(to.h);
}


void RecordText(GrafPtr port, const UInt8* text, int count, bool utf8) {
    auto& a = Laufend();
    if (!a || port != a->port || !text || count <= 0) return;
    ByteWriter& w = a->w;
    if (!a->schriftgesetzt || a->schrift != port->txFont) {
        Str255 name;
        GetFontName(port->txFont, name);
        Opcode(w, 0x002C);  // font name: data length, family, name
        // The 3 covers the family word and the name's length byte: a name of 9 characters gives
        // 12.
        w.u16be(UInt16(3 + name.length()));
        w.s16be(port->txFont);
        w.u8(UInt8(name.length()));
        w.bytes(reinterpret_cast<const UInt8*>(name.view().data()), std::size_t(name.length()));
        Opcode(w, 0x0003);
        w.s16be(port->txFont);
    }
    if (!a->schriftgesetzt || a->groesse != port->txSize) {
        Opcode(w, 0x000D);
        w.s16be(port->txSize);
    }
    if (!a->schriftgesetzt || a->stil != port->txFace) {
        Opcode(w, 0x0004);
        w.u8(UInt8(port->txFace));
        w.u8(0);
    }
    // Set only after all three tests: set earlier, it could keep the first text's size or face out
    // of the stream when they equal the zeroed fields.
    a->schriftgesetzt = true;
    a->schrift = port->txFont;
    a->groesse = port->txSize;
    a->stil = port->txFace;
    Farbe(*a, port->rgbFgColor, false);
    // The text opcode counts its bytes in one byte, hence at most 255.
    const int n = std::min(count, 255);
    if (utf8) {
        // The whole text as UTF-8 in a comment, then the text opcode with
        // the first bytes for readers that do not know the comment.
        const std::size_t m = std::min<std::size_t>(std::size_t(count), 0x7FF0);
        // Font and colour opcodes are written before this point, so that the comment stands
        // directly in front of the text opcode it belongs to.
        Opcode(w, 0x00A1);
        w.s16be(pv::qd::kUtf8TextComment);
        w.u16be(UInt16(m));
        w.bytes(text, m);
    }
    Opcode(w, 0x0028);  // long text: baseline point, count, bytes
    // The pen location is read at the moment of the call, so text has to be recorded before the
    // pen moves on past it.
    w.s16be(port->pnLoc.v);
    w.s16be(port->pnLoc.h);
    w.u8(UInt8(n));
    w.bytes(text, std::size_t(n));
}

void RecordRect(GrafPtr port, int verb, const Rect& r) {
    auto& a = Laufend();
    if (!a || port != a->port || verb < 0 || verb > 4 || verb == 3) return;
    if (verb == 2)
        Farbe(*a, port->rgbBkColor, true);
    else
        Farbe(*a, port->rgbFgColor, false);
    // The verb is added to 0x0030, so erase (2) gives 0x0032. Fill (4) is written as paint,
    // 0x0031, in the foreground colour.
    Opcode(a->w, UInt16(0x0030 + (verb == 4 ? 1 : verb)));
    Rechteck(a->w, r);
}

void RecordCopyBits(const BitMap* src, const BitMap* dst, const Rect* srcRect, const Rect* dstRect, short mode,
                    RgnHandle maskRgn) {
    auto& a = Laufend();
    if (!a || !src || !dst || !srcRect || !dstRect || !src->baseAddr) return;
    // The port is recognised by the address of its pixel map. A transfer onto a copy of that
    // structure is not recorded, even if it shares the same pixels.
    if (dst != GetPortBitMapForCopyBits(a->port)) return;
    const int tiefe = src->pixelSize;
    if (tiefe != 1 && tiefe != 2 && tiefe != 4 && tiefe != 8 && tiefe != 16 && tiefe != 32) return;
    // The part of the source inside its bounds, with the destination cut
    // alike, in bands narrow enough for a picture's 14-bit row length.
    Rect q;
    if (!SectRect(srcRect, &src->bounds, &q)) return;
    const SInt32 sw = srcRect->right - srcRect->left, sh = srcRect->bottom - srcRect->top;
    const SInt32 dw = dstRect->right - dstRect->left, dh = dstRect->bottom - dstRect->top;
    // The source width and height are divisors in the mapping below.
    if (sw <= 0 || sh <= 0) return;
    // Widest band in pixels: 0x3FF0 is 16368 bytes, so 8-bit maps get 16368 pixels and 32-bit maps
    // 4092. Maps of 16 bits are counted as 32 bits too and also stop at 4092.
    const SInt32 band = (0x3FF0 * 8) / (tiefe == 16 || tiefe == 32 ? std::max(tiefe, 32) : tiefe);
    // The step uses the width the body settled on, so the rest of a halved band is picked up and
    // tested in the next pass: 63 pixels of 32 bits without alpha go out as 32 and 31.
    for (SInt32 links = q.left, breite = 0; links < q.right; links += breite) {
        breite = std::min<SInt32>(q.right - links, band);
        // Rows whose count QuickDraw (row bytes above 250) and common readers
        // (row data above 200 bytes) would read with a different width go in
        // two narrower bands, which every reader reads alike.
        if (Zeilenlaengemehrdeutig(breite, tiefe, tiefe == 32 && src->cmpCount == 4)) breite = (breite + 1) / 2;
        Rect teil = q;
        teil.left = short(links);
        teil.right = short(links + breite);
        Rect z;
        // Each edge is mapped from srcRect itself, not by adding up band widths, so neighbouring
        // bands meet without gap or overlap. With 63 source columns on 100, the edge at column 32
        // becomes 50 for both bands. The 64-bit product cannot overflow.
        z.left = short(dstRect->left + SInt64(teil.left - srcRect->left) * dw / sw);
        z.right = short(dstRect->left + SInt64(teil.right - srcRect->left) * dw / sw);
        z.top = short(dstRect->top + SInt64(teil.top - srcRect->top) * dh / sh);
        z.bottom = short(dstRect->top + SInt64(teil.bottom - srcRect->top) * dh / sh);
        Ausschnittschreiben(*a, src, teil, z, mode, maskRgn);
    }
}

}  // namespace pv::qd::detail

namespace {
// Writes one band as a complete opcode: pixel map header, colour table for indexed maps, source
// and destination rectangles, mode, optional mask, then the rows. q is in source coordinates and
// must lie inside src->bounds, because the row addresses are computed from it unchecked.
void Ausschnittschreiben(Aufnahme& a, const BitMap* src, const Rect& q, const Rect& z, short mode, RgnHandle maskRgn) {
    const SInt32 breite = q.right - q.left, hoehe = q.bottom - q.top;
    ByteWriter& w = a.w;
    const int tiefe = src->pixelSize;
    const bool direkt = tiefe == 16 || tiefe == 32;
    // A 32-bit map that declares four components keeps its alpha byte.
    const bool alpha = tiefe == 32 && src->cmpCount == 4;
    const bool region = maskRgn != nullptr;
    // The recorded map holds just the band, so its bounds start at zero and serve as the source
    // rectangle as well.
    const Rect grenzen{0, 0, short(hoehe), short(breite)};
    std::vector<UInt8> puffer, zeile;
    const auto* basis = reinterpret_cast<const UInt8*>(src->baseAddr);
    const std::size_t spalte0 = std::size_t(q.left - src->bounds.left);
    const std::size_t zeile0 = std::size_t(q.top - src->bounds.top);
    if (direkt) {
        Opcode(w, region ? 0x009B : 0x009A);
        w.u32be(0x000000FF);
        const SInt32 zb = breite * (tiefe == 32 ? 4 : 2);
        // The high bit marks a pixel map and the low 14 bits hold the row bytes. The band limit in
        // RecordCopyBits keeps zb at 16368 or less, so the mask cuts nothing off.
        w.u16be(UInt16(0x8000 | (zb & 0x3FFF)));
        Rechteck(w, grenzen);
        w.u16be(0);
        // The pack type has to agree with the row loops at the end: planes through Zeileschreiben
        // for 32 bits, raw rows for 16.
        w.u16be(tiefe == 32 ? 4 : 1);  // component-wise PackBits; 16-bit rows unpacked
        w.u32be(0);
        w.s32be(src->hRes ? src->hRes : 72 << 16);
        w.s32be(src->vRes ? src->vRes : 72 << 16);
        w.u16be(RGBDirect);
        w.u16be(UInt16(tiefe));
        w.u16be(alpha ? 4 : 3);
        w.u16be(tiefe == 32 ? 8 : 5);
        w.zeros(12);
    } else {
        Opcode(w, region ? 0x0099 : 0x0098);
        const SInt32 zb = (breite * tiefe + 15) / 16 * 2;
        w.u16be(UInt16(0x8000 | (zb & 0x3FFF)));
        Rechteck(w, grenzen);
        w.u16be(0);
        w.u16be(0);
        w.u32be(0);
        w.s32be(src->hRes ? src->hRes : 72 << 16);
        w.s32be(src->vRes ? src->vRes : 72 << 16);
        w.u16be(0);
        w.u16be(UInt16(tiefe));
        w.u16be(1);
        w.u16be(UInt16(tiefe));
        w.zeros(12);
        // The colour table (the standard one of the depth when none is given).
        CTabHandle t = src->pmTable;
        // Tells a table fetched here, which is disposed of below, from the source's own, which
        // must be left alone.
        bool eigene = false;
        if (!t || !*t) {
            t = GetCTable(short(tiefe));
            eigene = true;
        }
        // ctSize is the index of the last entry, hence the + 1. The cap keeps an oversized table
        // to what the depth can address, 256 entries for 8 bits. Without a table the count is 0,
        // the size goes out as -1 and the loop never touches t.
        const int eintraege = t && *t ? std::min((*t)->ctSize + 1, 1 << tiefe) : 0;
        w.u32be(0);
        w.u16be(0x8000);
        w.s16be(SInt16(eintraege - 1));
        for (int i = 0; i < eintraege; ++i) {
            w.u16be(UInt16(i));
            w.u16be((*t)->ctTable[i].rgb.red);
            w.u16be((*t)->ctTable[i].rgb.green);
            w.u16be((*t)->ctTable[i].rgb.blue);
        }
        if (eigene && t) DisposeCTable(t);
    }
    Rechteck(w, grenzen);
    Rechteck(w, z);
    w.s16be(mode);
    if (region) {
        Rect b;
        GetRegionBounds(maskRgn, &b);
        // Regions are written as their bounds: the mask limits the copy to
        // that rectangle.
        w.u16be(10);
        Rechteck(w, b);
    }
    if (direkt && tiefe == 32) {
        const SInt32 zb = breite * 4;
        const int ebenen = alpha ? 4 : 3;
        zeile.resize(std::size_t(breite) * ebenen);
        for (SInt32 y = 0; y < hoehe; ++y) {
            const UInt8* p = basis + std::size_t(src->rowBytes) * (zeile0 + y) + 4 * spalte0;
            // With three planes the offset 4 - ebenen + k starts at byte 1 of the pixel and skips
            // alpha; with four it starts at byte 0.
            for (SInt32 x = 0; x < breite; ++x) {
                // Planes in the order alpha (when kept), red, green, blue.
                for (int k = 0; k < ebenen; ++k) zeile[std::size_t(k) * breite + x] = p[4 * x + 4 - ebenen + k];
            }
            Zeileschreiben(w, zeile.data(), zeile.size(), zb, puffer);
        }
    } else if (direkt) {
        for (SInt32 y = 0; y < hoehe; ++y)
            w.bytes(basis + std::size_t(src->rowBytes) * (zeile0 + y) + 2 * spalte0, std::size_t(breite) * 2);
    } else {
        const SInt32 zb = (breite * tiefe + 15) / 16 * 2;
        zeile.assign(std::size_t(zb), 0);
        for (SInt32 y = 0; y < hoehe; ++y) {
            const UInt8* p = basis + std::size_t(src->rowBytes) * (zeile0 + y);
            // Cleared for each row because the bit loop below only sets bits; the previous row
            // would show through otherwise.
            std::fill(zeile.begin(), zeile.end(), 0);
            // Whole bytes can be copied when the first pixel starts on a byte boundary: at 4 bits,
            // column 2 starts at byte 1, while column 3 starts at bit 12 and needs the shift.
            if (spalte0 * tiefe % 8 == 0) {
                std::memcpy(zeile.data(), p + spalte0 * tiefe / 8, std::size_t(breite * tiefe + 7) / 8);
                Zeileschreiben(w, zeile.data(), zeile.size(), zb, puffer);
                continue;
            }
            // Shift the row so that its first pixel starts at bit 7.
            const std::size_t bit0 = spalte0 * tiefe;
            for (SInt32 x = 0; x < breite * tiefe; ++x) {
                // For a start at bit 12 the first bit comes from p[1], shifted down by 3, and
                // lands in the top bit of zeile[0].
                const std::size_t b = bit0 + x;
                if ((p[b >> 3] >> (7 - (b & 7))) & 1) zeile[x >> 3] |= UInt8(0x80 >> (x & 7));
            }
            Zeileschreiben(w, zeile.data(), zeile.size(), zb, puffer);
        }
    }
}

}  // namespace

namespace {

// mgr must stay the first member: libjpeg hands back a pointer to it, and the error handler casts
// that to Jpegfehler to reach sprung.
struct Jpegfehler {
    jpeg_error_mgr mgr;
    std::jmp_buf sprung;
};

// The 32-bit pixels of `welt` as a baseline JPEG; empty on failure.
std::vector<UInt8> Jpegkodieren(GWorldPtr welt, int breite, int hoehe, int qualitaet) {
    PixMapHandle pm = GetGWorldPixMap(welt);
    jpeg_compress_struct c{};
    Jpegfehler fehler{};
    c.err = jpeg_std_error(&fehler.mgr);
    // libjpeg's own handler ends the process, and a replacement must not return, so it jumps back
    // to the setjmp below.
    fehler.mgr.error_exit = [](j_common_ptr info) {
        std::longjmp(reinterpret_cast<Jpegfehler*>(info->err)->sprung, 1);
    };
    unsigned char* aus = nullptr;
    unsigned long laenge = 0;
    // Created before setjmp on purpose: a longjmp over a vector created later would skip its
    // destructor.
    std::vector<UInt8> zeile(std::size_t(breite) * 3);
    if (setjmp(fehler.sprung)) {
        jpeg_destroy_compress(&c);
        std::free(aus);
        return {};
    }
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &aus, &laenge);
    c.image_width = JDIMENSION(breite);
    c.image_height = JDIMENSION(hoehe);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, std::clamp(qualitaet, 1, 100), TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        const UInt8* p = reinterpret_cast<const UInt8*>((*pm)->baseAddr) +
                         std::size_t((*pm)->rowBytes) * c.next_scanline;
        // Each 4-byte pixel gives up its first byte, and the three colour bytes after it are
        // packed together for JCS_RGB.
        for (int x = 0; x < breite; ++x) std::memcpy(&zeile[std::size_t(x) * 3], p + 4 * x + 1, 3);
        JSAMPROW z = zeile.data();
        jpeg_write_scanlines(&c, &z, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // aus and laenge are final only after jpeg_finish_compress. The buffer was allocated by the
    // library and is released with free once copied.
    std::vector<UInt8> ergebnis(aus, aus + laenge);
    std::free(aus);
    return ergebnis;
}

}  // namespace

namespace pv::qd {

OSErr RecordJpegImage(const PixMap& pixMap, const Rect& dstRect, int quality) {
    auto& a = Laufend();
    if (!a || !pixMap.baseAddr) return paramErr;
    const Rect grenzen = pixMap.bounds;
    const int breite = grenzen.right - grenzen.left, hoehe = grenzen.bottom - grenzen.top;
    if (breite <= 0 || hoehe <= 0) return paramErr;
    // Any depth through a 32-bit copy.
    GWorldPtr welt = nullptr;
    const Rect r{0, 0, short(hoehe), short(breite)};
    if (NewGWorld(&welt, 32, &r, nullptr, nullptr, 0) != noErr || !welt) return memFullErr;
    // This copy does not end up in the picture itself, since its destination is not the recorded
    // port's pixel map.
    CopyBits(&pixMap, *GetGWorldPixMap(welt), &grenzen, &r, srcCopy, nullptr);
    const std::vector<UInt8> jpeg = Jpegkodieren(welt, breite, hoehe, quality);
    DisposeGWorld(welt);
    // Up to here nothing has been written, so each failure leaves the open picture as it was.
    if (jpeg.empty()) return memFullErr;

    ByteWriter& w = a->w;
    Opcode(w, 0x8200);
    const std::size_t laengeort = w.size();
    w.u32be(0);
    const std::size_t anfang = w.size();
    w.u16be(0);  // version
    // Scale as 16.16 fixed point: 100 pixels drawn 200 wide give 131072, which is 2.0. breite and
    // hoehe were checked to be positive above.
    const Fixed sx = Fixed(SInt64(dstRect.right - dstRect.left) * 65536 / breite);
    const Fixed sy = Fixed(SInt64(dstRect.bottom - dstRect.top) * 65536 / hoehe);
    // The offsets are 16.16 like the scales, but the last element is 2.30, where 0x40000000 is
    // 1.0.
    const Fixed matrix[9] = {sx, 0, 0, 0, sy, 0, Fixed(dstRect.left) << 16, Fixed(dstRect.top) << 16, 0x40000000};
    for (Fixed m : matrix) w.s32be(m);
    w.u32be(0);   // matte size
    w.zeros(8);   // matte rectangle
    w.u16be(srcCopy);
    Rechteck(w, r);
    w.u32be(0);   // accuracy
    w.u32be(0);   // mask size
    // Image description.
    w.u32be(86);
    // The 86 just written counts its own four bytes and all fields up to the -1 before the JPEG
    // data; adding or dropping a field means changing it.
    w.fourcc(FourCC("jpeg"));
    w.zeros(6);
    w.u16be(0);   // data reference
    w.u16be(1);   // version
    w.u16be(1);   // revision
    w.fourcc(FourCC("appl"));
    w.u32be(0);   // temporal quality
    // Maps 0 to 100 onto 0 to 1023: 75 gives 767.
    w.u32be(UInt32(std::clamp(quality, 0, 100) * 1023 / 100));
    w.u16be(UInt16(breite));
    w.u16be(UInt16(hoehe));
    w.s32be(pixMap.hRes ? pixMap.hRes : 72 << 16);
    w.s32be(pixMap.vRes ? pixMap.vRes : 72 << 16);
    w.u32be(UInt32(jpeg.size()));
    w.u16be(1);   // frame count
    const char name[] = "JPEG";
    w.u8(UInt8(sizeof name - 1));
    w.bytes(name, sizeof name - 1);
    // The name field is always 32 bytes: one length byte, 4 characters and 27 zeros.
    w.zeros(31 - (sizeof name - 1));
    w.u16be(24);
    w.s16be(-1);
    w.bytes(jpeg.data(), jpeg.size());
    // The length does not include its own four bytes, hence the start at anfang.
    w.patchU32be(laengeort, UInt32(w.size() - anfang));
    return noErr;
}

}  // namespace pv::qd
