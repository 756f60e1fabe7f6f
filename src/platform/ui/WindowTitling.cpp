// Unicode window titles and the modified mark, kept beside the window server's
// own window data and dropped when a window is disposed.
#include "platform/ui/WindowTitling.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/CarbonEvents.h"
#include "platform/ui/detail/WindowServer.h"

namespace {

// The Roman title serves to detect later changes: once SetWTitle has stored other bytes, the
// comparison in CopyWindowTitleAsCFString fails and the Unicode title is passed over.
struct TitleState {
    std::vector<UniChar> unicodeTitle;  // the title as set through a string
    std::string romanTitle;             // the Mac Roman title it was shown as
    bool hasUnicodeTitle = false;
    bool modified = false;
};

std::unordered_map<WindowRef, TitleState>& States() {
    static std::unordered_map<WindowRef, TitleState> states;
    return states;
}

void ForgetWindow(WindowRef window) { States().erase(window); }

// Returns the window's record, creating it if need be. The dispose hook is installed ahead of the
// first record, so no record can exist without it. Pure queries search the table themselves and so
// create nothing.
TitleState& StateOf(WindowRef window) {
    static bool hooked = false;
    if (!hooked) {
        pv::ui::detail::AddWindowDisposeHook(&ForgetWindow);
        hooked = true;
    }
    return States()[window];
}

std::string CurrentRomanTitle(WindowRef window) {
    Str255 title;
    GetWTitle(window, title);
    return title.str();
}

// Mac Roman form of the title, one character at a time, '?' for characters
// Mac Roman lacks; cut at 255 bytes.
Str255 RomanForm(const std::vector<UniChar>& units) {
    Str255 out;
    for (std::size_t i = 0; i < units.size() && out.length() < 255; ++i) {
        std::size_t n = 1;
        // A high surrogate is taken together with the unit after it, so that a character outside
        // the basic plane shows as one '?' and not two. One at the very end stands alone.
        if (units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size()) n = 2;
        CFStringRef one = CFStringCreateWithCharacters(nullptr, &units[i], CFIndex(n));
        Str255 piece;
        // The buffer size counts the length byte: 255 characters and 1.
        if (!one || !CFStringGetPascalString(one, piece, 256, kCFStringEncodingMacRoman) || piece.empty())
            piece.assign("?");
        if (one) CFRelease(one);
        out.append(piece.view());
        // The loop's own step passes the first unit; this passes the second half of a pair.
        i += n - 1;
    }
    return out;
}

}  // namespace

OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title) {
    if (!IsValidWindowPtr(window)) return errInvalidWindowRef;
    if (!title) return paramErr;
    const CFIndex length = CFStringGetLength(title);
    // Sized beforehand, as CFStringGetCharacters writes into the buffer without growing it.
    std::vector<UniChar> units(static_cast<std::size_t>(length));
    if (length > 0) CFStringGetCharacters(title, CFRange{0, length}, units.data());
    const Str255 roman = RomanForm(units);
    // The Roman form must be made before the units are moved into the record, and stored before it
    // is read back below.
    SetWTitle(window, roman);
    TitleState& state = StateOf(window);
    state.unicodeTitle = std::move(units);
    // Read back from the window server and not taken from the local copy, so that the later
    // comparison sets like against like.
    state.romanTitle = CurrentRomanTitle(window);
    state.hasUnicodeTitle = true;
    return noErr;
}

OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* outTitle) {
    if (!outTitle) return paramErr;
    *outTitle = nullptr;
    if (!IsValidWindowPtr(window)) return errInvalidWindowRef;
    const std::string roman = CurrentRomanTitle(window);
    auto found = States().find(window);
    // The Unicode title counts only while the window still carries the Roman title stored along
    // with it. Otherwise the string is built from the Mac Roman bytes.
    if (found != States().end() && found->second.hasUnicodeTitle && found->second.romanTitle == roman) {
        const auto& units = found->second.unicodeTitle;
        *outTitle = CFStringCreateWithCharacters(nullptr, units.data(), CFIndex(units.size()));
    } else {
        *outTitle = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(roman.data()), CFIndex(roman.size()),
                                            kCFStringEncodingMacRoman, false);
    }
    return *outTitle ? OSStatus(noErr) : OSStatus(memFullErr);
}

OSStatus SetWindowModified(WindowRef window, Boolean modified) {
    if (!IsValidWindowPtr(window)) return errInvalidWindowRef;
    bool& mark = StateOf(window).modified;
    // Setting the same state again causes no redraw.
    if (mark != bool(modified)) {
        mark = modified;
        pv::ui::detail::ScreenDirtyWindow(window);  // the close box shows the mark
    }
    return noErr;
}

Boolean IsWindowModified(WindowRef window) {
    if (!IsValidWindowPtr(window)) return false;
    // Searched without StateOf, so that asking about a window does not create a record; no record
    // means not modified.
    auto found = States().find(window);
    return found != States().end() && found->second.modified;
}
