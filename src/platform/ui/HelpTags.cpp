// Help Manager stand-in: the windows' content callbacks and the tag query.
#include "platform/ui/HelpTags.h"

#include <vector>

#include "platform/ui/detail/WindowServer.h"

namespace {

struct HelpTagsInstalled {
    WindowRef window;
    HMWindowContentUPP proc;
};

constexpr Duration kDefaultTagDelay = 500;

struct HelpState {
    std::vector<HelpTagsInstalled> callbacks;
    bool displayed = true;
    Duration delay = kDefaultTagDelay;
    bool hookInstalled = false;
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

bool HelpTagAt(Point globalMouse, HMHelpContentRec* out) {
    if (!Help().displayed) return false;
    WindowRef window = nullptr;
    const WindowPartCode part = FindWindow(globalMouse, &window);
    if (!window || part != inContent) return false;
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
void ResetHelpTags() {
    HelpState& s = Help();
    s.callbacks.clear();
    s.displayed = true;
    s.delay = kDefaultTagDelay;
}
}  // namespace detail
}  // namespace pv::ui
