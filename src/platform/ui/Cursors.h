// Cursor Manager stand-in (Inside Macintosh: Imaging With QuickDraw, chapter
// "Cursor Utilities"): black-and-white cursors ('CURS'), colour cursors
// ('crsr'), the theme cursors, hiding and showing, and cursors made from an
// image (the large tool cursors).
//
// The window server keeps one current cursor. The headless back end does not
// draw it on the screen (screen captures never show a cursor); a display back
// end reads it through pv::ui::CurrentCursor() and shows it. Tests read the
// same query to see what the application set. The cursor state belongs to
// the main thread, as the rest of the window server does.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct CGImage;

using Bits16 = SInt16[16];

// A black-and-white cursor, as stored in a 'CURS' resource (68 bytes, big-endian):
// 16 rows of image bits, 16 rows of mask bits (bit 15 of a row is its left
// pixel) and the hot spot (v, h).
struct Cursor {
    Bits16 data = {};
    Bits16 mask = {};
    Point hotSpot;
};
using CursPtr = Cursor*;
using CursHandle = CursPtr*;
constexpr Size kCursorResourceBytes = 68;

// A colour cursor made from a 'crsr' resource. crsrMap describes the colour
// image as it is kept here: 32-bit pixels (alpha, red, green, blue; alpha 0xFF
// where the mask is set) in crsrData, 16 x 16, 64 bytes a row. crsr1Data and
// crsrMask are the black-and-white image and mask the resource carries.
struct CCrsr {
    SInt16 crsrType = 0;  // 0x8001 for colour cursors
    PixMapHandle crsrMap = nullptr;
    Handle crsrData = nullptr;
    Handle crsrXData = nullptr;
    SInt16 crsrXValid = 0;
    Handle crsrXHandle = nullptr;
    Bits16 crsr1Data = {};
    Bits16 crsrMask = {};
    Point crsrHotSpot;
    SInt32 crsrXTable = 0;
    SInt32 crsrID = 0;  // the resource id it came from
};
using CCrsrPtr = CCrsr*;
using CCrsrHandle = CCrsrPtr*;

// The classic cursor resource ids of the system file.
enum : SInt16 { iBeamCursor = 1, crossCursor = 2, plusCursor = 3, watchCursor = 4 };

using ThemeCursor = UInt32;
enum : ThemeCursor {
    kThemeArrowCursor = 0,
    kThemeCopyArrowCursor = 1,
    kThemeAliasArrowCursor = 2,
    kThemeContextualMenuArrowCursor = 3,
    kThemeIBeamCursor = 4,
    kThemeCrossCursor = 5,
    kThemePlusCursor = 6,
    kThemeWatchCursor = 7,
    kThemeClosedHandCursor = 8,
    kThemeOpenHandCursor = 9,
    kThemePointingHandCursor = 10,
    kThemeCountingUpHandCursor = 11,
    kThemeCountingDownHandCursor = 12,
    kThemeCountingUpAndDownHandCursor = 13,
    kThemeSpinningCursor = 14,
    kThemeResizeLeftCursor = 15,
    kThemeResizeRightCursor = 16,
    kThemeResizeLeftRightCursor = 17,
    kThemeNotAllowedCursor = 18,
    kThemeResizeUpCursor = 19,
    kThemeResizeDownCursor = 20,
    kThemeResizeUpDownCursor = 21,
    kThemePoofCursor = 22,
};
// Status of SetThemeCursor for a cursor number it does not know.
enum : OSStatus { themeBadCursorIndexErr = -30565 };

// ---- Black-and-white cursors
// The arrow, the cursor shown and the hide level reset to 0 (visible).
void InitCursor();
// Makes a copy of the cursor current (a nil cursor is ignored).
void SetCursor(const Cursor* crsr);
// The 'CURS' resource of that id (searched through the resource chain); nil
// with ResError when missing, nil too when it is shorter than 68 bytes. The
// handle is the resource's own: on first use its stored (big-endian) bytes
// are turned in place into the record in host order (the handle then holds
// one byte more, which marks it as done), so changing the record's bits
// changes the resource in memory until it is released.
CursHandle GetCursor(SInt16 cursorID);

// ---- Colour cursors
// Reads the 'crsr' resource; nil when it is missing, damaged (everything is
// checked against the resource's size) or memory runs out.
CCrsrHandle GetCCursor(SInt16 crsrID);
void SetCCursor(CCrsrHandle cCrsr);
void DisposeCCursor(CCrsrHandle cCrsr);

// ---- Theme cursors
OSStatus SetThemeCursor(ThemeCursor inCursor);
OSStatus SetAnimatedThemeCursor(ThemeCursor inCursor, UInt32 inAnimationStep);

// ---- Visibility. Calls nest: each HideCursor needs a ShowCursor.
void HideCursor();
void ShowCursor();
// Hides the cursor until the mouse moves.
void ObscureCursor();

// The standard arrow as a black-and-white cursor (hot spot at its tip).
Cursor* GetQDGlobalsArrow(Cursor* arrow);

namespace pv::ui {

// A cursor made from an image (any size) with a hot spot in image pixels.
// Reference counted: the creator holds one reference, the current cursor
// holds another while it is set.
struct ImageCursor;
ImageCursor* NewImageCursor(CGImage* image, double hotX, double hotY);
void SetImageCursor(ImageCursor* cursor);
void RetainImageCursor(ImageCursor* cursor);
void ReleaseImageCursor(ImageCursor* cursor);

// What the current cursor is, for the display back end and for tests.
enum class CursorKind {
    theme,       // a theme cursor (InitCursor sets kThemeArrowCursor)
    blackWhite,  // SetCursor
    colour,      // SetCCursor
    image,       // SetImageCursor
};
struct CursorInfo {
    CursorKind kind = CursorKind::theme;
    ThemeCursor theme = kThemeArrowCursor;  // kind theme
    UInt32 animationStep = 0;               // kind theme
    // The resource id the cursor came from: a 'CURS' handle of GetCursor passed
    // to SetCursor, or the id of a colour cursor. -1 when unknown (a cursor
    // record of the application's own, a theme or an image cursor).
    SInt32 resourceID = -1;
    // Black-and-white image and mask (bit 15 is the left pixel); for colour
    // cursors the resource's black-and-white image, for theme and image
    // cursors all zero.
    UInt16 data[16] = {};
    UInt16 mask[16] = {};
    Point hotSpot;
    bool hasColour = false;
    UInt32 colour[16][16] = {};  // kind colour: 0xAARRGGBB of each pixel
    const CGImage* image = nullptr;  // kind image
    double imageHotX = 0, imageHotY = 0;
    SInt32 hideLevel = 0;  // > 0 while hidden
    bool obscured = false;
    // How many times a cursor was set (any of the Set… calls and
    // InitCursor) since the start or the last ResetCursors.
    UInt32 setCount = 0;
};
CursorInfo CurrentCursor();

namespace detail {
// Back to the arrow, visible, set count 0; releases a current image cursor.
void ResetCursors();
}  // namespace detail

}  // namespace pv::ui
