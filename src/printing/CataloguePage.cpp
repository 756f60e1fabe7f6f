// Catalogue sheets: drawing a page from its parked cells (background, the
// spreading of free-flow rows, the pictures, their frames and information
// lines, header and footer) and expanding the placeholders of the header and
// footer templates.
#include <algorithm>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "batch/BatchLists.h"
#include "bridges/PrvControls.h"
#include "bridges/PrvGWorld.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/SmallUtilities.h"
#include "platform/corefoundation/CFBase.h"
#include "platform/corefoundation/CFString.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "printing/CatalogueSheets.h"
#include "printing/CatalogueTexts.h"

namespace pv::katalog {
namespace {

// Draws one catalogue page into the current port and expands the placeholders of its header and
// footer templates. Katalogseitezeichnen paints the background, spreads free-flow cells, then
// reads the parked cell files one after another, so that only one cell's pixels are held at a
// time. Pictures and information lines come first, header and footer last. The cells in
// Katalogzustand are changed on the way: their rectangles move by the page margins and their
// information texts are released, so a filled page is meant for one drawing pass. Colours and
// fonts come from the settings record, which must exist.
const Parameterrec& Kd_p() { return *G_origingParameterPtr; }

// Rect coordinates and font values are 16 bits wide. Clamping holds 40000 at 32767, where a plain
// cast would wrap it to a negative coordinate.
short Kd_s16(SInt64 v) { return short(std::clamp<SInt64>(v, -32768, 32767)); }

// A palette entry differs from a grey level on the high bytes.
bool Farbeanders(const RGBColor& c, int stufe) {
    // Only the top 8 bits count, so 0xFFFF and 0xFF00 both equal level 255.
    return (c.red >> 8) != stufe || (c.green >> 8) != stufe || (c.blue >> 8) != stufe;
}

// Free flow: rows are spread across the picture width, and the rows down
// the picture height when they leave room.
void Ausrichten(Katalogzustand& z) {
    // The height of the information lines below each row, counted into the space the rows use.
    const SInt32 info = std::clamp<SInt32>(Kd_p().Printinfoselection.count, 0, kInfozeilenmax) * z.textzeilenhoehe;
    const SInt32 n = z.zellenanzahl;
    SInt32 benutzt = 0;
    for (SInt32 anfang = 0; anfang < n;) {
        SInt32 ende = anfang;
        SInt32 h = 0, summe = 0;
        // A row is a run of neighbouring cells with the same top edge. It is gathered completely
        // before any cell is moved, because the vertical shift below changes the tops being
        // compared.
        while (ende < n && z.zellen[size_t(ende)].bildrect.top == z.zellen[size_t(anfang)].bildrect.top) {
            const Katalogzelle& c = z.zellen[size_t(ende)];
            h = std::max<SInt32>(h, c.bildrect.bottom - c.bildrect.top);
            summe += c.zellbreite;
            ++ende;
        }
        const SInt32 anzahl = ende - anfang;
        for (SInt32 k = 1; k <= anzahl; ++k) {
            Katalogzelle& c = z.zellen[size_t(anfang + k - 1)];
            // The free width is divided into one more gap than there are cells, and cell k moves
            // by k gaps. With a width of 1000 and three cells totalling 700, the gap is 75 and the
            // shifts are 75, 150 and 225. The product is formed in 64 bits to avoid overflow.
            const SInt32 dx = SInt32(SInt64(z.bildbreite - summe) * k / (anzahl + 1));
            // Centres a lower picture in its row: height 120 in a row of 200 moves down 40.
            const SInt32 dy = (h - (c.bildrect.bottom - c.bildrect.top)) / 2;
            OffsetRect(&c.bildrect, Kd_s16(dx), Kd_s16(dy));
        }
        benutzt += h + info;
        anfang = ende;
    }
    if (n > 0 && benutzt < z.bildhoehe) {
        const SInt32 letzte = std::max<SInt32>(1, z.zellen[size_t(n - 1)].reihe);
        for (SInt32 i = 0; i < n; ++i) {
            Katalogzelle& c = z.zellen[size_t(i)];
            // The same gap rule applied vertically. With 300 left over and a last row number of 3,
            // row 1 moves down 75 and row 3 moves 225.
            OffsetRect(&c.bildrect, 0, Kd_s16(SInt64(c.reihe) * (z.bildhoehe - benutzt) / (letzte + 1)));
        }
    }
    // Done last so that the text rectangles take over both shifts; Infozeilen uses their left and
    // right edges.
    for (SInt32 i = 0; i < n; ++i) z.zellen[size_t(i)].textrect = z.zellen[size_t(i)].bildrect;
}

// Reads a cell file back into a new pixel buffer (nil when it cannot be
// made); false when the file cannot be opened.
bool Zellelesen(const Katalogzelle& c, GWorldPtr& gw, RGBColor (&palette)[256]) {
    gw = nullptr;
    SInt16 ref = 0;
    if (!c.geparkt || FSpOpenDF(&c.tempdatei, fsRdPerm, &ref) != noErr) return false;
    UInt16 farben[256 * 3] = {};
    SInt32 n = kPalettenbytes;
    // The file starts with the palette, followed by the pixel rows. A short palette leaves gw nil
    // but still returns true, so the caller omits the picture and draws the information lines.
    if (FSRead(ref, &n, farben) == noErr && n == kPalettenbytes) {
        for (int i = 0; i < 256; ++i) palette[i] = RGBColor{farben[i * 3], farben[i * 3 + 1], farben[i * 3 + 2]};
        const SInt32 breite = c.pixelrect.right - c.pixelrect.left, hoehe = c.pixelrect.bottom - c.pixelrect.top;
        CTabHandle ctab = nullptr;
        if (breite > 0 && hoehe > 0 && c.zeilenbytes > 0 &&
            Prvnewgworldandctab(&gw, breite, hoehe, c.tiefe, palette, &ctab) == noErr && gw) {
            if (ctab) DisposeCTable(ctab);
            PixMapHandle pm = GetGWorldPixMap(gw);
            LockPixels(pm);
            char* basis = GetPixBaseAddr(pm);
            // The mask keeps the two top bits out of the row length.
            const SInt32 schritt = SInt32(GetPixRowBytes(pm) & 0x3fffffff);
            std::vector<char> zeile(size_t(c.zeilenbytes));
            // Rows in the file and in the buffer may differ in length, so only the shorter length
            // is copied. A short read ends the loop and keeps the rows read so far.
            for (SInt32 y = 0; y < hoehe && basis; ++y) {
                n = c.zeilenbytes;
                if (FSRead(ref, &n, zeile.data()) != noErr || n != c.zeilenbytes) break;
                std::copy_n(zeile.data(), std::min(schritt, c.zeilenbytes), basis + SInt64(y) * schritt);
            }
            UnlockPixels(pm);
        }
    }
    FSClose(ref);
    return true;
}

CFStringRef Kd_cfstring(const std::string& utf8) {
    return CFStringCreateWithCString(nullptr, utf8.c_str(), kCFStringEncodingUTF8);
}

// The information lines under a cell's picture.
void Infozeilen(Katalogzustand& z, Katalogzelle& c) {
    const Parameterrec& p = Kd_p();
    const SInt32 anzahl = std::clamp<SInt32>(p.Printinfoselection.count, 0, kInfozeilenmax);
    SInt32 l = 0;
    for (SInt32 j = 0; j < anzahl;) {
        // A missing text still takes up one line, which keeps the later lines in their places.
        if (!c.infotexte[size_t(j)]) {
            ++l;
            ++j;
            continue;
        }
        SInt32 k = 1;
        while (j + k < anzahl && p.Printinfoselection.codes[j + k] == p.Printinfoselection.codes[j]) ++k;
        const Rect box{Kd_s16(c.bildrect.bottom + SInt64(l) * z.textzeilenhoehe), c.textrect.left,
                       Kd_s16(c.bildrect.bottom + SInt64(l + k) * z.textzeilenhoehe), c.textrect.right};
        if (CFStringRef s = Kd_cfstring(*c.infotexte[size_t(j)])) {
            if (k == 1) PrvDrawCFStringTruncated(s, &box, 1);
            else PrvDrawCFStringBox(s, &box, 1);
            CFRelease(s);
        }
        // The texts of the whole block are released here, drawn or not.
        for (SInt32 i = j; i < j + k; ++i) c.infotexte[size_t(i)].reset();
        j += k;
        l += k;
    }
}

// The three templates of a header or footer line, left, centred and right.
void Textzeile(const Katalogzustand& z, SInt16 erste, const Rect& band) {
    for (SInt16 i = 0; i < 3; ++i) {
        // The index i selects the template and is also the alignment passed to the drawing call.
        // For a start of 80 the strings are 80, 81 and 82; empty ones are skipped.
        if (!G_prefstrptr || !G_prefstrptr->str[erste + i].length()) continue;
        Str255 text;
        Platzhalterersetzen(z, G_prefstrptr->str[erste + i], text, z.seitennummer, z.gesamtseiten,
                            Kd_p().Printcatalogcounter);
        PrvDrawUTF8StringTruncated(text, &band, i);
    }
}

std::string Ordnerpfad(SInt32 ordnerid) {
    std::string pfad;
    // A failed lookup gives an empty path, which the callers treat as unknown.
    if (pv::files::DirIDToPath(ordnerid, pfad) != noErr) pfad.clear();
    return pfad;
}

// Removes "+digits" at the front of the rest of the template; their value.
SInt64 Versatz(std::string& rest) {
    // Expects the text directly behind a marker. For "&page+3 of" on page 2, the rest is "+3 of":
    // 3 is returned, " of" remains, and 5 is printed. A "+" without digits is removed too and
    // counts as 0.
    if (rest.empty() || rest[0] != '+') return 0;
    size_t i = 1;
    SInt64 wert = 0;
    while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') {
        // Once the value reaches 1000000000, further digits are consumed but no longer added, so
        // it cannot overflow 64 bits.
        if (wert < 1000000000) wert = wert * 10 + (rest[i] - '0');
        ++i;
    }
    rest.erase(0, i);
    return wert;
}

}  // namespace

