/*
 * Draws text and logos into pixel buffers, both placed by the same anchor calculation. Opaque text
 * is painted straight into the image, while translucent text is built as a colour layer plus a
 * grey mask and blended in one copy. A logo is loaded into a temporary record, brought to 32 bits
 * and copied through a mask or by a transparent colour. In the masks, black takes the stamp fully
 * and white leaves the image. Port changes sit between GWorldRetten and GWorldRestaurieren, and a
 * target the caller had already locked stays locked.
 */
#include "foundation/Stamps.h"

#include <algorithm>
#include <string>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvNames.h"
#include "foundation/UpperServices.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "platform/bytes/ByteReader.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/TextEncoding.h"
#include "records/Bildrec.h"

namespace {

// A grey ramp, black at 0, for the masks.
void Graurampe(RGBColor* palette) {
    // The factor 257 spreads 8 bits over 16, so 255 becomes 65535, full white.
    for (int i = 0; i < 256; ++i) palette[i] = {UInt16(i * 257), UInt16(i * 257), UInt16(i * 257)};
}

// An 8-bit grey mask buffer of w x h; nil when it cannot be made.
GWorldPtr Maskeerzeugen(SInt32 w, SInt32 h, CTabHandle& ctab) {
    // On success the caller owns both the buffer and the colour table and has to dispose of both;
    // on failure whatever was made is released here.
    RGBColor grau[256];
    Graurampe(grau);
    GWorldPtr gw = nullptr;
    if (Prvnewgworldandctab(&gw, w, h, 8, grau, &ctab) != noErr) {
        PrvDisposeGWorld(&gw);
        PrvDisposeCTab(&ctab);
        return nullptr;
    }
    return gw;
}

// Black on white, so that copies take colours as they are.
void Schwarzweiss() {
    const RGBColor schwarz{0, 0, 0}, weiss{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&schwarz);
    RGBBackColor(&weiss);
}

void Boxmalen(const Rect& r, bool eckig) {
    if (eckig)
        PaintRect(&r);
    else
        PaintRoundRect(&r, 12, 12);
}

// The text a stamp shows: Mac Roman as it is, except that a file's stand-in
// name in it shows as the file's whole name and a text given as UTF-8 (a
// name Mac Roman cannot hold) in its own characters; empty when the Mac
// Roman text stands as it is.
std::string Stempelzeichen(const Str255& text) {
    const std::string roman = pv::text::MacRomanToUtf8(text.view());
    std::string utf8 = PrvPStringTextToUTF8(text.view());
    if (utf8 == roman) utf8 = pv::files::RealNamesInText(text.view());
    return utf8 == roman ? std::string() : utf8;
}

// Branches on zeichen just as Textmalen does, so the measured width belongs to the text that is
// drawn. It measures in the current port, whose font and size must already be set.
short Textbreite(const Str255& text, const std::string& zeichen) {
    return zeichen.empty() ? StringWidth(text) : pv::qd::Utf8TextWidth(zeichen);
}

void Textmalen(const Str255& text, const std::string& zeichen, const Rect& r, short ascent) {
    // QuickDraw draws text from its baseline, hence the ascent below the rectangle's top.
    MoveTo(r.left, SInt16(r.top + ascent));
    if (zeichen.empty())
        DrawString(text);
    else
        pv::qd::DrawUtf8Text(zeichen);
}

// Frees the logo's record; nothing while the windows' routine is missing.
void Logoloeschen(Bildrec*& bild) {
    if (auto f = pv::services::Windows().Fensterinhaltloeschen) f(bild);
}

}  // namespace

Point Stempelposition(SInt32 anker, SInt32 W, SInt32 H, SInt32 w, SInt32 h, SInt32 dx, SInt32 dy, bool logo) {
    SInt32 x = 0, y = 0;
    switch (anker) {
        case 0: x = dx, y = dy; break;
        case 1: x = dx, y = H - h - dy; break;
        case 2: x = W - w - dx, y = dy; break;
        case 3: x = W - w - dx, y = H - h - dy; break;
        case 4: x = dx + (W - w) / 2, y = dy + (H - h) / 2; break;
        case 5:
            if (!logo) x = dx + (W - w) / 2, y = H - h - dy;
            break;
        default: break;
    }
    // Point holds v before h, so y comes first. Its fields have 16 bits; the clamp keeps a far
    // offset from wrapping round to the other side. Centring 31 pixels in 100 with no offset gives
    // 69 / 2 = 34.
    return Point{SInt16(std::clamp<SInt32>(y, -32767, 32767)), SInt16(std::clamp<SInt32>(x, -32767, 32767))};
}

