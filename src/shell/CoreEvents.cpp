// The core Apple events and the input queue's consumer. Files and folders
// that an open-documents event names are only queued here; the main loop
// opens one entry whenever it is idle (Naechstedateioeffnen), so a window
// never opens inside a modal dialog's loop. The synchronous variant opens the
// whole queue before it replies.
#include "shell/CoreEvents.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "browser/BrowserWindow.h"
#include "fileio/FileIO.h"
#include "foundation/Alerts.h"
#include "foundation/FSRefLibrary.h"
#include "foundation/InputQueue.h"
#include "shell/UpdateEvents.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/ShortSettingsDialog.h"
#include "records/Globals.h"
#include "shell/WindowClosing.h"
#include "records/Bildrec.h"

namespace {

constexpr OSType kNoType = FourCC("    ");
constexpr AEKeyword keyFileType = FourCC("FSnd");  // optional file type of an open-documents event
constexpr SInt16 kQuitRefusedMessage = 248;        // list 400: no quitting while a dialog is open
constexpr SInt16 kOpenFailedAlert = 2018;          // go on with the remaining files?
constexpr SInt16 kKeepRemaining = 2;               // its button that keeps them
// Update events served after one open; a window that never accepts its
// update must not hold the loop.
constexpr int kMaxUpdatesAfterOpen = 64;

bool VerboseConsole() { return G_origingParameterPtr && G_origingParameterPtr->Miscverboseconsole != 0; }

void WriteStdout(const std::string& line) {
    const std::string full = line + "\n";
    std::fwrite(full.data(), 1, full.size(), stderr);
    std::fflush(stderr);
}

// The entries of the queue, bounded by what the handle really holds.
Inlisteeintrag* Entries(SInt32& count) {
    count = 0;
    if (!G_inhdl || !*G_inhdl) return nullptr;
    const SInt32 capacity = SInt32(GetHandleSize(G_inhdl) / Size(sizeof(Inlisteeintrag)));
    count = std::clamp<SInt32>(G_inanz, 0, capacity);
    return reinterpret_cast<Inlisteeintrag*>(*G_inhdl);
}

// Item `index` of an open-documents list as an FSSpec: first as a
// file reference, then as an FSSpec. The status of the last request.
OSErr ItemSpec(const AEDescList& list, long index, FSSpec& spec) {
    spec = FSSpec();
    FSRef ref;
    AEKeyword keyword = 0;
    DescType actualType = 0;
    Size actualSize = 0;
    OSErr err = AEGetNthPtr(&list, index, typeFSRef, &keyword, &actualType, &ref, sizeof(FSRef), &actualSize);
    if (err == noErr && actualSize == Size(sizeof(FSRef))) {
        err = PrvRefToSpec(&ref, &spec);
        if (err == noErr) return noErr;
    }
    spec = FSSpec();
    err = AEGetNthPtr(&list, index, typeFSS, &keyword, &actualType, &spec, sizeof(FSSpec), &actualSize);
    // An FSSpec made elsewhere is taken only when it is whole and its
    // name fits its field.
    if (err == noErr && (actualSize != Size(sizeof(FSSpec)) || spec.name[0] > 63)) {
        spec = FSSpec();
        err = errAECorruptData;
    }
    return err;
}

// The catalog entry of the item: whether it is a folder and, if so, its own
// directory id.
OSErr LookUp(const FSSpec& spec, bool& isFolder, SInt32& folderID) {
    Str255 name(ConstStringPtr(spec.name));
    CInfoPBRec pb;
    pb.hFileInfo.ioNamePtr = name;
    pb.hFileInfo.ioVRefNum = spec.vRefNum;
    pb.hFileInfo.ioDirID = spec.parID;
    pb.hFileInfo.ioFDirIndex = 0;
    const OSErr err = PBGetCatInfoSync(&pb);
    if (err != noErr) return err;
    isFolder = (pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask) != 0;
    folderID = pb.dirInfo.ioDrDirID;
    return noErr;
}

// The image window that shows the file, or nil.
Bildrec* OpenImageOf(const FSSpec& file) {
    if (file.name[0] == 0 || !G_anfbildptr) return nullptr;
    for (Bildrec* b = G_anfbildptr->Naechstes; b; b = b->Naechstes) {
        if (b->Dateivorhanden && b->Dateispec.vRefNum == file.vRefNum && b->Dateispec.parID == file.parID &&
            b->Dateispec.name.view() == file.name.view())
            return b;
    }
    return nullptr;
}

}  // namespace

OSErr OappEventAusfuehren(const AppleEvent*, AppleEvent*, SRefCon) { return noErr; }

OSErr OdocEventAusfuehren(const AppleEvent* event, AppleEvent*, SRefCon) {
    G_openedbyevent = true;
    AEDescList list;
    const OSErr err = AEGetParamDesc(event, keyDirectObject, typeAEList, &list);
    if (err != noErr) return err;
    OSType type = kNoType;
    DescType actualType = 0;
    Size actualSize = 0;
    if (AEGetParamPtr(event, keyFileType, typeType, &actualType, &type, sizeof type, &actualSize) != noErr ||
        actualSize != Size(sizeof type))
        type = kNoType;
    return Dokumenteoeffnen(list, false, type);
}

