// Multilingual text objects: editable or read-only Unicode text areas inside
// a window (the stand-in for the system's styled-text engine). An object holds
// UTF-16 text in one font, size, face and colour, on an optional background
// colour; it wraps its lines at the width of its destination rectangle (or
// keeps one line), shows the part that its view rectangle and scroll offset
// select, keeps a selection or caret that blinks while the object has the
// focus, takes clicks and keys, and moves text through its own scrap and the
// system scrap ('utxt' and 'TEXT'). Line ends are CR (13); LF and U+2028 also
// end a line. Characters are drawn through QuickDraw, so those outside Mac
// Roman appear as '?' on the screen; the text itself keeps them.
// Every object lives from TXNNewObject to TXNDeleteObject; calls with a
// reference that is not a live object do nothing (or answer paramErr).
#pragma once

#include <cstddef>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"

struct OpaqueTXNObject;
using TXNObject = OpaqueTXNObject*;
using TXNFrameID = UInt32;
using TXNOffset = UInt32;
using TXNFrameOptions = UInt32;
using TXNFrameType = UInt32;
using TXNFileType = OSType;
using TXNDataType = OSType;
using TXNPermanentTextEncodingType = UInt32;
using TXNControlTag = FourCharCode;
using TXNTypeRunAttributes = FourCharCode;
using TXNInitOptions = UInt32;
using TXNObjectRefcon = void*;
using TXNScrollBarState = UInt32;
using TXNBackgroundType = UInt32;
using ByteCount = std::size_t;

inline constexpr TXNOffset kTXNStartOffset = 0;
inline constexpr TXNOffset kTXNEndOffset = 0x7FFFFFFF;

enum : TXNFrameType { kTXNTextEditStyleFrameType = 1 };
enum : TXNDataType { kTXNTextData = FourCC("TEXT"), kTXNUnicodeTextData = FourCC("utxt") };
enum : TXNFileType { kTXNTextFile = FourCC("TEXT"), kTXNUnicodeTextFile = FourCC("utxt") };
enum : TXNPermanentTextEncodingType { kTXNSystemDefaultEncoding = 0, kTXNMacOSEncoding = 1, kTXNUnicodeEncoding = 2 };

// Frame options of TXNNewObject.
enum : TXNFrameOptions {
    kTXNWantVScrollBarMask = 1u << 0,   // a vertical scroll bar at the right edge of the frame
    kTXNReadOnlyMask = 1u << 1,         // text can be selected and copied, not changed by the user
    kTXNSingleLineOnlyMask = 1u << 2,   // one line that scrolls sideways; Return is not inserted
    kTXNNoSelectionMask = 1u << 3,      // no caret and no selection are shown
};

// Scroll bars of TXNActivate.
enum : TXNScrollBarState { kScrollBarsAlwaysActive = 1, kScrollBarsSyncWithFocus = 2 };

// Object controls of TXNSetTXNObjectControls.
enum : TXNControlTag {
    kTXNUseFontSubstitution = FourCC("fSub"),  // 1: draw characters a font lacks with another font
    kTXNIOPrivilegesTag = FourCC("iopv"),      // 1: read only, 0: read and write
};
struct TXNControlData {
    UInt32 uValue = 0;
};

// Attributes of TXNSetTypeAttributes with the size of their data.
enum : TXNTypeRunAttributes {
    kTXNQDFontSizeAttribute = FourCC("size"),      // Fixed (16.16 points), 4 bytes
    kTXNQDFontFamilyIDAttribute = FourCC("font"),  // SInt16 font family, 2 bytes
    kTXNQDFontStyleAttribute = FourCC("face"),     // Style byte, 1 byte
    kTXNQDFontColorAttribute = FourCC("klor"),     // RGBColor, 6 bytes
};
struct TXNTypeAttributes {
    TXNTypeRunAttributes tag = 0;
    ByteCount size = 0;
    const void* data = nullptr;  // `size` bytes of the attribute's value
};

enum : TXNBackgroundType { kTXNBackgroundTypeRGB = 1 };
struct TXNBackground {
    TXNBackgroundType bgType = kTXNBackgroundTypeRGB;
    RGBColor color{};
};

// The default font of objects, given at start-up.
struct TXNMacOSPreferredFontDescription {
    UInt32 fontID = 0;
    Fixed pointSize = 12 << 16;
    UInt32 encoding = 0;
    Style fontStyle = normal;
};

struct TXNLongRect {
    SInt32 top = 0;
    SInt32 left = 0;
    SInt32 bottom = 0;
    SInt32 right = 0;
};

enum : OSStatus {
    kTXNInvalidFrameIDErr = -22002,
    kTXNAttributeTagInvalidForRunErr = -22009,
    kTXNDataTypeNotAllowedErr = -22015,
    kTXNNotStartedErr = -22030,  // an object was asked for before TXNInitTextension
};

// ---- Engine
// Starts the engine with the default font (count 0 or a nil list: the
// application font at 12 points). paramErr for a nil list with a count.
OSStatus TXNInitTextension(const TXNMacOSPreferredFontDescription* defaults, ItemCount count, TXNInitOptions options);
// Ends the engine; objects still alive are deleted.
void TXNTerminateTextension();

// ---- Objects
// A new object in the window: frame is its frame (view) rectangle in the
// window's local coordinates, which also becomes the destination rectangle.
// Reading from a file is not offered (a non-nil file: paramErr). The text
// is empty, the caret at 0. kTXNNotStartedErr before TXNInitTextension,
// errInvalidWindowRef for a window that is not open, paramErr for missing
// outputs, an empty frame or another frame type.
OSStatus TXNNewObject(const FSSpec* file, WindowRef window, const Rect* frame, TXNFrameOptions options,
                      TXNFrameType frameType, TXNFileType fileType, TXNPermanentTextEncodingType encoding,
                      TXNObject* outObject, TXNFrameID* outFrameID, TXNObjectRefcon refcon);
