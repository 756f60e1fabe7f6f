// PDF pages in and out.
//
// A page of a PDF document is rendered by the PDF bridge into a new 32-bit
// buffer at the chosen resolution and can then be reduced to 8 or 1 bit;
// images (every page of a multi-page document, every frame of an animation)
// are written as the pages of a new PDF file; and the images and PDF files
// of a folder can be combined into one document in the archive folder.
//
// A new PDF is written beside its target and takes its place only when it is
// complete (the bridge does that): a failed save never truncates an existing
// file. Combining never deletes a source file unless its copy in the archive
// was made, and never touches index files other than the card reader's own
// FINDER.DAT files.
#include "formats/tiffjpeg/PdfPages.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvPDF.h"
#include "formats/core/Pixmaputil.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Messages.h"
#include "foundation/SmallUtilities.h"
#include "foundation/Strings.h"
#include "foundation/UpperCalls.h"
#include "foundation/WholePicture.h"
#include "metadata/OutsideTools.h"
#include "platform/files/Files.h"
#include "platform/files/Folders.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "processing/DepthChange.h"
#include "processing/PaletteFiles.h"
#include "records/Bildrec.h"
#include "records/FilmFrameRecords.h"

using pv::services::Bildladen;
using pv::services::Fensterinhaltloeschen;

