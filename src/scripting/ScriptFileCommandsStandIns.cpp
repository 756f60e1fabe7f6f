// Stand-ins until these commands are built: each records its call and
// answers that the command is not available in this version.
#include "scripting/ScriptFileCommands.h"
#include "foundation/NotAvailable.h"
#include "scripting/ScriptFrame.h"

// ScriptNotAvailable supplies the -1 and also leaves its sentence in G_ScriptResultStr and -1 in
// G_scriptfehler, so a caller that ends with PasScriptExit answers -1 whatever result it passes
// on. The parameters have no names because nothing is read from them, so missing files are not
// told apart here.
SInt16 DoBatch(const FSSpec&, const FSSpec&, const FSSpec&) {
    return ScriptNotAvailable("DoBatch", "DoBatch");
}
SInt16 ACreateIcon(const FSSpec&, bool, SInt32, bool) {
    return ScriptNotAvailable("ACreateIcon", "ACreateIcon");
}
SInt16 AChangeComment(const FSSpec&, Handle) {
    return ScriptNotAvailable("AChangeComment", "AChangeComment");
}
SInt16 ASetDateFromContent(const FSSpec&) {
    return ScriptNotAvailable("ASetDateFromContent", "ASetDateFromContent");
}
SInt16 ARotateJPEGLossless(const FSSpec&, SInt32) {
    return ScriptNotAvailable("ARotateJPEGLossless", "ARotateJPEGLossless");
}
SInt16 PasConcatTIFF(const FSSpec&, const FSSpec&) {
    return ScriptNotAvailable("PasConcatTIFF", "PasConcatTIFF");
}
SInt16 PasRemoveResource(const FSSpec&) {
    return ScriptNotAvailable("PasRemoveResource", "PasRemoveResource");
}
SInt16 PasRebuildEXIFPreview(const FSSpec&) {
    return ScriptNotAvailable("PasRebuildEXIFPreview", "PasRebuildEXIFPreview");
}
// The window reference is not written, so a caller may use it only after a status of 0.
SInt16 ANewImageFromClipboard(WindowRef&) {
    return ScriptNotAvailable("ANewImageFromClipboard", "ANewImageFromClipboard");
}
SInt16 ANewImageWithSender(const FSSpec&, OSType) {
    return ScriptNotAvailable("ANewImageWithSender", "ANewImageWithSender");
}
SInt16 ATWAINAquire() {
    return ScriptNotAvailable("ATWAINAquire", "ATWAINAquire");
}
SInt16 ACallAquirePlugin(const Str255&) {
    return ScriptNotAvailable("ACallAquirePlugin", "ACallAquirePlugin");
}
// With no return value, the refusal reaches the script only through G_scriptfehler, which
// PasScriptExit puts in place of the caller's result.
void RemoteSlideshow(SInt32) {
    ScriptNotAvailable("RemoteSlideshow", "RemoteSlideshow");
}
SInt16 AStopSlidehow() {
    return ScriptNotAvailable("AStopSlidehow", "AStopSlidehow");
}
// A query, so it touches neither G_scriptfehler nor the error text; a command that asks it can
// still succeed and simply sees no running show.
bool PasSlideshowRunning() {
    pv::standins::Record("PasSlideshowRunning", nullptr);
    return false;
}
void ANotificationStatus(bool) {
    ScriptNotAvailable("ANotificationStatus", "ANotificationStatus");
}
void StartWatchMode() {
    ScriptNotAvailable("StartWatchMode", "StartWatchMode");
}
SInt16 PasSetMoveFolderAlias(SInt32, Handle) {
    return ScriptNotAvailable("PasSetMoveFolderAlias", "PasSetMoveFolderAlias");
}
void PasSpotlightSearch(const char*, SInt32, bool) {
    ScriptNotAvailable("PasSpotlightSearch", "PasSpotlightSearch");
}
// The reply descriptor is left alone, here and in the metadata readers below. A caller that
// disposes of it afterwards must therefore have initialised it before the call.
SInt16 PasGetEXIF(WindowRef, SInt16, AEDesc*, bool) {
    return ScriptNotAvailable("PasGetEXIF", "PasGetEXIF");
}
SInt16 PasGetEXIFAsText(WindowRef, AEDesc*) {
    return ScriptNotAvailable("PasGetEXIFAsText", "PasGetEXIFAsText");
}
SInt16 PasGetFileIPTC(const FSSpec&, AEDesc*) {
    return ScriptNotAvailable("PasGetFileIPTC", "PasGetFileIPTC");
}
SInt16 PasSetFileIPTC(const FSSpec&, const AEDesc*) {
    return ScriptNotAvailable("PasSetFileIPTC", "PasSetFileIPTC");
}
SInt16 PasGetFileInfo(const FSSpec&, AEDesc*) {
    return ScriptNotAvailable("PasGetFileInfo", "PasGetFileInfo");
}
SInt16 PasGetDPXMetadata(const FSSpec&, AEDesc*) {
    return ScriptNotAvailable("PasGetDPXMetadata", "PasGetDPXMetadata");
}
SInt16 PasGetFileEXIFText(const FSSpec&, AEDesc*) {
    return ScriptNotAvailable("PasGetFileEXIFText", "PasGetFileEXIFText");
}
// Refuses the coercion by status alone: the result descriptor is not filled and no script error
// text is recorded.
SInt16 CoercePathTextToFSSpec(Handle, AEDesc*) {
    pv::standins::Record("CoercePathTextToFSSpec", nullptr);
    return errAEWrongDataType;
}
// The status tells whether the put worked and is not the error passed in. Having nothing to put
// counts as success, so an error of 0 adds no parameter; a reply of typeNull means that the sender
// waits for no answer.
OSErr PutReplyErrorNumber(AppleEvent* reply, OSErr error) {
    if (!reply || reply->descriptorType == typeNull || error == 0) return noErr;
    // Widened first because typeSInt32 promises four bytes while OSErr holds two; -43 travels as a
    // four-byte -43.
    const SInt32 code = error;
    return AEPutParamPtr(reply, keyErrorNumber, typeSInt32, &code, sizeof code);
}
