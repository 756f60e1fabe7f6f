// Subroutine-call events for the handlers of the bundle's scripts (see
// OutgoingScripts.h): every builder addresses the current process, puts the
// positional parameters as a list under '----' and the handler's name as
// text under 'snam'.
#include <cstring>
#include <functional>

#include "bridges/PosixPath.h"
#include "foundation/Aliases.h"
#include "platform/appleevents/Processes.h"
#include "scripting/OutgoingScripts.h"

namespace {

// These two codes mark an event as an AppleScript subroutine call. Such an event carries the
// handler's name in lower case, which is why the builders below write their names that way.
constexpr AEEventClass kSkriptsuite = FourCC("ascr");
constexpr AEEventID kUnterprogrammaufruf = FourCC("psbr");
constexpr AEKeyword kHandlername = FourCC("snam");

// The list of positional parameters is filled by `fuellen`; on any failure
// the event is disposed again.
OSErr Aufrufbauen(AppleEvent& event, const char* handler, const std::function<OSErr(AEDescList&)>& fuellen) {
    AEDesc adresse, liste;
    // Cleared before the first step that can fail, so the caller gets a null descriptor even when
    // AECreateAppleEvent is never reached.
    event = AEDesc{};
    const ProcessSerialNumber prozess{0, kCurrentProcess};
    OSErr status = AECreateDesc(typeProcessSerialNumber, &prozess, sizeof prozess, &adresse);
    // Each step runs only while the status is noErr. The first failure therefore skips the rest,
    // and its status is the one answered.
    if (status == noErr)
        status = AECreateAppleEvent(kSkriptsuite, kUnterprogrammaufruf, &adresse, kAutoGenerateReturnID,
                                    kAnyTransactionID, &event);
    if (status == noErr) status = AECreateList(nullptr, 0, false, &liste);
    if (status == noErr) status = fuellen(liste);
    // The Apple Event Manager copies the list into the event, so the list made here is still
    // disposed below, on success as well as on failure.
    if (status == noErr) status = AEPutParamDesc(&event, keyDirectObject, &liste);
    if (status == noErr) status = AEPutParamPtr(&event, kHandlername, typeChar, handler, Size(std::strlen(handler)));
    AEDisposeDesc(&adresse);
    AEDisposeDesc(&liste);
    if (status != noErr) AEDisposeDesc(&event);
    return status;
}

// Index 0 appends to the list. A nil text goes in as an empty one instead of being left out,
// because the script takes its parameters by position and later ones would otherwise move up.
OSErr Textanhaengen(AEDescList& liste, const char* text) {
    return AEPutPtr(&liste, 0, typeChar, text ? text : "", text ? Size(std::strlen(text)) : 0);
}

OSErr Langanhaengen(AEDescList& liste, SInt32 wert) { return AEPutPtr(&liste, 0, typeSInt32, &wert, sizeof wert); }

// A file whose path cannot be made adds nothing to the list and answers the conversion's status.
OSErr Pfadanhaengen(AEDescList& liste, const FSSpec& datei) {
    char pfad[kPosixPathBufferSize];
    const OSErr status = FSSpecToPOSIXPath(datei, pfad);
    return status != noErr ? status : Textanhaengen(liste, pfad);
}

OSErr Aliasanhaengen(AEDescList& liste, const FSSpec& datei) {
    AliasHandle alias = nullptr;
    OSErr status = Newaliasfuerfile(datei, alias);
    if (status == noErr && alias) {
        // The handle is locked while its block is passed by address, so the block cannot move
        // during the call.
        HLock(alias);
        status = AEPutPtr(&liste, 0, typeAlias, *alias, GetHandleSize(alias));
        HUnlock(alias);
    }
    if (alias) DisposeHandle(alias);
    // A success without an alias record counts as out of memory; otherwise the list would lack an
    // item and the call would still look good.
    return status != noErr ? status : alias ? OSErr(noErr) : OSErr(memFullErr);
}

// A list of the files as paths (kind 1) or alias records, as one parameter.
OSErr Dateilisteanhaengen(AEDescList& liste, const FSSpec* dateien, SInt32 anzahl, bool pfade) {
    AEDescList dateiliste;
    OSErr status = AECreateList(nullptr, 0, false, &dateiliste);
    // The first file that fails ends the loop, so the list is handed on only when it holds every
    // file.
    for (SInt32 i = 0; status == noErr && dateien && i < anzahl; ++i)
        status = pfade ? Pfadanhaengen(dateiliste, dateien[i]) : Aliasanhaengen(dateiliste, dateien[i]);
    // The file list goes in as a single nested item. With texts a and b and two files, the
    // parameters are {a, b, 2, {file1, file2}}.
    if (status == noErr) status = AEPutDesc(&liste, 0, &dateiliste);
    AEDisposeDesc(&dateiliste);
    return status;
}

}  // namespace

