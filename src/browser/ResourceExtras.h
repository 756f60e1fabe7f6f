// Resource-fork extras after saving. Until they are built their routines are
// stand-ins (SaveBrowserStandIns.cpp): each records its call in the
// stand-ins' call log and does the least that is sound; a command of its own
// says in an alert that it is not available.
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
