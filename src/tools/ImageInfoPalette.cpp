/*
 * Runs the floating information window of an image: seven tabs with general data, the colour
 * profile, four text pages and a world map. Bildinfoseite decides the page; Redrawbildinfo paints
 * it and creates the text field when a text page has none, so discarding the field and redrawing
 * is how a tab or font change takes effect. Only the comment page is written back: Datenauslesen
 * copies the field into Kommentarhdl and has to run while that page and its field still exist.
 * Drawing also stores the link and map rectangles which Klickininfofenster later tests. Text is
 * handled as UTF-8 between the image's handles and the UTF-16 field.
 */
#include "tools/ImageInfoPalette.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "bridges/PrvAppIcons.h"
#include "bridges/PrvProfileFiles.h"
#include "bridges/PrvSystem.h"
#include "bridges/PrvTextFields.h"
#include "codecs/Iptc.h"
#include "effects/ColourProfiles.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/HandlerInstallation.h"
#include "foundation/InternalFonts.h"
#include "foundation/Messages.h"
#include "foundation/NotAvailable.h"
#include "foundation/Prvgrafik.h"
#include "foundation/RealNumbers.h"
#include "foundation/Strings.h"
#include "foundation/UpperCalls.h"
#include "foundation/UpperServices.h"
#include "metadata/Exif.h"
#include "metadata/OutsideTools.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TextObjects.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "tools/CoordinatesPalette.h"
#include "tools/ImageInformationTexts.h"
#include "windows/InfoPaletteDrags.h"
#include "windows/Rulers.h"
#include "windows/Screens.h"

