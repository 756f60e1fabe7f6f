#include "prefs/PageDefaults.h"

#include <algorithm>
#include <iterator>

#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "platform/files/AppleDouble.h"
#include "prefs/Prefs.h"
#include "prefs/PreferencesDialog.h"
#include "prefs/PrefsPages.h"
#include "prefs/PrefsTable.h"
#include "prefs/SettingsRecords.h"

namespace pv::prefs {
namespace {

// The extensions of files that folder views and slideshows pass over.
constexpr const char* kSkippedExtensions =
    "THM TXT HTM HTML EXE DLL P C PAS CC ASM COM SYS LST DOC XLS PST OST INI PPT INF SIT ZIP TAR MIM GZIP ARJ MDX MSH "
    "RTF WEBLOC TEXTCLIPPING";

// A long preference string that a page gives a default: a text, or (with
// no text) a program string.
struct PageString {
    SInt16 page;
    SInt16 slot;
    const char* text;
    SInt16 programString;
};

constexpr PageString kPageStrings[] = {
    {3, 47, "PDF PSD", 0},
    {17, 60, kSkippedExtensions, 0},
    {22, 40, nullptr, 868},
    {26, 20, "", 0},
    {34, 27, kSkippedExtensions, 0},
    {34, 62, "", 0},
    {54, 55, "/usr/bin/", 0},
    {54, 61, "/usr/bin/", 0},
    {59, 59, nullptr, 1012},
    {66, 72, "0.1 0.5 1.0 2.0 3.0 4.0 5.0 6.0", 0},
    {67, 26, kSkippedExtensions, 0},
};

// The sixteen colours of Lotus pictures, 8 bits a component.
constexpr UInt8 kLotusColours[16][3] = {
    {0, 0, 0},       {0, 0, 255},     {0, 255, 0},     {0, 255, 255},   {255, 0, 0},     {255, 0, 255},
    {68, 0, 0},      {255, 255, 255}, {119, 119, 119}, {119, 119, 255}, {119, 255, 119}, {119, 255, 255},
    {255, 119, 119}, {255, 119, 255}, {255, 255, 0},   {255, 255, 255},
};

// The line widths of the eight HP-GL pens, in millimetres.
constexpr double kPenWidths[8] = {0.25, 0.35, 0.5, 0.7, 1.0, 1.2, 1.2, 1.2};

// The defaults of the slideshow settings record: page, byte offset, value
// (32-bit words, little-endian as the record is stored).
struct ShowDefault {
    SInt16 page;
    SInt16 offset;
    SInt32 value;
};
constexpr ShowDefault kShowDefaults[] = {
    {15, 0, 1},    {15, 4, 1},     {15, 8, 1},    {15, 12, 0},   {15, 16, 150}, {15, 20, 0},  {15, 24, 0},
    {15, 28, 1},   {15, 32, 1},    {15, 36, 0},   {15, 40, 1},   {15, 44, 1},   {15, 48, 1},  {15, 52, 10},
    {15, 56, 1},   {15, 60, 0},    {15, 64, 1},   {15, 68, 1},   {15, 72, 1},   {15, 76, 0},  {15, 80, 1},
    {15, 84, 0},   {35, 88, 1},    {35, 92, 0},   {35, 96, 1000}, {35, 100, 0}, {35, 104, 11}, {35, 108, 30},
    {35, 112, 80}, {35, 116, 0},   {35, 120, 0},  {35, 124, 0},  {16, 128, 0},  {16, 132, 0}, {16, 136, 0},
    {16, 140, 50}, {16, 144, 0},   {16, 148, 12}, {16, 152, 0},  {16, 156, 0},  {16, 160, 1}, {16, 164, 0},
    {15, 184, 1},  {16, 188, 0},   {16, 196, 0},  {16, 200, 0},  {15, 204, 2},  {67, 208, 0}, {67, 212, 0},
    {15, 216, 1},  {15, 220, 0},   {15, 224, 0},  {16, 228, 0},
};
// Page 16's colours: the background black, the text white.

// Defaults that are not a plain number of one field.
void ApplyComputedDefaults(Parameterrec& rec, SInt16 page) {
    switch (page) {
        case 6: {
            Hpglsettings& h = rec.Openhpglrec;
            for (int p = 0; p < 8; ++p) {
                h.pens[p].width = kPenWidths[p];
                h.pens[p].colour = RGBColor{0, 0, 0};
            }
            h.scale = 0.25;
            h.resolution = 102;
            h.font = InternalFontNumber(0);
            h.value = 1.0;
            h.defaultSwitch = 0;
            constexpr SInt32 corners[4] = {0, 0, 9640, 7120};
            std::copy(std::begin(corners), std::end(corners), h.defaultParameters);
            return;
        }
        case 8:
            for (int n = 0; n < 16; ++n)
                Rgb8bitsetzen(rec.Openlotuscolorarray[n], kLotusColours[n][0], kLotusColours[n][1],
                              kLotusColours[n][2]);
            return;
        case 13: rec.Savecreator = pv::files::kApplicationSignature; return;
        // The selection outline flag of page 14 has no stored key.
        case 14: rec.Markierungsrahmen = 1; return;
        case 17: {
            // The catalog margins are given in the unit of the number format.
            const bool metric = rec.Metricnumbers != 0;
            rec.Catalogmarginleft = metric ? 2.5 : 0.9;
            rec.Catalogmargintop = rec.Catalogmarginright = rec.Catalogmarginbottom = metric ? 2.0 : 0.8;
            return;
        }
        case 20:
            rec.Defaultlistfontstandard = InternalFontNumber(1);
            rec.Defaultlistfontsmall = InternalFontNumber(0);
            // While the preferences are locked the menus stay short.
            rec.Showallmenuitems = rec.Showsavecommand = Vorlocked() ? 0 : 1;
            return;
        case 21: rec.Iptcseparator = ';'; return;
        case 27: rec.Browserthumbfont = InternalFontNumber(0); return;
        case 57:
            std::fill(std::begin(rec.Browsericonlist), std::end(rec.Browsericonlist), 0);
            for (SInt32 code = 0; code < 8; ++code) rec.Browsericonlist[code] = code;
            return;
        default: return;
    }
}

}  // namespace

void ApplyPageSlideshowDefaults(Slideshowsettingsrec& show, SInt16 page) {
    for (const ShowDefault& d : kShowDefaults) {
        if (d.page != page) continue;
        Slideshowsettingswertsetzen(show, d.offset, d.value);
    }
    if (page == 16) {
        show.Hintergrundfarbe = RGBColor{0, 0, 0};
        show.Textfarbe = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    }
}

void ApplyPageDefaults(Parameterrec& rec, SInt16 page) {
    if (const PageTable* table = FindPageTable(page)) ApplyTableDefaults(*table, rec, nullptr);
    const auto rows = KeyTable();
    for (const PageDefault& d : PageDefaults()) {
        if (d.page != page || d.number < 1 || std::size_t(d.number) > rows.size()) continue;
        SetFieldNumber(rec, rows[std::size_t(d.number) - 1], d.value);
    }
    ApplyComputedDefaults(rec, page);
}

void ApplyPageStringDefaults(Prefstrrec& strings, SInt16 page) {
    for (const PageString& s : kPageStrings) {
        if (s.page != page) continue;
        if (s.text) strings.str[s.slot].assign(s.text);
        else Stringholen(s.programString, strings.str[s.slot]);
    }
}

}  // namespace pv::prefs

void Standardwerte(SInt16 page) {
    pv::prefs::ApplyPageDefaults(*G_origingParameterPtr, page);
    if (const pv::prefs::PageTable* table = pv::prefs::FindPageTable(page))
        pv::prefs::ApplyTableDefaults(*table, *G_origingParameterPtr, G_slideshowsettingsptr);
    pv::prefs::ApplyPageSlideshowDefaults(*G_slideshowsettingsptr, page);
    if (G_prefstrptr) pv::prefs::ApplyPageStringDefaults(*G_prefstrptr, page);
}