OSErr Odo2EventAusfuehren(const AppleEvent* event, AppleEvent*, SRefCon) {
    AEDescList list;
    const OSErr err = AEGetParamDesc(event, keyDirectObject, typeAEList, &list);
    if (err != noErr) return err;
    return Dokumenteoeffnen(list, true, kNoType);
}

OSErr QuitEventAusfuehren(const AppleEvent* event, AppleEvent* reply, SRefCon) {
    OSType option = kSaveAsk;
    DescType actualType = 0;
    Size actualSize = 0;
    if (AEGetParamPtr(event, keyAESaveOptions, typeSaveOptions, &actualType, &option, sizeof option, &actualSize) !=
            noErr ||
        actualSize != Size(sizeof option))
        option = kSaveAsk;
    if (G_dialoganz != 0) {
        // Sent by another program (a script): answered at once, with the
        // reason, instead of an alert that would keep the sender waiting
        // until it times out.
        AEEventSource source = kAEUnknownSource;
        if (AEGetAttributePtr(event, keyEventSourceAttr, typeSInt16, nullptr, &source, sizeof source, nullptr) ==
                noErr &&
            (source == kAELocalProcess || source == kAERemoteProcess)) {
            static constexpr char kWaiting[] =
                "Pixvane is waiting for the user to answer a dialog in its window; it quits once the dialog is "
                "closed and it is asked again.";
            if (reply && reply->descriptorType != typeNull)
                AEPutParamPtr(reply, keyErrorString, typeUTF8Text, kWaiting, Size(sizeof kWaiting - 1));
            return errAEEventFailed;
        }
        ALRTOK(kQuitRefusedMessage, Str255(), Str255(), 0);
        return noErr;
    }
    Alleschliessen(true, option);
    return noErr;
}

OSErr PrefEventAusfuehren(const AppleEvent*, AppleEvent*, SRefCon) {
    Standardeinstellungen();
    return noErr;
}

OSErr Dokumenteoeffnen(AEDescList& list, bool synchronous, OSType type) {
    G_scriptaktiv = synchronous;
    long count = 0;
    OSErr result = AECountItems(&list, &count);
    if (result == noErr) {
        for (long i = 1; i <= count; ++i) {
            FSSpec spec;
            result = ItemSpec(list, i, spec);
            if (VerboseConsole())
                WriteStdout("[PV] Open Event with file: " + pv::text::MacRomanToUtf8(spec.name.view()));
            if (result != noErr || !G_inhdl) break;
            bool isFolder = false;
            SInt32 folderID = 0;
            result = LookUp(spec, isFolder, folderID);
            if (result != noErr) continue;  // gone since the event was made
            if (isFolder) {
                spec.parID = folderID;
                Inlisteergaenzen(spec, 2, type);
            } else {
                Inlisteergaenzen(spec, 1, type);
            }
        }
    }
    if (synchronous) {
        bool ok = true;
        while (ok && G_inanz > 0 && G_inhdl) ok = Naechstedateioeffnen();
        if (!ok) result = -1;
    }
    G_scriptaktiv = false;
    AEDisposeDesc(&list);
    return result;
}

bool Naechstedateioeffnen() {
    SInt32 count = 0;
    Inlisteeintrag* entries = Entries(count);
    if (count == 0) {
        G_inanz = 0;
        return true;
    }
    const Inlisteeintrag entry = entries[0];
    bool result = true;
    if (entry.kind == 1) {
        if (Bildrec* open = OpenImageOf(entry.file)) {
            if (open->Bildfenster && IsValidWindowPtr(open->Bildfenster)) SelectWindow(open->Bildfenster);
        } else {
            Bildrec* bild = nullptr;
            result = Bildladen(1, bild, true, entry.file, true, 0, true, false, 0, 0, true, nullptr, nullptr);
            if (result && bild) bild->Oeffnentyp = entry.eventType;
        }
    } else if (entry.kind == 2) {
        // A browser on the folder open already comes forward (Neuerbrowser
        // then answers false with it): the folder is shown, no open failed.
        Browserrec* browser = nullptr;
        result = Neuerbrowser(browser, entry.file) || browser != nullptr;
    }

    // The open may have changed the queue (an open dialog that queued more
    // files): take the entries anew before removing the first.
    entries = Entries(count);
    if (count > 0) {
        std::memmove(&entries[0], &entries[1], std::size_t(count - 1) * sizeof(Inlisteeintrag));
        G_inanz = count - 1;
    }

    if (!result) {
        if (G_inanz > 0) {
            if (Alrtausfuehrenmitrueckgabe(kOpenFailedAlert, 0, Str255(), Str255()) == kKeepRemaining)
                result = true;
            else
                G_inanz = 0;
        } else {
            G_inanz = 0;
        }
    }

    // Draw the new window now, before the next entry opens.
    EventRecord event;
    for (int n = 0; n < kMaxUpdatesAfterOpen && GetNextEvent(updateMask, &event); ++n)
        UpdateEventAusfuehren(reinterpret_cast<WindowRef>(event.message));
    return result;
}
