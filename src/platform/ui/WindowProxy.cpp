/*
 * Keeps a table from window to document and builds the title's path menu from it.
 * SetWindowProxyFSSpec fills the table, and the reading calls look a window up through ProxyOf
 * after checking that it is valid. For a click, IsWindowPathSelectClick decides whether it asks
 * for the menu; WindowPathSelect then turns the stored spec into a path, splits it into names and
 * tracks them as a popup menu.
 */
#include "platform/ui/WindowProxy.h"

#include <map>
#include <string>
#include <vector>

#include "platform/corefoundation/CFString.h"

namespace {

// The proxies by window. A window that was disposed is dropped when it is
// next looked up, so that a new window at the same address starts without one.
std::map<WindowRef, FSSpec>& Proxies() {
    static std::map<WindowRef, FSSpec> proxies;
    return proxies;
}

// The result points into the table itself, so it holds only until this window's entry is removed.
const FSSpec* ProxyOf(WindowRef window) {
    auto it = Proxies().find(window);
    if (it == Proxies().end()) return nullptr;
    if (!IsValidWindowPtr(window)) {
        Proxies().erase(it);
        return nullptr;
    }
    return &it->second;
}

constexpr MenuID kPathMenuID = 0x7F00;

// The document's name, then the name of each enclosing folder up to "/".
std::vector<std::string> PathComponents(const FSSpec& spec) {
    std::vector<std::string> names;
    std::string path;
    // A spec that gives no absolute path yields an empty list, which WindowPathSelect reports as
    // fnfErr.
    if (pv::files::SpecToPath(spec, path) != noErr || path.empty() || path[0] != '/') return names;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // Each turn takes the last name and cuts it off. "/Docs/a.txt" gives "a.txt", leaves "/Docs",
    // gives "Docs" and then, with the slash at position 0, adds "/" and stops.
    while (!path.empty()) {
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos) break;
        std::string name = path.substr(slash + 1);
        names.push_back(name.empty() ? "/" : name);
        if (slash == 0) {
            // For the path "/" the empty name has already been entered as "/", so it must not be
            // added twice.
            if (!name.empty()) names.push_back("/");
            break;
        }
        path.erase(slash);
    }
    return names;
}

}  // namespace

OSStatus SetWindowProxyFSSpec(WindowRef window, const FSSpec* inFile) {
    if (!window || !IsValidWindowPtr(window)) return errInvalidWindowPtr;
    if (!inFile) return paramErr;
    Proxies()[window] = *inFile;
    return noErr;
}

OSStatus GetWindowProxyFSSpec(WindowRef window, FSSpec* outFile) {
    if (!window || !IsValidWindowPtr(window)) return errInvalidWindowPtr;
    const FSSpec* spec = ProxyOf(window);
    if (!spec) return errWindowDoesNotHaveProxy;
    if (outFile) *outFile = *spec;
    return noErr;
}

OSStatus RemoveWindowProxy(WindowRef window) {
    if (!window || !IsValidWindowPtr(window)) return errInvalidWindowPtr;
    // The erase returns the number of entries removed, so 0 means there was no proxy.
    return Proxies().erase(window) ? OSStatus(noErr) : OSStatus(errWindowDoesNotHaveProxy);
}

Boolean IsWindowPathSelectClick(WindowRef window, const EventRecord* event) {
    if (!event || event->what != mouseDown || !(event->modifiers & cmdKey)) return false;
    if (!window || !IsValidWindowPtr(window) || !ProxyOf(window)) return false;
    Rect title{};
    if (GetWindowBounds(window, kWindowTitleBarRgn, &title) != noErr) return false;
    return PtInRect(event->where, &title);
}

OSStatus WindowPathSelect(WindowRef window, MenuRef, SInt32* outMenuResult) {
    // Cleared first, so that the error returns below leave 0 behind.
    if (outMenuResult) *outMenuResult = 0;
    if (!window || !IsValidWindowPtr(window)) return errInvalidWindowPtr;
    const FSSpec* spec = ProxyOf(window);
    if (!spec) return errWindowDoesNotHaveProxy;
    const std::vector<std::string> names = PathComponents(*spec);
    if (names.empty()) return fnfErr;
    MenuRef menu = nullptr;
    if (CreateNewMenu(kPathMenuID, 0, &menu) != noErr || !menu) return memFullErr;
    for (const std::string& name : names) {
        CFStringRef text = CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8);
        AppendMenuItemTextWithCFString(menu, text, 0, 0, nullptr);
        if (text) CFRelease(text);
    }
    Point at{};
    GetMouse(&at);
    // GetMouse answers in the current port's local coordinates, while the popup call takes global
    // ones, top before left.
    LocalToGlobal(&at);
    const long choice = PopUpMenuSelect(menu, at.v, at.h, 1);
    DisposeMenu(menu);
    // The low word is the item number, 0 when nothing was chosen. The third item of this menu
    // would give 0x7F000003.
    if ((choice & 0xFFFF) == 0) return userCanceledErr;
    if (outMenuResult) *outMenuResult = SInt32(choice);
    return noErr;
}

OSStatus TrackWindowProxyDrag(WindowRef window, Point) {
    if (!window || !IsValidWindowPtr(window)) return errInvalidWindowPtr;
    if (!ProxyOf(window)) return errWindowDoesNotHaveProxy;
    return errUserWantsToDragWindow;
}

namespace pv::ui::detail {
void ResetWindowProxies() { Proxies().clear(); }
}  // namespace pv::ui::detail
