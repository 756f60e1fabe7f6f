/*
 * Takes images apart into channels, puts channels back together, lays out frames as tiles and
 * blends two images through an alpha channel. Splitting and joining within one window replace that
 * image's pixels after saving an undo level. Splitting into windows instead makes new grey images
 * tied together by Splitsetnummer and Kanalnummer, which Joinchannels later uses to find them and
 * put each in its place. New images go through Abgeleitetesbild and then Abgeleitetesbildoeffnen;
 * until the first has succeeded, the buffers and colour tables still belong to the routine here,
 * which must free them on failure.
 */
#include "effects/Channels.h"

#include <algorithm>
#include <cstring>

#include "bridges/PrvGWorld.h"
#include "effects/DerivedImage.h"
#include "effects/Undo.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/DialogPopups.h"
#include "foundation/NewImage.h"
#include "foundation/Offscreen.h"
#include "foundation/Utilities.h"
#include "formats/core/MovieFrames.h"
#include "formats/core/Pixmaputil.h"
#include "formats/core/QuickTimeHelpers.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/ColourConversion.h"
#include "processing/ColourMode.h"
#include "processing/DepthChange.h"
#include "records/Bildrec.h"
#include "records/FilmFrameRecords.h"
#include "records/UndoContents.h"
#include "windows/NewImage.h"
#include "windows/SelectionEnd.h"
#include "windows/WindowTitles.h"

