#include "formats/vector/ConvertedFormats.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "bridges/PrvFiles.h"
#include "formats/tiffjpeg/MultiPageTiff.h"
#include "formats/tiffjpeg/TiffDecoders.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "formats/raster1/RasterFrame.h"
#include "formats/tiffjpeg/TiffWriting.h"
#include "formats/vector/PostScriptRender.h"
#include "formats/vector/VectorReaders.h"
#include "foundation/Alerts.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "foundation/TempCopies.h"
#include "foundation/UpperCalls.h"
#include "metadata/OutsideTools.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kKonvTexte = 31370;
constexpr SInt16 kKonvFig = 4;          // "FIG"
constexpr SInt16 kKonvXcf = 5;          // "XCF"
constexpr SInt16 kKonvPcdtitel = 6;     // progress title of the Photo CD conversion
constexpr SInt16 kKonvKeinsvg = 10;     // "No SVG converter is installed."
constexpr SInt16 kKonvKeinprogramm = 11;  // "The program was not found: "
constexpr SInt16 kKonvSvg = 12;         // "SVG"
constexpr SInt16 kKonvNichtinstalliert = 17;  // "# is not installed."
constexpr SInt16 kKonvMeldungnichtlesbar = 1922;  // list 400: "The file # cannot be read: #"
constexpr SInt16 kPrefstrFig2dev = 55;
constexpr SInt16 kPrefstrConvert = 61;
constexpr double kKonvZeitgrenze = 300.0;

Str255 KonvText(SInt16 item) {
    Str255 s;
    PVGetIndString(s, kKonvTexte, item);
    return s;
}

std::string KonvPfad(const FSSpec& spec) {
    std::string pfad;
    if (pv::files::SpecToPath(spec, pfad) != noErr || pfad.empty() || pfad[0] != '/') pfad.clear();
    return pfad;
}

bool Hatendung(const FSSpec& datei, const char* endung) {
    Str255 e;
    Endunguppercaseholen(Str255(datei.name), e);
    return e.str() == endung;
}

