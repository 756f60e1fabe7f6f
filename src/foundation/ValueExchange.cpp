/*
 * Decodes picture frames and swaps or orders values in place without keeping state; a frame is
 * zeroed before the picture is checked, so a refused one still yields a defined rectangle.
 */
#include "foundation/ValueExchange.h"

#include <utility>

#include "platform/memory/MacMemory.h"

void Pvgetpictureframe(Handle picture, Rect& rect) {
    rect = Rect{};
    if (!picture || !*picture || GetHandleSize(picture) < 10) return;
    const auto* p = reinterpret_cast<const UInt8*>(*picture);
    // High byte first; the cast to short keeps the sign, so 0xFF 0xF6 gives -10.
    auto wort = [p](int at) { return short(UInt16(p[at] << 8 | p[at + 1])); };
    rect.top = wort(2);
    rect.left = wort(4);
    rect.bottom = wort(6);
    rect.right = wort(8);
}

void Swapint(SInt16& a, SInt16& b) { std::swap(a, b); }
void Swaplongint(SInt32& a, SInt32& b) { std::swap(a, b); }
void Swaprgb(RGBColor& a, RGBColor& b) { std::swap(a, b); }

void Rechtecktesten(Rect& rect) {
    if (rect.left > rect.right) std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
}
