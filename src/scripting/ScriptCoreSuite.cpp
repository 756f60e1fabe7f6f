// The handlers of the standard core and miscellaneous events: count,
// exists, make, close and delete, save, move, duplicate, undo, revert, copy,
// cut and paste, and the two core events the application does not serve.
#include "scripting/ScriptHandlers.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "bridges/PrvFiles.h"
#include "effects/NewImageCommand.h"
#include "foundation/Aliases.h"
#include "foundation/FSRefLibrary.h"
#include "foundation/WindowLookup.h"
#include "platform/appleevents/AEObjects.h"
#include "platform/ui/Events.h"
#include "records/Bildrec.h"
#include "scripting/ScriptCommands.h"
#include "scripting/ScriptFrame.h"
#include "scripting/ScriptImageCommands.h"
#include "scripting/ScriptObjects.h"
#include "scripting/ScriptProperties.h"
#include "windows/CloseImage.h"

namespace pv::scripting::core {

// The place ResolveInsertionLocation gives for the front of the windows.
inline WindowRef VorneStelle() { return reinterpret_cast<WindowRef>(static_cast<std::intptr_t>(-1)); }

constexpr DescType kSaveFormatType = FourCC("sfor");
// The format code HandleSave passes on when the event names none; HandleMake starts a new image
// with it too.
constexpr OSType kKeepFormat = FourCC("    ");
// The longest file path a script may give (bytes of UTF-8, as Linux allows).
constexpr std::size_t kPathMax = 4095;

// The reply of a window command: a code of 0 as the direct result, any
// other as the error number; the handler answers the code, or the status of
// a put that failed.
OSErr AnswerCode(AppleEvent* reply, OSErr code) {
    // Without a reply to fill, the code is passed back only as the handler's result.
    if (!reply || reply->descriptorType == typeNull) return code;
    const SInt32 wert = code;
    // A failing command thus reports twice, as the error number in the reply and as the handler's
    // result. If the put fails, its status replaces the code.
    const OSErr err = AEPutParamPtr(reply, code == noErr ? keyDirectObject : keyErrorNumber, typeSInt32, &wert,
                                    sizeof wert);
    return err != noErr ? err : code;
}

// A sender that expects no answer leaves the reply a null descriptor, and nothing may be put into
// it.
bool WantsReply(const AppleEvent* reply) { return reply && reply->descriptorType != typeNull; }

// The direct object read as an object specifier and resolved to a window.
OSErr DirectWindow(const AppleEvent* event, WindowRef& window) {
    window = nullptr;
    AEDesc objekt;
    AEInitializeDesc(&objekt);
    // A direct object that cannot be had as an object specifier fails here with its own status,
    // and the window stays nil.
    OSErr err = AEGetParamDesc(event, keyDirectObject, typeObjectSpecifier, &objekt);
    if (err == noErr) err = ResolveWindowObject(objekt, window);
    AEDisposeDesc(&objekt);
    return err;
}

// An object coerced to a specifier (when it is not one) and resolved to a
// window; -1728 for anything that is no window.
OSErr ObjectWindow(AEDesc* object, WindowRef& window) {
    window = nullptr;
    if (object->descriptorType != typeObjectSpecifier) {
        AEDesc spec;
        const OSErr err = AECoerceDesc(object, typeObjectSpecifier, &spec);
        if (err != noErr) return err;
        // The caller's descriptor is replaced in place, so the caller disposes the specifier later
        // in place of the original. When the coercion fails, the original is left untouched and
        // its status is answered.
        AEDisposeDesc(object);
        *object = spec;
    }
    // The resolution's own status is not used: whatever the reason, no window gives the one error
    // below.
    ResolveWindowObject(*object, window);
    return window ? OSErr(noErr) : OSErr(errAENoSuchObject);
}

// Closes a window this handler made and could not finish.
void CloseNewWindow(WindowRef window) {
    Bildrec* bild = nullptr;
    if (!window || !Bildfenstersuchen(bild, window) || !bild) return;
    // The changed flag is cleared before closing, so the unfinished image counts as unchanged.
    // Whether the closing was refused is not looked at.
    bild->Bildveraendert = false;
    bool abgelehnt = false;
    Fenster_loeschen(bild, abgelehnt);
}

// The POSIX path of a path text: a text beginning with "/" as it is; an HFS
// path (volume name and items separated by colons) on the volume's mount
// point, the whole file system for the volume "Computer". False for a text
// that names nothing.
bool MountPointOf(const std::string& volume, std::string& punkt) {
    if (volume == kPVVolumeName) {
        // An empty mount point is meant here: the path builder puts "/" before each item, so the
        // first item then lies at the root.
        punkt.clear();
        return true;
    }
    std::ifstream mounts("/proc/self/mounts");
    std::string zeile;
    while (std::getline(mounts, zeile)) {
        std::istringstream felder(zeile);
        std::string geraet, ort;
        // The first two fields of a line are the device and the mount point; a line without both
        // is skipped.
        if (!(felder >> geraet >> ort)) continue;
        // Blanks in mount points are written as \040.
        std::string klar;
        for (std::size_t i = 0; i < ort.size(); ++i) {
            if (ort[i] == '\\' && i + 3 < ort.size() && std::isdigit(static_cast<unsigned char>(ort[i + 1]))) {
                // A backslash starts three octal digits: \040 is 32, a blank, so /media/My\040Disk
                // becomes /media/My Disk. The index moves on by 3 here and by 1 in the loop, past
                // all four characters.
                klar += static_cast<char>(std::stoi(ort.substr(i + 1, 3), nullptr, 8));
                i += 3;
            } else {
                klar += ort[i];
            }
        }
        const std::size_t schnitt = klar.find_last_of('/');
        // A volume is known by the last item of its mount point, compared exactly. With two mounts
        // of the same last item the first one listed wins.
        if (schnitt != std::string::npos && klar.substr(schnitt + 1) == volume) {
            punkt = klar;
            return true;
        }
    }
    return false;
}

// The result counts only when this returns true, since `pfad` may already hold the first part of a
// path when a later item is refused.
bool PosixPathOf(const std::string& text, std::string& pfad) {
    if (text.empty()) return false;
    // A leading "/" decides before any colon does, so /tmp/a:b stays as it is. A text with neither
    // colon nor leading "/" is a relative path and is refused.
    if (text.find(':') == std::string::npos || text[0] == '/') {
        if (text[0] != '/') return false;
        pfad = text;
        return true;
    }
    const std::size_t ende = text.find(':');
    std::string punkt;
    if (!MountPointOf(text.substr(0, ende), punkt)) return false;
    pfad = punkt;
    std::size_t at = ende + 1;
    while (at < text.size()) {
        std::size_t doppelpunkt = text.find(':', at);
        if (doppelpunkt == std::string::npos) doppelpunkt = text.size();
        std::string teil = text.substr(at, doppelpunkt - at);
        // An empty item, as between two colons, is refused, and so are the two dot names, which
        // would mean the folder itself or its parent in a POSIX path. One colon at the very end is
        // fine, because the loop has ended by then.
        if (teil.empty() || teil == "." || teil == "..") return false;
        // A slash is an ordinary character in an HFS name but separates items in a POSIX path, so
        // it is stored as a colon: Computer:home:a/b.tif becomes /home/a:b.tif.
        for (char& c : teil)
            if (c == '/') c = ':';
        pfad += "/" + teil;
        at = doppelpunkt + 1;
    }
    // "Computer:" alone leaves the path empty and is refused; another volume alone gives its mount
    // point.
    return !pfad.empty();
}

// UTF-8 to a Unicode name (at most 255 UTF-16 units).
void Utf8ToUniName(const std::string& text, HFSUniStr255& name) {
    name = HFSUniStr255();
    std::size_t i = 0;
    // Adds one character, or returns false when it no longer fits. A character beyond 0xFFFF needs
    // two units and is never split: with 254 units in use it is left out whole. U+1F600 becomes
    // 0xF600 after the subtraction and is stored as D83D DE00.
    auto put = [&](UInt32 c) {
        if (c >= 0x10000) {
            if (name.length + 2 > 255) return false;
            c -= 0x10000;
            name.unicode[name.length++] = static_cast<UniChar>(0xD800 + (c >> 10));
            name.unicode[name.length++] = static_cast<UniChar>(0xDC00 + (c & 0x3FF));
            return true;
        }
        if (name.length + 1 > 255) return false;
        name.unicode[name.length++] = static_cast<UniChar>(c);
        return true;
    };
    while (i < text.size()) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        UInt32 c = b;
        std::size_t n = 1;
        // The lead byte gives the sequence's length, and each branch first checks that its bytes
        // lie within the text. The following bytes are not checked for their form.
        if (b >= 0xF0 && i + 3 < text.size()) {
            c = ((b & 0x07u) << 18) | ((text[i + 1] & 0x3Fu) << 12) | ((text[i + 2] & 0x3Fu) << 6) | (text[i + 3] & 0x3Fu);
            n = 4;
        } else if (b >= 0xE0 && i + 2 < text.size()) {
            c = ((b & 0x0Fu) << 12) | ((text[i + 1] & 0x3Fu) << 6) | (text[i + 2] & 0x3Fu);
            n = 3;
        } else if (b >= 0xC0 && i + 1 < text.size()) {
            c = ((b & 0x1Fu) << 6) | (text[i + 1] & 0x3Fu);
            n = 2;
        } else if (b >= 0x80) {
            // A byte that begins no sequence becomes the replacement character and uses up one
            // byte, so the loop always moves on.
            c = 0xFFFD;
        }
        // A name that is too long is cut at the last whole character that fits, without an error.
        if (!put(c)) return;
        i += n;
    }
}

