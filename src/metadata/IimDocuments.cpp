/*
 * Walks a buffer of IIM datasets and turns what it finds into a picture and an IPTC record.
 * Record-2 texts go into the record as they come, and a preview is decoded on the spot and ends
 * the walk. For object data the walk only notes sizes and the places of the subfiles in a
 * `Befund`; the pixels are built from these once a confirmation has closed the last component. The
 * places are offsets into the caller's buffer, so the buffer must stay unchanged until the pixels
 * exist. The drawing entry reads a file into memory, runs the same walk and copies the result to
 * the current port.
 */
#include "metadata/IimDocuments.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/CoreReaders.h"
#include "formats/tiffjpeg/JpegGlue.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/NewImage.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "codecs/Iptc.h"
#include "platform/bytes/ByteReader.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "records/Bildrec.h"
#include "foundation/UpperCalls.h"

// The routines of the upper layers that this file calls, through the service
// tables (foundation/UpperCalls.h).
using pv::services::Fensterinhaltloeschen;

namespace {

constexpr UInt8 kMarke = 0x1C;
constexpr SInt32 kKomponenten = 4;     // object data of at most four components
constexpr SInt32 kTeilstuecke = 255;   // of at most 255 subfiles each
constexpr SInt16 kStriim = 733;        // "IPTC-IIM"
constexpr SInt16 kStrvorschau = 791;   // "FreeHand preview"
constexpr SInt16 kDithercopy = 64;
constexpr SInt64 kLaengstesdaten = SInt64(1) << 31;  // longer dataset lengths end the walk

// Ties a record-2 dataset number to the member that takes its text, so that a further plain text
// field needs just one more table row.
struct Textfeld {
    UInt8 datensatz;
    Ptr Iptcrec::*feld;
};
constexpr Textfeld kTexte[] = {
    {5, &Iptcrec::Objectname},  {15, &Iptcrec::Category},     {40, &Iptcrec::Specialinstructions},
    {55, &Iptcrec::Datecreated}, {80, &Iptcrec::Byline},      {85, &Iptcrec::Bylinetitle},
    {90, &Iptcrec::City},       {95, &Iptcrec::State},         {101, &Iptcrec::Country},
    {103, &Iptcrec::Reference}, {105, &Iptcrec::Headline},     {110, &Iptcrec::Credit},
    {115, &Iptcrec::Source},    {116, &Iptcrec::Copyright},    {120, &Iptcrec::Caption},
    {122, &Iptcrec::Captionwriter},
};

// An offset and length in the file buffer, not a copy. The walk has checked that both lie inside
// the buffer before it stores them.
struct Teilstueck {
    SInt32 position = 0;
    SInt32 laenge = 0;
};

struct Komponente {
    Teilstueck teile[kTeilstuecke];
    SInt32 anzahl = 0;
};

// What the walk over the datasets found.
struct Befund {
    SInt32 breite = 0, hoehe = 0;
    SInt32 komponentenzahl = 0, verschachtelung = 0;
    Komponente komponente[kKomponenten];
    // Counts closed components and may pass the end of the array; it has to be compared with
    // kKomponenten before it is used as an index.
    SInt32 aktuelle = 0;       // the component the next subfiles belong to
    SInt64 summe = 0;          // bytes of subfiles since the last confirmation
    SInt64 bestaetigt = 0;     // the last confirmed size
    bool objektfertig = false; // the object data make a picture
    bool vorschaufertig = false;
};

// For a 'JPEG' file this check also writes the file's Finder type and creator. `typ` is a copy, so
// the rest of the run goes on with 'JPEG'.
bool Artpruefen(OSType typ, const UInt8* daten, SInt32 laenge, const FSSpec& datei) {
    if (typ == FourCC("ANPA")) return true;
    const bool iim0 = laenge >= 2 && daten[0] == kMarke && daten[1] == 0x00;
    const bool iim1 = laenge >= 2 && daten[0] == kMarke && daten[1] == 0x01;
    const bool jpeg = typ == FourCC("JPEG");
    if (!((typ == FourCC("AGD5") || jpeg) && iim0) && !((typ == FourCC("AGD6") || jpeg) && iim1)) return false;
    if (jpeg) {
        // A FreeHand document that was typed as a JPEG gets its own type.
        FInfo info{};
        // If the Finder info cannot be read, the file keeps its type but is still accepted.
        if (FSpGetFInfo(&datei, &info) == noErr) {
            info.fdType = iim0 ? FourCC("AGD5") : FourCC("AGD6");
            info.fdCreator = iim0 ? FourCC("FH10") : FourCC("FH11");
            FSpSetFInfo(&datei, &info);
        }
    }
    return true;
}

// Decodes a preview picture into the document; true when it gave pixels.
bool Vorschaulesen(Bildrec* bild, const UInt8* wert, SInt32 laenge, OSType typ, const Str255& dateiname,
                   bool bmpeinstellung, SInt32 modus, Prozentdialogrec* prozent) {
    // The first two bytes choose the decoder, so a shorter value cannot be judged.
    if (laenge < 2) return false;
    // The decoders get a block of their own: they may give consumed input
    // back, which must not touch the rest of the file.
    Ptr kopie = NewPtr(laenge);
    if (!kopie) return false;
    std::memcpy(kopie, wert, std::size_t(laenge));
    // FF D8 opens a JPEG stream; anything else is tried as a BMP.
    const bool jpeg = wert[0] == 0xFF && wert[1] == 0xD8;
    // The JPEG decoder is given no file, so that it decodes the preview in
    // memory rather than the document's file.
    const bool ok =
        jpeg ? Jfifauspacken(bild, kopie, laenge, FSSpec{}, typ, false, false, 0, modus, prozent, false, 0, 0)
             : Bmpauspacken(bild, kopie, laenge, dateiname, bmpeinstellung, modus, prozent);
    DisposePtr(kopie);
    // Success without a GWorld counts as failure, so the walk goes on to later datasets.
    return ok && bild->Bildgworld;
}

// The bytes of one component's subfiles, one after another.
std::vector<UInt8> Zusammensetzen(const Komponente& k, const UInt8* daten) {
    // Subfiles are joined in the order in which the walk met them; a component without subfiles
    // gives an empty vector.
    std::vector<UInt8> v;
    for (SInt32 i = 0; i < k.anzahl; ++i)
        v.insert(v.end(), daten + k.teile[i].position, daten + k.teile[i].position + k.teile[i].laenge);
    return v;
}

// Decodes one JPEG stream into a buffer of `breite` x `hoehe` pixels of
// `bytes` bytes each; a stream larger than the buffer is refused.
bool Jpegdekodieren(const std::vector<UInt8>& strom, UInt8* basis, SInt32 zeilenbytes, SInt32 breite, SInt32 hoehe,
                    SInt32 farbmodus, Prozentdialogrec* prozent) {
    if (strom.empty() || strom.size() > 0x7FFFFFFF) return false;
    SInt32 jb = 0, jh = 0, jk = 0, frei = 0;
    const SInt32 laenge = SInt32(strom.size());
    // The header is read before any pixel is decoded, because the decoder writes straight into a
    // buffer sized for `breite` x `hoehe`.
    if (!PrvGetJpegInfo(strom.data(), laenge, jb, jh, jk, frei) || jb < 1 || jh < 1 || jb > breite || jh > hoehe)
        return false;
    SInt32 h = 0, v = 0;
    return Prv_read_jpeg6_memory(strom.data(), laenge, reinterpret_cast<Ptr>(basis), zeilenbytes, false, prozent, 1,
                                 farbmodus, h, v) > 0;
}

// Builds the document's pixels from the object data.
bool Objektbauen(Bildrec* bild, const Befund& b, const UInt8* daten, OSType typ, Prozentdialogrec* prozent) {
    const SInt32 w = b.breite, h = b.hoehe;
    // The sides come from the file and are bounded before they are used for the allocation; a
    // missing 3:20 or 3:30 leaves 0 and is refused here.
    if (w < 1 || h < 1 || w > kPrvMaxGWorldSide || h > kPrvMaxGWorldSide ||
        pv::graphics::PictureTooLarge(w, h))
        return false;
    Zaehler_starten(bild);
    // One component, or no 3:60 at all, gives 8-bit grey, otherwise 32 bits. A width of 100 then
    // takes 100 or 400 bytes a row.
    const SInt16 tiefe = b.komponentenzahl <= 1 ? 8 : 32;
    const SInt32 zeilenbytes = w * tiefe / 8;
    // Cleared memory matters: a colour plane that is later skipped stays 0, which is black in that
    // channel.
    Handle pixel = NewHandleClear(Size(zeilenbytes) * h);
    if (!pixel) return false;
    // `basis` points into the handle, which must not move while the decoders write.
    HLock(pixel);
    auto* basis = reinterpret_cast<UInt8*>(*pixel);
    bool ok = false;
    // With one component or interleaving 2, the first component's stream carries the whole
    // picture.
    if (b.komponentenzahl <= 1 || b.verschachtelung == 2) {
        ok = Jpegdekodieren(Zusammensetzen(b.komponente[0], daten), basis, zeilenbytes, w, h,
                            tiefe == 8 ? kJpegFarbmodusgrau : kJpegFarbmodusrgb, prozent);
        if (ok && tiefe == 8) {
            // Grey decodes with 0 for black; the grey palette has black last.
            for (SInt64 i = 0; i < SInt64(zeilenbytes) * h; ++i) basis[i] = UInt8(~basis[i]);
            Graustufenpalettesetzen(bild->Bildpalette, 8, true);
        }
    } else {
        const SInt64 flaeche = SInt64(w) * h;
        // A confirmed size of exactly one byte per pixel marks uncompressed planes, for 640 x 480
        // a size of 307200. Any other size means that each plane is a grey JPEG stream.
        const bool roh = flaeche == b.bestaetigt;
        std::vector<UInt8> ebene(roh ? 0 : std::size_t(flaeche));
        // A fourth component is accepted by the walk but takes no part in the picture.
        for (SInt32 c = 0; c < std::min<SInt32>(b.komponentenzahl, 3); ++c) {
            std::vector<UInt8> teil = Zusammensetzen(b.komponente[c], daten);
            const UInt8* quelle = nullptr;
            if (roh) {
                if (SInt64(teil.size()) < flaeche) continue;  // a plane cut short stays black
                quelle = teil.data();
            } else {
                if (!Jpegdekodieren(teil, ebene.data(), w, w, h, kJpegFarbmodusgrau, prozent)) continue;
                quelle = ebene.data();
            }
            // One usable plane is enough for a picture.
            ok = true;
            // Byte 0 of each four-byte pixel is left at 0 and components 0, 1 and 2 go to bytes 1,
            // 2 and 3. Pixel 2 of component 1 thus lands at 2 * 4 + 1 + 1 = 10.
            for (SInt64 i = 0; i < flaeche; ++i) basis[i * 4 + 1 + c] = quelle[i];
        }
    }
    if (ok) {
        bild->Bildbreite = w;
        bild->Bildhoehe = h;
        bild->Bildtiefe = tiefe;
        HUnlock(pixel);
        ok = Prvnewgworldctabfromdatahdl(&bild->Bildgworld, &bild->Bildfarbtabelle, w, h, tiefe, bild->Bildpalette,
                                         &pixel, zeilenbytes) == noErr;
    }
    // The handle goes to the GWorld call by address, so it is disposed of here only if it is still
    // set afterwards.
    if (pixel) DisposeHandle(pixel);
    bild->Formatcode = typ;
    Zaehler_stoppen(bild);
    Stringholen(kStriim, bild->Formatname);
    return ok;
}

}  // namespace

