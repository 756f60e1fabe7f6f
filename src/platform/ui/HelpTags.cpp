// Help Manager stand-in: the windows' content callbacks, the tag query and
// the tag painter.
#include "platform/ui/HelpTags.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/quickdraw/QDOffscreen.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "platform/ui/detail/DisplayHook.h"
#include "platform/ui/detail/WindowServer.h"

namespace {

struct HelpTagsInstalled {
    WindowRef window;
    HMWindowContentUPP proc;
};

constexpr Duration kDefaultTagDelay = 500;

using Clock = std::chrono::steady_clock;

// The tag on the screen: its lines, its box (global) and the hot rectangle
// it stays up for.
struct ShownTag {
    bool shown = false;
    std::vector<Str255> lines;
    Rect box{};
    Rect hot{};
    WindowRef window = nullptr;  // the window it names a part of
};

struct HelpState {
    std::vector<HelpTagsInstalled> callbacks;
    bool displayed = true;
    Duration delay = kDefaultTagDelay;
    bool hookInstalled = false;
    // The painter: where the mouse rests since when, whether that point was
    // asked already, and the tag shown.
    bool painterInstalled = false;
    bool paintHeadless = false;
    bool asking = false;
    Point rest{-32768, -32768};
    Clock::time_point restSince{};
    bool askedHere = false;
    ShownTag tag;
};

HelpState& Help() {
    static HelpState state;
    return state;
}

void ForgetWindow(WindowRef window) {
    auto& list = Help().callbacks;
    std::erase_if(list, [window](const HelpTagsInstalled& i) { return i.window == window; });
}

void EnsureHelpDisposeHook() {
    HelpState& s = Help();
    if (s.hookInstalled) return;
    pv::ui::detail::AddWindowDisposeHook(ForgetWindow);
    s.hookInstalled = true;
}

HMWindowContentUPP CallbackOf(WindowRef window) {
    for (const HelpTagsInstalled& i : Help().callbacks)
        if (i.window == window) return i.proc;
    return nullptr;
}

}  // namespace

OSStatus HMInstallWindowContentCallback(WindowRef inWindow, HMWindowContentUPP inContentUPP) {
    if (!pv::ui::detail::Valid(inWindow)) return paramErr;
    EnsureHelpDisposeHook();
    ForgetWindow(inWindow);
    if (inContentUPP) Help().callbacks.push_back(HelpTagsInstalled{inWindow, inContentUPP});
    return noErr;
}

OSStatus HMGetWindowContentCallback(WindowRef inWindow, HMWindowContentUPP* outContentUPP) {
    if (!outContentUPP || !pv::ui::detail::Valid(inWindow)) return paramErr;
    *outContentUPP = CallbackOf(inWindow);
    return noErr;
}

OSStatus HMSetHelpTagsDisplayed(Boolean inDisplayTags) {
    Help().displayed = inDisplayTags;
    if (!inDisplayTags) pv::ui::detail::HideHelpTag();
    return noErr;
}

Boolean HMAreHelpTagsDisplayed() { return Help().displayed; }

OSStatus HMSetTagDelay(Duration inDelay) {
    if (inDelay < 0) return paramErr;
    Help().delay = inDelay;
    return noErr;
}

OSStatus HMGetTagDelay(Duration* outDelay) {
    if (!outDelay) return paramErr;
    *outDelay = Help().delay;
    return noErr;
}

