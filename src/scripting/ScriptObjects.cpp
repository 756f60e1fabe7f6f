// Windows as script objects: which windows a script sees and how they are
// numbered, the accessors of windows and properties, window specifiers,
// the application's properties, and the get-data and set-data events.
#include "scripting/ScriptObjects.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/FSRefLibrary.h"
#include "foundation/UpperServices.h"
#include "foundation/WindowLookup.h"
#include "platform/appleevents/AEObjects.h"
#include "platform/appleevents/Processes.h"
#include "platform/corefoundation/CFString.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/TextUtils.h"
#include "platform/ui/WindowTitling.h"
#include "records/Bildrec.h"
#include "records/Globals.h"
#include "records/SlideshowRecords.h"
#include "scripting/ScriptCommands.h"
#include "scripting/ScriptFrame.h"
#include "scripting/ScriptProperties.h"
#include "windows/WindowNameMenu.h"

namespace pv::scripting::objects {

// Size in bytes, ending NUL included, that a buffer handed to PGetVisibleFile must have.
constexpr SInt32 kPathBufferSize = 2048;

// The Window-menu list of the shell, or this module's own while the shell has
// none (before start-up).
Utilfensterrec& Liste() {
    static Utilfensterrec eigene;
    // The list is looked up anew on each call, so the shell's takes over as soon as it exists. The
    // reference points into the handle's block and is good only as long as that block is.
    if (G_utilfensterhdl && *G_utilfensterhdl) return **G_utilfensterhdl;
    return eigene;
}

// The script-visible windows of the Window-menu list in menu order
// (separators and the slide show's window left out), and the same windows
// front to back. Both hold at most kUtilfensterMax windows.
struct Fensterliste {
    // Entries past the two counts are null. Every window in vorne is also in menue, so anzahl is
    // never greater than menueanzahl.
    std::array<WindowRef, kUtilfensterMax> menue{};
    SInt32 menueanzahl = 0;
    std::array<WindowRef, kUtilfensterMax> vorne{};
    SInt32 anzahl = 0;
};

bool ImMenue(const Fensterliste& l, WindowRef w) {
    for (SInt32 i = 0; i < l.menueanzahl; ++i)
        if (l.menue[static_cast<std::size_t>(i)] == w) return true;
    return false;
}

// Rebuilds the Window-menu list and returns a snapshot of it. The functions that count, number or
// find windows start here instead of using a stored list, so a number holds only until windows
// open, close or change order. The shared record is updated on the way: its windows, count and
// frontToBack.
Fensterliste Auffrischen() {
    Fensterliste l;
    Utilfensterrec& u = Liste();
    SInt16 anzahl = 0;
    Fensternamenmenuebasteln(u.windows, anzahl, nullptr, false);
    // Keeps the loop below inside the array, whatever count came back.
    u.count = std::clamp<SInt16>(anzahl, 0, static_cast<SInt16>(kUtilfensterMax));
    for (SInt32 i = 0; i < u.count; ++i) {
        WindowRef w = u.windows[i];
        // Null entries are the separators. Skipping them closes the gaps, so a position in menue
        // need not match the one in u.windows.
        if (!w || Slideshowfenstersuchen(w)) continue;
        l.menue[static_cast<std::size_t>(l.menueanzahl++)] = w;
    }
    // The system's window list runs from front to back but also holds windows that scripts must
    // not see, so it gives the order and the menu list decides which windows count.
    for (WindowRef w = GetWindowList(); w && l.anzahl < kUtilfensterMax; w = GetNextWindow(w))
        if (ImMenue(l, w)) l.vorne[static_cast<std::size_t>(l.anzahl++)] = w;
    // The whole array is copied, nulls at the end included, so no closed window is left in the
    // shared list.
    std::copy(l.vorne.begin(), l.vorne.end(), u.frontToBack);
    return l;
}

// The window's title as UTF-8: its Unicode title (a file name in any
// language) when it has one, else its Mac Roman title.
std::string TitelUtf8(WindowRef w) {
    CFStringRef t = nullptr;
    if (CopyWindowTitleAsCFString(w, &t) != noErr || !t) {
        Str255 titel;
        GetWTitle(w, titel.data);
        return pv::text::MacRomanToUtf8(titel.view());
    }
    const CFIndex n = CFStringGetLength(t);
    std::vector<UniChar> units(static_cast<std::size_t>(n));
    if (n > 0) CFStringGetCharacters(t, CFRange{0, n}, units.data());
    // A "Copy" function hands its string to the caller, who has to release it; the characters were
    // taken out before.
    CFRelease(t);
    return pv::text::Utf16ToUtf8(std::u16string(units.begin(), units.end()));
}

// Equal without regard to case and diacritical marks, in any language.
bool GleicherName(const std::string& a, const std::string& b) {
    // CFStringCreateWithBytes gives null for bytes that are not valid UTF-8. Such a text equals
    // nothing, not even itself.
    CFStringRef x = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(a.data()), CFIndex(a.size()),
                                            kCFStringEncodingUTF8, false);
    CFStringRef y = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(b.data()), CFIndex(b.size()),
                                            kCFStringEncodingUTF8, false);
    // Both options together make "Café" equal to "CAFE".
    const bool gleich = x && y &&
                        CFStringCompare(x, y, kCFCompareCaseInsensitive | kCFCompareDiacriticInsensitive) ==
                            kCFCompareEqualTo;
    if (x) CFRelease(x);
    if (y) CFRelease(y);
    return gleich;
}

