// Completing a save over an existing file: the new contents take the old
// file's place (its identity, name, Finder information kept), the old file's
// own resources may be carried over, type and creator are settled, and the
// image's IPTC record goes into the file's resource fork.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "prefs/SettingsRecords.h"

struct Bildrec;

// `ziel`: the file that must hold the result; `geschrieben`: the file the
// writer wrote (a temporary sibling, or the target itself when `neuedatei`).
// 0 on success, else the operating-system status (already reported).
OSErr Zieldateiersetzen(Bildrec* bild, FSSpec ziel, FSSpec geschrieben, bool neuedatei, SInt32 modus,
                        Speichereinstellungen& einstellungen);
// Copies the resources of `quelle` into `ziel`, except the pairs that a save
// writes anew. Failures are reported, not returned.
void Resourcenuebernehmen(const FSSpec& quelle, const FSSpec& ziel, SInt32 modus);
