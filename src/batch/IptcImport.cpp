// IPTC import from a tab-separated text file (batch function 34).
#include "batch/IptcImport.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "batch/BatchFiles.h"
#include "batch/BatchFunctionFiles.h"
#include "browser/BrowserEntries.h"
#include "codecs/Iptc.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "formats/tiffjpeg/JpegWriting.h"
#include "formats/tiffjpeg/TiffSurgery.h"
#include "metadata/FileMetadataReaders.h"
#include "metadata/XmpBridge.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Lists.h"
#include "prefs/Parameterrec.h"
#include "records/BatchRecords.h"
#include "records/Globals.h"

namespace {

constexpr SInt16 kMeldungkeintext = 97;     // not a text file
constexpr SInt16 kMeldungnichtgeschrieben = 161;  // the file could not be rewritten
// The dialog item that Iptcaustextdatei empties when it is done.
constexpr SInt16 kTextitem = 31;
constexpr std::size_t kNamemax = 255;
constexpr std::size_t kFeldmax = 39999;
// Used both for the size of the handle and as the limit of the loop in Keywordssetzen; the two
// must stay equal so that no pointer is stored behind the block.
constexpr SInt32 kStichwortmax = 2000;
constexpr std::size_t kStichwortlaenge = 255;

// The text limits of columns 0 to 19 (0: not a text column).
constexpr std::array<std::size_t, 20> kGrenzen = {2000, 32, 256, 256, 32, 32, 32, 32, 64, 8,
                                                  32,   32, 64,  32,  3,  0,  0,  0,  128, 128};

// Cuts a UTF-8 text to at most n bytes, before a character the cut would split.
std::string Kuerzen(std::string_view s, std::size_t n) {
    if (s.size() <= n) return std::string(s);
    while (n > 0 && (UInt8(s[n]) & 0xC0) == 0x80) --n;
    // By now n stands at the start of a character. For the three bytes 61 C3 A4 and a limit of 2,
    // byte 2 is a continuation byte, so n drops to 1 and only the "a" is kept.
    return std::string(s.substr(0, n));
}

// Decides how Iptcrecausspalten reads a column: text that fails here is converted from Mac Roman.
// A Mac Roman "ä" is the byte 8A, which can't begin a UTF-8 character, so such a column fails.
bool Gueltigesutf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const UInt8 c = UInt8(s[i]);
        // The number of continuation bytes the lead byte announces; 4 marks a byte that can't
        // lead. E4 announces 2.
        const std::size_t folge = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 4;
        // Also catches a character cut off at the end: a lone C3 as last byte needs one more, and
        // i + 1 reaches the size.
        if (folge == 4 || i + folge >= s.size()) return false;
        for (std::size_t k = 1; k <= folge; ++k)
            if ((UInt8(s[i + k]) & 0xC0) != 0x80) return false;
        i += folge + 1;
    }
    return true;
}

// Copies the text into a new block that the caller owns. No closing zero is stored, so the length
// is the size of the block. Nil stands both for empty text and for lack of memory, so callers that
// must tell them apart have to test for empty text first.
Ptr Textblock(std::string_view s) {
    if (s.empty()) return nullptr;
    Ptr p = NewPtr(Size(s.size()));
    if (p) std::memcpy(p, s.data(), s.size());
    return p;
}

// Maps a column number to its field in the record. Columns 15 to 17 have no text field and hold
// nullptr here, so the caller must handle them before; the number must be below 20.
Ptr& Textfeld(Iptcrec& r, std::size_t spalte) {
    Ptr* felder[] = {&r.Caption, &r.Captionwriter, &r.Headline, &r.Specialinstructions, &r.Byline,
                     &r.Bylinetitle, &r.Credit, &r.Source, &r.Objectname, &r.Datecreated,
                     &r.City, &r.State, &r.Country, &r.Reference, &r.Category,
                     nullptr, nullptr, nullptr, &r.Copyright, &r.Url};
    return *felder[spalte];
}

// The file type decides first; the extension counts when the type can't be read or is another one.
// Case is ignored, so "list.txt" passes.
bool Textdatei(const FSSpec& datei) {
    FInfo info{};
    if (FSpGetFInfo(&datei, &info) == noErr && info.fdType == FourCC("TEXT")) return true;
    std::string endung = pv::batch::Namensendung(datei.name.view());
    for (char& c : endung) c = char(std::toupper(UInt8(c)));
    return endung == ".TXT";
}

