#include "prefs/PageDrawing.h"

#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/InternalFonts.h"
#include "foundation/Messages.h"
#include "foundation/UpperServices.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/ui/TextEdit.h"
#include "prefs/FolderChoosers.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "records/SlideshowSettings.h"

namespace pv::prefs {
namespace {

constexpr SInt16 kFrame = 6;
constexpr SInt16 kLinkTexts = 3400;
constexpr SInt16 kDrawingTexts = 31500;  // 2 and 3: the labels of the library version box

Parameterrec& DrawnSettings() { return *G_origingParameterPtr; }

RGBColor ShowColour(SInt32 offset) {
    return offset == 172 ? G_slideshowsettingsptr->Hintergrundfarbe : G_slideshowsettingsptr->Textfarbe;
}

void DrawLink(DialogRef dialog, DialogItemIndex item, SInt16 string) {
    const Rect r = Itemrechteck(dialog, item);
    Str255 text;
    PVGetIndString(text, kLinkTexts, string);
    Genevasetzen();
    TextSize(9);
    TextFace(underline);
    RGBColor blue{0, 0, 0xDDDD};
    RGBForeColor(&blue);
    MoveTo(r.left, SInt16(r.top + 9));
    DrawString(text.data);
    RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    TextFace(normal);
    TextSize(12);
    TextFont(systemFont);
}

}  // namespace

SInt32 MoveFolderSlot(SInt32 page, SInt16 item) {
    const SInt32 k = item - kFrame;
    if (k < 1 || k > 19 || (k % 2) == 0) return -1;
    const SInt32 base = page == 29 ? 0 : page == 36 ? 10 : page == 37 ? 20 : -1;
    return base < 0 ? -1 : base + (k - 1) / 2;
}

void Pencolouruseritem(DialogRef dialog, DialogItemIndex item) {
    const SInt32 j = (item - kFrame - 3) / 3;
    if (j >= 0 && j < 8) Farbfeldmitrahmen(dialog, item, DrawnSettings().Openhpglrec.pens[j].colour);
}

void Importcolouruseritem(DialogRef dialog, DialogItemIndex item) {
    const SInt32 j = (item - kFrame - 3) / 2;
    if (j >= 0 && j < 16) Farbfeldmitrahmen(dialog, item, DrawnSettings().Openlotuscolorarray[j]);
}

void Slideshowcolour1useritem(DialogRef dialog, DialogItemIndex item) {
    Farbfeldmitrahmen(dialog, item, ShowColour(172));
}
void Slideshowcolour2useritem(DialogRef dialog, DialogItemIndex item) {
    Farbfeldmitrahmen(dialog, item, ShowColour(178));
}

void Movefolderuseritem(DialogRef dialog, DialogItemIndex item) {
    const SInt32 slot = MoveFolderSlot(DrawnSettings().Prefslastselection, item);
    if (slot >= 0 && slot < kMoveFolderCount) Pfaduseritemausgeben(dialog, item, G_folderptr->Slideshowmovefolder[slot]);
}

void Externaleditoruseritem(DialogRef dialog, DialogItemIndex item) {
    const SInt32 n = item - kFrame - 11;
    if (n >= 0 && n < kExternalEditorCount) Pfaduseritemausgeben(dialog, item, G_folderptr->Externaleditor[n]);
}

void Scratchfolderuseritem(DialogRef dialog, DialogItemIndex item) {
    Pfaduseritemausgeben(dialog, item, G_folderptr->Scratchaliasfolder);
}
void Slideshowfolderuseritem(DialogRef dialog, DialogItemIndex item) {
    Pfaduseritemausgeben(dialog, item, G_folderptr->Slideshowaliasfolder);
}
void Browserselecteduseritem(DialogRef dialog, DialogItemIndex item) {
    Pfaduseritemausgeben(dialog, item, G_folderptr->Browserselected);
}
void Photolibraryuseritem(DialogRef dialog, DialogItemIndex item) {
    Pfaduseritemausgeben(dialog, item, G_folderptr->Iphotolib);
}
void Slideshowsounduseritem(DialogRef dialog, DialogItemIndex item) {
    Pfaduseritemausgeben(dialog, item, G_folderptr->Slideshowsound);
}

void Textbox401useritem(DialogRef dialog, DialogItemIndex item) { Genevatextboxausgeben(Itemrechteck(dialog, item), 401); }
void Textbox403useritem(DialogRef dialog, DialogItemIndex item) { Genevatextboxausgeben(Itemrechteck(dialog, item), 403); }
void Libraryversionuseritem(DialogRef dialog, DialogItemIndex item) {
    const Rect r = Itemrechteck(dialog, item);
    Str255 version, notice, versionLabel, noticeLabel;
    if (auto texts = pv::services::Files().PrvJpegLibraryVersion) texts(version, notice);
    PVGetIndString(versionLabel, kDrawingTexts, 2);
    PVGetIndString(noticeLabel, kDrawingTexts, 3);
    Genevasetzen();
    TextSize(9);
    MoveTo(r.left, SInt16(r.top + 9));
    DrawString(Str255(versionLabel.str() + version.str()).data);
    MoveTo(r.left, SInt16(r.top + 21));
    DrawString(Str255(noticeLabel.str() + notice.str()).data);
    TextSize(12);
    TextFont(systemFont);
}

void Link1useritem(DialogRef dialog, DialogItemIndex item) { DrawLink(dialog, item, 4); }
void Link2useritem(DialogRef dialog, DialogItemIndex item) { DrawLink(dialog, item, 3); }

}  // namespace pv::prefs

void Genevatextboxausgeben(const Rect& box, SInt16 id) {
    Handle text = GetResource(FourCC("TEXT"), id);
    if (!text) return;
    EraseRect(&box);
    Genevasetzen();
    TextSize(9);
    HLock(text);
    TETextBox(*text, GetHandleSize(text), &box, teFlushLeft);
    HUnlock(text);
    TextSize(12);
    TextFont(systemFont);
    ReleaseResource(text);
}
