// Stand-ins until these commands are built: each records its call and
// answers that the command is not available in this version.
#include "scripting/ScriptImageCommands.h"
#include "scripting/ScriptFrame.h"

// Gives the image, edit, save and close commands linkable bodies that touch no window, image or
// file. Each function leaves its parameters unnamed and hands its own name twice to
// ScriptNotAvailable. The answer goes straight back as the command's status, except in PasUnskew,
// whose bool result cannot carry one. No function here calls another or keeps state, so one can be
// replaced without regard to the rest. A parameter list that differs from the header would define
// an overload and leave the declared function unresolved at link time.
SInt16 AScale(WindowRef, SInt32, SInt32, SInt32) {
    return ScriptNotAvailable("AScale", "AScale");
}
SInt16 AInvert(WindowRef) {
    return ScriptNotAvailable("AInvert", "AInvert");
}
SInt16 AMirror(WindowRef, bool) {
    return ScriptNotAvailable("AMirror", "AMirror");
}
SInt16 AColorChange(WindowRef, SInt32, bool, bool) {
    return ScriptNotAvailable("AColorChange", "AColorChange");
}
SInt16 ARotate(WindowRef, SInt32, bool, bool) {
    return ScriptNotAvailable("ARotate", "ARotate");
}
SInt16 AMargins(WindowRef, SInt32, SInt32, SInt32, SInt32) {
    return ScriptNotAvailable("AMargins", "AMargins");
}
SInt16 AGamma(WindowRef, SInt32) {
    return ScriptNotAvailable("AGamma", "AGamma");
}
SInt16 ASharpen(WindowRef, SInt32, bool) {
    return ScriptNotAvailable("ASharpen", "ASharpen");
}
// Neither done nor same is written, so the caller's variables keep what they held; they mean
// something only if the caller set them beforehand.
SInt16 ACompare(WindowRef, WindowRef, SInt32, bool&, bool&) {
    return ScriptNotAvailable("ACompare", "ACompare");
}
SInt16 AEvenField(WindowRef) {
    return ScriptNotAvailable("AEvenField", "AEvenField");
}
SInt16 AOddField(WindowRef) {
    return ScriptNotAvailable("AOddField", "AOddField");
}
SInt16 ASwapFields(WindowRef) {
    return ScriptNotAvailable("ASwapFields", "ASwapFields");
}
SInt16 ATrim(WindowRef, SInt32) {
    return ScriptNotAvailable("ATrim", "ATrim");
}
SInt16 ASwapColors(WindowRef, const RGBColor&, const RGBColor&, bool) {
    return ScriptNotAvailable("ASwapColors", "ASwapColors");
}
SInt16 ALevels(WindowRef, SInt32, SInt32, SInt32, SInt32, SInt32) {
    return ScriptNotAvailable("ALevels", "ALevels");
}
SInt16 AAutoLevels(WindowRef) {
    return ScriptNotAvailable("AAutoLevels", "AAutoLevels");
}
SInt16 ABrightness(WindowRef, SInt32) {
    return ScriptNotAvailable("ABrightness", "ABrightness");
}
SInt16 AContrast(WindowRef, SInt32) {
    return ScriptNotAvailable("AContrast", "AContrast");
}
SInt16 AHue(WindowRef, SInt32) {
    return ScriptNotAvailable("AHue", "AHue");
}
SInt16 ASaturation(WindowRef, SInt32) {
    return ScriptNotAvailable("ASaturation", "ASaturation");
}
SInt16 AMinimize(WindowRef) {
    return ScriptNotAvailable("AMinimize", "AMinimize");
}
SInt16 ShowHideTools(WindowRef, SInt16) {
    return ScriptNotAvailable("ShowHideTools", "ShowHideTools");
}
SInt16 ViewAtMaxSize(WindowRef) {
    return ScriptNotAvailable("ViewAtMaxSize", "ViewAtMaxSize");
}
SInt16 AUnsharpMask(WindowRef, SInt32, SInt32, SInt32) {
    return ScriptNotAvailable("AUnsharpMask", "AUnsharpMask");
}
// The text pointer is never read, and the byte count and size are not held against kScriptTextMax
// and kScriptTextSizeMax here.
SInt16 APasDrawText(WindowRef, const char*, SInt32, SInt32, const RGBColor&, const Rect&, const Str255&, SInt32, SInt32, bool) {
    return ScriptNotAvailable("APasDrawText", "APasDrawText");
}
SInt16 APasDrawTextLine(WindowRef, const char*, SInt32, SInt32, const RGBColor&, Point, const Str255&, SInt32, SInt32, bool) {
    return ScriptNotAvailable("APasDrawTextLine", "APasDrawTextLine");
}
SInt16 AUnselect(WindowRef) {
    return ScriptNotAvailable("AUnselect", "AUnselect");
}
SInt16 AThreshold(WindowRef, SInt32) {
    return ScriptNotAvailable("AThreshold", "AThreshold");
}
SInt16 ACropSelection(WindowRef) {
    return ScriptNotAvailable("ACropSelection", "ACropSelection");
}
// count keeps the caller's value, so a zero found there after the call is not a count of pixels.
SInt16 ACountColor(WindowRef, const RGBColor&, SInt32&) {
    return ScriptNotAvailable("ACountColor", "ACountColor");
}
bool PasUnskew(WindowRef, SInt32, SInt32, SInt32, SInt32, SInt32, SInt32, SInt32, SInt32) {
    // The status is dropped because the function answers a bool; the false below is the same
    // answer the header gives for a window without an image.
    ScriptNotAvailable("PasUnskew", "PasUnskew");
    return false;
}
SInt16 ADoUndo(WindowRef) {
    return ScriptNotAvailable("ADoUndo", "ADoUndo");
}
SInt16 ADoRevert(WindowRef) {
    return ScriptNotAvailable("ADoRevert", "ADoRevert");
}
SInt16 ADoCopy(WindowRef, bool, SInt32) {
    return ScriptNotAvailable("ADoCopy", "ADoCopy");
}
SInt16 ADoCut(WindowRef) {
    return ScriptNotAvailable("ADoCut", "ADoCut");
}
SInt16 ADoPaste(WindowRef, bool, SInt32, SInt32) {
    return ScriptNotAvailable("ADoPaste", "ADoPaste");
}
SInt16 ASaveAs(WindowRef) {
    return ScriptNotAvailable("ASaveAs", "ASaveAs");
}
// Neither target nor unicodeName is dereferenced, so nil is harmless for both, and no file is
// written.
SInt16 AFensterSpeichern(WindowRef, const FSSpec*, OSType, bool, bool, const UInt8*) {
    return ScriptNotAvailable("AFensterSpeichern", "AFensterSpeichern");
}
// saveOption is not looked at: 'yes ', 'no  ' and 'ask ' all take the same path, and the window
// stays open.
SInt16 AFensterSchliessen(WindowRef, OSType) {
    return ScriptNotAvailable("AFensterSchliessen", "AFensterSchliessen");
}
