// Wrappers of the service layer around the event, dialog and control
// interfaces: the fixed list of window events of the document windows'
// state handler, dialog keyboard focus and edit-text selections, the text
// rendering flags of QuickDraw, and a plain wait.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/Dialogs.h"

// Installs the handler on the window's event target for six window events,
// in this order: activated, deactivated, bounds changed, drag completed,
// update, draw content. Returns the status of the installation.
OSStatus PrvInstallWindowStateHandler(WindowRef window, EventHandlerUPP handler, void* userData,
                                      EventHandlerRef* outHandlerRef);

// The item that has the keyboard focus (-1 when none, 0 for a nil dialog).
SInt16 PrvGetDialogKeyboardFocusItem(DialogRef dialog);

// The selection of an edit-text control; both 0 when the control cannot
// report one (a nil control or another kind). Either address may be nil.
void PrvGetEditTextSelection(ControlRef control, SInt32* selStart, SInt32* selEnd);

// 1 when any item of the dialog is an edit-text item (kind 16, or 144 when
// disabled), else 0.
SInt16 PrvDialogHasEditText(DialogRef dialog);

// Moves the keyboard focus backwards to the previous edit-text item (from
// item 1 on to the last item) and selects its whole text. Nothing happens
// without a focus item or with fewer than two items; the focus stays where
// it is when no other item is edit text.
void PrvSelectPreviousEditText(DialogRef dialog);

// QuickDraw's text rendering flags (kQDUseTrueTypeScalerGlyphs and friends):
// sets the new flags and hands back the previous ones when `oldFlags` is
// given. The text drawing here always antialiases, so the flags are only
// kept for those who ask. Returns 0.
OSStatus PrvSwapQDTextFlags(UInt32 newFlags, UInt32* oldFlags);

// Waits min(ticks, maximum) ticks (1/60 s); 0 returns at once.
void PrvDelay(UInt32 ticks, UInt32 maximum);
