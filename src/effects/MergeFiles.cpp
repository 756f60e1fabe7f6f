/*
 * Builds images out of pixels that already exist. Duplicating copies one buffer and its palette
 * into a fresh record, under a name made from the source's and what the user types. Merging loads
 * one file after another, adds the bytes into 32-bit sums and divides by the number of images
 * added, then opens the result or saves it for the batch. The cyclic shift swaps a caller's buffer
 * for a moved copy. Pixel rows are reached through one address helper, which is used while the
 * buffer is locked.
 */
#include "effects/MergeFiles.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvNames.h"
#include "fileio/FolderLists.h"
#include "fileio/FormatCodes.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/FileNames.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/NewImage.h"
#include "foundation/Offscreen.h"
#include "foundation/UpperCalls.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "prefs/FolderChoosers.h"
#include "prefs/SettingsRecords.h"
#include "processing/DepthChange.h"
#include "records/Bildrec.h"
#include "records/Globals.h"
#include "records/LoadOptions.h"
#include "windows/WindowTitles.h"

namespace {

constexpr SInt16 kDuplizierenname = 5;
constexpr SInt16 kDuplizierenneuername = 6;
constexpr SInt16 kDuplizierenvorsatz = 877;
constexpr SInt16 kDuplizierennachsatz = 878;
constexpr SInt16 kMergeordnerfrage = 1032;
constexpr SInt16 kMergedateiname = 2;
// Longest typed name that goes into the file spec itself; a longer one is carried by the Unicode
// name.
constexpr std::size_t kKurzname = 31;

// Steps by the buffer's own row bytes, since rows can be padded beyond their pixels. The product
// is formed in size_t so that a large buffer does not overflow 32 bits. The pointer holds only
// while the caller keeps the buffer locked.
const UInt8* Zeile(GWorldPtr gw, SInt32 y) {
    return reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw)) + std::size_t(y) * std::size_t(PrvGetRowBytes(gw));
}

// Copies the whole of `von` into `nach` (same size and depth), row by row.
void Zeilenkopieren(GWorldPtr von, GWorldPtr nach, SInt32 hoehe) {
    pv::bridges::GWorldLock a(von), b(nach);
    // Equal size and depth do not promise equal padding; the smaller stride still covers a row's
    // pixels and overruns neither buffer.
    const std::size_t n = std::min<std::size_t>(PrvGetRowBytes(von), PrvGetRowBytes(nach));
    for (SInt32 y = 0; y < hoehe; ++y)
        std::memcpy(const_cast<UInt8*>(Zeile(nach, y)), Zeile(von, y), n);
}

// The name the image shows, in UTF-8: its long name when its file exists,
// else the window's whole name (a Unicode name, or the name a stand-in FSSpec
// name stands for, or the FSSpec name).
std::string Bildname(Bildrec* bild) {
    if (bild->Dateivorhanden) {
        HFSUniStr255 lang{};
        SInt32 vorhanden = 0;
        Str255 puffer;
        // The length is capped at 255 because that is all the unicode array holds. A failed lookup
        // or an empty long name falls through to the window's name, just as a missing file does.
        if (PrvGetLongName(bild->Dateispec, lang, vorhanden, puffer) == noErr && vorhanden && lang.length > 0)
            return pv::text::Utf16ToUtf8(
                std::u16string_view(reinterpret_cast<const char16_t*>(lang.unicode), std::min<std::size_t>(lang.length, 255)));
    }
    return Bildanzeigename(bild);
}

// Adds a 32-bit (four bytes) or 8-bit (the value to all four) image to the sums.
void Aufsummieren(GWorldPtr gw, SInt32 breite, SInt32 hoehe, UInt32* summen) {
    // The sums lie packed, four per pixel without row padding: at width 100 the pixel x 3, y 2
    // starts at element (2 * 100 + 3) * 4 = 812. A 32-bit sum has room for over 16 million images
    // of bytes up to 255.
    pv::bridges::GWorldLock lock(gw);
    const SInt32 tiefe = PrvGetPixelDepth(gw);
    for (SInt32 y = 0; y < hoehe; ++y) {
        const UInt8* z = Zeile(gw, y);
        UInt32* s = summen + std::size_t(y) * std::size_t(breite) * 4;
        for (SInt32 x = 0; x < breite; ++x, s += 4) {
            if (tiefe == 32) {
                for (int k = 0; k < 4; ++k) s[k] += z[4 * x + k];
            } else {
                // The pixel byte itself is added, with no look at the palette: a byte of 200 adds
                // 200 to each of the four sums.
                for (int k = 0; k < 4; ++k) s[k] += z[x];
            }
        }
    }
}

}  // namespace

