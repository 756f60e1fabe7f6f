// The JPEG reader: finds the stream in the data, lets the marker walk decide
// and collect the metadata, makes the pixel buffer (8-bit grey or 32-bit)
// and decodes through the JPEG glue from the file or from memory, reduced
// when a preview asks for it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/tiffjpeg/JpegDecodeDetail.h"
#include "formats/tiffjpeg/JpegGlue.h"
#include "formats/tiffjpeg/JpegMarkers.h"
#include "formats/tiffjpeg/JpegRowStream.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "foundation/WholePicture.h"
#include "foundation/WorkThreads.h"
#include "metadata/Exif.h"
#include "bridges/PosixPath.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "platform/memory/PagesAhead.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStrjpegoeffnen = 264;     // progress title
constexpr SInt16 kStrformatjpeg = 265;      // format name
constexpr SInt16 kMeldunghalbegroesse = 274;
constexpr SInt16 kMeldungbeschaedigt = 122;  // list 400: damaged, only what could be read is shown
constexpr SInt16 kMeldungunlesbar = 1921;    // list 400: "The file # is a # file, but it is damaged ..." 
constexpr SInt16 kMeldunggrund = 1922;       // list 400: "The file # cannot be read: #"
// The decoders' answer for data the library found damaged (an error after
// the first rows, or its warnings: data cut short, corrupt entropy data).
constexpr SInt32 kBeschaedigt = 2;
constexpr SInt32 kSuchbereich = 200;        // positions searched for a stream after junk
constexpr UInt16 kTagxresolution = 282;
constexpr UInt16 kTagresolutionunit = 296;
constexpr UInt16 kTagyresolution = 283;

// Why a frame the library refuses is not a damaged file: the first frame
// header's precision or its lossless coding (or JPEG-LS), which the JPEG library of the
// system does not decode. Empty when the frame header is an ordinary one (or
// none is found before the scan).
std::string Nichtgelesenevariante(const UInt8* d, SInt32 n) {
    SInt32 p = 2;
    while (p + 4 <= n) {
        if (d[p] != 0xFF) return {};
        const UInt8 m = d[p + 1];
        if (m == 0xFF) {
            ++p;
            continue;
        }
        if (m == 0xDA || m == 0xD9) return {};
        const SInt32 laenge = (SInt32(d[p + 2]) << 8) | d[p + 3];
        // JPEG-LS (ISO 14495) frames: another coding than JPEG's.
        if (m == 0xF7)
            return "it is a JPEG-LS file, a kind of JPEG that Pixvane's JPEG library does not decode";
        const bool rahmen = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (rahmen && p + 4 < n) {
            if (m == 0xC3 || m == 0xC7 || m == 0xCB || m == 0xCF)
                return "it is a lossless JPEG file, which Pixvane's JPEG library does not decode";
            if (d[p + 4] != 8)
                return "it is a JPEG file with " + std::to_string(d[p + 4]) +
                       "-bit samples, which Pixvane's JPEG library does not decode (it reads 8-bit samples)";
            return {};
        }
        if (laenge < 2) return {};
        p += 2 + laenge;
    }
    return {};
}

bool Praeferenz(SInt32 Parameterrec::*feld) { return pv::prefs::Settings().*feld != 0; }

SInt32 Aufgerundet(SInt32 wert, SInt32 nenner) { return nenner > 1 ? (wert + nenner - 1) / nenner : wert; }

// The denominator of a reduced decode for a target size: the largest of 8, 4
// and 2 at which both sides still reach the target; 1 when none does.
SInt32 Reduktionsnenner(SInt32 breite, SInt32 hoehe, SInt32 zielbreite, SInt32 zielhoehe) {
    for (SInt32 n : {8, 4, 2})
        if (breite / n >= zielbreite && hoehe / n >= zielhoehe) return n;
    return 1;
}

