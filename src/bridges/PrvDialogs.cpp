/*
 * Answers questions about dialogs and their edit-text controls, moves the focus between edit-text
 * items, registers window-event handlers and waits out short delays. The two routines that look
 * for edit-text items share IsEditText, which decides by item kind. Apart from the text flags,
 * held in one unlocked variable, nothing is remembered between calls.
 */
#include "bridges/PrvDialogs.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/detail/WaitClock.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Events.h"

OSStatus PrvInstallWindowStateHandler(WindowRef window, EventHandlerUPP handler, void* userData,
                                      EventHandlerRef* outHandlerRef) {
    static const EventTypeSpec kEvents[] = {
        {kEventClassWindow, kEventWindowActivated},     {kEventClassWindow, kEventWindowDeactivated},
        {kEventClassWindow, kEventWindowBoundsChanged}, {kEventClassWindow, kEventWindowDragCompleted},
        {kEventClassWindow, kEventWindowUpdate},        {kEventClassWindow, kEventWindowDrawContent},
    };
    if (outHandlerRef) *outHandlerRef = nullptr;
    return InstallWindowEventHandler(window, handler, sizeof kEvents / sizeof kEvents[0], kEvents, userData,
                                     outHandlerRef);
}

SInt16 PrvGetDialogKeyboardFocusItem(DialogRef dialog) {
    return dialog ? GetDialogKeyboardFocusItem(dialog) : 0;
}

void PrvGetEditTextSelection(ControlRef control, SInt32* selStart, SInt32* selEnd) {
    // Zeroed before anything can fail, so each early return below leaves an empty selection at 0.
    if (selStart) *selStart = 0;
    if (selEnd) *selEnd = 0;
    if (!control) return;
    ControlEditTextSelectionRec selection;
    Size actual = 0;
    // The returned size must match as well as the status; otherwise the record could be partly
    // unset.
    if (GetControlData(control, kControlEntireControl, kControlEditTextSelectionTag, sizeof selection, &selection,
                       &actual) != noErr ||
        actual != Size(sizeof selection))
        return;
    if (selStart) *selStart = selection.selStart;
    if (selEnd) *selEnd = selection.selEnd;
}

namespace {
bool IsEditText(DialogRef dialog, DialogItemIndex item) {
    DialogItemType kind = 0;
    GetDialogItem(dialog, item, &kind, nullptr, nullptr);
    return kind == kEditTextDialogItem || kind == (kEditTextDialogItem | kItemDisableBit);
}
}  // namespace

SInt16 PrvDialogHasEditText(DialogRef dialog) {
    if (!dialog) return 0;
    const DialogItemIndex count = CountDITL(dialog);
    for (DialogItemIndex item = 1; item <= count; ++item)
        if (IsEditText(dialog, item)) return 1;
    return 0;
}

void PrvSelectPreviousEditText(DialogRef dialog) {
    if (!dialog) return;
    const DialogItemIndex focus = GetDialogKeyboardFocusItem(dialog);
    const DialogItemIndex count = CountDITL(dialog);
    if (focus <= 0 || count < 2) return;
    DialogItemIndex item = focus;
    // Walks downwards with wrap-around and ends at the starting item. With 5 items and the focus
    // on 2 it tries 1, 5, 4 and 3, then stops at 2.
    for (;;) {
        item = item > 1 ? DialogItemIndex(item - 1) : count;
        if (item == focus) return;
        if (IsEditText(dialog, item)) break;
    }
    SelectDialogItemText(dialog, item, 0, 32767);
}

namespace {
UInt32 g_qdTextFlags = 0;
}

OSStatus PrvSwapQDTextFlags(UInt32 newFlags, UInt32* oldFlags) {
    if (oldFlags) *oldFlags = g_qdTextFlags;
    g_qdTextFlags = newFlags;
    return 0;
}

void PrvDelay(UInt32 ticks, UInt32 maximum) {
    const UInt32 n = std::min(ticks, maximum);
    if (n == 0) return;
    // The product is formed in 64 bits, since 32 would overflow beyond 4294 ticks. 90 ticks give
    // 1,500,000 microseconds.
    const auto end = pv::waitclock::Now() + std::chrono::microseconds(UInt64(n) * 1000000 / 60);
    for (;;) {
        const auto now = pv::waitclock::Now();
        // The end is fixed once, so inexact sleeps of up to 20 ms do not add up.
        if (now >= end) return;
        // Sleep until about the end of the wait, then check again.
        pv::waitclock::Sleep(std::min<pv::waitclock::Duration>(end - now, std::chrono::milliseconds(20)));
    }
}