namespace {

constexpr SInt16 kInInfotitel = 597;
constexpr SInt16 kInReiterliste = 30980;  // titles of the seven tabs
constexpr SInt16 kInInfolabelliste = 3000;
constexpr SInt16 kInEinheitenliste = 134;
constexpr SInt16 kInProfilueberschrift = 1227, kInProfillabel = 1228, kInProfillink = 1232, kInKeinprofil = 982;
// Indexed by page number; the zeros belong to pages that do not take their heading from here.
constexpr SInt16 kInUeberschriften[7] = {0, 0, 1229, 1226, 999, 1000, 0};
constexpr SInt32 kInReiteranzahl = 7;
constexpr SInt32 kInKommentarseite = 5;
constexpr SInt32 kInKartenseite = 6;
// The size at first opening and also the smallest size the grow box allows.
constexpr SInt32 kInStandardbreite = 500, kInStandardhoehe = 162;
constexpr SInt32 kInReiterhoehe = 22;
// Width of the tag name column in characters; it lines up only in a fixed-width font.
constexpr SInt32 kInNamensbreite = 44;

// Can be nil, so callers test it or fall back to a default.
Parameterrec* ParamIn() { return G_origingParameterPtr; }

bool OffenIn(WindowRef w) { return w && IsValidWindowPtr(w); }

// Pages 2 to 5 use the text field; the others are drawn directly.
bool TextseiteIn(SInt32 seite) { return seite >= 2 && seite <= 5; }

// Clamped because the page number indexes the heading table and picks the tab.
SInt32 SeiteIn(const Bildrec* bild) { return std::clamp<SInt32>(bild->Bildinfoseite, 0, kInReiteranzahl - 1); }

void GroesseIn(const Bildrec* bild, SInt32& breite, SInt32& hoehe) {
    Prvgetwindowwidthheight(bild->Bildinfofenster, &breite, &hoehe);
}

// Measures the font of the current port, so the port and font must be set before the call. The 28
// pixels clear the tab strip, which is 22 high.
SInt32 GrundlinieIn() {
    FontInfo fi{};
    GetFontInfo(&fi);
    return fi.ascent + 28;
}

// The text field's frame on the text tabs.
// The width of a scrolling text field's scroll bar, inside its frame.
constexpr SInt16 kInRollbalken = 15;

Rect TextrahmenIn(SInt32 breite, SInt32 hoehe) {
    // The order is top, left, bottom, right: a window of 500 x 162 gives 44, 4, 148, 498. The
    // strip left below holds the font button.
    return Rect{SInt16(44), SInt16(4), SInt16(hoehe - 14), SInt16(breite - 2)};
}

// The tab strip: seven equal cells across the top.
Rect Reiterrect(SInt32 breite, SInt32 i) {
    // The last cell takes what the division leaves over: at width 500 the cells are 71 wide and
    // the last runs from 426 to 500.
    const SInt32 w = std::max<SInt32>(1, breite / kInReiteranzahl);
    return Rect{0, SInt16(i * w), SInt16(kInReiterhoehe), SInt16(i == kInReiteranzahl - 1 ? breite : (i + 1) * w)};
}

void Reiterzeichnen(const Bildrec* bild, SInt32 breite) {
    for (SInt32 i = 0; i < kInReiteranzahl; ++i) {
        Rect r = Reiterrect(breite, i);
        Str255 titel;
        PVGetIndString(titel, kInReiterliste, SInt16(i + 1));
        if (i == SeiteIn(bild)) {
            RGBColor weiss{0xFFFF, 0xFFFF, 0xFFFF};
            RGBForeColor(&weiss);
            PaintRect(&r);
        }
        ForeColor(blackColor);
        FrameRect(&r);
        // The face is set before the title is measured, otherwise the wider bold title would sit
        // off centre.
        TextFace(i == SeiteIn(bild) ? bold : normal);
        MoveTo(SInt16((r.left + r.right - StringWidth(titel)) / 2), SInt16(r.bottom - 7));
        DrawString(titel);
        TextFace(normal);
    }
}

// Bytes of UTF-8 text as the field's content.
// An empty read-only field shows one blank; the comment field stays empty.
void Feldtextsetzen(Bildrec* bild, const std::string& utf8) {
    const bool leer = utf8.empty() && SeiteIn(bild) != kInKommentarseite;
    const std::u16string u = pv::text::Utf8ToUtf16(leer ? std::string(" ") : utf8);
    // The length is in bytes, two per UTF-16 unit, and the range from start to end replaces the
    // whole content.
    TXNSetData(bild->Bildinfotxnobjekt, kTXNUnicodeTextData, u.data(), ByteCount(u.size() * 2), kTXNStartOffset,
               kTXNEndOffset);
}

std::string Feldtextholen(Bildrec* bild) {
    Handle h = nullptr;
    if (TXNGetDataEncoded(bild->Bildinfotxnobjekt, kTXNStartOffset, kTXNEndOffset, &h, kTXNUnicodeTextData) != noErr ||
        !h)
        return {};
    // The view points into the handle, so the conversion has to be finished before the handle is
    // disposed of.
    const std::u16string_view u(reinterpret_cast<const char16_t*>(*h), std::size_t(GetHandleSize(h) / 2));
    std::string s = pv::text::Utf16ToUtf8(u);
    DisposeHandle(h);
    return s;
}

// Returns a copy and leaves the handle with its owner; nil and empty handles both give an empty
// string.
std::string HandletextIn(Handle h) {
    if (!h || GetHandleSize(h) <= 0) return {};
    return std::string(*h, std::size_t(GetHandleSize(h)));
}

// Metadata comes in either encoding. A lone byte 0x8A, for instance, is not valid UTF-8 and is
// read as the Mac Roman letter ä.
std::string Alsutf8In(const std::string& bytes) {
    if (pv::iptc::detail::IstUtf8(bytes)) return bytes;
    return pv::text::MacRomanToUtf8(bytes);
}

// Throws the content away; whoever wants to keep an edited comment calls Datenauslesen first.
void Textfeldloeschen(Bildrec* bild) {
    if (bild->Bildinfotxnobjekt) PrvTXNDeleteObject(&bild->Bildinfotxnobjekt);
    bild->Bildinfotxnobjekt = nullptr;
    bild->Bildinfotxnframe = 0;
}

void Texthandlerentfernen(Bildrec* bild) {
    if (bild->Bildinfotexthandlerref) RemoveEventHandler(bild->Bildinfotexthandlerref);
    bild->Bildinfotexthandlerref = nullptr;
}

// The listing of the outside metadata tool, fetched once per image.
void Listingholen(Bildrec* bild) {
    if (bild->Metadatenlistinggeholt) return;
    // Set before the attempt, so an image without a file or a failing tool is not asked again at
    // each redraw.
    bild->Metadatenlistinggeholt = true;
    // The image's own file comes first; without one, the source file is used if it has a name.
    const FSSpec* datei = bild->Dateivorhanden ? &bild->Dateispec
                          : bild->Quelldateispec.name[0] ? &bild->Quelldateispec
                                                         : nullptr;
    if (!datei) return;
    Handle listing = nullptr;
    // The old listing is replaced only after success; a handle that comes back together with an
    // error is released.
    if (ExiftoolListTags(*datei, listing, Str255("")) == noErr && listing) {
        if (bild->Metadatenlisting) DisposeHandle(bild->Metadatenlisting);
        bild->Metadatenlisting = listing;
    } else if (listing) {
        DisposeHandle(listing);
    }
}

void Infotextfeldanlegen(Bildrec* bild) {
    const SInt32 seite = SeiteIn(bild);
    // An existing field is left alone, so a redraw keeps its scroll position and selection.
    if (!TextseiteIn(seite) || bild->Bildinfotxnobjekt) return;
    SInt32 breite = 0, hoehe = 0;
    GroesseIn(bild, breite, hoehe);
    const Rect rahmen = TextrahmenIn(breite, hoehe);
    Rect ziel = rahmen;
    // The destination is far taller than the visible frame, which gives long texts room to scroll.
    ziel.bottom = 10000;
    // The tag listings get a fixed-width font to keep their padded columns aligned; pages 4 and 5
    // use the font the user picked.
    SInt16 schrift = kFontIDCourier, groesse = 10;
    if (seite >= 4) {
        schrift = ParamIn() ? ParamIn()->Displaycommentfont : 0;
        groesse = 9;
    }
    // Before system 10.5 the other pages are not locked either, but Datenauslesen still ignores
    // whatever is typed there.
    const bool nurlesen = seite != kInKommentarseite && PrvIsMacOS105OrLater();
    PrvTXNNewScrollingObject(bild->Bildinfotxnobjekt, bild->Bildinfotxnframe, bild->Bildinfofenster, rahmen, ziel,
                             groesse, schrift, nurlesen);
    if (!bild->Bildinfotxnobjekt) return;
    std::string text;
    switch (seite) {
        case 2:
            if (Handle h = Getexiftexthdl(bild->Exifdaten, true, false)) {
                text = Alsutf8In(HandletextIn(h));
                DisposeHandle(h);
            }
            break;
        case 3:
            Listingholen(bild);
            text = Alsutf8In(HandletextIn(bild->Metadatenlisting));
            break;
        case 4:
            text = Alsutf8In(HandletextIn(bild->Xmphdl));
            // The field breaks lines at carriage returns, so the line feeds are converted.
            std::replace(text.begin(), text.end(), '\n', '\r');
            break;
        default: text = Alsutf8In(HandletextIn(bild->Kommentarhdl)); break;
    }
    Feldtextsetzen(bild, text);
    PrvTXNActivate(bild->Bildinfotxnobjekt, bild->Bildinfotxnframe);
    // Puts the insertion point at the start, so the beginning of the text is showing.
    PrvTXNSetSelection(bild->Bildinfotxnobjekt, bild->Bildinfotxnframe, 0, 0);
    // Any earlier handler goes first, or events would reach two of them. The new one sits on the
    // image window, not on the palette.
    Texthandlerentfernen(bild);
    if (auto handler = pv::services::Shell().Infotexteventhandler; handler && OffenIn(bild->Bildfenster))
        Prvinstalltexteventhandler(bild->Bildfenster, handler, &bild->Bildinfotexthandlerref, bild);
}

void Allgemeinzeichnen(Bildrec* bild, SInt32 breite, SInt32 y0) {
    Str255 labels[10];
    SInt32 spalte = 0;
    // All labels are measured beforehand, because they are right-aligned on a common column.
    for (SInt32 i = 0; i < 10; ++i) {
        PVGetIndString(labels[i], kInInfolabelliste, SInt16(i + 1));
        spalte = std::max<SInt32>(spalte, StringWidth(labels[i]));
    }
    spalte += 4;
    // Multiplying by 257 spreads an 8-bit level over 16 bits: 50 becomes 0x3232.
    const RGBColor grau{50 * 257, 50 * 257, 50 * 257};
    for (SInt32 i = 0; i < 10; ++i) {
        const SInt32 y = y0 + 13 * i;
        Str255 label, wert;
        Bildinfofeldholen(bild, i, label, wert);
        if (i == 9 && bild->Finderkommentarlaenge < 1) continue;
        ForeColor(blackColor);
        MoveTo(SInt16(spalte - StringWidth(labels[i])), SInt16(y));
        DrawString(labels[i]);
        if (i == 0) {
            // Remembered for Klickininfofenster, which opens the unit menu here; the extra 16
            // pixels are for the icon behind the value.
            bild->Bildinfolinkrect = Rect{SInt16(y - 7), SInt16(spalte + 4), SInt16(y + 6),
                                          SInt16(spalte + 4 + StringWidth(wert) + 16)};
            const Rect& l = bild->Bildinfolinkrect;
            PrvPlotToolIcon(31, Rect{SInt16(l.top - 4), SInt16(l.right - 16), SInt16(l.top + 12), l.right}, 0);
        }
        if (wert.empty()) continue;
        RGBForeColor(&grau);
        // A value wider than the space to the right of the labels is set condensed.
        TextFace(StringWidth(wert) > breite - spalte - 4 ? condense : normal);
        MoveTo(SInt16(spalte + 4), SInt16(y));
        DrawString(wert);
        TextFace(normal);
    }
    ForeColor(blackColor);
}

void Profilzeichnen(Bildrec* bild, SInt32 y0) {
    Str255 s, name;
    Stringholen(kInProfilueberschrift, s);
    MoveTo(4, SInt16(y0));
    DrawString(s);
    Stringholen(kInProfillabel, s);
    MoveTo(4, SInt16(y0 + 19));
    DrawString(s);
    // The text for "no profile" is the default and also stays when the profile cannot be opened or
    // has no name.
    Stringholen(kInKeinprofil, name);
    // An active CMYK profile counts only in colour mode 5; otherwise the active colour profile is
    // shown, if there is one.
    const FSSpec* profil = bild->Farbmodus == 5 && bild->Cmykprofilaktiv ? &bild->Cmykprofilspec
                           : bild->Farbprofilaktiv                       ? &bild->Farbprofilspec
                                                                         : nullptr;
    if (profil) {
        PrvProfileRef ref{};
        if (PrvOpenProfileSpec(*profil, ref) == noErr) {
            Str255 n;
            if (PrvGetProfileName(ref, n) == noErr && !n.empty()) name = n;
            PrvCloseProfile(ref);
        }
    }
    MoveTo(SInt16(StringWidth(s) + 12), SInt16(y0 + 19));
    DrawString(name);
    Stringholen(kInProfillink, s);
    ForeColor(blueColor);
    TextFace(underline);
    MoveTo(4, SInt16(y0 + 39));
    DrawString(s);
    TextFace(normal);
    ForeColor(blackColor);
    // Shares its field with the unit link of page 0, so a click must be checked against the page
    // as well as the rectangle.
    bild->Bildinfolinkrect = Rect{SInt16(y0 + 30), 4, SInt16(y0 + 43), SInt16(4 + StringWidth(s) + 16)};
}

// The world map picture: an equirectangular map of the whole earth (2:1,
// longitude 0 and latitude 0 in the middle) from the system's map images,
// read once. Nil when none is installed; the page then draws a grid.
constexpr const char* kInKartendatei = "/usr/share/xplanet/images/earth.jpg";
constexpr const char* kInKartenquelle = "Map image: Xplanet project (GPL-2+)";
constexpr const char* kInKartenadresse = "https://xplanet.sourceforge.net/";

CGImageRef Kartenbild() {
    static bool gelesen = false;
    static CGImageRef bildkarte = nullptr;
    if (!gelesen) {
        // Set before reading, so a missing or unusable file is tried only once per program run.
        // The image is kept for reuse and is not the caller's to release.
        gelesen = true;
        std::vector<UInt8> bytes;
        if (pv::graphics::ReadWholeFile(kInKartendatei, bytes, std::size_t(16) << 20) == noErr)
            bildkarte = pv::graphics::CreateImageFromData(bytes);
        // The position is computed linearly over a 2:1 map; a picture of other proportions would
        // put the cross in the wrong place.
        if (bildkarte && CGImageGetWidth(bildkarte) != 2 * CGImageGetHeight(bildkarte)) {
            CGImageRelease(bildkarte);
            bildkarte = nullptr;
        }
    }
    return bildkarte;
}

// The world map in a 2:1 frame centred in the map area, its credit line
// under the area, and the image's GPS position as a red cross.
void Kartezeichnen(Bildrec* bild, SInt32 breite, SInt32 hoehe) {
    const Rect flaeche{SInt16(kInReiterhoehe + 2), 0, SInt16(hoehe - 12), SInt16(breite)};
    const SInt32 fw = flaeche.right - flaeche.left, fh = flaeche.bottom - flaeche.top;
    // Takes the full width first and falls back to the full height. In a 500 x 162 window the area
    // is 126 high, so 500 x 250 shrinks to 252 x 126, starting at column 124.
    SInt32 w = fw, h = fw / 2;
    if (h > fh) {
        h = fh;
        w = 2 * fh;
    }
    const SInt32 l = flaeche.left + (fw - w) / 2, t = flaeche.top + (fh - h) / 2;
    Rect karte{SInt16(t), SInt16(l), SInt16(t + h), SInt16(l + w)};
    bild->Bildinfokartenrect = karte;
    CGrafPtr port = nullptr;
    GetPort(&port);
    CGImageRef weltkarte = Kartenbild();
    if (weltkarte && port && pv::graphics::DrawImageInPort(weltkarte, port, karte, nullptr) == noErr) {
        const RGBColor quelle{100 * 257, 100 * 257, 100 * 257};
        RGBForeColor(&quelle);
        const Str255 text(kInKartenquelle);
        MoveTo(SInt16(flaeche.left + (fw - StringWidth(text)) / 2), SInt16(flaeche.bottom + 9));
        DrawString(text);
        // Set only when the picture was drawn, as the grid has no credit line to click.
        bild->Bildinfoquellrect = Rect{flaeche.bottom, 0, SInt16(flaeche.bottom + 12), flaeche.right};
    } else {
        // Without a map picture: a grid of 30-degree lines.
        const RGBColor meer{0xD000, 0xE400, 0xF800}, netz{0x9000, 0xA800, 0xC800};
        RGBForeColor(&meer);
        PaintRect(&karte);
        RGBForeColor(&netz);
        for (SInt32 g = 30; g < 360; g += 30) {
            // Every 30 degrees of 360 makes a meridian: on a map 252 wide they are 21 pixels
            // apart.
            const SInt16 x = SInt16(l + w * g / 360);
            MoveTo(x, karte.top);
            LineTo(x, SInt16(karte.bottom - 1));
        }
        for (SInt32 g = 30; g < 180; g += 30) {
            const SInt16 y = SInt16(t + h * g / 180);
            MoveTo(karte.left, y);
            LineTo(SInt16(karte.right - 1), y);
        }
    }
    ForeColor(blackColor);
    FrameRect(&karte);
    double breitengrad = 0, laengengrad = 0;
    if (!pv::tools::Exifgpsposition(bild->Exifdaten, breitengrad, laengengrad)) return;
    // Measured from the middle, with west and south negative. On the 252 x 126 map, longitude 13.4
    // and latitude 52.5 give 9 to the right and 37 up; y is subtracted because it grows downwards.
    const SInt32 x = l + w / 2 + SInt32(std::lround(w * (laengengrad / 180) * 0.5));
    const SInt32 y = t + h / 2 - SInt32(std::lround(h * (breitengrad / 90) * 0.5));
    ForeColor(redColor);
    MoveTo(SInt16(x - 5), SInt16(y));
    LineTo(SInt16(x + 5), SInt16(y));
    MoveTo(SInt16(x), SInt16(y - 5));
    LineTo(SInt16(x), SInt16(y + 5));
    ForeColor(blackColor);
}

void Schriftknopfzeichnen(Bildrec* bild, SInt32 hoehe) {
    (void)bild;
    // Must match Schriftknopf, which the click routine uses for the same button.
    const Rect knopf{SInt16(hoehe - 10), 4, SInt16(hoehe), 16};
    EraseRect(&knopf);
    const RGBColor grau{204 * 257, 204 * 257, 204 * 257};
    RGBForeColor(&grau);
    FrameRect(&knopf);
    ForeColor(blackColor);
    MoveTo(7, SInt16(hoehe - 2));
    DrawString(Str255("A"));
}

Rect Schriftknopf(SInt32 hoehe) { return Rect{SInt16(hoehe - 10), 4, SInt16(hoehe), 16}; }

void Kommentargeaendert(Bildrec* bild) {
    // The comment handle is brought up to date first, so whatever reacts to the change finds the
    // new text.
    Datenauslesen(bild);
    Bildgeaendert(bild, true, false, false, false);
}

// Common guard of the editing commands: an image, a text field and a window that is still valid.
bool FelddaIn(const Bildrec* bild) { return bild && bild->Bildinfotxnobjekt && OffenIn(bild->Bildinfofenster); }

void Textaufscrap(OSType art, const std::string& text) {
    // Clears the clipboard, so further formats have to be added after this call, not before it.
    Prvzeroscrap();
    Prvputscrap(SInt32(text.size()), art, text.data());
}

}  // namespace

