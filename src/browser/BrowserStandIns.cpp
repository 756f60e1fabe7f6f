/*
 * Passes calls to the browser window's redraw, open and close routines on to
 * pv::standins::RecordCall. Opening then reports failure, while closing really disposes windows
 * and changes the G_anfbrowserptr list.
 */
#include "browser/BrowserRedraw.h"
#include "browser/BrowserWindow.h"
#include "browser/BrowserDrawing.h"

#include <utility>

#include "platform/quickdraw/QuickDraw.h"
#include "records/BrowserRecords.h"
#include "windows/WindowStandIns.h"

void Redrawbrowser(Browserrec* browser, WindowRef window, bool flag, bool inUpdate) {
    pv::standins::RecordCall(pv::standins::Call{"Redrawbrowser", window, browser, flag ? 1 : 0, {}, inUpdate});
    pv::standins::EraseAndValidate(window, inUpdate);
}

bool Neuerbrowser(Browserrec*& browser, const FSSpec& folder) {
    browser = nullptr;
    pv::standins::Call call{"Neuerbrowser", nullptr, nullptr, folder.parID, {}, false};
    // The name is a Pascal string: byte 0 holds the length and the text starts at byte 1.
    call.text.assign(reinterpret_cast<const char*>(folder.name + 1), folder.name[0]);
    pv::standins::RecordCall(std::move(call));
    return false;
}

void Browserfensterschliessen(WindowRef window) {
    pv::standins::RecordCall(pv::standins::Call{"Browserfensterschliessen", window, nullptr, 0, {}, false});
    // The head record is not compared itself; p stays one behind the candidate so that the match
    // can be unlinked through p->Naechstes.
    for (Browserrec* p = G_anfbrowserptr; p && p->Naechstes; p = p->Naechstes) {
        Browserrec* b = p->Naechstes;
        if (b->Browserfenster != window) continue;
        for (WindowRef w : {b->Subfenster, b->Iptcfenster, b->Previewfenster, b->Toolfenster}) {
            if (w && IsValidWindowPtr(w)) DisposeWindow(w);
        }
        p->Naechstes = b->Naechstes;
        break;
    }
    if (window && IsValidWindowPtr(window)) DisposeWindow(window);
}