namespace {

constexpr SInt16 kSplitundotext = 41, kJoinundotext = 46, kCombineundotext = 38;
// Geometry is saved along with the pixels because splitting and joining in place change the width
// of the image.
constexpr SInt32 kKanalundoinhalt = kUndoinhaltpixel | kUndoinhaltpixelgeometrie | kUndoinhaltallesgeometrie;
constexpr SInt16 kKanalnamenliste = 161;
constexpr SInt16 kKachelnstring = 1129;
constexpr SInt16 kKeinalphameldung = 212;
constexpr SInt16 kKachelndialog = 4010, kKachelnposition = 178, kKachelnfeld = 4;

bool Cmyk(const Bildrec* b) { return b->Farbmodus == kFarbmoduscmyk; }

// The ascending grey palette (entry i is grey i).
void Kanalgraupalette(RGBColor* palette) {
    // The factor 257 spreads an 8-bit value over 16 bits, so that 255 becomes 65535.
    for (int i = 0; i < 256; ++i) palette[i] = RGBColor{UInt16(i * 257), UInt16(i * 257), UInt16(i * 257)};
}

// The alpha channel brought to a new width: `anzahl` copies side by side of
// its columns from `quellx` on, `teilbreite` wide. Without memory the channel
// goes (a channel of the wrong size is never kept).
void Alphaumbauen(Bildrec* bild, SInt32 teilbreite, SInt32 quellx, SInt32 anzahl) {
    // With `teilbreite` 100 and `anzahl` 3 the new channel is 300 wide and holds the same 100
    // columns three times, matching the panels of a split.
    GWorldPtr alt = bild->Alphagworld;
    if (!alt) return;
    GWorldPtr neu = nullptr;
    const SInt16 tiefe = PrvGetPixelDepth(alt);
    if (tiefe == 8 && PrvNewGWorld(&neu, teilbreite * anzahl, bild->Bildhoehe, 8, bild->Alphafarbtabelle) == noErr) {
        pv::bridges::GWorldLock a(alt), n(neu);
        SInt32 w = 0, h = 0;
        PrvGetGWorldSize(alt, &w, &h);
        // Limits the copy to columns the old channel really has: with 80 columns, `quellx` 0 and a
        // part 100 wide, 80 are copied. The lower bound 0 covers a `quellx` beyond the old width,
        // which would otherwise turn into a huge memcpy length.
        const SInt32 spalten = std::clamp<SInt32>(std::min(teilbreite, w - quellx), 0, teilbreite);
        for (SInt32 y = 0; y < std::min(h, bild->Bildhoehe); ++y) {
            const UInt8* q = Zeilenanfang(alt, y) + quellx;
            UInt8* z = Zeilenanfang(neu, y);
            for (SInt32 k = 0; k < anzahl; ++k) std::memcpy(z + std::size_t(k) * std::size_t(teilbreite), q, std::size_t(spalten));
        }
    } else {
        PrvDisposeGWorld(&neu);
        // The colour table goes only together with the channel; in the branch above the new buffer
        // was made with it and still needs it.
        PrvDisposeCTab(&bild->Alphafarbtabelle);
    }
    // The locks on both buffers ended with the block above, so the old one can be released here.
    PrvDisposeGWorld(&bild->Alphagworld);
    bild->Alphagworld = neu;
}

// The grey value of pixel x of a row of a buffer of `tiefe` bits with the
// palette (0 for depths it does not know).
UInt8 Grauwert(const UInt8* z, SInt32 tiefe, SInt32 x, const RGBColor* palette) {
    // The weights add up to 100, so black stays 0, white stays 255 and a neutral colour keeps its
    // value.
    auto grau = [](UInt32 r, UInt32 g, UInt32 b) { return UInt8((30 * r + 59 * g + 11 * b) / 100); };
    if (tiefe <= 8) {
        const SInt32 bit = x * tiefe;
        // Pixels are packed from the high bits down. At 4 bits, pixel 3 starts at bit 12: byte 1,
        // shifted right by 8 - 4 - 4 = 0, which gives the low half of that byte.
        const UInt32 i = (z[bit >> 3] >> (8 - tiefe - (bit & 7))) & ((1u << tiefe) - 1);
        const RGBColor& c = palette[i];
        if (c.red == c.green && c.green == c.blue) return UInt8(c.red >> 8);
        return grau(c.red >> 8, c.green >> 8, c.blue >> 8);
    }
    if (tiefe == 16) {
        // A 16-bit pixel is stored high byte first, with five bits each for red, green and blue
        // below an unused top bit.
        const UInt32 v = (UInt32(z[2 * x]) << 8) | z[2 * x + 1];
        // Repeating the top bits at the bottom makes five bits cover the full range: 31 becomes
        // 255 and 16 becomes 132.
        auto acht = [](UInt32 f) { return (f << 3) | (f >> 2); };
        return grau(acht((v >> 10) & 31), acht((v >> 5) & 31), acht(v & 31));
    }
    if (tiefe == 32) {
        const UInt8* p = z + 4 * x;
        // Byte 0 of a 32-bit pixel carries no colour; red, green and blue are bytes 1 to 3.
        return grau(p[1], p[2], p[3]);
    }
    return 0;
}

// The image's pixels as a new 32-bit buffer (indexed pixels through the
// image's palette, 16-bit pixels widened); nil without memory.
GWorldPtr Als32bit(const Bildrec* b) {
    GWorldPtr q = b->Bildgworld;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(q, &w, &h);
    GWorldPtr neu = nullptr;
    if (PrvNewGWorld(&neu, w, h, 32, nullptr) != noErr) {
        PrvDisposeGWorld(&neu);
        return nullptr;
    }
    const SInt32 tiefe = PrvGetPixelDepth(q);
    pv::bridges::GWorldLock lq(q), ln(neu);
    for (SInt32 y = 0; y < h; ++y) {
        const UInt8* z = Zeilenanfang(q, y);
        UInt8* d = Zeilenanfang(neu, y);
        for (SInt32 x = 0; x < w; ++x) {
            UInt8* p = d + 4 * x;
            p[0] = 0;
            if (tiefe == 16) {
                const UInt32 v = (UInt32(z[2 * x]) << 8) | z[2 * x + 1];
                auto acht = [](UInt32 f) { return UInt8((f << 3) | (f >> 2)); };
                p[1] = acht((v >> 10) & 31), p[2] = acht((v >> 5) & 31), p[3] = acht(v & 31);
            } else if (tiefe >= 1 && tiefe <= 8) {
                const SInt32 bit = x * tiefe;
                // The index is unpacked as in Grauwert, and the high byte of each 16-bit palette
                // component is the 8-bit colour.
                const RGBColor& c = b->Bildpalette[(z[bit >> 3] >> (8 - tiefe - (bit & 7))) & ((1u << tiefe) - 1)];
                p[1] = UInt8(c.red >> 8), p[2] = UInt8(c.green >> 8), p[3] = UInt8(c.blue >> 8);
            }
        }
    }
    return neu;
}

// A Bildfilm equal to kVerstecktesbildfilm does not count as a movie, so such an image is tiled
// from its frame list, if it has one.
bool Echterfilm(const Bildrec* b) { return b->Bildfilm && b->Bildfilm != kVerstecktesbildfilm; }

// Frames to tile: the movie's video frames, or the frame list's entries.
SInt32 Kachelanzahl(const Bildrec* b) {
    if (Echterfilm(b)) return Getmovieframes(b->Bildfilm);
    return b->Filmframes ? b->Filmframeanzahl : 0;
}

// A group number no earlier split of this run has used.
SInt32 Neuegruppe() {
    static SInt32 letzte = 0;
    // The number follows the tick count but rises by at least one each time: two splits in tick
    // 5000 get 5000 and 5001. It is also never 0, the value by which Joinchannels recognises an
    // image that belongs to no split.
    letzte = std::max<SInt32>(SInt32(TickCount() & 0x7FFFFFFF), letzte + 1);
    return letzte;
}

}  // namespace

