// Comment extensions of GIF files outside the reader: replacing the
// comments in front of the first image of a file, and collecting them from
// data in memory.
//
// A file is rewritten safely: the new content is built in memory and
// written through the safe-save layer (a temporary file that replaces the
// old one only when the whole write succeeded), so it has exactly the new
// length. That layer gives the replaced file the type and creator it is
// told and removes the old sidecar; the sidecar (Finder information,
// comment, resource fork) is therefore saved before and put back after.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bridges/PrvFiles.h"
#include "formats/core/CoreWriters.h"
#include "foundation/FileHelpers.h"
#include "foundation/MemoryBlocks.h"
#include "platform/files/AppleDouble.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "tools/Comments.h"
#include "records/Bildrec.h"

namespace {

constexpr UInt8 kErweiterung = '!';
constexpr UInt8 kKommentar = 254;
// Room behind the content, as for every block a writer builds.
constexpr SInt64 kReserve = 8192;

bool Gifsignatur(const UInt8* daten, SInt64 laenge) {
    if (!daten || laenge < 6) return false;
    return std::memcmp(daten, "GIF87a", 6) == 0 || std::memcmp(daten, "GIF89a", 6) == 0 ||
           std::memcmp(daten, "JIF99a", 6) == 0;
}

// Where the blocks start: behind the logical screen descriptor and the
// global colour table; -1 when the data end before.
SInt64 Blockanfang(const UInt8* daten, SInt64 laenge) {
    if (laenge < 13) return -1;
    SInt64 p = 13;
    if (daten[10] & 0x80) p += 3 * (SInt64(1) << ((daten[10] & 7) + 1));
    return p <= laenge ? p : -1;
}

// The end of the extension at p (behind its terminator); -1 when it runs
// past the data.
SInt64 Erweiterungsende(const UInt8* daten, SInt64 laenge, SInt64 p) {
    SInt64 q = p + 2;
    for (;;) {
        if (q >= laenge) return -1;
        const UInt8 n = daten[q++];
        if (n == 0) return q;
        q += n;
    }
}

// The sub-blocks of the comment extension at p, line feeds left out,
// appended to the comment.
void Kommentaranhaengen(const UInt8* daten, SInt64 laenge, SInt64 p, Handle& kommentar) {
    SInt64 q = p + 2;
    while (q < laenge) {
        const UInt8 n = daten[q++];
        if (n == 0) return;
        UInt8 text[255];
        SInt32 k = 0;
        for (SInt64 i = 0; i < n && q + i < laenge; ++i)
            if (daten[q + i] != '\n') text[k++] = daten[q + i];
        Kommentarergaenzen(text, k, false, kommentar, false);
        q += n;
    }
}

bool Dateilesen(const std::string& pfad, std::vector<UInt8>& bytes) {
    std::ifstream in(pfad, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Puts the sidecar's old bytes back (written beside it, then renamed).
OSErr Sidecarzurueckschreiben(const std::string& pfad, const std::vector<UInt8>& bytes) {
    const std::string neu = pfad + ".pv-restore";
    {
        std::ofstream out(neu, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        out.flush();
        if (!out) {
            std::remove(neu.c_str());
            return ioErr;
        }
    }
    if (std::rename(neu.c_str(), pfad.c_str()) != 0) {
        std::remove(neu.c_str());
        return ioErr;
    }
    return noErr;
}

}  // namespace

OSErr Kommentaringifeinfuegen(const FSSpec& datei, Handle kommentar) {
    // The file an alias stands for is the one rewritten.
    FSSpec ziel = datei;
    SInt32 ordner = 0;
    if (PrvResolveAliasFile(datei, ziel, ordner, 0) != noErr) return memFullErr;
    Ptr alt = nullptr;
    SInt32 laenge = 0;
    if (PrvReadFileData(ziel, alt, laenge) != noErr || !alt) return memFullErr;
    const auto* daten = reinterpret_cast<const UInt8*>(alt);

    // Only a GIF whose blocks in front of the first image lie within the
    // file is rewritten; anything else is left as it is.
    const SInt64 anfang = Gifsignatur(daten, laenge) ? Blockanfang(daten, laenge) : -1;
    SInt64 erstesbild = anfang;
    while (erstesbild >= 0 && erstesbild < laenge && daten[erstesbild] == kErweiterung)
        erstesbild = Erweiterungsende(daten, laenge, erstesbild);
    if (erstesbild < 0) {
        DisposePtr(alt);
        return paramErr;
    }

    const SInt64 kommentarlaenge = kommentar ? GetHandleSize(kommentar) : 0;
    // Each carriage return may gain a line feed; 255 bytes per sub-block.
    const SInt64 kommentarplatz = 2 * kommentarlaenge + 2 * kommentarlaenge / 255 + 8;
    const SInt64 kapazitaet = SInt64(laenge) + kommentarplatz + kReserve;
    Ptr neu = nullptr;
    if (kapazitaet > 0x7FFFFFFF || !Speicherptrholen(neu, SInt32(kapazitaet), 0, 0)) {
        DisposePtr(alt);
        return memFullErr;
    }

    // Signature, screen descriptor and global table; the extensions in
    // front of the first image without the comments; the new comment; the
    // rest of the file.
    SInt32 pos = SInt32(anfang);
    std::memcpy(neu, daten, std::size_t(anfang));
    for (SInt64 p = anfang; p < erstesbild;) {
        const SInt64 ende = Erweiterungsende(daten, laenge, p);
        if (daten[p + 1] != kKommentar) {
            std::memcpy(neu + pos, daten + p, std::size_t(ende - p));
            pos += SInt32(ende - p);
        }
        p = ende;
    }
    // The comment may use the block up to the room the rest of the file needs.
    if (kommentarlaenge > 0) Gifkommentarsichern(neu, pos, SInt32(kapazitaet - (laenge - erstesbild)), kommentar);
    std::memcpy(neu + pos, daten + erstesbild, std::size_t(laenge - erstesbild));
    pos += SInt32(laenge - erstesbild);
    DisposePtr(alt);

    // What the safe save does not keep: type, creator and the sidecar.
    FInfo info;
    const bool infoda = FSpGetFInfo(&ziel, &info) == noErr;
    if (!infoda) {
        info.fdType = FourCC("GIFf");
        info.fdCreator = pv::files::kUnknownFileCode;
    }
    std::string pfad;
    std::vector<UInt8> sidecar;
    bool sidecarda = false;
    if (pv::files::SpecToPath(ziel, pfad) == noErr) sidecarda = Dateilesen(pv::files::SidecarPath(pfad), sidecar);

    OSErr status = noErr;
    SInt16 ref = 0;
    if (Lockedflaggesetzt(ziel)) {
        status = fLckdErr;
    } else if (!Dateianlegenundoeffnen(ziel, info.fdCreator, info.fdType, ref, false, 0)) {
        status = wrPermErr;
    } else {
        Blockschreiben(ref, pos, neu, 0);
        status = Dateischliessen(ref);
    }
    DisposePtr(neu);
    if (status != noErr) return status;

    if (sidecarda) return Sidecarzurueckschreiben(pv::files::SidecarPath(pfad), sidecar);
    if (infoda) FSpSetFInfo(&ziel, &info);
    return noErr;
}

bool Isteseingif(Bildrec* bild, const UInt8* daten, SInt32 laenge) {
    if (!Gifsignatur(daten, laenge)) return false;
    SInt64 p = Blockanfang(daten, laenge);
    while (bild && p >= 0 && p < laenge && daten[p] == kErweiterung) {
        if (p + 1 < laenge && daten[p + 1] == kKommentar) Kommentaranhaengen(daten, laenge, p, bild->Kommentarhdl);
        p = Erweiterungsende(daten, laenge, p);
    }
    return true;
}
