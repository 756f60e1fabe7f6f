// Stand-ins for the browser services that the contextual menu of an image
// window calls and that are not built yet. Commands of their own record
// their call and tell the user that the command is not available
// (foundation/NotAvailable.h); queries record their call and answer the
// least that is sound.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Browserrec;

// All open image windows as a slide show.
void Viewallopenwindowsinslideshow();
// Sends files by e-mail: the browser's drop items or selection (browser
// given), else the one file. The stand-in answers unimpErr.
OSErr Browseremailfiles(Browserrec* browser, const FSSpec* datei, SInt16 art);
// Renames the file after asking for the new name; the specification follows
// the file. The stand-in answers unimpErr and leaves the file alone.
OSErr Browserfilerename(FSSpec& datei);
// The EXIF date of the image as text (the date taken, else the date
// changed); empty when it has none.
void Getexifdate(Bildrec* bild, Str255& datum);

// ---- What the browser's contextual menu asks of the browser window. The
// browser's issue replaces these stand-ins with its own routines and record
// fields of the same meaning.

// The window's regions (window-local; empty when not shown), its switches
// and counts. The stand-in: no region, nothing shown; the counts and the
// locked volume from the enabling pass's stand-ins.
struct Browserkontextzustand {
    Rect thumbnails{}, folderlist{}, dropcontent{}, favourites{}, toolbar{}, strip{}, preview{};
    SInt32 entries = 0, selected = 0, dropitems = 0, rowheight = 16;
    bool dropitemselected = false, namesshown = false, locked = false, histogram = false, hundredpercent = false;
    bool striptext = false, toolbarshown = false, footershown = false, previewpane = false, dropshown = false;
    bool favouritesarea = false, favouritesshown = false, showsfolder = false, sortfolderexists = false;
};
void Browserkontextzustandholen(Browserrec* browser, Browserkontextzustand& zustand);

// One entry of the browser's list.
struct Browsereintraginfo {
    FSSpec spec{};
    bool folder = false, alias = false, locked = false, selected = false;
    SInt16 label = 0, rating = 0;
};
// Entry n (from 0) of the list in list order; false past the end (the
// stand-in: there are none).
bool Browsereintragholen(Browserrec* browser, SInt32 n, Browsereintraginfo& info);
// Clears the entry's selected flag.
void Browsereintragabwaehlen(Browserrec* browser, SInt32 n);
// The entry under the local point, selected as the only one when it was not
// selected; false on empty space (the stand-in: false).
bool Browseritemggfmarkieren(Browserrec* browser, Point lokal);
// The folder row under the local point: its folder (nil when none), its
// special-row flags and row-kind flags (the stand-in: nil).
Handle Browserordnerhdlholen(Browserrec* browser, Point lokal, bool& sonderzeile, bool& zeilenart);
// The file specification of a folder row's folder.
bool Browserordnerspec(Handle ordner, FSSpec& spec);

// The question before a copy whose target exists: 0 replace it, 2 stop the
// whole run, anything else skip this file. Not built yet: the stand-in
// records its call and answers skip, so nothing is replaced unasked.
SInt16 Browserzielueberschreiben(const FSSpec& ziel, const FSSpec& quelle);

// Sets the browser's histogram switch (161 on, 162 off) or its 100-percent
// switch (163 on, 164 off) of the big preview.
void Browservorschauschaltersetzen(Browserrec* browser, SInt16 code);

// Drop item n (from 0) of the browser's drop area in drop-list order; false
// past the end (the stand-in: there are none).
bool Browserdropeintragholen(Browserrec* browser, SInt32 n, FSSpec& spec);
