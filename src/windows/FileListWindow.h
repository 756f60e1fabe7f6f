// The file-list window (G_listerec): a list of files (or of a file's
// strings) shown as the printed pages of the current page format, one page at
// a time, with page buttons and scroll bars over the sheet.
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
// Appends an entry of a list of strings: the text (Mac Roman) in place of
// the name.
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

// The seven column texts of entry `nummer` (from 1); all empty (and false)
// for a number outside the list.
bool Listealsstrauslesen(Str255 (&texte)[7], SInt32 nummer);
// Lines per page, entry count and page count from the list text styles and
// margins.
void Listezeilenundseiten();
// The paper and page fields again from the page format, the window placed
// and sized for them.
void Listeseitenformatgeaendert();
// Scroll procedures of the scroll bars (amount in pixels).
void Listescrollhoch(SInt32 amount, bool sofort, WindowRef window);
void Listescrollrunter(SInt32 amount, bool sofort, WindowRef window);
void Listescrolllinks(SInt32 amount, bool sofort, WindowRef window);
void Listescrollrechts(SInt32 amount, bool sofort, WindowRef window);
