// Stand-ins for the drawing, opening and closing routines of the layout,
// file-list and clipboard windows (declared in LayoutWindow.h,
// FileListWindow.h and ClipboardWindow.h), which the update routing, the
// suspend handling and the event handlers call. The document windows' own
// issue replaces each body with the real routine of the same name.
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
#include "windows/ClipboardWindow.h"
#include "windows/CloseImage.h"    // Fenster_loeschen, Bildtexteditentfernen
#include "windows/FileListWindow.h"
#include "windows/ImageDrawing.h"  // Redraw, the image windows' redraw dispatch
#include "windows/LayoutWindow.h"