void Platzhalterersetzen(const Katalogzustand& z, const Str255& vorlage, Str255& ergebnis, SInt32 seite, SInt32 seiten,
                         SInt32 zaehler) {
    // "&pages" must stand before "&page". Both match at the same position, and the strict
    // comparison below keeps the earlier entry; the other way round, "&pages" would print the page
    // number and an "s".
    static constexpr std::string_view kMarken[] = {"&path", "&folder", "&pages", "&page",
                                                   "&date", "&counter", "&deltapath"};
    // The folder of the page's first picture (else the folder being read).
    SInt16 vol = z.ordner.vRefNum;
    SInt32 ordnerid = z.ordner.parID;
    if (z.zellenanzahl > 0 && !z.zellen.empty()) {
        vol = z.zellen[0].ordnervol;
        ordnerid = z.zellen[0].ordnerid;
    }
    std::string rest(vorlage.view());
    std::string aus;
    while (!rest.empty()) {
        size_t beste = std::string::npos;
        int marke = -1;
        for (int i = 0; i < int(std::size(kMarken)); ++i) {
            const size_t pos = rest.find(kMarken[i]);
            if (pos < beste) {
                beste = pos;
                marke = i;
            }
        }
        if (marke < 0) {
            aus += rest;
            break;
        }
        aus += rest.substr(0, beste);
        // The marker is removed before the switch so that Versatz sees what follows it. Inserted
        // text goes only into `aus` and is not searched again, so a folder called "&page" stays as
        // it is.
        rest.erase(0, beste + kMarken[marke].size());
        switch (marke) {
            case 0: aus += Ordnerpfad(ordnerid).substr(0, 255) + "/"; break;
            case 1: {
                // The folder's whole name as the file system has it (UTF-8,
                // any length), like the paths; the short stand-in name only
                // when the path is not known.
                const std::string pfad = Ordnerpfad(ordnerid);
                const size_t schnitt = pfad.find_last_of('/');
                // "/Fotos/Mai" gives "Mai". An empty path or one ending in a slash has no last
                // part and takes the fallback.
                if (!pfad.empty() && schnitt != std::string::npos && schnitt + 1 < pfad.size()) {
                    aus += pfad.substr(schnitt + 1);
                } else {
                    Str255 name;
                    Prvgetfoldername(vol, ordnerid, name);
                    aus += std::string(name.view());
                }
                break;
            }
            case 2: aus += std::to_string(seiten); break;
            case 3: aus += std::to_string(seite + Versatz(rest)); break;
            case 4: {
                Str255 datum;
                Prvdatestring(pv::files::UnixToMacLocalSeconds(std::time(nullptr)), 0, datum);
                aus += std::string(datum.view());
                break;
            }
            case 5: aus += std::to_string(zaehler + Versatz(rest)); break;
            case 6: {
                const std::string pfad = Ordnerpfad(ordnerid), wurzel = Ordnerpfad(z.wurzel.parID);
                // Cuts off the start folder's path by length: with root "/Fotos" and folder
                // "/Fotos/Mai" this adds "/Mai". In the start folder itself nothing is added.
                if (pfad.size() > wurzel.size()) aus += pfad.substr(wurzel.size());
                break;
            }
            default: break;
        }
    }
    // At most 255 bytes, cut before a character rather than inside one (half
    // a character would make the whole line read as Mac Roman).
    size_t laenge = std::min<size_t>(aus.size(), 255);
    if (laenge < aus.size())
        while (laenge > 0 && (static_cast<unsigned char>(aus[laenge]) & 0xC0) == 0x80) --laenge;
    ergebnis = Str255(aus.substr(0, laenge));
}