namespace {

constexpr SInt16 kStrpdfformat = 838;
constexpr OSType kPdfcode = FourCC("PDF ");
constexpr SInt16 kPdfmeldungbeschaedigt = 122;  // list 400: damaged, only what could be read is shown
// Pages one PDF is made of at most; further pages of a longer document are
// left out (and said so on the console).
constexpr SInt32 kPdfmaxseiten = 1000;

// Cuts `rand` pixels off each side of the image's 32-bit buffer.
void Aufseitenrandschneiden(Bildrec* bild, SInt32 links, SInt32 oben, SInt32 rechts, SInt32 unten, SInt32 modus) {
    links = std::max<SInt32>(0, links), oben = std::max<SInt32>(0, oben);
    rechts = std::max<SInt32>(0, rechts), unten = std::max<SInt32>(0, unten);
    const SInt32 b = bild->Bildbreite - links - rechts, h = bild->Bildhoehe - oben - unten;
    if (b < 1 || h < 1 || (links | oben | rechts | unten) == 0) return;
    GWorldPtr alt = bild->Bildgworld;
    GWorldPtr neu = nullptr;
    if (PrvNewGWorld(&neu, b, h, 32, nullptr) != noErr || !neu) return;
    {
        pv::bridges::GWorldLock a(alt), n(neu);
        for (SInt32 y = 0; y < h; ++y)
            std::memcpy(Zeilenanfang(neu, y), Zeilenanfang(alt, y + oben) + 4 * std::size_t(links), 4 * std::size_t(b));
    }
    PrvDisposeGWorld(&alt);
    bild->Bildgworld = neu;
    bild->Bildbreite = b;
    bild->Bildhoehe = h;
}

struct Pdfseite {
    GWorldPtr puffer{};
    CTabHandle tabelle{};
    double hres = 72, vres = 72;
    bool eigen{};
};

void Seitefreigeben(Pdfseite& s) {
    if (s.eigen) {
        if (s.puffer) PrvDisposeGWorld(&s.puffer);
        if (s.tabelle) PrvDisposeCTab(&s.tabelle);
    }
    s = Pdfseite{};
}

bool Graurampe(const RGBColor* palette) {
    bool auf = true, ab = true;
    for (int i = 0; i < 256; ++i) {
        const UInt16 v = palette[i].red;
        if (palette[i].green != v || palette[i].blue != v) return false;
        if (v >> 8 != i) auf = false;
        if (v >> 8 != 255 - i) ab = false;
    }
    return auf || ab;
}

// A copy of the page at `tiefe` bits: 8 as grey levels, otherwise 32.
GWorldPtr Seitekopieren(GWorldPtr quelle, SInt32 tiefe, const RGBColor* palette) {
    SInt32 b = 0, h = 0;
    PrvGetGWorldSize(quelle, &b, &h);
    GWorldPtr neu = nullptr;
    if (PrvNewGWorld(&neu, b, h, SInt16(tiefe == 8 ? 8 : 32), nullptr) != noErr || !neu) return nullptr;
    const SInt32 qtiefe = PrvGetPixelDepth(quelle);
    pv::bridges::GWorldLock a(quelle), n(neu);
    std::vector<UInt8> argb(4 * std::size_t(std::max<SInt32>(b, 1)));
    const SInt32 zeilenbytes = (b * qtiefe + 7) / 8;
    for (SInt32 y = 0; y < h; ++y) {
        Bitmapnach32bit(qtiefe, palette, Zeilenanfang(quelle, y), argb.data(), zeilenbytes, false, 0, b);
        UInt8* z = Zeilenanfang(neu, y);
        for (SInt32 x = 0; x < b; ++x) {
            const UInt8* q = argb.data() + 4 * std::size_t(x);
            if (tiefe == 8)
                z[x] = UInt8((q[1] * 299 + q[2] * 587 + q[3] * 114 + 500) / 1000);
            else
                std::memcpy(z + 4 * std::size_t(x), q, 4);
        }
    }
    return neu;
}

bool Verbose() { return pv::prefs::Settings().Miscverboseconsole != 0; }

// The smallest resolution a preview is drawn at.
constexpr SInt32 kPdfvorschaumin = 12;

// ---- The media box
//
// The page renderer draws a page's crop box only. Where the media box is
// chosen and the page's crop box is smaller than its media box, the page is
// drawn whole by poppler's pdftoppm (its media box, the page's rotation
// applied), at the resolution the page was drawn at; pdfinfo tells the two
// boxes.

constexpr const char* kPdfinfo = "/usr/bin/pdfinfo";
constexpr const char* kPdftoppm = "/usr/bin/pdftoppm";

struct Seitenboxen {
    double medien[4]{}, schnitt[4]{};
    SInt32 drehung = 0;
    bool medienda = false, schnittda = false;
};

// The four numbers after "Page <n> <name>:" in pdfinfo's lines.
bool Boxlesen(const std::string& zeile, const std::string& name, double (&box)[4]) {
    const std::size_t stelle = zeile.find(name);
    if (stelle == std::string::npos) return false;
    std::string rest = zeile.substr(stelle + name.size());
    for (char& c : rest)
        if (c == ',') c = '.';
    const char* p = rest.c_str();
    for (double& v : box) {
        char* ende = nullptr;
        v = std::strtod(p, &ende);
        if (ende == p || !std::isfinite(v)) return false;
        p = ende;
    }
    return true;
}

bool Seitenboxenholen(const std::string& pfad, SInt32 seite, Seitenboxen& b) {
    const std::string nummer = std::to_string(seite);
    const ToolResult r = RunTool({kPdfinfo, "-box", "-f", nummer, "-l", nummer, pfad});
    if (!r.Ok()) return false;
    std::size_t anfang = 0;
    while (anfang < r.output.size()) {
        std::size_t ende = r.output.find('\n', anfang);
        if (ende == std::string::npos) ende = r.output.size();
        const std::string zeile = r.output.substr(anfang, ende - anfang);
        anfang = ende + 1;
        if (zeile.rfind("Page", 0) != 0) continue;
        if (Boxlesen(zeile, " MediaBox:", b.medien)) b.medienda = true;
        else if (Boxlesen(zeile, " CropBox:", b.schnitt)) b.schnittda = true;
        else if (const std::size_t rot = zeile.find(" rot:"); rot != std::string::npos)
            b.drehung = SInt32(std::strtol(zeile.c_str() + rot + 5, nullptr, 10));
    }
    return b.medienda && b.schnittda;
}

// A binary PPM (maxval 255) as a new 32-bit buffer of exactly that size.
GWorldPtr Ppmlesen(const std::string& pfad, SInt32 breite, SInt32 hoehe) {
    std::FILE* f = std::fopen(pfad.c_str(), "rb");
    if (!f) return nullptr;
    std::vector<UInt8> daten;
    UInt8 block[1 << 16];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) daten.insert(daten.end(), block, block + n);
    std::fclose(f);
    std::size_t i = 0;
    auto zahl = [&](long& v) {
        while (i < daten.size() && (std::isspace(daten[i]) || daten[i] == '#')) {
            if (daten[i] == '#')
                while (i < daten.size() && daten[i] != '\n') ++i;
            else
                ++i;
        }
        if (i >= daten.size() || !std::isdigit(daten[i])) return false;
        v = 0;
        while (i < daten.size() && std::isdigit(daten[i]) && v < 1000000) v = v * 10 + (daten[i++] - '0');
        return true;
    };
    long w = 0, h = 0, maxwert = 0;
    if (daten.size() < 2 || daten[0] != 'P' || daten[1] != '6') return nullptr;
    i = 2;
    if (!zahl(w) || !zahl(h) || !zahl(maxwert) || maxwert != 255 || w != breite || h != hoehe) return nullptr;
    ++i;  // the one blank before the samples
    if (daten.size() < i || daten.size() - i < std::size_t(w) * std::size_t(h) * 3) return nullptr;
    GWorldPtr gw = nullptr;
    if (PrvNewGWorld(&gw, breite, hoehe, 32, nullptr) != noErr || !gw) return nullptr;
    pv::bridges::GWorldLock sperre(gw);
    const UInt8* q = daten.data() + i;
    for (SInt32 y = 0; y < hoehe; ++y) {
        UInt8* z = Zeilenanfang(gw, y);
        for (SInt32 x = 0; x < breite; ++x, q += 3, z += 4) {
            z[0] = 0;
            z[1] = q[0];
            z[2] = q[1];
            z[3] = q[2];
        }
    }
    return gw;
}

