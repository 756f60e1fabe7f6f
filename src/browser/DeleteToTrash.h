// Moving browser files to the Trash (DeleteToTrash.cpp): the freedesktop
// Trash of the file layer ($XDG_DATA_HOME/Trash/files with a .trashinfo in
// Trash/info for each item).
#pragma once

#include "platform/MacTypes.h"

struct Browserrec;

// Removes the selected entries' files: to the Trash with their THM and XMP
// side files, or with `sofort` deleted at once (side files stay; a file
// already gone counts as deleted). With `fragen` alert 534 (Trash, button 1
// goes on) or 536 (at once, button 2 goes on) asks first. A file the Trash
// does not take stays selected and is reported by name; only with "browser
// trash instead delete" off does alert 513 offer to delete such files at
// once (button 2). The removed entries leave every browser, and the entry
// that followed the last of them becomes selected. The fourth argument is
// not used.
void Browserdeletefiles(Browserrec* browser, SInt32 fragen, SInt32 sofort, SInt32 unbenutzt);