// The caller owns the handle. No metadata gives an empty handle; nil means that memory ran out.
Handle Getexiftexthdl(ExifInfo* exif, bool rechtsbuendig, bool tabs) {
    Handle h = NewHandle(0);
    if (!h) return nullptr;
    if (!exif) return h;
    // The text lines are made on demand, when there are tags but no lines yet.
    if (exif->textLineCount == 0 && exif->tagCount > 0) ExifTagsToText(exif);
    std::string text;
    const SInt32 n = ExifTextLineCount(exif);
    for (SInt32 i = 0; i < n; ++i) {
        Str255 name, wert;
        ExifGetTextLine(exif, i, name, wert);
        std::string s = name.str();
        if (tabs) {
            s += '\t';
        } else if (rechtsbuendig) {
            // Example: a name of 4 characters gets a blank, then 39 more in front, so the
            // separators line up at column 44. Names of 44 characters or more stay as they are.
            if (SInt32(s.size()) < kInNamensbreite) {
                s += ' ';
                s.insert(0, std::size_t(std::max<SInt32>(0, kInNamensbreite - SInt32(s.size()))), ' ');
            }
        } else if (SInt32(s.size()) < kInNamensbreite) {
            s.append(std::size_t(kInNamensbreite - SInt32(s.size())), ' ');
        }
        // Limits the name column only; the value is appended in full afterwards.
        if (s.size() > 255) s.resize(255);
        text += s;
        text += ": ";
        text += wert.str();
        text += '\r';
    }
    if (PtrAndHand(text.data(), h, Size(text.size())) != noErr) {
        DisposeHandle(h);
        return nullptr;
    }
    return h;
}

