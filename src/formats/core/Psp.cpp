// Paint Shop Pro reader. The file is a signature followed by blocks; the
// reader takes the image attributes, the palette and the layer bank, and
// paints the channels of every layer into one pixel buffer, later layers
// over earlier ones inside their rectangles. Opacity, blend modes and
// visibility are not applied.

#include "formats/core/Psp.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/CoreReaders.h"
#include "formats/core/Pixmaputil.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "platform/bytes/ByteReader.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "processing/AlphaChannel.h"
#include "records/Bildrec.h"

namespace {

using pv::bytes::ByteReader;

constexpr char kPspsignatur[] = "Paint Shop Pro Image File";
// The 25 characters without a terminating zero, which fits the memcmp in Pspauspacken.
constexpr SInt32 kPspsignaturlaenge = 25;
constexpr SInt32 kPspersterblock = 36;     // behind the 32-byte signature and the version
// Compared with a big-endian read, while the id and length behind the mark are little-endian.
constexpr UInt32 kPspblockmarke = 0x7E424B00;  // "~BK" and a 0 byte

// Block ids.
enum : UInt16 {
    kPspbildattribute = 0,
    kPsppalette = 2,
    kPspebenenbank = 3,
    kPspebene = 4,
    kPspkanal = 5,
};

// Upper limit for the layers read from one file: with a stored count of 120, the first 99 are
// taken.
constexpr SInt32 kPspmaxebenen = 99;
constexpr SInt16 kMeldungpspbeschaedigt = 153;  // list 400: the file is damaged
constexpr SInt16 kStringpspprozent = 776;       // progress title
constexpr SInt16 kStringpspformat = 777;        // format name, then the compression's name
constexpr SInt16 kStringpspkeine = 778;
constexpr SInt16 kStringpsprle = 779;
constexpr SInt16 kStringpsplz77 = 780;
constexpr OSType kPspcode = FourCC(".PSP");

// Channel types.
enum : UInt16 { kKanalindex = 0, kKanalrot = 1, kKanalgruen = 2, kKanalblau = 3, kKanaltypen = 4 };

// Filled from the attributes block. `vorhanden` is set only after every field was read, so it also
// vouches for the others.
struct Pspattribute {
    bool vorhanden = false;
    SInt32 breite = 0;
    SInt32 hoehe = 0;
    SInt16 kompression = 0;
    SInt16 bittiefe = 0;
    SInt32 ebenenanzahl = 0;
};

// Locates one channel's data inside the file buffer; nothing is copied, so the buffer must outlive
// this record.
struct Pspkanal {
    bool vorhanden = false;
    SInt32 position = 0;       // start of the compressed data in the file
    SInt32 laenge = 0;         // compressed length, cut to the file
};

struct Pspebenerec {
    Str255 name;
    UInt8 typ = 0;
    Rect gespeichertrect{};    // the saved image rectangle, where the channels go
    UInt8 deckkraft = 0;
    UInt8 mischmodus = 0;
    UInt8 sichtbar = 0;
    UInt8 transparenzschutz = 0;
    UInt8 verknuepfung = 0;
    // The count stored in the file, which includes channels of types that `kanaele` does not keep.
    SInt32 kanalanzahl = 0;
    // Indexed by channel type; an entry whose `vorhanden` is false was not in the file.
    Pspkanal kanaele[kKanaltypen];
};

struct Pspdatei {
    Pspattribute attribute;
    bool palettevorhanden = false;
    RGBColor palette[256]{};
    bool ebenenbankvorhanden = false;
    std::vector<Pspebenerec> ebenen;
};

// A block header at the reader's position: the mark (when the first four
// bytes are not the mark, the next four are taken instead), id and length.
// `ende` is set when the file ends inside the header.
bool Blockkopflesen(ByteReader& leser, UInt16& id, SInt32& laenge, bool& ende) {
    // A header takes 10 bytes, or 14 when the mark is found in the second four, so callers get the
    // start of the block's content from position(). False with `ende` unset means a wrong mark or
    // a negative length.
    ende = false;
    UInt32 marke = leser.u32be();
    if (leser.ok() && marke != kPspblockmarke) marke = leser.u32be();
    id = leser.u16le();
    laenge = leser.s32le();
    if (!leser.ok()) {
        ende = true;
        return false;
    }
    return marke == kPspblockmarke && laenge >= 0;
}

// A reader over the file from `pos` to the end.
ByteReader Abposition(const ByteReader& datei, SInt64 pos) {
    // Positions are 64-bit because they are sums of 32-bit values from the file; the range is
    // tested here, before they become unsigned sizes. A position equal to the file size is allowed
    // and gives an empty reader.
    if (pos < 0 || pos > SInt64(datei.size())) return datei.slice(datei.size() + 1, 0);  // a failed reader
    return datei.slice(std::size_t(pos), datei.size() - std::size_t(pos));
}

// Keeps the low 16 bits for a Rect side, so a value outside the SInt16 range wraps: 40000 becomes
// -25536.
SInt16 Kurz(SInt32 v) {
    return SInt16(UInt16(UInt32(v)));
}

// One layer block at `pos`; false when it is damaged.
bool Ebenelesen(const ByteReader& datei, SInt64& pos, Pspebenerec& ebene) {
    // `pos` moves to the next layer only on success. On false, `ebene` may be partly filled and
    // the caller discards it.
    ByteReader kopf = Abposition(datei, pos);
    UInt16 id = 0;
    SInt32 blocklaenge = 0;
    bool ende = false;
    if (!Blockkopflesen(kopf, id, blocklaenge, ende) || id != kPspebene) return false;
    // First byte behind the block header. The information chunk's size and the block length are
    // both counted from here.
    const SInt64 ebenenstart = SInt64(kopf.position()) + pos;

    // Layer information chunk (its size counts itself).
    ByteReader info = Abposition(datei, ebenenstart);
    // The size is used to reach the bitmap chunk, so information fields longer than the ones read
    // here are passed over.
    const UInt32 infogroesse = info.u32le();
    const UInt16 namenlaenge = info.u16le();
    const std::span<const UInt8> name = info.view(namenlaenge);
    ebene.name.assign(std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
    ebene.typ = info.u8();
    info.skip(16);  // image rectangle
    // The file's order is left, top, right, bottom, while Rect takes top, left, bottom, right.
    // Separate declarators are evaluated from left to right, which keeps the reads in file order.
    const SInt32 links = info.s32le(), oben = info.s32le(), rechts = info.s32le(), unten = info.s32le();
    ebene.gespeichertrect = Rect{Kurz(oben), Kurz(links), Kurz(unten), Kurz(rechts)};
    ebene.deckkraft = info.u8();
    ebene.mischmodus = info.u8();
    ebene.sichtbar = info.u8();
    ebene.transparenzschutz = info.u8();
    ebene.verknuepfung = info.u8();
    info.skip(32);  // mask rectangle and saved mask rectangle
    if (!info.ok()) return false;

    // Bitmap information chunk.
    const SInt64 bitmapstart = ebenenstart + infogroesse;
    ByteReader bitmap = Abposition(datei, bitmapstart);
    const UInt32 bitmapgroesse = bitmap.u32le();
    bitmap.skip(2);  // bitmap count
    ebene.kanalanzahl = bitmap.u16le();
    if (!bitmap.ok()) return false;

    // The channel blocks follow directly behind the bitmap chunk, one after the other.
    SInt64 kanalpos = bitmapstart + bitmapgroesse;
    for (SInt32 k = 0; k < ebene.kanalanzahl; ++k) {
        ByteReader kanal = Abposition(datei, kanalpos);
        UInt16 kanalid = 0;
        SInt32 kanallaenge = 0;
        // A file that ends inside a channel header counts as damage here, unlike at the top level,
        // where the walk simply stops.
        if (!Blockkopflesen(kanal, kanalid, kanallaenge, ende) || kanalid != kPspkanal) return false;
        const SInt64 kanalstart = kanalpos + SInt64(kanal.position());
        const UInt32 chunkgroesse = kanal.u32le();
        const UInt32 komprimiert = kanal.u32le();
        kanal.skip(4);  // uncompressed length
        kanal.skip(2);  // bitmap type
        const UInt16 typ = kanal.u16le();
        if (!kanal.ok()) return false;
        // The data begins behind the channel's information chunk. A start equal to the file size
        // passes and gives a length of 0; after this test the position fits SInt32, since the file
        // length came in as one.
        const SInt64 daten = kanalstart + chunkgroesse;
        if (daten > SInt64(datei.size())) return false;
        // Types from 4 up are skipped without an error. When a type occurs twice in a layer, the
        // later channel replaces the earlier one.
        if (typ < kKanaltypen) {
            Pspkanal& c = ebene.kanaele[typ];
            c.vorhanden = true;
            c.position = SInt32(daten);
            // With data at 900 in a file of 1000 bytes, a stored length of 500 is cut to 100.
            c.laenge = SInt32(std::min<SInt64>(komprimiert, SInt64(datei.size()) - daten));
        }
        // The step uses the block length, not the compressed length, so further content in the
        // block is skipped.
        kanalpos = kanalstart + kanallaenge;
    }
    pos = ebenenstart + blocklaenge;
    return true;
}

// Walks the blocks; false when the block structure is damaged.
bool Blockstrukturlesen(const ByteReader& datei, Pspdatei& psp) {
    SInt64 pos = kPspersterblock;
    // Each turn moves at least the 10 header bytes forward, because Blockkopflesen rejects
    // negative lengths; the loop therefore ends for any input.
    while (pos < SInt64(datei.size())) {
        ByteReader kopf = Abposition(datei, pos);
        UInt16 id = 0;
        SInt32 laenge = 0;
        bool ende = false;
        if (!Blockkopflesen(kopf, id, laenge, ende)) {
            // A few stray bytes behind the last block are tolerated, and what was read so far
            // stays valid.
            if (ende) break;  // the file ends inside a block header
            return false;
        }
        const SInt64 start = pos + SInt64(kopf.position());
        ByteReader daten = Abposition(datei, start);
        switch (id) {
            case kPspbildattribute: {
                Pspattribute& a = psp.attribute;
                daten.skip(4);  // chunk size
                a.breite = daten.s32le();
                a.hoehe = daten.s32le();
                daten.skip(8 + 1);  // resolution and its unit
                a.kompression = daten.s16le();
                a.bittiefe = daten.s16le();
                daten.skip(2 + 4 + 1 + 4 + 4);  // planes, colours, greyscale, total size, active layer
                // The layer bank case below takes its layer count from here, so this block has to
                // come before the bank in the file.
                a.ebenenanzahl = daten.u16le();
                daten.skip(4);  // graphic contents
                if (!daten.ok()) return false;
                a.vorhanden = true;
                break;
            }
            case kPsppalette: {
                const UInt32 chunkgroesse = daten.u32le();
                // Capped to the size of `palette`; further entries are ignored.
                const UInt32 anzahl = std::min<UInt32>(daten.u32le(), 256);
                if (!daten.ok()) return false;
                ByteReader eintraege = Abposition(datei, start + chunkgroesse);
                // A palette cut off by the end of the file is not an error: the remaining entries
                // keep their zero values.
                for (UInt32 i = 0; i < anzahl && eintraege.has(4); ++i) {
                    // Entries are four bytes in the order blue, green, red, unused.
                    const UInt8 b = eintraege.u8(), g = eintraege.u8(), r = eintraege.u8();
                    eintraege.skip(1);
                    Rgb8bitsetzen(psp.palette[i], r, g, b);
                }
                psp.palettevorhanden = true;
                break;
            }
            case kPspebenenbank: {
                psp.ebenenbankvorhanden = true;
                psp.ebenen.clear();
                const SInt32 anzahl = std::min(psp.attribute.ebenenanzahl, kPspmaxebenen);
                // Layer blocks are nested in the bank's content, so they are walked with their own
                // position, which Ebenelesen advances. One damaged layer makes the whole file
                // count as damaged.
                SInt64 ebenenpos = start;
                for (SInt32 i = 0; i < anzahl; ++i) {
                    Pspebenerec ebene;
                    if (!Ebenelesen(datei, ebenenpos, ebene)) return false;
                    psp.ebenen.push_back(ebene);
                }
                break;
            }
            default:
                break;
        }
        // The next block is found from this block's length alone, however much of its content was
        // read; unknown ids are skipped the same way.
        pos = start + laenge;
    }
    return true;
}

// Run-length channel data: a count c of 1 to 127 copies the next c bytes,
// 129 to 255 repeats the next byte c - 128 times, 0 and 128 produce nothing.
void Rleentpacken(const UInt8* quelle, SInt64 quelllaenge, UInt8* ziel, SInt64 groesse) {
    // The bytes 3, 10, 20, 30, 131, 7 give 10, 20, 30, 7, 7, 7. Runs may cross row ends, as the
    // output is one continuous block. Either side running out ends the loop, and the rest of
    // `ziel` keeps its contents.
    SInt64 q = 0, z = 0;
    while (z < groesse && q < quelllaenge) {
        const UInt8 c = quelle[q++];
        if (c >= 1 && c <= 127) {
            for (SInt32 i = 0; i < c && q < quelllaenge && z < groesse; ++i) ziel[z++] = quelle[q++];
            // A literal run cut by the output still consumes its bytes.
        } else if (c >= 129) {
            if (q >= quelllaenge) break;
            const UInt8 wert = quelle[q++];
            for (SInt32 i = 0; i < c - 128 && z < groesse; ++i) ziel[z++] = wert;
        }
    }
}

// A zlib stream into the block; what was inflated before an error stays.
void Lz77entpacken(const UInt8* quelle, SInt64 quelllaenge, UInt8* ziel, SInt64 groesse) {
    // Zeroed allocator fields make zlib use its default memory functions.
    z_stream strom{};
    if (inflateInit(&strom) != Z_OK) return;
    strom.next_in = const_cast<Bytef*>(quelle);
    strom.avail_in = uInt(quelllaenge);
    strom.next_out = ziel;
    strom.avail_out = uInt(groesse);
    // One call suffices because the whole input and output are given at once. The result is not
    // evaluated: a short or broken stream leaves the tail of the block as the caller set it.
    inflate(&strom, Z_FINISH);
    inflateEnd(&strom);
}

}  // namespace

// Decodes one channel into a rectangle of the pixel buffer. `byteindex` selects the byte within a
// pixel and `bytespropixel` the distance between pixels, so interleaved 32-bit pixels are filled
// by one call per channel. Needs bild->Bildtiefe to be set. There is no status: when something
// does not fit or memory is lacking, the buffer stays as it was.
void Kanalentpacken(Bildrec* bild, const char* puffer, SInt32 laenge, SInt16 byteindex, SInt16 bytespropixel,
                    SInt32 datenoffset, const Rect& rechteck, SInt16 kompression, SInt32 breite, SInt32 hoehe,
                    SInt32 zeilenbytes, UInt8* pixeldaten, SInt32 komprimiertlaenge, SInt32 modus) {
    if (!bild || !puffer || !pixeldaten || datenoffset < 0 || datenoffset > laenge || zeilenbytes <= 0 ||
        hoehe <= 0)
        return;
    const SInt32 tiefe = bild->Bildtiefe;
    const SInt32 links = rechteck.left, oben = rechteck.top;
    const SInt32 rechteckbreite = rechteck.right - rechteck.left;
    const SInt32 rechteckhoehe = rechteck.bottom - rechteck.top;
    if (rechteckbreite <= 0 || rechteckhoehe <= 0) return;

    SInt64 zeilenlaenge = 0, linksoffset = 0;
    if (tiefe <= 8) {
        zeilenlaenge = Bpsminimalbestimmen(SInt16(tiefe), rechteckbreite);
        // Rows of 1-bit channels are padded to an even length, so 3 bytes become 4; without this
        // each following row would start too early in the source.
        if (tiefe == 1 && zeilenlaenge % 2 != 0) ++zeilenlaenge;
        if (links > 0) linksoffset = Bpsminimalbestimmen(SInt16(tiefe), links);
    } else {
        zeilenlaenge = rechteckbreite;
        linksoffset = 4 * SInt64(links);
    }
    // Computed in 64 bits, so the limit below sees the true product.
    const SInt64 groesse = zeilenlaenge * rechteckhoehe;
    // No layer of an image the reader could make holds more.
    if (groesse <= 0 || groesse > pv::graphics::MaxImagePixels()) return;

    const auto* datei = reinterpret_cast<const UInt8*>(puffer);
    const UInt8* quelle = datei + datenoffset;
    const SInt64 verfuegbar = SInt64(laenge) - datenoffset;
    const SInt64 eingabe = std::clamp<SInt64>(komprimiertlaenge, 0, verfuegbar);
    Handle block = nullptr;
    SInt64 vorhanden = 0;  // decoded bytes at `quelle`
    switch (kompression) {
        case kPspkompressionkeine:
            // Uncompressed data is read straight from the file buffer. Its length follows from the
            // rectangle and the bytes left in the file, not from the stored compressed length.
            vorhanden = std::min(groesse, verfuegbar);
            break;
        case kPspkompressionrle:
        case kPspkompressionlz77:
            if (!Speicherhdlholen(block, SInt32(groesse), 0, false, 0, 0, 0, modus)) return;
            // `quelle` will point into this block, so it must not move until the rows are copied.
            HLock(block);
            // Both decoders may stop early; zeroing makes the missing part 0 and allows
            // `vorhanden` to be the full size.
            std::memset(*block, 0, std::size_t(groesse));
            if (kompression == kPspkompressionrle)
                Rleentpacken(quelle, eingabe, reinterpret_cast<UInt8*>(*block), groesse);
            else
                Lz77entpacken(quelle, eingabe, reinterpret_cast<UInt8*>(*block), groesse);
            quelle = reinterpret_cast<const UInt8*>(*block);
            vorhanden = groesse;
            break;
        default:
            return;
    }

    const SInt64 pixelbytes = SInt64(zeilenbytes) * hoehe;
    for (SInt32 y = 0; y < rechteckhoehe; ++y) {
        // For red in a 32-bit picture (byte index 1, distance 4) with the rectangle's left side at
        // 10, the first value goes to byte 41 of its row and the third to byte 49.
        const SInt64 index = SInt64(oben + y) * zeilenbytes + linksoffset + byteindex;
        const SInt64 zeilenquelle = SInt64(y) * zeilenlaenge;
        if (zeilenquelle >= vorhanden) break;
        // With rows of 100 bytes and 250 bytes present, rows 0 and 1 are copied whole, row 2 gets
        // 50 bytes and row 3 ends the loop.
        const SInt64 anzahl = std::min(zeilenlaenge, vorhanden - zeilenquelle);
        for (SInt64 i = 0; i < anzahl; ++i) {
            const SInt64 ziel = index + i * bytespropixel;
            // The rectangle comes from the file and may reach past the picture, so each target
            // offset is tested. With 400 bytes per row and 100 rows, offset 40000 is dropped.
            if (ziel >= 0 && ziel < pixelbytes) pixeldaten[ziel] = quelle[zeilenquelle + i];
        }
    }
    // Only the compressed cases allocated a block.
    if (block) DisposeHandle(block);
}

// False with `abgebrochen` left alone means that the data is not taken as this format; false with
// `abgebrochen` set means that the user has already been told of an error.
Boolean Pspauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent, bool& abgebrochen) {
    if (!bild || !puffer || laenge < kPspsignaturlaenge) return false;
    if (std::memcmp(puffer, kPspsignatur, kPspsignaturlaenge) != 0) return false;

    const ByteReader datei(puffer, std::size_t(laenge));
    Pspdatei psp;
    bool intakt = Blockstrukturlesen(datei, psp);
    // A well-formed file without a layer bank is declined without a message.
    if (intakt && !psp.ebenenbankvorhanden) return false;

    // The image's size and depth must make a pixel buffer.
    const Pspattribute& a = psp.attribute;
    // 15-bit and 24-bit pictures get the next larger buffer depth, 16 and 32.
    SInt32 tiefe = a.bittiefe == 15 ? 16 : a.bittiefe == 24 ? 32 : a.bittiefe;
    const bool tiefeok = tiefe == 1 || tiefe == 2 || tiefe == 4 || tiefe == 8 || tiefe == 16 || tiefe == 32;
    if (intakt && (!a.vorhanden || !tiefeok || a.breite < 1 || a.hoehe < 1 || a.breite > kPrvMaxGWorldSide ||
                   a.hoehe > kPrvMaxGWorldSide))
        intakt = false;
    if (!intakt) {
        ALRTOK(kMeldungpspbeschaedigt, dateiname, Str255(), modus);
        abgebrochen = true;
        return false;
    }
    if (pv::graphics::PictureTooLarge(a.breite, a.hoehe)) {
        Systemalrtausfuehren(memFullErr, Str255(), modus);
        abgebrochen = true;
        return false;
    }

    // Started only after all checks, so the earlier returns need not stop it; from here on every
    // return has to.
    Zaehler_starten(bild);
    Infotitelausgebennr(prozent, kStringpspprozent);
    Stringholen(kStringpspformat, bild->Formatname);
    const SInt16 kompressionsname = a.kompression == kPspkompressionkeine  ? kStringpspkeine
                                    : a.kompression == kPspkompressionrle  ? kStringpsprle
                                    : a.kompression == kPspkompressionlz77 ? kStringpsplz77
                                                                           : 0;
    // An unknown compression adds no name, and Kanalentpacken later paints nothing for it.
    if (kompressionsname != 0) {
        Str255 name;
        Stringholen(kompressionsname, name);
        bild->Formatname.append(", ");
        bild->Formatname.append(name);
    }
    // These fields have to be set before any channel is painted, because Kanalentpacken takes the
    // depth from the record.
    bild->Bildbreite = a.breite;
    bild->Bildhoehe = a.hoehe;
    bild->Bildtiefe = tiefe;
    // Must precede the buffer's creation, which is given this palette.
    if (psp.palettevorhanden) std::copy(std::begin(psp.palette), std::end(psp.palette), bild->Bildpalette);
    const SInt32 err = Prvnewgworldandctab(&bild->Bildgworld, a.breite, a.hoehe, SInt16(tiefe), bild->Bildpalette,
                                           &bild->Bildfarbtabelle);
    if (err != noErr) {
        Systemalrtausfuehren(SInt16(err), Str255(), modus);
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        Zaehler_stoppen(bild);
        abgebrochen = true;
        return false;
    }
    PrvLockGWorld(bild->Bildgworld);
    auto* pixel = reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild->Bildgworld));
    const SInt32 zeilenbytes = PrvGetRowBytes(bild->Bildgworld);
    // Places that no layer covers stay 0.
    std::memset(pixel, 0, std::size_t(zeilenbytes) * std::size_t(a.hoehe));

    // A channel missing from a layer is skipped, so its bytes keep what earlier layers left there.
    auto kanal = [&](const Pspebenerec& ebene, UInt16 typ, SInt16 byteindex, SInt16 bytespropixel) {
        const Pspkanal& c = ebene.kanaele[typ];
        if (!c.vorhanden) return;
        Kanalentpacken(bild, puffer, laenge, byteindex, bytespropixel, c.position, ebene.gespeichertrect,
                       a.kompression, a.breite, a.hoehe, zeilenbytes, pixel, c.laenge, modus);
    };
    const SInt32 ebenen = SInt32(psp.ebenen.size());
    if (tiefe == 32) {
        for (SInt32 i = 0; i < ebenen; ++i) {
            const Pspebenerec& ebene = psp.ebenen[std::size_t(i)];
            // A pixel's four bytes are alpha, red, green, blue. Byte 0 is written only by layers
            // with exactly four channels, from their type 0 channel.
            kanal(ebene, kKanalrot, 1, 4);
            kanal(ebene, kKanalgruen, 2, 4);
            kanal(ebene, kKanalblau, 3, 4);
            if (ebene.kanalanzahl == 4) kanal(ebene, kKanalindex, 0, 4);
            // Three layers report 33, 66 and 100.
            ProzentZahlSetzen(prozent, (i + 1) * 100 / ebenen);
        }
    } else if (tiefe <= 8 && ebenen > 0) {
        // At up to 8 bits only the first layer is painted, with its packed bytes copied unchanged.
        kanal(psp.ebenen[0], kKanalindex, 0, 1);
        ProzentZahlSetzen(prozent, 100);
    }

    bild->Formatcode = kPspcode;
    PrvUnlockGWorld(bild->Bildgworld);
    // The first layer's channel count alone decides whether byte 0 is turned into an alpha
    // channel. This has to wait until all layers have been painted.
    if (tiefe == 32 && ebenen > 0 && psp.ebenen[0].kanalanzahl == 4)
        Alphakanalausbyte0(bild->Bildgworld, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, modus,
                           false);
    Zaehler_stoppen(bild);
    return true;
}
