// The defaults of a new image record and of the save settings. Every reader,
// the clipboard import, the new-document command and the layout conversion
// start from an image record given these defaults; several come from the
// user's preferences, so new images inherit the current transparency, gamma,
// measuring and footer settings.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;
struct Speichereinstellungen;

// Clears the whole record (its list link and window included) and sets the
// defaults: 72 x 72 dpi, EXIF orientation 1, format name "-", four blanks as
// animation kind, format code and open-event type, no background index, no
// stamp source, no previous tool, screen copies to rebuild, neutral picture
// operators, measuring mode 1 at scale 1.0, and from the preferences the
// selection-stamping transparency, the mobile codes, gamma, JPEG 2000
// quality, measuring unit and points and the footer bar. The colour-profile
// location is the user's Profiles support folder (created when missing), else
// the temporary-items folder. Nothing for nil; it cannot fail otherwise.
void Initfuerneuesbild(Bildrec* bild);

// Clears a save-settings record and sets its defaults. The word at byte 196
// is kept from the record G_saveprefsptr points to (which may be `record`
// itself). Always true.
bool Setdefaultsaveprefs(Speichereinstellungen& record);