// Replaces the image by its channels side by side, three panels for RGB or four for CMYK, so a 100
// pixel wide RGB image becomes 300 wide. Only 32-bit images are accepted. The selection is dropped
// first, since the geometry changes.
OSErr Splitchannels(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || bild->Bildtiefe != 32) return paramErr;
    Markierungloeschen(bild, true, true);
    Bildretten(bild, kSplitundotext, kKanalundoinhalt, true);
    Mausformsetzen(kMausformUhr);
    const SInt32 w = bild->Bildbreite, h = bild->Bildhoehe;
    const bool cmyk = Cmyk(bild);
    const SInt32 k = cmyk ? 4 : 3;
    // A CMYK image is split by its inks, so the CMYK pixels are made here when the image does not
    // hold them yet. If there are still none afterwards, the status below becomes memFullErr.
    if (cmyk && !bild->Cmykgworld) Convertrgbtocmyk(bild, 0, nullptr);
    GWorldPtr quelle = cmyk ? bild->Cmykgworld : bild->Bildgworld;
    GWorldPtr neu = nullptr;
    SInt32 status = quelle ? PrvNewGWorld(&neu, w * k, h, 32, nullptr) : SInt32(memFullErr);
    if (status != noErr) {
        PrvDisposeGWorld(&neu);
        Mausformsetzen(kMausformPfeil);
        Systemalrtausfuehren(SInt16(status), bild->Dateispec.name, 0);
        return OSErr(status);
    }
    {
        pv::bridges::GWorldLock lq(quelle), ln(neu);
        for (SInt32 y = 0; y < h; ++y) {
            const UInt8* q = Zeilenanfang(quelle, y);
            UInt8* z = Zeilenanfang(neu, y);
            for (SInt32 x = 0; x < w; ++x) {
                const UInt8* p = q + 4 * x;
                for (SInt32 i = 0; i < k; ++i) {
                    // Panel i starts i widths to the right: for width 100, pixel 5 of panel 2 goes
                    // to column 205.
                    UInt8* d = z + 4 * (x + std::size_t(i) * std::size_t(w));
                    d[0] = d[1] = d[2] = d[3] = 0;
                    // Each panel keeps its channel in the channel's own byte and has 0 in the
                    // other colour bytes, so an RGB panel shows its colour on black. Joinchannels
                    // relies on this position when it reads the panels back.
                    if (cmyk) d[i] = p[i];
                    else d[0] = p[0], d[i + 1] = p[i + 1];
                }
            }
        }
    }
    // The old pixels go only now that the panels are complete; a failed allocation above leaves
    // the image as it was.
    PrvDisposeGWorld(&bild->Bildgworld);
    bild->Bildgworld = neu;
    bild->Bildtiefe = 32;
    bild->Bildbreite = w * k;
    // A CMYK copy of the old size is of no more use.
    PrvDisposeGWorld(&bild->Cmykgworld);
    Alphaumbauen(bild, w, 0, k);
    // Bildgworld holds CMYK panels at this point. The CMYK profile has to become the image's
    // profile before Convertcmyktorgb runs, and the CMYK copy is dropped afterwards.
    if (cmyk) {
        bild->Farbprofilaktiv = bild->Cmykprofilaktiv;
        bild->Farbprofilspec = bild->Cmykprofilspec;
        Convertcmyktorgb(bild, 0, false);
        PrvDisposeGWorld(&bild->Cmykgworld);
    }
    Bildgeaendert(bild, true, true, true, false);
    Mausformsetzen(kMausformPfeil);
    return noErr;
}