OSErr Katalogseitezeichnen(Katalogzustand& z) {
    const Parameterrec& p = Kd_p();
    CGrafPtr port = nullptr;
    GDHandle geraet = nullptr;
    GetGWorld(&port, &geraet);
    OSErr status = noErr;
    RGBForeColor(&p.Catalogprintbackcolor);
    PaintRect(&z.papier);
    // Has to precede the margin offsets in the loop, since it spreads the cells within the picture
    // area alone.
    if (p.Catalogprintkind == 0) Ausrichten(z);
    ForeColor(blackColor);
    BackColor(whiteColor);
    // Converts points to device dots: 9 points at 300 dpi give 2700 / 72, cut to 37.
    const SInt32 textgroesse = z.aufloesungh * p.Printcatalogtextsize / 72;
    const SInt32 titelgroesse = z.aufloesungh * p.Printcatalogtitlesize / 72;
    for (SInt32 i = 0; i < z.zellenanzahl && status == noErr; ++i) {
        Katalogzelle& c = z.zellen[size_t(i)];
        GWorldPtr gw = nullptr;
        RGBColor palette[256];
        // A cell whose file is not parked or cannot be opened is passed over entirely, information
        // lines included.
        if (!Zellelesen(c, gw, palette)) continue;
        OffsetRect(&c.bildrect, Kd_s16(z.randlinks), Kd_s16(z.randoben));
        OffsetRect(&c.textrect, Kd_s16(z.randlinks), Kd_s16(z.randoben));
        if (gw) {
            GWorldPtr quelle = gw, kopie = nullptr;
            // The last palette index for the depth: 1 for 1 bit, 15 for 4 bits, 255 for 8.
            const SInt32 letzte = (1 << std::clamp<int>(c.tiefe, 1, 8)) - 1;
            // An indexed picture is drawn directly only if its palette runs from white at index 0
            // to black at the last index. Any other palette first goes through a 32-bit copy,
            // which holds the colours themselves instead of indices.
            if (c.tiefe <= 8 && (Farbeanders(palette[letzte], 0) || Farbeanders(palette[0], 255))) {
                status = OSErr(NewGWorld(&kopie, 32, &c.pixelrect, nullptr, nullptr, 0));
                if (status == noErr && kopie) {
                    LockPixels(GetGWorldPixMap(kopie));
                    LockPixels(GetGWorldPixMap(gw));
                    CopyBits(GetPortBitMapForCopyBits(gw), GetPortBitMapForCopyBits(kopie), &c.pixelrect,
                             &c.pixelrect, srcCopy, nullptr);
                    quelle = kopie;
                } else if (status == noErr) {
                    // Success without a buffer is turned into an error, which ends the loop
                    // instead of drawing from nil.
                    status = memFullErr;
                }
            }
            if (status == noErr) {
                SetGWorld(port, geraet);
                ForeColor(blackColor);
                BackColor(whiteColor);
                LockPixels(GetGWorldPixMap(quelle));
                CopyBits(GetPortBitMapForCopyBits(quelle), GetPortBitMapForCopyBits(port), &c.pixelrect, &c.bildrect,
                         srcCopy, nullptr);
                if (p.Catalogprintframe) FrameRect(&c.bildrect);
                // An output error ends the loop after this cell; the next pictures are not read.
                if (z.ausgabe) status = z.ausgabe->Fehler();
            }
            if (kopie) DisposeGWorld(kopie);
            DisposeGWorld(gw);
            SetGWorld(port, geraet);
        }
        TextFont(Kd_s16(p.Printcatalogfont));
        TextSize(Kd_s16(textgroesse));
        RGBForeColor(&p.Catalogprinttextcolor);
        RGBBackColor(&p.Catalogprintbackcolor);
        Infozeilen(z, c);
        ForeColor(blackColor);
        BackColor(whiteColor);
    }
    SetGWorld(port, geraet);
    RGBForeColor(&p.Catalogprinttextcolor);
    RGBBackColor(&p.Catalogprintbackcolor);
    TextFont(Kd_s16(p.Printcatalogfont));
    TextSize(Kd_s16(titelgroesse));
    const SInt32 links = z.randlinks, rechts = z.randlinks + z.bildbreite;
    if (z.kopfzeilen > 0) {
        for (SInt16 i = 0; i < 2; ++i) {
            // With two header lines, the first sits one line height above the second, which ends
            // at the top margin. For a margin of 200 and a line height of 50 the bands are 100 to
            // 150 and 150 to 200. With one line, both template groups, 74 to 76 and 77 to 79,
            // share the lower band.
            const SInt32 o = z.kopfzeilen == 2 ? (i - 1) * z.titelzeilenhoehe : 0;
            const Rect band{Kd_s16(z.randoben + o - z.titelzeilenhoehe), Kd_s16(links), Kd_s16(z.randoben + o),
                            Kd_s16(rechts)};
            Textzeile(z, SInt16(74 + 3 * i), band);
        }
    }
    TextFace(normal);
    if (z.fusszeilen > 0) {
        // One title line below the picture area; where the page ends before
        // that line does, the line moves up to end with the page (the page
        // geometry leaves a title line below the pictures for it).
        const SInt32 bildunten = z.randoben + z.bildhoehe, seitenunten = bildunten + z.randunten;
        // With pictures ending at 3000 and a line height of 50, a bottom margin of 200 puts the
        // footer at 3050. A margin of 70 moves it up to 3020, and one of 30 stops it at 3000, so
        // it never covers the pictures.
        const SInt32 oben =
            std::max(bildunten, std::min(bildunten + z.titelzeilenhoehe, seitenunten - z.titelzeilenhoehe));
        const Rect band{Kd_s16(oben), Kd_s16(links), Kd_s16(oben + z.titelzeilenhoehe), Kd_s16(rechts)};
        Textzeile(z, 80, band);
    }
    ForeColor(blackColor);
    BackColor(whiteColor);
    return status;
}

}  // namespace pv::katalog