// The first window of the Window-menu order whose title is the name (UTF-8);
// an image window also by its title without a trailing " (n)".
WindowRef FensterMitTitel(const std::string& name) {
    const Fensterliste l = Auffrischen();
    for (SInt32 i = 0; i < l.menueanzahl; ++i) {
        WindowRef w = l.menue[static_cast<std::size_t>(i)];
        const std::string titel = TitelUtf8(w);
        // The full title is tried before the shortened one, but window by window: if "a.jpg (2)"
        // stands before "a.jpg" in the menu, the name "a.jpg" finds "a.jpg (2)".
        if (GleicherName(titel, name)) return w;
        Bildrec* bild = nullptr;
        // The shortened title counts only for an image window that is its record's own
        // Bildfenster; for any other window the full title has to match.
        if (!Bildfenstersuchen(bild, w) || !bild || bild->Bildfenster != w) continue;
        // The title cut before the blank that precedes its last "(", when
        // it ends with ")".
        const std::size_t klammer = titel.rfind('(');
        // In "a.jpg (2)" the bracket is at 6 and the blank at 5, so the first 5 characters,
        // "a.jpg", are compared. klammer >= 2 leaves at least one character before the blank. What
        // stands between the brackets is not examined.
        if (titel.size() >= 3 && titel.back() == ')' && klammer != std::string::npos && klammer >= 2 &&
            titel[klammer - 1] == ' ' && GleicherName(titel.substr(0, klammer - 1), name))
            return w;
    }
    return nullptr;
}

// The token holds the window pointer itself, not a copy of anything, so it is meaningful only
// while the window exists.
OSErr WindowToken(WindowRef w, AEDesc* token) { return AECreateDesc(cWindow, &w, sizeof w, token); }

// The window a token holds (nil for the application's).
WindowRef TokenWindow(const AEDesc& token) {
    WindowRef w = nullptr;
    // Window tokens and property tokens both carry one window pointer and differ in their type.
    // Data of any other size is not read and counts as no window.
    if (AEGetDescDataSize(&token) == Size(sizeof w)) AEGetDescData(&token, &w, sizeof w);
    return w;
}

OSErr PutText(const std::string& text, AEDesc* result) {
    return AECreateDesc(typeChar, text.data(), static_cast<Size>(text.size()), result);
}

}  // namespace pv::scripting::objects

namespace scfobj = pv::scripting::objects;

// Counts the front-to-back list, the one that the index functions below use, so 1 to this number
// are the valid indexes.
SInt32 PasNumWindowsOpen() { return scfobj::Auffrischen().anzahl; }

