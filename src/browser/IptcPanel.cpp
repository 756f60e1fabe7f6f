/*
 * Shows the IPTC record of the browser entry under the mouse in a window of its own beside the
 * browser. Mouse tracking finds the entry, has its record and comment read into the browser record
 * and invalidates the panel, which Redrawiptc then paints as a full form or as running text,
 * depending on the width. The name and folder noted in the browser record tell whether the entry
 * has changed, so a file is not read again on every mouse move; clearing the name forces a new
 * read. The window's position is kept in the preferences between openings.
 */
#include "browser/IptcPanel.h"

#include <algorithm>
#include <string>

#include "browser/BrowserLayout.h"
#include "browser/BrowserSelection.h"
#include "codecs/Iptc.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/Messages.h"
#include "metadata/FileMetadataReaders.h"
#include "metadata/IptcStorage.h"
#include "metadata/IptcUtilities.h"
#include "metadata/XmpBridge.h"
#include "foundation/HandlerInstallation.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "records/BrowserRecords.h"
#include "records/Globals.h"
#include "windows/TextRendering.h"

namespace {

// Redrawiptc draws the full form just when the content is exactly this wide.
constexpr SInt16 kPanelbreite = 497, kPanelhoehe = 643;
constexpr SInt16 kPaneltitel = 900;      // program string: the panel's title
constexpr SInt16 kZeilenlabels = 146;    // string list: the row labels
constexpr SInt16 kDringlichkeiten = 147; // string list: the urgency names

// Selects where a row's text comes from. Urgency and comment need no member pointer in the table:
// the first is a number, the second lies outside the record.
enum class Inhalt { text, liste, datum, dringlichkeit, kommentar };

// Member pointers let one fixed table serve whichever record is shown; a row sets just those its
// kind uses, the others are null.
struct Zeile {
    // In a panel 497 wide, -208 means 497 - 208 = 289. That field ends at 289 + 197 = 486, the
    // same right edge as the wide rows with 116 + 370.
    SInt16 links;     // from the left edge, or (negative) back from the right edge
    SInt16 oben, breite, hoehe;
    Inhalt art;
    Ptr Iptcrec::*text;
    Handle Iptcrec::*liste;
    SInt32 Iptcrec::*anzahl;
};

// The 22 rows of the full form.
const Zeile kZeilen[22] = {
    {116, 12, 370, 18, Inhalt::text, &Iptcrec::Objectname, nullptr, nullptr},
    {116, 36, 370, 18, Inhalt::text, &Iptcrec::Byline, nullptr, nullptr},
    {116, 60, 370, 18, Inhalt::text, &Iptcrec::Bylinetitle, nullptr, nullptr},
    {116, 84, 370, 126, Inhalt::text, &Iptcrec::Caption, nullptr, nullptr},
    {116, 216, 370, 18, Inhalt::text, &Iptcrec::Captionwriter, nullptr, nullptr},
    {116, 240, 370, 18, Inhalt::text, &Iptcrec::Copyright, nullptr, nullptr},
    {116, 264, 370, 36, Inhalt::liste, nullptr, &Iptcrec::Keywords, &Iptcrec::Keywordanzahl},
    {116, 306, 370, 18, Inhalt::text, &Iptcrec::Category, nullptr, nullptr},
    {116, 330, 370, 36, Inhalt::liste, nullptr, &Iptcrec::Supplementalcategories, &Iptcrec::Supplementalcategoryanzahl},
    {116, 372, 115, 18, Inhalt::datum, &Iptcrec::Datecreated, nullptr, nullptr},
    {-208, 372, 197, 18, Inhalt::text, &Iptcrec::City, nullptr, nullptr},
    {116, 396, 115, 18, Inhalt::text, &Iptcrec::State, nullptr, nullptr},
    {-208, 396, 197, 18, Inhalt::text, &Iptcrec::Country, nullptr, nullptr},
    {116, 420, 370, 18, Inhalt::text, &Iptcrec::Credit, nullptr, nullptr},
    {116, 444, 370, 18, Inhalt::text, &Iptcrec::Source, nullptr, nullptr},
    {116, 468, 370, 18, Inhalt::text, &Iptcrec::Headline, nullptr, nullptr},
    {116, 492, 370, 18, Inhalt::text, &Iptcrec::Specialinstructions, nullptr, nullptr},
    {116, 516, 210, 18, Inhalt::text, &Iptcrec::Reference, nullptr, nullptr},
    {-88, 516, 77, 18, Inhalt::dringlichkeit, nullptr, nullptr, nullptr},
    {116, 540, 370, 18, Inhalt::text, &Iptcrec::Event, nullptr, nullptr},
    {116, 564, 370, 36, Inhalt::liste, nullptr, &Iptcrec::Contacts, &Iptcrec::Contactanzahl},
    {116, 606, 370, 36, Inhalt::kommentar, nullptr, nullptr, nullptr},
};

bool Offen(WindowRef w) { return w && IsValidWindowPtr(w); }

// Bytes as UTF-8: valid UTF-8 as it is, anything else read in the system
// encoding.
std::string AlsUtf8(const std::string& bytes) {
    // UTF-8 is tested first because any byte sequence can be read as Mac Roman, so the opposite
    // test would tell nothing.
    return pv::iptc::detail::IstUtf8(bytes) ? bytes : pv::text::MacRomanToUtf8(bytes);
}

// The length comes from the handle, as the bytes need no terminator. A null or purged handle gives
// an empty text.
std::string Handletext(Handle h) {
    if (!h || !*h) return {};
    return std::string(*h, std::size_t(std::max<Size>(GetHandleSize(h), 0)));
}

// Leaves the clip region set to `box`; the caller has to open it again before drawing elsewhere.
void Textzeichnen(const std::string& utf8, const Rect& box) {
    if (utf8.empty()) return;
    ClipRect(&box);
    pv::textrender::Textboxzeichnen(utf8, box, 0);
}

// Both handles are set to null, so a second call does nothing and the drawing code sees an empty
// record.
void Feldfreigeben(Browserrec* b) {
    if (b->Iptcdaten) Iptchdlfreigeben(b->Iptcdaten);
    b->Iptcdaten = nullptr;
    if (b->Iptckommentar) DisposeHandle(b->Iptckommentar);
    b->Iptckommentar = nullptr;
}

// The bounds come in screen coordinates; drawing needs them with the top left corner at 0, 0.
Rect Inhaltsrect(WindowRef w) {
    Rect r{};
    GetWindowBounds(w, kWindowContentRgn, &r);
    return Rect{0, 0, SInt16(r.bottom - r.top), SInt16(r.right - r.left)};
}

}  // namespace

