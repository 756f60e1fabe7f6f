// ElectricImage pictures ('EIDI'): a big-endian header (version 5, the
// frame count), then frames, each with a 32-byte header, a palette of P RGB
// entries and D bytes of pixel rows, raw or run-length coded over the whole
// frame (a control byte n: n + 1 copies of one unit below 128, n - 127
// literal units from 128). The first frame is the picture; further frames
// become the image's frame list.
//
// Palettes of more than 256 entries are read past (the working palette
// keeps its 256); every read stays inside the data and every write inside
// the frame's pixel buffer.

#include <algorithm>
#include <cstring>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/raster1/ReaderBuffers.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/FrameListBuild.h"
#include "formats/raster1/RasterFrame.h"
#include "formats/raster2/Electricimage.h"
#include "formats/raster2/Raster2Readers.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/FileHelpers.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "foundation/SmallUtilities.h"
#include "platform/graphics/ImageFiles.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "processing/AlphaChannel.h"
#include "records/Bildrec.h"
#include "records/FilmFrameRecords.h"

namespace {

constexpr SInt16 kStreilesen = 621;
constexpr SInt16 kStreiformat = 622;
constexpr OSType kEicode = FourCC("EIDI");
constexpr OSType kEicreator = FourCC("PXVN");
// The reader takes no delay from the file, so each frame in the list gets this one.
constexpr SInt32 kEiverzoegerung = 30;
constexpr SInt32 kEirahmenkopf = 32;

// 32 is not a depth of the format: pixels with alpha are marked as 24 bits with a separate alpha
// value.
bool Eitiefe(SInt32 t) { return t == 1 || t == 2 || t == 4 || t == 8 || t == 16 || t == 24; }

// Bytes of one row of the format (24-bit pixels counted as four bytes).
SInt64 Zeilenlaenge(SInt32 tiefe, SInt32 breite) {
    // Counted as four bytes even where the file stores three, so that the position in the output
    // is independent of alpha. 100 pixels give 400 bytes.
    if (tiefe == 24) return SInt64(breite) * 4;
    if (tiefe == 16) return SInt64(breite) * 2;
    // Packed rows are rounded up to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2.
    return (SInt64(breite) * tiefe + 7) / 8;
}

}  // namespace

