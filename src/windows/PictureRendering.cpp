// Rendering pictures into image records: the analysis of the picture gives
// size, depth, palette and resolution, the picture is drawn by the QuickDraw
// player into a new buffer, and an alpha channel and a colour profile found
// in it stay with the image.

#include "windows/PictureRendering.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvLongRect.h"
#include "bridges/PrvProfileFiles.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/NewImage.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Strings.h"
#include "foundation/WholePicture.h"
#include "platform/bytes/ByteReader.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "prefs/SettingsSnapshot.h"
#include "processing/AlphaChannel.h"
#include "processing/PictAnalysis.h"
#include "processing/PictureSize.h"
#include "tools/Selection.h"
#include "records/Bildrec.h"
#include "windows/ImageScrolling.h"
#include "windows/NewImage.h"

namespace {
// Numbers of program strings: 94 and 95 are progress titles, 66 and 67 are endings added to the
// format name.
constexpr SInt16 kStranalysieren = 94;
constexpr SInt16 kStrzeichnen = 95;
constexpr SInt16 kStrohnetyp = 66;
constexpr SInt16 kStrmittyp = 67;
constexpr SInt16 kMeldungquicktimebild = 190;
constexpr SInt16 kMeldungbildbeschaedigt = 122;  // list 400: damaged, only what could be read is shown
constexpr OSType kPictureRenderingVierleerzeichen = FourCC("    ");
// Length of the file header in front of the picture data; F_pictauspacken tries this offset before
// offset 0.
constexpr SInt32 kPictkopf = 512;
}  // namespace

namespace {

// Draws the picture scaled into 0, 0, breite, hoehe of the buffer.
void Zeichnen(Handle picture, GWorldPtr ziel, SInt32 breite, SInt32 hoehe) {
    // The pixel map stays locked and the buffer stays the current port for the whole drawing; the
    // caller's port comes back before the unlock.
    PixMapHandle pm = GetGWorldPixMap(ziel);
    LockPixels(pm);
    GWorldRetten();
    SetGWorld(ziel, nullptr);
    // Rect coordinates are 16 bits wide, which is why Glaettungsfaktor keeps the enlarged sides at
    // 32000 or less.
    const Rect rahmen{0, 0, short(hoehe), short(breite)};
    ClipRect(&rahmen);
    // A picture need not paint its whole frame, so the buffer is erased first; otherwise unpainted
    // places would keep whatever the memory held.
    EraseRect(&rahmen);
    DrawPicture(PicHandle(picture), &rahmen);
    GWorldRestaurieren();
    UnlockPixels(pm);
}

// How many times larger a smoothed picture is drawn: 4, less where the
// larger drawing would pass 16 million pixels or the coordinate range.
constexpr SInt32 kGlaettunghoechstens = 4;
// 2^24 is 16,777,216 pixels, about 64 MB at four bytes each.
constexpr SInt64 kGlaettungpixel = SInt64(1) << 24;
SInt32 Glaettungsfaktor(SInt32 breite, SInt32 hoehe) {
    // Starts at the largest factor and steps down until area and both sides fit. 1000 x 800 keeps
    // 4 (12.8 million pixels); 2000 x 1500 would need 48 million at 4 and 27 million at 3, so it
    // gets 2 (12 million). The area is multiplied in 64 bits because a 32-bit product could
    // overflow. At 1 the loop ends whatever the size, and the caller draws without smoothing.
    SInt32 k = kGlaettunghoechstens;
    while (k > 1 && (SInt64(breite) * k * SInt64(hoehe) * k > kGlaettungpixel || breite * k > 32000 ||
                     hoehe * k > 32000))
        --k;
    return k;
}

// Draws the picture `faktor` times larger into a buffer of its own and
// averages each faktor x faktor block into one pixel of the 32-bit target
// (all four bytes). False when the larger buffer cannot be had.
bool Geglaettetzeichnen(Handle picture, GWorldPtr ziel, SInt32 breite, SInt32 hoehe, SInt32 faktor) {
    GWorldPtr gross = nullptr;
    // This is the one failure, and it comes before the target is touched, so the caller can still
    // draw into it directly.
    if (PrvNewGWorld(&gross, breite * faktor, hoehe * faktor, 32, nullptr) != noErr || !gross) return false;
    Zeichnen(picture, gross, breite * faktor, hoehe * faktor);
    {
        // The locks live in a block of their own: both buffers stay locked while raw pointers into
        // them are used, and the large one is unlocked again before it is disposed of.
        pv::bridges::GWorldLock a(gross), b(ziel);
        const auto* quelle = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gross));
        auto* nach = reinterpret_cast<UInt8*>(PrvGetBaseAddr(ziel));
        // Row lengths are asked of each buffer, since a row may be padded beyond width times 4.
        const std::size_t qz = std::size_t(PrvGetRowBytes(gross)), zz = std::size_t(PrvGetRowBytes(ziel));
        const unsigned n = unsigned(faktor * faktor);
        for (SInt32 y = 0; y < hoehe; ++y)
            for (SInt32 x = 0; x < breite; ++x) {
                unsigned summe[4] = {0, 0, 0, 0};
                for (SInt32 j = 0; j < faktor; ++j) {
                    // Start of row j of the block belonging to pixel x, y. With factor 4, pixel x
                    // = 2, y = 1 reads large rows 4 to 7, each from byte 32 on.
                    const UInt8* p = quelle + std::size_t(y * faktor + j) * qz + std::size_t(x) * faktor * 4;
                    for (SInt32 i = 0; i < faktor; ++i, p += 4)
                        for (int c = 0; c < 4; ++c) summe[c] += p[c];
                }
                UInt8* z = nach + std::size_t(y) * zz + std::size_t(x) * 4;
                // Adding half the sample count rounds to the nearest value: 16 samples with the
                // sum 1000 give (1000 + 8) / 16 = 63. Byte 0 is averaged like the colours, so
                // alpha values found there get graded edges too.
                for (int c = 0; c < 4; ++c) z[c] = UInt8((summe[c] + n / 2) / n);
            }
    }
    PrvDisposeGWorld(&gross);
    return true;
}

}  // namespace

