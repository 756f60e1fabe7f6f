/*
 * Turns camera raw files into 32-bit image records, using either the system importer or LibRaw,
 * and pulls out their embedded thumbnails. Dcrawauspacken leads the loading: it tries the system
 * importer if the settings ask for it, then for a preview the embedded thumbnail, then a full
 * decode, and lets Abschliessen add metadata, size and profile. The LibRaw work goes through a
 * short-lived Sitzung that checks the sizes against a shared pixel ceiling before anything is
 * unpacked. Pixel buffers pass from Rawbild to the image record, which owns them from then on. The
 * last functions write thumbnails to files beside the raw file.
 */
#include "formats/tiffjpeg/CameraRaw.h"

#include <libraw/libraw.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvImageIO.h"
#include "records/LoadOptions.h"
#include "formats/tiffjpeg/CameraRawRecognition.h"
#include "formats/tiffjpeg/JpegFileUtilities.h"
#include "formats/tiffjpeg/JpegWriting.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "metadata/Exif.h"
#include "codecs/Iptc.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "metadata/Comments.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"
#include "foundation/UpperCalls.h"

// The routines of the upper layers that this file calls, through the service
// tables (foundation/UpperCalls.h).
using pv::services::Gworldskalieren;
using pv::services::Gworldskalierensoft;
using pv::services::Fensterinhaltloeschen;

namespace {

constexpr SInt16 kStrrawdekodieren = 908;  // progress title: decoding
constexpr SInt16 kStrrawskalieren = 925;   // progress title: scaling to the EXIF size
constexpr SInt16 kMeldungrawdefekt = 633;  // list 400: the decoder cannot read the file
// Stands for data the decoder cannot make sense of. Dcrawauspacken tells it apart from other
// errors to show the decoder's own reason.
constexpr OSErr kNichtlesbar = -11;
// Readers get the file followed by this many zero bytes.
constexpr std::size_t kPufferreserve = 8192;
// Files larger than this are not read whole for a thumbnail or side file.
constexpr std::uintmax_t kGroesstedatei = 0x7FFFFFFF - kPufferreserve;

// 0 means no limit of its own; SetRawPixelLimit sets it and it may be read from other threads.
std::atomic<SInt64> g_rawpixelgrenze{0};

// The local limit can only tighten the general one, never raise it.
SInt64 Pixelgrenze() {
    const SInt64 grenze = g_rawpixelgrenze.load();
    return grenze > 0 ? std::min(grenze, pv::graphics::MaxImagePixels()) : pv::graphics::MaxImagePixels();
}

// Decoder messages go nowhere: what fails is told by the status.
void Stillerdatenfehler(void*, const char*, const int) {}

// One decoder per call, over the file's bytes.
class Sitzung {
public:
    Sitzung() : lr_(std::make_unique<LibRaw>(LIBRAW_OPIONS_NO_DATAERR_CALLBACK)) {
        lr_->set_dataerror_handler(Stillerdatenfehler, nullptr);
        // The raw data may take at most what the pixel ceiling allows (four
        // 16-bit samples a pixel), and never less than a small camera needs.
        const SInt64 mb = std::max<SInt64>(64, Pixelgrenze() * 8 / (1024 * 1024));
        // Eight bytes a pixel, between 64 and 2048 MB: a ceiling of 100 million pixels gives
        // 800000000 / 1048576 = 762 MB.
        lr_->imgdata.params.max_raw_memory_mb = unsigned(std::min<SInt64>(mb, 2048));
    }
    ~Sitzung() { lr_->recycle(); }
    LibRaw& operator*() { return *lr_; }
    LibRaw* operator->() { return lr_.get(); }