// The target of a save given as a path text: its FSSpec and
// Unicode name. A file that does not exist is made empty first (`neu`),
// so that it has an FSSpec; the caller takes it away again when the
// save fails.
OSErr PathTarget(const AppleEvent* event, FSSpec& spec, HFSUniStr255& uniname, std::string& pfad, bool& neu) {
    neu = false;
    AEDesc text;
    AEInitializeDesc(&text);
    OSErr err = AEGetParamDesc(event, keyAEFile, typeUTF8Text, &text);
    if (err != noErr) return err;
    const Size n = AEGetDescDataSize(&text);
    std::string roh(static_cast<std::size_t>(n), '\0');
    if (n > 0) AEGetDescData(&text, roh.data(), n);
    AEDisposeDesc(&text);
    // A zero byte inside the text would end the path early in the system calls, and another file
    // than the one named would be meant.
    if (roh.size() > kPathMax || roh.find('\0') != std::string::npos) return errAECoercionFail;
    if (!PosixPathOf(roh, pfad)) return errAECoercionFail;

    // Opening for reading only asks whether the file is there; its contents are not touched.
    const int lesen = ::open(pfad.c_str(), O_RDONLY | O_CLOEXEC);
    if (lesen >= 0) {
        ::close(lesen);
    } else {
        // O_EXCL makes this succeed only for a file that did not exist. A file that exists but
        // cannot be read therefore leaves `neu` false and is not removed after a failed save.
        const int schreiben = ::open(pfad.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (schreiben >= 0) {
            ::close(schreiben);
            neu = true;
        }
    }
    // The usual way: the file exists, or was just made, and has an FSSpec of its own.
    if (PrvPathToSpec(pfad.c_str(), &spec, nullptr) == noErr) {
        SInt32 vorhanden = 0;
        PrvGetLongName(spec, uniname, vorhanden, nullptr);
        return noErr;
    }
    // The folder's FSSpec, and a name of its own for the file.
    const std::size_t schnitt = pfad.find_last_of('/');
    // For a file directly at the root, such as /a.tif, the part before the last slash is empty, so
    // "/" is named outright.
    const std::string ordner = schnitt == 0 ? std::string("/") : pfad.substr(0, schnitt);
    FSSpec ordnerspec;
    err = PrvPathToSpec(ordner.c_str(), &ordnerspec, nullptr);
    if (err != noErr) return err;
    SInt32 dirID = 0;
    err = GetSpecRecDirID(ordnerspec, dirID);
    if (err != noErr) return err;
    spec = ordnerspec;
    // The folder's spec gives the volume, but its parID is the folder's parent; the file's parent
    // is the folder itself.
    spec.parID = dirID;
    spec.name.assign(std::to_string(TickCount()));
    Utf8ToUniName(pfad.substr(schnitt + 1), uniname);
    return noErr;
}

}  // namespace pv::scripting::core