bool Pictpruefen(const UInt8* daten, SInt32 laenge, SInt32 offset, OSType dateityp) {
    // Size word, frame and version word take 12 bytes; the test asks for more than 14 after the
    // offset. The sum is made in 64 bits so that a large offset cannot overflow it.
    if (!daten || offset < 0 || SInt64(offset) + 14 >= laenge) return false;
    pv::bytes::ByteReader r(daten + offset, std::size_t(laenge - offset));
    const SInt16 groesse = r.s16be();
    Rect rahmen;
    rahmen.top = r.s16be();
    rahmen.left = r.s16be();
    rahmen.bottom = r.s16be();
    rahmen.right = r.s16be();
    const UInt16 kennung = r.u16be();
    if (!r.ok()) return false;
    // Version opcode 0x11 with version number 1. Only here is the size word compared: a 2560-byte
    // file with the picture at 512 must say 2048. Version 2 pictures may be larger than the word
    // can tell, so theirs is ignored.
    if (kennung == 0x1101) {
        if (groesse != laenge - offset) return false;
    } else if (kennung != 0x0011 && dateityp != FourCC("PICT")) {
        // With the file type PICT an unknown version word is let through, and the frame alone
        // decides.
        return false;
    }
    // An empty frame is refused, which also sorts out a header of zero bytes read at offset 0: all
    // its coordinates are 0.
    return rahmen.top < rahmen.bottom && rahmen.left < rahmen.right && rahmen.top >= 0 && rahmen.left >= 0;
}