// Opens one 8-bit grey window for each channel and leaves the pixels of the source image alone, so
// no undo level is saved.
OSErr Splitchannelssub(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || bild->Bildtiefe != 32) return paramErr;
    Markierungloeschen(bild, true, true);
    Mausformsetzen(kMausformUhr);
    const bool cmyk = Cmyk(bild);
    const SInt32 n = cmyk ? 4 : 3, w = bild->Bildbreite, h = bild->Bildhoehe;
    if (cmyk && !bild->Cmykgworld) Convertrgbtocmyk(bild, 0, nullptr);
    GWorldPtr quelle = cmyk ? bild->Cmykgworld : bild->Bildgworld;
    RGBColor grau[256];
    Kanalgraupalette(grau);
    GWorldPtr kanal[4]{};
    CTabHandle tabelle[4]{};
    SInt32 status = quelle ? SInt32(noErr) : SInt32(memFullErr);
    // Stops at the first failure. Since all entries start out as nil, the cleanup can run over all
    // `n` of them, whether they were reached or not.
    for (SInt32 i = 0; i < n && status == noErr; ++i)
        status = Prvnewgworldandctab(&kanal[i], w, h, 8, grau, &tabelle[i]);
    if (status != noErr) {
        for (SInt32 i = 0; i < n; ++i) {
            PrvDisposeGWorld(&kanal[i]);
            PrvDisposeCTab(&tabelle[i]);
        }
        Mausformsetzen(kMausformPfeil);
        Systemalrtausfuehren(SInt16(status), bild->Dateispec.name, 0);
        return OSErr(status);
    }
    {
        pv::bridges::GWorldLock lq(quelle);
        for (SInt32 i = 0; i < n; ++i) {
            pv::bridges::GWorldLock lk(kanal[i]);
            // CMYK inks fill bytes 0 to 3, while RGB colours begin at byte 1.
            const SInt32 byte = cmyk ? i : i + 1;
            for (SInt32 y = 0; y < h; ++y) {
                const UInt8* q = Zeilenanfang(quelle, y);
                UInt8* z = Zeilenanfang(kanal[i], y);
                for (SInt32 x = 0; x < w; ++x) z[x] = q[4 * x + byte];
            }
        }
    }
    const SInt32 gruppe = Neuegruppe();
    for (SInt32 i = 0; i < n; ++i) {
        Bildrec* neu = Abgeleitetesbild(bild, kanal[i], tabelle[i], 8, w, h);
        if (!neu) {
            // Channels before `i` already belong to windows that have been opened, so only the
            // remaining buffers and tables are freed.
            for (SInt32 j = i; j < n; ++j) {
                PrvDisposeGWorld(&kanal[j]);
                PrvDisposeCTab(&tabelle[j]);
            }
            Mausformsetzen(kMausformPfeil);
            return memFullErr;
        }
        // The record's own palette must match the grey colour table, because Grauwert reads the
        // channel back through Bildpalette when the windows are joined.
        std::memcpy(neu->Bildpalette, grau, sizeof grau);
        neu->Splitsetnummer = gruppe;
        // RGB channels are numbered 0 to 2 and CMYK channels 10 to 13; the gap lets Joinchannels
        // tell the two kinds apart from the number alone.
        neu->Kanalnummer = cmyk ? i + 10 : i;
        Str255 kanalname;
        // List entries 1 to 3 name the RGB channels and 5 to 8 the CMYK ones.
        PVGetIndString(kanalname, kKanalnamenliste, SInt16(cmyk ? i + 5 : i + 1));
        Abgeleitetbenennen(neu, bild, kanalname);
        Abgeleitetesbildoeffnen(neu);
    }
    Mausformsetzen(kMausformPfeil);
    return noErr;
}