void Bildinfotoggeln(Bildrec* bild) {
    if (!bild) return;
    bild->Tabversteckt = 0;
    Parameterrec* p = ParamIn();
    if (OffenIn(bild->Bildinfofenster)) {
        // The handlers come off before the field and the window they work with disappear.
        Texthandlerentfernen(bild);
        Textdragroutinenentfernen(bild);
        SInt32 breite = 0, hoehe = 0;
        GroesseIn(bild, breite, hoehe);
        if (p) {
            p->Infolastwidth = breite;
            p->Infolastheight = hoehe;
            Rect r{};
            GetWindowPortBounds(bild->Bildinfofenster, &r);
            Point o{r.top, r.left};
            SetPortWindowPort(bild->Bildinfofenster);
            LocalToGlobal(&o);
            // Top goes into the upper and left into the lower 16 bits: 100 and 200 give
            // 0x006400C8. The UInt16 casts stop a negative left from overwriting the upper half.
            p->Windowpositioninformation = SInt32((UInt32(UInt16(o.v)) << 16) | UInt16(o.h));
        }
        Textfeldloeschen(bild);
        Prvfensterloeschen(bild->Bildinfofenster);
        bild->Bildinfofenster = nullptr;
        if (bild->Infoknopf) SetControlValue(bild->Infoknopf, 0);
        return;
    }
    // Whatever a window that is no longer valid left behind is forgotten before a new one is made.
    bild->Bildinfofenster = nullptr;
    bild->Bildinfotxnobjekt = nullptr;
    bild->Bildinfotxnframe = 0;
    if (!OffenIn(bild->Bildfenster)) return;
    Rect fenster{};
    GetWindowPortBounds(bild->Bildfenster, &fenster);
    Point unten{fenster.bottom, fenster.left};
    GrafPtr alt = nullptr;
    GetPort(&alt);
    // LocalToGlobal works on the current port, so the image window is made current for the
    // conversion and the old port restored.
    SetPortWindowPort(bild->Bildfenster);
    LocalToGlobal(&unten);
    SetPort(alt);
    SInt32 breite = kInStandardbreite, hoehe = kInStandardhoehe;
    if (p) {
        // A remembered width that is too small is raised to the minimum; 0 stays 0 and leads to
        // the standard size.
        if (p->Infolastwidth >= 1 && p->Infolastwidth < kInStandardbreite) p->Infolastwidth = kInStandardbreite;
        if (p->Infolastwidth >= 1 && p->Infolastwidth <= 999 && p->Infolastheight >= 1 && p->Infolastheight <= 999) {
            breite = p->Infolastwidth;
            hoehe = p->Infolastheight;
        }
    }
    SInt32 h = unten.h, v = unten.v + hoehe + 16;
    // Tests whether the lower end would still be on a screen. With the image window ending at 600
    // and a height of 162, point 778 is tested: if visible the palette opens at 620, else at 420,
    // and at 40 if that fails too.
    if (Punktinsichtbarembereich(Point{SInt16(std::clamp<SInt32>(v, -32768, 32767)), SInt16(h)})) {
        v = unten.v + 20;
    } else {
        v = unten.v - hoehe - 18;
        h = unten.h + 2;
        if (!Punktinsichtbarembereich(Point{SInt16(std::clamp<SInt32>(v, -32768, 32767)), SInt16(h)}))
            v = 40;
    }
    // Rectangle coordinates have 16 bits, so the far edges are capped before narrowing.
    const Rect r{SInt16(v), SInt16(h), SInt16(std::min<SInt32>(v + hoehe, 32767)),
                 SInt16(std::min<SInt32>(h + breite, 32767))};
    Str255 titel;
    Stringholen(kInInfotitel, titel);
    bild->Bildinfofenster = Prvfenstererzeugen(titel, r, false, true);
    if (!bild->Bildinfofenster) return;
    Prvactivatewindowliveresizebit(bild->Bildinfofenster, true);
    EventHandlerRef ref = nullptr;
    if (auto handler = pv::services::Shell().Bildeventhandler)
        Prvinstallwindoweventhandler(bild->Bildinfofenster, handler, &ref, bild, kEventWindowBoundsChanged);
    bild->Bildinfoseite = std::clamp<SInt32>(p ? p->Displaydefaultinfotab : 0, 0, kInReiteranzahl - 1);
    // A remembered position overrides the computed one only if it is still visible, for example
    // after a screen was removed. It is applied before the window shows, so nothing jumps.
    if (p && p->Displayfixedtoolwindows && Fensterpositionvisible(p->Windowpositioninformation))
        Fensterpositionsetzen(bild->Bildinfofenster, p->Windowpositioninformation, false);
    Prvfenstershow(bild->Bildinfofenster);
    Textdragroutineninstallieren(bild, bild);
    if (bild->Infoknopf) SetControlValue(bild->Infoknopf, 1);
    Redrawbildinfo(bild, true);
}

