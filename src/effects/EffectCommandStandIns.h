// Stand-ins for the interactive effect commands of the Image, Edit, Colors
// and Effects menus whose work is not built yet. Each records its call with
// its arguments (foundation/NotAvailable.h) and tells the user in an alert
// that the command is not available; the image stays as it is. The effects'
// own issues replace each with the real routine of the same name.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;

// Image menu and its size submenu.
void Aufloesung(Bildrec* bild);                 // resolution dialog
void Helligkeitkontrast(Bildrec* bild);         // brightness and contrast with preview
void Simplehelligkeitkontrast(Bildrec* bild);
void Levels(Bildrec* bild, SInt32 modus);
void Median(Bildrec* bild);
void Duplicateimage(Bildrec* bild);
void Pixmapinformation(Bildrec* bild);
void Vollbild(Bildrec* bild);                   // the image full screen
void Einbruzeln(Bildrec* bild, SInt32 mitundo, SInt32 methode);  // resample to the displayed size
void Liveoptionen();
void Bildshift(Bildrec* bild, SInt16 richtung);
void Invertcolortable(Bildrec* bild, bool batch);

// Edit menu.
void Abschneiden(Bildrec* bild);                // crop to the selection
void Abschneidenoptionen();
void Addborder(Bildrec* bild);
void Gridoptionen();
void Pasteclipboardintoalpha(Bildrec* bild);
void Pasteclipboardintogreen(Bildrec* bild);

// Colors menu.
void Bildpalettebearbeiten(Bildrec* bild);
void Palettesystemkonform(Bildrec* bild, SInt32 a, SInt32 b);
void Minimalepalette(Bildrec* bild, SInt32 flag);
void Farbtiefevariabel(Bildrec* bild);
void Farbentauschen(Bildrec* bild);
void Docolorize(Bildrec* bild);

// Effects menu and its channel, frame and colour-blindness submenus.
void Glassblocks(Bildrec* bild);
void Centerfilter(Bildrec* bild);
void Quicktimesingleeffect(Bildrec* bild, SInt32 mitdialog);
void Removeredeye(Bildrec* bild, const Rect& bereich);
void Removeredeyesettings();
void Overlaygrid(Bildrec* bild);
void Imagecalculator();
void Splitchannels(Bildrec* bild);
void Splitchannelssub(Bildrec* bild);
void Joinchannels(Bildrec* bild);
void Swapchannels(Bildrec* bild, SInt32 art);
void Optimizeblue(Bildrec* bild);
void Moveintored(Bildrec* bild);
void Mergeframesintowindow(Bildrec* bild);
void Removeblue(Bildrec* bild);
void nativeConvertToFilmstrip(Bildrec* bild);
void Simulatecolorblindness(Bildrec* bild, SInt32 art);
