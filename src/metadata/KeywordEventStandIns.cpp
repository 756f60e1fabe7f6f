/*
 * Logs the palette's redraw and sizing calls with its window, and hands out list rectangles and
 * scroll offsets straight from G_keywordwindowrec.
 */
#include "metadata/KeywordPalette.h"

#include "records/BrowserRecords.h"
#include "windows/WindowStandIns.h"

namespace {
void Record(const char* name, SInt32 number = 0, bool inUpdate = false) {
    pv::standins::RecordCall(
        pv::standins::Call{name, G_keywordwindowrec.Keywordfenster, &G_keywordwindowrec, number, {}, inUpdate});
}
}  // namespace

void Redrawkeywords(bool inUpdate) {
    Record("Redrawkeywords", 0, inUpdate);
    pv::standins::EraseAndValidate(G_keywordwindowrec.Keywordfenster, inUpdate);
}
void Keywordsetwindowsize(SInt32 width, SInt32) { Record("Keywordsetwindowsize", width); }
void Keywordgetleftlist(Rect& r) { r = G_keywordwindowrec.Linkeliste; }
void Keywordgetrightlist(Rect& r) { r = G_keywordwindowrec.Rechteliste; }
// Callers get nil for either list.
ControlRef Keywordlistenschieber(bool) { return nullptr; }
// Returned by reference: assigning to the result scrolls the list in the shared record.
SInt32& Keywordlistenoffset(bool rechts) {
    return rechts ? G_keywordwindowrec.Erstesstichwort : G_keywordwindowrec.Erstekategorie;
}