// Decodes one frame into ziel and returns true only if it was filled completely. Rows decoded
// before the data ran out stay in the buffer. letzterprozent and stop belong to the caller and
// carry over from frame to frame.
bool Electricimagepixeldatenlesen(SInt32 kompression, SInt32 alphabyte, SInt32 tiefe, SInt32 dateilaenge,
                                  SInt32& letzterprozent, SInt32 position, UInt8* ziel, SInt32 zielzeilenbytes,
                                  SInt32 zeilenlaenge, SInt32 breite, SInt32 hoehe, bool& stop, SInt32 modus,
                                  Prozentdialogrec* prozent, const UInt8* daten, SInt32 datenende) {
    if (!ziel || zeilenlaenge <= 0 || breite <= 0 || hoehe <= 0 || !Eitiefe(tiefe)) return false;
    // 64 bits wide, so that adding a unit or multiplying by 100 further down can't overflow.
    SInt64 p = position;
    // Works on the current p, so it has to be asked again before each unit that is read.
    auto lesbar = [&](SInt64 n) { return p >= 0 && p + n <= datenende; };
    // The bytes of a row as they lie in the buffer: packed rows as stored,
    // 16-bit rows as stored, 24-bit units into 32-bit pixels.
    const SInt32 einheit = tiefe == 24 ? (alphabyte != 0 ? 4 : 3) : (tiefe == 16 ? 2 : 1);
    // Limits packed and 16-bit rows to the shorter of buffer row and format row, so nothing spills
    // into the next row when the two differ.
    const SInt64 pufferzeile = std::min<SInt64>(zielzeilenbytes, tiefe == 24 ? SInt64(breite) * 4 : zeilenlaenge);
    // Turns a running byte count into a row and column, so runs may cross row ends. With 10 pixels
    // of 24 bits a row counts 40, and a count of 84 lands in row 2 at column 4, which is pixel 1.
    auto einheitablegen = [&](SInt64 ausgabe, const UInt8* quelle) {
        // `ausgabe` counts bytes of the format's rows.
        const SInt64 zeile = ausgabe / zeilenlaenge, spalte = ausgabe % zeilenlaenge;
        if (zeile >= hoehe) return;
        UInt8* z = ziel + zeile * zielzeilenbytes;
        if (tiefe == 24) {
            const SInt64 x = spalte / 4;
            if (x >= breite) return;
            // Buffer pixels are four bytes with the colour in bytes 1 to 3. A four-byte unit also
            // fills byte 0 with alpha; a three-byte unit leaves it as it was.
            if (einheit == 4)
                std::memcpy(z + 4 * x, quelle, 4);
            else
                std::memcpy(z + 4 * x + 1, quelle, 3);
        } else {
            for (SInt32 i = 0; i < einheit; ++i)
                if (spalte + i < pufferzeile) z[spalte + i] = quelle[i];
        }
    };
    // A 24-bit unit moves the output on by 4 although only 3 bytes may have been read, matching
    // Zeilenlaenge. Using the stored size here would shift the pixels.
    const SInt64 formateinheit = tiefe == 24 ? 4 : einheit;  // bytes a unit adds to the count
    if (kompression == 0) {
        // The bytes a raw row takes in the file: 10 pixels of 24 bits without alpha take 30, read
        // as 10 units, while the output moves on by 40.
        const SInt64 gespeichert = tiefe == 24 ? SInt64(breite) * einheit : zeilenlaenge;
        for (SInt32 y = 0; y < hoehe; ++y) {
            for (SInt64 u = 0; u * einheit < gespeichert; ++u) {
                if (!lesbar(einheit)) return false;
                einheitablegen(SInt64(y) * zeilenlaenge + u * formateinheit, daten + p);
                p += einheit;
            }
        }
        return true;
    }
    const SInt64 gesamt = SInt64(zeilenlaenge) * hoehe;
    SInt64 ausgabe = 0;
    // Runs over the whole frame, not row by row. For 10 pixels of 24 bits without alpha, the
    // control byte 9 and three colour bytes fill a row; 130 is followed by three separate units.
    while (ausgabe < gesamt && !stop && lesbar(1)) {
        const SInt32 n = daten[p++];
        if (n < 128) {
            // Leaves the loop with the frame unfilled, so the comparison at the end returns false.
            if (!lesbar(einheit)) break;
            // A run longer than the rest of the frame is cut off at its end.
            for (SInt32 i = 0; i <= n && ausgabe < gesamt; ++i, ausgabe += formateinheit) einheitablegen(ausgabe, daten + p);
            p += einheit;
        } else {
            for (SInt32 i = 0; i < n - 127 && ausgabe < gesamt; ++i, ausgabe += formateinheit) {
                if (!lesbar(einheit)) return false;
                einheitablegen(ausgabe, daten + p);
                p += einheit;
            }
        }
    }
    if (dateilaenge > 0) {
        // Progress is measured by the position in the file, not in the frame, so it keeps rising
        // across frames. The dialog is only called when the whole percentage grows.
        const SInt32 prozentwert = SInt32(std::min<SInt64>(p * 100 / dateilaenge, 100));
        if (prozentwert > letzterprozent) {
            letzterprozent = prozentwert;
            // May set stop after the frame is already complete; the result is still true then, and
            // the caller's loop ends on stop.
            Prozentzahlsetzenmitabbrechen(prozent, SInt16(prozentwert), true, stop);
        }
    }
    return ausgabe >= gesamt;
}

