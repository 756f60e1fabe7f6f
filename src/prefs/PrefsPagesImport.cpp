// The raster opening, import engine and outside converter pages of the preferences dialog.
#include <algorithm>

#include "prefs/PrefsPageGroups.h"

namespace pv::prefs {
namespace {

using namespace rows;

// A radio group of items item..last holding the position of the button on.
constexpr PageRow ImportRadio(SInt16 item, SInt16 last, const char* key, double def, UInt8 flags = 0) {
    return PageRow{item, last, PageControl::Radio, PageStore::Record, key, 0, kNoMin, kNoMax, 1, 0, def, flags};
}
// A decimal field with two decimals (no limits).
constexpr PageRow ImportReal(SInt16 item, const char* key, double def) {
    return PageRow{item, 0, PageControl::Real, PageStore::Record, key, 0, kNoMin, kNoMax, 1, 2, def, 0};
}
// A long preference string edited as it is typed (its default is the page's
// string default; Revert leaves it).
constexpr PageRow ImportPath(SInt16 item, SInt32 string) {
    return PageRow{item, 0, PageControl::Text, PageStore::LongString, nullptr, string, kNoMin, kNoMax, 1, 0, 0,
                   kRowNoDefault | kRowNoRevert};
}

// ---- Page 28: GIF.
constexpr PageRow kImportPage28[] = {
    Check(1, "open gif check for gifisagif", 0),
    Check(2, "open gif enlarge frames", 1),
};

// ---- Page 30: FLH animations and BioRad files.
constexpr PageRow kImportPage30[] = {
    ImportRadio(2, 4, "open flh encoding", 0),
    ImportRadio(6, 7, "open biorad method", 0),
};

// The method is one of two; a stored value outside them becomes the nearer.
void ImportPage30Settle(const PageContext&) {
    Live().Openbioradmethod = std::clamp<SInt32>(Live().Openbioradmethod, 0, 1);
}

// ---- Page 32: TIFF.
constexpr PageRow kImportPage32[] = {
    Check(1, "open tiff ignore interpretation", 0, kRowToggles | kRowInert),
    Check(2, "open tiff show unknown tags", 0),
    Check(4, "open tiff number format", 1, kRowToggles | kRowInert),
    ImportRadio(5, 6, "open tiff autoscale", 1, kRowLastState),
    Check(7, "open tiff check premultiplied", 1),
};

// ---- Page 33: layered documents.
constexpr PageRow kImportPage33[] = {
    ImportRadio(1, 4, "open psd import", 3),
};

// ---- Page 42: EXIF data met while opening.
constexpr PageRow kImportPage42[] = {
    Check(1, "open exif overwrite jpeg", 1),         Check(2, "open copy exif", 0),
    Check(3, "open exif scan colormode", 1),         Check(4, "open exif scan thumbnail", 1),
    Check(5, "open rotate upon exif", 1),            Check(6, "open exif use first orientation tag", 1),
};

// ---- Page 44: DICOM.
constexpr PageRow kImportPage44[] = {
    ImportRadio(1, 2, "open dicom use minmax", 0, kRowLastState),
};

// ---- Page 46: multipage files and icons.
constexpr PageRow kImportPage46[] = {
    ImportRadio(1, 5, "open tiff multipage kind", 0),
    Number(6, "open multipage page", 1, 512, 1),
    Check(7, "open ico best by default", 1),
};

// ---- Page 50: 16-bit BMP.
constexpr PageRow kImportPage50[] = {
    ImportRadio(2, 4, "open bmp 1516 bit", 0),
};

// ---- Page 56: XMP.
constexpr PageRow kImportPage56[] = {
    Check(1, "open xmp", 1),
};

// ---- Page 58: general opening options. Items 2 to 4 and 8 would hold flags
// that nothing outside the dialog reads; they stay hidden.
constexpr PageRow kImportPage58[] = {
    Hidden(2),
    Hidden(3),
    Hidden(4),
    Check(5, "open scale non-squeare pixels", 0),
    Check(6, "open always 72 ppi", 0),
    Hidden(8),
    Check(9, "open profile merge", 0),
    Check(10, "open remove transparency", 0),
    Check(11, "open change file type", 0),
    Check(12, "open movie correct type", 0),
};

// ---- Page 63: DeltaVision.
constexpr PageRow kImportPage63[] = {
    Check(1, "open deltavision minmax", 1),
};

// ---- Page 68: YUV.
constexpr PageRow kImportPage68[] = {
    ImportRadio(1, 2, "open yuv conversion", 0),
    Check(3, "open yuv ask", 1),
};

// ---- Page 38: Windows metafiles.
constexpr PageRow kImportPage38[] = {
    Check(1, "open wmf ignore bw", 1),
    Check(2, "open wmf use window org", 0),
};

// ---- Page 40: the movie importer.
constexpr PageRow kImportPage40[] = {
    Check(1, "open use quicktime importer", 1),
    Check(2, "open limit quicktime width", 1, kRowToggles | kRowInert),
    ImportRadio(4, 6, "open quicktime resolution kind", 0, kRowInert),
    Number(7, "open quicktime import resolution", kNoMin, kNoMax, 300, kRowInert),
};

// ---- Page 45: PDF pages. The dither setting has no control; the page's
// defaults set it.
constexpr PageRow kImportPage45[] = {
    Number(2, "open pdf resolution", 72, 4800, 72),
    ImportRadio(5, 7, "open pdf depth", 2),
    Check(8, "open pdf show dialog", 1),
    PageRow{0, 0, PageControl::Nothing, PageStore::Record, "open pdf dither", 0, kNoMin, kNoMax, 1, 0, 1, 0},
};

// ---- Page 49: camera raw. Items 10 to 12 would hold flags that nothing
// outside the dialog reads; they stay hidden.
constexpr PageRow kImportPage49[] = {
    ImportReal(6, "open photoraw brightness", 1.0),
    ImportReal(7, "open photoraw red scale", 1.0),
    ImportReal(8, "open photoraw blue scale", 1.0),
    Hidden(10),
    Hidden(11),
    Hidden(12),
    Popup(13, "open photoraw use fast interpolation", 0),
    Check(14, "open photoraw autowhite", 0),
    Check(15, "open photoraw rescale to exif", 0),
    Check(16, "browser use dcraw", 0, kRowToggles | kRowInert),
    Check(17, "open photoraw apply camera white", 0),
    Check(18, "open photoraw half resolution", 0),
    Check(19, "open photoraw dont show dialog", 0),
    Check(20, "open photoraw raw as four colors", 0),
    Check(21, "open photoraw clip colors", 1),
    Check(22, "open photoraw use camera rgb", 0),
    Check(23, "open photoraw use toolbox", 1),
};

// ---- Page 54: the outside converters' folders, kept as typed (each is put
// in front of its tool's name), and the rendering density. Revert leaves the
// page alone.
constexpr PageRow kImportPage54[] = {
    ImportPath(1, 55),
    ImportPath(3, 61),
    Number(7, "open imagemagick density", kNoMin, kNoMax, 72, kRowNoRevert | kRowInert),
};

// ---- Page 60: MrSID (only its settings; the page is not offered).
constexpr PageRow kImportPage60[] = {
    Check(1, "open mrsid show dialog", 1, kRowToggles | kRowInert),
    Check(2, "open mrsid reduce", 0),
};

constexpr PageTable kImportTables[] = {
    {28, 0, kImportPage28},
    {30, 0, kImportPage30, ImportPage30Settle},
    {32, 0, kImportPage32},
    {33, 0, kImportPage33},
    {42, 0, kImportPage42},
    {44, 0, kImportPage44},
    {46, 6, kImportPage46},
    {50, 0, kImportPage50},
    {56, 0, kImportPage56},
    {58, 0, kImportPage58},
    {63, 0, kImportPage63},
    {68, 0, kImportPage68},
    {38, 0, kImportPage38},
    {40, 7, kImportPage40},
    {45, 2, kImportPage45},
    {49, 0, kImportPage49},
    {54, 1, kImportPage54},
    {60, 0, kImportPage60},
};

}  // namespace

std::span<const PageTable> ImportPages() { return kImportTables; }

}  // namespace pv::prefs
