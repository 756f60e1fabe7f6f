// One undo level of an image (Undoebene): the descriptor kept inside the
// image record, whose pixels live in an undo file in the temporary folder
// (effects/Undo.h writes, restores and frees the levels).
//
// The descriptor lives only in memory and is plain data: a zero-filled slot
// (empty file name) is a free slot. A slot owns its file and its selection
// region until the undo routines free it.
#pragma once

#include "bridges/PrvLongRect.h"
#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"

// Number of undo slots an image record holds (Undoebenen), and the most
// levels kept at once (Undoanzahl).
inline constexpr SInt32 kUndoebenenanzahl = 41;
inline constexpr SInt32 kUndomaxanzahl = 40;

struct Undoebene {
    SInt32 undotextnr{};            // item of the undo texts' string list
    Str255 undotext;                // the text shown in the Edit menu
    FSSpec undodatei;               // the level's file; an empty name marks a free slot
    SInt32 breite{};                // image width, height and depth at save time
    SInt32 hoehe{};
    SInt32 tiefe{};
    SInt16 inhalt{};                // content flags (1 palette, 2 and 4 pixels, 8 both, 16 layers); 0 free
    bool hattemarkierung{};         // the image had a selection and its pixels were saved
    bool hattemarkierungsgworld{};  // a floating selection buffer was saved too
    RgnHandle markierungsregion{};  // copy of the selection outline, owned by the slot
    PrvLongRect markierungsrect;    // selection bounds
    SInt32 gamma{};
    bool hattealpha{};              // the image had an alpha channel
    SInt32 alphatiefe{};            // depth of the saved alpha buffer
    double xaufloesung{};           // resolution (dpi)
    double yaufloesung{};
    UInt32 exiforientierung{};      // the EXIF Orientation value of IFD 0; 0 when it has none
    UInt32 exiforientierungifd1{};  // the same of IFD 1 (the thumbnail's)
    double zoomx{};                 // zoom and scroll position of the window
    double zoomy{};
    SInt32 scrollx{};
    SInt32 scrolly{};
    SInt32 transparenzindex{};      // the image's transparent colour
    RGBColor transparenzfarbe{};
    bool transparenzaktiv{};
    Handle slices{};                // copy of the image's slice list (texts copied too), owned by the slot
    SInt32 sliceanzahl{};
    SInt32 framesanzahl{};          // frames of a GIF-like animation in the file after the pixels; 0 none
};