// Reads frame after frame, the first into the image itself and the later ones into its frame list.
// Once the first picture exists, a later failure ends the loop but keeps what was read, and the
// image is reported as incomplete.
Boolean Electricimageauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, bool probe, OSType dateityp, SInt32 modus,
                               Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge < 6) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    // Reads beyond the data give 0 instead of failing, so damaged headers fall through to the
    // checks on their values.
    auto be16 = [&](SInt64 o) { return o >= 0 && o + 2 <= laenge ? SInt32((d[o] << 8) | d[o + 1]) : 0; };
    auto be32 = [&](SInt64 o) { return SInt32((UInt32(be16(o)) << 16) | UInt32(be16(o + 2))); };
    const SInt32 version = be16(0), anzahl = be32(2);
    // The version and a plausible count are the only signature that is tested.
    if (version != 5 || anzahl < 1 || anzahl > 2047) return false;
    Zaehler_starten(bild);
    bild->Filmverzoegerung = kEiverzoegerung;
    Stringholen(kStreiformat, bild->Formatname);
    Infotitelausgebennr(prozent, kStreilesen);
    Prozentbalkenzeichnen(prozent, false);

    // Declared outside the loop, so a frame that lists fewer than 256 entries keeps the previous
    // frame's colours for the rest.
    RGBColor palette[256];
    for (RGBColor& c : palette) c = RGBColor{};
    // gemacht turns false when a buffer can't be made, which ends the loop; ganz turns false when
    // a frame's data falls short, which doesn't.
    bool ergebnis = false, erstes = false, stop = false, gemacht = true, ganz = true;
    SInt32 gelesen = 0, letzterprozent = 0;
    SInt64 p = 6;
    while (!stop && gelesen < anzahl && p < laenge && gemacht) {
        if (p + kEirahmenkopf > laenge) break;
        // The bounds are signed 16-bit numbers in the order top, left, bottom, right; without the
        // cast a negative edge would read as a large positive one.
        const SInt32 oben = SInt16(be16(p + 4)), links = SInt16(be16(p + 6)), unten = SInt16(be16(p + 8)),
                     rechts = SInt16(be16(p + 10));
        const SInt32 tiefe = d[p + 12], indiziert = d[p + 13], kompression = d[p + 22], alpha = d[p + 23];
        // Taken as unsigned, so a large size can't turn negative and lead backwards.
        const SInt64 datengroesse = UInt32(be32(p + 24));
        const SInt32 eintraege = be16(p + 28);
        for (SInt32 i = 0; i < std::min(eintraege, 256); ++i) {
            const SInt64 o = p + kEirahmenkopf + 3 * SInt64(i);
            if (o + 3 > laenge) break;
            Rgb8bitsetzen(palette[i], d[o], d[o + 1], d[o + 2]);
        }
        // Counts all palette entries, including those past 256 that weren't stored. For a frame at
        // 6 with 256 entries the pixels begin at 6 + 32 + 768 = 806, and with 1000 bytes of data
        // the next frame is at 1806.
        const SInt64 pixel = p + kEirahmenkopf + 3 * SInt64(eintraege);
        const SInt64 naechster = pixel + datengroesse;
        // An unknown compression ends the reading; frames already decoded are kept.
        if (kompression > 1) break;
        const SInt32 breite = rechts - links, hoehe = unten - oben;
        // A frame that fails these tests is stepped over without being counted, so the image is
        // later reported as incomplete.
        if (indiziert <= 1 && Eitiefe(tiefe) && breite > 0 && hoehe > 0 &&
            SInt64(breite) * hoehe <= pv::graphics::MaxImagePixels()) {
            const SInt32 bildtiefe = tiefe == 24 ? 32 : tiefe;
            const SInt32 zeilenlaenge = SInt32(std::min<SInt64>(Zeilenlaenge(tiefe, breite), 0x7FFFFFFF));
            const SInt32 datenende = SInt32(std::min<SInt64>(laenge, 0x7FFFFFFF));
            GWorldPtr gw = nullptr;
            if (!erstes) {
                // The image's palette is in place before its pixel buffer is made.
                std::copy(palette, palette + 256, bild->Bildpalette);
                if (!Bildpuffermachen(bild, breite, hoehe, SInt16(bildtiefe), modus)) {
                    gemacht = false;
                    break;
                }
                gw = bild->Bildgworld;
                {
                    pv::bridges::GWorldLock sperre(gw);
                    // The decoder stands before ganz in this condition on purpose: the other way
                    // round, one short frame would make && skip the decoding of all later ones.
                    ganz = Electricimagepixeldatenlesen(kompression, alpha, tiefe, laenge, letzterprozent,
                                                        SInt32(pixel), Zeilenanfang(gw, 0), PrvGetRowBytes(gw),
                                                        zeilenlaenge, breite, hoehe, stop, modus, prozent, d,
                                                        datenende) &&
                           ganz;
                }
                erstes = true;
                ergebnis = true;
                bild->Formatcode = kEicode;
                // Only four-byte units have filled byte 0 of the pixels. The lock above has ended
                // by now.
                if (alpha == 8 && bildtiefe == 32)
                    Alphakanalausbyte0(gw, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, modus, true);
            } else {
                // The list is made when a second picture turns up, with the first picture as its
                // opening entry. An image with one frame stays without a list.
                if (!bild->Filmframes) {
                    if (!pv::frames::CreateFrameList(bild, kEicode, modus)) break;
                    // If the first frame can't be entered, the list is removed again and the
                    // picture stays as a plain image.
                    if (!pv::frames::AddFirstFrame(bild, kEiverzoegerung)) {
                        DisposeHandle(bild->Filmframes);
                        bild->Filmframes = nullptr;
                        bild->Filmframeanzahl = 0;
                        break;
                    }
                    pv::frames::FrameRecords(bild)[0].Frameerzeugt = true;
                }
                bild->Filmtyp = kEicode;
                // Later frames keep their own position from the file; the first picture used only
                // its width and height.
                gw = pv::frames::AddFrame(bild, links, oben, rechts, unten, bildtiefe, palette, kEiverzoegerung, false);
                if (!gw) {
                    gemacht = false;
                    break;
                }
                pv::bridges::GWorldLock sperre(gw);
                ganz = Electricimagepixeldatenlesen(kompression, alpha, tiefe, laenge, letzterprozent, SInt32(pixel),
                                                    Zeilenanfang(gw, 0), PrvGetRowBytes(gw), zeilenlaenge, breite,
                                                    hoehe, stop, modus, prozent, d, datenende) &&
                       ganz;
            }
            ++gelesen;
        }
        if (naechster <= p) break;
        // Goes by the size in the header, not by where the decoder stopped, so a badly coded frame
        // doesn't upset the ones after it.
        p = naechster;
    }
    Zaehler_stoppen(bild);
    if (stop) ergebnis = false;  // Stop: nothing of the image survives
    if (!ergebnis) Bildpufferfreigeben(bild);
    // Whole when every frame the header counts was read and each one's data filled it.
    if (ergebnis) pv::raster::Vollstaendigkeitmelden(!ganz || gelesen < anzahl, modus);
    return ergebnis;
}

