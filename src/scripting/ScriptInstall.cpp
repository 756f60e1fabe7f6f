// The installation of the scripting dictionary (event handlers, object
// accessors, coercions), the window a command's direct object names, and
// the coercions of script values into the application's own codes.
#include "scripting/ScriptCommands.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "foundation/Messages.h"
#include "platform/appleevents/AEObjects.h"
#include "platform/appleevents/Processes.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "records/Globals.h"
#include "scripting/ScriptFileCommands.h"
#include "scripting/ScriptFrame.h"
#include "scripting/ScriptHandlers.h"
#include "scripting/ScriptObjects.h"

namespace pv::scripting::install {

// Connects the application to the Apple Event Manager. InstallAppleEventHandlers registers event
// handlers, object accessors and coercions, and the manager then calls back into them as scripts
// run. Script values arrive at CoerceScriptValue, which sends text to a file lookup or to the name
// lists in the resources, and resolves object specifiers through the accessors.
// ResolveWindowObject uses the same accessors to turn a specifier into a window. The installation
// also fills the null descriptor and resource file number that two small getters hand out, so it
// has to run before they are of use.
constexpr SInt16 kSaveFormatList = 20000;
// Runs parallel to kColorSpaceCodes: the position of a name here is the position of its code
// there, so both lists must be kept in the same order.
constexpr SInt16 kColorSpaceNames = 20002;
constexpr SInt16 kColorSpaceCodes = 20003;
// A save-format list longer than this is taken to end here.
constexpr SInt16 kSaveFormatItemsMax = 500;

constexpr DescType kSaveFormatType = FourCC("sfor");
constexpr DescType kColorSpaceType = FourCC("ptyp");
constexpr DescType kMirrorType = FourCC("hove");
constexpr DescType kStyledText = FourCC("STXT");

ProcessSerialNumber g_selbst{0, kCurrentProcess};
// Handed out by reference through ScriptNullDescriptor, so every caller sees this one descriptor.
AEDesc g_nulldesc;
SInt16 g_resfile = 0;

struct Eintrag {
    AEEventClass klasse;
    AEEventID id;
    AEEventHandlerProcPtr handler;
};
// One handler may serve several events: HandleClose takes both 'clos' and 'delo', HandleGetData
// both 'getd' and 'dsiz'. Only HandleGetData is told by its refcon which event it was registered
// for.
constexpr Eintrag kCoreHandlers[] = {
    {kAECoreSuite, FourCC("clon"), HandleClone},    {kAECoreSuite, FourCC("clos"), HandleClose},
    {kAECoreSuite, FourCC("cnte"), HandleCount},    {kAECoreSuite, FourCC("crel"), HandleMake},
    {kAECoreSuite, FourCC("delo"), HandleClose},    {kAECoreSuite, FourCC("doex"), HandleExists},
    {kAECoreSuite, FourCC("getd"), HandleGetData},  {kAECoreSuite, FourCC("dsiz"), HandleGetData},
    {kAECoreSuite, FourCC("qobj"), HandleNotHandled}, {kAECoreSuite, FourCC("gtei"), HandleNotHandled},
    {kAECoreSuite, FourCC("move"), HandleMove},     {kAECoreSuite, FourCC("save"), HandleSave},
    {kAECoreSuite, FourCC("setd"), HandleSetData},  {kAEMiscStandards, FourCC("undo"), HandleUndo},
    {kAEMiscStandards, FourCC("rvrt"), HandleRevert}, {kAEMiscStandards, FourCC("copy"), HandleCopy},
    {kAEMiscStandards, FourCC("cut "), HandleCut},  {kAEMiscStandards, FourCC("past"), HandlePaste},
};

// Builds the code with the first character in the high byte on any processor: 'P', 'N', 'G', 'f'
// gives 0x504E4766. Each byte is widened before the shift, so one of 0x80 or more does not
// overflow a signed int.
OSType CodeOfChars(const unsigned char* p) {
    return (OSType(p[0]) << 24) | (OSType(p[1]) << 16) | (OSType(p[2]) << 8) | OSType(p[3]);
}

// Compares exact bytes, so case matters. The lengths are compared first, which keeps memcmp within
// both texts and rules out a negative laenge before the cast.
bool SameText(const Str255& a, const unsigned char* b, SInt32 laenge) {
    return a.length() == laenge && std::memcmp(a.data + 1, b, static_cast<std::size_t>(laenge)) == 0;
}

// The text of a 'TEXT', 'utxt', 'utf8' or 'STXT' descriptor as Mac Roman;
// false when it cannot be had or is longer than 255 bytes.
bool NameOf(const AEDesc* from, Str255& name) { return GetDescText(from, name, 255) == noErr; }

// The text of the descriptor as the bytes of a handle (Mac Roman).
OSErr TextHandle(const AEDesc* from, Handle& h) {
    // Cleared first so that every failure leaves nil; on noErr the caller owns the handle and must
    // dispose of it.
    h = nullptr;
    AEDesc text;
    AEInitializeDesc(&text);
    // Text that is already typeChar is read in place. Otherwise quelle points to the coerced copy,
    // the only descriptor disposed of below; from stays the caller's.
    const AEDesc* quelle = from;
    if (from->descriptorType != typeChar) {
        if (AECoerceDesc(from, typeChar, &text) != noErr) return errAEWrongDataType;
        quelle = &text;
    }
    const Size n = AEGetDescDataSize(quelle);
    h = NewHandle(n);
    OSErr err = h ? noErr : memFullErr;
    // Empty text skips the copy and still succeeds, with a handle of zero bytes.
    if (err == noErr && n > 0) err = AEGetDescData(quelle, *h, n);
    AEDisposeDesc(&text);
    if (err != noErr && h) {
        DisposeHandle(h);
        h = nullptr;
    }
    return err;
}

OSErr TextToFile(const AEDesc* from, AEDesc* result) {
    Handle h = nullptr;
    OSErr err = TextHandle(from, h);
    if (err != noErr) return err;
    err = CoercePathTextToFSSpec(h, result);
    DisposeHandle(h);
    // A file that does not exist yet still has its FSSpec.
    if (err == fnfErr && result->descriptorType == typeFSS) err = noErr;
    return err;
}

// Has to cover the text types registered for typeFSS in InstallAppleEventHandlers; one left out
// here would be refused by CoerceScriptValue.
bool IsText(DescType t) { return t == typeChar || t == typeUnicodeText || t == typeUTF8Text || t == kStyledText; }

}  // namespace pv::scripting::install