// Runs in fixed stages: analysis, choice of size and depth, colour table and buffer, drawing,
// alpha, profile and, with `fertig`, the document. A false result can leave a colour table or
// buffer in `bild`, so the caller must release the record's parts, as Picteinfuegenanxy does.
bool Picthdlauspacken(Bildrec* bild, const Bildrec* quelle, Handle picture, SInt32 datengroesse, bool fertig,
                      const Str255& titel, OSType dateityp, const Str255& endung, bool hatdatei,
                      bool fortschritttexte, bool fragen, bool* komprimiert, const FSSpec& datei, SInt32 breiteneu,
                      SInt32 hoeheneu, SInt32 art, Prozentdialogrec* prozent, bool fenster, bool* gefragt,
                      Vektorwahlrec* optionen) {
    // A handle whose master pointer is nil, such as a purged one, is refused along with a nil
    // handle.
    if (!bild || !picture || !*picture) return false;
    const SInt8 handlezustand = HGetState(picture);
    HLock(picture);
    Initfuerneuesbild(bild);
    Zaehler_starten(bild);
    if (fortschritttexte) Infotitelausgebennr(prozent, kStranalysieren);

    SInt32 breite = 0, hoehe = 0, tiefe = 0, codec = 0, qualitaet = 0, profillaenge = 0;
    double hres = 72, vres = 72;
    bool gepackt = false, alpha = false;
    Ptr profil = nullptr;
    // Every return from here on goes through this: it gives the picture handle its earlier lock
    // state, stops the counter and frees the profile data. It captures by reference, so it sees
    // the profile pointer that Pictanalysieren fills in later.
    auto ende = [&](bool ergebnis) {
        HSetState(picture, handlezustand);
        Zaehler_stoppen(bild);
        if (profil) DisposePtr(profil);
        return ergebnis;
    };
    if (!Pictanalysieren(bild, picture, breite, hoehe, tiefe, bild->Bildpalette, hres, vres, codec, qualitaet, gepackt,
                         alpha, profil, profillaenge, 0))
        return ende(false);
    if (komprimiert) *komprimiert = gepackt;
    // Each side is replaced on its own and proportions are not kept: an analysed 400 x 300 with a
    // new width of 200 and height 0 becomes 200 x 300.
    if (breiteneu) breite = breiteneu;
    if (hoeheneu) hoehe = hoeheneu;
    // One-bit QuickDraw images have white at index 0 and black at index 1. A palette with black
    // first is turned round before the colour table is made from it.
    if (tiefe == 1 && bild->Bildpalette[0].red == 0 && bild->Bildpalette[0].green == 0 &&
        bild->Bildpalette[0].blue == 0)
        std::swap(bild->Bildpalette[0], bild->Bildpalette[1]);

    bool abgebrochen = false;
    if (fragen) {
        // Takes the answer when the caller passed no `gefragt`. A cancel is only noted here; the
        // function returns after the source compression and the format name have been recorded.
        bool nichtgefragt = false;
        if (!Datenvariieren(breite, hoehe, hres, vres, tiefe, bild->Bildpalette, art != 0,
                            gefragt ? *gefragt : nichtgefragt, optionen))
            abgebrochen = true;
        if (gepackt) {
            bild->Quellcodectyp = OSType(codec);
            bild->Quelltiefe = SInt16(tiefe);
            bild->Quellqualitaet = qualitaet;
            // Scales the codec quality, 1023 at its top, to percent: 1023 gives 100, 768 gives 75.
            bild->Quellqualitaetprozent = SInt32(std::lround(qualitaet / 10.23));
            bild->Quellkompressiongueltig = true;
            bild->Quellcodec = 0;
            bild->Quellkompressionzusatz = false;
        }
    } else if (quelle) {
        // Without a question the picture takes the depth of the image it goes into. Up to 8 bits
        // the palette comes along, 2 entries for depth 1 and 256 for depth 8; the lower bound of 0
        // keeps a negative depth out of the shift.
        tiefe = quelle->Bildtiefe;
        if (tiefe <= 8) std::copy(quelle->Bildpalette, quelle->Bildpalette + (1 << std::max<SInt32>(tiefe, 0)),
                                  bild->Bildpalette);
    }
    if (fortschritttexte && !abgebrochen) Infotitelausgebennr(prozent, kStrzeichnen);
    bild->Formatname = Str255("PICT");
    if (abgebrochen) return ende(false);

    const Parameterrec& einstellungen = pv::prefs::Settings();
    // Comes after the question and after `quelle`, so the preference and the modes 3 and 4
    // override a depth taken from either.
    if (einstellungen.Openpictalways32bit != 0 || art == 3 || art == 4) tiefe = 32;
    // Other depths, 24 for example, become 32 before the palette, colour table and buffer are made
    // to match.
    if (tiefe != 1 && tiefe != 2 && tiefe != 4 && tiefe != 8 && tiefe != 16 && tiefe != 32) tiefe = 32;
    // The grey palette has to be set before PrvNewCTab below, which builds the colour table from
    // it.
    if (tiefe <= 8 && Istgraustufenpalette(bild->Bildpalette, SInt16(tiefe)))
        Graustufenpalettesetzen(bild->Bildpalette, SInt16(tiefe), true);

    // A frame no pixel buffer can hold is out of memory, as the buffer would be.
    SInt32 status = noErr;
    // The product is taken in 64 bits so that two large sides cannot wrap round and pass. Sides
    // below 1 are a parameter error, sizes too large a memory error; both end in the same alert as
    // a failed buffer.
    if (breite < 1 || hoehe < 1 || breite > pv::graphics::kMaxImageSide || hoehe > pv::graphics::kMaxImageSide ||
        SInt64(breite) * hoehe > pv::graphics::MaxImagePixels())
        status = breite < 1 || hoehe < 1 ? paramErr : memFullErr;
    // The colour table comes first because the buffer is created with it. `status` carries the
    // first failure past the remaining steps.
    if (status == noErr) status = PrvNewCTab(bild->Bildpalette, &bild->Bildfarbtabelle, SInt16(tiefe));
    if (status == noErr)
        status = PrvNewGWorld(&bild->Bildgworld, breite, hoehe, SInt16(tiefe), bild->Bildfarbtabelle);
    if (status != noErr) {
        Systemalrtausfuehren(SInt16(status), Str255(), art);
        return ende(false);
    }
    // Size, depth and resolution enter the record only once the buffer they describe exists.
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = tiefe;
    bild->Aufloesungx = hres;
    bild->Aufloesungy = vres;

    // Drawn by the QuickDraw player; with smoothing allowed a 32-bit picture
    // is drawn larger and averaged down (shapes and text come out
    // anti-aliased, bitmaps drawn smaller than they are averaged instead of
    // sampled; a bitmap drawn at its own size keeps its pixels).
    const SInt32 faktor =
        einstellungen.Openallowpictsmoothing != 0 && tiefe == 32 ? Glaettungsfaktor(breite, hoehe) : 1;
    // When the larger buffer cannot be had, the picture is drawn at its own size: smoothing is
    // lost, not the picture.
    if (faktor <= 1 || !Geglaettetzeichnen(picture, bild->Bildgworld, breite, hoehe, faktor))
        Zeichnen(picture, bild->Bildgworld, breite, hoehe);

    // Alpha values sit in byte 0 of the drawn 32-bit pixels, so this can run only after the
    // drawing, and smaller depths have no such byte.
    if (alpha && tiefe == 32)
        Alphakanalausbyte0(bild->Bildgworld, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, art, true);

    // A profile that cannot be saved does not fail the image; it just stays without an active
    // profile.
    if (profil && profillaenge > 0) {
        bild->Farbprofilspec.name = Str63();
        if (PrvSaveProfileData(profil, profillaenge, bild->Farbprofilspec) == noErr) bild->Farbprofilaktiv = true;
    }
    // Without `fertig` the format name is plain "PICT" here, and naming the record is left to the
    // caller.
    if (!fertig) return ende(true);

    bool datei_da = false;
    // With an ending the format name gets it, and the file counts as present only if the caller
    // says so and it has a name. Without one, a program string is added: 66 when the type is four
    // blanks, 67 otherwise.
    if (!endung.empty()) {
        bild->Formatname.append(endung);
        datei_da = hatdatei && !datei.name.empty();
        if (!datei.name.empty() &&
            PrvGetLongName(datei, bild->Unicodename, bild->Unicodenamevorhanden, nullptr) != noErr)
            bild->Unicodenamevorhanden = 0;
    } else {
        Str255 zusatz;
        Stringholen(dateityp == kPictureRenderingVierleerzeichen ? kStrohnetyp : kStrmittyp, zusatz);
        bild->Formatname.append(zusatz);
    }
    bild->Formatcode = FourCC("PICT");
    bild->Dateispec.name = Str63(titel.view());
    bild->Dateityp = dateityp;
    const bool ergebnis = Neuesbild(bild, fenster, datengroesse, datei_da, false, 0, 0, art, true, false);
    return ende(ergebnis);
}