// Replaces the page drawn from its crop box by its whole media box, when
// the two differ. Otherwise (or when the tools cannot do it, said on the
// console) the page stays as drawn. For a preview of at most maxbreite x
// maxhoehe pixels the media box is drawn at the resolution that fills it
// (never above the page's).
void Medienboxzeichnen(Bildrec* bild, const FSSpec& datei, SInt32 index, SInt32& aufloesung, SInt32 maxbreite = 0,
                       SInt32 maxhoehe = 0) {
    std::string pfad;
    if (pv::files::SpecToPath(datei, pfad) != noErr) return;
    Seitenboxen b;
    if (!Seitenboxenholen(pfad, index + 1, b)) {
        std::fprintf(stderr, "[PV] PDF: the boxes of page %d are not known (pdfinfo); its crop box is shown\n",
                     int(index) + 1);
        return;
    }
    bool gleich = true;
    for (int k = 0; k < 4; ++k) gleich = gleich && std::fabs(b.medien[k] - b.schnitt[k]) < 0.01;
    if (gleich) return;
    // The size of the unturned page (pdftoppm's scale is given so); the
    // picture's is turned with the page.
    const double mb = std::fabs(b.medien[2] - b.medien[0]), mh = std::fabs(b.medien[3] - b.medien[1]);
    const bool quer = ((b.drehung % 360) + 360) % 180 == 90;
    // Over the memory a page may take (the bound in force while the reader
    // reads) the resolution is halved, as for the crop box, down to 10 dpi.
    SInt32 r = aufloesung;
    if (maxbreite > 0 && maxhoehe > 0 && mb > 0 && mh > 0) {
        const double fuellt = 72.0 * std::min(maxbreite / (quer ? mh : mb), maxhoehe / (quer ? mb : mh));
        r = std::min(r, std::max(kPdfvorschaumin, SInt32(std::ceil(fuellt - 1e-9))));
    }
    const SInt32 gewollt = r;
    const double budget = double(pv::memory::ScopedDataBound::Current());
    auto seitenbytes = [&](SInt32 dpi) {
        return std::trunc(dpi == 72 ? mb : mb * dpi / 72.0) * std::trunc(dpi == 72 ? mh : mh * dpi / 72.0) * 4;
    };
    auto zugross = [&](SInt32 dpi) {
        const double n = seitenbytes(dpi);
        return budget > 0 && n > budget && n >= double(pv::memory::kMachineCheckMinimum);
    };
    while (zugross(r) && r / 2 > 10) r /= 2;
    const double fb = r == 72 ? mb : mb * r / 72.0;
    const double fh = r == 72 ? mh : mh * r / 72.0;
    if (!(fb >= 1 && fh >= 1 && fb < kPrvPDFMaxSide + 1.0 && fh < kPrvPDFMaxSide + 1.0) ||
        std::trunc(fb) * std::trunc(fh) > double(pv::graphics::MaxImagePixels()) ||
        zugross(r)) {
        std::fprintf(stderr, "[PV] PDF: the media box of page %d is too large at %d dpi; its crop box is shown\n",
                     int(index) + 1, int(aufloesung));
        return;
    }
    const SInt32 skalab = SInt32(fb), skalah = SInt32(fh);
    const SInt32 breite = quer ? skalah : skalab, hoehe = quer ? skalab : skalah;
    std::string ausgabe;
    FSSpec ausgabespec;
    if (MakeTemporaryOutput(".ppm", ausgabe, ausgabespec) != noErr) return;
    const std::string nummer = std::to_string(index + 1);
    ToolRunOptions optionen;
    optionen.standardOutput = ausgabe;
    optionen.addressSpace = DecoderAddressSpace(UInt64(breite) * UInt64(hoehe) * 4);
    const ToolResult lauf = RunTool({kPdftoppm, "-f", nummer, "-l", nummer, "-r", std::to_string(r),
                                  "-scale-to-x", std::to_string(skalab), "-scale-to-y", std::to_string(skalah), pfad},
                                 optionen);
    GWorldPtr neu = lauf.Ok() ? Ppmlesen(ausgabe, breite, hoehe) : nullptr;
    unlink(ausgabe.c_str());
    if (!neu) {
        std::fprintf(stderr, "[PV] PDF: the media box of page %d could not be drawn (pdftoppm); its crop box is shown\n",
                     int(index) + 1);
        return;
    }
    PrvDisposeGWorld(&bild->Bildgworld);
    bild->Bildgworld = neu;
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    if (r != gewollt)
        std::fprintf(stderr, "[PV] PDF: the media box of page %d is too large at %d dpi; rendered at %d dpi\n",
                     int(index) + 1, int(gewollt), int(r));
    aufloesung = r;
}


}  // namespace