void Duplicateimage(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || !G_dialogposptr) return;
    SInt32& position = G_dialogposptr->pos[kDuplizierendialogposslot];
    DialogRef d = ModalZeichnen(kDuplizierendialogid, position);
    if (!d) return;
    // The names go in and out as UTF-8: the name line shows the name in its
    // own characters; the field holds Mac Roman, and what the user leaves of
    // its '?' stand-ins keeps the characters they stand for.
    const std::string name = Bildname(bild);
    SetDialogItemTextUtf8(d, kDuplizierenname, name);
    Str255 vorsatz, nachsatz;
    Stringholen(kDuplizierenvorsatz, vorsatz);
    Stringholen(kDuplizierennachsatz, nachsatz);
    // Kept after the field is filled, because the typed text is later compared with it to bring
    // back characters the Mac Roman field could not show.
    const std::string vorschlag =
        pv::text::MacRomanToUtf8(vorsatz.view()) + name + pv::text::MacRomanToUtf8(nachsatz.view());
    SetDialogItemTextUtf8(d, kDuplizierenneuername, vorschlag);
    Itemtextselektieren(d, kDuplizierenneuername);
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(d, item);
    } while (item != 1 && item != 2);
    Str255 neuername;
    // The field has to be read before the dialog is taken down, and is read on Cancel too; the
    // test for OK follows.
    Itemtextholen(d, kDuplizierenneuername, neuername);
    ModalLoeschen(d, position);
    if (item != 1) return;

    Bildrec* neu = nullptr;
    Initbildptr(neu);
    if (!neu) return;
    Initfuerneuesbild(neu);
    // The pixels of an indexed image are copied as they are, so the copy needs the same 256
    // entries for them to mean the same colours.
    std::copy(bild->Bildpalette, bild->Bildpalette + 256, neu->Bildpalette);
    neu->Bildbreite = bild->Bildbreite;
    neu->Bildhoehe = bild->Bildhoehe;
    neu->Bildtiefe = bild->Bildtiefe;
    // Gives the copy the source's volume and folder; the name in it is replaced in each of the
    // branches below.
    neu->Dateispec = bild->Dateispec;
    // The copy has no file of its own yet. With the flag off, Bildname takes the window's name
    // rather than asking the disk for a long one.
    neu->Dateivorhanden = false;
    neu->Aufloesungx = bild->Aufloesungx;
    neu->Aufloesungy = bild->Aufloesungy;
    neu->Farbprofilspec = bild->Farbprofilspec;
    neu->Farbprofilaktiv = bild->Farbprofilaktiv;
    const std::string neuutf8 = Getippternamen(vorschlag, neuername.str());
    bool romanisch = true;
    // Only the flag matters here; the converted text is dropped.
    pv::text::Utf8ToMacRoman(neuutf8, '?', &romanisch);
    if (!romanisch) {
        // Characters Mac Roman lacks: the long name carries the name, the
        // short one is the tick count.
        neu->Unicodenamevorhanden = 1;
        neu->Unicodename = Unicodenameaus(neuutf8);
        neu->Dateispec.name = Str63(std::to_string(TickCount()));
    } else if (std::size_t(neuername.length()) > kKurzname) {
        // Too long for a short file name: the long name carries it, the short
        // one is the tick count.
        neu->Unicodenamevorhanden = 1;
        // Reached from 32 characters on; a name of exactly 31 still takes the short branch below.
        PrvPStringToHFSUniStr(neuername, &neu->Unicodename, kCFStringEncodingMacRoman);
        neu->Dateispec.name = Str63(std::to_string(TickCount()));
    } else {
        neu->Dateispec.name = Str63(neuername.view());
    }
    const SInt32 status = Prvnewgworldandctab(&neu->Bildgworld, neu->Bildbreite, neu->Bildhoehe,
                                              SInt16(neu->Bildtiefe), neu->Bildpalette, &neu->Bildfarbtabelle);
    // The call can fail with one of its two results already made, so each is released if present,
    // and the record goes last because it holds both pointers.
    if (status != noErr || !neu->Bildgworld) {
        if (neu->Bildfarbtabelle) DisposeCTable(neu->Bildfarbtabelle);
        if (neu->Bildgworld) PrvDisposeGWorld(&neu->Bildgworld);
        Disposebildptr(neu);
        return;
    }
    Zeilenkopieren(bild->Bildgworld, neu->Bildgworld, neu->Bildhoehe);
    pv::services::Neuesbild(neu, true, 0, false, false, 0, 0, kOeffnenmodusnormal, false, false);
}