// Makes the pixel buffer for the record's size and depth; paramErr for a
// size beyond the sides a buffer can have or the pixel ceiling.
SInt32 Puffermachen(Bildrec* bild) {
    const SInt64 pixel = SInt64(bild->Bildbreite) * bild->Bildhoehe;
    if (bild->Bildbreite < 1 || bild->Bildhoehe < 1 || bild->Bildbreite > kPrvMaxGWorldSide ||
        bild->Bildhoehe > kPrvMaxGWorldSide || pixel > pv::graphics::MaxImagePixels())
        return paramErr;
    const SInt32 fehler = Prvnewgworldandctab(&bild->Bildgworld, bild->Bildbreite, bild->Bildhoehe,
                                              SInt16(bild->Bildtiefe), bild->Bildpalette, &bild->Bildfarbtabelle);
    if (fehler != noErr) {
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
    }
    return fehler;
}

// Whether the stream is far too short for the frame its header claims: a
// Huffman-coded frame (baseline, extended or progressive) spends at least
// one bit on every 8 x 8 block of every component (its DC difference in the
// first scan), so a frame of more blocks than eight times the bytes after
// its header cannot be filled by the data. Such a frame is refused before
// any buffer is made for it (a few kilobytes claiming 34,464 x 34,464
// pixels would otherwise take gigabytes and minutes). Arithmetic-coded,
// lossless and hierarchical frames, and frames whose height comes later
// (DNL), are not judged.
bool Datenzuknapp(const UInt8* strom, SInt32 laenge) {
    SInt64 p = 2;
    while (p + 4 <= laenge) {
        if (strom[p] != 0xFF) return false;
        const UInt8 marke = strom[p + 1];
        if (marke == 0xFF) {
            ++p;  // fill byte
            continue;
        }
        if (marke == 0x01 || (marke >= 0xD0 && marke <= 0xD8)) {
            p += 2;
            continue;
        }
        const SInt64 segment = SInt64(strom[p + 2]) << 8 | strom[p + 3];
        if (segment < 2) return false;
        if (marke == 0xDA || marke == 0xD9) return false;  // scan data or end before a frame
        if (marke >= 0xC0 && marke <= 0xCF && marke != 0xC4 && marke != 0xC8 && marke != 0xCC) {
            if (marke != 0xC0 && marke != 0xC1 && marke != 0xC2) return false;
            if (p + 2 + segment > laenge || segment < 8) return false;
            const UInt8* f = strom + p + 4;
            const SInt64 hoehe = SInt64(f[1]) << 8 | f[2], breite = SInt64(f[3]) << 8 | f[4];
            const SInt32 komponenten = f[5];
            if (hoehe == 0 || breite == 0 || komponenten < 1 || segment < 8 + 3 * komponenten) return false;
            SInt32 hmax = 1, vmax = 1;
            for (SInt32 c = 0; c < komponenten; ++c) {
                hmax = std::max<SInt32>(hmax, f[7 + 3 * c] >> 4);
                vmax = std::max<SInt32>(vmax, f[7 + 3 * c] & 15);
            }
            SInt64 bloecke = 0;
            for (SInt32 c = 0; c < komponenten; ++c) {
                const SInt32 h = std::max(1, f[7 + 3 * c] >> 4), v = std::max(1, f[7 + 3 * c] & 15);
                const SInt64 b = (breite * h + hmax - 1) / hmax, z = (hoehe * v + vmax - 1) / vmax;
                bloecke += ((b + 7) / 8) * ((z + 7) / 8);
            }
            return bloecke / 8 > SInt64(laenge) - p;
        }
        p += 2 + segment;
    }
    return false;
}

void Pufferfreigeben(Bildrec* bild) {
    PrvDisposeGWorld(&bild->Bildgworld);
    PrvDisposeCTab(&bild->Bildfarbtabelle);
}

void Protokollieren(const FSSpec& datei) {
    char pfad[kPosixPathBufferSize];
    if (FSSpecToPOSIXPath(datei, pfad) != noErr) pfad[0] = 0;
    const std::string zeile = std::string("[PV] Opening JPEG file with JPEG6.x library: ") + pfad + "\n";
    std::fwrite(zeile.data(), 1, zeile.size(), stderr);
    std::fflush(stderr);
}