namespace pv::iptcpanel::detail {

// Joins the items as "a; b; c" and ends at 255 bytes. The loop stops once that length is reached,
// so a long list is not read to its end for nothing.
std::string Listentext(Handle liste, SInt32 anzahl) {
    std::string aus;
    for (SInt32 i = 0; i < anzahl; ++i) {
        std::string teil = pv::iptc::Listitem(liste, anzahl, i).substr(0, 255);
        if (i > 0) aus += "; ";
        aus += teil;
        if (aus.size() >= 255) break;
    }
    if (aus.size() > 255) aus.resize(255);
    return aus;
}

// "20240315" becomes 2024–03–15. A shorter date gets the dashes it has room for: "2024" gets one
// after the year and no second.
std::string Datumtext(const std::string& datum) {
    std::string d = datum.substr(0, 255);
    // The en dash of the system encoding after the year and the month.
    if (d.size() >= 4) d.insert(4, 1, char(208));
    // Position 7 counts the dash already inserted: four digits, one byte of dash, two digits. The
    // single byte 208 is not valid UTF-8 at these places, so AlsUtf8 later converts the whole date
    // from the system encoding.
    if (d.size() >= 7) d.insert(7, 1, char(208));
    return d;
}

}  // namespace pv::iptcpanel::detail

bool Browseriptcfensterverfuegbar() { return true; }