    // Opens the bytes and checks the sizes against the ceiling: noErr,
    // kNichtlesbar or memFullErr.
    // `fehler` gets the decoder's code of a failure.
    OSErr Oeffnen(const UInt8* daten, std::size_t laenge, int& fehler) {
        // `fehler` is set ahead of each check, so every early return carries a fitting code even
        // where LibRaw itself reported nothing.
        fehler = LIBRAW_FILE_UNSUPPORTED;
        if (!daten || laenge < 16) return kNichtlesbar;
        // LibRaw goes on reading from this buffer during unpacking, so the caller's bytes must
        // outlive the session.
        fehler = lr_->open_buffer(const_cast<UInt8*>(daten), laenge);
        if (fehler != LIBRAW_SUCCESS) return kNichtlesbar;
        const libraw_image_sizes_t& s = lr_->imgdata.sizes;
        fehler = LIBRAW_FILE_UNSUPPORTED;
        // A header may open without giving usable sizes; a zero side would leave nothing to
        // decode.
        if (s.raw_width == 0 || s.raw_height == 0 || s.width == 0 || s.height == 0) return kNichtlesbar;
        const SInt64 grenze = Pixelgrenze();
        fehler = LIBRAW_TOO_BIG;
        // The raw area with its margins and the visible area are checked separately, and in 64
        // bits, since two 16-bit sides can multiply past 32 bits. This happens before unpack()
        // allocates for the sensor data.
        if (SInt64(s.raw_width) * s.raw_height > grenze || SInt64(s.width) * s.height > grenze) return memFullErr;
        fehler = LIBRAW_SUCCESS;
        return noErr;
    }
    // For callers that need only the status and not the decoder's code.
    OSErr Oeffnen(const UInt8* daten, std::size_t laenge) {
        int fehler = LIBRAW_SUCCESS;
        return Oeffnen(daten, laenge, fehler);
    }

private:
    std::unique_ptr<LibRaw> lr_;
};

// The decoder's stages shown as a percentage; the Stop button ends it.
int Fortschritt(void* daten, enum LibRaw_progress stufe, int, int) {
    auto* prozent = static_cast<Prozentdialogrec*>(daten);
    int stelle = 0;
    // LibRaw's stages are single bits, so the loop finds the bit's position: 1 << 4 gives 4 and
    // shows 20 percent. Later stages are held at 99.
    for (unsigned s = unsigned(stufe); s > 1; s >>= 1) ++stelle;
    bool abgebrochen = false;
    Prozentzahlsetzenmitabbrechen(prozent, SInt16(std::min(99, stelle * 5)), true, abgebrochen);
    // A result other than 0 makes LibRaw give up with LIBRAW_CANCELLED_BY_CALLBACK, which Status
    // turns into userCanceledErr.
    return abgebrochen ? 1 : 0;
}

// Reduces LibRaw's codes to the three outcomes the callers treat differently: stopped by the user,
// too large or out of memory, and unreadable.
OSErr Status(int fehler) {
    if (fehler == LIBRAW_SUCCESS) return noErr;
    if (fehler == LIBRAW_CANCELLED_BY_CALLBACK) return userCanceledErr;
    if (fehler == LIBRAW_UNSUFFICIENT_MEMORY || fehler == LIBRAW_MEMPOOL_OVERFLOW || fehler == LIBRAW_TOO_BIG)
        return memFullErr;
    return kNichtlesbar;
}

UInt8* Zeile(GWorldPtr gw, SInt32 y) {
    // Rows lie PrvGetRowBytes apart, which need not be four times the width. Both callers hold a
    // GWorldLock while they use the pointer.
    return reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw)) + std::size_t(PrvGetRowBytes(gw)) * std::size_t(y);
}

// A 32-bit buffer from 8-bit rows of `farben` samples (1 grey, 3 RGB).
OSErr Bildausrgb(const UInt8* rgb, SInt32 breite, SInt32 hoehe, int farben, pv::cameraraw::Rawbild& bild) {
    // The source rows must be packed without padding, as `q` below is computed from width and
    // samples alone. The ceiling is checked here too, because thumbnails and decoded images both
    // pass through.
    if (breite < 1 || hoehe < 1 || (farben != 1 && farben != 3)) return kNichtlesbar;
    if (SInt64(breite) * hoehe > Pixelgrenze()) return memFullErr;
    const SInt32 err = Prvnewgworldandctab(&bild.gworld, breite, hoehe, 32, nullptr, &bild.farben);
    if (err != noErr) {
        // A failure may leave one of the two parts made, so both are released and the caller gets
        // an empty Rawbild.
        bild.Freigeben();
        return OSErr(err);
    }
    pv::bridges::GWorldLock sperre(bild.gworld);
    for (SInt32 y = 0; y < hoehe; ++y) {
        const UInt8* q = rgb + std::size_t(y) * std::size_t(breite) * std::size_t(farben);
        UInt8* z = Zeile(bild.gworld, y);
        for (SInt32 x = 0; x < breite; ++x, q += farben, z += 4) {
            z[0] = 0;
            z[1] = q[0];
            // With one sample a pixel, the grey value goes into red, green and blue.
            z[2] = q[farben == 3 ? 1 : 0];
            z[3] = q[farben == 3 ? 2 : 0];
        }
    }
    bild.breite = breite;
    bild.hoehe = hoehe;
    return noErr;
}

bool Dateilesen(const FSSpec& datei, std::vector<UInt8>& daten) {
    std::string pfad;
    if (pv::files::SpecToPath(datei, pfad) != noErr) return false;
    std::error_code fehler;
    const std::uintmax_t groesse = std::filesystem::file_size(pfad, fehler);
    // The limit leaves room for the zero reserve below the largest signed 32-bit length, which the
    // readers take.
    if (fehler || groesse > kGroesstedatei) return false;
    std::ifstream ein(pfad, std::ios::binary);
    if (!ein) return false;
    daten.resize(std::size_t(groesse));
    ein.read(reinterpret_cast<char*>(daten.data()), std::streamsize(groesse));
    // A file that became shorter since it was measured counts as failed rather than ending in
    // zeros. An empty file passes, and Oeffnen rejects it as too short.
    return ein.gcount() == std::streamsize(groesse);
}

