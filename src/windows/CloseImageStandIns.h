// Stand-ins for the routines of other subsystems that closing an image calls
// (selection, layers, metadata objects, drag handlers, the film
// palette, movies, the background loading task, the editing client and the
// layouts' placed images). Each records its call in the shared stand-in log
// (windows/WindowStandIns.h) and frees what it can see the record owns, so
// that closing leaks nothing; the owning subsystems replace them with their
// real routines of the same names.
#pragma once

#include "metadata/Exif.h"
#include "metadata/Iptc.h"  // Exitiptchdl, for the callers of these stand-ins
#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;
struct ExifInfo;
struct MovieType;

// Selection: disposes the selection region and the floating selection's
// pixel and mask buffers.
void Freewindowselectiongworld(Bildrec* bild);
// Text layers: frees the layer table; nothing makes one yet, so the stand-in
// only clears the fields.
void Pvdeletelayers(Bildrec* bild);
// Metadata: the XMP object; nothing makes it yet, so its field is cleared
// (the IPTC record is released by Exitiptchdl, metadata/Iptc.h, the EXIF
// record by ExifDisposeInfo, metadata/Exif.h).
void XMPDispose(void*& xmp);
// Drag handlers of the image window.
void Pictdragroutineninstallieren(Bildrec* bild, WindowRef window, Bildrec* userData);
void Pictdragroutinenentfernen(Bildrec* bild, WindowRef window);
// Closes the film palette (disposes it and clears Filmfenster).
void Filmfensterschliessen(Bildrec* bild);
// Stops and disposes a movie and clears the variable; closes the video source.
void PrvDisposeMovie(MovieType**& movie);
void SeqGrabClose();
// Ends the background loading task and clears the variable.
void Exitbildloadtask(void*& task);
// Tells the application that asked to edit a file that it was closed.
void Eventaneditcallersenden(SInt32 kind, const FSSpec& file, const FSSpec& original, OSType openType);
// True when a placed image of some layout window shows `bild`. Layouts hold
// no placed images yet: the stand-in answers from the set the tests give.
bool Bildinlayout(const Bildrec* bild);

namespace pv::standins {
// Test hook: makes Bildinlayout answer true for `bild` (false: forget it).
void SetImagePlacedInLayout(const Bildrec* bild, bool placed);
}  // namespace pv::standins