// Writes the new record into one file; false when it could not be rewritten.
bool Importschreiben(const FSSpec& datei, Handle neu) {
    Handle iptc = nullptr, paket = nullptr, kommentar = nullptr;
    void* xmp = nullptr;
    OSType format = 0;
    // The existing metadata is read before writing because its format selects the way of writing
    // and its XMP is the base for the new packet.
    ReadFileMetadata(datei, iptc, paket, xmp, kommentar, format);
    Handle neuespaket = nullptr;
    IPTCToXMP(xmp, neu, neuespaket, Str255(), 0, 0, 0);
    // Stays in place for a file that is neither JPEG nor TIFF, so such a file is reported as not
    // written.
    OSErr status = paramErr;
    if (format == FourCC("JPEG")) {
        Jpegmetadatenargumente a;
        a.datei = datei;
        a.iptc = neu;
        a.iptcersetzen = true;
        a.xmp = neuespaket;
        // When no new packet was made, the XMP isn't marked for replacement.
        a.xmpersetzen = neuespaket != nullptr;
        a.modus = 1;
        a.dateityp = FourCC("JPEG");
        status = Metadateninjpegdateieinfuegen(a);
    } else if (format == FourCC("TIFF")) {
        status = Iptcintiffeinfuegen(datei, neu, neuespaket, false);
    }
    // Everything read or built here is released on success and failure alike; `neu` still belongs
    // to the caller.
    XMPDispose(xmp);
    if (paket) DisposeHandle(paket);
    if (neuespaket) DisposeHandle(neuespaket);
    if (kommentar) DisposeHandle(kommentar);
    Exitiptchdl(iptc);
    return status == noErr;
}

}  // namespace

void Keywordssetzen(Handle& liste, SInt32& anzahl, const char* text, SInt32 laenge) {
    liste = NewHandleClear(Size(kStichwortmax) * Size(sizeof(Ptr)));
    anzahl = 0;
    // Empty text leaves a valid handle with count 0, not a nil one.
    if (!liste || !text || laenge <= 0) return;
    // Without loaded settings a comma separates. "Meer, Strand,,Sand" then gives the three
    // keywords "Meer", "Strand" and "Sand".
    const char trenner = G_origingParameterPtr ? char(G_origingParameterPtr->Iptcseparator & 0xFF) : ',';
    const std::string_view t(text, std::size_t(laenge));
    std::size_t position = 0;
    while (position < t.size() && anzahl < kStichwortmax) {
        std::size_t ende = t.find(trenner, position);
        if (ende == std::string_view::npos) ende = t.size();
        std::string_view stueck = t.substr(position, std::min(ende - position, kStichwortlaenge));
        position = ende + 1;
        while (!stueck.empty() && stueck.front() == ' ') stueck.remove_prefix(1);
        while (!stueck.empty() && stueck.back() == ' ') stueck.remove_suffix(1);
        // Needed before Textblock, which returns nil for empty text; the test after it would take
        // that for lack of memory and end the list early.
        if (stueck.empty()) continue;
        Ptr p = Textblock(Kuerzen(stueck, kStichwortlaenge));
        // When memory runs out, the keywords stored so far remain and `anzahl` matches them.
        if (!p) break;
        reinterpret_cast<Ptr*>(*liste)[anzahl++] = p;
    }
}

