// The file-list window: the files of a list (a batch, a search) in a window
// of their own. Until it is built its routines are stand-ins
// (WindowStandIns.cpp): the window redraws empty and closes as a plain
// window.
#pragma once

#include "platform/ui/MacWindows.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"

// Draws the file-list window (inside BeginUpdate/EndUpdate with inUpdate).
void Redrawlistefenster(WindowRef window, bool inUpdate);
// Closes the file-list window (nothing when it is closed).
void Listefensterloeschen();
// The entries of the file list (FileListEntries.cpp), kept whether or not
// the window is open: emptied by Dateilisteloeschen, appended to by
// Einelementeinfuegen, as text (a header line and one line per entry, tab-
// separated, each ended by a carriage return) by Listealshdlholen.
void Dateilisteloeschen();

struct FSSpec;
// Appends an entry; the name is the file's long name (UTF-8 turned into Mac
// Roman where it can be), the format name cut to 20 bytes.
void Einelementeinfuegen(const FSSpec& file, SInt32 fileSize, const Str255& formatName, SInt16 width,
                         SInt16 height, SInt16 depth, double resolutionX, double resolutionY, SInt32 cmyk,
                         SInt32 lab);
// Appends an entry of a string list (Listenart 1): the text alone.
void Texteintrageinfuegen(const Str255& text);
// The number of entries.
SInt32 Dateilisteanzahl();
// The whole list as text in a new handle (the caller owns it); nil when it
// cannot be had.
Handle Listealshdlholen();

// The file-list window's list as text on the clipboard.
void Listeinhaltkopieren();

void Dateilistefensteroeffnen();

void Klickinslistefenster(Point where);

void Listegroesseaendern(Point where);

void Listecontrolsverschieben();

void Listeoffsetsueberpruefen();
