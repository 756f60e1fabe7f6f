// The menu command dispatch: every menu choice becomes work here, whatever
// chose it (the menu bar, a command key, a contextual menu, the slide show's
// keys, the end of a scanner acquisition that prints).
#pragma once

#include <functional>

#include "platform/MacTypes.h"

struct Bildrec;
struct Browserrec;
struct Layoutrec;
struct Mfrec;
struct Storyboardrec;

// `menuId` 0 means nothing was chosen; `modifiers` are the choosing event's
// modifier flags; `controlFlag` is the control key state. Every call ends
// with the menu bar's highlight removed.
void Menuebehandlung(SInt16 menuId, SInt16 item, SInt16 modifiers, bool controlFlag);

// The windows in front while one command runs: rebuilt at every call of
// Menuebehandlung and handed to the menu's routine, never kept. A command
// whose window kind is not in front does nothing.
struct Menuekontext {
    Bildrec* bild = nullptr;            // image whose window or palette is the front non-floating window
    bool istbild = false;
    bool farbbefehleerlaubt = false;    // the image may take the Colors menu's commands
    Layoutrec* layout = nullptr;
    bool istlayout = false;
    Browserrec* browser = nullptr;
    bool istbrowser = false;
    Storyboardrec* storyboard = nullptr;
    bool iststoryboard = false;
    Mfrec* mf = nullptr;                // batch window
    bool istmf = false;
    bool istliste = false;              // the file-list window
};

// Fills the context from the windows as they are now (no side effects).
Menuekontext Menuekontextholen();

namespace pv::shell::detail {
// Test hook: told the menu id and item that the dispatch hands on (after the
// control-key variant, menu 0 excepted) with the context of the call; nullptr
// removes it.
using MenuDispatchObserver = std::function<void(SInt16 menuId, SInt16 item, const Menuekontext& context)>;
void SetMenuDispatchObserver(MenuDispatchObserver observer);
}  // namespace pv::shell::detail