Boolean Anpaauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, bool probe, OSType dateityp, const Str255& dateiname,
                      bool bmpeinstellung, SInt32 modus, Prozentdialogrec* prozent, const FSSpec& datei) {
    if (!bild || !puffer || laenge <= 0) return false;
    const auto* daten = reinterpret_cast<const UInt8*>(puffer);
    if (probe && !Artpruefen(dateityp, daten, laenge, datei)) return false;

    // The old record goes only after the kind check, so a file refused there leaves it alone. From
    // here on the new record stays, even if no picture is found.
    if (bild->Iptcdaten) Exitiptchdl(bild->Iptcdaten);
    Initiptchdl(bild->Iptcdaten);
    Befund b;
    pv::bytes::ByteReader r(daten, std::size_t(laenge));
    while (!r.atEnd() && !b.objektfertig && !b.vorschaufertig) {
        // A dataset header is five bytes: marker, record, dataset number and two bytes of length.
        // A shorter rest or another marker ends the walk, and what was read so far is kept.
        if (r.remaining() < 5 || r.u8() != kMarke) break;
        const UInt8 record = r.u8();
        const UInt8 datensatz = r.u8();
        const UInt16 feld = r.u16be();
        SInt64 wl = feld;
        if (feld & 0x8000) {
            // Extended dataset: the low 15 bits count the octets of the length.
            const std::size_t oktette = feld & 0x7FFF;
            if (oktette > r.remaining()) break;
            wl = 0;
            // Stopping at the limit keeps the shift from overflowing however many octets are
            // announced; leading zero octets do no harm.
            for (std::size_t i = 0; i < oktette && wl < kLaengstesdaten; ++i) wl = (wl << 8) | r.u8();
            if (wl >= kLaengstesdaten) break;
        }
        // A value running past the end of the file is not read.
        if (!r.ok() || wl > SInt64(r.remaining())) break;
        const SInt32 position = SInt32(r.position());
        const SInt32 wertlaenge = SInt32(wl);
        const UInt8* wert = daten + position;
        // Moving on before the value is handled lets each branch ignore the reader; the next pass
        // starts at the next dataset.
        r.skip(std::size_t(wl));
        Iptcrec& iptc = *Iptcrecholen(bild->Iptcdaten);
        SInt32 p = 0;

        if (record == 2) {
            if (const auto* t = std::find_if(std::begin(kTexte), std::end(kTexte),
                                             [&](const Textfeld& f) { return f.datensatz == datensatz; });
                t != std::end(kTexte)) {
                Ptr neu = nullptr;
                Iptcstringholen(wert, p, wertlaenge, neu, false);
                // A repeated dataset replaces the earlier text, which is freed first; when no
                // string comes back, the earlier one stays.
                if (neu) {
                    if (iptc.*t->feld) DisposePtr(iptc.*t->feld);
                    iptc.*t->feld = neu;
                }
            } else if (datensatz == 10) {
                // The urgency is an ASCII digit: '5' is 53, less 48 gives 5. An empty value leaves
                // the field as it is.
                if (wertlaenge > 0) iptc.Urgency = SInt32(wert[0]) - '0';
            } else if (datensatz == 20) {
                Iptcarrstringholen(wert, p, wertlaenge, iptc.Supplementalcategories, iptc.Supplementalcategoryanzahl,
                                   false);
            } else if (datensatz == 25) {
                Iptcarrstringholen(wert, p, wertlaenge, iptc.Keywords, iptc.Keywordanzahl, false);
            } else if (datensatz == 202) {
                // A preview that fails to decode does not end the walk, so later texts and object
                // data still count.
                if (Vorschaulesen(bild, wert, wertlaenge, dateityp, dateiname, bmpeinstellung, modus, prozent)) {
                    b.vorschaufertig = true;
                }
            }
        } else if (record == 3 && wertlaenge >= 2) {
            // Big-endian: 02 80 gives 2 * 256 + 128 = 640.
            const SInt32 wert16 = SInt32(wert[0]) << 8 | wert[1];
            if (datensatz == 20) b.breite = wert16;
            if (datensatz == 30) b.hoehe = wert16;
            if (datensatz == 60) {
                b.komponentenzahl = wert[0];
                b.verschachtelung = wert[1];
            }
        } else if (record == 8 && datensatz == 10) {
            // A fifth component or a 256th subfile is more than the object
            // data may hold: the walk ends.
            if (b.aktuelle >= kKomponenten || b.komponente[b.aktuelle].anzahl >= kTeilstuecke) break;
            b.summe += wertlaenge;
            Komponente& k = b.komponente[b.aktuelle];
            k.teile[k.anzahl++] = {position, wertlaenge};
        } else if (record == 9 && datensatz == 10) {
            // The confirmed size is four bytes, big-endian; a shorter value counts as 0.
            const SInt64 bestaetigt = wertlaenge >= 4 ? SInt64(pv::bytes::ByteReader(wert, 4).u32be()) : 0;
            ++b.aktuelle;
            b.bestaetigt = bestaetigt;
            // The object is complete when the confirmed size equals the bytes counted and no
            // component is still due. Three separate planes need three confirmations, while
            // interleaved data need one. Otherwise the count starts again for the next component.
            if (bestaetigt == b.summe && (b.aktuelle >= b.komponentenzahl || b.verschachtelung == 2))
                b.objektfertig = true;
            else
                b.summe = 0;
        }
    }

    if (b.vorschaufertig) {
        bild->Formatcode = FourCC("    ");
        Stringholen(kStrvorschau, bild->Formatname);
        bild->Iptcnotizanstehend = 1;
        return true;
    }
    if (b.objektfertig) return Objektbauen(bild, b, daten, dateityp, prozent);
    return false;
}