namespace scfcore = pv::scripting::core;

OSErr HandleCount(const AppleEvent* event, AppleEvent* reply, SRefCon) {
    AEDesc behaelter;
    InitDescriptors({&behaelter});
    // Read with the wild card, because a null descriptor is the expected container here and must
    // come through unchanged.
    OSErr err = AEGetParamDesc(event, keyDirectObject, typeWildCard, &behaelter);
    DescType klasse = 0;
    if (err == noErr) {
        DescType typ = 0;
        Size n = 0;
        err = AEGetParamPtr(event, keyAEObjectClass, typeType, &typ, &klasse, sizeof klasse, &n);
    }
    // This asks for parameters nobody has read, so it has to come after every read.
    if (err == noErr) err = GotRequiredParams(event);
    // A result is given only for windows counted in the null container. For any other class or
    // container the handler answers noErr and leaves the reply without a result.
    if (err == noErr && klasse == cWindow && behaelter.descriptorType == typeNull && scfcore::WantsReply(reply)) {
        const SInt32 anzahl = PasNumWindowsOpen();
        err = AEPutParamPtr(reply, keyDirectObject, typeSInt32, &anzahl, sizeof anzahl);
    }
    DisposeDescriptors({&behaelter});
    return err;
}

OSErr HandleExists(const AppleEvent* event, AppleEvent* reply, SRefCon) {
    AEDesc objekt, token;
    InitDescriptors({&objekt, &token});
    OSErr err = AEGetParamDesc(event, keyDirectObject, typeWildCard, &objekt);
    if (err == noErr) err = GotRequiredParams(event);
    if (err == noErr) {
        Boolean gibt = true;
        // A null descriptor needs no resolving and exists. For other objects every resolution
        // error means "no": it becomes the answer false and not an error of the event.
        if (objekt.descriptorType != typeNull) gibt = AEResolve(&objekt, kAEIDoMinimum, &token) == noErr;
        if (scfcore::WantsReply(reply)) err = AEPutParamPtr(reply, keyDirectObject, typeBoolean, &gibt, sizeof gibt);
    }
    DisposeDescriptors({&objekt, &token});
    return err;
}