namespace pv::batch {

std::vector<Iptcimportzeile> Iptcimportlesen(std::string_view text) {
    std::vector<Iptcimportzeile> zeilen;
    std::size_t position = 0;
    while (position < text.size()) {
        std::size_t ende = position;
        while (ende < text.size() && text[ende] != '\r' && text[ende] != '\n') ++ende;
        const std::string_view zeile = text.substr(position, ende - position);
        // Takes CR LF as one line end, but two CRs as two. The empty line between them has no
        // columns and is dropped below.
        position = ende;
        if (position < text.size() && text[position] == '\r') ++position;
        if (position < text.size() && text[position] == '\n') ++position;
        Iptcimportzeile z;
        std::size_t feldanfang = 0;
        bool erstes = true;
        while (true) {
            // Empty fields are kept, so later columns don't move: "a.jpg", tab, tab, "x" gives an
            // empty column 0 and "x" in column 1. A tab at the end of the line adds one empty
            // column.
            const std::size_t tab = zeile.find('\t', feldanfang);
            const std::string_view feld =
                zeile.substr(feldanfang, (tab == std::string_view::npos ? zeile.size() : tab) - feldanfang);
            if (erstes) z.name = Kuerzen(feld, kNamemax);
            else z.spalten.push_back(Kuerzen(feld, kFeldmax));
            erstes = false;
            if (tab == std::string_view::npos) break;
            feldanfang = tab + 1;
        }
        if (z.spalten.empty()) continue;  // the line ends after its name
        zeilen.push_back(std::move(z));
    }
    return zeilen;
}

// The caller owns the returned handle. Columns beyond the twentieth are ignored, and missing ones
// leave their fields as Initiptchdl set them.
Handle Iptcrecausspalten(const std::vector<std::string>& spalten, bool ohnelaengen) {
    Handle h = nullptr;
    if (!Initiptchdl(h)) return nullptr;
    Iptcrec& r = *Iptcrecholen(h);
    for (std::size_t k = 0; k < spalten.size() && k < kGrenzen.size(); ++k) {
        std::string wert = spalten[k];
        // Conversion comes before cutting because the limits count UTF-8 bytes, and accented
        // letters grow from one byte to two or more.
        if (!Gueltigesutf8(wert)) wert = pv::text::MacRomanToUtf8(wert);
        if (wert.empty()) continue;
        // Columns 15 to 17 must branch off here, since Textfeld has no field for them.
        if (k == 15) {
            Keywordssetzen(r.Supplementalcategories, r.Supplementalcategoryanzahl, wert.data(), SInt32(wert.size()));
        } else if (k == 17) {
            Keywordssetzen(r.Keywords, r.Keywordanzahl, wert.data(), SInt32(wert.size()));
        } else if (k == 16) {
            // Text without a leading number gives 0.
            r.Urgency = SInt32(std::strtol(wert.c_str(), nullptr, 10));
        } else {
            // Without this test a date such as "2024-05-01" would be cut to "2024-05-" by the
            // limit of 8.
            if (k == 9 && wert.size() != 8) continue;  // the date is taken only as YYYYMMDD
            Ptr& feld = Textfeld(r, k);
            feld = Textblock(ohnelaengen ? wert : Kuerzen(wert, kGrenzen[k]));
        }
    }
    return h;
}

SInt32 Iptcimportausfuehren(const FSSpec& textdatei) {
    const Str255 anzeigename(textdatei.name);
    if (!Textdatei(textdatei)) {
        ALRTOK(kMeldungkeintext, anzeigename, Str255(), 1);
        return 0;
    }
    std::string pfad;
    std::string text;
    if (!Dateipfad(textdatei, pfad)) {
        Systemalrtausfuehren(fnfErr, anzeigename, 1);
        return 0;
    }
    {
        // The inner block closes the stream before any image file is rewritten.
        std::ifstream ein(pfad, std::ios::binary);
        if (!ein) {
            Systemalrtausfuehren(fnfErr, anzeigename, 1);
            return 0;
        }
        std::ostringstream puffer;
        puffer << ein.rdbuf();
        text = puffer.str();
    }
    const std::string ordner = pfad.substr(0, pfad.rfind('/'));
    const bool ohnelaengen = G_origingParameterPtr && G_origingParameterPtr->Iptcignorelengthstandard != 0;
    SInt32 geschrieben = 0;
    for (const Iptcimportzeile& z : Iptcimportlesen(text)) {
        // The named file must be a file of the text file's own folder.
        FSSpec datei;
        // The name is checked before a path is built from it, so one that Einzelname refuses is
        // reported as a missing file.
        const bool gefunden = Einzelname(z.name) && pv::files::PathToSpec(ordner + "/" + z.name, datei) == noErr;
        if (!gefunden) {
            Systemalrtausfuehren(fnfErr, Str255(z.name), 1);
            if (G_abbrechen) break;
            continue;
        }
        Handle neu = Iptcrecausspalten(z.spalten, ohnelaengen);
        // Lack of memory ends the import, while a file that can't be rewritten is reported and the
        // next line follows.
        if (!neu) {
            Systemalrtausfuehren(memFullErr, Str255(z.name), 1);
            break;
        }
        if (Importschreiben(datei, neu)) ++geschrieben;
        else ALRTOK(kMeldungnichtgeschrieben, Str255(z.name), Str255(), 1);
        Iptchdlfreigeben(neu);
    }
    return geschrieben;
}

}  // namespace pv::batch

void Iptcaustextdatei(Mfrec* mf) {
    if (!mf) return;
    Cell zelle{0, 0};
    // LGetSelect starts its search at cell 0,0 and moves `zelle` to the first selected one;
    // further selected rows are ignored.
    if (mf->Quelle.Liste && LGetSelect(true, &zelle, mf->Quelle.Liste)) {
        // The side's entries stand one per row, in row order.
        SInt32 zeile = 0;
        for (const Browserdateirec* e = mf->Quelle.Dateiliste; e; e = e->Naechster, ++zeile) {
            if (zeile != zelle.v) continue;
            // An entry of kind 1 starts no import, but the search still ends at its row.
            if (e->Eintragsart != 1) pv::batch::Iptcimportausfuehren(pv::browser::Eintragsdatei(*e));
            break;
        }
    }
    // Reached even when nothing was selected or the import failed.
    if (mf->Dialog) ItemTextSetzen(mf->Dialog, kTextitem, Str255());
}