bool Mergefilesintoimage(Dateinamenrec* liste, SInt32 maximal, const FSSpec& ziel, SInt16 format) {
    // A null list means the menu command. The flag is taken now because liste is pointed at the
    // global list further down.
    const bool menue = liste == nullptr;
    if (menue) {
        SInt16 volume = 0;
        SInt32 ordnerid = 0;
        Str255 ordnername;
        if (!Pfadholen(volume, ordnerid, ordnername, nullptr, kMergeordnerfrage)) return false;
        // The previous global list is released before the folder is read into the same globals.
        Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
        FSSpec ordner;
        ordner.vRefNum = volume;
        ordner.parID = ordnerid;
        SInt32 ordnerzaehler = 0;
        if (!Direinlesen(ordner, false, 0, 0, 0, false, -1, true, ordnerzaehler) || G_dateianz < 0) return false;
        liste = G_anfdateiptr;
    }

    DialogRef fortschritt = Dialogzeichnen(kMergefortschrittdialogid);
    SInt32 breite = 0, hoehe = 0, n = 0;
    std::unique_ptr<UInt32[]> summen;
    bool ohnespeicher = false;
    // The limit counts images added, not entries visited: with maximal 3 and an unreadable second
    // file, the fourth entry is still tried.
    for (Dateinamenrec* e = liste; e && !ohnespeicher && (maximal == 0 || n < maximal); e = e->Naechster) {
        if (fortschritt) {
            ItemTextSetzen(fortschritt, kMergedateiname, Str255(e->Datei.name));
            DrawDialog(fortschritt);
        }
        Bildrec* bild = nullptr;
        if (!pv::services::Bildladen(1, bild, true, e->Datei, false, kOeffnenmodusbatch, false, false, 0, 0, false,
                                     nullptr, nullptr) ||
            !bild) {
            // A failed load can leave a partly built record behind, which has to go before the
            // next entry. The entry is not counted.
            if (bild) pv::services::Fensterinhaltloeschen(bild);
            continue;
        }
        if (bild->Bildtiefe < 32) Pixmapnach32bit(bild, false, 0, 1);
        // The first image that loads fixes the size for the whole run, so the order of the list
        // decides which files fit.
        if (!summen) {
            breite = bild->Bildbreite;
            hoehe = bild->Bildhoehe;
            const std::size_t anzahl = std::size_t(breite) * std::size_t(hoehe) * 4;
            // The trailing parentheses zero the sums. At 16 bytes per pixel a 1000 by 1000 image
            // needs 16,000,000 bytes, so failure is caught as null instead of an exception. A
            // first image without positive sides also leaves it null and ends the loop.
            if (breite > 0 && hoehe > 0) summen.reset(new (std::nothrow) UInt32[anzahl]());
            if (!summen) {
                Systemalrtausfuehren(memFullErr, Str255(e->Datei.name), menue ? 0 : 1);
                ohnespeicher = true;
            }
        }
        // The sums are indexed with the first image's width and height, so another size would land
        // in the wrong pixels or outside the array.
        if (summen && bild->Bildgworld && bild->Bildbreite == breite && bild->Bildhoehe == hoehe &&
            (bild->Bildtiefe == 32 || bild->Bildtiefe == 8)) {
            Aufsummieren(bild->Bildgworld, breite, hoehe, summen.get());
            ++n;
        }
        // Done for images that did not fit as well, so loaded images do not pile up over a long
        // list.
        pv::services::Fensterinhaltloeschen(bild);
    }
    if (fortschritt) Dialogloeschen(fortschritt);
    if (!menue) Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
    // Also keeps the division by n below from dividing by zero.
    if (n == 0) return false;

    Bildrec* neu = nullptr;
    Initbildptr(neu);
    if (!neu) return false;
    Initfuerneuesbild(neu);
    neu->Bildbreite = breite;
    neu->Bildhoehe = hoehe;
    neu->Bildtiefe = 32;
    neu->Dateispec.name = Str63();
    const SInt32 status = Prvnewgworldandctab(&neu->Bildgworld, breite, hoehe, 32, neu->Bildpalette,
                                              &neu->Bildfarbtabelle);
    if (status != noErr || !neu->Bildgworld) {
        Systemalrtausfuehren(SInt16(status != noErr ? status : memFullErr), Str255(), menue ? 0 : 1);
        if (neu->Bildfarbtabelle) DisposeCTable(neu->Bildfarbtabelle);
        if (neu->Bildgworld) PrvDisposeGWorld(&neu->Bildgworld);
        Disposebildptr(neu);
        return false;
    }
    {
        pv::bridges::GWorldLock lock(neu->Bildgworld);
        for (SInt32 y = 0; y < hoehe; ++y) {
            UInt8* z = const_cast<UInt8*>(Zeile(neu->Bildgworld, y));
            const UInt32* s = summen.get() + std::size_t(y) * std::size_t(breite) * 4;
            // Whole-number division drops the fraction: 200, 201 and 201 add up to 602, and 602 /
            // 3 gives 200. All four bytes of a pixel are averaged alike.
            for (SInt32 i = 0; i < breite * 4; ++i) z[i] = UInt8(std::min<UInt32>(s[i] / UInt32(n), 255));
        }
    }
    // The sums take four times the space of the 32-bit pixels, so they are given up before the
    // image is opened.
    summen.reset();
    if (menue) {
        if (!pv::services::Neuesbild(neu, true, 0, false, false, 0, 0, kOeffnenmodusnormal, false, false) || !neu)
            return false;
        pv::services::Bildgeaendert(neu, true, true, false, false);
        return true;
    }
    if (!pv::services::Neuesbild(neu, false, 0, false, false, 0, 0, kOeffnenmodusbatch, false, false) || !neu)
        return false;
    // Stays false unless the format could be set, the save settings exist and the save itself
    // succeeds.
    bool ok = false;
    if (Speicherformatinaktbildsetzen(neu, format) && G_saveprefsptr) {
        HFSUniStr255 uniname{};
        SInt32 uniflag = 0;
        ok = pv::services::Bildspeichern(neu, ziel, uniname, uniflag, false, true, false, false, 1, false,
                                         *G_saveprefsptr);
    }
    // The batch result is closed whether or not it was saved; the file is the only thing meant to
    // remain.
    pv::services::Fensterinhaltloeschen(neu);
    return ok;
}