Bildrec* Dokumentseiteladen(const FSSpec& datei, SInt32 seite, SInt32 anzahl) {
    Seitenanforderung anforderung;
    anforderung.aktiv = true;
    anforderung.seite = seite;
    anforderung.anzahl = anzahl;
    Bildrec* geladen = nullptr;
    bool ok = false;
    {
        const pv::prefs::SettingsOverride jedeseite([](Parameterrec& q) { q.Opentiffmultipagekind = 0; });
        ok = Bildladen(1, geladen, true, datei, false, 1, false, false, 0, 0, false, &anforderung, nullptr) &&
             geladen && geladen->Bildgworld;
    }
    if (!ok && geladen) Fensterinhaltloeschen(geladen);
    return ok ? geladen : nullptr;
}

Boolean Pdfauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec* prozent, Seitenanforderung* seite, bool& abgebrochen, bool vorschau,
                     SInt32 maxbreite, SInt32 maxhoehe) {
    if (!bild) return false;
    if (puffer && (laenge < 4 || std::memcmp(puffer, "%PDF", 4) != 0)) return false;
    Zaehler_starten(bild);
    Parameterrec einstellungen = pv::prefs::Settings();
    if (einstellungen.Openpdfshowdialog != 0 && modus == 0 && !Pdfoptionenfragen(einstellungen)) {
        abgebrochen = true;
        Zaehler_stoppen(bild);
        return false;
    }
    const Str255 name(datei.name);
    FInfo info{};
    FSSpec d = datei;
    const OSErr fehler = FSpGetFInfo(&d, &info);
    if (fehler != noErr) {
        Systemalrtausfuehren(fehler, name, modus);
        Zaehler_stoppen(bild);
        return false;
    }
    SInt32 breite = 0, hoehe = 0, anzahl = 0, index = 0, drehung = 0, l = 0, o = 0, r = 0, u = 0, benutzt = 0;
    GWorldPtr gw = nullptr;
    CTabHandle tabelle = nullptr;
    SInt32 aufloesung = std::clamp(einstellungen.Openpdfresolution, kPdfminaufloesung, kPdfmaxaufloesung);
    // A preview (a browser thumbnail) is drawn at the resolution it needs:
    // the page is first drawn at the smallest one, which tells its size,
    // then again at the resolution that fills the preview's box (both
    // boxes then are drawn at that one).
    const bool klein = vorschau && maxbreite > 0 && maxhoehe > 0 && aufloesung > kPdfvorschaumin;
    SInt32 status = PrvReadPDFPage(&breite, &hoehe, &gw, &tabelle, datei, &anzahl, &index,
                                   klein ? kPdfvorschaumin : aufloesung, modus, &drehung,
                                   einstellungen.Opentiffmultipagekind, einstellungen.Openmultipagepage, seite, &l, &o,
                                   &r, &u, &benutzt);
    if (klein && status == 0 && gw && breite > 0 && hoehe > 0 && benutzt > 0) {
        const double zoll = std::max(double(breite) / maxbreite, double(hoehe) / maxhoehe) / benutzt;
        const SInt32 noetig = std::clamp(SInt32(std::ceil(1.0 / zoll)), kPdfvorschaumin, aufloesung);
        if (noetig > benutzt) {
            SInt32 b2 = 0, h2 = 0, anzahl2 = 0, index2 = index, drehung2 = 0, benutzt2 = 0;
            GWorldPtr gw2 = nullptr;
            CTabHandle tabelle2 = nullptr;
            // The page found by the first drawing (the page counter is not
            // asked twice).
            if (PrvReadPDFPage(&b2, &h2, &gw2, &tabelle2, datei, &anzahl2, &index2, noetig, modus, &drehung2, -1, 0,
                               nullptr, &l, &o, &r, &u, &benutzt2) == 0 &&
                gw2) {
                PrvDisposeGWorld(&gw);
                if (tabelle) DisposeCTable(tabelle);
                gw = gw2;
                tabelle = tabelle2;
                breite = b2;
                hoehe = h2;
                drehung = drehung2;
                benutzt = benutzt2;
            } else if (gw2) {
                PrvDisposeGWorld(&gw2);
            }
        }
        aufloesung = benutzt;
    }
    if (status < 0) Systemalrtausfuehren(SInt16(status), name, modus);
    if (status != 0 || !gw) {
        if (gw) PrvDisposeGWorld(&gw);
        Zaehler_stoppen(bild);
        return false;
    }
    bild->Bildgworld = gw;
    bild->Bildfarbtabelle = tabelle;
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = 32;
    if ((l | o | r | u) != 0 && einstellungen.Openpdfusecropbox != 0) Aufseitenrandschneiden(bild, l, o, r, u, modus);
    if (benutzt <= 0) benutzt = aufloesung;
    if (einstellungen.Openpdfusecropbox == 0)
        Medienboxzeichnen(bild, datei, index, benutzt, klein ? maxbreite : 0, klein ? maxhoehe : 0);
    if (modus == 0 && einstellungen.Openpdfdepth != 2) {
        const bool acht = einstellungen.Openpdfdepth == 1;
        Farbtiefeaendern(bild, acht ? 8 : 1, false, false, false, 1, einstellungen.Openpdfdither, acht ? 1 : 0,
                         einstellungen.Editcolorsatbeginning, SInt16(einstellungen.Colorreductionreserveindex));
    }
    bild->Aufloesungx = bild->Aufloesungy = benutzt > 0 ? benutzt : aufloesung;
    if (drehung == 0) bild->Exiforientierung = 1;
    else if (drehung == -90 || drehung == 270) bild->Exiforientierung = 8;
    else if (drehung == 90) bild->Exiforientierung = 6;
    bild->Formatcode = kPdfcode;
    Stringholen(kStrpdfformat, bild->Formatname);
    if (anzahl > 1) {
        bild->Seitenanzahl = anzahl;
        bild->Seitenindex = index;
    }
    Zaehler_stoppen(bild);
    // A page drawn past data the renderer could not read shows what it
    // could; a page it drew without an error is the whole picture.
    if (PrvPDFPageDamaged()) {
        ALRTOK(kPdfmeldungbeschaedigt, name, Str255(), modus);
        pv::reading::NotePartPicture();
    } else {
        pv::reading::NoteWholePicture();
    }
    return true;
}

