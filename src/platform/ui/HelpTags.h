// Help Manager stand-in: help tags supplied by a window's content callback.
//
// A window may carry one content callback (HMInstallWindowContentCallback).
// When the mouse rests over the window the Help Manager asks the callback
// for the tag at that point (kHMSupplyContent) and, when the tag is done
// with, lets it release what it gave (kHMDisposeContent). HelpTagAt asks the
// callback exactly as the Help Manager would; the painter (HelpTagIdle) shows
// the tag of the part the pointer rests on in a small box below it, until the
// pointer leaves the part or a press, a key or the wheel comes.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/MacWindows.h"

using HMContentType = OSType;
using HMContentRequest = SInt16;
using HMContentProvidedType = SInt16;
using HMTagDisplaySide = SInt16;
using Duration = SInt32;  // milliseconds when positive

enum : HMContentType {
    kHMNoContent = FourCC("none"),
    kHMCFStringContent = FourCC("cfst"),
    kHMCFStringLocalizedContent = FourCC("cfsl"),
    kHMPascalStrContent = FourCC("pstr"),
    kHMStringResContent = FourCC("str#"),
    kHMTEHandleContent = FourCC("txth"),
    kHMTextResContent = FourCC("text"),
    kHMStrResContent = FourCC("str "),
};

enum : HMContentRequest {
    kHMSupplyContent = 0,
    kHMDisposeContent = 1,
};

enum : HMContentProvidedType {
    kHMContentProvided = 0,
    kHMContentNotProvided = 1,
    kHMContentNotProvidedDontPropagate = 2,
};

enum : HMTagDisplaySide {
    kHMDefaultSide = 0,
    kHMOutsideTopScriptAligned = 1,
    kHMOutsideLeftCenterAligned = 2,
    kHMOutsideBottomScriptAligned = 3,
    kHMOutsideRightCenterAligned = 4,
};

enum : SInt32 { kMacHelpVersion = 3 };

// One content of a tag. Only the Pascal string form carries data here; the
// other kinds are recognised by their type and have nothing to show.
struct HMHelpContent {
    HMContentType contentType = kHMNoContent;
    Str255 tagString;  // kHMPascalStrContent
};

struct HMHelpContentRec {
    SInt32 version = kMacHelpVersion;
    Rect absHotRect;  // global: the tag stays up while the mouse is inside
    HMTagDisplaySide tagSide = kHMDefaultSide;
    HMHelpContent content[2];  // the minimum and the maximum (extended) content
};
using HMHelpContentPtr = HMHelpContentRec*;

using HMWindowContentProcPtr = OSStatus (*)(WindowRef inWindow, Point inGlobalMouse, HMContentRequest inRequest,
                                            HMContentProvidedType* outContentProvided,
                                            HMHelpContentPtr ioHelpContent);
using HMWindowContentUPP = HMWindowContentProcPtr;

inline HMWindowContentUPP NewHMWindowContentUPP(HMWindowContentProcPtr proc) { return proc; }
inline void DisposeHMWindowContentUPP(HMWindowContentUPP) {}

// Installs (nil removes) the window's content callback. paramErr for a window
// that does not exist.
OSStatus HMInstallWindowContentCallback(WindowRef inWindow, HMWindowContentUPP inContentUPP);
OSStatus HMGetWindowContentCallback(WindowRef inWindow, HMWindowContentUPP* outContentUPP);

// Whether tags are shown at all, and how long the mouse must rest first.
OSStatus HMSetHelpTagsDisplayed(Boolean inDisplayTags);
Boolean HMAreHelpTagsDisplayed();
OSStatus HMSetTagDelay(Duration inDelay);
OSStatus HMGetTagDelay(Duration* outDelay);

namespace pv::ui {

// Asks the content callback of the front visible window under the global
// point for its tag there, as the Help Manager does when the mouse rests:
// true with the tag in *out when the callback provided one and tags are
// displayed. The callback is then asked to dispose of the content. While a
// modal window (alert or modal dialog) is in front, only that window gives
// tags: the windows behind it take no input.
bool HelpTagAt(Point globalMouse, HMHelpContentRec* out);

namespace detail {
// The painter's step, called by the event queue while it waits.
void HelpTagIdle();
// Whether the window lies behind a modal window (alert or modal dialog) in
// front, or is a palette while one is in front: it gives no tags then, and
// a tag of it already shown goes at the next idle step.
bool BehindAModalWindow(WindowRef window);
// Takes the tag off the screen (a press, a key, tags switched off).
void HideHelpTag();
// True while a tag is shown, with its text (lines joined by blanks) and its
// box on the screen.
bool HelpTagShown(Str255* text, Rect* box);
// Paints tags without a display (tests).
void SetHelpTagsPaintedHeadless(bool on);
// Forgets every installed callback and restores the defaults (tests).
void ResetHelpTags();
}  // namespace detail
}  // namespace pv::ui
