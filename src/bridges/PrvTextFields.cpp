/*
 * Wraps the TXN text engine in routines that take a text object and do nothing, or report an empty
 * result, when it is nil. The three creators go through NewObject and then style the still empty
 * text with the attribute setters, so a field starts out in its own size. Text goes in and out as
 * UTF-16 through temporary buffers that are freed here. The only state kept between calls is the
 * background record. The engine has to be started before a field is made, and a field ends with
 * PrvTXNDeleteObject, which also clears the caller's variable.
 */
#include "bridges/PrvTextFields.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bridges/PrvNames.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Scrap.h"

namespace {

// Every attribute change covers the whole text.
constexpr TXNOffset kWholeStart = kTXNStartOffset;
constexpr TXNOffset kWholeEnd = kTXNEndOffset;

// One background record serves every field: the engine copies it.
TXNBackground g_background;

// Sends one attribute for the whole text. size must be the byte size of the value behind data; the
// setters below pass the address of their own parameter, so the pointer is good only during this
// call.
void SetAttribute(TXNObject object, TXNTypeRunAttributes tag, const void* data, ByteCount size) {
    const TXNTypeAttributes attribute{tag, size, data};
    TXNSetTypeAttributes(object, 1, &attribute, kWholeStart, kWholeEnd);
}

// A new Unicode object in the window with font substitution on; object and
// frame id stay nil and 0 when it cannot be made.
bool NewObject(TXNObject& object, TXNFrameID& frameID, WindowRef window, const Rect& frameRect, const Rect& destRect,
               TXNFrameOptions options) {
    object = nullptr;
    frameID = 0;
    // The engine fills these locals first. The caller's variables get them only at the end, once
    // font substitution and wrapping are set up.
    TXNObject made = nullptr;
    TXNFrameID id = 0;
    if (TXNNewObject(nullptr, window, &frameRect, options, kTXNTextEditStyleFrameType, kTXNUnicodeTextFile,
                     kTXNSystemDefaultEncoding, &made, &id, nullptr) != noErr)
        return false;
    const TXNControlTag tag = kTXNUseFontSubstitution;
    // A value of 1 switches the control on. The false in the next call keeps the object's other
    // controls as they are instead of resetting them.
    const TXNControlData on{1};
    TXNSetTXNObjectControls(made, false, 1, &tag, &on);
    // The view is read back because the engine may have made it narrower than the frame to fit a
    // scroll bar.
    Rect view{};
    TXNGetViewRect(made, &view);
    // Wrapping rectangle in the order top, left, bottom, right. With a frame ending at 200 and a
    // view ending at 185, a dest.right of 200 becomes 185, while a dest.right of 1000 stays,
    // because text wider than the frame was asked for.
    TXNLongRect dest{destRect.top, destRect.left, destRect.bottom, destRect.right};
    // Text never wraps under the field's own scroll bar.
    if (dest.right > view.right && dest.right <= frameRect.right) dest.right = view.right;
    // An empty or inverted rectangle is not sent, so the engine keeps its own. The nullptr leaves
    // the view rectangle alone.
    if (dest.right > dest.left) TXNSetRectBounds(made, nullptr, &dest, false);
    object = made;
    frameID = id;
    return true;
}

}  // namespace

// ---- Engine ------------------------------------------------------------------

void PrvInitTextension() {
    TXNMacOSPreferredFontDescription defaults;
    defaults.fontID = 1;
    // Fixed is a 16.16 number: 12 << 16 is 786432, which stands for 12.0 points.
    defaults.pointSize = 12 << 16;
    defaults.encoding = 0;
    defaults.fontStyle = 255;
    if (TXNInitTextension(&defaults, 1, 0) != noErr) std::exit(EXIT_FAILURE);
}

void PrvTerminateTextension() { TXNTerminateTextension(); }

// ---- Creation ------------------------------------------------------------------

void PrvTXNNewScrollingObject(TXNObject& object, TXNFrameID& frameID, WindowRef window, const Rect& frameRect,
                              const Rect& destRect, SInt16 size, SInt16 font, Boolean readOnly) {
    TXNFrameOptions options = kTXNWantVScrollBarMask;
    if (readOnly) options |= kTXNReadOnlyMask;
    if (!NewObject(object, frameID, window, frameRect, destRect, options)) return;
    // Whole points become 16.16 Fixed: 9 gives 589824. Size and font are set while the text is
    // still empty.
    PrvTXNSetSize(object, Fixed(size) << 16);
    PrvTXNSetFont(object, font);
}