// Works in one of two ways. An image with a split number is joined with the other windows of its
// group into a new image, and the windows stay as they are. Any other image is taken as three
// panels and is itself reduced to one, with an undo level.
OSErr Joinchannels(Bildrec* bild) {
    if (!bild || !bild->Bildgworld) return paramErr;
    Markierungloeschen(bild, true, true);
    const SInt32 w = bild->Bildbreite, h = bild->Bildhoehe;
    if (bild->Splitsetnummer != 0) {
        // The channel windows of one split back into one image. RGB channels
        // go back unchanged; CMYK channels make CMYK pixels that open as any
        // CMYK picture does (converted to RGB through the profiles).
        bool cmyk = false;
        // The kind of split has to be known before the buffer is filled, as the background
        // differs, so the windows are walked once just for this. The walk starts behind the record
        // G_anfbildptr points to.
        for (Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b; b = b->Naechstes)
            if (b->Splitsetnummer == bild->Splitsetnummer && b->Kanalnummer >= 10) cmyk = true;
        GWorldPtr gw = nullptr;
        CTabHandle tabelle = nullptr;
        RGBColor grau[256];
        Kanalgraupalette(grau);
        const SInt32 status = Prvnewgworldandctab(&gw, w, h, 32, grau, &tabelle);
        if (status != noErr) {
            PrvDisposeGWorld(&gw);
            PrvDisposeCTab(&tabelle);
            Systemalrtausfuehren(SInt16(status), bild->Dateispec.name, 0);
            return OSErr(status);
        }
        pv::bridges::GWorldLock lz(gw);
        // What no channel window gives stays white: no ink for CMYK.
        for (SInt32 y = 0; y < h; ++y) {
            UInt8* z = Zeilenanfang(gw, y);
            for (SInt32 x = 0; x < w; ++x) {
                UInt8* p = z + 4 * x;
                if (cmyk) p[0] = p[1] = p[2] = p[3] = 0;
                else p[0] = 0, p[1] = p[2] = p[3] = 255;
            }
        }
        for (Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b; b = b->Naechstes) {
            if (b->Splitsetnummer != bild->Splitsetnummer || !b->Bildgworld) continue;
            const SInt32 nr = b->Kanalnummer;
            // Turns the channel number into the byte within the pixel: CMYK channel 12 goes to
            // byte 2, and so does RGB channel 1. Other results are skipped below, as they would
            // write outside the pixel.
            const SInt32 byte = nr >= 10 ? nr - 10 : nr + 1;
            if (byte < 0 || byte > 3) continue;
            pv::bridges::GWorldLock lk(b->Bildgworld);
            SInt32 kw = 0, kh = 0;
            PrvGetGWorldSize(b->Bildgworld, &kw, &kh);
            const SInt32 tiefe = PrvGetPixelDepth(b->Bildgworld);
            // A channel window of another size gives what it has.
            const SInt32 bw = std::min({w, kw, b->Bildbreite}), bh = std::min({h, kh, b->Bildhoehe});
            for (SInt32 y = 0; y < bh; ++y) {
                const UInt8* q = Zeilenanfang(b->Bildgworld, y);
                UInt8* z = Zeilenanfang(gw, y);
                // Reading through Grauwert lets a channel window take part even when its depth has
                // been changed since the split.
                for (SInt32 x = 0; x < bw; ++x) z[4 * x + byte] = Grauwert(q, tiefe, x, b->Bildpalette);
            }
        }
        Bildrec* neu = Abgeleitetesbild(bild, gw, tabelle, 32, w, h);
        if (!neu) {
            PrvDisposeGWorld(&gw);
            PrvDisposeCTab(&tabelle);
            return memFullErr;
        }
        std::memcpy(neu->Bildpalette, grau, sizeof grau);
        // The joined image takes its name from the window the command was given for.
        neu->Dateispec.name = bild->Dateispec.name;
        neu->Unicodename = bild->Unicodename;
        neu->Unicodenamevorhanden = bild->Unicodenamevorhanden;
        if (cmyk) {
            neu->Cmykdaten = 1;
            neu->Farbmodus = kFarbmoduscmyk;
        }
        Abgeleitetesbildoeffnen(neu);
        return noErr;
    }
    // Three panels side by side back into one RGB image.
    if (bild->Bildtiefe != 32 || w < 3) return paramErr;
    Bildretten(bild, kJoinundotext, kKanalundoinhalt, true);
    Mausformsetzen(kMausformUhr);
    // Columns left over by the division are dropped: a width of 301 gives panels of 100 and
    // ignores the last column.
    const SInt32 teil = w / 3;
    GWorldPtr neu = nullptr;
    const SInt32 status = PrvNewGWorld(&neu, teil, h, 32, nullptr);
    if (status != noErr) {
        PrvDisposeGWorld(&neu);
        Mausformsetzen(kMausformPfeil);
        Systemalrtausfuehren(SInt16(status), bild->Dateispec.name, 0);
        return OSErr(status);
    }
    {
        pv::bridges::GWorldLock lq(bild->Bildgworld), ln(neu);
        for (SInt32 y = 0; y < h; ++y) {
            const UInt8* q = Zeilenanfang(bild->Bildgworld, y);
            UInt8* z = Zeilenanfang(neu, y);
            for (SInt32 x = 0; x < teil; ++x) {
                UInt8* p = z + 4 * x;
                p[0] = 0;
                // Red comes from the first panel, green from the second and blue from the third,
                // the reverse of Splitchannels.
                p[1] = q[4 * x + 1];
                p[2] = q[4 * (x + teil) + 2];
                p[3] = q[4 * (x + 2 * teil) + 3];
            }
        }
    }
    PrvDisposeGWorld(&bild->Bildgworld);
    bild->Bildgworld = neu;
    bild->Bildbreite = teil;
    bild->Bildtiefe = 32;
    PrvDisposeGWorld(&bild->Cmykgworld);
    // Splitting repeated the alpha channel under each panel, so the columns of the first panel are
    // enough.
    Alphaumbauen(bild, teil, 0, 1);
    Bildgeaendert(bild, true, true, true, false);
    Mausformsetzen(kMausformPfeil);
    return noErr;
}