// The file beside `datei` named like it without its extension plus `anhang`.
bool Nachbardatei(const FSSpec& datei, const char* anhang, std::string& pfad) {
    if (pv::files::SpecToPath(datei, pfad) != noErr) return false;
    const std::size_t schraeg = pfad.rfind('/');
    const std::size_t punkt = pfad.rfind('.');
    // Only a dot after the last slash starts an extension: "/karte.alt/IMG_1" keeps its folder
    // name whole, while "/karte/IMG_1.CRW" loses ".CRW".
    if (punkt != std::string::npos && (schraeg == std::string::npos || punkt > schraeg)) pfad.erase(punkt);
    pfad += anhang;
    return true;
}

// Whether every pixel of the 32-bit buffer is black.
bool Gworldschwarz(GWorldPtr gw, SInt32 breite, SInt32 hoehe) {
    pv::bridges::GWorldLock sperre(gw);
    for (SInt32 y = 0; y < hoehe; ++y) {
        // The first of the four bytes carries no colour and is not looked at.
        const UInt8* z = Zeile(gw, y);
        for (SInt32 x = 0; x < breite; ++x, z += 4)
            if (z[1] | z[2] | z[3]) return false;
    }
    return true;
}

void Bildverwerfen(Bildrec* bild) {
    // Releases the pixels only; width, height and depth in the record keep their old values until
    // the next attempt sets them.
    PrvDisposeGWorld(&bild->Bildgworld);
    PrvDisposeCTab(&bild->Bildfarbtabelle);
}

// The thumbnail decoded into the image record through the JPEG reader, or
// made from its bitmap.
OSErr Miniaturinsbild(Bildrec* bild, const pv::cameraraw::Rawminiatur& m, const FSSpec& datei, SInt32 modus) {
    if (m.jpeg) {
        // The JPEG bytes are copied only to add the zero reserve behind them; the length passed on
        // is still that of the thumbnail alone.
        std::vector<UInt8> puffer(m.daten.size() + kPufferreserve, 0);
        std::copy(m.daten.begin(), m.daten.end(), puffer.begin());
        const bool gelesen = Jfifauspacken(bild, reinterpret_cast<Ptr>(puffer.data()), SInt32(m.daten.size()), datei,
                                           FourCC("JPEG"), false, true, 0, 1, nullptr, false, 0, 0);
        return gelesen && bild->Bildgworld ? noErr : kNichtlesbar;
    }
    pv::cameraraw::Rawbild b;
    const OSErr err = Bildausrgb(m.daten.data(), m.breite, m.hoehe, 3, b);
    if (err != noErr) return err;
    // The buffer belongs to the image record from here. Calling b.Freigeben() afterwards would
    // leave the record with a disposed one.
    bild->Bildgworld = b.gworld;
    bild->Bildfarbtabelle = b.farben;
    bild->Bildbreite = b.breite;
    bild->Bildhoehe = b.hoehe;
    bild->Bildtiefe = 32;
    return noErr;
}

OSErr Miniaturladen(Bildrec* bild, const UInt8* daten, std::size_t laenge, const FSSpec& datei) {
    pv::cameraraw::Rawminiatur m;
    const OSErr err = pv::cameraraw::Rawminiaturholen(daten, laenge, m);
    if (err != noErr) return err;
    return Miniaturinsbild(bild, m, datei, 1);
}

// The EXIF record of the raw file: TIFF-structured raw files carry it
// themselves; others may have a ".THM" side file that holds it.
void Rawexiflesen(Bildrec* bild, const UInt8* daten, std::size_t laenge, const FSSpec& datei, bool& vonthm) {
    vonthm = false;
    // The TIFF signature: "II" with 42 low byte first, or "MM" with 42 high byte first. Raw files
    // with another signature go straight to the side file.
    const bool tiff = laenge >= 8 && ((daten[0] == 'I' && daten[1] == 'I' && daten[2] == 42 && daten[3] == 0) ||
                                      (daten[0] == 'M' && daten[1] == 'M' && daten[2] == 0 && daten[3] == 42));
    if (tiff && laenge <= 0x7FFFFFFF) {
        ExifParseIFD(daten, SInt32(laenge), 0, daten[0] == 'I' ? 1 : 0, 0, bild->Exifdaten);
        // A directory without tags is no use, so it is disposed of and the side file gets its
        // chance.
        if (bild->Exifdaten && ExifCountTagsInIFD(0, bild->Exifdaten) > 0) return;
        ExifDisposeInfo(bild->Exifdaten);
    }
    std::string pfad;
    FSSpec thm{};
    if (!Nachbardatei(datei, ".THM", pfad) || pv::files::PathToSpec(pfad, thm) != noErr) return;
    ExifReadFromFile(thm, bild->Exifdaten);
    // Tells Abschliessen not to scale the image to pixel sizes that come from the side file.
    vonthm = bild->Exifdaten != nullptr;
}

