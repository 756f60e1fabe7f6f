// Stand-ins for the browser commands of the Edit and Image menus that are not
// built yet: each records its call and tells the user that the command is
// not available (foundation/NotAvailable.h); queries answer "nothing".
#pragma once

#include "platform/MacTypes.h"

struct Browserrec;

void Browserallemarkieren(Browserrec* browser);
void Browserauswahlinvertieren(Browserrec* browser);
void Browseralledeselektieren(Browserrec* browser, bool neuzeichnen);
bool Browserselektionvorhanden(Browserrec* browser);
// Moves the selected files to the Trash.
void Browserdeletefiles(Browserrec* browser, SInt32 a, SInt32 b, SInt32 c);
// Rotates the selected files (0 left, 1 half turn, 2 right).
void Browserrotate(Browserrec* browser, SInt32 art);
void Browserslideshow(Browserrec* browser);
// The browser's rename and comment field: whether it exists and has a
// selection; cut, copy, paste and clear its text.
bool Browsertextfeldvorhanden(Browserrec* browser);
bool Browsertextfeldselektion(Browserrec* browser);
void Browsertextfeldbefehl(Browserrec* browser, SInt32 befehl);  // 1 cut, 2 copy, 3 paste, 4 clear
// Copies the selected entries' records to the clipboard ('FILE').
void Browserdateienkopieren(Browserrec* browser);