void Gworldzyklischverschieben(SInt16 richtung, GWorldPtr& puffer, CTabHandle tabelle) {
    if (!puffer) return;
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(puffer, &breite, &hoehe);
    const SInt32 tiefe = PrvGetPixelDepth(puffer);
    GWorldPtr neu = nullptr;
    // On failure the caller keeps its old buffer, unshifted and still valid.
    if (PrvNewGWorld(&neu, breite, hoehe, SInt16(tiefe), tabelle) != noErr || !neu) return;
    {
        pv::bridges::GWorldLock a(puffer), b(neu);
        // Bits rounded up to whole bytes: 10 pixels at depth 1 take (10 + 7) / 8 = 2 bytes.
        const std::size_t zeile = (std::size_t(breite) * std::size_t(tiefe) + 7) / 8;
        // Whole rows move as they are; a column shift moves the pixels of
        // each row, which at depths below 8 means bits.
        auto bitlesen = [&](const UInt8* z, SInt32 x) {
            if (tiefe >= 8) return UInt32(0);
            const SInt32 bit = x * tiefe;
            // The leftmost pixel sits in the highest bits. At depth 2, x 5 starts at bit 10, which
            // is byte 1 shifted right by 8 - 2 - 2 = 4 and masked with 3.
            return UInt32(z[bit / 8] >> (8 - tiefe - bit % 8)) & ((1u << tiefe) - 1);
        };
        auto bitschreiben = [&](UInt8* z, SInt32 x, UInt32 v) {
            const SInt32 bit = x * tiefe;
            const int schub = 8 - tiefe - bit % 8;
            const UInt8 maske = UInt8(((1u << tiefe) - 1) << schub);
            // Only the masked bits change, so the neighbouring pixels in the same byte survive.
            z[bit / 8] = UInt8((z[bit / 8] & ~maske) | ((v << schub) & maske));
        };
        const std::size_t pb = std::size_t(tiefe) / 8;
        for (SInt32 y = 0; y < hoehe; ++y) {
            SInt32 quelle = y;
            // Each target row fetches its source: with 4 rows, row 3 takes row 0 when shifting up.
            if (richtung == 3) quelle = (y + 1) % hoehe;
            // Adding hoehe first keeps row 0 from giving a negative remainder; with 4 rows it
            // takes row 3.
            if (richtung == 4) quelle = (y + hoehe - 1) % hoehe;
            const UInt8* q = Zeile(puffer, quelle);
            UInt8* z = const_cast<UInt8*>(Zeile(neu, y));
            // Up and down move whole rows. A direction outside 1 to 4 also comes here and gives a
            // plain copy.
            if (richtung != 1 && richtung != 2) {
                std::memcpy(z, q, zeile);
                continue;
            }
            for (SInt32 x = 0; x < breite; ++x) {
                const SInt32 qx = richtung == 1 ? (x + 1) % breite : (x + breite - 1) % breite;
                if (tiefe >= 8) std::memcpy(z + std::size_t(x) * pb, q + std::size_t(qx) * pb, pb);
                else bitschreiben(z, x, bitlesen(q, qx));
            }
        }
    }
    // Comes after the block above so that both locks have ended before the old buffer is disposed
    // of. The caller's pointer is then set to the copy, so other copies of the old pointer no
    // longer hold.
    PrvDisposeGWorld(&puffer);
    puffer = neu;
}
