#include "slideshow/SlideshowDisplay.h"

#include "bridges/PrvGWorld.h"
#include "bridges/PrvMemory.h"
#include "fileio/FolderLists.h"
#include "windows/WindowStandIns.h"

void Bufferfreigeben(Dateinamenrec* erster) {
    pv::standins::RecordCall({"Bufferfreigeben", nullptr, erster, 0, {}, false});
    for (Dateinamenrec* e = erster; e; e = e->Naechster) {
        PrvDisposeGWorld(&e->Vorladebild);
        PrvDisposeCTab(&e->Vorladefarbtabelle);
        PrvDisposeHandle(&e->Vorladebeschriftung);
    }
}