OSErr Textstempeleinsetzen(Bildrec* bild, const Stempelplatz& platz, const Textstempel& s) {
    if (!bild || !bild->Bildgworld) return paramErr;
    const SInt32 transparenz = std::clamp<SInt32>(s.transparenz, 0, 90);
    SInt32 dx = platz.versatzx, dy = platz.versatzy;
    // The box reaches 3 pixels beyond the text, so 6 more of offset leave 3 outside it: at anchor
    // 0 with offset 10 the text starts at 16 and the box at 13.
    if (s.box) dx += 6, dy += 6;
    const bool gesperrt = PrvIsGWorldLocked(bild->Bildgworld);
    if (!gesperrt) PrvLockGWorld(bild->Bildgworld);
    GWorldRetten();
    PrvSetGWorld(bild->Bildgworld);
    TextFont(s.schrift);
    TextSize(s.groesse);
    FontInfo fi;
    // Font metrics and text width are taken from the image's port, so its font and size are set
    // first; the position depends on both.
    GetFontInfo(&fi);
    const std::string zeichen = Stempelzeichen(s.text);
    const SInt32 w = Textbreite(s.text, zeichen), h = fi.ascent + fi.descent;
    const Point p = Stempelposition(platz.anker, bild->Bildbreite, bild->Bildhoehe, w, h, dx, dy, false);
    Rect text{p.v, p.h, SInt16(p.v + h), SInt16(p.h + w)};
    Rect box = text;
    if (s.box) InsetRect(&box, -3, -3);
    OSErr fehler = noErr;
    if (transparenz == 0) {
        if (s.box) {
            RGBForeColor(&s.boxfarbe);
            Boxmalen(box, s.eckig);
        }
        RGBForeColor(&s.textfarbe);
        Textmalen(s.text, zeichen, text, fi.ascent);
        const RGBColor schwarz{0, 0, 0};
        RGBForeColor(&schwarz);
        GWorldRestaurieren();
    } else {
        GWorldRestaurieren();
        // A grey mask (white leaves the image, the grey of the transparency
        // blends) and a layer with the box and the text, at the box's size.
        const SInt32 bw = box.right - box.left, bh = box.bottom - box.top;
        CTabHandle maskentabelle = nullptr;
        // Empty text without a box has width 0; the buffers are still made at least one pixel
        // wide.
        GWorldPtr maske = Maskeerzeugen(std::max<SInt32>(bw, 1), std::max<SInt32>(bh, 1), maskentabelle);
        GWorldPtr ebene = nullptr;
        if (!maske || PrvNewGWorld(&ebene, std::max<SInt32>(bw, 1), std::max<SInt32>(bh, 1), 32, nullptr) != noErr) {
            fehler = memFullErr;
        } else {
            Rect lokal{0, 0, SInt16(bh), SInt16(bw)};
            Rect textlokal = text;
            // Mask and layer start at 0, 0, so text and box are moved by the box's corner; with a
            // box the text lands at 3, 3.
            OffsetRect(&textlokal, SInt16(-box.left), SInt16(-box.top));
            Rect boxlokal = box;
            OffsetRect(&boxlokal, SInt16(-box.left), SInt16(-box.top));
            PrvLockGWorld(maske);
            PrvLockGWorld(ebene);
            GWorldRetten();
            PrvSetGWorld(maske);
            // Font and size belong to a port, so the settings made for the image do not reach the
            // mask or the layer and are repeated in both.
            TextFont(s.schrift);
            TextSize(s.groesse);
            const RGBColor weiss{0xFFFF, 0xFFFF, 0xFFFF};
            RGBForeColor(&weiss);
            PaintRect(&lokal);
            // Transparency 40 gives 40 * 255 / 100 = 102, times 257 is 26214. The limit of 90
            // gives 229, so the stamp does not fade to white entirely.
            const UInt16 g = UInt16((transparenz * 255 / 100) * 257);
            const RGBColor grau{g, g, g};
            RGBForeColor(&grau);
            // With a box its whole shape goes into the mask, text area included, so box and text
            // share one transparency. Without one the glyphs themselves are the mask, and the
            // layer's black ground stays hidden under white.
            if (s.box)
                Boxmalen(boxlokal, s.eckig);
            else
                Textmalen(s.text, zeichen, textlokal, fi.ascent);
            PrvSetGWorld(ebene);
            TextFont(s.schrift);
            TextSize(s.groesse);
            const RGBColor schwarz{0, 0, 0};
            RGBForeColor(&schwarz);
            PaintRect(&lokal);
            if (s.box) {
                RGBForeColor(&s.boxfarbe);
                Boxmalen(boxlokal, s.eckig);
            }
            RGBForeColor(&s.textfarbe);
            Textmalen(s.text, zeichen, textlokal, fi.ascent);
            RGBForeColor(&schwarz);
            GWorldRestaurieren();
            Prvcopydeepmask(ebene, maske, bild->Bildgworld, lokal, lokal, box, ditherCopy, nullptr);
            PrvUnlockGWorld(maske);
            PrvUnlockGWorld(ebene);
        }
        PrvDisposeGWorld(&ebene);
        PrvDisposeGWorld(&maske);
        PrvDisposeCTab(&maskentabelle);
    }
    if (!gesperrt) PrvUnlockGWorld(bild->Bildgworld);
    return fehler;
}

