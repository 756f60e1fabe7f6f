// The browser's EXIF commands (see ExifCommands.h).
#include "browser/ExifCommands.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "browser/CommandDialogs.h"
#include "browser/DateCommands.h"
#include "browser/ExifDates.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/ModalDialogs.h"
#include "formats/tiffjpeg/JpegFileUtilities.h"
#include "formats/tiffjpeg/JpegWriting.h"
#include "metadata/Exif.h"
#include "metadata/OutsideTools.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/BrowserRecords.h"

namespace {

constexpr SInt16 kKameradialog = 4001;
constexpr SInt16 kOrientierungsdialog = 4003;
constexpr SInt16 kBereinigendialog = 4026;
constexpr SInt16 kPosKamera = 184;
constexpr SInt16 kPosOrientierung = 185;
constexpr SInt16 kPosBereinigen = 186;

// Returns a reference into the stored settings, so a dialog can write its text straight into them.
Str255& ExifCmdText(SInt16 slot) { return G_prefstrptr->str[slot]; }

// The stored texts are Mac Roman; the metadata tool and the export file get UTF-8.
std::string ExifCmdUtf8(const Str255& s) { return pv::text::MacRomanToUtf8(s.view()); }

// Whether the file's data begins as a JPEG stream does.
bool ExifCmdIstjpeg(const FSSpec& datei) {
    std::string pfad;
    if (pv::files::SpecToPath(datei, pfad) != noErr) return false;
    std::ifstream f(pfad, std::ios::binary);
    unsigned char kopf[3] = {};
    return f.read(reinterpret_cast<char*>(kopf), 3) && kopf[0] == 0xFF && kopf[1] == 0xD8 && kopf[2] == 0xFF;
}

// Takes the first entry in list order that is selected and of kind 0. Without a browser or such an
// entry, `gefunden` is false and the zeroed record must not be used.
FSSpec ExifCmdErsteDatei(Browserrec* browser, bool& gefunden) {
    gefunden = false;
    FSSpec spec{};
    for (Browserdateirec* e = browser ? browser->Dateieintraege : nullptr; e; e = e->Naechster) {
        if (!e->Markiert || e->Eintragsart != 0) continue;
        spec.vRefNum = e->Volumenummer;
        spec.parID = e->Elternordnerid;
        std::memcpy(spec.name, e->Dateiname.data, sizeof spec.name);
        gefunden = true;
        break;
    }
    return spec;
}

}  // namespace

// Characters that are not hexadecimal digits act as separators: "9003, 829A" gives 36867 and
// 33434. The scan goes on when the array is full, but further numbers are not stored.
SInt32 Exifausschlussliste(const std::string& text, SInt32* tags, SInt32 hoechstens) {
    SInt32 anzahl = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        UInt32 wert = 0;
        while (i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i]))) {
            const char c = char(std::toupper(static_cast<unsigned char>(text[i++])));
            // A run longer than eight digits keeps its last eight.
            wert = (wert << 4) | UInt32(c <= '9' ? c - '0' : c - 'A' + 10);
        }
        if (anzahl < hoechstens) tags[anzahl++] = SInt32(wert);
    }
    return anzahl;
}

bool Kameradatendialog(Browserrec* browser) {
    SInt32& position = G_dialogposptr->pos[kPosKamera];
    DialogRef d = ModalZeichnen(kKameradialog, position);
    if (!d) return false;
    static constexpr SInt16 kSlots[4] = {kPrefstrKamerahersteller, kPrefstrKameramodell, kPrefstrKamerasoftware,
                                         kPrefstrKameradatum};
    static constexpr SInt16 kItems[4] = {4, 6, 8, 10};
    static constexpr SInt32 kTags[4] = {271, 272, 305, 306};
    // The stored texts go in first, and the file's values then replace those for which it has
    // text. A field without a value in the file so keeps the last text used.
    for (int i = 0; i < 4; ++i) ItemTextSetzen(d, kItems[i], ExifCmdText(kSlots[i]));
    bool gefunden = false;
    const FSSpec erste = ExifCmdErsteDatei(browser, gefunden);
    if (gefunden) {
        ExifInfo* exif = nullptr;
        ExifReadFromFile(erste, exif);
        if (exif) {
            // Formats the record's values; it has to come before the text values are asked for.
            ExifTagsToText(exif);
            for (int i = 0; i < 4; ++i) {
                Str255 wert;
                ExifGetTextValueForTag(exif, kTags[i], wert);
                if (!wert.empty()) ItemTextSetzen(d, kItems[i], wert);
            }
            ExifDisposeInfo(exif);
        }
    }
    Itemtextselektieren(d, 4);
    SInt16 item = 0;
    do Modalwartenauftastenormal(d, item);
    while (item != 1 && item != 2);
    // The settings change on OK alone, so cancelling drops the typed texts and the presets from
    // the file alike.
    if (item == 1)
        for (int i = 0; i < 4; ++i) Itemtextholen(d, kItems[i], ExifCmdText(kSlots[i]));
    ModalLoeschen(d, position);
    return item == 1;
}