// Asks for the number of tiles in a row and keeps the answer in the settings, where the next call
// finds it as its default. With fewer than two frames it returns noErr without opening the dialog.
OSErr Mergeframesintowindow(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || !G_origingParameterPtr || !G_dialogposptr) return paramErr;
    Parameterrec& p = *G_origingParameterPtr;
    if (Kachelanzahl(bild) < 2) return noErr;
    SInt32& position = G_dialogposptr->pos[kKachelnposition];
    DialogRef d = ModalZeichnen(kKachelndialog, position);
    if (!d) return noErr;
    Integersetzen(d, kKachelnfeld, p.Savemergeframesperrow);
    Itemtextselektieren(d, kKachelnfeld);
    SInt16 item = 0;
    do {
        Modalwartenauftaste(d, item, Rahmenfilter, true, true);
    } while (item != 1 && item != 2);
    // The typed number is limited to 2 to 500 before it is stored; Cancel leaves the setting
    // untouched.
    if (item == 1) p.Savemergeframesperrow = std::clamp<SInt32>(Integerholen(d, kKachelnfeld), 2, 500);
    ModalLoeschen(d, position);
    if (item != 1) return noErr;
    return Domergeframesintowindow(bild, p.Savemergeframesperrow);
}

OSErr Domergeframesintowindow(Bildrec* bild, SInt32 spalten) {
    if (!bild || !bild->Bildgworld) return paramErr;
    const bool film = Echterfilm(bild);
    const SInt32 anzahl = Kachelanzahl(bild);
    if (anzahl < 2) return noErr;
    TimeValue zeit = 0;
    if (film) {
        // Brings the movie's first frame into the image's own buffer; `zeit` then holds the time
        // of the frame after it.
        Quicktimecopyframe(bild, 0);
        zeit = Getnextframe(bild->Bildfilm, 0);
    }
    spalten = std::clamp<SInt32>(spalten, 2, 500);
    // Rounds up, so that 10 frames in rows of 4 need 3 rows.
    const SInt32 zeilen = anzahl / spalten + (anzahl % spalten ? 1 : 0);
    const SInt32 fw = bild->Bildbreite, fh = bild->Bildhoehe;
    // Tiles are placed with 16-bit coordinates.
    const SInt64 breite = SInt64(spalten) * fw, hoehe = SInt64(zeilen) * fh;
    Mausformsetzen(kMausformUhr);
    GWorldPtr gw = nullptr;
    CTabHandle tabelle = nullptr;
    SInt32 status = breite > 32767 || hoehe > 32767
                        ? SInt32(memFullErr)
                        : Prvnewgworldandctab(&gw, SInt32(breite), SInt32(hoehe), SInt16(bild->Bildtiefe),
                                              bild->Bildpalette, &tabelle);
    Bildrec* neu = status == noErr ? Abgeleitetesbild(bild, gw, tabelle, bild->Bildtiefe, SInt32(breite), SInt32(hoehe))
                                   : nullptr;
    if (!neu) {
        PrvDisposeGWorld(&gw);
        PrvDisposeCTab(&tabelle);
        Mausformsetzen(kMausformPfeil);
        if (status == noErr) status = memFullErr;
        Systemalrtausfuehren(SInt16(status), Str255(), 0);
        return OSErr(status);
    }
    std::memcpy(neu->Bildpalette, bild->Bildpalette, sizeof neu->Bildpalette);
    // White remains wherever no frame is drawn: in the unused tiles of the last row, around small
    // frames and for entries without a buffer.
    PrvEraseWhiteGWorld(gw);
    for (SInt32 k = 0; k < anzahl; ++k) {
        // Fills row by row: with 4 tiles in a row, frame 5 lands in the second column of the
        // second row.
        const SInt32 x = (k % spalten) * fw, y = (k / spalten) * fh;
        if (film) {
            const PrvLongRect ganz{0, 0, fw, fh};
            const PrvLongRect ziel{x, y, x + fw, y + fh};
            // The image's buffer already holds frame `k`, so it is copied first and the next frame
            // is loaded afterwards. Swapping the two steps would lose the first frame.
            PrvCopyGWorldToGWorld(bild->Bildgworld, gw, &ganz, &ziel, srcCopy, nullptr);
            Quicktimecopyframe(bild, zeit);
            zeit = Getnextframe(bild->Bildfilm, zeit);
            continue;
        }
        const Filmframeeintrag& f = reinterpret_cast<const Filmframeeintrag*>(*bild->Filmframes)[k];
        if (!f.Framegworld) continue;
        // A frame smaller than the image keeps its place within the tile.
        SInt32 qw = 0, qh = 0;
        PrvGetGWorldSize(f.Framegworld, &qw, &qh);
        // A frame that covers the whole image is placed at the tile's corner, whatever its
        // Framerect says.
        const bool ganzbild = qw >= fw && qh >= fh;
        const SInt32 dx = ganzbild ? 0 : std::clamp<SInt32>(f.Framerect.left, 0, fw);
        const SInt32 dy = ganzbild ? 0 : std::clamp<SInt32>(f.Framerect.top, 0, fh);
        // Cuts the frame at the tile's edge so that it cannot spill into the next one: in a tile
        // 100 wide, a frame of 40 starting at 80 is cut to 20 columns.
        const SInt32 kw = std::min(qw, fw - dx), kh = std::min(qh, fh - dy);
        if (kw <= 0 || kh <= 0) continue;
        const PrvLongRect quelle{0, 0, kw, kh};
        const PrvLongRect hin{x + dx, y + dy, x + dx + kw, y + dy + kh};
        pv::bridges::GWorldLock lf(f.Framegworld);
        PrvCopyGWorldToGWorld(f.Framegworld, gw, &quelle, &hin, srcCopy, nullptr);
    }
    Str255 zusatz;
    Stringholen(kKachelnstring, zusatz);
    Abgeleitetbenennen(neu, bild, zusatz);
    Mausformsetzen(kMausformPfeil);
    Abgeleitetesbildoeffnen(neu);
    return noErr;
}

