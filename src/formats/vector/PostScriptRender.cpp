#include "formats/vector/PostScriptRender.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

#include "bridges/PrvControls.h"
#include "bridges/PrvFiles.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/UpperCalls.h"
#include "foundation/WholePicture.h"
#include "metadata/OutsideTools.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"
#include "records/Globals.h"
#include "records/LoadOptions.h"

namespace {

constexpr SInt16 kPsTexte = 31370;      // this module's own texts
constexpr SInt16 kPsTextFormatPdf = 2;  // format name after route 0 ("EPS")
constexpr SInt16 kPsTextAbgelehnt = 7;  // "The interpreter command was refused: "
constexpr SInt16 kPsTextZeit = 8;       // "The PostScript interpreter was stopped after its time limit."
constexpr SInt16 kPsTextNichtinstalliert = 17;  // "# is not installed."
constexpr SInt16 kPsMeldungnichtlesbar = 1922;   // list 400: "The file # cannot be read: #"
constexpr SInt16 kPsTextFehlt = 9;      // "The PostScript interpreter could not be started."
constexpr SInt16 kPrefstrInterpreter = 40;
constexpr SInt16 kToolausgabedialog = 4029;  // 1 OK, 3 the output (user item)
constexpr SInt16 kToolausgabetext = 3;
constexpr SInt16 kToolausgabeslot = 218;     // its remembered position

std::atomic<double> g_zeitgrenze{120.0};

std::string PsText(SInt16 item) {
    Str255 s;
    PVGetIndString(s, kPsTexte, item);
    return pv::text::MacRomanToUtf8(s.str());
}

// A resolution as Ghostscript reads it: whole numbers without a point.
std::string Zahltext(double x) {
    if (x == std::floor(x) && x < 1e9) return std::to_string(static_cast<long long>(x));
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", x);
    return text;
}

SInt32 Naechste(double x) {
    if (!(x == x)) return 0;
    return SInt32(std::clamp(std::llround(x), -2147483647LL, 2147483647LL));
}

bool Ausfuehrbar(const std::string& pfad) {
    struct stat st {};
    return stat(pfad.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(pfad.c_str(), X_OK) == 0;
}

// Whether an argument would loosen the interpreter's file protection.
bool Unsicher(const std::string& wort) {
    std::string w;
    for (char c : wort) w += char(std::toupper(static_cast<unsigned char>(c)));
    if (w.rfind("--PERMIT-", 0) == 0) return true;
    if (w.size() > 2 && w[0] == '-' && w[1] == 'D') {
        const std::string name = w.substr(2);
        if (name.rfind("NOSAFER", 0) == 0 || name.rfind("DELAYSAFER", 0) == 0 || name.rfind("SAFER=", 0) == 0 ||
            name.rfind("SAFER#", 0) == 0)
            return true;
    }
    // -s / -S settings of the same names.
    if (w.size() > 2 && w[0] == '-' && w[1] == 'S') {
        const std::string name = w.substr(2);
        if (name.rfind("NOSAFER", 0) == 0 || name.rfind("DELAYSAFER", 0) == 0 || name.rfind("SAFER", 0) == 0)
            return true;
    }
    return false;
}

// The program of the interpreter command: its path, or the installed
// interpreter for an empty text; false when refused.
bool Interpreterprogramm(std::vector<std::string>& programm, std::string& grund) {
    const Str255& text = G_prefstrptr->str[kPrefstrInterpreter];
    if (text.empty()) {
        programm.clear();  // the installed interpreter
        return true;
    }
    return pv::eps::Interpretertextteilen(pv::text::MacRomanToUtf8(text.str()), programm, grund);
}

void Logzeile(const std::string& zeile) {
    if (pv::prefs::Settings().Miscverboseconsole != 0) Diagnosezeileausgeben(zeile);
}

std::string Posixpfad(const FSSpec& spec) {
    std::string pfad;
    if (pv::files::SpecToPath(spec, pfad) != noErr) pfad.clear();
    return pfad;
}

// Reports a failed run: the reason and the interpreter's messages.
void Laufmelden(OSErr fehler, const std::string& ausgabe, const Str255& name, SInt32 modus) {
    std::string text;
    if (fehler == fnfErr && !Ausfuehrbar(GhostscriptPath())) {
        // One message that names the missing program.
        text = PsText(kPsTextNichtinstalliert);
        const std::size_t raute = text.find('#');
        if (raute != std::string::npos) text.replace(raute, 1, "ghostscript");
        ALRTOK(kPsMeldungnichtlesbar, name, Str255(text), modus);
        return;
    }
    if (fehler == memFullErr) {
        // The interpreter met its memory limit: said in words, as a refusal.
        const std::string worte = TakeToolMemoryWords();
        if (!worte.empty()) {
            ALRTOK(kPsMeldungnichtlesbar, name, Str255(worte), modus);
            return;
        }
    }
    if (fehler == -1) text = PsText(kPsTextZeit);
    else if (fehler == fnfErr) text = PsText(kPsTextFehlt);
    if (!ausgabe.empty()) text += (text.empty() ? "" : "\n") + ausgabe;
    if (text.empty()) {
        Systemalrtausfuehren(fehler, name, modus);
        return;
    }
    Toolfehlerzeigen(pv::text::MacRomanToUtf8(name.str()) + ": " + text, modus);
}

// A rendering resolution of 0 or less is refused (reported), never divided by.
bool Aufloesungbrauchbar(SInt32 aufloesung, const Str255& name, SInt32 modus, bool& abgebrochen) {
    if (aufloesung > 0) return true;
    Systemalrtausfuehren(paramErr, name, modus);
    abgebrochen = true;
    return false;
}

// Routes 1 and 2: render a temporary TIFF and read it.
Boolean Epsfuebertifflesen(Bildrec* bild, const char* daten, SInt32 laenge, FSSpec datei, SInt32 modus,
                           Prozentdialogrec* prozent, bool& abgebrochen) {
    using namespace pv::eps;
    const Parameterrec& p = pv::prefs::Settings();
    const Str255 name(datei.name);
    const SInt32 wunsch = Renderaufloesung();
    if (!Aufloesungbrauchbar(wunsch, name, modus, abgebrochen)) return false;
    Interpreterauftrag a;
    a.box = Begrenzunglesen(daten, laenge);
    a.nurbox = p.Openepsgs != 0 || a.box.amende;
    a.aufloesung = Geklemmteaufloesung(wunsch, a.box, a.nurbox);
    // A box so large that it renders below 1 dpi is rendered alone, fitted
    // into its page (no margins to cut at such a scale).
    if (a.aufloesung < 1 && a.box.urx > a.box.llx && a.box.ury > a.box.lly) a.nurbox = true;
    a.schwarzweiss = Renderfarbe() == 1;
    a.showpage = Showpageanhaengen(daten, laenge);
    a.quelle = Posixpfad(datei);
    std::vector<std::string> programm;
    std::string grund;
    if (!Interpreterprogramm(programm, grund)) {
        Toolfehlerzeigen(PsText(kPsTextAbgelehnt) + " " + grund, modus);
        abgebrochen = true;
        return false;
    }
    FSSpec tiff;
    if (a.quelle.empty() || MakeTemporaryOutput(".tif", a.ziel, tiff) != noErr) {
        Systemalrtausfuehren(a.quelle.empty() ? fnfErr : ioErr, name, modus);
        abgebrochen = true;
        return false;
    }
    std::string ausgabe;
    const OSErr fehler = Ghostscriptausfuehren(programm, Interpreterargumente(a), ausgabe);
    Boolean ok = false;
    if (fehler != noErr) {
        Laufmelden(fehler, ausgabe, name, modus);
        abgebrochen = true;
    } else {
        Ptr tiffdaten = nullptr;
        SInt32 tifflaenge = 0;
        if (!Lesepufferholen(tiff, tiffdaten, tifflaenge)) {
            Laufmelden(ioErr, ausgabe, name, modus);
            abgebrochen = true;
        } else {
            // The interpreter's picture is spoken of by the user's file's name.
            const pv::alerts::ScopedShownFile gezeigt(tiff, datei, name);
            ok = Tiff_auspacken(bild, tiffdaten, tifflaenge, tiff, modus, prozent, false, 0, 0, nullptr, abgebrochen,
                                nullptr);
            if (tiffdaten) DisposePtr(tiffdaten);
            bild->Formatcode = FourCC("EPSF");
            SInt32 links = 0, unten = 0;
            if (ok && Randzuschneiden(a.box, a.nurbox, a.aufloesung, links, unten))
                ok = pv::services::Randanfuegenausfuehren(bild, 0, -unten, -links, 0, false, true, false, modus);
        }
    }
    PrvDeleteFile(tiff);
    return ok;
}

}  // namespace

namespace pv::eps {

void Epsformatsetzen(Bildrec* bild) {
    bild->Formatcode = FourCC("EPSF");
    Str255 formatname;
    PVGetIndString(formatname, kPsTexte, kPsTextFormatPdf);
    bild->Formatname = formatname;
}

bool Lesepufferholen(const FSSpec& datei, Ptr& daten, SInt32& laenge) {
    daten = nullptr;
    laenge = 0;
    Ptr roh = nullptr;
    SInt32 n = 0;
    if (PrvReadFileData(datei, roh, n) != noErr || !roh || n <= 0 || n > 0x7FFFFFFF - 8192) {
        if (roh) DisposePtr(roh);
        return false;
    }
    daten = NewPtrClear(Size(n) + 8192);
    if (daten) std::memcpy(daten, roh, std::size_t(n));
    DisposePtr(roh);
    laenge = daten ? n : 0;
    return daten != nullptr;
}

SInt32 Renderaufloesung() {
    const SInt32 dpi = pv::prefs::Settings().Epsresolution;
    return dpi > 0 ? dpi : 150;
}
SInt32 Renderfarbe() {
    const SInt32 farbe = pv::prefs::Settings().Epsdepth;
    return farbe > 0 ? farbe : 32;
}
double Renderzeitgrenze() { return g_zeitgrenze.load(); }
void Renderzeitgrenzesetzen(double sekunden) { g_zeitgrenze.store(sekunden); }

namespace {

constexpr char kBoxKommentar[] = "%%BoundingBox:";
constexpr SInt32 kBoxKopffenster = 10240;
constexpr SInt32 kBoxEndfenster = 65536;

UInt32 BoxLe32(const char* p) {
    const auto* u = reinterpret_cast<const UInt8*>(p);
    return UInt32(u[0]) | UInt32(u[1]) << 8 | UInt32(u[2]) << 16 | UInt32(u[3]) << 24;
}

// The four numbers of the comment's line from `pos` (just behind the
// comment); `spaeter` set when the line says "(atend)".
bool Boxzeilelesen(const char* daten, SInt32 pos, SInt32 laenge, Begrenzung& b, bool& spaeter) {
    spaeter = false;
    SInt32 ende = pos;
    while (ende < laenge && daten[ende] != '\r' && daten[ende] != '\n') ++ende;
    SInt32 q = pos;
    while (q < ende && (daten[q] == ' ' || daten[q] == '\t')) ++q;
    if (ende - q >= 7 && std::memcmp(daten + q, "(atend)", 7) == 0) {
        spaeter = true;
        return false;
    }
    Begrenzung neu;
    SInt32* werte[4] = {&neu.llx, &neu.lly, &neu.urx, &neu.ury};
    for (SInt32* w : werte) {
        while (pos < ende && (daten[pos] == ' ' || daten[pos] == '\t')) ++pos;
        bool negativ = false;
        if (pos < ende && daten[pos] == '-') {
            negativ = true;
            ++pos;
        }
        long long v = 0;
        bool ziffern = false;
        while (pos < ende && daten[pos] >= '0' && daten[pos] <= '9') {
            v = std::min<long long>(v * 10 + (daten[pos] - '0'), 2147483647LL);
            ziffern = true;
            ++pos;
        }
        // A fraction ("0.5") is dropped; the integer part counts.
        if (pos < ende && daten[pos] == '.') {
            ++pos;
            while (pos < ende && daten[pos] >= '0' && daten[pos] <= '9') ++pos;
        }
        if (!ziffern) return false;
        *w = SInt32(negativ ? -v : v);
    }
    b = neu;
    return true;
}

// The last comment of the text (the trailer's), read into `b`.
bool Boxamendesuchen(const char* daten, SInt32 laenge, Begrenzung& b) {
    const std::string_view text(daten, std::size_t(std::max<SInt32>(laenge, 0)));
    std::size_t f = text.rfind(kBoxKommentar);
    while (f != std::string_view::npos) {
        bool spaeter = false;
        if (Boxzeilelesen(daten, SInt32(f + sizeof kBoxKommentar - 1), laenge, b, spaeter)) {
            b.amende = true;
            return true;
        }
        if (f == 0) break;
        f = text.rfind(kBoxKommentar, f - 1);
    }
    return false;
}

// Whether the first line of the PostScript names EPSF.
bool Epsfkopf(const char* text, SInt32 n) {
    SInt32 ende = 0;
    while (ende < n && ende < 256 && text[ende] != '\r' && text[ende] != '\n') ++ende;
    const std::string_view zeile(text, std::size_t(ende));
    return zeile.rfind("%!PS-Adobe-", 0) == 0 && zeile.find("EPSF") != std::string_view::npos;
}

}  // namespace

bool Dosabschnitt(const char* daten, SInt32 laenge, SInt32& anfang, SInt32& ende) {
    anfang = 0;
    ende = std::max<SInt32>(laenge, 0);
    if (!daten || laenge < 30 || BoxLe32(daten) != 0xC6D3D0C5u) return false;
    const UInt32 off = BoxLe32(daten + 4), len = BoxLe32(daten + 8);
    if (off >= UInt32(laenge)) return false;
    anfang = SInt32(off);
    ende = SInt32(std::min<UInt64>(UInt64(off) + len, UInt64(laenge)));
    return true;
}

Begrenzung Begrenzunglesen(const char* daten, SInt32 laenge) {
    Begrenzung b;
    if (!daten || laenge <= 0) return b;
    SInt32 anfang = 0, ende = laenge;
    Dosabschnitt(daten, laenge, anfang, ende);
    const char* text = daten + anfang;
    const SInt32 n = ende - anfang;
    b.epsfkopf = Epsfkopf(text, n);
    const SInt32 fenster = std::min<SInt32>(n, kBoxKopffenster);
    const char* f = std::search(text, text + fenster, kBoxKommentar, kBoxKommentar + sizeof kBoxKommentar - 1);
    if (f == text + fenster) return b;
    bool spaeter = false;
    if (Boxzeilelesen(text, SInt32(f - text) + SInt32(sizeof kBoxKommentar - 1), n, b, spaeter)) return b;
    // "(atend)": the box stands in the trailer.
    if (spaeter) Boxamendesuchen(text, n, b);
    return b;
}

Begrenzung Begrenzungausdatei(const std::string& pfad) {
    Begrenzung b;
    std::ifstream ein(pfad, std::ios::binary);
    if (!ein) return b;
    char dos[30] = {};
    ein.read(dos, sizeof dos);
    const bool dos_gelesen = ein.gcount() == std::streamsize(sizeof dos);
    SInt64 anfang = 0;
    ein.clear();
    ein.seekg(0, std::ios::end);
    SInt64 ende = SInt64(ein.tellg());
    if (ende <= 0) return b;
    if (dos_gelesen && BoxLe32(dos) == 0xC6D3D0C5u) {
        // The PostScript section of the DOS header, within the file.
        const UInt32 off = BoxLe32(dos + 4), len = BoxLe32(dos + 8);
        if (SInt64(off) < ende) {
            anfang = off;
            ende = std::min<SInt64>(ende, SInt64(off) + len);
        }
    }
    const auto lesen = [&](SInt64 von, SInt64 anzahl) {
        std::string teil(std::size_t(std::max<SInt64>(anzahl, 0)), '\0');
        ein.clear();
        ein.seekg(von);
        ein.read(teil.data(), std::streamsize(teil.size()));
        teil.resize(std::size_t(std::max<std::streamsize>(ein.gcount(), 0)));
        return teil;
    };
    const std::string kopf = lesen(anfang, std::min<SInt64>(ende - anfang, kBoxKopffenster));
    b.epsfkopf = Epsfkopf(kopf.data(), SInt32(kopf.size()));
    const char* f = std::search(kopf.data(), kopf.data() + kopf.size(), kBoxKommentar,
                                kBoxKommentar + sizeof kBoxKommentar - 1);
    if (f == kopf.data() + kopf.size()) return b;
    bool spaeter = false;
    if (Boxzeilelesen(kopf.data(), SInt32(f - kopf.data()) + SInt32(sizeof kBoxKommentar - 1), SInt32(kopf.size()), b,
                      spaeter))
        return b;
    if (spaeter) {
        const SInt64 n = std::min<SInt64>(ende - anfang, kBoxEndfenster);
        const std::string schluss = lesen(ende - n, n);
        Boxamendesuchen(schluss.data(), SInt32(schluss.size()), b);
    }
    return b;
}

bool Showpagesuchen(const char* daten, SInt32 laenge) {
    static constexpr char kWort[] = "showpage";
    if (!daten || laenge < 8) return false;
    // The word as the program runs it: outside comments, strings and
    // procedure bodies ("/sp {showpage} def" only names it for later), and
    // not as a name ("/showpage").
    const auto trenner = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0' || c == '(' ||
               c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
               c == '%';
    };
    SInt32 tiefe = 0;
    for (SInt32 i = 0; i < laenge;) {
        const char c = daten[i];
        if (c == '%') {
            while (i < laenge && daten[i] != '\r' && daten[i] != '\n') ++i;
        } else if (c == '(') {
            SInt32 klammern = 1;
            for (++i; i < laenge && klammern > 0; ++i) {
                if (daten[i] == '\\') ++i;
                else if (daten[i] == '(') ++klammern;
                else if (daten[i] == ')') --klammern;
            }
        } else if (c == '<' && i + 1 < laenge && daten[i + 1] != '<') {
            while (i < laenge && daten[i] != '>') ++i;
            ++i;
        } else if (c == '{') {
            ++tiefe, ++i;
        } else if (c == '}') {
            tiefe = std::max<SInt32>(0, tiefe - 1), ++i;
        } else if (trenner(c)) {
            ++i;
        } else {
            const SInt32 anfang = i;
            while (i < laenge && !trenner(daten[i])) ++i;
            const bool name = anfang > 0 && daten[anfang - 1] == '/';
            if (tiefe == 0 && !name && i - anfang == 8 && std::memcmp(daten + anfang, kWort, 8) == 0) return true;
        }
    }
    return false;
}

bool Showpageanhaengen(const char* daten, SInt32 laenge) {
    const Parameterrec& p = pv::prefs::Settings();
    if (p.Openepsaddshowpage == 0) return false;
    if (p.Openepsaddshowpageifrequired == 1) return !Showpagesuchen(daten, laenge);
    return true;
}

bool Interpretertextteilen(const std::string& text, std::vector<std::string>& woerter, std::string& grund) {
    woerter.clear();
    grund.clear();
    std::string wort;
    bool imwort = false;
    char anfuehrung = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (anfuehrung) {
            if (c == anfuehrung) anfuehrung = 0;
            else if (c == '\\' && anfuehrung == '"' && i + 1 < text.size()) wort += text[++i];
            else wort += c;
            continue;
        }
        if (c == ' ' || c == '\t') {
            if (imwort) woerter.push_back(wort);
            wort.clear();
            imwort = false;
        } else if (c == '"' || c == '\'') {
            anfuehrung = c;
            imwort = true;
        } else if (c == '\\' && i + 1 < text.size()) {
            wort += text[++i];
            imwort = true;
        } else if (c == '\0' || c == '\r' || c == '\n') {
            grund = "it holds a line break or a zero byte.";
            woerter.clear();
            return false;
        } else {
            wort += c;
            imwort = true;
        }
    }
    if (anfuehrung) {
        grund = "a quote is not closed.";
        woerter.clear();
        return false;
    }
    if (imwort) woerter.push_back(wort);
    if (woerter.empty() || woerter[0].empty()) {
        grund = "it names no program.";
        woerter.clear();
        return false;
    }
    for (const std::string& w : woerter)
        if (Unsicher(w)) {
            grund = "\"" + w + "\" would switch the interpreter's file protection off.";
            woerter.clear();
            return false;
        }
    std::string& programm = woerter[0];
    if (programm[0] != '/') {
        if (programm.find('/') != std::string::npos) {
            grund = "the program must be an absolute path or a bare name.";
            woerter.clear();
            return false;
        }
        for (const char* ordner : {"/usr/bin/", "/usr/local/bin/"})
            if (Ausfuehrbar(ordner + programm)) {
                programm = ordner + programm;
                break;
            }
        if (programm[0] != '/') {
            grund = "the program \"" + programm + "\" was not found.";
            woerter.clear();
            return false;
        }
    }
    return true;
}

std::vector<std::string> Interpreterargumente(const Interpreterauftrag& a) {
    std::vector<std::string> args = {"-dSAFER", "-q", "-dNOPAUSE", "-dBATCH"};
    args.push_back(a.schwarzweiss ? "-sDEVICE=tiffpack" : "-sDEVICE=tiff24nc");
    // Below 1 dpi the interpreter's halftone screens fail: the page (-g)
    // keeps the size the resolution gives, and the box is fitted into it.
    args.push_back("-r" + Zahltext(a.aufloesung < 1 ? 72.0 : a.aufloesung));
    const double res = a.aufloesung;
    const double w = a.nurbox ? double(a.box.urx) - a.box.llx : a.box.urx;
    const double h = a.nurbox ? double(a.box.ury) - a.box.lly : a.box.ury;
    if (a.box.urx != 0 && a.box.ury != 0 && w > 0 && h > 0) {
        args.push_back("-g" + std::to_string(std::max<SInt32>(1, Naechste(res * w / 72.0))) + "x" +
                       std::to_string(std::max<SInt32>(1, Naechste(res * h / 72.0))));
        // The interpreter fits the box into the page (centred): right when
        // the page is the box. A page from the origin whose margins are cut
        // afterwards must show the drawing where it lies.
        // A trailer's box is not seen by the interpreter: the page and the
        // shift place the drawing.
        if (!a.box.amende && (a.nurbox || a.aufloesung < 1 || (a.box.llx <= 0 && a.box.lly <= 0)))
            args.push_back("-dEPSFitPage");
    }
    args.push_back("-sOutputFile=" + a.ziel);
    if (a.nurbox && (a.box.llx != 0 || a.box.lly != 0)) {
        // The shift to the origin, in default user space units; written
        // with "neg" so that no word of the code starts with a dash.
        const auto teil = [](SInt32 v) {
            return v >= 0 ? std::to_string(v) + " neg" : std::to_string(-SInt64(v));
        };
        args.push_back("-c");
        args.push_back(teil(a.box.llx) + " " + teil(a.box.lly) + " translate");
    }
    args.push_back("-f");
    args.push_back(a.quelle);
    if (a.showpage) {
        args.push_back("-c");
        args.push_back("showpage");
    }
    args.push_back("-c");
    args.push_back("quit");
    return args;
}

double Geklemmteaufloesung(double aufloesung, const Begrenzung& box, bool nurbox) {
    if (!(aufloesung > 0)) return 1;
    double w = nurbox ? double(box.urx) - box.llx : box.urx;
    double h = nurbox ? double(box.ury) - box.lly : box.ury;
    if (box.urx == 0 || box.ury == 0 || w <= 0 || h <= 0) {
        w = 612;
        h = 792;
    }
    const double pw = aufloesung * w / 72.0, ph = aufloesung * h / 72.0;
    const double decke = double(pv::graphics::MaxImagePixels());
    double faktor = 1.0;
    if (pw * ph > decke) faktor = std::min(faktor, std::sqrt(decke / (pw * ph)));
    faktor = std::min({faktor, double(pv::graphics::kMaxImageSide) / pw, double(pv::graphics::kMaxImageSide) / ph});
    if (faktor >= 1.0) return aufloesung;
    // Rounding of -g may add a pixel per side: keep a margin. Whole dots
    // per inch where they still fit.
    const double r = aufloesung * faktor * 0.999;
    return r >= 1 ? std::floor(r) : r;
}

bool Randzuschneiden(const Begrenzung& box, bool nurbox, double aufloesung, SInt32& links, SInt32& unten) {
    links = unten = 0;
    if (nurbox || !(box.llx > 0 || box.lly > 0) || box.urx <= 0 || box.ury <= 0) return false;
    links = std::max<SInt32>(0, Naechste(double(box.llx) * aufloesung / 72.0));
    unten = std::max<SInt32>(0, Naechste(double(box.lly) * aufloesung / 72.0));
    return links > 0 || unten > 0;
}

OSErr Ghostscriptausfuehren(const std::vector<std::string>& programm, const std::vector<std::string>& argumente,
                            std::string& ausgabe) {
    ausgabe.clear();
    std::vector<std::string> args = programm;
    if (args.empty()) args.push_back(GhostscriptPath());
    if (args[0].empty() || args[0][0] != '/' || !Ausfuehrbar(args[0])) return fnfErr;
    args.insert(args.end(), argumente.begin(), argumente.end());
    ToolRunOptions optionen;
    optionen.cap = 16384;
    optionen.timeLimit = Renderzeitgrenze();
    if (MakeWorkFolder(optionen.workingFolder) != noErr) return ioErr;
    if (pv::prefs::Settings().Miscverboseconsole != 0) {
        std::string zeile = "[PV] PostScript call:";
        for (const std::string& a : args) zeile += " [" + a + "]";
        Diagnosezeileausgeben(zeile);
    }
    const ToolResult r = RunTool(args, optionen);
    RemoveWorkFolder(optionen.workingFolder);
    ausgabe = r.output;
    if (r.timedOut) return -1;
    return ToolStatus(r);
}

}  // namespace pv::eps