Boolean Displayfreehand1011preview(const FSSpec& datei, OSType dateityp, SInt32 laenge, const Rect& ziel) {
    if (laenge <= 0) return false;
    SInt16 ref = 0;
    if (FSpOpenDF(&datei, fsRdPerm, &ref) != noErr) return false;
    Ptr daten = NewPtr(laenge);
    SInt32 gelesen = laenge;
    // FSRead puts the number of bytes read into `gelesen`; a short read counts as failure.
    const bool lesbar = daten && FSRead(ref, &gelesen, daten) == noErr && gelesen == laenge;
    FSClose(ref);
    Bildrec* bild = nullptr;
    if (lesbar) Initbildptr(bild);
    bool gezeichnet = false;
    if (bild) {
        Initfuerneuesbild(bild);
        // `probe` is off, so the type is not checked and the file's Finder info is not touched.
        if (Anpaauspacken(bild, daten, laenge, false, dateityp, Str255(datei.name), true, 3, nullptr, datei) &&
            bild->Bildgworld) {
            Rect quelle{};
            PrvGetGWorldBounds(bild->Bildgworld, &quelle);
            Rect platz = quelle;
            AinBZentrierenMitScale(platz, ziel);
            CGrafPtr port = nullptr;
            GDHandle geraet = nullptr;
            GetGWorld(&port, &geraet);
            Prvcopybitsgworldtografptr(bild->Bildgworld, port, quelle, platz, kDithercopy, nullptr);
            gezeichnet = true;
        }
        Fensterinhaltloeschen(bild);
    }
    if (daten) DisposePtr(daten);
    return gezeichnet;
}