bool Pdfeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                  bool alleseiten, Prozentdialogrec*& prozent) {
    if (!bild || !quelle) return false;
    const Parameterrec& p = pv::prefs::Settings();
    std::vector<Pdfseite> seiten;
    SInt32 anzahl = 0;
    const bool mehrseitig = bild->Seitenanzahl > 1 && breite == bild->Bildbreite && hoehe == bild->Bildhoehe &&
                            alleseiten && bild->Dateivorhanden;
    if (mehrseitig) {
        if (bild->Seitenanzahl > kPdfmaxseiten)
            Diagnosezeileausgeben("[PV] PDF: only the first " + std::to_string(kPdfmaxseiten) + " of " +
                                  std::to_string(bild->Seitenanzahl) + " pages are written");
        const SInt32 n = std::min(bild->Seitenanzahl, kPdfmaxseiten);
        for (SInt32 i = 0; i < n; ++i) {
            if (i == bild->Seitenindex) {
                seiten.push_back({bild->Bildgworld, bild->Bildfarbtabelle,
                                  bild->Aufloesungx > 0 ? bild->Aufloesungx : 72,
                                  bild->Aufloesungy > 0 ? bild->Aufloesungy : 72, false});
                continue;
            }
            Bildrec* geladen = Dokumentseiteladen(bild->Dateispec, i, bild->Seitenanzahl);
            const bool ok = geladen != nullptr;
            if (Verbose())
                Diagnosezeileausgeben("[PV] Loading/Caching of page " + std::to_string(i + 1) + " with result " +
                                      std::to_string(int(ok)));
            if (!ok) break;
            seiten.push_back({geladen->Bildgworld, geladen->Bildfarbtabelle,
                              geladen->Aufloesungx > 0 ? geladen->Aufloesungx : 72,
                              geladen->Aufloesungy > 0 ? geladen->Aufloesungy : 72, true});
            geladen->Bildgworld = nullptr;
            geladen->Bildfarbtabelle = nullptr;
            Fensterinhaltloeschen(geladen);
        }
    } else if (Filmworkslikegif(bild->Filmtyp) && bild->Filmframes && bild->Filmframeanzahl > 1 &&
               breite == bild->Bildbreite && hoehe == bild->Bildhoehe && alleseiten) {
        const Size platz = GetHandleSize(bild->Filmframes) / Size(sizeof(Filmframeeintrag));
        const SInt32 n = SInt32(std::min<Size>({Size(bild->Filmframeanzahl), platz, Size(kPdfmaxseiten)}));
        const auto* frames = reinterpret_cast<const Filmframeeintrag*>(*bild->Filmframes);
        for (SInt32 i = 0; i < n; ++i)
            if (frames[i].Framegworld)
                seiten.push_back({frames[i].Framegworld, frames[i].Framefarbtabelle, 72, 72, false});
    }
    if (seiten.empty()) seiten.push_back({quelle, bild->Bildfarbtabelle, 72, 72, false});
    anzahl = SInt32(seiten.size());

    // One depth for all pages: the largest; 2 and 4 become 32.
    SInt32 tiefe = 1;
    for (const Pdfseite& s : seiten) tiefe = std::max<SInt32>(tiefe, PrvGetPixelDepth(s.puffer));
    if (tiefe == 2 || tiefe == 4) tiefe = 32;
    bool grau = false;
    for (std::size_t i = 0; i < seiten.size(); ++i) {
        Pdfseite& s = seiten[i];
        const SInt32 st = PrvGetPixelDepth(s.puffer);
        SInt32 nach = 0;
        if (st != tiefe) {
            nach = tiefe == 8 ? 8 : 32;
        } else if (st == 8) {
            if ((i == 0 && Graurampe(bild->Bildpalette)) || grau) {
                grau = true;
                nach = 8;
            } else {
                nach = 32;
            }
        } else if (st == 16) {
            nach = 32;
        }
        if (nach == 0) continue;
        const bool graukopie = nach == 8;
        GWorldPtr kopie = Seitekopieren(s.puffer, graukopie ? 8 : 32, bild->Bildpalette);
        if (!kopie) {
            for (Pdfseite& f : seiten) Seitefreigeben(f);
            Systemalrtausfuehren(memFullErr, Str255(ziel.name), modus);
            return false;
        }
        Pdfseite neu{kopie, nullptr, s.hres, s.vres, true};
        Seitefreigeben(s);
        s = neu;
        if (graukopie) grau = true;
    }
    if (tiefe == 8 && !grau) tiefe = 32;
    if (Verbose()) Diagnosezeileausgeben("[PV] Saving pages " + std::to_string(anzahl));
    std::vector<double> h, v;
    std::vector<GWorldPtr> puffer;
    for (const Pdfseite& s : seiten) {
        h.push_back(s.hres);
        v.push_back(s.vres);
        puffer.push_back(s.puffer);
    }
    const SInt32 status = PrvWritePDFFile(h.data(), v.data(), puffer.data(), anzahl, ziel, bild->Bildpalette, grau,
                                          p.Savecreatorkind);
    for (Pdfseite& s : seiten) Seitefreigeben(s);
    if (status != noErr) {
        Systemalrtausfuehren(SInt16(status), Str255(ziel.name), modus);
        return false;
    }
    return true;
}

