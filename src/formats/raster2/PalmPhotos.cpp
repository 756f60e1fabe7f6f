// Palm photo databases (type and creator 'Foto'): a JPEG file carried in
// records of up to 4,096 bytes, each tagged "DBLK" with its byte count; and
// the Palm save entry that writes the database kind the settings choose.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "bridges/PrvFiles.h"
#include "formats/raster1/RasterFrame.h"
#include "formats/raster2/PalmDatabase.h"
#include "formats/raster2/PalmWriters.h"
#include "formats/raster2/Raster2Readers.h"
#include "formats/tiffjpeg/JpegWriting.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/TempFiles.h"
#include "platform/bytes/ByteReader.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

using Palmbytes = pv::palm::Bytes;

// Wraps a JPEG file in Palm database records, unwraps it again, and picks the writer for a Palm
// save. Reading joins the tagged blocks in memory and puts a copy in a temporary file, since the
// JPEG reader is given both the bytes and a file. Saving runs the other way: the JPEG writer fills
// a temporary file, which is read back, deleted and cut into blocks behind a record list whose
// offsets are worked out beforehand. The dispatcher at the end takes the database kind from the
// settings and hands the caller the matching format code and name.
constexpr SInt16 kStrpalmfoto = 892, kStrfireviewerformat = 680, kStrtinyviewerformat = 765;
constexpr SInt16 kStrmonkeylogoformat = 787, kStrmonkeycardformat = 788;
// Counts JPEG bytes only; the tag and length in front of a block add 8 more. The reader goes by
// the stored lengths and does not rely on this size.
constexpr std::size_t kFotoblock = 4096;

// A file of this run's own in the private temporary folder, removed when
// the object goes, whatever way the reader leaves.
class Fotozwischendatei {
public:
    // True only when the file is complete, closed and has a spec. After a failed write pfad_ stays
    // set, so the destructor still removes the partial file.
    bool Anlegen(const std::vector<UInt8>& bytes) {
        SInt16 volume = 0;
        SInt32 ordner = 0;
        std::string ordnerpfad;
        if (Gettemporaryfolder(volume, ordner) != noErr || pv::files::DirIDToPath(ordner, ordnerpfad) != noErr)
            return false;
        pfad_ = ordnerpfad + "/pv-palmphoto-XXXXXX.jpg";
        // The 4 is the length of ".jpg", which stays behind the replaced X's. The final name is
        // written into pfad_ itself, the one the destructor unlinks.
        const int fd = mkstemps(pfad_.data(), 4);
        if (fd < 0) {
            // No file was made, so the destructor must find no name to unlink.
            pfad_.clear();
            return false;
        }
        std::size_t geschrieben = 0;
        // One write may take fewer bytes than asked, so the loop goes on from where it stopped. An
        // error or a zero count ends it, and the size comparison below turns that into failure.
        while (geschrieben < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + geschrieben, bytes.size() - geschrieben);
            if (n <= 0) break;
            geschrieben += std::size_t(n);
        }
        // The close comes first in the condition so that the descriptor is released even after a
        // short write.
        const bool ok = ::close(fd) == 0 && geschrieben == bytes.size();
        return ok && pv::files::PathToSpec(pfad_, spec_) == noErr;
    }
    const FSSpec& Spec() const { return spec_; }
    ~Fotozwischendatei() {
        if (!pfad_.empty()) ::unlink(pfad_.c_str());
    }

private:
    std::string pfad_;
    FSSpec spec_{};
};

}  // namespace