namespace {

// The interpreter reads a picture's samples to the file's end without a
// word when they run out: the string readers, run by a program's data
// procedures, are wrapped so that a read that meets the end says so.
constexpr const char* kKurzmarke = "%%[ samples cut off ]%%";
std::string Lesewaechter() {
    std::string code;
    for (const char* op : {"readhexstring", "readstring"})
        code += std::string("/") + op + " { //" + op + " exec dup not { (" + kKurzmarke + "\\n) print flush } if } bind def ";
    return code;
}

// Whether the PostScript program of the file at `pfad` reached its end: its
// last comment is "%%EOF" or belongs to its trailer ("%%Trailer" and the
// comments after it), blanks, end-of-transmission and NUL bytes after it
// allowed (in a file with a binary header, the end of its PostScript
// section). A program cut between two of its commands draws without a
// word; a program whose end is not marked so cannot be told from it.
bool Postscriptendeerreicht(const std::string& pfad) {
    std::ifstream f(pfad, std::ios::binary);
    if (!f) return false;
    f.seekg(0, std::ios::end);
    const std::streamoff groesse = f.tellg();
    if (groesse <= 0) return false;
    std::streamoff ende = groesse;
    unsigned char kopf[12] = {};
    f.seekg(0);
    if (groesse >= 12 && f.read(reinterpret_cast<char*>(kopf), 12) && kopf[0] == 0xC5 && kopf[1] == 0xD0 &&
        kopf[2] == 0xD3 && kopf[3] == 0xC6) {
        const auto le32 = [&](int i) {
            return std::streamoff(kopf[i]) | std::streamoff(kopf[i + 1]) << 8 | std::streamoff(kopf[i + 2]) << 16 |
                   std::streamoff(kopf[i + 3]) << 24;
        };
        ende = le32(4) + le32(8);
        if (ende > groesse || ende <= 0) return false;
    }
    f.clear();
    const std::streamoff anfang = std::max<std::streamoff>(0, ende - 4096);
    f.seekg(anfang);
    std::string schluss(std::size_t(ende - anfang), '\0');
    if (!f.read(schluss.data(), std::streamsize(schluss.size()))) return false;
    while (!schluss.empty() && (std::isspace(static_cast<unsigned char>(schluss.back())) || schluss.back() == '\x04' ||
                                schluss.back() == '\0'))
        schluss.pop_back();
    if (schluss.ends_with("%%EOF")) return true;
    // The trailer: nothing but comment lines after its first line.
    const std::size_t trailer = schluss.rfind("%%Trailer");
    if (trailer == std::string::npos) return false;
    std::size_t pos = trailer;
    while (pos < schluss.size()) {
        const std::size_t ende = schluss.find_first_of("\r\n", pos);
        const std::string_view zeile(schluss.data() + pos, (ende == std::string::npos ? schluss.size() : ende) - pos);
        if (!zeile.empty() && !zeile.starts_with("%")) return false;
        if (ende == std::string::npos) break;
        pos = ende + 1;
    }
    return true;
}

}  // namespace

