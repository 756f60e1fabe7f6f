#include "windows/WindowStandIns.h"

#include <utility>

#include "foundation/Messages.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/Parameterrec.h"
#include "windows/Bildrec.h"
#include "windows/WindowRecords.h"

namespace pv::standins {

void EraseAndValidate(WindowRef window, bool inUpdate) {
    if (!window || !IsValidWindowPtr(window)) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    Rect content;
    GetWindowPortBounds(window, &content);
    if (inUpdate) {
        BeginUpdate(window);  // the visible region is now the update region
        EraseRect(&content);
        EndUpdate(window);
    } else {
        EraseRect(&content);
        ValidWindowRect(window, &content);
    }
    SetPort(saved);
}

}  // namespace pv::standins

using pv::standins::Call;
using pv::standins::EraseAndValidate;
using pv::standins::RecordCall;

void Redrawlistefenster(WindowRef window, bool inUpdate) {
    RecordCall(Call{"Redrawlistefenster", window, nullptr, 0, {}, inUpdate});
    EraseAndValidate(window, inUpdate);
}

void Redrawclipboardfenster(bool inUpdate) {
    RecordCall(Call{"Redrawclipboardfenster", G_clipboardrec.Clipfenster, nullptr, 0, {}, inUpdate});
    EraseAndValidate(G_clipboardrec.Clipfenster, inUpdate);
}

void Clipboardfensteroeffnen() {
    if (G_clipboardrec.Clipfenster) return;
    Rect bounds = G_origingParameterPtr ? G_origingParameterPtr->Clipboardwindowposition : Rect{};
    if (bounds.right - bounds.left < 48 || bounds.bottom - bounds.top < 48) bounds = Rect{60, 40, 300, 400};
    WindowRef window = nullptr;
    if (CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &bounds, &window) != noErr) return;
    Str255 title;
    Stringholen(38, title);
    SetWTitle(window, title);
    G_clipboardrec = Clipboardfensterrec{};
    G_clipboardrec.Clipfenster = window;
    G_clipboardrec.Clipinhaltstyp = FourCC("????");
    ShowWindow(window);
    RecordCall(Call{"Clipboardfensteroeffnen", window, nullptr, 0, {}, false});
}

void Clipboardfensterschliessen() {
    WindowRef window = G_clipboardrec.Clipfenster;
    if (!window) return;
    RecordCall(Call{"Clipboardfensterschliessen", window, nullptr, 0, {}, false});
    if (G_clipboardrec.Clipinhalt) DisposeHandle(G_clipboardrec.Clipinhalt);
    if (IsValidWindowPtr(window)) DisposeWindow(window);
    G_clipboardrec = Clipboardfensterrec{};
}

namespace {
// Unlinks `record` from the list behind `head` (linked through Naechstes).
template <typename Rec>
void Unlink(Rec* head, const Rec* record) {
    for (Rec* p = head; p; p = p->Naechstes) {
        if (p->Naechstes == record) {
            p->Naechstes = record->Naechstes;
            return;
        }
    }
}
void DisposeIfValid(WindowRef window) {
    if (window && IsValidWindowPtr(window)) DisposeWindow(window);
}
}  // namespace

void Listefensterloeschen() {
    WindowRef window = G_listerec.Listefenster;
    if (!window) return;
    RecordCall(Call{"Listefensterloeschen", window, nullptr, 0, {}, false});
    DisposeIfValid(window);
    G_listerec.Listefenster = nullptr;
}