void Browseriptcfensteroeffnen(Browserrec* browser) {
    if (!browser || Offen(browser->Iptcfenster)) return;
    Rect schirm{};
    if (GDHandle haupt = GetMainDevice()) schirm = (*haupt)->gdRect;
    const SInt16 oben = SInt16(GetMBarHeight() + 20);
    // The default place is at the right of the main screen: 502 less 497 leaves a margin of 5. On
    // a screen 1920 wide the panel runs from 1418 to 1915.
    Rect grenzen{oben, SInt16(schirm.right - 502), SInt16(oben + kPanelhoehe), SInt16(schirm.right - 502 + kPanelbreite)};
    if (G_origingParameterPtr) {
        const Point gemerkt = G_origingParameterPtr->Browseriptcwindowposition;
        // Tests a point 16 above the content, where the title bar lies. If that is on no screen,
        // for instance after a monitor was unplugged, the default place is used, since the panel
        // could not be dragged back.
        Point pruef{SInt16(gemerkt.v - 16), gemerkt.h};
        RgnHandle desktop = GetGrayRgn();
        // A position of 0, 0 counts as not yet stored.
        if ((gemerkt.h != 0 || gemerkt.v != 0) && desktop && PtInRgn(pruef, desktop))
            grenzen = Rect{gemerkt.v, gemerkt.h, SInt16(gemerkt.v + kPanelhoehe), SInt16(gemerkt.h + kPanelbreite)};
    }
    Str255 titel;
    Stringholen(kPaneltitel, titel);
    browser->Iptcfenster = Prvfenstererzeugen(titel, grenzen, false, false);
    if (!browser->Iptcfenster) return;
    // The panel shares the browser's event handler, with the browser as its user data. Installed
    // before the window is shown, it also gets the events that showing raises.
    if (browser->Browsereventupp)
        Prvinstallextendedwindoweventhandler(browser->Iptcfenster, browser->Browsereventupp, nullptr, browser);
    Prvfenstershow(browser->Iptcfenster);
}

void Browseriptcfensterloeschen(Browserrec* browser) {
    if (!browser || !browser->Iptcfenster) return;
    // The bounds must be read before the window is destroyed. If the window is already gone, just
    // the pointer is cleared.
    if (Offen(browser->Iptcfenster)) {
        Rect r{};
        GetWindowBounds(browser->Iptcfenster, kWindowContentRgn, &r);
        if (G_origingParameterPtr) {
            G_origingParameterPtr->Browseriptcwindowposition = Point{r.top, r.left};
            G_origingParameterPtr->Browseriptcwindowsize = Point{SInt16(r.bottom - r.top), SInt16(r.right - r.left)};
        }
        Prvfensterloeschen(browser->Iptcfenster);
    }
    browser->Iptcfenster = nullptr;
}

void Browseriptchdlholen(Browserrec* browser, const Browserdateirec* eintrag) {
    if (!browser) return;
    // The old record goes first, so every early return below leaves the panel empty instead of
    // showing another entry's data.
    Feldfreigeben(browser);
    if (!eintrag) return;
    // Noted for folders too, so that hovering over one does not read it on
    // every pass.
    browser->Iptcdateiname = Str255(eintrag->Dateiname);
    browser->Iptcdateiordner = eintrag->Elternordnerid;
    if (eintrag->Eintragsart != 0) return;
    FSSpec spec{};
    if (FSMakeFSSpec(eintrag->Volumenummer, eintrag->Elternordnerid, eintrag->Dateiname, &spec) != noErr) return;
    Handle paket = nullptr;
    void* xmp = nullptr;
    OSType format = 0;
    ReadFileMetadata(spec, browser->Iptcdaten, paket, xmp, browser->Iptckommentar, format);
    // The panel keeps just the record and the comment; packet and XMP object belong to this call
    // and end here.
    if (paket) DisposeHandle(paket);
    XMPDispose(xmp);
    std::string name = eintrag->Dateiname.str();
    // Without a dot the substring starts at the end of the name and is empty; "a.dng" gives "dng",
    // upper-cased below.
    std::string endung = name.substr(name.rfind('.') == std::string::npos ? name.size() : name.rfind('.') + 1);
    for (char& c : endung) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (!browser->Iptcdaten || endung == "DNG") {
        Parameterrec* p = G_origingParameterPtr;
        const SInt32 a = p ? p->Iptcresourceoverwrite : 0, b = p ? p->Savealwaysconfirmoverwrite : 0;
        // Both preferences are global, so they are forced for this one call and put back at once;
        // otherwise the user's own settings would be lost.
        if (p) p->Iptcresourceoverwrite = p->Savealwaysconfirmoverwrite = 1;
        Anparesourceauswerten(spec, browser->Iptcdaten, 4, Str255(spec.name));
        if (p) {
            p->Iptcresourceoverwrite = a;
            p->Savealwaysconfirmoverwrite = b;
        }
    }
}