// The EXIF resolution, when the EXIF record has a usable one, replaces the
// JFIF density.
void Exifaufloesunguebernehmen(Bildrec* bild) {
    if (!bild->Exifdaten) return;
    // ResolutionUnit 3: the values count pixels per centimetre (scanners
    // write them so); the record keeps pixels per inch.
    UInt32 einheit = 2;
    ExifGetTagLong(bild->Exifdaten, kExifIfd0, kTagresolutionunit, einheit);
    const double faktor = einheit == 3 ? 2.54 : 1.0;
    UInt32 zaehler = 0, nenner = 0;
    if (ExifGetRational(bild->Exifdaten, kExifIfd0, kTagxresolution, zaehler, nenner) && zaehler > 0 && nenner > 0)
        bild->Aufloesungx = double(zaehler) / double(nenner) * faktor;
    zaehler = nenner = 0;
    if (ExifGetRational(bild->Exifdaten, kExifIfd0, kTagyresolution, zaehler, nenner) && zaehler > 0 && nenner > 0)
        bild->Aufloesungy = double(zaehler) / double(nenner) * faktor;
    bild->Jpegunveraendert = true;
}

// The request of the batch's convert step (ScopedRowStreamRequest).
struct Stromanfrage {
    bool aktiv = false;
    FSSpec datei{};
};
thread_local Stromanfrage t_stromanfrage;

// Takes the request when it is for this file.
bool Stromangefragt(const FSSpec& datei) {
    Stromanfrage& a = t_stromanfrage;
    if (!a.aktiv || a.datei.vRefNum != datei.vRefNum || a.datei.parID != datei.parID || a.datei.name != datei.name)
        return false;
    a.aktiv = false;
    return true;
}

// The rows of a picture still to come from its decode (see JpegRowStream.h).
// Grey rows are complemented as they arrive, as the open complements the
// whole buffer; rows the decode never reached (data cut short) are too.
class Jpegzeilenstrom final : public pv::bridges::PendingRows {
public:
    Jpegzeilenstrom(std::unique_ptr<pv::jpeg::detail::Zeilendekoder> dekoder, Ptr basis, SInt32 zeilenbytes,
                    SInt32 breite, SInt32 hoehe, bool grau, const Str255& dateiname, SInt32 modus, const char* pfad)
        : dekoder_(std::move(dekoder)), basis_(basis), zeilenbytes_(zeilenbytes),
          zeilenlaenge_(std::clamp<SInt32>(grau ? breite : breite * 4, 0, zeilenbytes)), hoehe_(hoehe), grau_(grau),
          dateiname_(dateiname), modus_(modus), pfad_(pfad) {
        // Its rows are given back as they are written: pages of 4 KiB, not
        // huge ones that would stay whole until their last row is written.
        pv::memory::WithdrawHugePages(basis_);
    }

    // Verbose output tells how many rows a writer took as they came.
    ~Jpegzeilenstrom() override {
        Melden();
        if (genommen_ <= 0 || !Praeferenz(&Parameterrec::Miscverboseconsole)) return;
        const std::string zeile = "[PV] Rows of " + pfad_ + " decoded as they were written: " +
                                  std::to_string(genommen_) + " of " + std::to_string(hoehe_) + "\n";
        std::fwrite(zeile.data(), 1, zeile.size(), stderr);
        std::fflush(stderr);
    }

    void Provide(SInt32 zeilen) override {
        zeilen = std::clamp<SInt32>(zeilen, 0, hoehe_);
        if (zeilen <= bereit_) return;
        dekoder_->Weiter(zeilen);
        // Rows in pages moved ahead (Consumed) hold bytes of earlier rows:
        // what the decode did not write there (a row's padding, rows after
        // the data's end) is cleared, as fresh pages read.
        if (vorraus_ > 0) {
            const SInt32 geschrieben = std::clamp<SInt32>(dekoder_->Ergebnis().zeilen, bereit_, zeilen);
            for (SInt32 y = bereit_; y < zeilen && Size(zeilenbytes_) * y < vorraus_; ++y) {
                UInt8* z = reinterpret_cast<UInt8*>(basis_) + std::ptrdiff_t(zeilenbytes_) * y;
                const SInt32 ab = y < geschrieben ? zeilenlaenge_ : 0;
                if (ab < zeilenbytes_) std::memset(z + ab, 0, std::size_t(zeilenbytes_ - ab));
            }
        }
        if (grau_) {
            for (SInt32 y = bereit_; y < zeilen; ++y) {
                UInt8* z = reinterpret_cast<UInt8*>(basis_) + std::ptrdiff_t(zeilenbytes_) * y;
                for (SInt32 x = 0; x < zeilenbytes_; ++x) z[x] = UInt8(~z[x]);
            }
        }
        bereit_ = zeilen;
        // The open's word on damaged data, now that the decode knows; said
        // by the writer's own thread (Consumed), or at the end.
        if (dekoder_->Beendet() && dekoder_->Ergebnis().status == kBeschaedigt && !gemeldet_) meldung_ = true;
    }

