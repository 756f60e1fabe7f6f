// Catalogue sheets: the page geometry, loading and parking each image, and
// placing the cells of the three layouts (free flow, a fixed number of cells,
// a fixed cell size).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvProfileFiles.h"
#include "effects/ColourProfiles.h"
#include "effects/Scaling.h"
#include "fileio/FileIO.h"
#include "fileio/FolderLists.h"
#include "fileio/ResourceImages.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "foundation/RealNumbers.h"
#include "foundation/RunState.h"
#include "foundation/Strings.h"
#include "foundation/TempFiles.h"
#include "foundation/Utilities.h"
#include "platform/files/AppleDouble.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SettingsSnapshot.h"
#include "printing/CatalogueSheets.h"
#include "printing/CatalogueTexts.h"
#include "processing/AlphaChannel.h"
#include "processing/DepthChange.h"
#include "processing/Rotate90.h"
#include "records/Bildrec.h"
#include "tools/ImageInformationTexts.h"
#include "windows/CloseImage.h"

namespace pv::katalog {
namespace {

const Parameterrec& Kz_p() { return *G_origingParameterPtr; }

SInt32 Kz_runden(double x) { return SInt32(std::lround(x)); }

// Rounded a * b / c without overflow and without dividing by zero (0 then).
SInt32 Kz_anteil(SInt64 a, SInt64 b, SInt64 c) {
    if (c == 0) return 0;
    const double q = double(a) * double(b) / double(c);
    return SInt32(std::clamp(std::lround(q), -0x7fffffffL, 0x7fffffffL));
}

short Kz_s16(SInt64 v) { return short(std::clamp<SInt64>(v, -32768, 32767)); }

// Ascent plus descent of the font at the size, measured in a scratch port so
// that the page's port is left alone.
SInt32 Zeilenhoehe(SInt32 font, SInt32 groesse) {
    CGrafPtr alt = nullptr;
    GDHandle altgeraet = nullptr;
    GetGWorld(&alt, &altgeraet);
    GWorldPtr mess = nullptr;
    const Rect r{0, 0, 1, 1};
    SInt32 hoehe = groesse;
    if (NewGWorld(&mess, 32, &r, nullptr, nullptr, 0) == noErr && mess) {
        SetGWorld(mess, nullptr);
        TextFont(Kz_s16(font));
        TextSize(Kz_s16(groesse));
        FontInfo f{};
        GetFontInfo(&f);
        hoehe = f.ascent + f.descent;
        SetGWorld(alt, altgeraet);
        DisposeGWorld(mess);
    }
    return hoehe;
}

SInt32 Textbreite(const Str255& s, SInt32 font, SInt32 groesse) {
    CGrafPtr alt = nullptr;
    GDHandle altgeraet = nullptr;
    GetGWorld(&alt, &altgeraet);
    GWorldPtr mess = nullptr;
    const Rect r{0, 0, 1, 1};
    SInt32 breite = 0;
    if (NewGWorld(&mess, 32, &r, nullptr, nullptr, 0) == noErr && mess) {
        SetGWorld(mess, nullptr);
        TextFont(Kz_s16(font));
        TextSize(Kz_s16(groesse));
        breite = StringWidth(s);
        SetGWorld(alt, altgeraet);
        DisposeGWorld(mess);
    }
    return breite;
}

SInt32 Infocodes() { return std::clamp<SInt32>(Kz_p().Printinfoselection.count, 0, kInfozeilenmax); }

SInt32 Infoblock(const Katalogzustand& z) { return Infocodes() * z.textzeilenhoehe; }

SInt32 Dotsaus(double laenge, SInt32 aufloesung) {
    const double zoll = Kz_p().Metricnumbers ? laenge / 2.54 : laenge;
    return Kz_runden(zoll * aufloesung);
}

// The configured picture size of layout 2 in device dots.
void Festegroesse(const Katalogzustand& z, SInt32& b, SInt32& h) {
    b = Dotsaus(Kz_p().Catalogimagewidth, z.aufloesungh);
    h = Dotsaus(Kz_p().Catalogimageheight, z.aufloesungv);
}

// Columns and rows of the grid layouts and the box of one cell before it is
// moved; false (after message 263) when a cell would be empty.
struct Raster {
    SInt32 spalten = 1, reihen = 1;
    SInt32 schrittx = 0, schritty = 0;
    Rect box{};
};

bool Rasterholen(Katalogzustand& z, Raster& r) {
    const Parameterrec& p = Kz_p();
    const SInt32 info = Infoblock(z);
    if (p.Catalogprintkind == 1) {
        r.spalten = std::max<SInt32>(1, p.Catalogprintxcount);
        r.reihen = std::max<SInt32>(1, p.Catalogprintycount);
        r.schrittx = z.bildbreite / r.spalten;
        r.schritty = z.bildhoehe / r.reihen;
        r.box = Rect{0, 0, Kz_s16(r.schritty - info), Kz_s16(r.schrittx)};
    } else {
        SInt32 b = 0, h = 0;
        Festegroesse(z, b, h);
        const SInt32 zellhoehe = h + info;
        r.spalten = b > 0 ? std::max<SInt32>(1, z.bildbreite / b) : 1;
        r.reihen = zellhoehe > 0 ? std::max<SInt32>(1, z.bildhoehe / zellhoehe) : 1;
        r.schrittx = z.bildbreite / r.spalten;
        r.schritty = z.bildhoehe / r.reihen;
        r.box = Rect{0, 0, Kz_s16(h), Kz_s16(b)};
        OffsetRect(&r.box, Kz_s16((r.schrittx - b) / 2), Kz_s16((r.schritty - zellhoehe) / 2));
    }
    if (r.schrittx <= 0 || r.schritty <= 0 || r.box.right <= r.box.left || r.box.bottom <= r.box.top) {
        G_abbrechen = true;
        ALRTOK(kMeldungzellezuklein, Str255(), Str255(), 0);
        return false;
    }
    if (p.Catalogshrink) InsetRect(&r.box, Kz_s16(r.schrittx / 50), Kz_s16(r.schritty / 50));
    return true;
}

// The target of the auto rotation and the reduction in the grid layouts:
// the picture box of a cell; (0, 0) in free flow.
void Zielgroesse(Katalogzustand& z, SInt32& b, SInt32& h) {
    const Parameterrec& p = Kz_p();
    b = h = 0;
    if (p.Catalogprintkind == 1) {
        b = z.bildbreite / std::max<SInt32>(1, p.Catalogprintxcount);
        h = z.bildhoehe / std::max<SInt32>(1, p.Catalogprintycount) - Infoblock(z);
    } else if (p.Catalogprintkind == 2) {
        Festegroesse(z, b, h);
    }
}

void Seiteleeren(Katalogzustand& z) {
    z.zellenanzahl = 0;
    z.x = z.y = z.reihenhoehe = 0;
    z.reihennummer = 1;
}

// Places the cell last filled; false when the page had to be closed first
// and the file must be handled again on the next page.
bool Zelleplatzieren(Katalogzustand& z) {
    const Parameterrec& p = Kz_p();
    Katalogzelle& c = z.zellen[size_t(z.zellenanzahl)];
    const SInt32 info = Infoblock(z);
    if (p.Catalogprintkind == 0) {
        Str255 name, beschriftung;
        Zellenbeschriftung(z, z.zellenanzahl, name, beschriftung);
        const SInt32 font = p.Printcatalogfont;
        const SInt32 groesse = z.aufloesungh * p.Printcatalogtextsize / 72;
        c.zellbreite = std::max({c.breite, Textbreite(name, font, groesse), Textbreite(beschriftung, font, groesse)});
        auto setzen = [&](SInt32 x, SInt32 y) {
            c.bildrect = Rect{0, 0, Kz_s16(c.hoehe), Kz_s16(c.breite)};
            OffsetRect(&c.bildrect, Kz_s16((c.zellbreite - c.breite) / 2), 0);
            OffsetRect(&c.bildrect, Kz_s16(x), Kz_s16(y));
        };
        bool seiteallein = false;
        if (z.x + c.zellbreite <= z.bildbreite && z.y + c.hoehe + info <= z.bildhoehe) {
            z.reihenhoehe = std::max(z.reihenhoehe, c.hoehe);
            setzen(z.x, z.y);
            z.x += c.zellbreite;
        } else if (const SInt32 neu = z.y + z.reihenhoehe;
                   // The new row starts under the lines of the row above and
                   // its own lines must fit under it as well.
                   z.zellenanzahl > 0 && c.zellbreite <= z.bildbreite && neu + info + c.hoehe + info <= z.bildhoehe) {
            z.y = neu + info;
            z.x = 0;
            z.reihenhoehe = c.hoehe;
            ++z.reihennummer;
            setzen(0, z.y);
            z.x = c.zellbreite;
        } else if (z.zellenanzahl > 0) {
            // The file is loaded again for the top of the next page.
            if (c.geparkt) PrvDeleteFile(c.tempdatei);
            c = Katalogzelle{};
            Katalogseitefertig(z);
            return false;
        } else {
            // The first cell of a page does not fit: it gets the page alone,
            // scaled down to the picture area less two text lines.
            const SInt32 b0 = std::max<SInt32>(1, c.breite), h0 = std::max<SInt32>(1, c.hoehe);
            SInt32 b = b0, h = h0;
            if (b > z.bildbreite) {
                h = Kz_anteil(h, std::max<SInt32>(1, z.bildbreite), b);
                b = std::max<SInt32>(1, z.bildbreite);
            }
            const SInt32 hmax = std::max<SInt32>(1, z.bildhoehe - 2 * z.textzeilenhoehe);
            if (h > hmax) {
                b = std::max<SInt32>(1, Kz_anteil(hmax, b0, h0));
                h = hmax;
            }
            c.breite = b;
            c.hoehe = h;
            c.zellbreite = b;
            c.bildrect = Rect{0, 0, Kz_s16(h), Kz_s16(b)};
            seiteallein = true;
        }
        c.reihe = z.reihennummer;
        c.textrect = c.bildrect;
        ++z.zellenanzahl;
        if (seiteallein || z.zellenanzahl > kZellenschluss) Katalogseitefertig(z);
        return true;
    }
    if (p.Catalogprintkind == 1 || p.Catalogprintkind == 2) {
        Raster r;
        if (!Rasterholen(z, r)) return true;
        const SInt32 spalte = z.zellenanzahl % r.spalten, reihe = z.zellenanzahl / r.spalten;
        Rect bild{0, 0, Kz_s16(c.hoehe), Kz_s16(c.breite)};
        if (c.breite <= 0 || c.hoehe <= 0) bild = r.box;
        AinBZentrierenMitScale(bild, r.box);
        Ainbvergroessern(bild, r.box);
        c.bildrect = bild;
        c.textrect = r.box;
        OffsetRect(&c.bildrect, Kz_s16(spalte * r.schrittx), Kz_s16(reihe * r.schritty));
        OffsetRect(&c.textrect, Kz_s16(spalte * r.schrittx), Kz_s16(reihe * r.schritty));
        c.reihe = reihe + 1;
        ++z.zellenanzahl;
        if (z.zellenanzahl >= r.spalten * r.reihen || z.zellenanzahl > kZellenschluss) Katalogseitefertig(z);
        return true;
    }
    // Any other kind places no image.
    if (c.geparkt) PrvDeleteFile(c.tempdatei);
    c = Katalogzelle{};
    return true;
}

void Fortschrittzeigen(Katalogzustand& z) {
    if (!z.fortschritt) return;
    const SInt32 dateien = std::max<SInt32>(1, G_dateianz + 1);
    Str255 bytes;
    Bytesinstring(SInt32(std::min<SInt64>(z.geparktebytes, 0x7fffffff)), bytes, true);
    Str255 text;
    Katalogtext(kKtFortschritt, text);
    Platzhalterfuellen(text, {std::to_string(z.seitennummer), std::to_string(z.zellenanzahl),
                              std::to_string(z.ladungen), pv::text::MacRomanToUtf8(bytes.view())});
    Infotitelausgeben(z.fortschritt, text);
    bool stop = false;
    Prozentzahlsetzenmitabbrechen(z.fortschritt, SInt16(std::min<SInt64>(100, SInt64(z.ladungen) * 100 / dateien)),
                                  true, stop);
    if (stop) z.abgebrochen = true;
}

// The information texts of the cell, one per code of "print info selection".
void Infotextefuellen(Katalogzelle& c, Bildrec* bild) {
    const Parameterrec& p = Kz_p();
    for (SInt32 j = 0; j < Infocodes(); ++j) {
        Str255 text;
        std::string unicode;
        Getpictureinformation(bild, p.Printinfoselection.codes[j], text, unicode, p.Printpicturewithdescription != 0);
        c.infotexte[size_t(j)] = unicode.empty() ? pv::text::MacRomanToUtf8(text.view()) : unicode;
    }
}

// A 32-bit image with a profile of its own is converted into the printer
// profile of the settings.
void Druckerprofil(Bildrec* bild) {
    const Parameterrec& p = Kz_p();
    if (p.Printprofilindex <= 1 || bild->Bildtiefe != 32 || !bild->Farbprofilaktiv) return;
    FSSpec profil{};
    if (PrvFindProfileByName(p.Printerprofile, profil) == 0) Changecolorprofile(bild, profil, true);
}

// Turns the image when its orientation differs from the cell's.
void Autodrehen(Katalogzustand& z, Bildrec* bild) {
    if (!Kz_p().Printcatalogautorotate) return;
    SInt32 b = 0, h = 0;
    Zielgroesse(z, b, h);
    if (b <= 0 || h <= 0 || bild->Bildbreite <= 0 || bild->Bildhoehe <= 0) return;
    const bool zelle_hoch = b < h, zelle_quer = b > h;
    const bool bild_hoch = bild->Bildbreite < bild->Bildhoehe, bild_quer = bild->Bildbreite > bild->Bildhoehe;
    if ((zelle_hoch && bild_quer) || (zelle_quer && bild_hoch)) Drehenum90grad(bild, false, false, 1, false);
}

// Scales the image down to the printed size or the cell when it is larger
// in both directions; on failure it stays as it was. True when it was scaled.
bool Verkleinern(Katalogzustand& z, Bildrec* bild) {
    const Parameterrec& p = Kz_p();
    if (!p.Printcatalogreducetoprinter) return false;
    SInt32 b = 0, h = 0;
    if (p.Catalogprintkind == 0) {
        b = Kz_runden(bild->Bildbreite * z.skalah);
        h = Kz_runden(bild->Bildhoehe * z.skalav);
    } else {
        Zielgroesse(z, b, h);
    }
    if (b <= 0 || h <= 0 || bild->Bildbreite <= b || bild->Bildhoehe <= h) return false;
    Rect a{0, 0, Kz_s16(bild->Bildhoehe), Kz_s16(bild->Bildbreite)};
    AinBZentrierenMitScale(a, Rect{0, 0, Kz_s16(h), Kz_s16(b)});
    const SInt32 nb = std::max<SInt32>(1, a.right - a.left), nh = std::max<SInt32>(1, a.bottom - a.top);
    if (Gworldskalieren(bild->Bildgworld, bild->Bildfarbtabelle, nb, nh, bild->Bildtiefe, 0, 2,
                        p.Editscaleusegammaaware) == noErr) {
        bild->Bildbreite = nb;
        bild->Bildhoehe = nh;
        return true;
    }
    return false;
}

// The name of a list entry: its display name, else the file-system name.
Str255 Eintragname(const Dateinamenrec& e) {
    return e.Anzeigename.length() ? e.Anzeigename : Str255(e.Datei.name);
}

}  // namespace

void Seitengeometrie(Katalogzustand& z) {
    const Parameterrec& p = Kz_p();
    const SInt32 ppi = std::max<SInt32>(1, p.Catalogppi);
    z.skalah = double(z.aufloesungh) / ppi;
    z.skalav = double(z.aufloesungv) / ppi;
    z.titelzeilenhoehe = Zeilenhoehe(p.Printcatalogfont, z.aufloesungh * p.Printcatalogtitlesize / 72);
    z.textzeilenhoehe = Zeilenhoehe(p.Printcatalogfont, z.aufloesungh * p.Printcatalogtextsize / 72);
    auto rand = [](double laenge, SInt32 aufloesung) { return Kz_runden(Incmholen(laenge) * 0.3937 * aufloesung); };
    z.randlinks = rand(p.Catalogmarginleft, z.aufloesungh);
    z.randrechts = rand(p.Catalogmarginright, z.aufloesungh);
    z.randoben = rand(p.Catalogmargintop, z.aufloesungv);
    z.randunten = rand(p.Catalogmarginbottom, z.aufloesungv);
    auto gefuellt = [](SInt16 von, SInt16 bis) {
        for (SInt16 i = von; i <= bis; ++i)
            if (G_prefstrptr && G_prefstrptr->str[i].length()) return true;
        return false;
    };
    z.kopfzeilen = gefuellt(77, 79) ? 2 : gefuellt(74, 76) ? 1 : 0;
    z.fusszeilen = gefuellt(80, 82) ? 1 : 0;
    z.randoben += z.kopfzeilen * z.titelzeilenhoehe;
    z.randunten += z.fusszeilen * z.textzeilenhoehe;
    const Rect& P = z.papier;
    const Rect& G = z.seite;
    z.randlinks += P.left;
    z.randoben += P.top;
    z.randrechts = z.randrechts - P.right + G.right;
    z.randunten = z.randunten - P.bottom + G.bottom;
    // The footer line is drawn between the pictures and the page's bottom
    // edge: a band lower than a title line (the margin plus the text line
    // reserved for it) takes the difference from the picture area.
    if (z.fusszeilen > 0 && z.randunten < z.titelzeilenhoehe) z.randunten = z.titelzeilenhoehe;
    z.bildbreite = std::max<SInt32>(0, (G.right - G.left) - z.randlinks - z.randrechts);
    z.bildhoehe = std::max<SInt32>(0, (G.bottom - G.top) - z.randoben - z.randunten);
    if (p.Miscverboseconsole) {
        Diagnosezeileausgeben("[PV] Print Catalog debug data:");
        Diagnosezeileausgeben(" XRes: " + std::to_string(z.aufloesungh));
        Diagnosezeileausgeben(" YRes: " + std::to_string(z.aufloesungv));
        Diagnosezeileausgeben(" W: " + std::to_string(z.bildbreite));
        Diagnosezeileausgeben(" H: " + std::to_string(z.bildhoehe));
        Diagnosezeileausgeben(" PW: " + std::to_string(G.right - G.left));
        Diagnosezeileausgeben(" PH: " + std::to_string(G.bottom - G.top));
    }
    z.seitennummer = 1;
    z.dateizaehler = 1;
    Seiteleeren(z);
}

OSErr Zelleparken(Katalogzelle& zelle, GWorldPtr pixel, SInt16 tiefe, const RGBColor* palette, SInt32 zaehler,
                  SInt64& bytes, bool& schreibfehler) {
    schreibfehler = false;
    PixMapHandle pm = pixel ? GetGWorldPixMap(pixel) : nullptr;
    if (!pm) return paramErr;
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(pixel, &breite, &hoehe);
    const SInt32 zeilenbytes = SInt32(GetPixRowBytes(pm) & 0x3fffffff);
    // A name of its own in the private temporary folder, made exclusively.
    Str255 name(std::to_string(zaehler) + "Temp;PXVN;");
    FSSpec spec{};
    OSErr err = Gettemporaryspec(spec, name);
    if (err != noErr && err != fnfErr) return err;
    // Type and creator stay those of the name: a cell file needs no sidecar.
    err = FSpCreate(&spec, pv::files::kUnknownFileCode, pv::files::kUnknownFileCode, 0);
    if (err != noErr) return err;
    SInt16 ref = 0;
    err = FSpOpenDF(&spec, fsWrPerm, &ref);
    if (err != noErr) {
        PrvDeleteFile(spec);
        return err;
    }
    UInt16 farben[256 * 3] = {};
    for (int i = 0; i < 256 && palette; ++i) {
        farben[i * 3] = palette[i].red;
        farben[i * 3 + 1] = palette[i].green;
        farben[i * 3 + 2] = palette[i].blue;
    }
    static_assert(sizeof(farben) == kPalettenbytes);
    SInt32 n = kPalettenbytes;
    err = FSWrite(ref, &n, farben);
    const bool gesperrt = (GetPixelsState(pm) & pixelsLocked) != 0;
    if (!gesperrt) LockPixels(pm);
    const char* basis = GetPixBaseAddr(pm);
    for (SInt32 zeile = 0; zeile < hoehe && err == noErr && basis; ++zeile) {
        n = zeilenbytes;
        err = FSWrite(ref, &n, basis + SInt64(zeile) * zeilenbytes);
    }
    if (!gesperrt) UnlockPixels(pm);
    const OSErr zu = FSClose(ref);
    if (err == noErr) err = zu;
    if (err != noErr) {
        PrvDeleteFile(spec);
        schreibfehler = true;
        return err;
    }
    zelle.tempdatei = spec;
    zelle.geparkt = true;
    zelle.tiefe = tiefe;
    zelle.zeilenbytes = zeilenbytes;
    zelle.pixelrect = Rect{0, 0, Kz_s16(hoehe), Kz_s16(breite)};
    bytes += kPalettenbytes + SInt64(hoehe) * zeilenbytes;
    return noErr;
}

void Zellenbeschriftung(const Katalogzustand& z, SInt32 index, Str255& name, Str255& beschriftung) {
    const Katalogzelle& c = z.zellen[size_t(index)];
    name = c.name;
    const std::string trenner(1, Listentrennzeichen());
    Str255 bits, groesse;
    Stringholen(kPsbits, bits);
    Bytesinstring(c.dateigroesse, groesse, true);
    const SInt32 b = c.pixelrect.right - c.pixelrect.left, h = c.pixelrect.bottom - c.pixelrect.top;
    std::string s = std::to_string(b) + "x" + std::to_string(h) + trenner + " " + std::to_string(c.tiefe) +
                    std::string(bits.view()) + trenner + " " + std::string(groesse.view());
    beschriftung = Str255(s.substr(0, 255));
}

void Zellenaufraeumen(Katalogzustand& z) {
    for (Katalogzelle& c : z.zellen) {
        if (c.geparkt) PrvDeleteFile(c.tempdatei);
        c.geparkt = false;
    }
}

void Katalogseitefertig(Katalogzustand& z) {
    if (z.seitennummer >= z.ersteseite && z.seitennummer <= z.letzteseite && z.ausgabe) {
        OSErr err = z.ausgabe->Seitebeginnen();
        if (err != noErr) {
            z.status = err;
        } else {
            err = Katalogseitezeichnen(z);
            TextSize(12);
            TextFont(0);
            z.ausgabe->Seitebeenden();
            z.status = err;
            // The running counter counts every page that went out, also
            // one on which a picture failed.
            ++z.gezeichneteseiten;
            ++G_origingParameterPtr->Printcatalogcounter;
        }
    }
    for (SInt32 i = 0; i < z.zellenanzahl && i < SInt32(z.zellen.size()); ++i) {
        Katalogzelle& c = z.zellen[size_t(i)];
        if (c.geparkt) PrvDeleteFile(c.tempdatei);
        c = Katalogzelle{};
    }
    ++z.seitennummer;
    Seiteleeren(z);
    TextSize(12);
    TextFont(0);
    z.dateizaehler = 1;
}

void Katalogseitenfuellen(Katalogzustand& z) {
    const Parameterrec& p = Kz_p();
    Seitengeometrie(z);
    if (p.Catalogprintkind == 1 || p.Catalogprintkind == 2) {
        Raster r;
        if (!Rasterholen(z, r)) return;
        const SInt64 jeseite = SInt64(r.spalten) * r.reihen;
        z.gesamtseiten = SInt32((SInt64(G_dateianz) + 1 + jeseite - 1) / jeseite);
    } else {
        z.gesamtseiten = -1;
    }
    Dateinamenrec* eintrag = G_anfdateiptr;
    Seitenzaehlerrec seiten{};
    bool mehrseitig = false;
    while (eintrag && !z.abgebrochen && z.status == noErr && !G_abbrechen && z.seitennummer <= z.letzteseite) {
        z.platziert = true;
        Bildrec* bild = nullptr;
        bool geladen = Bildladen(1, bild, true, eintrag->Datei, false, 1, false, false, 0, 0, false,
                                 p.Catalogprintmultipage ? &seiten : nullptr, nullptr) && bild;
        if (!geladen) {
            FInfo info{};
            FSpGetFInfo(&eintrag->Datei, &info);
            bool stop = false;
            geladen = Resourceoeffnen(bild, eintrag->Datei, info.fdType, 1, false, nullptr, stop) && bild;
        }
        mehrseitig = geladen && p.Catalogprintmultipage && bild->Seitenanzahl > 1 &&
                     bild->Seitenindex < bild->Seitenanzahl - 1;
        ++z.ladungen;
        Fortschrittzeigen(z);
        bool zelle = false;
        if (geladen && bild->Bildgworld && z.zellenanzahl < kZellenjeseite) {
            if (bild->Bildtiefe > 1 && bild->Bildtiefe < 32) Pixmapnach32bit(bild, false, 0, 1);
            bild->Hintergrundfarbe = RGBColor{0xffff, 0xffff, 0xffff};
            if (bild->Alphagworld) Flattenalphakanal(bild, false);
            Druckerprofil(bild);
            Autodrehen(z, bild);
            Katalogzelle& c = z.zellen[size_t(z.zellenanzahl)];
            c = Katalogzelle{};
            Infotextefuellen(c, bild);
            // A picture that was not reduced (smaller than its printed size,
            // or the scaling failed) prints at its size at "catalog ppi".
            const bool verkleinert = Verkleinern(z, bild);
            bool schreibfehler = false;
            const OSErr err = Zelleparken(c, bild->Bildgworld, SInt16(bild->Bildtiefe), bild->Bildpalette,
                                          z.dateizaehler, z.geparktebytes, schreibfehler);
            if (err == noErr) {
                ++z.dateizaehler;
                c.name = Eintragname(*eintrag);
                const SInt32 pb = c.pixelrect.right, ph = c.pixelrect.bottom;
                c.breite = verkleinert ? pb : Kz_runden(pb * z.skalah);
                c.hoehe = verkleinert ? ph : Kz_runden(ph * z.skalav);
                c.dateigroesse = bild->Bilddateigroesse;
                c.reihe = z.reihennummer;
                c.ordnervol = eintrag->Datei.vRefNum;
                c.ordnerid = eintrag->Datei.parID;
                zelle = true;
            } else if (schreibfehler) {
                z.status = err;  // a failed write stops the run; a file not made only loses its cell
            }
        }
        if (bild) Fensterinhaltloeschen(bild);
        if (zelle) z.platziert = Zelleplatzieren(z);
        if (!z.platziert && p.Catalogprintmultipage) {
            // The same page of the document is asked for again.
            if (seiten.aktiv && seiten.seite > 1) --seiten.seite;
            else seiten = Seitenzaehlerrec{};
        }
        // Separate folders: a new page where the next file lies in another folder.
        if (p.Catalogseparatefolders && z.zellenanzahl > 0 && !mehrseitig && eintrag->Naechster &&
            eintrag->Naechster->Datei.parID != eintrag->Datei.parID && z.platziert)
            Katalogseitefertig(z);
        if (z.platziert && !mehrseitig) {
            eintrag = eintrag->Naechster;
            seiten = Seitenzaehlerrec{};
        }
        Boolean punkt = false;
        Schleifchenpunkt(punkt);
        if (punkt) z.abgebrochen = true;
    }
    // The page under way is kept, also after Stop.
    if (z.zellenanzahl > 0 && z.status == noErr) Katalogseitefertig(z);
}

}  // namespace pv::katalog