namespace pv::ui {

namespace detail {
// While a modal window is in front, the windows behind it (and the floating
// palettes) take no clicks, and name no controls either.
bool BehindAModalWindow(WindowRef window) {
    WindowRef front = FrontNonFloatingWindow();
    if (!front || window == front) return false;
    WindowClass frontClass = 0;
    return GetWindowClass(front, &frontClass) == noErr &&
           (frontClass == kAlertWindowClass || frontClass == kMovableAlertWindowClass ||
            frontClass == kModalWindowClass || frontClass == kMovableModalWindowClass);
}
}  // namespace detail

bool HelpTagAt(Point globalMouse, HMHelpContentRec* out) {
    if (!Help().displayed) return false;
    WindowRef window = nullptr;
    const WindowPartCode part = FindWindow(globalMouse, &window);
    if (!window || part != inContent) return false;
    if (detail::BehindAModalWindow(window)) return false;
    HMWindowContentUPP proc = CallbackOf(window);
    if (!proc) return false;

    HMHelpContentRec content;
    HMContentProvidedType provided = kHMContentNotProvided;
    const OSStatus status = proc(window, globalMouse, kHMSupplyContent, &provided, &content);
    const bool shown = status == noErr && provided == kHMContentProvided;
    if (shown && out) *out = content;
    // The tag is gone again: the callback releases what it supplied.
    HMContentProvidedType ignored = kHMContentNotProvided;
    if (shown) proc(window, globalMouse, kHMDisposeContent, &ignored, &content);
    return shown;
}

namespace detail {

namespace {

constexpr short kTagFontSize = 10;
constexpr short kTagLineHeight = 13;
constexpr short kTagMaxWidth = 300;  // text wider than this wraps at blanks
constexpr short kTagMargin = 4;
constexpr short kTagBelowPointer = 20;  // clear of the pointer's shape
constexpr RGBColor kTagFill{0xFFFF, 0xFFFF, 0xD8D8};
constexpr RGBColor kTagEdge{0x6666, 0x6666, 0x6666};
constexpr RGBColor kTagText{0, 0, 0};

void PaintTag(GrafPtr screen, const Rect&) {
    const ShownTag& t = Help().tag;
    if (!t.shown) return;
    // The screen port's text settings are given back after the tag.
    const short font = GetPortTextFont(screen), size = GetPortTextSize(screen);
    const Style face = GetPortTextFace(screen);
    const short mode = GetPortTextMode(screen);
    PenNormal();
    RGBForeColor(&kTagFill);
    PaintRect(&t.box);
    RGBForeColor(&kTagEdge);
    FrameRect(&t.box);
    RGBForeColor(&kTagText);
    TextFont(applFont);
    TextSize(kTagFontSize);
    TextFace(0);
    TextMode(srcOr);
    short v = short(t.box.top + kTagMargin + kTagLineHeight - 3);
    for (const Str255& line : t.lines) {
        MoveTo(short(t.box.left + kTagMargin), v);
        DrawString(line);
        v = short(v + kTagLineHeight);
    }
    RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    TextFont(font);
    TextSize(size);
    TextFace(face);
    TextMode(mode);
}

// The tag's text in lines no wider than the maximum, broken at blanks (a
// word wider than a line stands alone).
std::vector<Str255> Lines(const Str255& text, short& widest) {
    std::vector<Str255> lines;
    widest = 0;
    const std::string all = text.str();
    std::string line;
    auto width = [](const std::string& s) { return TextWidth(s.data(), 0, short(s.size())); };
    auto finish = [&] {
        if (line.empty()) return;
        widest = std::max(widest, width(line));
        lines.push_back(Str255(line));
        line.clear();
    };
    std::size_t at = 0;
    while (at <= all.size()) {
        std::size_t end = all.find_first_of(" \r", at);
        if (end == std::string::npos) end = all.size();
        const std::string word = all.substr(at, end - at);
        const std::string longer = line.empty() ? word : line + " " + word;
        if (!line.empty() && width(longer) > kTagMaxWidth) {
            finish();
            line = word;
        } else {
            line = longer;
        }
        if (end < all.size() && all[end] == '\r') finish();
        at = end + 1;
    }
    finish();
    return lines;
}

void ShowTag(const Str255& text, Point mouse, const Rect& hot) {
    HelpState& s = Help();
    HideHelpTag();
    // The text is measured in a port of the tag's own, so that no port of
    // the program changes its font.
    static GWorldPtr messport = nullptr;
    if (!messport) {
        const Rect eins{0, 0, 1, 1};
        NewGWorld(&messport, 32, &eins, nullptr, nullptr, 0);
    }
    if (!messport) return;
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(messport, nullptr);
    TextFont(applFont);
    TextSize(kTagFontSize);
    short widest = 0;
    std::vector<Str255> lines = Lines(text, widest);
    SetGWorld(savedPort, savedDevice);
    if (lines.empty()) return;
    const short w = short(widest + 2 * kTagMargin), h = short(lines.size() * kTagLineHeight + 2 * kTagMargin - 2);
    const Rect screen = ScreenBounds();
    Rect box{short(mouse.v + kTagBelowPointer), mouse.h, short(mouse.v + kTagBelowPointer + h), short(mouse.h + w)};
    // Kept on the screen: left of the pointer at the right edge, above it at
    // the bottom.
    if (box.right > screen.right) OffsetRect(&box, short(screen.right - box.right), 0);
    if (box.left < screen.left) OffsetRect(&box, short(screen.left - box.left), 0);
    if (box.bottom > screen.bottom) OffsetRect(&box, 0, short(mouse.v - 4 - box.bottom));
    s.tag = ShownTag{true, std::move(lines), box, hot};
    ScreenDirtyRect(box);
}

bool Painting() { return Help().paintHeadless || DisplayHere() != nullptr; }

}  // namespace

void HelpTagIdle() {
    HelpState& s = Help();
    if (!Painting() || s.asking) return;
    const InputState& input = State();
    const Point m = input.mouse;
    const auto now = Clock::now();
    if (m.h != s.rest.h || m.v != s.rest.v) {
        s.rest = m;
        s.restSince = now;
        s.askedHere = false;
        if (s.tag.shown && !PtInRect(m, &s.tag.hot)) HideHelpTag();
    }
    // A modal window that opened since puts the tag's window out of reach.
    if (s.tag.shown && BehindAModalWindow(s.tag.window)) HideHelpTag();
    if (s.tag.shown || s.askedHere || !s.displayed || input.button) return;
    if (now - s.restSince < std::chrono::milliseconds(s.delay)) return;
    s.askedHere = true;
    if (!s.painterInstalled) {
        AddOverlayPainter(PaintTag);
        s.painterInstalled = true;
    }
    HMHelpContentRec content;
    // The callbacks are the windows' own code: whatever port they set, the
    // program's drawing goes on in its own.
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&port, &device);
    s.asking = true;
    const bool found = pv::ui::HelpTagAt(m, &content);
    s.asking = false;
    SetGWorld(port, device);
    if (!found) return;
    const HMHelpContent& c =
        content.content[0].contentType == kHMPascalStrContent ? content.content[0] : content.content[1];
    if (c.contentType != kHMPascalStrContent || c.tagString.empty()) return;
    // An empty hot rectangle: the tag stays while the mouse stays put.
    Rect hot = content.absHotRect;
    if (EmptyRect(&hot)) hot = Rect{m.v, m.h, short(m.v + 1), short(m.h + 1)};
    ShowTag(c.tagString, m, hot);
    WindowRef under = nullptr;
    FindWindow(m, &under);
    s.tag.window = under;
}

void HideHelpTag() {
    ShownTag& t = Help().tag;
    if (!t.shown) return;
    t.shown = false;
    ScreenDirtyRect(t.box);
}

bool HelpTagShown(Str255* text, Rect* box) {
    const ShownTag& t = Help().tag;
    if (!t.shown) return false;
    if (text) {
        std::string all;
        for (const Str255& line : t.lines) all += (all.empty() ? "" : " ") + line.str();
        *text = Str255(all);
    }
    if (box) *box = t.box;
    return true;
}

void SetHelpTagsPaintedHeadless(bool on) { Help().paintHeadless = on; }

void ResetHelpTags() {
    HelpState& s = Help();
    HideHelpTag();
    s.callbacks.clear();
    s.displayed = true;
    s.delay = kDefaultTagDelay;
    s.paintHeadless = false;
    s.rest = Point{-32768, -32768};
    s.askedHere = false;
}
}  // namespace detail
}  // namespace pv::ui