// Made with no frame options, so there is neither a scroll bar nor a line limit. Size, font, style
// and text colour are attributes of the text, while the background belongs to the object and takes
// its own call.
void PrvTXNNewStyledObject(TXNObject& object, TXNFrameID& frameID, WindowRef window, const Rect& frameRect,
                           const Rect& destRect, SInt16 size, SInt16 font, Style style, const RGBColor& textColor,
                           const RGBColor& backgroundColor) {
    if (!NewObject(object, frameID, window, frameRect, destRect, 0)) return;
    PrvTXNSetSize(object, Fixed(size) << 16);
    PrvTXNSetFont(object, font);
    PrvTXNSetStyle(object, style);
    PrvTXNSetColor(object, textColor);
    PrvTXNSetBackgroundColor(object, backgroundColor);
}

// Only the size is set here; font, style and colours stay as the engine gives them.
void PrvTXNNewEditField(TXNObject& object, TXNFrameID& frameID, WindowRef window, const Rect& frameRect,
                        const Rect& destRect, SInt16 size, Boolean singleLine) {
    // Copies, because the caller's rectangles are const and may have to grow.
    Rect frame = frameRect, dest = destRect;
    if (singleLine) {
        InsetRect(&frame, -1, -1);
        InsetRect(&dest, -1, -1);
    }
    const TXNFrameOptions options = singleLine ? TXNFrameOptions(kTXNSingleLineOnlyMask) : TXNFrameOptions(0);
    if (!NewObject(object, frameID, window, frame, dest, options)) return;
    PrvTXNSetSize(object, Fixed(size) << 16);
}

// ---- Whole-text attributes -------------------------------------------------------

void PrvTXNSetSize(TXNObject object, Fixed size) {
    if (object) SetAttribute(object, kTXNQDFontSizeAttribute, &size, sizeof size);
}

void PrvTXNSetFont(TXNObject object, SInt16 font) {
    if (object) SetAttribute(object, kTXNQDFontFamilyIDAttribute, &font, sizeof font);
}

void PrvTXNSetStyle(TXNObject object, Style style) {
    if (object) SetAttribute(object, kTXNQDFontStyleAttribute, &style, sizeof style);
}

void PrvTXNSetColor(TXNObject object, const RGBColor& color) {
    if (object) SetAttribute(object, kTXNQDFontColorAttribute, &color, sizeof color);
}

void PrvTXNSetBackgroundColor(TXNObject object, const RGBColor& color) {
    if (!object) return;
    // The shared record is filled right before each use, so what an earlier field left in it has
    // no effect.
    g_background.bgType = kTXNBackgroundTypeRGB;
    g_background.color = color;
    TXNSetBackground(object, &g_background);
}

// ---- Text ------------------------------------------------------------------------

void PrvTXNSetText(TXNObject object, TXNFrameID, const UInt8* bytes, SInt32 byteCount, CFStringRef string) {
    // A given string wins over bytes and stays the caller's. made holds only a string created
    // here, and that is the one released at the end.
    if (!object) return;
    CFStringRef made = nullptr;
    if (!string) {
        if (!bytes) return;
        // Bytes as PrvTXNGetText gives them back: the system encoding, or
        // UTF-8 for a text the system encoding cannot hold.
        const std::string utf8 = PrvPStringTextToUTF8(
            std::string_view(reinterpret_cast<const char*>(bytes), std::size_t(std::max<SInt32>(0, byteCount))));
        // The last argument says that the bytes carry no byte order mark. When the string cannot
        // be made, the field keeps its old text.
        made = CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(utf8.data()),
                                       CFIndex(utf8.size()), kCFStringEncodingUTF8, false);
        if (!made) return;
        string = made;
    }
    // The length counts UTF-16 units, two bytes each: 5 units need a 10-byte buffer, and a
    // character outside the basic plane counts as 2 units. Without a buffer the text stays as it
    // was, but made is still released below.
    const CFIndex length = CFStringGetLength(string);
    if (Ptr buffer = NewPtr(Size(length) * Size(sizeof(UniChar)))) {
        CFStringGetCharacters(string, CFRangeMake(0, length), reinterpret_cast<UniChar*>(buffer));
        TXNSetData(object, kTXNUnicodeTextData, buffer, ByteCount(length) * sizeof(UniChar), kWholeStart, kWholeEnd);
        DisposePtr(buffer);
        // The selection is set after the replacement, so that no offset of the old text survives.
        TXNSetSelection(object, 0, 0);
        TXNShowSelection(object, false);
    }
    if (made) CFRelease(made);
}