// Scales the image's buffer to the size; true when it changed.
bool Skalieren(Bildrec* bild, SInt32 breite, SInt32 hoehe, SInt32 modus, Prozentdialogrec* prozent) {
    SInt16 err = 0;
    if (bild->Bildtiefe <= 31)
        err = Gworldskalieren(bild->Bildgworld, bild->Bildfarbtabelle, breite, hoehe, bild->Bildtiefe, modus, 3, 0);
    else
        err = Gworldskalierensoft(bild->Bildgworld, bild->Bildfarbtabelle, breite, hoehe, 6, prozent ? 1 : 0, modus,
                                  prozent);
    // The record's sizes change only after a successful scaling, so they go on matching the
    // buffer.
    if (err != noErr) return false;
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    return true;
}

// The comparison is exact, so the extension must already be in upper case. One not listed, such as
// "CR2", gets the general code ".raw".
OSType Formatcodefuer(const Str255& endung) {
    static constexpr struct {
        const char* endung;
        OSType code;
    } kCodes[] = {{"CRW", FourCC(".CRW")}, {"MRW", FourCC(".MRW")}, {"X3F", FourCC(".X3F")},
                  {"ORF", FourCC(".ORF")}, {"DCS", FourCC(".DCS")}, {"NEF", FourCC("NEF ")},
                  {"RDC", FourCC("RDF1")}, {"RAF", FourCC(".RAF")}, {"SRF", FourCC(".SRF")},
                  {"DCR", FourCC(".DCR")}, {"PEF", FourCC(".PEF")}};
    for (const auto& c : kCodes)
        if (endung.view() == c.endung) return c.code;
    return FourCC(".raw");
}

// Steps after a thumbnail or a decode: metadata, size, format, profile.
void Abschliessen(Bildrec* bild, const UInt8* daten, std::size_t laenge, const FSSpec& datei, const Str255& endung,
                  bool dekodiert, SInt32 modus, Prozentdialogrec* prozent) {
    const Parameterrec& p = pv::prefs::Settings();
    bool vonthm = false;
    // EXIF data already in the record is kept; `vonthm` then stays false.
    if (!bild->Exifdaten) Rawexiflesen(bild, daten, laenge, datei, vonthm);
    ExifInfo* exif = bild->Exifdaten;
    if (exif) {
        // The main directory, the thumbnail's and the EXIF one are searched in this order for tag
        // 33723, the IPTC record. The first that is not empty is used and ends the search.
        for (UInt16 ifd : {UInt16(0), UInt16(1), UInt16(34665)}) {
            UInt32 n = 0;
            UInt8* iptc = nullptr;
            UInt16 typ = 0;
            if (ExifFindTag(exif, ifd, 33723, n, iptc, typ) && iptc && n > 0) {
                Anpaauswerten(iptc, SInt32(n), bild->Iptcdaten, modus, Str255(datei.name), true, false,
                              p.Savealwaysconfirmoverwrite);
                break;
            }
        }
        UInt32 exifbreite = 0, exifhoehe = 0;
        // Scales only when the EXIF directory gives both pixel sizes (tags 40962 and 40963),
        // neither is 0, the product is within the pixel ceiling and they differ from the present
        // size. A failed scaling is ignored and leaves the image as decoded.
        if (p.Openphotorawrescaletoexif != 0 && !vonthm && ExifGetTagLong(exif, 34665, 40962, exifbreite) &&
            ExifGetTagLong(exif, 34665, 40963, exifhoehe) && exifbreite > 0 && exifhoehe > 0 &&
            SInt64(exifbreite) * exifhoehe <= pv::graphics::MaxImagePixels() &&
            (SInt32(exifbreite) != bild->Bildbreite || SInt32(exifhoehe) != bild->Bildhoehe)) {
            Infotitelausgebennr(prozent, kStrrawskalieren);
            Skalieren(bild, SInt32(exifbreite), SInt32(exifhoehe), modus, prozent);
        }
        if (dekodiert) {
            // The decoder has turned the image upright already.
            if (ExifHasTag(exif, 0, 274)) ExifSetTagValue(exif, 0, 274, 1);
            if (ExifHasTag(exif, 1, 274)) ExifSetTagValue(exif, 1, 274, 1);
        }
        UInt32 zaehler = 0, nenner = 0;
        // A zero denominator would make the resolution infinite or undefined, so the record's
        // earlier value stays.
        if (ExifGetRational(exif, 0, 282, zaehler, nenner) && nenner != 0) bild->Aufloesungx = double(zaehler) / nenner;
        if (ExifGetRational(exif, 0, 283, zaehler, nenner) && nenner != 0) bild->Aufloesungy = double(zaehler) / nenner;
    }
    // Set even without EXIF data. A thumbnail is not turned by the decoder, so its orientation
    // stays as recorded.
    if (dekodiert) bild->Exiforientierung = 1;
    bild->Formatcode = Formatcodefuer(endung);
    // A thumbnail may have had a format name set by its reader; that name is kept.
    if (dekodiert || bild->Formatname[0] == 0) bild->Formatname = Str255("PhotoRaw");
    // LibRaw delivers sRGB (output_color 1), so that profile is attached unless one is active
    // already or the settings want the camera's own colours.
    if (p.Openphotorawusecamerargb == 0 && !bild->Farbprofilaktiv && G_folderptr)
        bild->Farbprofilaktiv = Getaliasspecrec(G_folderptr->SRGBalias, bild->Farbprofilspec) == noErr;
}