OSErr Texteinsetzen(Bildrec* bild, const Stempelplatz& platz, double groesse, const Str255& text,
                    const UInt8* stilblock, const RGBColor& textfarbe, const RGBColor& boxfarbe) {
    Textstempel s;
    s.text = text;
    // Clamped before the cast, since a double beyond the 16-bit range must not be converted;
    // fractions are cut, so 12.9 becomes 12.
    s.groesse = SInt16(std::clamp(groesse, 1.0, 32767.0));
    s.textfarbe = textfarbe;
    s.boxfarbe = boxfarbe;
    if (stilblock) {
        // The block must really hold 260 bytes: the last field starts at 256 and fills the rest.
        pv::bytes::ByteReader r(stilblock, 260);
        s.schrift = SInt16(r.at(kStilschrift).s32le());
        const UInt32 flags = r.at(kStilflags).u32le();
        s.box = (flags & 1) != 0;
        // The bit means rounded while the field means square, so it is inverted: flags 1 is a
        // square box, flags 3 a rounded one. The transparency is passed on unchecked because
        // Textstempeleinsetzen limits it.
        s.eckig = (flags & 2) == 0;
        s.transparenz = r.at(kStiltransparenz).s32le();
    }
    return Textstempeleinsetzen(bild, platz, s);
}