// Blends the second image over the first one in place, weighted by the first image's alpha channel
// or, if it has none, by the second's. Without `mitundo` the pixels change with neither an undo
// level saved here nor a redraw, which leaves both to the caller.
OSErr Combinewithalpha(Bildrec* bild, Bildrec* zweites, bool mitundo, SInt16 meldeart) {
    if (!bild || !zweites || !bild->Bildgworld || !zweites->Bildgworld) return paramErr;
    GWorldPtr alpha = bild->Alphagworld ? bild->Alphagworld : zweites->Alphagworld;
    if (!alpha) {
        ALRTOK(kKeinalphameldung, zweites->Dateispec.name, bild->Dateispec.name, meldeart);
        return paramErr;
    }
    // The blend works on 32-bit pixels with 8-bit weights: an image of
    // another depth is made 32-bit first (its undo level is then that of the
    // depth change), and the second image is read as 32-bit pixels.
    const bool gewandelt = bild->Bildtiefe != 32;
    if (gewandelt && !Pixmapnach32bit(bild, mitundo, kCombineundotext, mitundo ? 0 : 1)) return memFullErr;
    // Looked up again because the depth change worked on the image in between, and the earlier
    // pointer should not be relied on after it.
    alpha = bild->Alphagworld ? bild->Alphagworld : zweites->Alphagworld;
    if (!alpha || PrvGetPixelDepth(alpha) != 8) return paramErr;
    GWorldPtr zweit32 = zweites->Bildgworld;
    GWorldPtr kopie = nullptr;
    if (PrvGetPixelDepth(zweit32) != 32) {
        // The conversion goes into a temporary copy, so the second image keeps its own depth and
        // pixels.
        kopie = Als32bit(zweites);
        if (!kopie) {
            Systemalrtausfuehren(memFullErr, zweites->Dateispec.name, meldeart);
            return memFullErr;
        }
        zweit32 = kopie;
    }
    if (mitundo && !gewandelt) Bildretten(bild, kCombineundotext, kUndoinhaltpixel, true);
    {
        pv::bridges::GWorldLock la(bild->Bildgworld), lz(zweit32), lm(alpha);
        SInt32 aw = 0, ah = 0, zw = 0, zh = 0;
        PrvGetGWorldSize(alpha, &aw, &ah);
        PrvGetGWorldSize(zweit32, &zw, &zh);
        // Only the area common to both images and the alpha channel is blended, measured from the
        // top left corner; the rest of the first image stays as it is.
        const SInt32 w = std::min({bild->Bildbreite, aw, zw, zweites->Bildbreite});
        const SInt32 h = std::min({bild->Bildhoehe, ah, zh, zweites->Bildhoehe});
        for (SInt32 y = 0; y < h; ++y) {
            UInt8* z = Zeilenanfang(bild->Bildgworld, y);
            const UInt8* q = Zeilenanfang(zweit32, y);
            const UInt8* m = Zeilenanfang(alpha, y);
            for (SInt32 x = 0; x < w; ++x) {
                const UInt32 a = m[x];
                if (a == 0) continue;
                UInt8* p = z + 4 * x;
                const UInt8* s = q + 4 * x;
                // Weight 0 keeps the first image and 255 takes the second. With weight 128, values
                // 200 and 100 give (127 * 200 + 128 * 100) / 255 = 149, rounded down. Byte 0 is
                // left alone.
                for (int i = 1; i <= 3; ++i) p[i] = UInt8(((255 - a) * p[i] + a * s[i]) / 255);
            }
        }
    }
    // `kopie` is still nil when the second image was 32-bit already, so that image's own buffer is
    // never released here.
    PrvDisposeGWorld(&kopie);
    // The blend changes the image: interactively it is marked changed and redrawn.
    if (mitundo) Bildgeaendert(bild, true, true, true, false);
    return noErr;
}
