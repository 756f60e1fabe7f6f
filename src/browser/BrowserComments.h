// Comments of browser files (BrowserComments.cpp): the comment segment of a
// JPEG, the comment extension of a GIF, and for every kind of file (JPEG and
// GIF too while the save settings allow resource data) the 'TEXT' resource
// 29876 in its resource fork, which lives in the file's sidecar.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Browserrec;

inline constexpr SInt16 kKommentarresource = 29876;

// Edits the comment of the first selected file in the comment dialog and
// writes the edited text into every selected file.
void Browsercommentaendern(Browserrec* browser);

// Writes the comment (UTF-8 bytes, the handle's size) into one file for the
// scripting interface: 0 or the status of the failed JPEG write (shown with
// the file's name).
OSErr Kommentaraendern(const FSSpec& datei, Handle kommentar);

// Puts a copy of the data into the item's resource fork as the resource of
// that type and id (replacing one there), making the fork, with the file's
// own type and creator, when it has none. The current resource file stays.
OSErr Resourceinforkschreiben(const FSSpec& datei, ResType typ, SInt16 id, Handle daten);

// Writes the comment as 'TEXT' 29876 into the file's resource fork, made
// (with the file's own type and creator) when it has none. Failures are
// shown with the file's name and returned.
OSErr Kommentarresourcesichern(const FSSpec& datei, Handle kommentar);
