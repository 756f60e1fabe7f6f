/*
 * Builds the text shown over a slide and draws it together with the rating stars. Diashowinfotext
 * joins the file's name or path, already UTF-8, with a suffix that is collected in Mac Roman and
 * converted only when complete. Diashowdateinameausgeben sets the font, has that text drawn and
 * then plots the stars. The routines read G_slideshowsettingsptr without a check, so it must be
 * set, and they draw into whichever port the caller has made current.
 */
#include "slideshow/SlideInfoLine.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "bridges/PosixPath.h"
#include "bridges/PrvControls.h"
#include "bridges/PrvFiles.h"
#include "foundation/Alerts.h"
#include "foundation/Messages.h"
#include "platform/corefoundation/CFBase.h"
#include "platform/corefoundation/CFString.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Icons.h"
#include "records/SlideshowSettings.h"

namespace {

constexpr OSType kStandbild = FourCC("    ");
constexpr SInt16 kAnimationstext = 100;  // program string: the note of an animated image
constexpr SInt16 kSternicon = 225;
constexpr SInt16 kSterngroesse = 12;

// A name or path that cannot be read comes back empty, and Diashowinfotext then gives no text at
// all, not even the number or the zoom.
std::string Haupttext(const FSSpec& datei) {
    if (G_slideshowsettingsptr->Vollerpfad != 0) {
        char pfad[kPosixPathBufferSize] = {};
        if (FSSpecToPOSIXPath(datei, pfad) != noErr) return {};
        return pfad;
    }
    HFSUniStr255 name;
    SInt32 vorhanden = 0;
    if (PrvGetLongName(datei, name, vorhanden, nullptr) != noErr || vorhanden != 1 || name.length == 0) return {};
    return pv::text::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(name.unicode), name.length));
}

// The Mac Roman suffix, at most 255 characters.
std::string Zusatz(const FSSpec& datei, SInt32 nummer, SInt32 anzahl, OSType art, bool nummerzeigen, double zoom) {
    std::string zusatz;
    if (art != kStandbild) {
        Str255 text;
        Stringholen(kAnimationstext, text);
        zusatz += " (" + std::string(text.view()) + ")";
    }
    if (nummerzeigen) zusatz += " (" + std::to_string(nummer) + "/" + std::to_string(anzahl) + ")";
    if (zoom != 0 && G_slideshowsettingsptr->Zoomanzeigen != 0)
        zusatz += " " + std::to_string(std::lround(zoom)) + "%";
    FInfo info;
    if (FSpGetFInfo(&datei, &info) == noErr) {
        // The label number sits in bits 1 to 3 of the Finder flags: 0x000C gives 12 >> 1 = 6. A
        // result of 0 means no label.
        const SInt16 label = SInt16((info.fdFlags >> 1) & 7);
        RGBColor farbe;
        Str255 labelname;
        if (label != 0 && PrvGetLabelColor(label, &farbe, labelname) == noErr)
            zusatz += " + " + std::string(labelname.view());
    }
    // Mac Roman uses one byte for each character, so this cut cannot split one. After the
    // conversion to UTF-8 it could.
    if (zusatz.size() > 255) zusatz.resize(255);
    return zusatz;
}

void Textzeichnen(const std::string& text, const Rect& rect) {
    CFStringRef zeichen = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
    if (!zeichen) return;
    const Slideshowsettingsrec& s = *G_slideshowsettingsptr;
    Rect box = rect;
    OffsetRect(&box, 1, 2);
    // The box goes in by address; the erasing, the shadow and the text all use it as it stands
    // after this call.
    PrvMeasureCFString(zeichen, &box);
    if (s.Textloeschen != 0) EraseRect(&box);
    // The shadow is the same text one pixel to the right and down with the two colours swapped. It
    // comes first so that the text lies over it.
    if (s.Schatten != 0) {
        Rect schatten = box;
        OffsetRect(&schatten, 1, 1);
        RGBForeColor(&s.Hintergrundfarbe);
        RGBBackColor(&s.Textfarbe);
        PrvDrawCFStringTruncated(zeichen, &schatten, 0);
    }
    RGBForeColor(&s.Textfarbe);
    RGBBackColor(&s.Hintergrundfarbe);
    PrvDrawCFStringTruncated(zeichen, &box, 0);
    CFRelease(zeichen);
}

}  // namespace

std::string Diashowinfotext(const FSSpec& datei, SInt32 nummer, SInt32 anzahl, OSType art, bool nummerzeigen,
                            double zoom) {
    const std::string haupt = Haupttext(datei);
    if (haupt.empty()) return {};
    return haupt + pv::text::MacRomanToUtf8(Zusatz(datei, nummer, anzahl, art, nummerzeigen, zoom));
}

void Diashowdateinameausgeben(const Rect& rect, const FSSpec& datei, SInt32 nummer, SInt32 anzahl, OSType art,
                              SInt32, bool nummerzeigen, double zoom, bool, SInt32 bewertung) {
    const Slideshowsettingsrec& s = *G_slideshowsettingsptr;
    TextFont(SInt16(s.Schriftart));
    TextSize(SInt16(s.Schriftgroesse));
    const std::string text = Diashowinfotext(datei, nummer, anzahl, art, nummerzeigen, zoom);
    if (!text.empty()) Textzeichnen(text, rect);
    ForeColor(blackColor);
    BackColor(whiteColor);
    if (bewertung <= 0) return;
    CIconHandle stern = GetCIcon(kSternicon);
    if (!stern) {
        Diagnosezeileausgeben("GetCIcon failed");
        return;
    }
    // At most as many stars as the rectangle is wide.
    const SInt32 platz = std::max<SInt32>(1, (rect.right - rect.left) / kSterngroesse);
    const SInt32 anzahlsterne = std::min<SInt32>(bewertung, platz);
    for (SInt32 i = 0; i < anzahlsterne; ++i) {
        // Stars run leftwards from the right edge, 12 pixels apart: with rect.right at 500 the
        // first starts at 480 and the second at 468.
        const SInt16 links = SInt16(rect.right - 20 - i * kSterngroesse);
        Rect r{SInt16(rect.top + 4), links, SInt16(rect.top + 4 + kSterngroesse), SInt16(links + kSterngroesse)};
        PlotCIcon(&r, stern);
    }
    DisposeCIcon(stern);
}