bool KonvAusfuehrbar(const std::string& pfad) {
    struct stat st {};
    return stat(pfad.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(pfad.c_str(), X_OK) == 0;
}

// The program in the folder of a preference string ("/usr/bin/" while it
// is empty); empty when the folder is no absolute path of a folder. A
// folder of an earlier default ("/sw/bin/", "/usr/local/bin/") that lacks
// the program gives the program where the system installs it.
std::string Programmimordner(SInt16 prefstr, const char* name) {
    std::string ordner = pv::text::MacRomanToUtf8(G_prefstrptr->str[prefstr].str());
    if (ordner.empty()) ordner = "/usr/bin/";
    if (ordner[0] != '/') return {};
    if (ordner.back() != '/') ordner += '/';
    if ((ordner == "/sw/bin/" || ordner == "/usr/local/bin/") && !KonvAusfuehrbar(ordner + name) &&
        KonvAusfuehrbar(std::string("/usr/bin/") + name))
        ordner = "/usr/bin/";
    struct stat st {};
    if (stat(ordner.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    return ordner + name;
}

// Reports a converter that is not installed, by its name; true then.
bool KonvFehlt(const std::string& programm, const char* name, const FSSpec& datei, SInt32 modus,
               bool& abgebrochen) {
    if (!programm.empty() && KonvAusfuehrbar(programm)) return false;
    std::string text = KonvText(kKonvNichtinstalliert).str();
    const std::size_t raute = text.find('#');
    if (raute != std::string::npos) text.replace(raute, 1, name);
    // "The file # cannot be read: fig2dev is not installed."
    ALRTOK(kKonvMeldungnichtlesbar, Str255(datei.name), Str255(text), modus);
    abgebrochen = true;
    return true;
}

// The command as the tool output shows it: each argument in quotes.
std::string Befehlszeile(const std::vector<std::string>& args) {
    std::string zeile;
    for (const std::string& a : args) zeile += (zeile.empty() ? "\"" : " \"") + a + "\"";
    return zeile;
}

// Runs a converter under the time limit in a private working folder.
OSErr Konvertieren(const std::vector<std::string>& args, std::string& ausgabe) {
    ausgabe.clear();
    if (args.empty() || args[0].empty()) return fnfErr;
    ToolRunOptions optionen;
    optionen.cap = 16384;
    optionen.timeLimit = kKonvZeitgrenze;
    if (MakeWorkFolder(optionen.workingFolder) != noErr) return ioErr;
    const ToolResult r = RunTool(args, optionen);
    RemoveWorkFolder(optionen.workingFolder);
    ausgabe = r.output;
    if (!r.started) ausgabe = KonvText(kKonvKeinprogramm).str() + " " + args[0];
    if (r.timedOut) return -1;
    return ToolStatus(r);
}

// The output file whole in memory; false when it is missing or empty.
bool Ausgabelesen(const FSSpec& datei, Ptr& daten, SInt32& laenge) {
    return pv::eps::Lesepufferholen(datei, daten, laenge);
}

void Konvertierungsfehler(const std::vector<std::string>& args, const std::string& ausgabe, SInt32 modus,
                          bool& abgebrochen) {
    Toolfehlerzeigen(Befehlszeile(args) + "\n" + ausgabe, modus);
    abgebrochen = true;
}

// The same for a file being opened: without the tool output dialog (a batch,
// the command line) the file's message says why, with the program's name,
// the reason given (when any) or else the first line of its output.
void Konvertierungsfehler(const std::vector<std::string>& args, const std::string& ausgabe, SInt32 modus,
                          bool& abgebrochen, const FSSpec& datei, const char* programm,
                          const std::string& grund = {}) {
    Konvertierungsfehler(args, ausgabe, modus, abgebrochen);
    if (modus == 0) return;
    std::string text = grund;
    if (text.empty()) {
        std::string zeile = ausgabe.substr(0, ausgabe.find('\n'));
        if (zeile.size() > 160) zeile = zeile.substr(0, 157) + "...";
        text = std::string(programm) + " could not convert it" + (zeile.empty() ? "" : " (" + zeile + ")");
    }
    ALRTOK(kKonvMeldungnichtlesbar, Str255(datei.name), Str255(text), modus);
}

// The version of an XCF file from its signature ("gimp xcf file" is
// version 0, "gimp xcf v011" version 11); -1 when it names none.
SInt32 Xcfversion(const char* puffer, SInt32 laenge) {
    if (laenge >= 13 && std::memcmp(puffer, "gimp xcf file", 13) == 0) return 0;
    if (laenge < 13 || std::memcmp(puffer, "gimp xcf v", 10) != 0) return -1;
    SInt32 v = 0;
    for (SInt32 i = 10; i < 13; ++i) {
        if (puffer[i] < '0' || puffer[i] > '9') return -1;
        v = v * 10 + (puffer[i] - '0');
    }
    return v;
}

// The source's path and a new temporary output file; reported (and false)
// when either cannot be had.
bool Quelleundziel(const FSSpec& datei, const char* endung, SInt32 modus, bool& abgebrochen, std::string& quelle,
                   std::string& ziel, FSSpec& ausgabe) {
    quelle = KonvPfad(datei);
    if (!quelle.empty() && MakeTemporaryOutput(endung, ziel, ausgabe) == noErr) return true;
    Systemalrtausfuehren(quelle.empty() ? fnfErr : ioErr, Str255(datei.name), modus);
    abgebrochen = true;
    return false;
}

// A DjVu page as its file gives it: the size its INFO chunk claims and the
// bytes of the page's own chunk.
struct Djvuseite {
    SInt64 breite = 0, hoehe = 0, bytes = 0;
};

UInt32 Djvu32(const UInt8* p) { return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]; }

// The page of a FORM:DJVU chunk whose children lie from `anfang` to `ende`.
Djvuseite Djvuseitelesen(const UInt8* d, SInt64 anfang, SInt64 ende) {
    Djvuseite s;
    s.bytes = ende - anfang;
    for (SInt64 p = anfang; p + 8 <= ende;) {
        const SInt64 laenge = Djvu32(d + p + 4);
        if (std::memcmp(d + p, "INFO", 4) == 0 && laenge >= 4 && p + 12 <= ende) {
            s.breite = SInt64(d[p + 8]) << 8 | d[p + 9];
            s.hoehe = SInt64(d[p + 10]) << 8 | d[p + 11];
            break;
        }
        p += 8 + laenge + (laenge & 1);
    }
    return s;
}

// The pages of a single-page (FORM:DJVU) or bundled (FORM:DJVM) file, in
// their order; the pages of an indirect file lie in other files.
std::vector<Djvuseite> Djvuseiten(const UInt8* d, SInt64 n) {
    std::vector<Djvuseite> seiten;
    if (!d || n < 16 || std::memcmp(d, "AT&TFORM", 8) != 0) return seiten;
    const SInt64 ende = std::min<SInt64>(n, 12 + SInt64(Djvu32(d + 8)));
    if (std::memcmp(d + 12, "DJVU", 4) == 0) {
        seiten.push_back(Djvuseitelesen(d, 16, ende));
        return seiten;
    }
    if (std::memcmp(d + 12, "DJVM", 4) != 0) return seiten;
    for (SInt64 p = 16; p + 12 <= ende;) {
        const SInt64 laenge = Djvu32(d + p + 4);
        if (std::memcmp(d + p, "FORM", 4) == 0 && std::memcmp(d + p + 8, "DJVU", 4) == 0)
            seiten.push_back(Djvuseitelesen(d, p + 12, std::min(ende, p + 8 + laenge)));
        p += 8 + laenge + (laenge & 1);
    }
    return seiten;
}

}  // namespace

namespace pv::eps {

std::string Fig2devprogramm() { return Programmimordner(kPrefstrFig2dev, "fig2dev"); }
std::string Convertprogramm() { return Programmimordner(kPrefstrConvert, "convert"); }

std::vector<std::string> Fig2devargumente(const std::string& quelle, const std::string& ziel, SInt32 vergroesserung) {
    return {Fig2devprogramm(), "-L", "eps", "-m", std::to_string(vergroesserung), quelle, ziel};
}

std::vector<std::string> Convertargumente(const std::string& quelle, const std::string& ziel) {
    return {Convertprogramm(), quelle, ziel};
}

}  // namespace pv::eps

Boolean Figauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec* prozent, bool& abgebrochen) {
    if (!bild || !puffer || laenge < 4 || std::memcmp(puffer, "#FIG", 4) != 0) return false;
    if (KonvFehlt(pv::eps::Fig2devprogramm(), "fig2dev", datei, modus, abgebrochen)) return false;
    std::string quelle, ziel;
    FSSpec eps;
    if (!Quelleundziel(datei, ".eps", modus, abgebrochen, quelle, ziel, eps)) return false;
    const std::vector<std::string> args = pv::eps::Fig2devargumente(quelle, ziel, 10);
    std::string ausgabe;
    Ptr daten = nullptr;
    SInt32 datenlaenge = 0;
    Boolean ok = false;
    const OSErr lauf = Konvertieren(args, ausgabe);
    if (lauf != noErr || !Ausgabelesen(eps, daten, datenlaenge)) {
        Konvertierungsfehler(args, ausgabe, modus, abgebrochen, datei, "fig2dev",
                             lauf == memFullErr ? TakeToolMemoryWords() : std::string());
    } else {
        ok = Epsfauspacken(bild, daten, datenlaenge, eps, modus, prozent, abgebrochen);
        bild->Formatcode = FourCC(".fig");
        bild->Formatname = KonvText(kKonvFig);
        DisposePtr(daten);
    }
    PrvDeleteFile(eps);
    return ok;
}

