// The file-list window: the files of a list (a batch, a search) in a window
// of their own. Until it is built its routines are stand-ins
// (WindowStandIns.cpp): the window redraws empty and closes as a plain
// window.
#pragma once

#include "platform/ui/MacWindows.h"
#include "platform/quickdraw/QuickDraw.h"

// Draws the file-list window (inside BeginUpdate/EndUpdate with inUpdate).
void Redrawlistefenster(WindowRef window, bool inUpdate);
// Closes the file-list window (nothing when it is closed).
void Listefensterloeschen();
// Empties the file-list window's list (nothing is listed until that window
// exists).
void Dateilisteloeschen();

// The file-list window's list as text on the clipboard.
void Listeinhaltkopieren();

void Dateilistefensteroeffnen();

void Klickinslistefenster(Point where);

void Listegroesseaendern(Point where);

void Listecontrolsverschieben();

void Listeoffsetsueberpruefen();
