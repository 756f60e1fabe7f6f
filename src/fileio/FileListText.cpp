#include "fileio/FileListText.h"

#include "bridges/PrvFiles.h"
#include "fileio/Save.h"
#include "fileio/SaveDialog.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "platform/memory/MacMemory.h"
#include "windows/FileListWindow.h"

namespace {
constexpr SInt16 kFileListSaveKind = 5;
constexpr OSType kTextType = FourCC("TEXT");
constexpr OSType kTextCreator = FourCC("R*ch");
}  // namespace

void Listespeichern() {
    FSSpec ziel;
    HFSUniStr255 unicodename{};
    SInt32 unicodeflag = 0;
    bool nurauswahl = false;
    if (!Dateinameeingeben(nullptr, ziel, unicodename, unicodeflag, kFileListSaveKind, nurauswahl, nullptr, false))
        return;
    // A short form that another file has already is not written over.
    Langennamenutzen(ziel, unicodename, unicodeflag);
    Handle text = Listealshdlholen();
    if (!text) {
        Systemalrtausfuehren(memFullErr, Str255(ConstStringPtr(ziel.name)), 0);
        return;
    }
    SInt16 ref = 0;
    if (Dateianlegenundoeffnen(ziel, kTextCreator, kTextType, ref, false, 0)) {
        HLock(text);
        const bool geschrieben = Blockschreiben(ref, SInt32(GetHandleSize(text)), *text, 0);
        HUnlock(text);
        // The file is written under the dialog's short name and then given
        // the whole name that was chosen.
        if (Dateischliessen(ref) == noErr && geschrieben && unicodeflag != 0) PrvRenameUnicode(ziel, unicodename, 1);
    }
    DisposeHandle(text);
}