Boolean Xcfauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec* prozent, bool& abgebrochen) {
    if (!bild || !puffer || laenge < 4 || std::memcmp(puffer, "gimp", 4) != 0) return false;
    if (KonvFehlt(pv::eps::Convertprogramm(), "ImageMagick", datei, modus, abgebrochen)) return false;
    std::string quelle, ziel;
    FSSpec tiff;
    if (!Quelleundziel(datei, ".tif", modus, abgebrochen, quelle, ziel, tiff)) return false;
    // The layers flattened onto white, as one picture.
    std::vector<std::string> args = pv::eps::Convertargumente("xcf:" + quelle, "tiff:" + ziel);
    args.insert(args.end() - 1, {"-background", "white", "-flatten"});
    std::string ausgabe;
    Ptr daten = nullptr;
    SInt32 datenlaenge = 0;
    Boolean ok = false;
    const OSErr lauf = Konvertieren(args, ausgabe);
    if (lauf != noErr || !Ausgabelesen(tiff, daten, datenlaenge)) {
        // Layouts of GIMP 2.10 and later (version 11 and up: 64-bit offsets)
        // are unknown to many converters; the message names the version.
        const SInt32 version = Xcfversion(puffer, laenge);
        std::string grund =
            version >= 11 ? "it is an XCF file of version " + std::to_string(version) +
                                " (GIMP 2.10 or later), which the converter (ImageMagick) could not read"
                          : std::string();
        // A converter that cannot read the layout may also run out of
        // memory on it (ImageMagick misreads the 64-bit offsets as sizes):
        // the version is still the reason.
        const std::string speicher = lauf == memFullErr ? TakeToolMemoryWords() : std::string();
        if (version < 11 && !speicher.empty()) grund = speicher;
        Konvertierungsfehler(args, ausgabe, modus, abgebrochen, datei, "ImageMagick", grund);
    } else {
        // What the reader says of the converter's picture names the user's file.
        const pv::alerts::ScopedShownFile gezeigt(tiff, datei);
        ok = Tiff_auspacken(bild, daten, datenlaenge, tiff, modus, prozent, false, 0, 0, nullptr, abgebrochen, nullptr);
        if (daten) DisposePtr(daten);
        if (ok) {
            bild->Formatcode = FourCC(".xcf");
            bild->Formatname = KonvText(kKonvXcf);
        }
    }
    PrvDeleteFile(tiff);
    return ok;
}

