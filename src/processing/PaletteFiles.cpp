/*
 * Turns pixel rows and whole offscreen buffers into 32-bit pixels, and moves palettes between
 * memory and raw files of three bytes a colour. The buffer conversion feeds its rows one by one to
 * the row converter. Loading goes from the file dialog to the file reader, which hands at most 768
 * bytes to the parser. Saving finishes and closes the data fork before it touches the resource
 * fork and the Finder flags. The functions share no variables, but saving changes the current
 * resource file and puts it back.
 */
#include "processing/PaletteFiles.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "bridges/PrvGWorld.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/StandardFileDialogs.h"
#include "platform/bytes/ByteReader.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"

namespace {

constexpr OSType kPalettetyp = FourCC("8BCT");
constexpr OSType kPalettetypalt = FourCC("PALl");
constexpr OSType kPalettecreator = FourCC("8BIM");
constexpr ResType kStringtyp = FourCC("STR ");
constexpr SInt16 kFinderstringid = 132;          // the application's own text
constexpr SInt16 kFinderstringkopieid = -16397;  // its copy in the file
constexpr SInt32 kFarben = 256;

// Undoes the × 257 of loading: 0x80 is loaded as 0x8080 and saved as 0x80 again.
inline UInt8 Hoch(unsigned short v) { return UInt8(v >> 8); }

}  // namespace

void Bitmapnach32bit(SInt32 depth, const RGBColor* palette, const UInt8* source, UInt8* target, SInt32 bytes,
                     bool transparent, SInt32 transparentIndex, SInt32 pixels) {
    if (!source || !target || bytes <= 0) return;
    if (depth == 32) {
        // `pixels` is not consulted here, so the caller must keep `bytes` within the target row.
        std::memcpy(target, source, std::size_t(bytes));
        return;
    }
    if (depth == 16) {
        // Repeats the top bits in the low ones so that the full range is reached: 31 gives 248 | 7
        // = 255, and 16 gives 128 | 4 = 132.
        auto acht = [](UInt32 v) { return UInt8((v << 3) | (v >> 2)); };
        for (SInt32 i = 0; i < bytes / 2 && i < pixels; ++i) {
            const UInt32 v = (UInt32(source[2 * i]) << 8) | source[2 * i + 1];
            UInt8* z = target + 4 * i;
            z[0] = 0, z[1] = acht(v >> 10 & 31), z[2] = acht(v >> 5 & 31), z[3] = acht(v & 31);
        }
        return;
    }
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8) return;
    // The tables start at zero, so without a palette every index comes out black.
    std::array<UInt8, 256> r{}, g{}, b{};
    if (palette)
        for (int i = 0; i < (1 << depth); ++i) r[i] = Hoch(palette[i].red), g[i] = Hoch(palette[i].green), b[i] = Hoch(palette[i].blue);
    // Widened before the multiplication so that a large byte count cannot overflow. Row padding
    // counts as pixels here; the loop's `pixels` limit cuts it off.
    const SInt32 anzahl = SInt32(SInt64(bytes) * 8 / depth);
    const int maske = (1 << depth) - 1;
    for (SInt32 i = 0; i < anzahl && i < pixels; ++i) {
        const SInt64 bit = SInt64(i) * depth;
        // At depth 2, pixel 5 starts at bit 10: byte 1, shifted right by 8 - 2 - 2 = 4, then
        // masked with 3.
        const int index = (source[bit >> 3] >> (8 - depth - int(bit & 7))) & maske;
        UInt8* z = target + 4 * i;
        z[0] = 0;
        // The index decides, not the colour: another index with the same palette colour keeps that
        // colour.
        if (transparent && index == transparentIndex)
            z[1] = z[2] = z[3] = 255;
        else
            z[1] = r[std::size_t(index)], z[2] = g[std::size_t(index)], z[3] = b[std::size_t(index)];
    }
}

OSErr Pvconvertgworldto32bit(GWorldPtr& gw, SInt32& depth, const RGBColor* palette, bool transparent,
                             SInt32 transparentIndex) {
    if (!gw) return paramErr;
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(gw, &breite, &hoehe);
    GWorldPtr neu = nullptr;
    const SInt32 status = PrvNewGWorld(&neu, breite, hoehe, 32, nullptr);
    // A call that reports success but delivers no buffer counts as out of memory.
    if (status != noErr || !neu) return OSErr(status != noErr ? status : memFullErr);
    {
        // The inner block ends the lifetime of both lock objects before the old buffer is disposed
        // of.
        pv::bridges::GWorldLock alt(gw), ziel(neu);
        // The source depth comes from the buffer itself; the `depth` argument is only written, at
        // the end.
        const SInt16 quelltiefe = PrvGetPixelDepth(gw);
        const UInt8* q = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
        UInt8* z = reinterpret_cast<UInt8*>(PrvGetBaseAddr(neu));
        const SInt32 qbytes = PrvGetRowBytes(gw), zbytes = PrvGetRowBytes(neu);
        // A source row never yields more bytes than the target row holds.
        const SInt32 lesen = quelltiefe == 32 ? std::min(qbytes, zbytes) : qbytes;
        for (SInt32 y = 0; y < hoehe; ++y)
            Bitmapnach32bit(quelltiefe, palette, q + std::size_t(qbytes) * std::size_t(y),
                            z + std::size_t(zbytes) * std::size_t(y), lesen, transparent, transparentIndex, breite);
    }
    // From here on, other copies of the old pointer are invalid; only `gw` is updated.
    PrvDisposeGWorld(&gw);
    gw = neu;
    depth = 32;
    return noErr;
}