OSErr HandleMake(const AppleEvent* event, AppleEvent* reply, SRefCon) {
    DescType klasse = 0;
    DescType typ = 0;
    Size n = 0;
    OSErr err = AEGetParamPtr(event, keyAEObjectClass, typeType, &typ, &klasse, sizeof klasse, &n);
    if (err != noErr) return err;
    // Other classes are turned away before an image is made, so there is nothing to clean up.
    if (klasse != cWindow) return errAEEventNotHandled;

    FSSpec keine;
    OSType dateityp = scfcore::kKeepFormat;
    WindowRef fenster = DoNeuesBildErzeugen(keine, dateityp);
    if (!fenster) return memFullErr;

    AEDesc eigenschaften, wert, spec;
    InitDescriptors({&eigenschaften, &wert, &spec});
    // The properties are optional; without them `err` is still noErr from above and the new window
    // is kept as it is.
    if (AEGetParamDesc(event, keyAEPropData, typeWildCard, &eigenschaften) == noErr) {
        long anzahl = 0;
        err = AECountItems(&eigenschaften, &anzahl);
        for (long i = 1; err == noErr && i <= anzahl; ++i) {
            AEKeyword eigenschaft = 0;
            // The item's keyword is the property's code and the item itself its new value. Items
            // are counted from 1.
            err = AEGetNthDesc(&eigenschaften, i, typeWildCard, &eigenschaft, &wert);
            if (err == noErr) err = SetWindowProperty(eigenschaft, fenster, &wert, false);
            // Disposed in each round, because the next one reuses the descriptor.
            AEDisposeDesc(&wert);
        }
        // A window whose properties could not all be set is not kept.
        if (err != noErr) {
            scfcore::CloseNewWindow(fenster);
            DisposeDescriptors({&eigenschaften, &wert, &spec});
            return err;
        }
    }
    if (scfcore::WantsReply(reply)) {
        err = MakeWindowSpecifier(fenster, 2, &spec);
        if (err == noErr) err = AEPutParamDesc(reply, keyDirectObject, &spec);
    }
    DisposeDescriptors({&eigenschaften, &wert, &spec});
    return err;
}