Boolean Svgauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec* prozent, bool& abgebrochen) {
    if (!bild || !Hatendung(datei, "SVG")) return false;
    if (InkfoldPath().empty()) {
        ALRTOK(kKonvMeldungnichtlesbar, Str255(datei.name), KonvText(kKonvKeinsvg), modus);
        abgebrochen = true;
        return false;
    }
    std::string ziel;
    FSSpec pdf;
    if (MakeTemporaryOutput(".pdf", ziel, pdf) != noErr) return false;
    Ptr daten = nullptr;
    SInt32 datenlaenge = 0;
    Boolean ok = false;
    if (InkfoldRun(datei, pdf, pv::prefs::Settings().Miscverboseconsole != 0) == noErr &&
        Ausgabelesen(pdf, daten, datenlaenge)) {
        ok = Pdfauspacken(bild, daten, datenlaenge, pdf, modus, prozent, nullptr, abgebrochen);
        DisposePtr(daten);
        if (ok) {
            bild->Formatcode = FourCC("svg ");
            bild->Formatname = KonvText(kKonvSvg);
        }
    }
    PrvDeleteFile(pdf);
    return ok;
}

Boolean Djvuauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus, Prozentdialogrec* prozent,
                      bool vorschau, bool& abgebrochen, Seitenanforderung* seite) {
    if (!bild || !Hatendung(datei, "DJVU")) return false;
    if (KonvFehlt(DdjvuPath(), "ddjvu", datei, modus, abgebrochen)) return false;
    const bool protokoll = pv::prefs::Settings().Miscverboseconsole != 0;
    std::string ausgabe, ziel;
    FSSpec tiff;
    if (MakeTemporaryOutput(".tif", ziel, tiff) != noErr) {
        Systemalrtausfuehren(ioErr, Str255(datei.name), modus);
        abgebrochen = true;
        return false;
    }
    SInt32 seitennummer = 0, anzahl = 0;
    Ptr daten = nullptr;
    SInt32 datenlaenge = 0;
    if (!vorschau) {
        // The page count first, from all pages at 1/16 of their size.
        if (DjvuConvertToTIFF(datei, tiff, -1, false, ausgabe, protokoll) == noErr &&
            Ausgabelesen(tiff, daten, datenlaenge)) {
            anzahl = Tiffseitenanzahl(reinterpret_cast<const UInt8*>(daten), datenlaenge);
            DisposePtr(daten);
            daten = nullptr;
        }
        if (seite && anzahl > 1) {
            SInt32 wahl = anzahl;  // the page choice may leave its own count
            Seitebestimmen(wahl, seitennummer, modus, seite);
            seitennummer = std::clamp<SInt32>(seitennummer, 0, anzahl - 1);
        }
    }
    // The decoder renders a page whole, a byte a pixel or more: a page
    // whose data could not code it, at 4096 bilevel pixels' bytes for a
    // byte of its chunk, is refused as damaged before it runs.
    const std::vector<Djvuseite> seiten = Djvuseiten(reinterpret_cast<const UInt8*>(puffer), puffer ? laenge : 0);
    if (std::size_t(seitennummer) < seiten.size()) {
        const Djvuseite& s = seiten[std::size_t(seitennummer)];
        const SInt64 teil = vorschau ? 4 : 1;
        if (!pv::raster::Datenreichen((s.breite / teil + 7) / 8, s.hoehe / teil, s.bytes * 4096, modus)) {
            PrvDeleteFile(tiff);
            abgebrochen = true;
            return false;
        }
    }
    Boolean ok = false;
    ausgabe.clear();
    const OSErr lauf = DjvuConvertToTIFF(datei, tiff, seitennummer, vorschau, ausgabe, protokoll);
    if (lauf == memFullErr) {
        // The decoder met its memory limit: the page is larger than it may
        // have (or the file is damaged).
        ALRTOK(kKonvMeldungnichtlesbar, Str255(datei.name), Str255(TakeToolMemoryWords()), modus);
        PrvDeleteFile(tiff);
        abgebrochen = true;
        return false;
    }
    if (lauf == noErr && Ausgabelesen(tiff, daten, datenlaenge)) {
        const pv::alerts::ScopedShownFile gezeigt(tiff, datei);
        ok = Tiff_auspacken(bild, daten, datenlaenge, tiff, modus, prozent, false, 0, 0, nullptr, abgebrochen,
                            nullptr);
        if (daten) DisposePtr(daten);
        if (ok) {
            if (anzahl > 1) {
                bild->Seitenanzahl = anzahl;
                bild->Seitenindex = seitennummer;
            } else {
                bild->Seitenanzahl = 0;
                bild->Seitenindex = 0;
            }
            bild->Formatcode = FourCC("DJVU");
            bild->Formatname = Str255("DJVU");
        }
    }
    if (!ok && !ausgabe.empty()) {
        Toolfehlerzeigen(ausgabe, modus);
        abgebrochen = true;
    }
    PrvDeleteFile(tiff);
    return ok;
}