void Iptcfeldzeichnen(Browserrec* browser, SInt32 zeile, SInt16 links, SInt16 oben, SInt16 breite, SInt16 hoehe,
                      const Iptcrec* satz, Handle kommentar) {
    (void)browser;
    if (zeile < 1 || zeile > 22) return;
    Str255 label;
    // Rows count from 1, as string lists do, while kZeilen counts from 0. Table and label list
    // must keep the same order, or labels would stand beside the wrong fields.
    PVGetIndString(label, kZeilenlabels, SInt16(zeile));
    SInt16 weite = StringWidth(label);
    // At `links` 116 a label up to 111 wide keeps the normal face. A wider one is condensed and
    // measured again, because its start is worked out from the width.
    if (weite > links - 5) {
        TextFace(condense);
        weite = StringWidth(label);
    }
    // Right-aligned, ending 5 before the field: a label 60 wide beside a field at 116 starts at
    // 51.
    MoveTo(SInt16(links - weite - 5), SInt16(oben + 12));
    DrawString(label);
    TextFace(normal);
    // The box starts 2 above the row's position: row 1 at 12 with height 18 covers 10 to 28, and
    // row 2 starts at 34.
    const Rect box{SInt16(oben - 2), links, SInt16(oben - 2 + hoehe), SInt16(links + breite)};
    // Multiplying by 257 spreads an 8-bit level over 16 bits: 210 * 257 is 0xD2D2.
    const RGBColor weiss{0xFFFF, 0xFFFF, 0xFFFF}, rahmen{210 * 257, 210 * 257, 210 * 257}, kante{140 * 257, 140 * 257, 140 * 257},
        schwarz{0, 0, 0};
    RGBForeColor(&weiss);
    PaintRect(&box);
    RGBForeColor(&rahmen);
    FrameRect(&box);
    RGBForeColor(&kante);
    MoveTo(box.left, SInt16(box.top - 1));
    LineTo(SInt16(box.right - 2), SInt16(box.top - 1));
    RGBForeColor(&schwarz);
    const Zeile& z = kZeilen[zeile - 1];
    const Rect innen{SInt16(box.top + 1), SInt16(box.left + 1), box.bottom, box.right};
    std::string text;
    switch (z.art) {
        case Inhalt::kommentar: text = Handletext(kommentar); break;
        case Inhalt::text:
            if (satz) text = pv::iptc::Text(satz->*(z.text));
            break;
        case Inhalt::liste:
            if (satz) text = pv::iptcpanel::detail::Listentext(satz->*(z.liste), satz->*(z.anzahl));
            break;
        case Inhalt::datum:
            if (satz && satz->Datecreated) text = pv::iptcpanel::detail::Datumtext(pv::iptc::Text(satz->Datecreated));
            break;
        case Inhalt::dringlichkeit:
            // A negative urgency means none is set, and the field stays empty.
            if (satz && satz->Urgency >= 0) {
                Str255 name;
                PVGetIndString(name, kDringlichkeiten, SInt16(satz->Urgency));
                text = name.str();
            }
            break;
    }
    // Conversion happens here once for all kinds, after the date has received its dashes in the
    // system encoding.
    Textzeichnen(AlsUtf8(text), innen);
    // Textzeichnen has narrowed the clip to this field; without opening it the next row's label
    // and box would be cut away.
    const Rect ganz{-32767, -32767, 32767, 32767};
    ClipRect(&ganz);
}

