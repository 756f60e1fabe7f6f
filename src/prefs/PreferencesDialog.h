// The preferences dialog: one modal dialog (DLOG 138) with a grouped list of
// pages on the left, a title band, OK, Cancel, the page's defaults and
// revert. The page shown is appended after the six frame items (page item k
// is dialog item 6 + k) and filled, read back, defaulted and reverted through
// the page tables (prefs/PrefsPages.h). Cancel puts back everything the
// dialog changed: the main record, the long strings, the save settings, the
// slideshow record, the format switches and extensions and the aliases.
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "platform/ui/Dialogs.h"

// Opens the preferences dialog at page `seite` (-1: the page last shown).
// `art` non-zero: opened from inside another modal dialog or a browser.
void Voreinstellungen(SInt16 seite, SInt16 art);

// True while the preferences lock is set (prefs/PrefsLock.h).
bool Vorlocked();

// The page steps of the frame, for every page.
void Voreinstellungensetzen(DialogRef dialog, SInt16 page, SInt16 frameItems, SInt16& pageItems, bool append);
void Voreinstellungenholen(DialogRef dialog, SInt16 page, SInt16 frameItems, SInt16 pageItems);
void Voreinstellungenklick(DialogRef dialog, SInt16 page, SInt16 frameItems, SInt16 item);
void Voreinstellungenzuruecksetzen(SInt16 page);

namespace pv::prefs {

// One entry of the page list: group 1 to 6, page 1 to 69 or -1 for the
// group's heading.
struct PrefListEntry {
    SInt32 group;
    SInt32 page;
};

// The page list as the dialog builds it (`screens`: more than one active
// screen; `windowsOpen`: a browser or batch window is open).
std::vector<PrefListEntry> BuildPageList(bool nested, bool formatsListed, bool screens, bool windowsOpen);

// Whether a browser or batch window is open (page 61 then stands for page 48,
// and the standard-formats switch of the short settings is locked).
bool BrowserOrBatchWindowOpen();

// Whether a page is indented in the list (the format pages and their heading).
bool IndentedPage(SInt32 page);

// The entry the arrow keys move to from entry `from` (-1: none).
SInt32 ArrowTarget(const std::vector<PrefListEntry>& list, SInt32 from, bool down);

struct ToolbarCopy;
// The tool bar's working copy while the dialog is open (page 57 edits it, OK
// writes it back); nil while the dialog is closed.
ToolbarCopy* ToolbarWorkingCopy();

}  // namespace pv::prefs