// The bool is not used: every call paints the whole page. The caller's port is restored at the
// end.
void Redrawbildinfo(Bildrec* bild, bool) {
    if (!bild || !OffenIn(bild->Bildinfofenster)) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(bild->Bildinfofenster);
    SInt32 breite = 0, hoehe = 0;
    GroesseIn(bild, breite, hoehe);
    Themefarbesetzen(7);
    Rect ganz{0, 0, SInt16(hoehe), SInt16(breite)};
    ClipRect(&ganz);
    EraseRect(&ganz);
    ForeColor(blackColor);
    // Must come before GrundlinieIn, which measures the font set here.
    Genevasetzen();
    TextFace(normal);
    const SInt32 y0 = GrundlinieIn();
    Reiterzeichnen(bild, breite);
    const SInt32 seite = SeiteIn(bild);
    switch (seite) {
        case 0: Allgemeinzeichnen(bild, breite, y0); break;
        case 1: Profilzeichnen(bild, y0); break;
        case kInKartenseite: Kartezeichnen(bild, breite, hoehe); break;
        default: {
            if (seite >= 4) Schriftknopfzeichnen(bild, hoehe);
            // This is where a newly chosen text page gets its field. If that fails, frame and
            // heading are still drawn.
            if (!bild->Bildinfotxnobjekt) Infotextfeldanlegen(bild);
            const Rect rahmen = TextrahmenIn(breite, hoehe);
            if (bild->Bildinfotxnobjekt) PrvTXNDraw(bild->Bildinfotxnobjekt, bild->Bildinfotxnframe);
            Rect aussen = rahmen;
            InsetRect(&aussen, -1, -1);
            const RGBColor hell{200 * 257, 200 * 257, 200 * 257};
            RGBForeColor(&hell);
            FrameRect(&aussen);
            ForeColor(blackColor);
            Genevasetzen();
            Str255 s;
            Stringholen(kInUeberschriften[seite], s);
            MoveTo(4, SInt16(y0));
            DrawString(s);
            break;
        }
    }
    ForeColor(blackColor);
    PrvFlushWindow(bild->Bildinfofenster);
    SetPort(alt);
}