OSErr Pictlogoeinsetzen(Bildrec* bild, GWorldPtr gw, const Stempelplatz& platz, const FSSpec& logo,
                        const RGBColor& transparenzfarbe, SInt32 ohnemaskeart, SInt32 deckkraft) {
    // A given gw takes precedence, and then bild may be nil; the size for the placement comes from
    // the chosen buffer, not from the image record.
    GWorldPtr ziel = gw ? gw : (bild ? bild->Bildgworld : nullptr);
    if (!ziel) return paramErr;
    SInt32 W = 0, H = 0;
    PrvGetGWorldSize(ziel, &W, &H);
    Bildrec* l = nullptr;
    auto laden = pv::services::Files().Bildladen;
    if (!laden || !laden(1, l, true, logo, false, 1, false, false, 0, 0, false, nullptr, nullptr) || !l ||
        !l->Bildgworld) {
        // A failed load can still leave a record behind, which has to be released.
        if (l) Logoloeschen(l);
        return fnfErr;
    }
    const SInt32 w = l->Bildbreite, h = l->Bildhoehe;
    const Point p = Stempelposition(platz.anker, W, H, w, h, platz.versatzx, platz.versatzy, true);
    Rect quelle{0, 0, SInt16(h), SInt16(w)};
    Rect platzrect = quelle;
    OffsetRect(&platzrect, p.h, p.v);
    // Colours are keyed and masked by their values: an indexed logo is
    // copied at 32 bits first.
    if (PrvGetPixelDepth(l->Bildgworld) != 32) {
        GWorldPtr tief = nullptr;
        if (PrvNewGWorld(&tief, w, h, 32, nullptr) != noErr || !tief) {
            Logoloeschen(l);
            return memFullErr;
        }
        PrvLockGWorld(tief);
        PrvLockGWorld(l->Bildgworld);
        GWorldRetten();
        PrvSetGWorld(tief);
        Schwarzweiss();
        Prvcopybitsgworldtogworld(l->Bildgworld, tief, quelle, quelle, srcCopy, nullptr);
        GWorldRestaurieren();
        PrvUnlockGWorld(tief);
        PrvDisposeGWorld(&l->Bildgworld);
        // The record takes over the new buffer, so the code below works on l->Bildgworld whatever
        // the logo's depth was. Its depth field has to follow.
        l->Bildgworld = tief;
        l->Bildtiefe = 32;
    }
    PrvLockGWorld(l->Bildgworld);
    if (l->Alphagworld) PrvLockGWorld(l->Alphagworld);

    GWorldPtr maske = l->Alphagworld;
    CTabHandle maskentabelle = nullptr;
    // Tells a mask made here, which must be disposed of at the end, from the logo's alpha channel,
    // which belongs to its record.
    bool eigenemaske = false;
    if (!maske && ohnemaskeart == 1) {
        // White stays transparent; every other pixel at the opacity.
        maske = Maskeerzeugen(w, h, maskentabelle);
        if (maske) {
            eigenemaske = true;
            PrvLockGWorld(maske);
            GWorldRetten();
            PrvSetGWorld(maske);
            Schwarzweiss();
            GWorldRestaurieren();
            Prvcopybitsgworldtogworld(l->Bildgworld, maske, quelle, quelle, srcCopy, nullptr);
            // Opacity 60 gives 255 - 153 = 102; 100 gives 0, which covers fully, and 0 gives 255,
            // which leaves the target as it is.
            const UInt8 wert = UInt8(255 - std::clamp<SInt32>(deckkraft, 0, 100) * 255 / 100);
            auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(maske));
            // Rows may be padded, so they are stepped by the buffer's row bytes and not by w.
            const std::size_t zeile = std::size_t(PrvGetRowBytes(maske));
            for (SInt32 y = 0; y < h; ++y)
                for (SInt32 x = 0; x < w; ++x) {
                    UInt8& b = basis[std::size_t(y) * zeile + std::size_t(x)];
                    // The copy above left grey values here; 255 stands for white and is kept, and
                    // other values are replaced by the one opacity value.
                    b = b == 255 ? 255 : wert;
                }
        }
    }
    const bool gesperrt = PrvIsGWorldLocked(ziel);
    if (!gesperrt) PrvLockGWorld(ziel);
    GWorldRetten();
    PrvSetGWorld(ziel);
    Schwarzweiss();
    if (maske) {
        Prvcopydeepmask(l->Bildgworld, maske, ziel, quelle, quelle, platzrect, srcCopy, nullptr);
    } else {
        // The transparent mode leaves out source pixels in the background colour, so that colour
        // is set just before the copy and put back to white right after it, as it would otherwise
        // stay in the target's port.
        RGBBackColor(&transparenzfarbe);
        Prvcopybitsgworldtogworld(l->Bildgworld, ziel, quelle, platzrect, transparent, nullptr);
        Schwarzweiss();
    }
    GWorldRestaurieren();
    if (!gesperrt) PrvUnlockGWorld(ziel);
    if (eigenemaske) {
        PrvUnlockGWorld(maske);
        PrvDisposeGWorld(&maske);
        PrvDisposeCTab(&maskentabelle);
    }
    Logoloeschen(l);
    return noErr;
}