void Redrawiptc(Browserrec* browser) {
    if (!browser || !Offen(browser->Iptcfenster)) return;
    GrafPtr alt = nullptr;
    // The current port is shared by all drawing code, so it is noted here and set back at the end.
    GetPort(&alt);
    SetPortWindowPort(browser->Iptcfenster);
    const Rect inhalt = Inhaltsrect(browser->Iptcfenster);
    ClipRect(&inhalt);
    // Without a record the form is still drawn, with its labels and empty fields.
    const Iptcrec* satz = Iptcrecholen(browser->Iptcdaten);
    if (inhalt.right - inhalt.left == kPanelbreite) {
        const RGBColor grund{0xEEEE, 0xEEEE, 0xEEEE};
        RGBForeColor(&grund);
        PaintRect(&inhalt);
        const RGBColor schwarz{0, 0, 0};
        RGBForeColor(&schwarz);
        PenNormal();
        TextFont(0);
        TextSize(12);
        for (SInt32 i = 1; i <= 22; ++i) {
            const Zeile& z = kZeilen[i - 1];
            // Negative positions count back from the right edge of the content.
            const SInt16 links = z.links >= 0 ? z.links : SInt16(inhalt.right + z.links);
            Iptcfeldzeichnen(browser, i, links, z.oben, z.breite, z.hoehe, satz, browser->Iptckommentar);
        }
    } else {
        const RGBColor weiss{0xFFFF, 0xFFFF, 0xFFFF}, schwarz{0, 0, 0};
        RGBForeColor(&weiss);
        PaintRect(&inhalt);
        RGBForeColor(&schwarz);
        TextFont(3);
        TextSize(9);
        // The text handle is made for this call and disposed of after drawing.
        if (Handle text = Getiptctexthdl(browser->Iptcdaten)) {
            const Rect innen{SInt16(inhalt.top + 1), SInt16(inhalt.left + 1), SInt16(inhalt.bottom - 1),
                             SInt16(inhalt.right - 1)};
            Textzeichnen(AlsUtf8(Handletext(text)), innen);
            DisposeHandle(text);
        }
        const Rect ganz{-32767, -32767, 32767, 32767};
        ClipRect(&ganz);
        // Font and size stay with the window's port, so they are set back after the small running
        // text.
        TextSize(12);
        TextFont(0);
    }
    SetPort(alt);
}

void Browseriptcmausverfolgen(WindowRef fenster, Point global) {
    if (!fenster || !G_anfbrowserptr) return;
    // The search starts behind the list's first record, which serves as its anchor.
    Browserrec* b = G_anfbrowserptr->Naechstes;
    while (b && b->Browserfenster != fenster) b = b->Naechstes;
    if (!b || !Offen(b->Iptcfenster)) return;
    Rect fensterrect{};
    GetWindowBounds(fenster, kWindowContentRgn, &fensterrect);
    // The mouse comes in screen coordinates, while the item area and the entry search work in
    // those of the browser window.
    const Point lokal{SInt16(global.v - fensterrect.top), SInt16(global.h - fensterrect.left)};
    Rect bereich{};
    Itemrectholen(b, bereich);
    // Outside the item area the panel keeps what it shows, so the mouse can leave the list without
    // emptying it.
    if (!PtInRect(lokal, &bereich)) return;
    const Browserdateirec* e = Browserdateiuntermaus(lokal, b);
    if (!e) {
        // Over empty space the panel is cleared just once; with no record left, further moves
        // cause no redraw.
        if (b->Iptcdaten) {
            Feldfreigeben(b);
            b->Iptcdateiname = Str255();
            Invalfenster(b->Iptcfenster);
        }
        return;
    }
    // The folder is compared too, since two folders can hold files of the same name.
    if (!(Str255(e->Dateiname) == b->Iptcdateiname) || e->Elternordnerid != b->Iptcdateiordner) {
        Feldfreigeben(b);
        b->Iptcdateiname = Str255();
        Browseriptchdlholen(b, e);
        Invalfenster(b->Iptcfenster);
    }
}