bool Orientierungsdialog() {
    SInt32& wert = Befehlseinstellungen().Browserneworientationvalue;
    auto klemmen = [&wert] { wert = wert < 1 ? 1 : wert > 8 ? 8 : wert; };
    // Clamped before the dialog so that it opens with a valid value, and again afterwards because
    // the dialog writes into the same setting. A stored 0 is shown as 1, and a typed 12 becomes 8.
    klemmen();
    const bool ok = Befehlsdialog(kOrientierungsdialog, kPosOrientierung, {{4, &wert}}, {});
    klemmen();
    return ok;
}

bool Exifbereinigendialog() {
    // Item 1, the default button, cancels: the clean-up cannot be undone.
    return Befehlstextdialog(kBereinigendialog, kPosBereinigen, 4, Befehlseinstellungen().Exifdeleteexcludelist, 2);
}

void Exifkameradatensetzen(const FSSpec& datei) {
    const Parameterrec& p = Befehlseinstellungen();
    ExiftoolSetCameraInfo(datei, ExifCmdUtf8(ExifCmdText(kPrefstrKamerahersteller)),
                          ExifCmdUtf8(ExifCmdText(kPrefstrKameramodell)),
                          ExifCmdUtf8(ExifCmdText(kPrefstrKamerasoftware)),
                          ExifCmdUtf8(ExifCmdText(kPrefstrKameradatum)), p.Miscverboseconsole != 0,
                          p.Browserkeepfiledateaftermetadatachange != 0);
    // Receives the dates that were set and is not used further. This step must follow the tool's
    // run, as Dosetfiledate reads the EXIF date back from the file; `true` leaves the modification
    // date alone.
    SInt64 erstellt = 0, geaendert = 0;
    Dosetfiledate(datei, erstellt, geaendert, true);
}

std::FILE* Exifexportdateioeffnen(const std::string& ordner, bool& hattext) {
    hattext = false;
    const std::string pfad = ordner + "/" + kExifexportname;
    std::FILE* f = std::fopen(pfad.c_str(), "ab");
    if (!f) return nullptr;
    // In append mode the position right after opening need not be the end, so ftell could report 0
    // for a file that has text. The caller closes the file.
    std::fseek(f, 0, SEEK_END);
    hattext = std::ftell(f) > 0;
    return f;
}

void Exifexportieren(const FSSpec& datei, std::FILE* exportdatei, bool& hattext) {
    if (!exportdatei) return;
    ExifInfo* exif = nullptr;
    ExifReadFromFile(datei, exif);
    // Leaves `hattext` as it is, so the header waits for the first file that has EXIF data.
    if (!exif) return;
    ExifTagsToText(exif);
    const SInt32 n = ExifTextLineCount(exif);
    std::string kopf = "Filename", zeile;
    std::string pfad;
    // The path gives the file's full name; the name in the file record is the fallback when no
    // path can be made.
    zeile = pv::files::SpecToPath(datei, pfad) == noErr ? pfad.substr(pfad.rfind('/') + 1)
                                                         : ExifCmdUtf8(Str255(datei.name));
    // Header and value line grow in the same loop, so a name and its value share a column.
    for (SInt32 i = 0; i < n; ++i) {
        Str255 name, wert;
        ExifGetTextLine(exif, i, name, wert);
        kopf += "\t" + ExifCmdUtf8(name);
        zeile += "\t" + ExifCmdUtf8(wert);
    }
    ExifDisposeInfo(exif);
    if (!hattext) {
        // Lines end in a carriage return, the classic Mac line end, so tools that expect a line
        // feed see one long line.
        kopf += '\r';
        std::fwrite(kopf.data(), 1, kopf.size(), exportdatei);
    }
    zeile += '\r';
    std::fwrite(zeile.data(), 1, zeile.size(), exportdatei);
    // Set after the first line, so the header is written once for a file that was empty when
    // opened.
    hattext = true;
}