// The system decoder's path: the importer bridge, as the preference asks.
bool Systemimport(Bildrec* bild, const FSSpec& datei, const UInt8* daten, std::size_t laenge, bool vorschau,
                  SInt32 maxbreite) {
    Zaehler_starten(bild);
    SInt16 tiefe = 0;
    SInt32 breite = 0, hoehe = 0, hdpi = 0, vdpi = 0;
    const char* art = nullptr;
    // Only a preview up to 999 pixels wide is requested at reduced size; a larger one is imported
    // like a full image.
    const bool miniatur = vorschau && maxbreite <= 999;
    bool ergebnis = false;
    if (PrvImportImageFile(datei, &bild->Bildgworld, &bild->Bildfarbtabelle, &tiefe, &breite, &hoehe, &hdpi, &vdpi,
                           &art, !miniatur, miniatur ? maxbreite : 0, false, false) == noErr &&
        bild->Bildgworld) {
        // An entirely black result counts as a failed import, so that Dcrawauspacken goes on to
        // LibRaw.
        if (tiefe == 32 && Gworldschwarz(bild->Bildgworld, breite, hoehe)) {
            Bildverwerfen(bild);
        } else {
            bild->Bildbreite = breite;
            bild->Bildhoehe = hoehe;
            bild->Bildtiefe = tiefe > 0 ? tiefe : 32;
            bild->Aufloesungx = hdpi;
            bild->Aufloesungy = vdpi;
            if (art) bild->Formatname = Str255(art);
            bool vonthm = false;
            // Dcrawauspacken returns straight after a successful import without calling
            // Abschliessen, so EXIF data and profile are filled in here.
            Rawexiflesen(bild, daten, laenge, datei, vonthm);
            if (G_folderptr)
                bild->Farbprofilaktiv = Getaliasspecrec(G_folderptr->Uncalibratedalias, bild->Farbprofilspec) == noErr;
            ergebnis = true;
        }
    }
    if (!ergebnis) Bildverwerfen(bild);
    // Reached on success and failure, so the timer started above is always stopped.
    Zaehler_stoppen(bild);
    return ergebnis;
}

// The thumbnail of the bytes as dcraw -e gives it, written to the path
// through a temporary file (never half a file).
bool Miniaturschreiben(const UInt8* daten, std::size_t laenge, const std::string& pfad) {
    pv::cameraraw::Rawminiatur m;
    // Only a thumbnail stored as JPEG can be written out byte for byte; one made of pixels is
    // refused.
    if (pv::cameraraw::Rawminiaturholen(daten, laenge, m) != noErr || !m.jpeg) return false;
    return pv::files::WriteFileAtomically(pfad, m.daten.data(), m.daten.size()) == noErr;
}

}  // namespace