WindowRef PasGetWindowAtIndex(SInt32 index) {
    const scfobj::Fensterliste l = scfobj::Auffrischen();
    // Scripts count from 1, with 1 as the frontmost window. Zero, negative and too large numbers
    // give null; AccessWindowElement turns negative ones round before it calls this.
    if (index <= 0 || index > l.anzahl) return nullptr;
    return l.vorne[static_cast<std::size_t>(index - 1)];
}

SInt32 PasGetWindowIndexNum(WindowRef window) {
    if (!window) return 0;
    // The inverse of PasGetWindowAtIndex. A window that scripts do not see, such as the slide
    // show's, gives 0.
    const scfobj::Fensterliste l = scfobj::Auffrischen();
    for (SInt32 i = 0; i < l.anzahl; ++i)
        if (l.vorne[static_cast<std::size_t>(i)] == window) return i + 1;
    return 0;
}

WindowRef PasGetWindowWithTitle(const Str255& name) {
    return scfobj::FensterMitTitel(pv::text::MacRomanToUtf8(name.view()));
}

void SetActiveWindow(WindowRef window) {
    if (!window) return;
    WindowRef vorne = PasGetWindowAtIndex(1);
    // Nothing is done when no script window is open or when the wanted one is in front already.
    if (!vorne || vorne == window) return;
    auto& shell = pv::services::Shell();
    // The front window is deactivated before the new one is activated. Both hooks of the shell are
    // optional; without the second, SelectWindow brings the window to the front.
    if (shell.Fensterdeaktivieren) shell.Fensterdeaktivieren(vorne);
    if (shell.Fensteraktivieren)
        shell.Fensteraktivieren(window);
    else
        SelectWindow(window);
}

OSErr PasGetWindowTyp(WindowRef window, AEDesc* result) {
    if (!window || !result) return errAENoSuchObject;
    Bildrec* bild = nullptr;
    Layoutrec* layout = nullptr;
    Browserrec* browser = nullptr;
    Storyboardrec* storyboard = nullptr;
    Mfrec* mf = nullptr;
    const char* art = nullptr;
    // The searches run in this order and the first hit decides. The records they find are not
    // used; only the success of the search counts.
    if (Bildfenstersuchen(bild, window))
        art = "image";
    else if (Layoutfenstersuchen(layout, window))
        art = "layout";
    else if (Listefenstersuchen(window))
        art = "list";
    else if (Clipboardfenstersuchen(window))
        art = "clipboard";
    else if (Browsersuchen(browser, window))
        art = "browser";
    else if (Storyboardsuchen(storyboard, window))
        art = "storyboard";
    else if (Mfsuchen(mf, window))
        art = "convert";
    if (!art) return errAENoSuchObject;
    return scfobj::PutText(art, result);
}

void PGetVisibleFile(char* buffer, SInt32& length) {
    // Set before the first return, so each way out that finds no file leaves length 0 and, given a
    // buffer, an empty string.
    length = 0;
    if (!buffer) return;
    buffer[0] = '\0';
    // Taken from the system and not from the script list, because the slide show's window, which
    // scripts cannot address, has a visible file too.
    WindowRef vorne = FrontNonFloatingWindow();
    if (!vorne) return;
    FSSpec spec;
    Bildrec* bild = nullptr;
    if (Bildfenstersuchen(bild, vorne) && bild) {
        // An image without a file of its own, as its record says, has no path to give.
        if (!bild->Dateivorhanden) return;
        spec = bild->Dateispec;
    } else if (Slideshowfenstersuchen(vorne)) {
        spec = G_slideshowrec.Gezeigtdatei;
    } else {
        return;
    }
    if (PrvSpecToPosixPath(spec.vRefNum, spec.parID, spec.name.data, buffer, scfobj::kPathBufferSize) != noErr) {
        buffer[0] = '\0';
        return;
    }
    // A C string fills at most 2047 of the 2048 bytes, which is why the search for its end stops
    // there.
    length = static_cast<SInt32>(strnlen(buffer, scfobj::kPathBufferSize - 1));
}

