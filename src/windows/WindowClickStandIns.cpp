#include "windows/ClipboardWindow.h"
#include "windows/CloseImage.h"
#include "windows/FileListWindow.h"
#include "windows/LayoutEditing.h"
#include "windows/LayoutWindow.h"
#include "windows/ToolPanel.h"

#include "windows/Bildrec.h"
#include "windows/WindowRecords.h"
#include "windows/WindowStandIns.h"

namespace {

void Record(const char* routine, WindowRef window, const void* record, SInt32 number = 0) {
    pv::standins::RecordCall(pv::standins::Call{routine, window, record, number, {}, false});
}

SInt32 Packed(Point pt) { return (SInt32(pt.v) << 16) | UInt16(pt.h); }

void Resize(WindowRef window, Point where) {
    if (window && IsValidWindowPtr(window)) ResizeWindow(window, where, nullptr, nullptr);
}

}  // namespace

void Klickinslistefenster(Point where) { Record("Klickinslistefenster", G_listerec.Listefenster, nullptr, Packed(where)); }
void Klickinclipboard(Point where) { Record("Klickinclipboard", G_clipboardrec.Clipfenster, nullptr, Packed(where)); }

void Listegroesseaendern(Point where) {
    Record("Listegroesseaendern", G_listerec.Listefenster, nullptr, Packed(where));
    Resize(G_listerec.Listefenster, where);
}
void Clipboardgroesseaendern(Point where) {
    Record("Clipboardgroesseaendern", G_clipboardrec.Clipfenster, nullptr, Packed(where));
    Resize(G_clipboardrec.Clipfenster, where);
}

void Ggfschliessen(WindowRef& palette) {
    Record("Ggfschliessen", palette, nullptr);
    if (palette && IsValidWindowPtr(palette)) DisposeWindow(palette);
    palette = nullptr;
}

void Bildtooleinaus(Bildrec* bild) { Record("Bildtooleinaus", bild ? bild->Bildfenster : nullptr, bild); }