namespace pv::cameraraw {

// Whoever holds a Rawbild must call this, unless the buffer has passed to an image record.
void Rawbild::Freigeben() {
    PrvDisposeGWorld(&gworld);
    PrvDisposeCTab(&farben);
    breite = hoehe = 0;
}

Rawoptionen Optionenaus(const Parameterrec& p) {
    Rawoptionen o;
    // These settings are fixed-point numbers with 65536 as 1.0, so 98304 means 1.5.
    o.helligkeit = double(p.Openphotorawbrightness) / 65536.0;
    o.rotskala = double(p.Openphotorawredscale) / 65536.0;
    o.blauskala = double(p.Openphotorawbluescale) / 65536.0;
    o.kameraweiss = p.Openphotorawapplycamerawhite != 0;
    o.autoweiss = p.Openphotorawautowhite != 0;
    o.qualitaet = std::clamp<SInt32>(p.Openphotorawusefastinterpolation, 0, 3);
    o.halb = p.Openphotorawhalfresolution != 0;
    o.vierfarben = p.Openphotorawrawasfourcolors != 0;
    o.clip = p.Openphotorawclipcolors != 0;
    o.eigenesschwarz = p.Openphotorawcustomblack != 0;
    // The black level is held to 0 to 255 here, and Rawdekodieren clamps again, since its options
    // may come from elsewhere.
    o.schwarzwert = std::clamp<SInt32>(p.Openphotorawcustomblackvalue, 0, 255);
    return o;
}

OSErr Rawidentifizieren(const UInt8* daten, std::size_t laenge, Rawinfo& info) {
    info = Rawinfo{};
    Sitzung lr;
    const OSErr err = lr.Oeffnen(daten, laenge);
    if (err != noErr) return err;
    // Works out the final image size from the header alone, so the sensor data need not be
    // unpacked. It needs the file opened first.
    lr->adjust_sizes_info_only();
    info.hersteller = lr->imgdata.idata.make;
    info.modell = lr->imgdata.idata.model;
    info.breite = lr->imgdata.sizes.iwidth;
    info.hoehe = lr->imgdata.sizes.iheight;
    info.miniaturbreite = lr->imgdata.thumbnail.twidth;
    info.miniaturhoehe = lr->imgdata.thumbnail.theight;
    return noErr;
}

OSErr Rawdekodieren(const UInt8* daten, std::size_t laenge, const Rawoptionen& o, Rawbild& bild, std::string* text,
                    Prozentdialogrec* prozent) {
    bild = Rawbild{};
    Sitzung lr;
    // Installed before opening, so that progress and the Stop button already work during that
    // step.
    if (prozent) lr->set_progress_handler(Fortschritt, prozent);
    libraw_output_params_t& p = lr->imgdata.params;
    // The parameters must be in place before dcraw_process() runs, as it reads them there.
    p.bright = float(std::clamp(o.helligkeit, 0.01, 100.0));
    p.use_camera_wb = o.kameraweiss ? 1 : 0;
    p.use_auto_wb = o.autoweiss ? 1 : 0;
    p.user_qual = std::clamp<SInt32>(o.qualitaet, 0, 3);
    p.half_size = o.halb ? 1 : 0;
    p.four_color_rgb = o.vierfarben ? 1 : 0;
    // LibRaw clips highlights at 0 and leaves them unclipped at 1, hence the reversed choice.
    p.highlight = o.clip ? 0 : 1;
    // -1 leaves the black level to what the decoder found in the file.
    p.user_black = o.eigenesschwarz ? std::clamp<SInt32>(o.schwarzwert, 0, 255) : -1;
    if ((o.rotskala != 1.0 || o.blauskala != 1.0) && o.rotskala > 0 && o.blauskala > 0) {
        // LibRaw takes the reciprocal of the scale, index 0 for red and 2 for blue: a red scale of
        // 1.25 becomes 0.8. Scales of 0 or less skip the correction, which also rules out a
        // division by 0.
        p.aber[0] = 1.0 / std::clamp(o.rotskala, 0.5, 2.0);
        p.aber[2] = 1.0 / std::clamp(o.blauskala, 0.5, 2.0);
    }
    // Bildausrgb accepts 8-bit samples only.
    p.output_bps = 8;
    p.output_color = 1;
    int fehler = LIBRAW_SUCCESS;
    OSErr err = lr.Oeffnen(daten, laenge, fehler);
    // Each step runs only if the one before succeeded, and `fehler` keeps the code of the step
    // that failed for the text below.
    if (err == noErr && (fehler = lr->unpack()) != LIBRAW_SUCCESS) err = Status(fehler);
    if (err == noErr && (fehler = lr->dcraw_process()) != LIBRAW_SUCCESS) err = Status(fehler);
    libraw_processed_image_t* ergebnis = nullptr;
    if (err == noErr) {
        ergebnis = lr->dcraw_make_mem_image(&fehler);
        // No image together with a success code would otherwise pass as noErr and be used as a
        // null pointer below.
        if (!ergebnis) err = Status(fehler == LIBRAW_SUCCESS ? LIBRAW_UNSPECIFIED_ERROR : fehler);
    }
    if (err == noErr) {
        // The size is checked against the data LibRaw reports, so that the row copy cannot read
        // beyond it.
        const std::size_t erwartet = std::size_t(ergebnis->width) * ergebnis->height * ergebnis->colors;
        if (ergebnis->type != LIBRAW_IMAGE_BITMAP || ergebnis->bits != 8 || ergebnis->data_size < erwartet)
            err = kNichtlesbar;
        else
            err = Bildausrgb(ergebnis->data, ergebnis->width, ergebnis->height, ergebnis->colors, bild);
    }
    // LibRaw allocated this block, so it must be released by its own function; the pixels have
    // been copied by now.
    if (ergebnis) LibRaw::dcraw_clear_mem(ergebnis);
    // An error found only by this code's own checks leaves `text` as it was, so the alert may come
    // without a reason.
    if (text && fehler != LIBRAW_SUCCESS) *text = libraw_strerror(fehler);
    return err;
}

OSErr Rawminiaturholen(const UInt8* daten, std::size_t laenge, Rawminiatur& miniatur) {
    miniatur = Rawminiatur{};
    Sitzung lr;
    OSErr err = lr.Oeffnen(daten, laenge);
    if (err != noErr) return err;
    // A thumbnail claiming more bytes than the whole file has is refused before anything is
    // unpacked.
    if (lr->imgdata.thumbnail.tlength == 0 || lr->imgdata.thumbnail.tlength > laenge) return kNichtlesbar;
    int fehler = lr->unpack_thumb();
    if (fehler != LIBRAW_SUCCESS) return Status(fehler);
    libraw_processed_image_t* m = lr->dcraw_make_mem_thumb(&fehler);
    if (!m) return Status(fehler == LIBRAW_SUCCESS ? LIBRAW_UNSPECIFIED_ERROR : fehler);
    // Stays in force for every kind not accepted below, such as a bitmap with 16-bit samples.
    err = kNichtlesbar;
    if (m->type == LIBRAW_IMAGE_JPEG && m->data_size > 4) {
        miniatur.daten.assign(m->data, m->data + m->data_size);
        miniatur.jpeg = true;
        miniatur.breite = m->width;
        miniatur.hoehe = m->height;
        err = noErr;
    } else if (m->type == LIBRAW_IMAGE_BITMAP && m->bits == 8 && m->colors == 3 && m->width > 0 && m->height > 0 &&
               m->data_size >= std::size_t(m->width) * m->height * 3 &&
               SInt64(m->width) * m->height <= Pixelgrenze()) {
        // Copies exactly width * height * 3 bytes even if LibRaw delivers more, which is what
        // Bildausrgb later expects.
        miniatur.daten.assign(m->data, m->data + std::size_t(m->width) * m->height * 3);
        miniatur.breite = m->width;
        miniatur.hoehe = m->height;
        err = noErr;
    }
    LibRaw::dcraw_clear_mem(m);
    return err;
}

namespace detail {
// A negative number becomes 0 and so removes the limit.
void SetRawPixelLimit(SInt64 pixels) { g_rawpixelgrenze.store(std::max<SInt64>(pixels, 0)); }
}  // namespace detail

}  // namespace pv::cameraraw