OSErr AccessWindowElement(DescType, const AEDesc*, DescType, DescType keyForm, const AEDesc* keyData, AEDesc* token,
                          SRefCon) {
    if (!keyData || !token) return paramErr;
    const SInt32 anzahl = PasNumWindowsOpen();
    if (anzahl <= 0) return errAENoSuchObject;
    WindowRef w = nullptr;
    if (keyForm == formAbsolutePosition) {
        if (keyData->descriptorType == typeAbsoluteOrdinal) {
            OSType ordinal = 0;
            if (AEGetDescDataSize(keyData) != 4) return errAECoercionFail;
            AEGetDescData(keyData, &ordinal, sizeof ordinal);
            // Of the ordinals only "all" is taken, and it is answered with the front window;
            // others such as first, last or any are refused with an error.
            if (ordinal != kAEAll) return errAECoercionFail;
            w = PasGetWindowAtIndex(1);
        } else {
            SInt32 index = 0;
            if (GetDescLong(keyData, index) != noErr) return errAECoercionFail;
            // Negative numbers count from the back: with 3 windows -1 becomes 3 and -3 becomes 1.
            // -4 becomes 0, for which PasGetWindowAtIndex gives null, so the script is told that
            // there is no such object.
            if (index < 0) index += anzahl + 1;
            w = PasGetWindowAtIndex(index);
        }
    } else if (keyForm == formName) {
        // A text of at most 255 characters, in any language.
        AEDesc utf8;
        // Initialised first, so that it can be disposed even after a failed coercion.
        AEInitializeDesc(&utf8);
        if (AECoerceDesc(keyData, typeUTF8Text, &utf8) != noErr) {
            AEDisposeDesc(&utf8);
            return errAECoercionFail;
        }
        std::string name(static_cast<std::size_t>(AEGetDescDataSize(&utf8)), '\0');
        if (!name.empty()) AEGetDescData(&utf8, name.data(), static_cast<Size>(name.size()));
        AEDisposeDesc(&utf8);
        // The limit is counted in UTF-16 units and not in bytes, so a name in a script with
        // several bytes per character may be as long as a Latin one.
        if (pv::text::Utf8ToUtf16(name).size() > 255) return errAECoercionFail;
        w = scfobj::FensterMitTitel(name);
    } else {
        return errAEEventNotHandled;
    }
    if (!w) return errAENoSuchObject;
    return scfobj::WindowToken(w, token);
}

namespace pv::scripting::objects {

// Makes a token whose type is the property code and whose data is the window pointer, null for the
// application. So 'pnam' of a window and 'pnam' of the application differ only in the pointer, and
// HandleGetData tells them apart by it. Whether the property exists is not checked here; that is
// left to the function that later reads or sets it.
OSErr PropertyToken(DescType desiredClass, DescType keyForm, const AEDesc* keyData, WindowRef w, AEDesc* token) {
    if (!keyData || !token) return paramErr;
    if (desiredClass != cProperty || keyForm != formPropertyID) return errAEWrongDataType;
    // A property code is four bytes; checking the size first means that code is filled completely.
    if (AEGetDescDataSize(keyData) != 4) return errAEWrongDataType;
    DescType code = 0;
    AEGetDescData(keyData, &code, sizeof code);
    return AECreateDesc(code, &w, sizeof w, token);
}

}  // namespace pv::scripting::objects

OSErr AccessWindowProperty(DescType desiredClass, const AEDesc* container, DescType, DescType keyForm,
                           const AEDesc* keyData, AEDesc* token, SRefCon) {
    // The container is the token made for the window by AccessWindowElement. Without a window the
    // call has to fail here, as a null pointer in the new token would turn it into a property of
    // the application.
    WindowRef w = container ? scfobj::TokenWindow(*container) : nullptr;
    if (!w) return errAENoSuchObject;
    return scfobj::PropertyToken(desiredClass, keyForm, keyData, w, token);
}

OSErr AccessApplicationProperty(DescType desiredClass, const AEDesc*, DescType, DescType keyForm,
                                const AEDesc* keyData, AEDesc* token, SRefCon) {
    // The null window marks the token as the application's.
    return scfobj::PropertyToken(desiredClass, keyForm, keyData, nullptr, token);
}

