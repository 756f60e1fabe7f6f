// The state of the open action-list editor, shared by the editor's lists
// (ActionListEditor.cpp) and the parameter pane of the selected action
// (ActionPanes.cpp). It exists only while dialog 172 is open.
#pragma once

#include <array>

#include "platform/MacTypes.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menus.h"
#include "records/Aktionen.h"

namespace pv::batch::editor {

struct Aktionseditorzustand {
    DialogRef dialog = nullptr;
    ListHandle gewaehlt = nullptr;   // the chosen actions, item 6
    ListHandle verfuegbar = nullptr; // the available actions, item 7
    Rect gewaehltrechteck{};
    Rect verfuegbarrechteck{};
    SInt16 basisanzahl = 0;          // items of dialog 172 before a pane
    SInt16 gezeigteart = -1;         // kind whose pane is shown, -1 none
    SInt16 bereichanzahl = 0;        // items of the shown pane
    std::array<SInt16, kAktionartanzahl> zeilenart{};  // kind of each available row
    SInt16 verfuegbarzeilen = 0;
    MenuRef pluginmenue = nullptr;   // kind 26: menu 300
    SInt16 pluginpunkt = 0;
    ControlRef pluginpopup = nullptr;
    short breite = 0, hoehe = 0;     // the window's size when it opened
};

// The open editor's state (nil while it is closed).
Aktionseditorzustand* Zustand();
// The record of the selected chosen row, nil without a selection.
Aktionrec* Gewaehlteaktion();

// The pane of the selected action (ActionPanes.cpp).
void Aktionsbereichwechseln(DialogRef dialog);
void Aktionsbereichfuellen(DialogRef dialog);
void Aktionsbereichauslesen(DialogRef dialog);
void Skalierungsbereichanpassen(DialogRef dialog, Aktionrec* a);
// A hit on pane item `k` (1 = the pane's first item) of the shown kind.
void Aktionsbereichklick(DialogRef dialog, SInt16 k);

}  // namespace pv::batch::editor