bool Palettendatenlesen(std::span<const UInt8> data, RGBColor* palette, SInt32& count) {
    // All 256 entries are cleared whatever the data holds, so the caller's array must have that
    // many.
    for (SInt32 i = 0; i < kFarben; ++i) palette[i] = RGBColor{};
    pv::bytes::ByteReader leser(data);
    count = SInt32(std::min<std::size_t>(leser.remaining() / 3, kFarben));
    for (SInt32 i = 0; i < count; ++i) {
        // Initialisers in one declaration run from left to right, which keeps the reads in file
        // order.
        const UInt8 r = leser.u8(), g = leser.u8(), b = leser.u8();
        palette[i] = RGBColor{static_cast<unsigned short>(r * 257), static_cast<unsigned short>(g * 257),
                              static_cast<unsigned short>(b * 257)};
    }
    if (!leser.ok()) count = 0;
    return count > 0;
}

bool Palettedateilesen(const FSSpec& spec, RGBColor* palette, SInt32& count, SInt32 context) {
    for (SInt32 i = 0; i < kFarben; ++i) palette[i] = RGBColor{};
    count = 0;
    const Str255 name(spec.name);
    SInt16 ref = 0;
    OSErr status = FSpOpenDF(&spec, fsRdPerm, &ref);
    if (status != noErr) {
        Systemalrtausfuehren(status, name, context);
        return false;
    }
    // Only the first 256 colours count: a longer file is not read further.
    SInt32 laenge = 0;
    status = GetEOF(ref, &laenge);
    std::array<UInt8, 3 * kFarben> daten{};
    SInt32 gelesen = std::clamp<SInt32>(laenge, 0, SInt32(daten.size()));
    if (status == noErr && gelesen > 0) {
        status = FSRead(ref, &gelesen, daten.data());
        // Reaching the end early is no failure: `gelesen` then holds the bytes that did arrive,
        // and these are parsed.
        if (status == eofErr) status = noErr;
    }
    // Closed whether or not the read worked; an earlier error takes precedence over one from
    // closing.
    const OSErr schliessen = FSClose(ref);
    if (status == noErr) status = schliessen;
    if (status == noErr && !Palettendatenlesen(std::span<const UInt8>(daten.data(), std::size_t(gelesen)), palette, count))
        status = eofErr;  // not even one colour
    if (status != noErr) {
        Systemalrtausfuehren(status, name, context);
        return false;
    }
    return true;
}

bool Paletteoeffnen(RGBColor* palette, SInt32, SInt32 context, SInt32& count) {
    const OSType typen[2] = {kPalettetypalt, kPalettetyp};
    FSSpec spec;
    if (!Pv_standardgetfiledialog(typen, 2, spec)) return false;
    // The result is dropped, so the caller recognises a failed read by a count of 0. After a
    // cancelled dialog, palette and count are untouched.
    Palettedateilesen(spec, palette, count, context);
    return true;
}

bool Palettesichern(const FSSpec& vorgabe, const RGBColor* palette, SInt32 count, SInt32 context) {
    FSSpec spec = vorgabe;
    if (spec.name.empty() && !Pv_standardputfiledialog(spec, Str255(), Str255(), Str255(), kPalettetyp)) return false;
    // Taken after the dialog, so that error reports carry the name the user chose.
    const Str255 name(spec.name);
    count = std::clamp<SInt32>(count, 0, kFarben);
    std::array<UInt8, 3 * kFarben> daten{};
    for (SInt32 i = 0; i < count; ++i) {
        daten[std::size_t(3 * i)] = Hoch(palette[i].red);
        daten[std::size_t(3 * i + 1)] = Hoch(palette[i].green);
        daten[std::size_t(3 * i + 2)] = Hoch(palette[i].blue);
    }
    SInt16 ref = 0;
    if (!Dateianlegenundoeffnen(spec, kPalettecreator, kPalettetyp, ref, true, context)) return false;
    if (!Blockschreiben(ref, 3 * count, daten.data(), context)) {
        pv::io::AbandonFile(ref);
        return false;
    }
    if (Dateischliessen(ref) != noErr) return false;  // reported there

    // The Finder's text for a missing application, in the file's resource fork.
    const ResFileRefNum vorher = CurResFile();
    // Fetched before the new file's fork is opened and becomes the current resource file.
    Handle text = GetResource(kStringtyp, kFinderstringid);
    OSErr status = noErr;
    const ResFileRefNum fork = FSpOpenResFile(&spec, fsRdWrPerm);
    if (fork == kResFileNotOpened) {
        status = ResError() != noErr ? ResError() : OSErr(resFNotFound);
    } else {
        UseResFile(fork);
        Handle kopie = text;
        // AddResource refuses a handle that already is a resource, hence the duplicate. Without
        // the text or its copy, saving carries on without the message.
        if (text && HandToHand(&kopie) == noErr && kopie) {
            AddResource(kopie, kStringtyp, kFinderstringkopieid, Str255());
            status = ResError();
            // Once added, the handle belongs to the resource file and goes when that closes; only
            // a rejected copy is still ours to free.
            if (status != noErr) DisposeHandle(kopie);
        }
        CloseResFile(fork);
        if (status == noErr) status = ResError();
    }
    UseResFile(vorher);
    if (status == noErr) status = Customiconflagssetzen(spec, true);
    // A failure at this point leaves the colours already written in the data fork, although the
    // answer is false.
    if (status != noErr) {
        Systemalrtausfuehren(status, name, context);
        return false;
    }
    return true;
}
