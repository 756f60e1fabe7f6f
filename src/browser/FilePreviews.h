// File previews drawn into a rectangle (FilePreviews.cpp): the picture a
// file already carries (a picture or icon in its resource fork, a
// thumbnail in its data, a side file, an icon family file, a start-up
// screen, a movie's poster or frames), scaled into a rectangle of the current port without opening the
// file as a document. The drop shadow of previews is Drawshadow
// (StoredPreviews.h).
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/MacWindows.h"

// Draws the stored preview of the file into the rectangle; true when one
// was drawn. A non-nil `bild` is drawn instead of looking at the file; with
// `behalten` a picture found in the resource fork is handed back through
// it. `vergroessern` enlarges small previews to the rectangle; with
// `iconersatz` the file's icon is drawn when nothing else is (without
// counting as a preview); `fenster` (may be nil) is drawn into instead of
// the current port; `imbrowser` selects the browser's shadow colours and
// leaves camera raw files to their resource previews.
bool Vorschauausgeben(const Str255& name, SInt16 volume, SInt32 ordner, OSType typ, SInt32 datenlaenge,
                      SInt32 resourcelaenge, const Rect& rechteck, bool behalten, Handle& bild, bool vergroessern,
                      bool iconersatz, WindowRef fenster, bool quicktimeersatz, bool imbrowser);
// The text of the file's 'TEXT' preview (named by its 'pnot' note) in the
// interface font at 9 points.
void Textvorschauausgeben(const FSSpec& datei, const Rect& rechteck);
// A picture resource, or a picture given by the caller, fitted into the
// rectangle inset by 1 and framed.
void Pictthumbausgeben(const Rect& rechteck, SInt16 id);
void Picthdlthumbausgeben(const Rect& rechteck, Handle bild);

// What a resource fork offers as a preview: 'PICT' 29876 (else the first
// 'PICT'), else 'icns' -16455 (else the first 'icns'); and the 'TEXT' that
// its first 'pnot' names (the last 'Desc' entry naming a 'TEXT' wins).
// Reading never leaves the fork's bytes.
struct Resourcevorschau {
    OSType typ = 0;               // 'PICT', 'icns' or 0
    std::vector<UInt8> daten;     // the resource's bytes
    bool hattext = false;
    SInt16 textid = 0;
    std::vector<UInt8> text;      // the 'TEXT' resource's bytes, when it exists
};
bool Resourcevorschauwaehlen(std::span<const UInt8> fork, Resourcevorschau& vorschau);
