// Cursor shapes, the cancel poll of long loops, the double-click and
// space-bar tests and small black-and-white icons.
#include "foundation/Utilities.h"

#include <chrono>
#include <thread>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvImageFiles.h"
#include "foundation/UpdateEvents.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Events.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"

namespace {

constexpr ResType kDigitGlyphType = FourCC("ZAHL");
constexpr SInt16 kDigitGlyphID = 128;
constexpr UInt8 kSpaceKeyCode = 49;

// Re-reads the tick count after each 2 ms sleep, so the processor stays free and the wait ends
// within a few milliseconds of the target tick.
void WaitTicks(UInt32 ticks) {
    const UInt32 end = TickCount() + ticks;
    while (TickCount() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// The function-local static is the one slot for the hook: SetDoppelklickwarter writes through the
// returned reference and Doppelklick reads it.
pv::foundation::detail::Doppelklickwarter& Warter() {
    static pv::foundation::detail::Doppelklickwarter waiter = nullptr;
    return waiter;
}

// The pointer test lets a cursor be set while no parameter record exists; that counts as not
// right-handed.
bool RightHandMode() { return G_origingParameterPtr && G_origingParameterPtr->Editrighthandmode == 1; }

}  // namespace

namespace pv::foundation::detail {

// A setting of 0 waits 1 tick, 30 waits 30 and 90 waits 60, about one second.
UInt32 Doppelklickwartezeit(UInt32 dblTime) { return dblTime < 1 ? 1 : dblTime > 60 ? 60 : dblTime; }

void SetDoppelklickwarter(Doppelklickwarter waiter) { Warter() = waiter; }

// The number 47 puts 7 at column 11, 4 at column 7 and 0 at column 3: leading zeros are drawn, and
// 1234 shows as 234.
void Zahlstempeln(SInt16 image[16], const UInt8* glyphs, std::size_t glyphBytes, SInt32 number) {
    if (!image) return;
    SInt32 rest = number < 0 ? -number : number;
    for (int k = 0; k < 3; ++k) {
        const int digit = int(rest % 10);
        rest /= 10;
        const std::size_t at = std::size_t(digit) * 2;
        // The two bytes are joined high byte first. Missing glyphs or data too short for this
        // digit give 0, which blanks the cell instead of reading past the end.
        const UInt16 glyph = glyphs && at + 1 < glyphBytes ? UInt16((glyphs[at] << 8) | glyphs[at + 1]) : 0;
        const int left = 11 - 4 * k;
        for (int i = 0; i < 15; ++i) {
            // The glyph bits run row by row: i = 7 is tested with bit 7 and lands in row 4, column
            // left + 1, the middle of the cell.
            const int row = 2 + i / 3;
            const int column = left + i % 3;
            const UInt16 bit = UInt16(0x8000u >> column);
            UInt16 word = UInt16(image[row]);
            // Clear bits are written too, since the image may still carry the digits of an earlier
            // number.
            if (glyph & (1u << (14 - i)))
                word = UInt16(word | bit);
            else
                word = UInt16(word & ~bit);
            image[row] = SInt16(word);
        }
    }
}

}  // namespace pv::foundation::detail

void Mausformsetzen(SInt16 shape) {
    // Makes repeated calls with the same shape cheap, but a cursor changed by other means is not
    // noticed here.
    if (shape == G_mausform) return;
    // The large cursor belongs to G_largecursorrec and is given back at every change of shape,
    // even from one large shape to the other; the nil keeps it from being released twice.
    if (G_largecursorrec.cursor) {
        PrvReleaseImageCursor(static_cast<PrvImageCursorRef>(G_largecursorrec.cursor));
        G_largecursorrec.cursor = nullptr;
    }
    // Noted before the cursor is found, so a shape whose resource is missing is not looked up
    // again until another shape has been set.
    G_mausform = shape;

    if (shape == kMausformGross1 || shape == kMausformGross2) {
        PrvImageCursorRef cursor = PrvNewImageCursor(G_largecursorrec.image, G_largecursorrec.hotx, G_largecursorrec.hoty);
        G_largecursorrec.cursor = cursor;
        if (cursor) PrvSetImageCursor(cursor);
        return;
    }
    if (shape == kMausformPfeil) {
        SetThemeCursor(kThemeArrowCursor);
        return;
    }
    if (shape == kMausformUhr) {
        if (CursHandle watch = GetCursor(watchCursor))
            SetCursor(*watch);
        else
            SetThemeCursor(kThemeWatchCursor);
        return;
    }
    // Colour goes first: the black-and-white resource, the right-hand swap and the number stamping
    // are reached only when no 'crsr' has this id.
    if (CCrsrHandle colour = GetCCursor(shape)) {
        SetCCursor(colour);  // the Cursor Manager keeps its own copy
        DisposeCCursor(colour);
        return;
    }
    // Shape and resource id part here: 194 loads cursor 182, while shape itself is kept for the
    // number, 194 - 182 = 12, stamped as 012.
    SInt16 id = shape;
    if (shape == 134 && RightHandMode())
        id = kMausformRechtshand;
    else if (shape > 181)
        id = kMausformZahlBasis;
    CursHandle cursor = GetCursor(id);
    if (!cursor) return;
    if (shape > 181) {
        // The number goes into the resource's image in memory only; the
        // resource is never written back.
        if (Handle glyphs = GetResource(kDigitGlyphType, kDigitGlyphID)) {
            // Both handles are dereferenced to raw pointers, which hold because the stamping
            // allocates nothing; the glyphs may be released only afterwards.
            pv::foundation::detail::Zahlstempeln((**cursor).data, reinterpret_cast<const UInt8*>(*glyphs),
                                                 std::size_t(GetHandleSize(glyphs)), SInt32(shape) - 182);
            ReleaseResource(glyphs);
        }
    }
    SetCursor(*cursor);
}

void Initutilities() {
    // No shape equals -1, so the arrow, shape 0, gets past the early return in Mausformsetzen.
    G_mausform = -1;
    Mausformsetzen(kMausformPfeil);
}

// The mask leaves mouse and update events in the queue for the main loop. One event is taken per
// call and a later key overwrites cancel, so a loop has to test cancel after each call.
void Schleifchenpunkt(Boolean& cancel) {
    EventRecord event;
    if (!GetNextEvent(keyDownMask | autoKeyMask | highLevelEventMask, &event)) return;
    if (event.what == keyDown || event.what == autoKey) {
        const unsigned char ch = static_cast<unsigned char>(event.message & charCodeMask);
        // The period counts only with the command key; character 27, Escape, counts with or
        // without it.
        cancel = (ch == '.' && (event.modifiers & cmdKey) != 0) || ch == 27;
    } else if (event.what == kHighLevelEvent) {
        HighLevelEventAusfuehren(&event);
    }
}

Boolean Doppelklick(WindowRef window, const Rect& area) {
    // The whole interval passes before the queue is looked at, so an early second click does not
    // shorten the wait.
    const UInt32 ticks = pv::foundation::detail::Doppelklickwartezeit(GetDblTime());
    if (Warter())
        Warter()(ticks);
    else
        WaitTicks(ticks);
    EventRecord event;
    // Only looks at the click; it is removed further down, once its place has been accepted.
    if (!EventAvail(mDownMask, &event)) return false;
    if (window) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        // GlobalToLocal works in the current port, so the window's port is set for the conversion
        // and the caller's is restored before either return.
        SetPortWindowPort(window);
        Point where = event.where;
        GlobalToLocal(&where);
        SetPort(saved);
        if (!PtInRect(where, &area)) return false;
    }
    // Takes the accepted click out of the queue, or it would be handled again as a click of its
    // own.
    GetNextEvent(mDownMask, &event);
    return true;
}

Boolean Spacekeydown() {
    KeyMap keys;
    GetKeys(keys);
    const auto* bytes = reinterpret_cast<const UInt8*>(keys);
    // The key map has one bit per key, lowest bit first: key 49 is byte 6, bit 1.
    return (bytes[kSpaceKeyCode >> 3] >> (kSpaceKeyCode & 7)) & 1;
}

// The icon's bits are expanded into a 32-bit offscreen image, which CopyBits then scales to rect.
void PlotSICN(SInt16 id, const Rect& rect) {
    Handle icon = GetResource(FourCC("SICN"), id);
    if (!icon) return;
    // One icon is 16 rows of 2 bytes; a shorter resource draws nothing and further icons in it are
    // ignored.
    if (GetHandleSize(icon) >= 32) {
        GWorldPtr buffer = nullptr;
        if (PrvNewGWorld(&buffer, 16, 16, 32, nullptr) == noErr && buffer) {
            PrvLockGWorld(buffer);
            auto* base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(buffer));
            const SInt32 rowBytes = PrvGetRowBytes(buffer);
            const auto* bits = reinterpret_cast<const UInt8*>(*icon);
            for (int v = 0; v < 16; ++v)
                for (int h = 0; h < 16; ++h) {
                    // The highest bit is the leftmost pixel: v = 3, h = 10 tests byte 7 with mask
                    // 0x20.
                    const bool set = (bits[v * 2 + h / 8] & (0x80 >> (h & 7))) != 0;
                    // Steps by the buffer's own row length, which may be more than the 64 bytes of
                    // 16 pixels.
                    UInt8* p = base + std::size_t(v) * std::size_t(rowBytes) + std::size_t(h) * 4;
                    p[0] = 0;
                    p[1] = p[2] = p[3] = set ? 0x00 : 0xFF;
                }
            Rect bounds;
            PrvGetGWorldBounds(buffer, &bounds);
            GrafPtr port = nullptr;
            GetPort(&port);
            if (port)
                CopyBits(GetPortBitMapForCopyBits(buffer), GetPortBitMapForCopyBits(port), &bounds, &rect, srcCopy,
                         nullptr);
            // The buffer stays locked until the copy is done, because base points into its pixels.
            PrvUnlockGWorld(buffer);
            PrvDisposeGWorld(&buffer);
        }
    }
    ReleaseResource(icon);
}