namespace scfinst = pv::scripting::install;

const AEDesc& ScriptNullDescriptor() { return scfinst::g_nulldesc; }
SInt16 ScriptResourceFile() { return scfinst::g_resfile; }

void InstallAppleEventHandlers() {
    SInt32 version = 0;
    // Without AppleScript nothing is registered, and the getters above keep their initial values.
    if (Gestalt(gestaltAppleScriptVersion, &version) != noErr) return;

    scfinst::g_selbst = ProcessSerialNumber{0, kCurrentProcess};
    AEInitializeDesc(&scfinst::g_nulldesc);
    // Takes whichever resource file is current at this moment, so the installation must run while
    // the wanted one is.
    scfinst::g_resfile = CurResFile();

    for (const scfinst::Eintrag& e : scfinst::kCoreHandlers) {
        SRefCon refcon = nullptr;
        // Passes the event ID along as the refcon, so the shared handler can tell its events
        // apart; 'getd' travels as 0x67657464.
        if (e.handler == HandleGetData) refcon = reinterpret_cast<SRefCon>(static_cast<std::uintptr_t>(e.id));
        AEInstallEventHandler(e.klasse, e.id, NewAEEventHandlerUPP(e.handler), refcon, false);
    }
    // Entries without a handler are passed over, so their events are not registered here.
    for (const OwnSuiteHandler& h : OwnSuiteHandlers())
        if (h.handler) AEInstallEventHandler(FourCC("PXVN"), h.id, h.handler, nullptr, false);

    // The Object Support Library must be initialised before accessors are installed or AEResolve
    // is called.
    AEObjectInit();
    // Accessors are chosen by wanted class and container. A property of a window takes two steps:
    // the window from the application (typeNull), then the property from the cWindow token.
    AEInstallObjectAccessor(cWindow, typeNull, NewOSLAccessorUPP(AccessWindowElement), nullptr, false);
    AEInstallObjectAccessor(cProperty, typeNull, NewOSLAccessorUPP(AccessApplicationProperty), nullptr, false);
    AEInstallObjectAccessor(cProperty, cWindow, NewOSLAccessorUPP(AccessWindowProperty), nullptr, false);

    // The application's own types are reached from any type. Coercions to
    // FSSpecs and aliases are taken over only from the types the
    // scripts hand in, so that the system's coercions of file URLs, file
    // references and aliases stay as they are for every other handler.
    const auto coerce = NewAECoerceDescUPP(CoerceScriptValue);
    // The true argument asks for the source as a descriptor instead of a raw pointer and size,
    // which is the form CoerceScriptValue takes.
    for (DescType to : std::initializer_list<DescType>{typeSaveOptions, scfinst::kMirrorType, scfinst::kSaveFormatType, scfinst::kColorSpaceType})
        AEInstallCoercionHandler(typeWildCard, to, coerce, nullptr, true, false);
    for (DescType from : std::initializer_list<DescType>{typeChar, typeUnicodeText, typeUTF8Text, scfinst::kStyledText, typeEnumerated, typeObjectSpecifier})
        AEInstallCoercionHandler(from, typeFSS, coerce, nullptr, true, false);
    for (DescType from : std::initializer_list<DescType>{typeEnumerated, typeObjectSpecifier})
        AEInstallCoercionHandler(from, typeAlias, coerce, nullptr, true, false);
}