void TXNDeleteObject(TXNObject object);
OSStatus TXNSetTXNObjectControls(TXNObject object, Boolean clearAll, ItemCount count, const TXNControlTag tags[],
                                 const TXNControlData data[]);

// ---- Style: the object has one style for its whole text, so only the
// whole range (kTXNStartOffset to kTXNEndOffset, or to the end of the data)
// can be given; another range answers paramErr. An unknown tag or a wrong
// data size answers kTXNAttributeTagInvalidForRunErr (the other attributes
// are still set).
OSStatus TXNSetTypeAttributes(TXNObject object, ItemCount count, const TXNTypeAttributes attributes[],
                              TXNOffset start, TXNOffset end);
// The object copies the record.
OSStatus TXNSetBackground(TXNObject object, const TXNBackground* background);

// ---- Text. Offsets count UTF-16 units; kTXNEndOffset (or any offset past
// the end) means the end.
// Replaces start..end with the data: 'utxt' is UTF-16 in the host's byte
// order (an odd byte count: paramErr), 'TEXT' is Mac Roman. The selection
// becomes a caret after the inserted text.
OSStatus TXNSetData(TXNObject object, TXNDataType type, const void* data, ByteCount size, TXNOffset start,
                    TXNOffset end);
// A new handle with start..end as 'utxt' (UTF-16) or 'TEXT' (Mac Roman, '?'
// for characters it lacks); the caller disposes it. *data is nil on failure.
OSStatus TXNGetDataEncoded(TXNObject object, TXNOffset start, TXNOffset end, Handle* data, TXNDataType encoding);
// The size of the text in bytes of UTF-16.
ByteCount TXNDataSize(TXNObject object);

// ---- Selection and scrolling
OSStatus TXNSetSelection(TXNObject object, TXNOffset start, TXNOffset end);
void TXNGetSelection(TXNObject object, TXNOffset* start, TXNOffset* end);
void TXNSelectAll(TXNObject object);
Boolean TXNIsSelectionEmpty(TXNObject object);
// Scrolls so that the start (or end) of the selection is visible.
void TXNShowSelection(TXNObject object, Boolean showEnd);
// Scrolls the text by the pixels given (positive: towards the end), limited
// to the text; on return the deltas say how far it really moved. Either
// pointer may be nil.
OSStatus TXNScroll(TXNObject object, SInt32* vDelta, SInt32* hDelta);

// ---- Frame
OSStatus TXNActivate(TXNObject object, TXNFrameID frameID, TXNScrollBarState state);
void TXNFocus(TXNObject object, Boolean becomingFocused);
// Sets the view rectangle (the visible part; the frame then is that plus the
// scroll bar) and the destination rectangle (the wrapping width; nil keeps
// it) and redraws when update is set.
void TXNSetRectBounds(TXNObject object, const Rect* viewRect, const TXNLongRect* destRect, Boolean update);
OSStatus TXNGetViewRect(TXNObject object, Rect* viewRect);

// ---- Drawing and events
// Draws into drawPort, or the object's window when nil.
void TXNDraw(TXNObject object, CGrafPtr drawPort);
// Blinks the caret of a focused object.
void TXNIdle(TXNObject object);
// A mouse-down (global point): places the caret, shift extends, a second
// click within the double-click time selects the word; a click in the
// scroll bar scrolls by a page. Follows the queued mouse input to the mouse-up.
void TXNClick(TXNObject object, const EventRecord* event);
// A key-down or auto-key: characters are inserted (Mac Roman of the event),
// Delete and forward delete remove, the arrows move the caret (shift
// extends), Return inserts a line end unless the object has one line only.
// A read-only object only moves its caret.
void TXNKeyDown(TXNObject object, const EventRecord* event);

// ---- Scrap
OSStatus TXNCut(TXNObject object);
OSStatus TXNCopy(TXNObject object);
OSStatus TXNPaste(TXNObject object);
OSStatus TXNClear(TXNObject object);
// The engine's scrap to the system scrap ('utxt' and 'TEXT'), and back.
OSStatus TXNConvertToPublicScrap();
OSStatus TXNConvertFromPublicScrap();

namespace pv::ui::detail {
// Objects alive now (tests check for leaks with it).
std::size_t LiveTextObjects();
bool IsTextObject(TXNObject object);
// Pixels scrolled vertically (and horizontally for one-line objects).
SInt32 TextObjectScrollV(TXNObject object);
SInt32 TextObjectScrollH(TXNObject object);
bool TextObjectFocused(TXNObject object);
bool TextObjectReadOnly(TXNObject object);
bool TextObjectFontSubstitution(TXNObject object);
// The text offset under the global point (as a click there places the
// caret); false when the point lies outside the view.
bool TextObjectOffsetAt(TXNObject object, Point global, TXNOffset& offset);
// The frame (view plus scroll bar) in the window's local coordinates.
Rect TextObjectFrame(TXNObject object);
TXNLongRect TextObjectDestination(TXNObject object);
// The style of the whole text and the background (hasBackground false: none).
struct TextObjectStyle {
    short font = 0;
    Fixed size = 0;
    Style face = normal;
    RGBColor color{};
    bool hasBackground = false;
    RGBColor background{};
};
TextObjectStyle TextObjectStyleOf(TXNObject object);
// Whether the engine runs.
bool TextEngineStarted();
}  // namespace pv::ui::detail