OSErr HandleClose(const AppleEvent* event, AppleEvent* reply, SRefCon) {
    WindowRef fenster = nullptr;
    OSErr code = scfcore::DirectWindow(event, fenster);
    if (code == noErr) {
        OSType option = kAEAsk;
        DescType typ = 0;
        Size n = 0;
        // A missing option, one that cannot be had as a save option, or one of another size all
        // mean asking the user.
        if (AEGetParamPtr(event, keyAESaveOptions, typeSaveOptions, &typ, &option, sizeof option, &n) != noErr ||
            n != Size(sizeof option))
            option = kAEAsk;
        code = AFensterSchliessen(fenster, option);
    }
    return scfcore::AnswerCode(reply, code);
}

OSErr HandleSave(const AppleEvent* event, AppleEvent* reply, SRefCon) {
    WindowRef fenster = nullptr;
    OSErr code = scfcore::DirectWindow(event, fenster);
    FSSpec ziel;
    HFSUniStr255 uniname;
    bool mitziel = false;
    bool neu = false;
    std::string pfad;
    if (code == noErr) {
        DescType typ = 0;
        Size n = 0;
        // Only the parameter's type is asked for here, since it decides the way: a text is a path
        // and goes through PathTarget, anything else must coerce to an FSSpec. Without the
        // parameter there is no target, and the save gets nil for both file and name.
        if (AESizeOfParam(event, keyAEFile, &typ, &n) == noErr) {
            mitziel = true;
            if (typ == typeChar || typ == typeUnicodeText || typ == typeUTF8Text) {
                code = scfcore::PathTarget(event, ziel, uniname, pfad, neu);
            } else {
                code = AEGetParamPtr(event, keyAEFile, typeFSS, &typ, &ziel, sizeof ziel, &n);
                if (code == noErr) {
                    SInt32 vorhanden = 0;
                    PrvGetLongName(ziel, uniname, vorhanden, nullptr);
                }
            }
        }
    }
    OSType format = scfcore::kKeepFormat;
    if (code == noErr) {
        DescType typ = 0;
        Size n = 0;
        OSType gelesen = 0;
        const OSErr e = AEGetParamPtr(event, FourCC("fltp"), scfcore::kSaveFormatType, &typ, &gelesen, sizeof gelesen, &n);
        // Only a value of the wrong type stops the save. A missing format, or one that fails in
        // another way, keeps the format.
        if (e == errAEWrongDataType)
            code = e;
        else if (e == noErr && n == Size(sizeof gelesen))
            format = gelesen;
    }
    Boolean kopie = false, web = false;
    if (code == noErr) {
        DescType typ = 0;
        Size n = 0;
        // The flags are optional. The variable is set again after a failed read, so the default
        // does not depend on what that read left behind.
        if (AEGetParamPtr(event, FourCC("svCp"), typeBoolean, &typ, &kopie, sizeof kopie, &n) != noErr) kopie = false;
        if (AEGetParamPtr(event, FourCC("wwwR"), typeBoolean, &typ, &web, sizeof web, &n) != noErr) web = false;
        // Checked only after the last optional parameter has been read; earlier, the flags
        // themselves would count as unread and fail the event.
        code = GotRequiredParams(event);
    }
    if (code == noErr) {
        code = AFensterSpeichern(fenster, mitziel ? &ziel : nullptr, format, kopie != 0, web != 0,
                                 mitziel ? reinterpret_cast<const UInt8*>(&uniname) : nullptr);
    }
    // A save that failed leaves no empty file behind.
    if (neu && code != noErr) ::unlink(pfad.c_str());
    return scfcore::AnswerCode(reply, code);
}

bool ScriptPathToPosix(const std::string& text, std::string& posix) { return scfcore::PosixPathOf(text, posix); }