    void Consumed(SInt32 zeilen) override {
        Melden();
        zeilen = std::clamp<SInt32>(zeilen, 0, bereit_);
        genommen_ = std::max(genommen_, zeilen);
        const Size bis = Size(zeilen) * zeilenbytes_;
        if (bis <= freigegeben_) return;
        // The page the range ends in is given back with the next range.
        const Size seite = pv::memory::MemoryPageSize();
        const Size ende = bis / seite * seite;
        if (ende > freigegeben_) {
            // The pages of the rows taken serve the rows still to come, past
            // those decoded and those moved there before: no page of the
            // picture is cleared and faulted in twice. Near the end, where
            // no room is left ahead, they are given back.
            const Size laenge = ende - freigegeben_;
            const Size bereitbis = (Size(bereit_) * zeilenbytes_ + seite - 1) / seite * seite;
            const Size vorn = std::max(vorraus_, bereitbis);
            if (vorn + laenge <= Size(hoehe_) * zeilenbytes_ &&
                pv::memory::MovePtrPages(basis_, freigegeben_, laenge, vorn))
                vorraus_ = vorn + laenge;
            else
                pv::memory::DiscardPtrRange(basis_, freigegeben_, laenge);
            freigegeben_ = ende;
        }
    }

private:
    void Melden() {
        if (!meldung_ || gemeldet_) return;
        gemeldet_ = true;
        ALRTOK(kMeldungbeschaedigt, dateiname_, Str255(), modus_);
    }

    std::unique_ptr<pv::jpeg::detail::Zeilendekoder> dekoder_;
    Ptr basis_;
    SInt32 zeilenbytes_;
    SInt32 zeilenlaenge_;     // the bytes of a row the decode writes
    SInt32 hoehe_;
    bool grau_;
    Str255 dateiname_;
    SInt32 modus_;
    std::string pfad_;
    SInt32 bereit_ = 0;      // rows provided
    SInt32 genommen_ = 0;    // rows the writer is done with
    Size freigegeben_ = 0;   // bytes given back (whole pages)
    Size vorraus_ = 0;       // the end of the pages moved ahead
    bool meldung_ = false;   // the damaged data is still to be told
    bool gemeldet_ = false;
};

}  // namespace

namespace pv::jpeg::detail {

SInt32 Ersterscan(const UInt8* d, SInt32 laenge) {
    if (!d || laenge < 4 || d[0] != 0xFF || d[1] != 0xD8) return -1;
    SInt64 p = 2;
    while (p + 4 <= laenge) {
        if (d[p] != 0xFF) return -1;
        const UInt8 m = d[p + 1];
        if (m == 0xFF) {  // fill byte
            ++p;
            continue;
        }
        if (m == 0xDA) return SInt32(p);
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) {
            p += 2;
            continue;
        }
        const SInt32 l = SInt32(d[p + 2]) << 8 | d[p + 3];
        if (l < 2) return -1;
        p += 2 + l;
    }
    return -1;
}

namespace {
bool Alleslesen(int fd, UInt8* ziel, SInt64 anzahl, SInt64 position) {
    while (anzahl > 0) {
        const ssize_t n = pread(fd, ziel, std::size_t(std::min<SInt64>(anzahl, SInt64(1) << 24)), off_t(position));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        ziel += n;
        anzahl -= n;
        position += n;
    }
    return true;
}
}  // namespace

