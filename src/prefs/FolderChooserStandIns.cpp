/*
 * Runs a modal folder dialog and returns the chosen folder through the reference parameters. The
 * prompt is fetched before the dialog is created; the dialog is then run, its reply read, and both
 * are disposed. G_filerequesteroffen is set only while the dialog runs, and a call made in that
 * time ends in the alert. The parameters are written only when a valid reply leads to a folder.
 */
#include "prefs/FolderChoosers.h"

#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/Messages.h"
#include "platform/corefoundation/CFString.h"
#include "platform/ui/Navigation.h"
#include "records/Globals.h"

namespace {
constexpr SInt16 kFileDialogOpenAlert = 65;  // a file dialog is already open
}  // namespace

bool Pfadholen(SInt16& volume, SInt32& dirID, Str255& name, void*, SInt16 promptNumber) {
    if (G_filerequesteroffen) {
        Alrtausfuehren(kFileDialogOpenAlert, 0);
        return false;
    }
    NavDialogCreationOptions options;
    NavGetDefaultDialogCreationOptions(&options);
    Str255 prompt;
    Stringholen(promptNumber, prompt);
    CFStringRef message =
        prompt.empty() ? nullptr : CFStringCreateWithPascalString(nullptr, prompt, kCFStringEncodingMacRoman);
    options.message = message;
    options.optionFlags &= ~NavDialogOptionFlags(kNavAllowMultipleFiles);

    NavDialogRef dialog = nullptr;
    OSStatus status = NavCreateChooseFolderDialog(&options, nullptr, nullptr, nullptr, &dialog);
    if (message) CFRelease(message);
    if (status != noErr || !dialog) return false;

    G_filerequesteroffen = true;
    status = NavDialogRun(dialog);
    // Cleared before the status is looked at, so a cancelled or failed run does not block the next
    // chooser.
    G_filerequesteroffen = false;
    bool chosen = false;
    NavReplyRecord reply;
    if (status == noErr && NavDialogGetReply(dialog, &reply) == noErr) {
        FSSpec folder;
        SInt32 ownID = 0;
        if (reply.validRecord && NavReplyGetFSSpec(&reply, 1, &folder) == noErr &&
            GetSpecRecDirID(folder, ownID) == noErr) {
            // An FSSpec carries the id of the parent directory, so the folder's own id from
            // GetSpecRecDirID is returned instead.
            volume = folder.vRefNum;
            dirID = ownID;
            name = Str255(ConstStringPtr(folder.name));
            chosen = true;
        }
        NavDisposeReply(&reply);
    }
    NavDialogDispose(dialog);
    return chosen;
}