// Turns a place into the window to go behind: VorneStelle for the front, nil for the very back.
// Nil is also what a failure leaves, so the status must be looked at first. The object may be
// replaced by its specifier on the way; the caller still disposes it.
OSErr ResolveInsertionLocation(OSType position, AEDesc* object, WindowRef& behind, WindowRef& replaced) {
    behind = nullptr;
    replaced = nullptr;
    if (!object) return paramErr;
    switch (position) {
    case kAEAfter: {
        WindowRef w = nullptr;
        const OSErr err = scfcore::ObjectWindow(object, w);
        if (err != noErr) return err;
        behind = w;
        return noErr;
    }
    case kAEBefore:
    case kAEReplace: {
        WindowRef w = nullptr;
        const OSErr err = scfcore::ObjectWindow(object, w);
        if (err != noErr) return err;
        // "Before" a window is the same as "behind" the one in front of it: before window 3 means
        // behind window 2. Window 1 has none in front, so the front place is given.
        const SInt32 index = PasGetWindowIndexNum(w);
        if (index <= 1) {
            behind = scfcore::VorneStelle();
        } else {
            behind = PasGetWindowAtIndex(index - 1);
            if (!behind) return errAENoSuchObject;
        }
        // Replacing uses the same place as "before" and also names the window, so the caller can
        // tell the two apart.
        if (position == kAEReplace) replaced = w;
        return noErr;
    }
    case kAEBeginning:
    case kAEEnd:
        // Beginning and end are places among all windows, so they make sense only with the null
        // container.
        if (object->descriptorType != typeNull) return errAENoSuchObject;
        behind = position == kAEBeginning ? scfcore::VorneStelle() : nullptr;
        return noErr;
    default:
        return errAEEventNotHandled;
    }
}

namespace pv::scripting::core {

void Auswaehlen(WindowRef fenster) {
    SetActiveWindow(fenster);
    // A window that is already in front is made active without being selected again.
    if (FrontNonFloatingWindow() != fenster) SelectWindow(fenster);
}

// Steps shared by move and duplicate: the window, and the place the
// insertion location names. `ohne` is set when the event has no location.
OSErr ReadMove(const AppleEvent* event, bool missCheck, WindowRef& fenster, WindowRef& hinter, WindowRef& ersetzt,
               bool& ohne) {
    ohne = false;
    OSErr err = DirectWindow(event, fenster);
    if (err != noErr) return err;
    AEDesc ort, satz, objekt;
    InitDescriptors({&ort, &satz, &objekt});
    err = AEGetParamDesc(event, keyAEInsertHere, typeInsertionLoc, &ort);
    // A missing location is no error but a case of its own, which the caller recognizes by `ohne`;
    // `hinter` and `ersetzt` then keep the values they came with.
    if (err == errAEDescNotFound) {
        ohne = true;
        err = noErr;
    } else if (err == noErr) {
        // Comes after both parameters have been read. With no location the check is not made.
        if (missCheck) err = GotRequiredParams(event);
        // The object and position are read by keyword. When the location cannot be coerced to a
        // record, a copy of it is tried as it is, so `satz` is separate from `ort` either way and
        // both are disposed below.
        if (err == noErr && AECoerceDesc(&ort, typeAERecord, &satz) != noErr) err = AEDuplicateDesc(&ort, &satz);
        if (err == noErr) err = AEGetKeyDesc(&satz, keyAEObject, typeWildCard, &objekt);
        OSType position = 0;
        if (err == noErr) {
            DescType typ = 0;
            Size n = 0;
            err = AEGetKeyPtr(&satz, keyAEPosition, typeEnumerated, &typ, &position, sizeof position, &n);
        }
        if (err == noErr) err = ResolveInsertionLocation(position, &objekt, hinter, ersetzt);
    }
    DisposeDescriptors({&ort, &satz, &objekt});
    return err;
}

}  // namespace pv::scripting::core

OSErr HandleMove(const AppleEvent* event, AppleEvent* reply, SRefCon) {
    WindowRef fenster = nullptr, hinter = nullptr, ersetzt = nullptr;
    bool ohne = false;
    OSErr err = scfcore::ReadMove(event, true, fenster, hinter, ersetzt, ohne);
    if (err != noErr) return err;
    // A move without a place just brings the window to the front and makes it active.
    if (ohne) {
        scfcore::Auswaehlen(fenster);
    } else if (!(ersetzt && ersetzt == fenster)) {
        if (ersetzt) {
            Rect r;
            // The window takes over the top left corner of the other's content and keeps its own
            // size.
            if (GetWindowBounds(ersetzt, kWindowContentRgn, &r) == noErr) MoveWindow(fenster, r.left, r.top, false);
        }
        if (hinter == scfcore::VorneStelle())
            scfcore::Auswaehlen(fenster);
        else if (hinter != fenster)
            SendBehind(fenster, hinter);
    }
    // The reply names the window by a specifier made after the move, not before it.
    if (!scfcore::WantsReply(reply)) return noErr;
    AEDesc spec;
    InitDescriptors({&spec});
    err = MakeWindowSpecifier(fenster, 2, &spec);
    if (err == noErr) err = AEPutParamDesc(reply, keyDirectObject, &spec);
    DisposeDescriptors({&spec});
    return err;
}

