#include "formats/tiffjpeg/TiffFileReplace.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "bridges/PrvFiles.h"
#include "formats/tiffjpeg/JpegWriting.h"
#include "foundation/TempFiles.h"

namespace pv::tiff::detail {

namespace {

constexpr SInt32 kStueck = 1 << 20;  // bytes per read or write call

// A new empty file beside the target under a free temporary name.
OSErr Neuedateidaneben(const FSSpec& ziel, FSSpec& neu, OSType typ, OSType creator) {
    OSErr err = dupFNErr;
    for (int versuch = 0; versuch < 20 && err == dupFNErr; ++versuch) {
        Str255 name;
        Pvgettempfilename(name, Str255("tif"));
        if (name[0] > 63) name[0] = 63;
        err = FSMakeFSSpec(ziel.vRefNum, ziel.parID, name, &neu);
        if (err == noErr) {
            err = dupFNErr;  // taken: the next name
            continue;
        }
        if (err != fnfErr) return err;
        err = FSpCreate(&neu, creator, typ, 0);
    }
    return err;
}

OSErr Schreiben(const FSSpec& datei, std::span<const UInt8> daten) {
    SInt16 ref = 0;
    OSErr err = FSpOpenDF(&datei, fsWrPerm, &ref);
    if (err != noErr) return err;
    for (std::size_t pos = 0; err == noErr && pos < daten.size();) {
        SInt32 n = SInt32(std::min<std::size_t>(kStueck, daten.size() - pos));
        const SInt32 gewollt = n;
        err = FSWrite(ref, &n, daten.data() + pos);
        if (err == noErr && n != gewollt) err = ioErr;
        pos += std::size_t(gewollt);
    }
    if (err == noErr) err = SetEOF(ref, SInt32(daten.size()));
    const OSErr zu = FSClose(ref);
    return err != noErr ? err : zu;
}

// Whether the file holds exactly the bytes.
OSErr Vergleichen(const FSSpec& datei, std::span<const UInt8> daten) {
    std::vector<UInt8> gelesen;
    const OSErr err = Dateiganzlesen(datei, gelesen);
    if (err != noErr) return err;
    if (gelesen.size() != daten.size() || !std::equal(gelesen.begin(), gelesen.end(), daten.begin())) return ioErr;
    return noErr;
}

}  // namespace

OSErr Dateiganzlesen(const FSSpec& datei, std::vector<UInt8>& daten) {
    daten.clear();
    SInt16 ref = 0;
    OSErr err = FSpOpenDF(&datei, fsRdPerm, &ref);
    if (err != noErr) return err;
    SInt32 laenge = 0;
    err = GetEOF(ref, &laenge);
    if (err == noErr && (laenge < 0 || laenge > kGroesstedatei)) err = memFullErr;
    if (err == noErr) {
        try {
            daten.resize(std::size_t(laenge));
        } catch (const std::bad_alloc&) {
            err = memFullErr;
        }
    }
    for (std::size_t pos = 0; err == noErr && pos < daten.size();) {
        SInt32 n = SInt32(std::min<std::size_t>(kStueck, daten.size() - pos));
        const SInt32 gewollt = n;
        err = FSRead(ref, &n, daten.data() + pos);
        if (err == noErr && n != gewollt) err = eofErr;
        pos += std::size_t(gewollt);
    }
    FSClose(ref);
    if (err != noErr) {
        daten.clear();
        daten.shrink_to_fit();
    }
    return err;
}

OSErr Inhaltersetzen(const FSSpec& ziel, std::span<const UInt8> daten, OSType typ, OSType creator) {
    FSSpec neu{};
    OSErr err = Neuedateidaneben(ziel, neu, typ, creator);
    if (err != noErr) return err;
    err = Schreiben(neu, daten);
    if (err == noErr) err = Vergleichen(neu, daten);
    if (err == noErr) {
        // The resource fork goes with the contents in an exchange: the new
        // contents take the target's fork along.
        Resourceforkggfkopieren(ziel, neu);
        FSSpec z = ziel;
        err = PrvExchangeFiles(z, neu);
    }
    // Before the exchange (on failure) the new file holds the new contents,
    // after it the old ones; either way it goes.
    PrvDeleteFile(neu);
    return err;
}

}  // namespace pv::tiff::detail