void Bildinfofenstergroessesetzen(Bildrec* bild, SInt32 breite, SInt32 hoehe) {
    if (!bild || !OffenIn(bild->Bildinfofenster)) return;
    Prvsizewindow(bild->Bildinfofenster, breite, hoehe, false);
    if (bild->Bildinfotxnobjekt) {
        // Uses the size read back from the window, not the size asked for.
        SInt32 w = 0, h = 0;
        GroesseIn(bild, w, h);
        // The bounds are the field's view: its scroll bar stays inside the
        // frame, as when the field was made.
        Rect sicht = TextrahmenIn(w, h);
        // At width 500 the frame ends at 498 and the view at 483; the scroll bar fills the rest.
        sicht.right = SInt16(sicht.right - kInRollbalken);
        PrvTXNSetBounds(bild->Bildinfotxnobjekt, bild->Bildinfotxnframe, sicht);
    }
    Redrawbildinfo(bild, true);
}

void Bildinfofenstergroesseaendern(Bildrec* bild, Point where) {
    if (!bild || !OffenIn(bild->Bildinfofenster)) return;
    SInt32 breite = 0, hoehe = 0;
    // The upper limit of 16000 keeps the sizes within 16-bit rectangle coordinates.
    if (Klickingrowbox(bild->Bildinfofenster, where, kInStandardbreite, kInStandardhoehe, 16000, 16000, breite, hoehe))
        Bildinfofenstergroessesetzen(bild, breite, hoehe);
}