Kopiefreigabe::~Kopiefreigabe() {
    if (fd_ >= 0) close(fd_);
}

bool Kopiefreigabe::Anfangen(Ptr block, SInt32 laenge, SInt32 ab, const char* pfad, bool vertauscht) {
    if (fd_ >= 0 || !block || !pfad || !pfad[0] || ab < 4 || SInt64(laenge) - ab < kFreigabeschritt) return false;
    const int fd = open(pfad, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // The block must be the file's bytes: its length, the bytes before the
    // scan and the last bytes (a block that is not the file's own, or that
    // another reader changed, is told apart here).
    struct stat st{};
    bool gleich = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == laenge;
    const auto* b = reinterpret_cast<const UInt8*>(block);
    std::vector<UInt8> vergleich;
    if (gleich) {
        try {
            vergleich.resize(std::size_t(std::max<SInt32>(ab, 4096)));
        } catch (const std::bad_alloc&) {
            gleich = false;
        }
    }
    if (gleich) gleich = Alleslesen(fd, vergleich.data(), ab, 0);
    if (gleich && vertauscht) std::swap(vergleich[0], vergleich[1]);
    if (gleich) gleich = std::memcmp(vergleich.data(), b, std::size_t(ab)) == 0;
    const SInt32 ende = std::min<SInt32>(4096, laenge - ab);
    if (gleich) gleich = Alleslesen(fd, vergleich.data(), ende, laenge - ende);
    if (gleich) gleich = std::memcmp(vergleich.data(), b + (laenge - ende), std::size_t(ende)) == 0;
    if (!gleich) {
        close(fd);
        return false;
    }
    fd_ = fd;
    block_ = block;
    laenge_ = laenge;
    ab_ = bis_ = ab;
    return true;
}

void Kopiefreigabe::Freigeben(SInt64 bis) {
    bis = std::min(bis, laenge_);
    if (fd_ < 0 || bis <= bis_) return;
    pv::memory::DiscardPtrRange(block_, Size(bis_), Size(bis - bis_));
    bis_ = bis;
}

void Kopiefreigabe::Verbraucht(SInt64 bis) {
    if (fd_ >= 0 && bis - bis_ >= kFreigabeschritt) Freigeben(bis);
}

void Kopiefreigabe::Allesfreigeben() { Freigeben(laenge_); }

bool Kopiefreigabe::Zurueckholen() {
    if (fd_ < 0 || bis_ <= ab_) return true;
    const bool ok = Alleslesen(fd_, reinterpret_cast<UInt8*>(block_) + ab_, bis_ - ab_, ab_);
    bis_ = ab_;
    return ok;
}

}  // namespace pv::jpeg::detail

namespace pv::jpeg {

SInt64 RowStreamThreshold() {
    static const SInt64 schwelle = [] {
        SInt64 wert = SInt64(32) << 20;
        if (const char* text = std::getenv("PIXVANE_STREAMING_MIN_BYTES"); text && *text) {
            char* ende = nullptr;
            const long long gelesen = std::strtoll(text, &ende, 10);
            if (ende && *ende == 0 && gelesen >= 0) wert = SInt64(gelesen);
        }
        return wert;
    }();
    return schwelle;
}

ScopedRowStreamRequest::ScopedRowStreamRequest(const FSSpec& file) { t_stromanfrage = Stromanfrage{true, file}; }

ScopedRowStreamRequest::~ScopedRowStreamRequest() { t_stromanfrage = Stromanfrage{}; }

}  // namespace pv::jpeg

