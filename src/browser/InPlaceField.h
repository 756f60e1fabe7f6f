// The in-place name and search field of the browser window (InPlaceField.cpp):
// one text field at a time, over the name line of an entry (renaming it) or
// over the tool bar's search field.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct Browserrec;
struct Browserdateirec;

// Opens the rename field over the name line of entry `index` (nothing on a
// locked volume or with file names hidden), its base name selected.
void Browseraddeditfield(Browserrec* browser, SInt32 index);

// Draws the open field; nothing when none is open.
void Browserdraweditfield(Browserrec* browser);

// Brings the folder tree row of a folder entry whose name changed up to date.
void Ordnerzeileumbenennen(Browserrec* browser, Browserdateirec* entry);

// The number of info lines shown under the name (size, dates, EXIF line).
SInt32 Browserinfozeilen();

// The name line of the cell at `column`, visible `row` (window coordinates).
Rect Browsernamenzeile(Browserrec* browser, SInt32 column, SInt32 row);

// The browser's rename and comment field: whether it exists and has a
// selection; cut, copy, paste and clear its text.
bool Browsertextfeldvorhanden(Browserrec* browser);

bool Browsertextfeldselektion(Browserrec* browser);

void Browsertextfeldbefehl(Browserrec* browser, SInt32 befehl);  // 1 cut, 2 copy, 3 paste, 4 clear

// Ends the rename or search field; with `behalten` the typed name is given
// to the item (a name the file system cannot take is refused with an alert,
// the item keeping its name).
void Browserremoveeditfield(Browserrec* browser, bool behalten);

// True once for a browser whose entry was renamed in place since the last
// call: the idle pass then sorts its entries anew (not at once, while a click
// or a key may still hold an entry's index).
bool Browserumbenanntholen(const Browserrec* browser);