OSErr MakeWindowSpecifier(WindowRef window, SInt16 form, AEDesc* result) {
    if (!result) return paramErr;
    AEDesc schluessel;
    AEInitializeDesc(&schluessel);
    OSErr err;
    DescType keyForm;
    if (form == 1) {
        // The Mac Roman title; a title Mac Roman cannot hold goes as UTF-8,
        // so that the specifier finds its window again.
        const std::string titel = scfobj::TitelUtf8(window);
        bool roman = true;
        const std::string mr = pv::text::Utf8ToMacRoman(titel, '?', &roman);
        // The '?' only fills gaps in a conversion that is then thrown away, because roman is false
        // in that case and the UTF-8 title is used.
        err = roman ? AECreateDesc(typeChar, mr.data(), static_cast<Size>(mr.size()), &schluessel)
                    : AECreateDesc(typeUTF8Text, titel.data(), static_cast<Size>(titel.size()), &schluessel);
        keyForm = formName;
    } else if (form == 2) {
        err = CreateOffsetDescriptor(PasGetWindowIndexNum(window), &schluessel);
        keyForm = formAbsolutePosition;
    } else {
        return form;
    }
    AEDesc behaelter;
    AEInitializeDesc(&behaelter);
    // The null descriptor as container stands for the application. It is duplicated so that the
    // shared one stays untouched.
    if (err == noErr) err = AEDuplicateDesc(&ScriptNullDescriptor(), &behaelter);
    // false leaves the two input descriptors to this function, which disposes them below on
    // success and on failure.
    if (err == noErr) err = CreateObjSpecifier(cWindow, &behaelter, keyForm, &schluessel, false, result);
    AEDisposeDesc(&behaelter);
    AEDisposeDesc(&schluessel);
    return err;
}

OSErr GetApplicationProperty(DescType property, AEDesc* result) {
    if (!result) return paramErr;
    switch (property) {
    case FourCC("pcls"): {
        const DescType klasse = cApplication;
        return AECreateDesc(typeType, &klasse, sizeof klasse, result);
    }
    case FourCC("pisf"): {
        ProcessSerialNumber selbst{}, vorne{};
        Boolean gleich = false;
        // SameProcess is asked only when both serial numbers were obtained; otherwise the answer
        // is false, not an error.
        if (GetCurrentProcess(&selbst) == noErr && GetFrontProcess(&vorne) == noErr)
            SameProcess(&selbst, &vorne, &gleich);
        const Boolean b = gleich ? 1 : 0;
        return AECreateDesc(typeBoolean, &b, sizeof b, result);
    }
    case FourCC("pnam"): {
        Str255 name;
        ProcessInfoRec info;
        // GetProcessInformation writes the name as a Pascal string through this pointer. Byte 0 is
        // the length, so the text sent below starts at data + 1.
        info.processName = name.data;
        const ProcessSerialNumber selbst{0, kCurrentProcess};
        const OSErr err = GetProcessInformation(&selbst, &info);
        if (err != noErr) return err;
        return AECreateDesc(typeChar, name.data + 1, name.length(), result);
    }
    case FourCC("thef"): {
        std::string pfad(static_cast<std::size_t>(scfobj::kPathBufferSize), '\0');
        SInt32 laenge = 0;
        PGetVisibleFile(pfad.data(), laenge);
        // Cuts off the unused rest of the buffer. With no visible file the length is 0 and the
        // script gets an empty text.
        pfad.resize(static_cast<std::size_t>(laenge));
        return scfobj::PutText(pfad, result);
    }
    case FourCC("vers"): {
        // The current resource file is shared state, so it is noted here and set back on success
        // and failure alike. Get1Resource looks in the current file alone, which is why the script
        // file has to be made current first.
        const SInt16 vorher = CurResFile();
        UseResFile(ScriptResourceFile());
        Handle h = Get1Resource(FourCC("vers"), 1);
        OSErr err = errAENoSuchObject;
        // The handle belongs to the resource file, so its bytes are copied into the result and it
        // is not disposed.
        if (h && *h) err = AECreateDesc(FourCC("vers"), *h, GetHandleSize(h), result);
        UseResFile(vorher);
        return err;
    }
    case FourCC("deft"):
    case FourCC("pbst"):
        return AEDuplicateDesc(&ScriptNullDescriptor(), result);
    default:
        return errAEEventNotHandled;
    }
}