Boolean Jpegpdbauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge <= 0) return false;
    const Palmbytes daten = pv::palm::Dateibytes(puffer, laenge);
    pv::palm::Datenbank db;
    if (!pv::palm::Kopflesen(daten, db)) return false;
    // "Foto" must be both type and creator, while ".jpg" is accepted as a type with whatever
    // creator. The header alone decides this, before the record list is read.
    const bool foto = (db.typ == FourCC("Foto") && db.ersteller == FourCC("Foto")) || db.typ == FourCC(".jpg");
    if (!foto || !pv::palm::Datenbanklesen(daten, 0, 0, false, db)) return false;

    // The blocks in list order, never more bytes than the file holds.
    std::vector<UInt8> jpeg;
    jpeg.reserve(daten.size());
    for (const pv::palm::Eintrag& e : db.eintraege) {
        // The sum is made in 64 bits because an offset near the 32-bit limit would wrap and pass
        // the test. One record without room for its 8-byte head rejects the whole database.
        if (UInt64(e.offset) + 8 > daten.size()) return false;
        pv::bytes::ByteReader r = pv::bytes::ByteReader(daten.data(), daten.size()).at(e.offset);
        const UInt32 tag = r.fourcc();
        const UInt32 n = r.u32be();
        if (tag != FourCC("DBLK")) continue;
        // The third limit matters when several entries point at the same block. In a 10,000-byte
        // file, three entries for one 4,096-byte block give 4,096, 4,096 and then 1,808 bytes, so
        // the result can't outgrow the file or the reserved space.
        const std::size_t m = std::min<std::size_t>({n, r.remaining(), daten.size() - jpeg.size()});
        const auto block = r.view(m);
        jpeg.insert(jpeg.end(), block.begin(), block.end());
    }
    // FF D8 is the marker that opens a JPEG stream.
    if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return false;

    // Must stay in scope until the JPEG reader has returned, as its end deletes the file.
    Fotozwischendatei zwischen;
    if (!zwischen.Anlegen(jpeg)) return false;
    // The JPEG reader is handed the data as the open routine hands a file:
    // followed by zero bytes.
    const std::size_t jpeglaenge = jpeg.size();
    jpeg.resize(jpeglaenge + 8192, 0);
    if (!Jfifauspacken(bild, reinterpret_cast<Ptr>(jpeg.data()), SInt32(jpeglaenge), zwischen.Spec(), FourCC("JPEG"),
                       true, true, 0, modus, prozent, false, 0, 0))
        return false;
    // The image's file is the database, not a JPEG file: no lossless cut
    // may be taken from it.
    bild->Jpegunveraendert = false;
    pv::palm::Formatsetzen(bild, kStrpalmfoto, FourCC("Foto"));
    return true;
}