OSErr BuildSendImagesAsAttachmentEvent(AppleEvent& event, const char* text1, const char* text2, const char* text3,
                                       const char* text4, const FSSpec* files, SInt32 count, SInt32 kind) {
    // A nil array is accepted only for a count of 0, which gives an empty file list.
    if (count < 0 || (count > 0 && !files)) return paramErr;
    return Aufrufbauen(event, "sendimagesasattachment", [&](AEDescList& liste) {
        OSErr status = noErr;
        for (const char* t : {text1, text2, text3, text4})
            if (status == noErr) status = Textanhaengen(liste, t);
        if (status == noErr) status = Langanhaengen(liste, count);
        // Kind 1 sends paths; any other kind sends alias records.
        if (status == noErr) status = Dateilisteanhaengen(liste, files, count, kind == 1);
        return status;
    });
}

OSErr BuildSendImagesEvent(AppleEvent& event, const char* text1, const char* text2, const FSSpec* files,
                           SInt32 count) {
    if (count < 0 || (count > 0 && !files)) return paramErr;
    return Aufrufbauen(event, "sendimages", [&](AEDescList& liste) {
        OSErr status = Textanhaengen(liste, text1);
        if (status == noErr) status = Textanhaengen(liste, text2);
        if (status == noErr) status = Langanhaengen(liste, count);
        if (status == noErr) status = Dateilisteanhaengen(liste, files, count, true);
        return status;
    });
}

OSErr BuildSetCommentEvent(AppleEvent& event, const FSSpec& file, const char* comment, SInt32 length) {
    if (length < 0 || (length > 0 && !comment)) return paramErr;
    return Aufrufbauen(event, "setcomment", [&](AEDescList& liste) {
        OSErr status = Aliasanhaengen(liste, file);
        // The length is given by the caller, so the text needs no terminator. A nil comment has
        // passed the check above only with length 0 and becomes an empty text.
        if (status == noErr) status = AEPutPtr(&liste, 0, typeUTF8Text, comment ? comment : "", length);
        return status;
    });
}

OSErr BuildShowInGoogleEarthEvent(AppleEvent& event, double latitude, double longitude, double range, double tilt,
                                  double heading, double speed) {
    return Aufrufbauen(event, "showingoogleearth", [&](AEDescList& liste) {
        OSErr status = noErr;
        // The order of this list is the order of the script's parameters: the six numbers have no
        // keywords to tell them apart.
        for (double wert : {latitude, longitude, range, tilt, heading, speed})
            if (status == noErr) status = AEPutPtr(&liste, 0, typeIEEE64BitFloatingPoint, &wert, sizeof wert);
        return status;
    });
}

OSErr BuildSendFileEvent(AppleEvent& event, const FSSpec& file) {
    return Aufrufbauen(event, "sendfile",
                       [&](AEDescList& liste) { return AEPutPtr(&liste, 0, typeFSS, &file, sizeof file); });
}

OSErr BuildRenameEvent(AppleEvent& event, const char* text1, const char* text2, bool folder) {
    // Both calls take the same two texts; the flag only chooses the handler's name.
    return Aufrufbauen(event, folder ? "renamefolder" : "renamefile", [&](AEDescList& liste) {
        const OSErr status = Textanhaengen(liste, text1);
        return status == noErr ? Textanhaengen(liste, text2) : status;
    });
}