Boolean Dcrawauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                       Prozentdialogrec* prozent, bool vorschau, SInt32 maxbreite, SInt32 maxhoehe, bool& abgebrochen) {
    using namespace pv::cameraraw;
    if (!bild || !puffer || laenge < 4) return false;
    const auto* daten = reinterpret_cast<const UInt8*>(puffer);
    const std::size_t n = std::size_t(laenge);
    const Str255 dateiname(datei.name);
    Str255 endung;
    Endunguppercaseholen(dateiname, endung);
    bild->Formatname = Str255();
    // From here on the extension is what Rawendung makes of name and content, and the choices
    // below go by it rather than by the name alone.
    endung = Rawendung(endung, daten, n);
    const bool quicktake = Quicktakesignatur(daten, n);
    const Parameterrec& p = pv::prefs::Settings();

    // If the system importer fails, loading simply goes on with LibRaw. KDC files and those with
    // the QuickTake signature skip it.
    if (p.Openphotorawusetoolbox != 0 && Extensionindicatesadcrawfile(endung) && endung.view() != "KDC" &&
        !quicktake && Systemimport(bild, datei, daten, n, vorschau, maxbreite))
        return true;
    if (!Extensionindicatesadcrawfile(endung) && !quicktake) return false;

    bool ergebnis = false, dekodiert = false;
    if (vorschau) {
        if (Miniaturladen(bild, daten, n, datei) == noErr && bild->Bildgworld) {
            // The thumbnail must reach the wanted size in both directions. One of 160 by 120 for a
            // wanted 800 by 600 is dropped and the file is decoded in full.
            if (bild->Bildbreite >= maxbreite && bild->Bildhoehe >= maxhoehe)
                ergebnis = true;
            else
                Bildverwerfen(bild);
        }
    }
    Rawoptionen optionen = Optionenaus(p);
    if (!ergebnis && modus == 0 && p.Openphotorawdontshowdialog == 0 && endung.view() != "KDC" &&
        endung.view() != "MDC") {
        switch (Rawdialogausfuehren(bild, daten, n, datei, optionen)) {
            case Dialogergebnis::dekodieren:
                break;
            case Dialogergebnis::abbrechen:
                // Only a cancel sets the flag; a dialog that failed returns false without it.
                abgebrochen = true;
                return false;
            case Dialogergebnis::fehlgeschlagen:
                return false;
        }
    }
    if (!ergebnis) {
        Infotitelausgebennr(prozent, kStrrawdekodieren);
        Zaehler_starten(bild);
        Rawbild r;
        std::string grund;
        Prozentbalkenzeichnen(prozent, false);
        const OSErr err = Rawdekodieren(daten, n, optionen, r, &grund, prozent);
        // Progress bar and timer are ended before the status is looked at, so the returns below
        // need no cleanup of their own.
        Prozentbalkenloeschen(prozent);
        Zaehler_stoppen(bild);
        bild->Formatname = Str255("PhotoRaw");
        if (err == userCanceledErr) {
            abgebrochen = true;
            return false;
        }
        if (err != noErr) {
            // A file whose extension is just "RAW" fails without an alert.
            if (endung.view() != "RAW") {
                if (err == kNichtlesbar)
                    ALRTOK(kMeldungrawdefekt, dateiname, Str255(grund), modus);
                else
                    Systemalrtausfuehren(err, dateiname, modus);
            }
            return false;
        }
        // The record takes over the decoded buffer, so `r` must not be released afterwards.
        bild->Bildgworld = r.gworld;
        bild->Bildfarbtabelle = r.farben;
        bild->Bildbreite = r.breite;
        bild->Bildhoehe = r.hoehe;
        bild->Bildtiefe = 32;
        ergebnis = dekodiert = true;
        // Some Nikon cameras record pixels twice as high as wide.
        if (endung.view() == "NEF" && bild->Bildbreite > 2 * bild->Bildhoehe)
            Skalieren(bild, bild->Bildbreite, 2 * bild->Bildhoehe, modus, prozent);
        if (endung.view() == "RDC") {
            // A text may stand at the start of the file, ended by a zero byte, and becomes the
            // comment. If the first byte is zero or no zero comes within the first 4096 bytes,
            // nothing is added.
            const std::size_t grenze = std::min<std::size_t>(n, 4096);
            const std::size_t ende = std::size_t(std::find(daten, daten + grenze, UInt8(0)) - daten);
            if (ende > 0 && ende < grenze) Kommentarergaenzen(daten, SInt32(ende), true, bild->Kommentarhdl, false);
        }
    }
    // Runs for thumbnail and decode alike; `dekodiert` decides whether the orientation is reset.
    Abschliessen(bild, daten, n, datei, endung, dekodiert, modus, prozent);
    return ergebnis;
}