void PrvTXNGetText(TXNObject object, TXNFrameID, Str255& text, CFStringRef* string) {
    // Both results are emptied before anything can fail, so each early return leaves them empty
    // and nil.
    text.clear();
    if (string) *string = nullptr;
    if (!object) return;
    Handle data = nullptr;
    if (TXNGetDataEncoded(object, kWholeStart, TXNOffset(std::min<ByteCount>(TXNDataSize(object), kWholeEnd)), &data,
                          kTXNUnicodeTextData) != noErr ||
        !data)
        return;
    // The handle's size is in bytes: 10 bytes are 5 UTF-16 units.
    const CFIndex count = CFIndex(GetHandleSize(data) / Size(sizeof(UniChar)));
    CFStringRef made = CFStringCreateWithCharacters(kCFAllocatorDefault, reinterpret_cast<const UniChar*>(*data), count);
    // The string has its own copy of the characters by now, so the handle can go before the check
    // below.
    DisposeHandle(data);
    if (!made) return;
    PrvCFStringToPString(made, text, CFStringGetSystemEncoding());
    // Here ownership is settled: the caller gets the string if it asked for it, otherwise it is
    // released.
    if (string)
        *string = made;
    else
        CFRelease(made);
}

// ---- Selection, focus, bounds, drawing, events -------------------------------------

void PrvTXNSetSelection(TXNObject object, TXNFrameID, UInt32 start, UInt32 end) {
    if (object) TXNSetSelection(object, start, end);
}

void PrvTXNSelectAll(TXNObject object, TXNFrameID) {
    if (object) TXNSelectAll(object);
}

void PrvTXNActivate(TXNObject object, TXNFrameID frameID) {
    // The frame is activated first and then given the keyboard focus, which its scroll bars
    // follow.
    if (!object) return;
    TXNActivate(object, frameID, kScrollBarsSyncWithFocus);
    TXNFocus(object, true);
}

void PrvTXNSetBounds(TXNObject object, TXNFrameID, const Rect& rect) {
    if (!object) return;
    // The same rectangle serves as view and as wrapping area, so the text wraps at the field's new
    // edges.
    const TXNLongRect dest{rect.top, rect.left, rect.bottom, rect.right};
    TXNSetRectBounds(object, &rect, &dest, true);
}

void PrvTXNGetViewRect(TXNObject object, TXNFrameID, Rect& rect) {
    rect = Rect{};
    if (object) TXNGetViewRect(object, &rect);
}

void PrvTXNDraw(TXNObject object, TXNFrameID) {
    if (object) TXNDraw(object, nullptr);
}

void PrvTXNIdle(TXNObject object) {
    if (object) TXNIdle(object);
}

void PrvTXNClick(TXNObject object, TXNFrameID, const EventRecord& event) {
    if (object) TXNClick(object, &event);
}

void PrvTXNKeyDown(TXNObject object, TXNFrameID, const EventRecord& event) {
    if (object) TXNKeyDown(object, &event);
}

// Takes the address of the variable so that it can be set to nil; a second call then does nothing.
void PrvTXNDeleteObject(TXNObject* object) {
    if (!object || !*object) return;
    TXNDeleteObject(*object);
    *object = nullptr;
}

// ---- Queries and the scrap -------------------------------------------------------------

SInt32 PrvTXNExists(TXNObject object) { return object ? 1 : 0; }

SInt32 PrvTXNHasSelection(TXNObject object) { return object && !TXNIsSelectionEmpty(object) ? 1 : 0; }

// The system scrap is emptied first, the engine copies to its own private scrap, and the last call
// publishes that for other programs. Converting before copying would publish the former content.
void PrvTXNCopy(TXNObject object) {
    if (!object) return;
    ClearCurrentScrap();
    TXNCopy(object);
    TXNConvertToPublicScrap();
}

// The same order as in PrvTXNCopy; the selected text also leaves the field.
void PrvTXNCut(TXNObject object) {
    if (!object) return;
    ClearCurrentScrap();
    TXNCut(object);
    TXNConvertToPublicScrap();
}

OSStatus PrvTXNPaste(TXNObject object) {
    if (!object) return 0;
    // The system scrap is taken over first, so that text copied in another program is what gets
    // pasted.
    TXNConvertFromPublicScrap();
    return TXNPaste(object);
}

// Deletes the selection without touching the scrap, unlike PrvTXNCut.
OSStatus PrvTXNClear(TXNObject object) {
    if (!object) return 0;
    return TXNClear(object);
}