void Klickininfofenster(Bildrec* bild, Point where, bool, const EventRecord& event) {
    if (!bild || !OffenIn(bild->Bildinfofenster)) return;
    SInt32 breite = 0, hoehe = 0;
    GroesseIn(bild, breite, hoehe);
    const SInt32 seite = SeiteIn(bild);
    SetPortWindowPort(bild->Bildinfofenster);
    const Rect knopf = Schriftknopf(hoehe);
    // The areas are tested one after another and the first hit ends the routine; the tab strip
    // comes last.
    if (seite >= 4 && seite <= 5 && PtInRect(where, &knopf)) {
        MenuRef menu = nullptr;
        if (!Hmenuholen(601, menu) || !menu) return;
        Point global{SInt16(knopf.top - 8), knopf.left};
        LocalToGlobal(&global);
        const long wahl = PopUpMenuSelect(menu, global.v, global.h, 1);
        const SInt16 item = SInt16(wahl & 0xFFFF);
        // The upper word of the result is the menu's number, 0 when nothing was chosen; the lower
        // word is the item.
        if ((wahl >> 16) != 0 && item > 0 && ParamIn()) {
            Str255 name;
            GetMenuItemText(menu, item, name);
            short nummer = 0;
            GetFNum(name, &nummer);
            ParamIn()->Displaycommentfont = nummer;
            // The comment is saved, the field dropped, and the redraw inside the resizing call
            // builds a new field with the chosen font.
            Datenauslesen(bild);
            Textfeldloeschen(bild);
            Bildinfofenstergroessesetzen(bild, breite, hoehe);
        }
        Hmenufreigeben(menu);
        return;
    }
    // The profile link opens the colour-management dialog with this image.
    if (seite == 1 && PtInRect(where, &bild->Bildinfolinkrect)) {
        Editcolorsyncprofile(true, bild);
        return;
    }
    // The outside map and the position on it open in the web browser.
    if (seite == kInKartenseite && Kartenbild() && PtInRect(where, &bild->Bildinfoquellrect)) {
        pv::services::Pvopenwebbrowserwithurl(Str255(kInKartenadresse));
        return;
    }
    double breitengrad = 0, laengengrad = 0;
    // A click on the map does nothing special for an image without a position.
    if (seite == kInKartenseite && PtInRect(where, &bild->Bildinfokartenrect) &&
        pv::tools::Exifgpsposition(bild->Exifdaten, breitengrad, laengengrad)) {
        pv::services::Pvshowingoogleearth(bild, 1, Str255(bild->Dateispec.name));
        return;
    }
    const Rect rahmen = TextrahmenIn(breite, hoehe);
    if (TextseiteIn(seite) && bild->Bildinfotxnobjekt && PtInRect(where, &rahmen)) {
        PrvTXNClick(bild->Bildinfotxnobjekt, bild->Bildinfotxnframe, event);
        return;
    }
    if (seite == 0 && PtInRect(where, &bild->Bildinfolinkrect)) {
        MenuRef menu = GetMenu(1660);
        if (!menu) return;
        // A pop-up menu has to be in the menu list while it is shown; DeleteMenu takes it out
        // again afterwards.
        InsertMenu(menu, kInsertHierarchicalMenu);
        const SInt16 alt = SInt16(ParamIn() ? ParamIn()->Displayunit : 1);
        CharParameter altmarke = 0;
        // The stored unit may lie outside the menu; then nothing is marked and the menu opens at
        // its first item.
        const bool markiert = alt >= 1 && alt <= CountMenuItems(menu);
        if (markiert) {
            GetItemMark(menu, alt, &altmarke);
            SetItemMark(menu, alt, '*');
        }
        Point global{SInt16(bild->Bildinfolinkrect.top - 2), bild->Bildinfolinkrect.left};
        LocalToGlobal(&global);
        const long wahl = PopUpMenuSelect(menu, global.v, global.h, markiert ? alt : 1);
        if (markiert) SetItemMark(menu, alt, altmarke);
        DeleteMenu(1660);
        const SInt16 item = SInt16(wahl & 0xFFFF);
        if ((wahl >> 16) == 0 || item == 0 || item == alt || !ParamIn()) return;
        ParamIn()->Displayunit = item;
        Redrawbildinfo(bild, true);
        // The unit also appears in the coordinates window and the rulers, so these are redrawn
        // along with the palette.
        if (OffenIn(bild->Koordinatenfenster)) Invalfenster(bild->Koordinatenfenster);
        if (Rulersvisible(bild)) Invalfenster(bild->Bildfenster);
        return;
    }
    for (SInt32 i = 0; i < kInReiteranzahl; ++i) {
        const Rect r = Reiterrect(breite, i);
        if (!PtInRect(where, &r)) continue;
        if (i != seite) {
            // The order matters: Datenauslesen looks at the current page, so the comment is read
            // before the page number changes, and the old field goes before the redraw creates the
            // next one.
            Datenauslesen(bild);
            Textfeldloeschen(bild);
            bild->Bildinfoseite = i;
            if (ParamIn()) ParamIn()->Displaydefaultinfotab = i;
            Redrawbildinfo(bild, true);
        }
        return;
    }
}