// On noErr the window is never nil; on an error it is nil.
OSErr ResolveWindowObject(const AEDesc& specifier, WindowRef& window) {
    window = nullptr;
    if (specifier.descriptorType != typeObjectSpecifier) return kNoSuchObjectErr;
    AEDesc token;
    AEInitializeDesc(&token);
    OSErr err = AEResolve(&specifier, kAEIDoMinimum, &token);
    if (err == noErr) {
        // The token's data is the WindowRef itself, so type and size must both fit before it is
        // copied. A specifier that resolves to something else, such as a property, ends as
        // kNoSuchObjectErr.
        if (token.descriptorType == cWindow && AEGetDescDataSize(&token) == Size(sizeof(WindowRef)))
            AEGetDescData(&token, &window, sizeof(WindowRef));
        if (!window) err = kNoSuchObjectErr;
    }
    AEDisposeToken(&token);
    return err;
}

OSErr CoerceTextToSaveFormat(const Str255& name, AEDesc* result) {
    if (name.length() == 0) return errAEWrongDataType;
    for (SInt16 i = 1; i <= scfinst::kSaveFormatItemsMax; ++i) {
        Str255 item;
        PVGetIndString(item, scfinst::kSaveFormatList, i);
        // An empty string marks the end of the list, so an empty entry in the middle would hide
        // all entries after it.
        if (item.length() == 0) break;
        // Four characters of code, a separator, the name.
        if (item.length() < 6) continue;
        // For the item "PNGf PNG" of length 8, the code is bytes 1 to 4, the separator byte 5, and
        // the name starts at byte 6 with 8 - 5 = 3 characters.
        if (scfinst::SameText(name, item.data + 6, item.length() - 5)) {
            const OSType code = scfinst::CodeOfChars(item.data + 1);
            return AECreateDesc(scfinst::kSaveFormatType, &code, sizeof code, result);
        }
    }
    return errAEWrongDataType;
}

OSErr CoerceTextToColorSpace(const Str255& name, AEDesc* result) {
    if (name.length() == 0) return errAEWrongDataType;
    for (SInt16 i = 1; i <= 4; ++i) {
        Str255 item;
        PVGetIndString(item, scfinst::kColorSpaceNames, i);
        // An empty name is skipped instead of ending the search, so the entries after it keep
        // their positions and their codes.
        if (item.length() == 0 || !scfinst::SameText(name, item.data + 1, item.length())) continue;
        Str255 code;
        PVGetIndString(code, scfinst::kColorSpaceCodes, i);
        if (code.length() < 4) return errAEWrongDataType;
        const OSType typ = scfinst::CodeOfChars(code.data + 1);
        return AECreateDesc(scfinst::kColorSpaceType, &typ, sizeof typ, result);
    }
    return errAEWrongDataType;
}

OSErr CoerceScriptValue(const AEDesc* from, DescType toType, SRefCon, AEDesc* result) {
    if (!from || !result) return paramErr;
    AEInitializeDesc(result);
    const DescType typ = from->descriptorType;
    if (scfinst::IsText(typ)) {
        // Files are handled before NameOf because a path may be longer than the 255 bytes a Str255
        // holds.
        if (toType == typeFSS) return scfinst::TextToFile(from, result);
        Str255 name;
        if (!scfinst::NameOf(from, name)) return errAEWrongDataType;
        if (toType == scfinst::kSaveFormatType) return CoerceTextToSaveFormat(name, result);
        if (toType == scfinst::kColorSpaceType) return CoerceTextToColorSpace(name, result);
        return errAEWrongDataType;
    }
    // A code, written as an enumeration ('PNGf') or as a type (type 'PNGf').
    if (typ == typeEnumerated || typ == typeType) {
        // The data is read straight into an OSType, so any size but four bytes is refused.
        if (AEGetDescDataSize(from) != 4) return errAEWrongDataType;
        OSType code = 0;
        AEGetDescData(from, &code, sizeof code);
        return AECreateDesc(toType, &code, sizeof code, result);
    }
    if (typ == typeObjectSpecifier) {
        AEDesc token;
        AEInitializeDesc(&token);
        OSErr err = AEResolve(from, kAEIDoMinimum, &token);
        // The token's own type decides which coercion runs here, possibly this function again. The
        // token is disposed of afterwards, whether or not it was resolved.
        if (err == noErr) err = AECoerceDesc(&token, toType, result);
        AEDisposeToken(&token);
        return err;
    }
    return errAEWrongDataType;
}

void PasResetDigitalFlag() { G_digitalgecheckt = false; }

OSErr GotRequiredParams(const AppleEvent* event) {
    DescType typ = 0;
    Size groesse = 0;
    // The attribute exists only while a required parameter has not been read. Not finding it is
    // therefore the success case, and the handler must fetch all its parameters before calling
    // this.
    const OSErr err = AESizeOfAttribute(event, keyMissedKeywordAttr, &typ, &groesse);
    return err == errAEDescNotFound ? OSErr(noErr) : OSErr(errAEEventNotHandled);
}
