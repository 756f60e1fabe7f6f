// Saving the file-list window's contents as a text file (a header line and
// one line per file, tab-separated, as the list's text gives them).
#pragma once

// Writes the file-list window's contents as a text file chosen in a save
// dialog.
void Listespeichern();
