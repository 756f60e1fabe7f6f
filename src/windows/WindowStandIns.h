// Stand-ins for the drawing and opening routines of the image, layout,
// file-list and clipboard windows, which the update routing, the suspend
// handling and the event handlers call. The document windows' own issue
// replaces each of them with the real routine of the same name.
//
// What a stand-in does is the least that keeps the program sound: a redraw
// erases the window's update area and validates it, so that no update event
// repeats forever; the clipboard window opens and closes as an empty window.
// Every call is recorded in the stand-ins' call log
// (foundation/StandInCallLog.h), which keeps nothing unless a test installs
// one.
#pragma once

#include "foundation/StandInCallLog.h"  // the stand-ins' call log
#include "platform/MacTypes.h"
#include "platform/ui/MacWindows.h"
#include "windows/CloseImage.h"    // Fenster_loeschen, Bildtexteditentfernen
#include "windows/ImageDrawing.h"  // Redraw, the image windows' redraw dispatch

struct Bildrec;

void Redraw_layout(WindowRef window, bool inUpdate);
void Redrawlistefenster(WindowRef window, bool inUpdate);
void Redrawclipboardfenster(bool inUpdate);
// Opens the clipboard window into G_clipboardrec (its title is program string
// 38, its place the setting "clipboard window position"); nothing when it is
// open. Closes it again (nothing when closed).
void Clipboardfensteroeffnen();
void Clipboardfensterschliessen();

// Closing stand-ins: each records its call, disposes the window and unlinks
// the record from its list; a layout record belongs to whoever made it. The
// file-list window closes as a plain window.
//
void Layoutloeschen(WindowRef window);
void Listefensterloeschen();
// Empties the file-list window's list (nothing is listed until that window
// exists).
void Dateilisteloeschen();

namespace pv::standins {

// What a redraw stand-in does to its window: with inUpdate, erases the
// update region between BeginUpdate and EndUpdate; otherwise erases the whole
// content and validates it. Nothing for nil or a disposed window.
void EraseAndValidate(WindowRef window, bool inUpdate);

}  // namespace pv::standins
