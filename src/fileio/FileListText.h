// Saving the file-list window's contents as a text file. Until it is built
// the routine is a stand-in (SaveStandIns.cpp): it records its call and
// tells the user that saving is not available (message 321).
#pragma once

// Writes the file-list window's contents as a text file chosen in a save
// dialog.
void Listespeichern();