namespace {

// Collects bytes in big-endian order: u16 of 0x1234 appends 0x12, then 0x34. Higher bits are
// dropped, so a negative coordinate is stored as a 16-bit two's complement.
struct Eiausgabe {
    std::vector<UInt8> b;
    void u8(UInt32 v) { b.push_back(UInt8(v)); }
    void u16(UInt32 v) { u8(v >> 8), u8(v); }
    void u32(UInt32 v) { u16(v >> 16), u16(v & 0xFFFF); }
};

// One frame: header, palette and rows (staged one at a time, coded as runs
// when asked).
void Eirahmen(Eiausgabe& aus, GWorldPtr gw, const PrvLongRect& r, const RGBColor* palette, GWorldPtr alpha,
              bool lauflaenge) {
    const SInt32 tiefe = PrvGetPixelDepth(gw);
    const SInt32 breite = r.right - r.left, hoehe = r.bottom - r.top;
    // 32-bit pixels are written as depth 24; the other depths keep their number.
    const SInt32 dateitiefe = std::min(tiefe, 24);
    const bool mitalpha = alpha && tiefe == 32;
    // Begins the 32-byte header. The fields have to land at the offsets the reader uses: bounds at
    // 4, depth at 12, palette flag at 13, compression at 22, alpha at 23, data size at 24 and
    // palette count at 28.
    aus.u32(0);
    for (int i = 0; i < 2; ++i) {
        aus.u16(UInt32(r.top)), aus.u16(UInt32(r.left)), aus.u16(UInt32(r.bottom)), aus.u16(UInt32(r.right));
        if (i == 0) aus.u8(UInt32(dateitiefe)), aus.u8(tiefe <= 8 ? 1 : 0);
    }
    aus.u8(lauflaenge ? 1 : 0);
    aus.u8(mitalpha ? 8 : 0);
    // The size isn't known until the rows are coded, so its place is remembered and filled at the
    // end.
    const std::size_t groessenfeld = aus.b.size();
    aus.u32(0);
    // Pictures without a palette still get one black entry.
    const SInt32 eintraege = tiefe <= 8 ? (1 << tiefe) : 1;
    aus.u16(UInt32(eintraege));
    aus.u16(0);
    for (SInt32 i = 0; i < eintraege; ++i) {
        const RGBColor c = tiefe <= 8 ? palette[i] : RGBColor{};
        aus.u8(c.red >> 8), aus.u8(c.green >> 8), aus.u8(c.blue >> 8);
    }
    const std::size_t anfang = aus.b.size();
    const SInt32 einheit = tiefe == 32 ? (mitalpha ? 4 : 3) : (tiefe == 16 ? 2 : 1);
    const SInt64 zeilenbytes = tiefe == 32 ? SInt64(breite) * einheit : (tiefe == 16 ? SInt64(breite) * 2
                                                                                     : (SInt64(breite) * tiefe + 7) / 8);
    // A row without the padding that GWorld rows can have at their end.
    std::vector<UInt8> zeile(static_cast<std::size_t>(zeilenbytes));
    pv::bridges::GWorldLock sperre(gw);
    for (SInt32 y = 0; y < hoehe; ++y) {
        const UInt8* q = Zeilenanfang(gw, y);
        if (tiefe == 32) {
            const UInt8* a = mitalpha ? Zeilenanfang(alpha, y) : nullptr;
            for (SInt32 x = 0; x < breite; ++x) {
                UInt8* z = zeile.data() + std::size_t(x) * std::size_t(einheit);
                // Alpha is stored inverted as the first byte of the unit: 0 becomes 255. z then
                // points at the colour bytes, so the next line serves both unit sizes.
                if (mitalpha) *z++ = UInt8(255 - a[x]);
                z[0] = q[4 * x + 1], z[1] = q[4 * x + 2], z[2] = q[4 * x + 3];
            }
        } else {
            std::memcpy(zeile.data(), q, zeile.size());
        }
        if (!lauflaenge) {
            aus.b.insert(aus.b.end(), zeile.begin(), zeile.end());
            continue;
        }
        const SInt64 units = zeilenbytes / einheit;
        for (SInt64 u = 0; u < units;) {
            // Runs end with the row and hold at most 127 units, so control bytes stay at 126 or
            // less and no literal blocks are written. 300 equal bytes become runs of 127, 127 and
            // 46 with the control bytes 126, 126 and 45. A unit without an equal neighbour costs
            // one extra byte.
            SInt64 n = 1;
            while (u + n < units && n < 127 &&
                   std::memcmp(zeile.data() + u * einheit, zeile.data() + (u + n) * einheit, std::size_t(einheit)) == 0)
                ++n;
            aus.u8(UInt32(n - 1));
            aus.b.insert(aus.b.end(), zeile.begin() + long(u * einheit), zeile.begin() + long((u + 1) * einheit));
            u += n;
        }
    }
    // Counts the coded rows only, without header and palette, as the reader adds it to the start
    // of the pixels. 1000 is stored as 00 00 03 E8.
    const UInt32 d = UInt32(aus.b.size() - anfang);
    for (int i = 0; i < 4; ++i) aus.b[groessenfeld + std::size_t(i)] = UInt8(d >> (24 - 8 * i));
}

}  // namespace

