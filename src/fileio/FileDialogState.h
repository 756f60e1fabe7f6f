// What the open and save dialogs do around their run: the arrow cursor, an
// entry on the stack of open dialogs, the palettes hidden and, for the first
// modal dialog, the menu bar in its modal state; all of it undone when the
// dialog ends.
#pragma once

#include "foundation/MenuBarModes.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Utilities.h"
#include "platform/ui/Menus.h"
#include "records/Globals.h"

namespace pv::fileio {

class FileDialogState {
public:
    FileDialogState() {
        Mausformsetzen(kMausformPfeil);
        const bool erster = G_dialoganz == 0;
        eingetragen_ = G_dialoganz >= 0 && G_dialoganz < kDialogStackMax;
        if (eingetragen_) {
            G_dialogarr[G_dialoganz] = nullptr;
            G_dialogindex[G_dialoganz] = 0;
            ++G_dialoganz;
        }
        Prvhidefloatingwindows();
        HiliteMenu(0);
        if (erster) {
            MenuebalkenDeaktivieren();
            EditAktivieren();
        }
    }
    ~FileDialogState() {
        Prvshowfloatingwindows();
        if (eingetragen_ && G_dialoganz > 0) {
            --G_dialoganz;
            G_dialogarr[G_dialoganz] = nullptr;
            G_dialogindex[G_dialoganz] = 0;
        }
        if (G_dialoganz == 0) MenuebalkenAktivieren();
    }
    FileDialogState(const FileDialogState&) = delete;
    FileDialogState& operator=(const FileDialogState&) = delete;

private:
    bool eingetragen_ = false;
};

}  // namespace pv::fileio