Boolean Jpegpdbeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                         const Str255& dateiname, SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild || !quelle || !G_saveprefsptr) return false;
    // The JPEG is made in a file of this run's own in the private temporary
    // folder and removed on every way out.
    SInt16 volume = 0;
    SInt32 ordner = 0;
    FSSpec temp{};
    if (OSErr err = Gettemporaryfolder(volume, ordner); err != noErr) {
        Systemalrtausfuehren(err, Str255(ziel.name), modus);
        return false;
    }
    FSSpec imordner{};
    imordner.vRefNum = volume;
    imordner.parID = ordner;
    if (OSErr err = pv::io::FreeSaveName(imordner, "jpg", temp); err != noErr) {
        Systemalrtausfuehren(err, Str255(ziel.name), modus);
        return false;
    }
    if (!Jfifeinpacken(bild, quelle, breite, hoehe, temp, true, true, modus, prozent, dateiname, *G_saveprefsptr)) {
        pv::io::RemoveSaveName(temp);
        return false;
    }
    Ptr jpeg = nullptr;
    SInt32 laenge = 0;
    const OSErr lesen = PrvReadFileData(temp, jpeg, laenge);
    // Done before the result is looked at, so success and failure both leave no file behind.
    pv::io::RemoveSaveName(temp);
    if (lesen != noErr || !jpeg || laenge <= 0) {
        if (jpeg) DisposePtr(jpeg);
        Systemalrtausfuehren(lesen != noErr ? lesen : ioErr, Str255(ziel.name), modus);
        return false;
    }
    // Rounded up: 10,000 bytes give 14,095 / 4,096 = 3 records, holding 4,096, 4,096 and 1,808
    // bytes. The limit below also comes before the count is narrowed to 16 bits.
    const std::size_t n = (std::size_t(laenge) + kFotoblock - 1) / kFotoblock;
    if (n > std::size_t(pv::palm::kMaxsaetze)) {
        DisposePtr(jpeg);
        Systemalrtausfuehren(paramErr, Str255(ziel.name), modus);
        return false;
    }
    std::vector<UInt8> aus;
    pv::palm::Kopfwerte k;
    k.name = pv::palm::Ohneendung(dateiname) + ".jpg";
    k.attribute = 1;
    k.version = 4;
    k.datum = pv::palm::Jetzt();
    k.typ = FourCC("Foto");
    k.ersteller = FourCC("Foto");
    k.anzahl = UInt16(n);
    pv::palm::Kopfschreiben(aus, k);
    // With 3 records the first starts 3 * 8 + 2 = 26 bytes after the header, and the next ones
    // follow at steps of 4,104. The fixed step holds because only the last block can be short.
    for (std::size_t j = 0; j < n; ++j)
        pv::palm::Satzeintrag(aus, UInt32(pv::palm::kKopflaenge + 8 * n + 2 + (kFotoblock + 8) * j), 0, UInt32(j + 1));
    // These are the 2 bytes counted in the offsets above; without them the offsets would miss the
    // tags.
    pv::palm::Nullen(aus, 2);
    const UInt8* q = reinterpret_cast<const UInt8*>(jpeg);
    for (std::size_t j = 0; j < n; ++j) {
        const std::size_t m = std::min(kFotoblock, std::size_t(laenge) - j * kFotoblock);
        pv::palm::Be32(aus, FourCC("DBLK"));
        pv::palm::Be32(aus, UInt32(m));
        aus.insert(aus.end(), q + j * kFotoblock, q + j * kFotoblock + m);
    }
    DisposePtr(jpeg);
    return pv::palm::Palmdateischreiben(ziel, FourCC("IMVS"), pv::palm::Fotoersteller(), aus, modus);
}

Boolean Palmeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                      const Str255& dateiname, SInt32 modus, Prozentdialogrec* prozent, OSType& formatcode,
                      SInt16& formatname) {
    // The format code and name of each kind, by the setting's value.
    struct Palmart {
        OSType code;
        SInt16 name;
    };
    // Indexed by the setting, so the rows must keep the order of the cases in the switch, and the
    // range test below must match their number.
    static constexpr Palmart kArten[] = {{FourCC("PDB "), kStrfireviewerformat}, {FourCC("KSic"), kStrtinyviewerformat},
                                         {FourCC("TlPt"), kStrfireviewerformat}, {FourCC("MkLG"), kStrmonkeylogoformat},
                                         {FourCC("MkCF"), kStrmonkeycardformat}, {FourCC("Foto"), kStrpalmfoto}};
    const SInt32 art = pv::prefs::Settings().Savepalmmethod;
    if (art < 0 || art > 5) return false;
    bool ok = false;
    switch (art) {
        case 0: ok = Fireviewerpdbeinpacken(bild, quelle, breite, hoehe, ziel, dateiname, modus, prozent); break;
        case 1: ok = Tinyviewerpdbeinpacken(bild, quelle, breite, hoehe, ziel, dateiname, modus, prozent); break;
        case 2: ok = Tealpaintpdbeinpacken(quelle, breite, hoehe, ziel, dateiname, modus, prozent); break;
        case 3:
        case 4:
            ok = Monkeylogocardeinpacken(bild, quelle, breite, hoehe, ziel, dateiname, art == 3, modus, prozent);
            break;
        default: ok = Jpegpdbeinpacken(bild, quelle, breite, hoehe, ziel, dateiname, modus, prozent); break;
    }
    // Set even when the writer failed; only a setting out of range leaves the caller's values
    // untouched.
    formatcode = kArten[art].code;
    formatname = kArten[art].name;
    return ok;
}