bool Combinepdf(const FSSpec& ordner) {
    namespace fs = std::filesystem;
    const Parameterrec& p = pv::prefs::Settings();
    std::string quellpfad;
    const char* home = std::getenv("HOME");
    if (!home || !*home || pv::files::SpecToPath(ordner, quellpfad) != noErr) return false;
    // The folder's whole name on the disk (its FSSpec may hold a Mac Roman
    // form or a stand-in).
    const fs::path quelle = fs::path(quellpfad).lexically_normal();
    const std::string name = (quelle.has_filename() ? quelle : quelle.parent_path()).filename().string();
    if (name.empty() || name == "." || name == "..") return false;
    // The archive: "Pixvane Archive" in the home folder, in it a folder named
    // like the given one (existing folders are used as they are).
    const fs::path zielpfad = fs::path(home) / "Pixvane Archive" / name;
    std::error_code fehler;
    fs::create_directories(zielpfad, fehler);
    if (!fs::is_directory(zielpfad, fehler)) return false;
    // The images and PDF files of the folder, in name order.
    std::vector<FSSpec> dateien;
    for (const fs::directory_entry& e : fs::directory_iterator(quellpfad, fehler)) {
        if (!e.is_regular_file(fehler)) continue;
        Str255 endung;
        Endunguppercaseholen(Str255(e.path().filename().string()), endung);
        if (!(endung == "BMP" || endung == "PNG" || endung == "PDF" || endung == "PCT" || endung == "TIF" ||
              endung == "JPG"))
            continue;
        FSSpec s{};
        if (pv::files::PathToSpec(e.path().string(), s) == noErr) dateien.push_back(s);
    }
    std::stable_sort(dateien.begin(), dateien.end(), [](const FSSpec& a, const FSSpec& b) {
        return Comparestrab(Str255(a.name), Str255(b.name), nullptr, nullptr) < 0;
    });
    // The card reader's own index files.
    for (const char* index : {"FINDER.DAT", "FINDER Kopie.DAT"}) fs::remove(fs::path(quellpfad) / index, fehler);
    if (dateien.size() < 2) return false;
    CGContextRef kontext = nullptr;
    bool ok = true;
    for (const FSSpec& datei : dateien) {
        Bildrec* bild = nullptr;
        if (!Bildladen(1, bild, true, datei, false, 1, false, false, 0, 0, false, nullptr, nullptr) || !bild ||
            !bild->Bildgworld) {
            if (bild) Fensterinhaltloeschen(bild);
            continue;
        }
        SInt32 status = noErr;
        if (!kontext) {
            FSSpec pdf{};
            const OSErr s = pv::files::PathToSpec((zielpfad / (name + ".PDF")).string(), pdf);
            status = s == noErr || s == fnfErr ? PrvCreatePDFFile(pdf, &kontext) : s;
            if (status != noErr) {
                Fensterinhaltloeschen(bild);
                return false;
            }
        }
        const SInt32 seiten = bild->Seitenanzahl;
        status = PrvAddPDFPage(bild->Aufloesungx > 0 ? bild->Aufloesungx : 72,
                               bild->Aufloesungy > 0 ? bild->Aufloesungy : 72, bild->Bildgworld, &kontext,
                               bild->Bildpalette, false);
        Fensterinhaltloeschen(bild);
        for (SInt32 i = 1; i < std::min(seiten, kPdfmaxseiten) && status == noErr; ++i) {
            Bildrec* seite = Dokumentseiteladen(datei, i, seiten);
            const bool geladen = seite != nullptr;
            if (geladen)
                status = PrvAddPDFPage(seite->Aufloesungx > 0 ? seite->Aufloesungx : 72,
                                       seite->Aufloesungy > 0 ? seite->Aufloesungy : 72, seite->Bildgworld, &kontext,
                                       seite->Bildpalette, false);
            if (seite) Fensterinhaltloeschen(seite);
            if (!geladen) break;
        }
        if (status == noErr && p.Batchcombinepdfdeleteoriginal != 0) {
            // The original goes only when its copy in the archive was made;
            // a file of that name already in the archive is left alone, and
            // so is the original.
            std::string von;
            if (pv::files::SpecToPath(datei, von) == noErr &&
                fs::copy_file(von, zielpfad / fs::path(von).filename(), fs::copy_options::none, fehler) && !fehler)
                PrvDeleteFile(datei);
        }
        ok = ok && status == noErr;
    }
    if (!kontext) return false;
    return PrvClosePDFContext(&kontext) == noErr && ok;
}