bool Electricimageeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, bool einzelbild,
                            const FSSpec& ziel, SInt32 modus, Prozentdialogrec* prozent) {
    // The file holds the bounds as signed 16-bit numbers, hence the limit of 32767.
    if (!bild || !quelle || breite < 1 || hoehe < 1 || breite > 32767 || hoehe > 32767) return false;
    const bool lauflaenge = pv::prefs::Settings().Saveelectricimagekind != 0;
    const Filmframeeintrag* frames =
        bild->Filmframes ? reinterpret_cast<const Filmframeeintrag*>(*bild->Filmframes) : nullptr;
    // The number of records that fit in the handle limits the stored frame count, so the loop
    // can't run past the list.
    const SInt32 platz = frames ? SInt32(GetHandleSize(bild->Filmframes) / Size(sizeof(Filmframeeintrag))) : 0;
    // Ends at 2047 because the reader refuses larger counts.
    const SInt32 gezaehlt =
        Filmworkslikegif(bild->Filmtyp) && !einzelbild && frames ? std::clamp(bild->Filmframeanzahl, 1, std::min(platz, 2047)) : 1;
    // The frames written after the first: those with pixels inside their
    // bounds. The header counts exactly these.
    std::vector<SInt32> weitere;
    std::vector<PrvLongRect> grenzen;
    // Starts at 1, since the first frame is written from quelle.
    for (SInt32 k = 1; k < gezaehlt; ++k) {
        const Filmframeeintrag& f = frames[k];
        if (!f.Framegworld) continue;
        SInt32 fb = 0, fh = 0;
        PrvGetGWorldSize(f.Framegworld, &fb, &fh);
        // Bounds wider or higher than the frame's pixels are trimmed, so Eirahmen doesn't read
        // past them: a frame 100 wide with 80 columns of pixels is written 80 wide.
        PrvLongRect r = f.Framerect;
        r.right = r.left + std::min(fb, r.right - r.left);
        r.bottom = r.top + std::min(fh, r.bottom - r.top);
        if (r.right <= r.left || r.bottom <= r.top) continue;
        weitere.push_back(k);
        grenzen.push_back(r);
    }
    // Has to be settled before the header is written, as the file is written from front to back.
    const SInt32 anzahl = 1 + SInt32(weitere.size());
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, kEicreator, kEicode, datei, false, modus)) return false;
    Eiausgabe kopf;
    kopf.u16(5);
    kopf.u32(UInt32(anzahl));
    bool ok = Blockschreiben(datei, SInt32(kopf.b.size()), kopf.b.data(), modus);
    // An alpha channel is used only at 8 bits, because Eirahmen reads one byte per pixel from it.
    // It goes with the first frame alone.
    GWorldPtr alpha = bild->Alphagworld && PrvGetPixelDepth(bild->Alphagworld) == 8 ? bild->Alphagworld : nullptr;
    for (SInt32 k = 0; ok && k < anzahl; ++k) {
        // A new buffer for each frame, so only one coded frame is in memory at a time.
        Eiausgabe aus;
        if (k == 0) {
            PrvLongRect r{0, 0, breite, hoehe};
            Eirahmen(aus, quelle, r, bild->Bildpalette, alpha, lauflaenge);
        } else {
            // weitere and grenzen run in parallel and start with the second frame, hence k - 1.
            // Frames without a palette of their own use the image's.
            const Filmframeeintrag& f = frames[weitere[std::size_t(k - 1)]];
            Eirahmen(aus, f.Framegworld, grenzen[std::size_t(k - 1)], f.Framepalette ? f.Framepalette : bild->Bildpalette,
                     nullptr, lauflaenge);
        }
        // The block length is a signed 32-bit number; a larger frame ends the writing as a
        // failure.
        if (aus.b.size() > 0x7FFFFFFF) ok = false;
        if (ok) ok = Blockschreiben(datei, SInt32(aus.b.size()), aus.b.data(), modus);
    }
    (void)prozent;
    // An error on closing counts as a failed save too. After a failed write the file goes to
    // AbandonFile instead.
    if (ok) return Dateischliessen(datei) == noErr;
    pv::io::AbandonFile(datei);
    return false;
}
