// The camera-folder (DCF) export (see DcfExport.h).
#include "browser/DcfExport.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "browser/ExportSupport.h"
#include "foundation/Alerts.h"
#include "effects/Margins.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "metadata/Exif.h"
#include "records/Bildrec.h"
#include "records/BrowserRecords.h"
#include "records/ExifInfo.h"

namespace {

constexpr SInt16 kDcfprompt = 1148;  // also the progress display's text

constexpr SInt32 kDcfmindestbreite = 160;
constexpr SInt32 kDcfmindesthoehe = 120;

// The minimal EXIF record of an image that has none.
ExifInfo* Dcfminimalexif(SInt32 breite, SInt32 hoehe) {
    ExifInfo* exif = nullptr;
    ExifAllocInfo(exif);
    if (!exif) return nullptr;
    // Tags 256 and 257 are width and height, and 274 with value 1 is the upright orientation. The
    // size appears once more below, as 40962 and 40963 in the EXIF directory.
    ExifInsertTagSorted(exif, kExifIfd0, 256, kExifTypeShort, UInt32(breite), 1);
    ExifInsertTagSorted(exif, kExifIfd0, 257, kExifTypeShort, UInt32(hoehe), 1);
    ExifInsertTagSorted(exif, kExifIfd0, 274, kExifTypeShort, 1, 1);
    static const char kSoftware[] = "Pixvane";
    // sizeof counts the closing NUL, which EXIF text includes in its length. The version in the
    // next call is four plain bytes without a NUL, hence the explicit 4.
    ExifSetTagBytes(exif, kExifIfd0, 305, kExifTypeAscii, kSoftware, SInt32(sizeof kSoftware));
    ExifSetTagBytes(exif, kExifIfdExif, 36864, kExifTypeUndefined, "0220", 4);
    ExifInsertTagSorted(exif, kExifIfdExif, 40962, kExifTypeShort, UInt32(breite), 1);
    ExifInsertTagSorted(exif, kExifIfdExif, 40963, kExifTypeShort, UInt32(hoehe), 1);
    return exif;
}

}  // namespace

namespace pv::browserexport {

std::string Dcfunterordner(const std::string& ordner) {
    const std::string dcim = ordner + "/DCIM";
    if (::mkdir(dcim.c_str(), 0777) != 0 && errno != EEXIST) return {};
    // EEXIST also comes when a plain file has the name DCIM, so it must still be checked that a
    // folder is there.
    if (!Istordner(dcim)) return {};
    for (int n = 100; n <= 998; ++n) {
        const std::string unter = dcim + "/" + std::to_string(n) + "PHOTO";
        // Anything with that name, file or folder, uses up the number. A failed mkdir moves on to
        // the next number as well, so a folder that takes none ends in the empty result after 899
        // tries.
        if (Existiert(unter)) continue;
        if (::mkdir(unter.c_str(), 0777) == 0) return unter;
    }
    return {};
}

bool Dcfbildvorbereiten(Bildrec* bild) {
    if (!Auf32bitohnealpha(bild)) return false;
    const SInt32 b = bild->Bildbreite, h = bild->Bildhoehe;
    // The missing pixels are split between both sides, and an odd one goes to the right or the
    // bottom: a width of 101 lacks 59, giving 29 left and 30 right.
    const SInt32 links = b < kDcfmindestbreite ? (kDcfmindestbreite - b) / 2 : 0;
    const SInt32 rechts = b < kDcfmindestbreite ? kDcfmindestbreite - b - links : 0;
    const SInt32 oben = h < kDcfmindesthoehe ? (kDcfmindesthoehe - h) / 2 : 0;
    const SInt32 unten = h < kDcfmindesthoehe ? kDcfmindesthoehe - h - oben : 0;
    if ((links || rechts || oben || unten) &&
        !Randanfuegenausfuehren(bild, oben, unten, links, rechts, false, true, false, 1))
        return false;
    bild->Farbmodus = 4;
    // The size is read from the image again and not taken from b and h, because the margins may
    // have enlarged it.
    if (!bild->Exifdaten) bild->Exifdaten = Dcfminimalexif(bild->Bildbreite, bild->Bildhoehe);
    return true;
}

SInt32 Dcfexport(const std::vector<std::string>& dateien, const std::string& unterordner,
                 Prozentdialogrec* fortschritt) {
    SInt32 geschrieben = 0;
    const SInt32 anzahl = SInt32(dateien.size());
    for (SInt32 i = 0; i < anzahl; ++i) {
        Bildrec* bild = Leiseladen(dateien[std::size_t(i)]);
        if (bild) {
            // The number follows the place in the selection, not the count written: if the second
            // of three files cannot be opened, PICT0001 and PICT0003 result.
            if (Dcfbildvorbereiten(bild) && Jpegschreiben(bild, unterordner + "/" + Nummername("PICT", i + 1), 75, true))
                ++geschrieben;
            Bildfreigeben(bild);
        }
        bool stop = false;
        // Progress counts files that failed too. The division is sound because the loop body never
        // runs for an empty list. Cancelling stops after the current file, and the files already
        // written stay.
        Prozentzahlsetzenmitabbrechen(fortschritt, SInt16((i + 1) * 100 / anzahl), true, stop);
        if (stop) break;
    }
    return geschrieben;
}

}  // namespace pv::browserexport

void Browserdcf(Browserrec* browser) {
    pv::browserexport::detail::Laufmerken("Browserdcf", 0);
    using namespace pv::browserexport;
    std::vector<std::string> dateien;
    // The paths are copied before the folder dialog opens, so the export works from this list and
    // not from the browser's entries.
    for (const Gewaehlt& g : Auswahl(browser, false)) dateien.push_back(g.pfad);
    if (dateien.empty()) return;
    const std::string ordner = Ordnerwaehlen(kDcfprompt);
    if (ordner.empty()) return;
    const std::string unter = Dcfunterordner(ordner);
    if (unter.empty()) {
        // Said, not skipped: a file named DCIM where the folder goes, or a
        // DCIM whose numbered folders are all taken (or that takes none).
        const std::string dcim = ordner + "/DCIM";
        Systemalrtausfuehren(SInt16(Existiert(dcim) && !Istordner(dcim) ? dupFNErr : dirFulErr), Str255("DCIM"), 0);
        return;
    }
    Str255 text;
    Stringholen(kDcfprompt, text);
    Prozentdialogrec* fortschritt = Infodialogzeichnen(0, text, Str255(), 0);
    Prozentbalkenzeichnen(fortschritt, true);
    Dcfexport(dateien, unter, fortschritt);
    Infodialogloeschen(fortschritt);
}
