// Stand-ins for the routines of other subsystems that making a new image
// document calls: effects (depth conversion, scaling), metadata (IPTC from
// EXIF, UTF-8 comments, EXIF text, XMP in the resource fork), the tool panel
// and palettes, window arrangement, help tags, Services, animation frames, and the process and bottom-bar questions of
// the foundation and tools. Each records its call in the shared stand-in log
// (windows/WindowStandIns.h). Where the behaviour is small and fully
// described (the minimum window rectangle, the width of the bottom bar's
// information area, the front-process test, a 32-bit copy, scaling by a
// factor) the stand-in does it; the rest leave the record as it is. The
// owning subsystems replace them with their real routines of the same names.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/HelpTags.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;
struct ExifInfo;

// Effects: replaces a 16-bit or indexed buffer by a 32-bit copy (nothing
// when the copy cannot be made).
void Convertgworldto32bit(GWorldPtr& gworld, const RGBColor* palette);
// Metadata: fills empty IPTC fields from the EXIF data.
void EXIFtoANPAAuswerten(ExifInfo* exif, Handle& iptc, SInt32 kind, bool switch1, bool switch2,
                         const Str255& fileName);
// Metadata: makes a text handle hold UTF-8.
void Verifyutf8hdl(Handle& text);
// Metadata: the EXIF entries as text; the stand-in has none (nil).
Handle Getexiftexthdl(ExifInfo* exif, bool tabbed, bool padded);
// Metadata: reads an XMP packet kept in the file's resource fork into Xmphdl.
void Xmpresourceauswerten(const FSSpec& spec, Bildrec* bild, SInt32 kind);
// Tools: shows the tool panel across the top of the window.
void Bildshowtools(Bildrec* bild);
// Tools: shows (or hides) the coordinates palette.
void Koordinatentoggeln(Bildrec* bild);
// Processing: arranges the document windows.
void Panordnen(SInt32 mode);
// Foundation: true when the application is the front process.
bool Processvorne();
// Help tags of the image window.
// The stand-in provides no tag.
OSStatus Bildhilfeinhalt(WindowRef window, Point where, HMContentRequest request,
                         HMContentProvidedType* outContentProvided, HMHelpContentPtr content);
// Bridges: installs the Services-menu handler of the window.
void PrvInstallServiceHandler(WindowRef window, EventHandlerUPP handler, Bildrec* bild);
// Animation: appends `neu` as a frame of `bild` (the frame list then owns its
// pixels); false when it was not appended. The stand-in appends nothing.
bool Frameeinfuegen(Bildrec* neu, Bildrec* bild);
// Animation: shows frame `index` of the image.
void Bildnranspringen(Bildrec* bild, SInt32 index, bool redraw, SInt32 a, SInt32 b);