Boolean Prnauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus, Prozentdialogrec* prozent,
                     bool& abgebrochen) {
    if (!bild || !puffer || laenge <= 0 || !Hatendung(datei, "PRN")) return false;
    static constexpr char kAnfang[] = "%!PS-Adobe-3.0";
    const SInt32 fenster = std::min<SInt32>(laenge, 10240);
    const char* f = std::search(puffer, puffer + fenster, kAnfang, kAnfang + sizeof kAnfang - 1);
    if (f == puffer + fenster) return false;
    const SInt32 anfang = SInt32(f - puffer);
    SInt32 teillaenge = laenge - anfang;
    FSSpec kopie;
    if (Pvcreatetemporarycopy(puffer + anfang, teillaenge, Str255("PS"), &kopie, modus) != noErr) return false;
    const Boolean ok = Epsfauspacken(bild, puffer + anfang, teillaenge, kopie, modus, prozent, abgebrochen);
    PrvDeleteFile(kopie);
    return ok;
}

bool Pcdeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                  Prozentdialogrec* prozent) {
    if (!bild || !quelle) return false;
    std::string tiffpfad;
    FSSpec tiff;
    if (MakeTemporaryOutput(".tif", tiffpfad, tiff) != noErr) {
        Systemalrtausfuehren(ioErr, Str255(ziel.name), modus);
        return false;
    }
    bool ok = false;
    {
        const pv::prefs::SettingsOverride methode([](Parameterrec& q) { q.Savetiffmethod = 1; });
        ok = Tiffeinpacken(bild, quelle, breite, hoehe, tiff, bild->Aufloesungx, bild->Aufloesungy, modus, prozent);
    }
    if (ok) {
        Infotitelausgeben(prozent, KonvText(kKonvPcdtitel));
        const std::string zielpfad = KonvPfad(ziel);
        struct stat st {};
        // A file that was there before is never removed after a failure.
        const bool vorher = !zielpfad.empty() && lstat(zielpfad.c_str(), &st) == 0;
        std::string ausgabe;
        const std::vector<std::string> args = pv::eps::Convertargumente("tiff:" + tiffpfad, "pcd:" + zielpfad);
        const OSErr fehler = zielpfad.empty() ? fnfErr : Konvertieren(args, ausgabe);
        ok = fehler == noErr && stat(zielpfad.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
        if (!ok) {
            if (!zielpfad.empty() && !vorher) unlink(zielpfad.c_str());
            bool gemeldet = false;
            Konvertierungsfehler(args, ausgabe, modus, gemeldet);
            if (modus != 0) Systemalrtausfuehren(ioErr, Str255(ziel.name), modus);
        }
    }
    PrvDeleteFile(tiff);
    return ok;
}
