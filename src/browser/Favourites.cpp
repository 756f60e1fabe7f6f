#include "browser/Favourites.h"

#include "foundation/Aliases.h"
#include "platform/memory/MacMemory.h"
#include "prefs/FolderRecord.h"

void Browseraddfavspec(Browserrec* browser, const FSSpec& ordner) {
    if (!Isfolder(ordner)) return;
    SInt32 dirid = 0;
    if (Getspecdirid(Str255(ordner.name), ordner.parID, ordner.vRefNum, dirid) != noErr) return;
    Folderrec* f = G_folderptr;
    if (!f || f->Favoritecount < 0 || f->Favoritecount >= kFavouritesMax) return;
    for (SInt32 i = 0; i < f->Favoritecount; ++i) {
        FSSpec spec{};
        SInt32 id = 0;
        if (Getaliasspecrec(f->Favoritebrowseritems[i], spec) == noErr &&
            Getspecdirid(Str255(spec.name), spec.parID, spec.vRefNum, id) == noErr && spec.vRefNum == ordner.vRefNum &&
            id == dirid)
            return;
    }
    AliasHandle& platz = f->Favoritebrowseritems[f->Favoritecount];
    if (platz) {
        DisposeHandle(platz);
        platz = nullptr;
    }
    if (Newaliasfuerordner(ordner, platz) != noErr || !platz) return;
    ++f->Favoritecount;
    Favoritenhoeheanpassen(browser);
    Redrawfavorites(browser);
}