OSErr HandleClone(const AppleEvent* event, AppleEvent*, SRefCon) {
    WindowRef fenster = nullptr, hinter = nullptr, ersetzt = nullptr;
    bool ohne = false;
    // The parameters are still read, so a wrong window or place answers its own error. With good
    // ones the event counts as not handled and nothing is duplicated.
    const OSErr err = scfcore::ReadMove(event, false, fenster, hinter, ersetzt, ohne);
    return err != noErr ? err : OSErr(errAEEventNotHandled);
}

OSErr HandleUndo(const AppleEvent* event, AppleEvent* reply, SRefCon) {
    WindowRef fenster = nullptr;
    // Undo, revert, cut, copy and paste share this shape: a window that cannot be resolved skips
    // the command, and either status leaves through AnswerCode.
    OSErr code = scfcore::DirectWindow(event, fenster);
    if (code == noErr) code = ADoUndo(fenster);
    return scfcore::AnswerCode(reply, code);
}

OSErr HandleRevert(const AppleEvent* event, AppleEvent* reply, SRefCon) {
    WindowRef fenster = nullptr;
    OSErr code = scfcore::DirectWindow(event, fenster);
    if (code == noErr) code = ADoRevert(fenster);
    return scfcore::AnswerCode(reply, code);
}

OSErr HandleCut(const AppleEvent* event, AppleEvent* reply, SRefCon) {
    WindowRef fenster = nullptr;
    OSErr code = scfcore::DirectWindow(event, fenster);
    if (code == noErr) code = ADoCut(fenster);
    return scfcore::AnswerCode(reply, code);
}

OSErr HandleCopy(const AppleEvent* event, AppleEvent* reply, SRefCon) {
    WindowRef fenster = nullptr;
    OSErr code = scfcore::DirectWindow(event, fenster);
    if (code == noErr) {
        DescType typ = 0;
        Size n = 0;
        Boolean jpeg = false;
        SInt32 qualitaet = 80;
        // Both parameters are optional. Each falls back to its default by itself, so a quality may
        // be given without the flag and the other way round.
        if (AEGetParamPtr(event, FourCC("jpeg"), typeBoolean, &typ, &jpeg, sizeof jpeg, &n) != noErr) jpeg = false;
        if (AEGetParamPtr(event, FourCC("qual"), typeSInt32, &typ, &qualitaet, sizeof qualitaet, &n) != noErr)
            qualitaet = 80;
        code = ADoCopy(fenster, jpeg != 0, qualitaet);
    }
    return scfcore::AnswerCode(reply, code);
}

OSErr HandlePaste(const AppleEvent* event, AppleEvent* reply, SRefCon) {
    WindowRef fenster = nullptr;
    OSErr code = scfcore::DirectWindow(event, fenster);
    if (code == noErr) {
        AEDesc stelle;
        InitDescriptors({&stelle});
        SInt32 x = 0, y = 0;
        // The position is a list of two numbers, x before y. {10, 20} pastes at x 10 and y 20.
        bool gegeben = AEGetParamDesc(event, FourCC("posi"), typeWildCard, &stelle) == noErr;
        if (gegeben) {
            DescType typ = 0;
            Size n = 0;
            AEKeyword k = 0;
            // Both numbers must be readable. With one missing, the position is dropped as a whole
            // and the paste runs as if none had been given, without an error.
            gegeben = AEGetNthPtr(&stelle, 1, typeSInt32, &k, &typ, &x, sizeof x, &n) == noErr &&
                      AEGetNthPtr(&stelle, 2, typeSInt32, &k, &typ, &y, sizeof y, &n) == noErr;
        }
        DisposeDescriptors({&stelle});
        code = gegeben ? ADoPaste(fenster, true, x, y) : ADoPaste(fenster, false, 0, 0);
    }
    return scfcore::AnswerCode(reply, code);
}

OSErr HandleNotHandled(const AppleEvent*, AppleEvent*, SRefCon) { return errAEEventNotHandled; }