OSErr Exifinjpegschreiben(const FSSpec& datei, ExifInfo* exif, bool miniatur, Handle xmp) {
    UInt32 miniaturlaenge = 0, breite = 0, hoehe = 0;
    UInt8* bild = nullptr;
    UInt16 typ = 0;
    // The thumbnail is the data held under tag 513 of IFD1, with its width and height under 256
    // and 257. Without it `bild` stays nil and the three numbers 0, and the block is built without
    // a thumbnail.
    if (miniatur && exif && ExifFindTag(exif, kExifIfd1, 513, miniaturlaenge, bild, typ)) {
        ExifGetTagLong(exif, kExifIfd1, 256, breite);
        ExifGetTagLong(exif, kExifIfd1, 257, hoehe);
    }
    const SInt32 behalten = Befehlseinstellungen().Saveexifkeepmaker;
    const SInt32 layout = Speicherwort(*G_saveprefsptr, kSpJpegexiflayout);
    SInt32 laenge = 0;
    UInt8* block = exif ? ExifBuildBlock(exif, laenge, miniatur ? bild : nullptr, SInt32(miniaturlaenge),
                                         SInt32(breite), SInt32(hoehe), behalten, behalten, layout)
                        : nullptr;
    // With neither a block nor a packet there is nothing to insert, so the file is not touched and
    // the call counts as done.
    if ((!block || laenge <= 0) && !xmp) {
        std::free(block);
        return noErr;
    }
    Jpegmetadatenargumente a;
    a.datei = datei;
    a.exif = block && laenge > 0 ? block : nullptr;
    a.exiflaenge = block ? laenge : 0;
    a.xmp = xmp;
    // An existing packet is replaced just when a new one is given; a call with EXIF alone leaves
    // it.
    a.xmpersetzen = xmp != nullptr;
    a.dateityp = FourCC("JPEG");
    const OSErr status = Metadateninjpegdateieinfuegen(a);
    // The block belongs to this function and can go once the writer has returned.
    std::free(block);
    return status;
}

OSErr Exifbereinigen(const FSSpec& datei) {
    // Only a JPEG stream takes a new EXIF segment; any other file stays as
    // it is.
    if (!ExifCmdIstjpeg(datei)) return paramErr;
    // Checked by content, not by extension, and before the EXIF data is read.
    ExifInfo* exif = nullptr;
    ExifReadFromFile(datei, exif);
    if (!exif) return noErr;
    SInt32 tags[kExifausschlussmax] = {};
    const SInt32 anzahl = Exifausschlussliste(Befehlseinstellungen().Exifdeleteexcludelist.str(), tags, kExifausschlussmax);
    ExifKeepOnlyTags(exif, tags, anzahl);
    // Tags kept: the new EXIF segment; none: the segment goes.
    OSErr status = noErr;
    if (exif->tagCount > 0) {
        // Written without the thumbnail, which would otherwise carry a picture past the clean-up.
        status = Exifinjpegschreiben(datei, exif, false, nullptr);
    } else {
        Jpegmetadatenwahl wahl;
        wahl.exif = true;
        // Source and target are the same file, so the segment is removed in place.
        status = Metadatenausjpegdateientfernen(datei, datei, wahl);
    }
    ExifDisposeInfo(exif);
    // The failure is shown here and also returned, so a caller need not report it again.
    if (status != noErr) Systemalrtausfuehren(status, Str255(datei.name), 0);
    return status;
}
