#include "metadata/KeywordPalette.h"

#include "records/BrowserRecords.h"
#include "metadata/KeywordDrags.h"
#include "windows/WindowStandIns.h"

void Klickinkeywordwindow(Point, WindowRef window, const EventRecord&) {
    pv::standins::RecordCall(pv::standins::Call{"Klickinkeywordwindow", window, nullptr, 0, {}, false});
}

void Keywordwindowaendern(Point) {
    pv::standins::RecordCall(
        pv::standins::Call{"Keywordwindowaendern", G_keywordwindowrec.Keywordfenster, nullptr, 0, {}, false});
}

void Keywordwindowshowhide() {
    WindowRef& w = G_keywordwindowrec.Keywordfenster;
    pv::standins::RecordCall(pv::standins::Call{"Keywordwindowshowhide", w, nullptr, 0, {}, false});
    // The removal takes the window reference, so it has to come before the window is disposed.
    Keyworddragroutinenentfernen();
    if (w && IsValidWindowPtr(w)) DisposeWindow(w);
    w = nullptr;
}