Boolean F_pictauspacken(Bildrec* bild, Ptr& puffer, SInt32& laenge, OSType dateityp, bool& merker, bool photocdpruefen,
                        const FSSpec& datei, SInt32 art, SInt32 modus, Prozentdialogrec* prozent, bool fenster,
                        bool& abgebrochen, Ladeoptionen* optionen) {
    (void)photocdpruefen;
    (void)art;
    (void)fenster;
    (void)optionen;
    if (!bild || !puffer || laenge <= 0) return false;
    Str255 endung;
    Endunguppercaseholen(Str255(datei.name.view()), endung);
    const std::string_view e = endung.view();
    // Either the file type or the ending must say PICT; the ending is compared in upper case.
    if (dateityp != FourCC("PICT") && e != "PICT" && e != "PCT") return false;
    const auto* daten = reinterpret_cast<const UInt8*>(puffer);
    // Reached only by files typed PICT: one named JPG whose first byte is 0xFF, as JPEG data
    // begins, is declined in spite of its type.
    if (e == "JPG" && daten[0] == 0xFF) return false;
    SInt32 start = -1;
    // The place after the header is tried first, then the start of the data for files without one.
    // If neither fits, the function declines without an alert.
    if (Pictpruefen(daten, laenge, kPictkopf, dateityp))
        start = kPictkopf;
    else if (Pictpruefen(daten, laenge, 0, dateityp))
        start = 0;
    if (start < 0) return false;
    const bool qktn = laenge >= 4 && std::memcmp(daten, "qktn", 4) == 0;

    // The renderer works on a handle, so the data after the header is copied into one: 10,000
    // bytes with a header make a handle of 9488. The caller's buffer stays unchanged, and the copy
    // is freed below whether rendering worked or not.
    Handle picture = NewHandle(laenge - start);
    if (!picture) {
        Systemalrtausfuehren(memFullErr, Str255(datei.name.view()), modus);
        return false;
    }
    std::memcpy(*picture, daten + start, std::size_t(laenge - start));
    // The open routine names the record and makes it a document.
    const bool ok = Picthdlauspacken(bild, nullptr, picture, laenge, false, Str255(), kPictureRenderingVierleerzeichen,
                                     Str255(), false, true, true, &merker, datei, 0, 0, modus, prozent, fenster,
                                     &abgebrochen, nullptr);
    DisposeHandle(picture);
    // Data beginning with "qktn" that failed, or came out only one bit deep, is marked as
    // cancelled and reported with message 190. The return value is still `ok`, so a one-bit result
    // returns true with `abgebrochen` set.
    if ((!ok || bild->Bildtiefe == 1) && qktn) {
        abgebrochen = true;
        ALRTOK(kMeldungquicktimebild, Str255(datei.name.view()), Str255(), modus);
    }
    // A picture that breaks off, or whose pixel data does not decode, is
    // shown as far as it went, and the user is told.
    if (ok && pv::qd::LastPictureDamaged()) ALRTOK(kMeldungbildbeschaedigt, Str255(datei.name.view()), Str255(), modus);
    else if (ok && !abgebrochen) pv::reading::NoteWholePicture();  // drawn to its end opcode
    // Picthdlauspacken was called without `fertig` and stopped before setting the format code and
    // the name's ending, so both are added here.
    if (ok) {
        bild->Formatcode = FourCC("PICT");
        Str255 zusatz;
        Stringholen(kStrmittyp, zusatz);
        bild->Formatname.append(zusatz);
    }
    return ok;
}

