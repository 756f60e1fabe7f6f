// Image commands from scripts, and the window edit, save and close commands.
// Each runs one operation on the image of a window with the script state
// set (ScriptFrame.h) and answers a 16-bit status: 0 done, -1728 when the
// window holds no image, or the error the operation recorded.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;

// The most bytes a text drawn by APasDrawText or APasDrawTextLine may hold.
inline constexpr SInt32 kScriptTextMax = 1024;
// The largest text size in points they draw.
inline constexpr SInt32 kScriptTextSizeMax = 4096;

// The frame the commands share. ScriptBringToFront makes the window the
// active document window as a script's `activate` would (nothing for nil or
// a window that is not listed). ScriptImageBegin starts a command
// (PasScriptInit), brings the window to the front when asked and answers its
// image, or nil when it shows none; either way the caller ends the command
// with PasScriptExit.
void ScriptBringToFront(WindowRef window);
Bildrec* ScriptImageBegin(WindowRef window, bool toFront);

SInt16 AScale(WindowRef window, SInt32 xMilli, SInt32 yMilli, SInt32 algorithm);
SInt16 AInvert(WindowRef window);
SInt16 AMirror(WindowRef window, bool horizontal);
SInt16 AColorChange(WindowRef window, SInt32 depth, bool dither, bool grey);
// `tenths`: 1..3599 tenths of a degree.
SInt16 ARotate(WindowRef window, SInt32 tenths, bool smooth, bool addAlpha);
SInt16 AMargins(WindowRef window, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom);
SInt16 AGamma(WindowRef window, SInt32 gammaMilli);
SInt16 ASharpen(WindowRef window, SInt32 amount, bool diagonal);
SInt16 ACompare(WindowRef window1, WindowRef window2, SInt32 factorMilli, bool& done, bool& same);
SInt16 AEvenField(WindowRef window);
SInt16 AOddField(WindowRef window);
SInt16 ASwapFields(WindowRef window);
SInt16 ATrim(WindowRef window, SInt32 tolerance);
SInt16 ASwapColors(WindowRef window, const RGBColor& colour1, const RGBColor& colour2, bool inPalette);
SInt16 ALevels(WindowRef window, SInt32 inMinimum, SInt32 midtoneMilli, SInt32 inMaximum, SInt32 outMinimum,
               SInt32 outMaximum);
SInt16 AAutoLevels(WindowRef window);
SInt16 ABrightness(WindowRef window, SInt32 value);
SInt16 AContrast(WindowRef window, SInt32 value);
SInt16 AHue(WindowRef window, SInt32 value);
SInt16 ASaturation(WindowRef window, SInt32 value);
SInt16 AMinimize(WindowRef window);
SInt16 ShowHideTools(WindowRef window, SInt16 show);
SInt16 ViewAtMaxSize(WindowRef window);
SInt16 AUnsharpMask(WindowRef window, SInt32 radiusMilli, SInt32 amount, SInt32 threshold);
// `text`: UTF-8 bytes; `fontName` a Mac text.
SInt16 APasDrawText(WindowRef window, const char* text, SInt32 byteCount, SInt32 alignment, const RGBColor& colour,
                    const Rect& box, const Str255& fontName, SInt32 size, SInt32 style, bool antiAliased);
SInt16 APasDrawTextLine(WindowRef window, const char* text, SInt32 byteCount, SInt32 alignment, const RGBColor& colour,
                        Point position, const Str255& fontName, SInt32 size, SInt32 style, bool antiAliased);
SInt16 AUnselect(WindowRef window);
SInt16 AThreshold(WindowRef window, SInt32 level);
SInt16 ACropSelection(WindowRef window);
SInt16 ACountColor(WindowRef window, const RGBColor& colour, SInt32& count);
// The result is false when no image is found, else the unskew's result.
bool PasUnskew(WindowRef window, SInt32 x1, SInt32 y1, SInt32 x2, SInt32 y2, SInt32 x3, SInt32 y3, SInt32 x4,
               SInt32 y4);

// Edit, save and close.
SInt16 ADoUndo(WindowRef window);
SInt16 ADoRevert(WindowRef window);
SInt16 ADoCopy(WindowRef window, bool asJpeg, SInt32 quality);
SInt16 ADoCut(WindowRef window);
SInt16 ADoPaste(WindowRef window, bool atPosition, SInt32 first, SInt32 second);
// 0 saved, 1 not saved.
SInt16 ASaveAs(WindowRef window);
// `target` nil: the image's own file. `unicodeName`: 512 bytes, UTF-16 name
// as the save routine takes it (may be nil).
SInt16 AFensterSpeichern(WindowRef window, const FSSpec* target, OSType format, bool asCopy, bool webReady,
                         const UInt8* unicodeName);
// `saveOption`: 'yes ', 'no  ' or 'ask '.
SInt16 AFensterSchliessen(WindowRef window, OSType saveOption);
