// What the preferences dialog's OK and Cancel bring to the open windows: image
// windows checked and redrawn when the display settings changed, browsers
// given the settings they keep copies of (tool bar, cells, layout, sort,
// previews), and the save and batch formats kept among the offered ones.
#pragma once

#include "prefs/Parameterrec.h"

// `before`: the record as the dialog opened; `snapshot`: the last page
// snapshot; ok false after Cancel.
void Voreinstellungenuebernehmen(const Parameterrec& before, const Parameterrec& snapshot, bool iconsChanged,
                                 bool nested, bool ok);

// Copies changed browser settings into every open browser window.
void Browsereinstellungenuebernehmen(const Parameterrec& snapshot, bool iconsChanged);