Boolean Jfifauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, OSType dateityp, bool fortschritt,
                      bool texte, SInt32 startposition, SInt32 modus, Prozentdialogrec* prozent, bool vorschau,
                      SInt32 maxbreite, SInt32 maxhoehe, bool dateidaten) {
    if (!bild || !puffer || laenge < 4 || startposition < 0 || startposition >= laenge - 2) return false;
    auto* daten = reinterpret_cast<UInt8*>(puffer);
    const Str255 dateiname(datei.name);
    Str255 endung;
    Endunguppercaseholen(dateiname, endung);

    // A start marker with its bytes swapped is mended in place, and undone
    // when the read fails.
    bool vertauscht = false;
    if (startposition == 0 && daten[0] == 0xD8 && daten[1] == 0xFF) {
        std::swap(daten[0], daten[1]);
        vertauscht = true;
    }
    auto scheitern = [&]() {
        if (vertauscht) std::swap(daten[0], daten[1]);
        return false;
    };

    // Junk before the stream is passed over only for ".jpg" files.
    SInt32 start = startposition;
    if (start == 0 && !(daten[0] == 0xFF && daten[1] == 0xD8 && daten[2] == 0xFF)) {
        for (SInt32 p = 0; p < kSuchbereich && p + 3 < laenge; ++p) {
            if (daten[p] == 0xFF && daten[p + 1] == 0xD8 && daten[p + 2] == 0xFF) {
                if (p > 0 && !dateiname.empty() && endung == "JPG") start = p;
                break;
            }
        }
    }
    if (endung == "SKP") return scheitern();

    const UInt8* strom = daten + start;
    const SInt32 stromlaenge = laenge - start;
    SInt32 komponenten = 0, breite = 0, hoehe = 0;
    bool progressiv = false, vierkomponenten = false;
    if (!Isteseinjfif(bild, strom, stromlaenge, dateiname, komponenten, datei, progressiv, vierkomponenten, texte,
                      true, true, bild->Farbprofilaktiv, bild->Farbprofilspec, modus, prozent, breite, hoehe,
                      dateityp)) {
        if (const std::string grund = Nichtgelesenevariante(strom, stromlaenge); !grund.empty() && !dateiname.empty())
            ALRTOK(kMeldunggrund, dateiname, Str255(grund), modus);
        return scheitern();
    }

    // The library's own view of the header decides the size of the buffer;
    // data it refuses (other precisions, lossless or damaged frames) is not
    // read.
    SInt32 lbreite = 0, lhoehe = 0, lkomponenten = 0, frei = 0;
    if (!PrvGetJpegInfo(strom, stromlaenge, lbreite, lhoehe, lkomponenten, frei)) {
        if (const std::string grund = Nichtgelesenevariante(strom, stromlaenge); !grund.empty() && !dateiname.empty())
            ALRTOK(kMeldunggrund, dateiname, Str255(grund), modus);
        return scheitern();
    }
    breite = lbreite;
    hoehe = lhoehe;
    komponenten = lkomponenten;
    if (Datenzuknapp(strom, stromlaenge)) {
        // A JPEG inside another file has no name of its own: the user's file.
        const Str255* laden = pv::alerts::ScopedLoadingFile::Current();
        ALRTOK(kMeldungunlesbar, dateiname.empty() && laden ? *laden : dateiname, Str255("JPEG"), modus);
        return scheitern();
    }

    if (Praeferenz(&Parameterrec::Miscverboseconsole)) Protokollieren(datei);
    bild->Jpegprogressiv = progressiv;
    bild->Jpegvierkomponenten = vierkomponenten || komponenten == 4;
    if (fortschritt) Infotitelausgebennr(prozent, kStrjpegoeffnen);

    SInt32 nenner = 1;
    if (vorschau && maxbreite > 0 && maxhoehe > 0) nenner = Reduktionsnenner(breite, hoehe, maxbreite, maxhoehe);
    bild->Unreduziertebreite = nenner > 1 ? breite : 0;
    bild->Unreduziertehoehe = nenner > 1 ? hoehe : 0;
    bild->Bildbreite = Aufgerundet(breite, nenner);
    bild->Bildhoehe = Aufgerundet(hoehe, nenner);

    if (komponenten == 1) {
        bild->Bildtiefe = 8;
        Graustufenpalettesetzen(bild->Bildpalette, 8, true);
    } else {
        bild->Bildtiefe = 32;
    }

    SInt32 fehler = Puffermachen(bild);
    if (fehler == -116 || fehler == paramErr) {
        // Too large: half the size (or half the reduced size, as long as the
        // library can scale that far).
        if (nenner * 2 <= 8) {
            nenner *= 2;
            bild->Unreduziertebreite = breite;
            bild->Unreduziertehoehe = hoehe;
            bild->Bildbreite = Aufgerundet(breite, nenner);
            bild->Bildhoehe = Aufgerundet(hoehe, nenner);
            fehler = Puffermachen(bild);
            if (fehler == noErr) ALRTOK(kMeldunghalbegroesse, dateiname, Str255(), modus);
        }
    }
    if (fehler != noErr) {
        Systemalrtausfuehren(SInt16(fehler), dateiname, modus);
        return scheitern();
    }

    Zaehler_starten(bild);
    PrvLockGWorld(bild->Bildgworld);
    if (fortschritt) Prozentbalkenzeichnen(prozent, false);

    pv::jpeg::detail::Dekodierauftrag auftrag;
    auftrag.basis = PrvGetBaseAddr(bild->Bildgworld);
    auftrag.zeilenbytes = PrvGetRowBytes(bild->Bildgworld);
    auftrag.maxzeilen = bild->Bildhoehe;
    auftrag.fortschritt = fortschritt;
    auftrag.prozent = prozent;
    auftrag.nenner = nenner;
    pv::jpeg::detail::Dekodierergebnis ergebnis;
    char pfad[kPosixPathBufferSize];
    pfad[0] = 0;
    const bool ausspeicher = dateiname.empty() || start > 0 || Praeferenz(&Parameterrec::Openjpegfrommemory) ||
                             FSSpecToPOSIXPath(datei, pfad) != noErr || pfad[0] == 0;
    // The copy's scan data goes back to the system while the rows are
    // decoded (see Kopiefreigabe); `pfad` is the file's path either way.
    pv::jpeg::detail::Kopiefreigabe freigabe;
    if (dateidaten && start == 0 && !dateiname.empty() && (pfad[0] || FSSpecToPOSIXPath(datei, pfad) == noErr))
        freigabe.Anfangen(puffer, laenge, pv::jpeg::detail::Ersterscan(daten, laenge), pfad, vertauscht);
    bool zurueck = true;  // the copy is whole again (or was never touched)
    // The rows of a large picture the batch's convert step asked for come as
    // its writer takes them: the decode (from the file itself, whatever the
    // open reads from otherwise: the same bytes give the same rows) reads its
    // first row here and goes on from there later. Data the library refuses
    // before that row, a picture of one row, and data that does not end with
    // its end marker (cut short: the open says so before anything is
    // written) take the open's usual way.
    std::unique_ptr<Jpegzeilenstrom> zeilenstrom;
    const bool endmarke = laenge >= 4 && daten[laenge - 2] == 0xFF && daten[laenge - 1] == 0xD9;
    if (Stromangefragt(datei) && endmarke && !dateiname.empty() && dateidaten && start == 0 && !vertauscht && nenner == 1 &&
        !vorschau && !progressiv && (komponenten == 1 || komponenten == 3) &&
        !(bild->Exiforientierung >= 2 && bild->Exiforientierung <= 8) &&
        SInt64(auftrag.zeilenbytes) * bild->Bildhoehe >= pv::jpeg::RowStreamThreshold() &&
        (pfad[0] || FSSpecToPOSIXPath(datei, pfad) == noErr) && pfad[0]) {
        pv::jpeg::detail::Dekodierauftrag stromauftrag = auftrag;
        stromauftrag.pfad = pfad;
        stromauftrag.fortschritt = false;
        stromauftrag.prozent = nullptr;
        auto dekoder = std::make_unique<pv::jpeg::detail::Zeilendekoder>(stromauftrag);
        if (dekoder->Starten()) dekoder->Weiter(1);
        if (!dekoder->Beendet()) {
            ergebnis = dekoder->Ergebnis();
            ergebnis.status = 1;
            freigabe.Allesfreigeben();
            zeilenstrom = std::make_unique<Jpegzeilenstrom>(std::move(dekoder), auftrag.basis, auftrag.zeilenbytes,
                                                            bild->Bildbreite, bild->Bildhoehe, bild->Bildtiefe == 8, dateiname, modus,
                                                            pfad);
        }
    }
    // With a processor to spare, the picture's new pages are faulted in
    // beside the decode instead of in it (not those of rows still to come:
    // they stay untouched until their writer takes them).
    std::optional<pv::memory::PagesAhead> seiten;
    if (!zeilenstrom)
        seiten.emplace(auftrag.basis,
                       std::size_t(std::max<SInt32>(auftrag.zeilenbytes, 0)) *
                           std::size_t(std::max<SInt32>(bild->Bildhoehe, 0)),
                       pv::threads::Arbeitsthreads() > 1);
    if (!zeilenstrom && !ausspeicher) {
        auftrag.pfad = pfad;
        freigabe.Allesfreigeben();
        pv::jpeg::detail::Jpegdekodieren(auftrag, &ergebnis);
        if (ergebnis.status <= 0 || ergebnis.zeilen == 0) zurueck = freigabe.Zurueckholen();
    }
    // A file that cannot be opened, or whose decode gave no rows (its
    // first bytes may differ from the mended copy in memory), is decoded
    // from memory.
    if (!zeilenstrom && (ausspeicher || ergebnis.status <= 0 || ergebnis.zeilen == 0)) {
        auftrag.pfad = nullptr;
        auftrag.daten = strom;
        auftrag.laenge = stromlaenge;
        auftrag.freigabe = &freigabe;
        auftrag.freigabeversatz = start;
        if (zurueck) {
            pv::jpeg::detail::Jpegdekodieren(auftrag, &ergebnis);
        } else {
            // The file changed under the decode and its copy cannot be had
            // again: nothing is decoded from what is left of it.
            ergebnis = pv::jpeg::detail::Dekodierergebnis{};
        }
    }
    bild->Jpegsamplingh = ergebnis.samplingh;
    bild->Jpegsamplingv = ergebnis.samplingv;
    // Damaged or stopped data still counts when rows arrived; data refused
    // before the first row leaves no image.
    const bool erfolg = ergebnis.status > 0 && ergebnis.zeilen > 0;
    // A failed read leaves the copy as it was for the next reader tried.
    if (!erfolg) freigabe.Zurueckholen();

    if (erfolg && bild->Bildtiefe == 8 && !zeilenstrom) {
        // Decoded grey has 0 for black; the palette has black at 255.
        auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild->Bildgworld));
        const SInt32 zeilenbytes = PrvGetRowBytes(bild->Bildgworld);
        for (SInt32 y = 0; y < bild->Bildhoehe; ++y) {
            UInt8* z = basis + std::ptrdiff_t(zeilenbytes) * y;
            for (SInt32 x = 0; x < zeilenbytes; ++x) z[x] = UInt8(~z[x]);
        }
    }
    bild->Jpegunveraendert = true;
    PrvUnlockGWorld(bild->Bildgworld);
    if (!erfolg) Pufferfreigeben(bild);

    bild->Formatcode = FourCC("JPEG");
    Stringholen(kStrformatjpeg, bild->Formatname);
    if (bild->Jpegprogressiv) bild->Formatname.append(" (progressive)");
    Zaehler_stoppen(bild);

    if (!erfolg) return scheitern();
    if (ergebnis.status == kBeschaedigt) ALRTOK(kMeldungbeschaedigt, dateiname, Str255(), modus);
    // Every row decoded without a complaint of the library (rows still to
    // come report their damage themselves when they are decoded).
    else if (ergebnis.status == 1 && (zeilenstrom || ergebnis.zeilen >= bild->Bildhoehe))
        pv::reading::NoteWholePicture();
    // Four components hold ink amounts (CMYK, or YCCK made CMYK by the
    // library): the opening converts them to RGB like every CMYK image.
    if (bild->Bildtiefe == 32 && komponenten == 4) bild->Cmykdaten = 1;
    if (Praeferenz(&Parameterrec::Openexifoverwritejpeg)) Exifaufloesunguebernehmen(bild);
    if (zeilenstrom) {
        pv::bridges::SetPendingRows(bild->Bildgworld, zeilenstrom.release());
    }
    return true;
}
