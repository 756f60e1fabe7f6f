// Properties of windows for scripts: the property table (size, depth,
// resolution, display, colours, palette, colour space, gamma, pages, save
// settings, alpha, transparency, file, ...) and the comment, IPTC,
// selection, item-list and drop-list properties.
#pragma once

#include <string>

#include "platform/MacTypes.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/MacWindows.h"

// A property of a window into `result`; codes not in the table answer -1708.
OSErr GetWindowProperty(DescType property, WindowRef window, AEDesc* result);
// Sets a property from `value`; `resample` is true from set data, false from
// make. Codes not in the table and those that cannot be set answer -10003.
OSErr SetWindowProperty(DescType property, WindowRef window, const AEDesc* value, bool resample);

// The resolution of the window's image: with `calc` resampled keeping the
// printed size, else only stored. Also the own-suite 'reso' command.
SInt16 PasSetWindowResolution(WindowRef window, SInt32 horizontal, SInt32 vertical, bool calc);
// Scales the window's image to a width and height.
SInt16 AScaleToSize(WindowRef window, SInt32 width, SInt32 height);

// ---- The accessors of the table. Each finds the image of the window; a
// window that holds no image answers -1728 (errAENoSuchObject) and nothing
// changes, unless said otherwise.
OSErr PasGetWindowWidth(WindowRef window, SInt32& width);
OSErr PasGetWindowHeight(WindowRef window, SInt32& height);
OSErr PasGetWindowBitDepth(WindowRef window, SInt32& depth);
// The display factors times 1000 (rounded) and the display offsets.
OSErr PasGetWindowDisplayValues(WindowRef window, SInt32& factorX, SInt32& factorY, SInt32& offsetX, SInt32& offsetY);
// Stores factor / 1000 (each above 0) and the offsets, clamps the offsets to
// the zoomed image and invalidates the window.
OSErr PasSetWindowDisplayValues(WindowRef window, SInt32 factorX, SInt32 factorY, SInt32 offsetX, SInt32 offsetY);
// The resolutions rounded to the nearest integer.
OSErr PasGetWindowResolution(WindowRef window, SInt32& horizontal, SInt32& vertical);
OSErr PasSetWindowSize(WindowRef window, SInt32 width, SInt32 height);
// The name of the window as property 'pnam' answers it: the file's long name
// (UTF-8) or the FSSpec's name for an image with a file, else
// the window title.
OSErr PasGetWindowTitle(WindowRef window, AEDesc* result);
// Stores the name (cut to 63 bytes) as the name of the image's FSSpec
// and clears the Unicode name; false for a window without image.
bool PasSetNewWindowName(WindowRef window, const Str255& name);
// Foreground (`background` false) or background colour.
OSErr PasGetWindowColor(WindowRef window, bool background, RGBColor& colour);
// At the indexed depths the colour must be in the palette: else -1 with the
// text "no such rgb record exits in the color table of the image".
OSErr PasSetWindowColor(WindowRef window, bool background, const RGBColor& colour);
// A list of 2^depth 'cRGB' items; above 8 bits 1, "image has no color table".
OSErr PasGetColorTable(WindowRef window, AEDesc* result);
OSErr PasSetColorTable(WindowRef window, const AEDesc* list);
// 'pic1' bitmap, 'pic2' indexed colour, 'pic3' greyscale, 'pic4' direct colour.
OSErr PasGetColorSpace(WindowRef window, OSType& space);
OSErr PasSetColorSpace(WindowRef window, OSType space);
// The stored gamma in hundredths; the setter applies a gamma change of
// `hundredths` / 100 (-1.5 to 1.5) and stores the new gamma.
OSErr PasGetGammaValue(WindowRef window, SInt32& hundredths);
OSErr PasSetGammaValue(WindowRef window, SInt32 hundredths);
// False and nothing changed for a window without image (no error).
OSErr PasGetModified(WindowRef window, bool& modified);
OSErr PasSetModified(WindowRef window, bool modified);
// Pages counted from 1. Setting a page outside 1..count records "page is out
// of current page range" and answers -10007 (errAEIndexTooLarge).
OSErr PasGetCurrentPage(WindowRef window, SInt32& page);
OSErr PasSetCurrentPage(WindowRef window, SInt32 page);
OSErr PasGetTotalPages(WindowRef window, SInt32& pages);
// True when the window holds an image (the value is read or set only then).
bool PasGetJPEGQuality(WindowRef window, SInt32& quality);
bool PasSetJPEGQuality(WindowRef window, SInt32 quality);
bool PasGetJPEGLibrary(WindowRef window, bool& ownLibrary);
bool PasSetJPEGLibrary(WindowRef window, bool ownLibrary);
bool PasGetJPEGProgressive(WindowRef window, bool& progressive);
bool PasSetJPEGProgressive(WindowRef window, bool progressive);
// The five TIFF settings of the preferences, for any window.
struct PasTIFFSettings {
    SInt32 method = 0;       // "save tiff method" - 1
    SInt32 byteOrder = 0;    // 1 when "save tiff endianess" is 0
    SInt32 photometric = 0;  // "save tiff photometric"
    SInt32 fillOrder = 0;    // 1 when "open fill order" is 0
    bool striping = false;   // "save tiff use striping"
};
void PasGetTIFFSettings(WindowRef window, PasTIFFSettings& settings);
void PasSetTIFFSettings(WindowRef window, const PasTIFFSettings& settings);
OSErr PasGetAlphaChannel(WindowRef window, bool& present);
OSErr PasSetAlphaChannel(WindowRef window, bool present);
// The colour-mode code minus 1 (0 bitmap ... 4 CMYK).
OSErr PasGetColorMode(WindowRef window, SInt32& mode);
OSErr PasSetColorMode(WindowRef window, SInt32 mode);
OSErr PasGetTransparency(WindowRef window, bool& on);
OSErr PasSetTransparency(WindowRef window, bool on);
// -1728 also while transparency is off.
OSErr PasGetTransparentColor(WindowRef window, RGBColor& colour);
OSErr PasSetTransparentColor(WindowRef window, const RGBColor& colour);
// The time code (`userBits` false) or the user bits of a motion-picture frame.
OSErr PasGetTimeCode(WindowRef window, bool userBits, Str255& text);
// -1728 and "no valid file" for an image without file.
OSErr PasGetWindowFSSpec(WindowRef window, FSSpec& spec);

