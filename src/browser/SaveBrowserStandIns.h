// Stand-ins for the browser services the save routine calls after a write:
// the resource-fork extras of a saved file (creator string, preview, custom
// icon) and the browsers' refresh of a changed file. The browser issues
// replace them; until then each records its call (windows/WindowStandIns.h);
// the extras write nothing and report success, so a save is complete
// without them.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "prefs/SettingsRecords.h"

struct Bildrec;
struct Prozentdialogrec;

// Adds the extras the settings select to the file's resource fork. `quelle`
// with the displayed width and height is the picture for the preview and the
// icons; `vorschaubild` a picture to use instead (nil: none). 0 on success.
OSErr Resourceinfosichern(Bildrec* bild, const FSSpec& datei, GWorldPtr quelle, SInt32 breite, SInt32 hoehe,
                          bool mitfortschritt, OSType art, SInt32 modus, Prozentdialogrec* prozent, Handle vorschaubild,
                          Speichereinstellungen& einstellungen);
// Every browser showing the file re-reads its entry and its preview.
void Refreshdatei(const FSSpec& datei);
