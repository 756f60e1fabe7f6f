// The Dialog Manager's own data, shared by its source files (Dialogs.cpp,
// DialogsEvents.cpp, DialogsAlerts.cpp). Everything here belongs to the main
// thread.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/detail/WindowServer.h"

namespace pv::ui::detail {

// One entry of an item list as the 'DITL' layout holds it.
struct ItemTemplate {
    DialogItemType type = 0;  // kind with kItemDisableBit
    Rect box;
    std::string text;         // buttons, checkboxes, radio buttons, static and edit texts (Mac Roman)
    SInt16 resID = 0;         // controls, icons, pictures
};

// Reads an item list; false for a damaged one (nothing is read past the end).
bool ParseItemList(std::span<const UInt8> bytes, std::vector<ItemTemplate>& out);

// Alert icons drawn in the icon area of an alert.
enum class AlertIcon { none, stop, note, caution };

struct DialogItem {
    DialogItemType type = 0;      // kind with kItemDisableBit
    Rect box;                     // local; hidden items are moved right by 16384
    std::string text;             // static texts: the text before ^0 … ^3 are put in
    SInt16 resID = 0;
    ControlRef control = nullptr; // every item has one
    UserItemUPP userProc = nullptr;
    bool hidden = false;
};

struct DialogData {
    std::vector<DialogItem> items;
    DialogItemIndex defaultItem = kStdOkItemIndex;
    DialogItemIndex cancelItem = 0;
    bool tracksCursor = false;
    bool iBeamShown = false;
    SInt16 resourceID = 0;        // 'DLOG' or 'ALRT' id
    bool alert = false;
    bool standardAlert = false;
    AlertIcon icon = AlertIcon::none;
    Rect iconBox;
    std::string logLine;          // what a headless alert writes to standard error
    SInt16 fontNum = 0;
};

DialogData* DataOf(DialogRef d);  // nil for windows that are no dialogs

// Makes a dialog window of the class the window definition id gives (or of
// alertClass when not 0), with the items; nil when the window cannot be made. The window stays invisible
// until ShowWindow when visible is false.
DialogRef MakeDialog(const Rect& bounds, ConstStr255Param title, bool visible, SInt16 procID, WindowRef behind,
                     bool goAway, SInt32 refCon, const std::vector<ItemTemplate>& items, SInt16 resourceID,
                     UInt16 position, WindowClass alertClass = 0);
// Adds items (local rectangles as given) to a dialog.
void AddItems(DialogRef d, const std::vector<ItemTemplate>& items);
// Places a window (content rectangle global) by a position rule.
void PlaceWindow(DialogRef d, UInt16 position);

// Parameter text i (0 to 3) as ParamText set it.
const std::string& ParamTextAt(int i);
// The same as UTF-8 (as ParamTextUtf8 gave it when Mac Roman cannot hold it).
std::string ParamTextUtf8At(int i);
// The text of ^0 … ^3 put into a static text.
std::string SubstituteParams(const std::string& text);
// The same as UTF-8 when a parameter it uses was set as UTF-8 Mac Roman cannot
// hold (ParamTextUtf8); empty otherwise.
std::string SubstituteParamsUtf8(const std::string& text);
// Draws the dialog's items (and an alert's icon) into its port.
void DrawDialogContents(DialogRef d);

// Draws an alert's icon (32 by 32) into box of the current port.
void DrawAlertIcon(AlertIcon icon, const Rect& box);

// The modal event loop shared by ModalDialog and the alerts: runs until an
// item is hit (alerts: a positive one) and returns it.
DialogItemIndex RunModal(DialogRef d, ModalFilterUPP filter);
// Takes a pending alert capture, writing the screen.
void TakeAlertCapture();
// Forgets the preset answers and a pending capture.
void ResetModalState();

// Mac Roman to UTF-8 for the lines written to standard error.
std::string Utf8(std::string_view macRoman);
void WriteErrorLine(const std::string& line);

}  // namespace pv::ui::detail