// ---- Comment, IPTC, selection, item list and drop list.
OSErr PasGetComment(WindowRef window, AEDesc* result);
OSErr PasSetComment(WindowRef window, const AEDesc* value);
OSErr PasGetIPTC(WindowRef window, DescType property, AEDesc* result);
OSErr PasSetIPTC(WindowRef window, DescType property, const AEDesc* value);
OSErr PasGetSelection(WindowRef window, AEDesc* result);
OSErr PasSetSelection(WindowRef window, const Rect& rect);
OSErr PasSetBrowserSelection(WindowRef window, const AEDesc* name);
OSErr PasGetItemlist(WindowRef window, AEDesc* result);
OSErr PasGetDroplist(WindowRef window, AEDesc* result);

// The whole text of a descriptor as UTF-8 (coerced to 'utf8' when it has
// another type) into a new pointer block that replaces the one in `block`
// (disposed). A text longer than `cap` bytes answers -1700 and leaves the
// block as it was, as does a value that cannot be coerced.
OSErr PasDescToUTF8Ptr(const AEDesc* value, Ptr& block, Size cap);

// The explicit limits of the texts and lists scripts set.
inline constexpr Size kScriptCommentCap = 1 << 20;      // a comment: 1 MiB
inline constexpr Size kScriptIptcTextCap = 32767;       // the longest value of an IPTC dataset
inline constexpr SInt32 kScriptIptcListCap = 2000;      // list items of a keyword list