// The picture is rendered into a temporary record and its buffers are then handed over, so `ziel`
// keeps its present selection when rendering fails.
void Picteinfuegenanxy(Bildrec* ziel, Handle picture, RgnHandle region, Point punkt, SInt32 breite, SInt32 hoehe) {
    if (!ziel || !picture) return;
    Bildrec* temp = nullptr;
    Initbildptr(temp);
    if (!temp) return;
    bool komprimiert = false, gefragt = false;
    const SInt8 zustand = HGetState(picture);
    // `ziel` goes in as the source, so depth and palette follow it; no question is asked, no
    // progress is shown and no document is made.
    const bool ok = Picthdlauspacken(temp, ziel, picture, SInt32(GetHandleSize(picture)), false, Str255(),
                                     FourCC("PICT"), Str255(), false, false, false, &komprimiert, FSSpec{}, breite,
                                     hoehe, 0, nullptr, false, &gefragt, nullptr);
    HSetState(picture, zustand);
    if (ok && temp->Bildgworld) {
        if (temp->Alphagworld) {
            // The temporary image can be 32 bits deep with alpha although the target is not, when
            // the preference forces 32 bits. Such a target has no use for the alpha, so it is
            // dropped before the handover.
            if (ziel->Bildtiefe < 32)
                PrvDisposeGWorld(&temp->Alphagworld);
            else if (!ziel->Alphagworld)
                Alphakanalweghinzu(ziel);
        }
        // The rendered pixels become the floating selection.
        PrvDisposeGWorld(&ziel->Markierungsgworld);
        PrvDisposeGWorld(&ziel->Markierungsmaske);
        // The old selection's buffers are gone by now; these two change owner from the temporary
        // record to `ziel`.
        ziel->Markierungsgworld = temp->Bildgworld;
        ziel->Markierungsmaske = temp->Alphagworld;
        // Cleared so that the cleanup at the end does not dispose of buffers the selection now
        // uses.
        temp->Bildgworld = nullptr;
        temp->Alphagworld = nullptr;

        // The point: global, then the window's, then image pixels.
        if (ziel->Bildfenster) {
            // GlobalToLocal converts for the current port, so the window's port is set for the
            // call and the earlier one restored. Without a window the point is used as it came.
            GWorldRetten();
            SetPortWindowPort(ziel->Bildfenster);
            GlobalToLocal(&punkt);
            GWorldRestaurieren();
        }
        SInt32 x = 0, y = 0;
        Punktingrafikumrechnenxy(ziel, punkt, x, y);
        SInt32 w = 0, h = 0;
        PrvGetGWorldSize(ziel->Markierungsgworld, &w, &h);
        if (ziel->Markierungsregion) DisposeRgn(ziel->Markierungsregion);
        ziel->Markierungsregion = NewRgn();
        ziel->Werkzeugcode = 3;
        // The rectangle starts at 0, 0 like the region, and only the rectangle is moved to its
        // place afterwards.
        PrvSetLongRect(&ziel->Markierungsrect, 0, 0, w, h);
        if (ziel->Markierungsregion) {
            if (region) {
                CopyRgn(region, ziel->Markierungsregion);
                ziel->Markierungrechteckig = false;
            } else {
                // Region coordinates are 16 bits wide, so larger sides are cut to 32767; the long
                // rectangle keeps the full size.
                SetRectRgn(ziel->Markierungsregion, 0, 0, short(std::min<SInt32>(w, 32767)),
                           short(std::min<SInt32>(h, 32767)));
                ziel->Markierungrechteckig = true;
            }
        }
        // A 200 x 100 picture placed at x = 30, y = 40 gets the rectangle 30, 40 to 230, 140,
        // while its region stays at 0, 0 to 200, 100.
        PrvOffsetLongRect(&ziel->Markierungsrect, x, y);
        ziel->Markierungvorhanden = 1;
        ziel->Markierungverschoben = false;
        if (ziel->Bildfenster) {
            Rect r;
            Zielrechteckbestimmen(ziel, ziel->Markierungsrect.left, ziel->Markierungsrect.top,
                                  ziel->Markierungsrect.right, ziel->Markierungsrect.bottom, &r);
            // Marks just the selection's area for redrawing at the next update.
            Prvinvalwindowrect(ziel->Bildfenster, r);
        }
    }
    // Runs after a failure too. After a handover both buffer pointers are nil, and the colour
    // tables and the record itself are what is left to free.
    PrvDisposeGWorld(&temp->Bildgworld);
    PrvDisposeGWorld(&temp->Alphagworld);
    PrvDisposeCTab(&temp->Alphafarbtabelle);
    PrvDisposeCTab(&temp->Bildfarbtabelle);
    Disposebildptr(temp);
}