OSErr HandleGetData(const AppleEvent* event, AppleEvent* reply, SRefCon refcon) {
    // One handler serves two events: with 'dsiz' as refcon it answers with the size of the data
    // instead of the data.
    const bool groesse = reinterpret_cast<std::uintptr_t>(refcon) == FourCC("dsiz");
    AEDesc objekt, token, antwort, gewandelt;
    // All four are initialised before the first call that can fail, so the single disposal at the
    // end fits every path.
    InitDescriptors({&objekt, &token, &antwort, &gewandelt});
    OSErr err = AEGetParamDesc(event, keyDirectObject, typeObjectSpecifier, &objekt);
    DescType gewuenscht = typeWildCard;
    if (err == noErr) {
        DescType typ = 0;
        Size n = 0;
        const OSErr e = AEGetParamPtr(event, keyAERequestedType, typeType, &typ, &gewuenscht, sizeof gewuenscht, &n);
        // The requested type is optional: when it is missing, any type will do, while other errors
        // end the event.
        if (e == errAEDescNotFound)
            gewuenscht = typeWildCard;
        else
            err = e;
    }
    // Comes after all parameters have been read, since it looks for required ones that nobody has
    // fetched.
    if (err == noErr) err = GotRequiredParams(event);
    if (err == noErr) err = AEResolve(&objekt, kAEIDoMinimum, &token);
    if (err == noErr) {
        WindowRef w = scfobj::TokenWindow(token);
        // The token decides the answer: a window itself is returned as a specifier by name, a
        // property with a window goes to GetWindowProperty, and one without to
        // GetApplicationProperty.
        if (token.descriptorType == cWindow)
            err = w ? MakeWindowSpecifier(w, 1, &antwort) : OSErr(errAENoSuchObject);
        else if (w)
            err = GetWindowProperty(token.descriptorType, w, &antwort);
        else
            err = GetApplicationProperty(token.descriptorType, &antwort);
    }
    if (err == noErr && reply && reply->descriptorType != typeNull) {
        const AEDesc* ergebnis = &antwort;
        // Wild card and "best" accept the answer in the type it has, and an answer already of the
        // wanted type needs no coercion.
        if (gewuenscht != typeWildCard && gewuenscht != typeBest && gewuenscht != antwort.descriptorType) {
            err = AECoerceDesc(&antwort, gewuenscht, &gewandelt);
            ergebnis = &gewandelt;
        }
        if (err == noErr) {
            if (groesse) {
                // Measured after the coercion, so it is the size in the type that was asked for:
                // the text "image" counts 5 as typeChar.
                const SInt32 n = static_cast<SInt32>(AEGetDescDataSize(ergebnis));
                err = AEPutParamPtr(reply, keyDirectObject, typeSInt32, &n, sizeof n);
            } else {
                err = AEPutParamDesc(reply, keyDirectObject, ergebnis);
            }
        }
    }
    DisposeDescriptors({&objekt, &token, &antwort, &gewandelt});
    return err;
}

OSErr HandleSetData(const AppleEvent* event, AppleEvent*, SRefCon) {
    AEDesc objekt, token, daten;
    InitDescriptors({&objekt, &token, &daten});
    OSErr err = AEGetParamDesc(event, keyDirectObject, typeObjectSpecifier, &objekt);
    if (err == noErr) err = AEResolve(&objekt, kAEIDoMinimum, &token);
    if (err == noErr) err = AEGetParamDesc(event, keyAEData, typeWildCard, &daten);
    // Called after the data parameter has been read, which would otherwise count as missed.
    if (err == noErr) err = GotRequiredParams(event);
    if (err == noErr) {
        WindowRef w = scfobj::TokenWindow(token);
        // Only windows have properties that can be set; a token without a window, such as an
        // application property, fails.
        err = w ? SetWindowProperty(token.descriptorType, w, &daten, true) : OSErr(errAEEventFailed);
    }
    DisposeDescriptors({&objekt, &token, &daten});
    return err;
}