Boolean Epsfueberpstopdflesen(Bildrec* bild, FSSpec& datei, SInt32 modus, Prozentdialogrec* prozent,
                              bool& abgebrochen, Seitenanforderung* seite) {
    using namespace pv::eps;
    const Str255 name(datei.name);
    const SInt32 wunsch = Renderaufloesung();
    if (!Aufloesungbrauchbar(wunsch, name, modus, abgebrochen)) return false;
    const std::string quelle = Posixpfad(datei);
    // The bounding box (for the ceiling) from the file's first bytes.
    Begrenzung box;
    if (!quelle.empty()) box = Begrenzungausdatei(quelle);
    const bool boxda = box.urx > box.llx && box.ury > box.lly;
    std::string ziel;
    FSSpec pdf;
    if (quelle.empty() || MakeTemporaryOutput(".pdf", ziel, pdf) != noErr) {
        Systemalrtausfuehren(quelle.empty() ? fnfErr : ioErr, name, modus);
        abgebrochen = true;
        return false;
    }
    std::vector<std::string> args = {"-dSAFER", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite"};
    // The interpreter crops only to a box in the header of a file whose
    // first line names EPSF: a trailer's box, or the box of a plain
    // PostScript header, becomes the page, the drawing shifted onto it.
    const bool eigeneseite = boxda && (box.amende || !box.epsfkopf);
    if (eigeneseite) {
        args.push_back("-dDEVICEWIDTHPOINTS=" + std::to_string(SInt64(box.urx) - box.llx));
        args.push_back("-dDEVICEHEIGHTPOINTS=" + std::to_string(SInt64(box.ury) - box.lly));
        args.push_back("-dFIXEDMEDIA");
    } else if (box.urx != 0 && box.ury != 0) {
        args.push_back("-dEPSCrop");
    }
    args.push_back("-sOutputFile=" + ziel);
    if (eigeneseite && (box.llx != 0 || box.lly != 0)) {
        const auto teil = [](SInt32 v) {
            return v >= 0 ? std::to_string(v) + " neg" : std::to_string(-SInt64(v));
        };
        args.push_back("-c");
        args.push_back(teil(box.llx) + " " + teil(box.lly) + " translate");
    }
    args.push_back("-c");
    args.push_back(Lesewaechter());
    args.push_back("-f");
    args.push_back(quelle);
    std::string ausgabe;
    const OSErr fehler = Ghostscriptausfuehren({}, args, ausgabe);
    const bool kurz = ausgabe.find(kKurzmarke) != std::string::npos;
    Boolean ok = false;
    if (fehler != noErr) {
        Laufmelden(fehler, ausgabe, name, modus);
        abgebrochen = true;
    } else {
        const SInt32 aufloesung = std::max<SInt32>(
            1, SInt32(Geklemmteaufloesung((modus == 4 || modus == 2) ? 72 : wunsch, box, true)));
        // The PDF reader's resolution and dialog switch, for this reading only.
        const pv::prefs::SettingsOverride pdfwahl([aufloesung](Parameterrec& q) {
            q.Openpdfshowdialog = 0;
            q.Openpdfresolution = aufloesung;
        });
        // The interpreter's PDF is spoken of by the user's file's name.
        const pv::alerts::ScopedShownFile gezeigt(pdf, datei, name);
        ok = Pdfauspacken(bild, nullptr, 0, pdf, modus, prozent, seite, abgebrochen);
        if (ok) Epsformatsetzen(bild);
        // The PDF made here is whole whatever the program held: the picture
        // is whole only when no samples ran out, the interpreter said nothing
        // and the program reached its end.
        bool stumm = true;
        for (const char c : ausgabe) stumm = stumm && std::isspace(static_cast<unsigned char>(c));
        if (ok && kurz) {
            constexpr SInt16 kEpsmeldungbeschaedigt = 122;  // list 400: damaged, only what could be read is shown
            ALRTOK(kEpsmeldungbeschaedigt, name, Str255(), modus);
            pv::reading::NotePartPicture();
        } else if (ok && pv::reading::WholePictureNoted() && !(stumm && Postscriptendeerreicht(quelle))) {
            pv::reading::BeginPictureRead();
        }
    }
    // Another page is rendered again from the file itself: the image keeps
    // its own file and the PDF goes.
    PrvDeleteFile(pdf);
    return ok;
}

Boolean Epsfueberinterpreterlesen(Bildrec* bild, const char* daten, SInt32 laenge, FSSpec datei, SInt32 modus,
                                  Prozentdialogrec* prozent, bool& abgebrochen) {
    return Epsfuebertifflesen(bild, daten, laenge, datei, modus, prozent, abgebrochen);
}

Boolean Epsfueberhelferlesen(Bildrec* bild, const char* daten, SInt32 laenge, FSSpec datei, SInt32 modus,
                             Prozentdialogrec* prozent, bool& abgebrochen) {
    Logzeile("[PV] EPS: no helper application here; rendering with the interpreter command");
    return Epsfuebertifflesen(bild, daten, laenge, datei, modus, prozent, abgebrochen);
}

void Toolfehlerzeigen(const std::string& text, SInt32 modus) {
    std::string zeilen = text;
    std::replace(zeilen.begin(), zeilen.end(), '\n', '\r');
    Diagnosezeileausgeben("[PV] tool error: " + text);
    const Str255 werkzeugfehler("tool error");
    if (G_scriptaktiv) {
        G_ScriptResultStr = werkzeugfehler;
        G_scriptfehler = -1;
        return;
    }
    if (!G_messagenormal) {
        G_messagestr = werkzeugfehler;
        return;
    }
    if (G_evtflag) {
        G_evtcode = -1;
        G_evtmsgstr = werkzeugfehler;
        return;
    }
    if (modus != 0) return;
    DialogRef d = ModalZeichnen(kToolausgabedialog, G_dialogposptr->pos[kToolausgabeslot]);
    if (!d) return;
    SetWRefCon(GetDialogWindow(d), reinterpret_cast<SRefCon>(&zeilen));
    UserItemUPP zeichnen = Useritemsetzen(d, kToolausgabetext, Toolfehlertextzeichnen);
    SInt16 item = 0;
    do Modalwartenauftastenormal(d, item);
    while (item != 1);
    SetWRefCon(GetDialogWindow(d), 0);
    ModalLoeschen(d, G_dialogposptr->pos[kToolausgabeslot]);
    Useritemfreigeben(zeichnen);
}

void Toolfehlertextzeichnen(DialogRef dialog, DialogItemIndex item) {
    const auto* text = reinterpret_cast<const std::string*>(GetWRefCon(GetDialogWindow(dialog)));
    Rect r = Itemrechteck(dialog, item);
    FrameRect(&r);
    InsetRect(&r, 1, 1);
    EraseRect(&r);
    InsetRect(&r, 1, 1);
    if (!text) return;
    short courier = 0;
    GetFNum(Str255("Courier").data, &courier);
    TextFont(courier);
    TextSize(12);
    FontInfo fi{};
    GetFontInfo(&fi);
    const SInt16 zeilenhoehe = SInt16(std::max(1, fi.ascent + fi.descent + fi.leading));
    const RGBColor schwarz{0, 0, 0};
    RGBForeColor(&schwarz);
    RgnHandle clip = NewRgn();
    GetClip(clip);
    ClipRect(&r);
    // One line of the box for each line of the output, each fitted by taking
    // characters out of its middle (and clipped to the box).
    Rect zeile{r.top, r.left, SInt16(r.top + zeilenhoehe), r.right};
    std::size_t anfang = 0;
    while (anfang <= text->size() && zeile.bottom <= r.bottom) {
        std::size_t ende = text->find('\r', anfang);
        if (ende == std::string::npos) ende = text->size();
        PrvDrawUTF8StringTruncated(Str255(text->substr(anfang, std::min<std::size_t>(ende - anfang, 255))), &zeile,
                                   teFlushLeft);
        anfang = ende + 1;
        OffsetRect(&zeile, 0, zeilenhoehe);
    }
    SetClip(clip);
    DisposeRgn(clip);
    TextFont(systemFont);
    TextSize(0);
}