SInt16 Dcrawthumbnailladen(Bildrec* bild, const FSSpec& datei, Ptr& profil, SInt32& profillaenge) {
    profil = nullptr;
    profillaenge = 0;
    if (!bild) return paramErr;
    std::vector<UInt8> daten;
    // Every failure to read comes back as fnfErr, including a file that is too large.
    if (!Dateilesen(datei, daten)) return fnfErr;
    return Miniaturladen(bild, daten.data(), daten.size(), datei);
}

bool Thmerzeugen(const FSSpec& raw) {
    std::vector<UInt8> daten;
    std::string ziel;
    if (!Dateilesen(raw, daten) || !Nachbardatei(raw, ".THM", ziel)) return false;
    pv::cameraraw::Rawminiatur m;
    if (pv::cameraraw::Rawminiaturholen(daten.data(), daten.size(), m) != noErr) return false;
    // An embedded JPEG is stored unchanged, without a second compression.
    if (m.jpeg) return pv::files::WriteFileAtomically(ziel, m.daten.data(), m.daten.size()) == noErr;
    // A thumbnail of pixels is saved as a JPEG file.
    FSSpec zielspec{};
    const OSErr err = pv::files::PathToSpec(ziel, zielspec);
    // fnfErr is expected, since the side file usually does not exist yet; the spec is still used
    // to create it.
    if (err != noErr && err != fnfErr) return false;
    pv::cameraraw::Rawbild b;
    if (Bildausrgb(m.daten.data(), m.breite, m.hoehe, 3, b) != noErr) return false;
    Bildrec* bild = nullptr;
    Initbildptr(bild);
    if (!bild) {
        // No image record took over the buffer, so it has to be released here.
        b.Freigeben();
        return false;
    }
    bild->Bildgworld = b.gworld;
    bild->Bildfarbtabelle = b.farben;
    bild->Bildbreite = b.breite;
    bild->Bildhoehe = b.hoehe;
    bild->Bildtiefe = 32;
    bild->Formatcode = FourCC("JPEG");
    const Speichereinstellungen einstellungen = G_saveprefsptr ? *G_saveprefsptr : Speichereinstellungen{};
    const bool ok = Jfifeinpacken(bild, b.gworld, b.breite, b.hoehe, zielspec, false, false, 1, nullptr,
                                  Str255(zielspec.name), einstellungen);
    // Clears the temporary record whether or not the JPEG was written.
    Fensterinhaltloeschen(bild);
    return ok;
}

bool Extractjpegfromraw(const FSSpec& quelle, FSSpec& jpeg) {
    std::vector<UInt8> daten;
    std::string ziel;
    // "IMG_1.NEF" gives "IMG_1.thumb.jpg" in the same folder.
    if (!Dateilesen(quelle, daten) || !Nachbardatei(quelle, ".thumb.jpg", ziel)) return false;
    // Unlike Thmerzeugen, this does not convert a thumbnail made of pixels; it returns false and
    // writes nothing.
    if (!Miniaturschreiben(daten.data(), daten.size(), ziel)) return false;
    return pv::files::PathToSpec(ziel, jpeg) == noErr;
}