void Tasteininfofenster(Bildrec* bild, const EventRecord& event) {
    if (!FelddaIn(bild)) return;
    PrvTXNKeyDown(bild->Bildinfotxnobjekt, bild->Bildinfotxnframe, event);
    PrvTXNDraw(bild->Bildinfotxnobjekt, bild->Bildinfotxnframe);
    // Only the comment can change; a key on a read-only tab changes nothing.
    if (SeiteIn(bild) == kInKommentarseite) Kommentargeaendert(bild);
}

OSStatus Bildinfotextersetzen(Bildrec* bild, const UniChar* text, UInt32 units) {
    // On the read-only pages the event is reported as not handled and can be passed on.
    if (!FelddaIn(bild) || SeiteIn(bild) != kInKommentarseite) return eventNotHandledErr;
    if (!text || units == 0) return noErr;
    // The text replaces the selection; with an empty selection it is inserted at the caret.
    TXNOffset anfang = 0, ende = 0;
    TXNGetSelection(bild->Bildinfotxnobjekt, &anfang, &ende);
    const OSStatus s =
        TXNSetData(bild->Bildinfotxnobjekt, kTXNUnicodeTextData, text, ByteCount(units) * 2, anfang, ende);
    if (s == noErr) Datenauslesen(bild);
    return s;
}

void Datenauslesen(Bildrec* bild) {
    if (!FelddaIn(bild) || SeiteIn(bild) != kInKommentarseite) return;
    std::string text = Feldtextholen(bild);
    // Anything after a zero character is cut off.
    if (const std::size_t null = text.find('\0'); null != std::string::npos) text.resize(null);
    // The field holds one blank for an empty comment.
    if (text == " ") text.clear();
    Handle neu = nullptr;
    // The new handle is made before the old one is released, so a lack of memory does not cost the
    // existing comment. An empty text stores nil.
    if (!text.empty() && PtrToHand(text.data(), &neu, Size(text.size())) != noErr) return;  // the old one stays
    if (bild->Kommentarhdl) DisposeHandle(bild->Kommentarhdl);
    bild->Kommentarhdl = neu;
}

void Removetehdl(Bildrec* bild) {
    if (!bild) return;
    // Reads the comment first, as both following steps take away what it is read from.
    Datenauslesen(bild);
    Texthandlerentfernen(bild);
    Textfeldloeschen(bild);
}

void Kommentarcut(Bildrec* bild) {
    if (!FelddaIn(bild)) return;
    Prvzeroscrap();
    PrvTXNCut(bild->Bildinfotxnobjekt);
    Kommentargeaendert(bild);
}

void Kommentarcopy(Bildrec* bild) {
    if (!FelddaIn(bild)) return;
    Prvzeroscrap();
    PrvTXNCopy(bild->Bildinfotxnobjekt);
    // Copying alters nothing in the field, so the image is not marked as changed, unlike in the
    // other three commands.
    Datenauslesen(bild);
}

void Kommentarpaste(Bildrec* bild) {
    if (!FelddaIn(bild)) return;
    PrvTXNPaste(bild->Bildinfotxnobjekt);
    Kommentargeaendert(bild);
}

void Kommentarclear(Bildrec* bild) {
    if (!FelddaIn(bild)) return;
    PrvTXNClear(bild->Bildinfotxnobjekt);
    Kommentargeaendert(bild);
}

void Copyexiftoscrap(Bildrec* bild) {
    if (!bild) return;
    // Each line has the name, a tab, then the colon and the value, without padding.
    Handle h = Getexiftexthdl(bild->Exifdaten, false, true);
    if (!h) return;
    Textaufscrap('TEXT', HandletextIn(h));
    DisposeHandle(h);
}

void Copyexiftooltoscrap(Bildrec* bild) {
    if (!bild) return;
    // The listing page may not have been opened yet, so the listing is fetched here if needed.
    Listingholen(bild);
    if (!bild->Metadatenlisting || GetHandleSize(bild->Metadatenlisting) <= 0) return;
    // The listing as 'utf8' and, for every other program, as plain text:
    // Unicode 'utxt' (every character survives) and Mac Roman 'TEXT'.
    Textaufscrap('utf8', HandletextIn(bild->Metadatenlisting));
    const std::string utf8 = Alsutf8In(HandletextIn(bild->Metadatenlisting));
    const std::u16string u16 = pv::text::Utf8ToUtf16(utf8);
    // Added to the clipboard that Textaufscrap has just cleared; the size is in bytes, two per
    // unit.
    Prvputscrap(SInt32(u16.size() * 2), 'utxt', u16.data());
    // Mac Roman cannot hold every character, which is why the Unicode form is offered too.
    const std::string roman = pv::text::Utf8ToMacRoman(utf8);
    Prvputscrap(SInt32(roman.size()), 'TEXT', roman.data());
}

void Copyrgbcolorashtml(Bildrec*, const RGBColor& farbe) {
    Str255 s;
    Rgbtohtml(farbe, s);
    Textaufscrap('TEXT', s.str());
}

void Copycurrentcolorashtml(Bildrec* bild) {
    // Takes the image's foreground colour as the current one.
    if (bild) Copyrgbcolorashtml(bild, bild->Vordergrundfarbe);
}
