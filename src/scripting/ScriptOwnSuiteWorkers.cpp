// The worker table of the own suite: the real routines, and the recorders
// that tests and the fuzz target put in their place.
#include <cstdio>
#include <string>

#include "fileio/OpenFromURL.h"
#include "prefs/SlideshowSettingsFiles.h"
#include "printing/FolderPrinting.h"
#include "records/Globals.h"
#include "scripting/ScriptCommands.h"
#include "scripting/ScriptFileCommands.h"
#include "scripting/ScriptImageCommands.h"
#include "scripting/ScriptObjects.h"
#include "scripting/ScriptOwnSuite.h"
#include "scripting/ScriptProperties.h"

namespace pv::scripting {

// Named rather than anonymous: the sources are compiled in batches.
namespace workers {

// The value-initialised table starts with every pointer null, and the assignments go by member
// name, so their order does not matter. A member added to the struct must be filled both here and
// in MakeRecordingWorkers; one left out stays null and compiles without complaint, and calling
// through it is undefined.
OwnSuiteWorkers MakeRealWorkers() {
    OwnSuiteWorkers w{};
    w.resolveWindow = ResolveWindowObject;
    w.makeWindowSpecifier = MakeWindowSpecifier;
    w.scale = AScale;
    w.invert = AInvert;
    w.mirror = AMirror;
    w.colorChange = AColorChange;
    w.rotate = ARotate;
    w.margins = AMargins;
    w.gamma = AGamma;
    w.sharpen = ASharpen;
    w.compare = ACompare;
    w.evenField = AEvenField;
    w.oddField = AOddField;
    w.swapFields = ASwapFields;
    w.trim = ATrim;
    w.swapColors = ASwapColors;
    w.levels = ALevels;
    w.autoLevels = AAutoLevels;
    w.brightness = ABrightness;
    w.contrast = AContrast;
    w.hue = AHue;
    w.saturation = ASaturation;
    w.minimize = AMinimize;
    w.setResolution = PasSetWindowResolution;
    w.countColor = ACountColor;
    w.showHideTools = ShowHideTools;
    w.viewAtMaxSize = ViewAtMaxSize;
    w.unsharpMask = AUnsharpMask;
    w.drawText = APasDrawText;
    w.drawTextLine = APasDrawTextLine;
    w.saveAs = ASaveAs;
    w.unselect = AUnselect;
    w.threshold = AThreshold;
    w.cropSelection = ACropSelection;
    w.unskew = PasUnskew;
    w.twainAcquire = ATWAINAquire;
    w.newImageWithSender = ANewImageWithSender;
    w.newImageFromClipboard = ANewImageFromClipboard;
    w.createIcon = ACreateIcon;
    w.changeComment = AChangeComment;
    w.printFolder = OrdnerDrucken;
    w.concatTIFF = PasConcatTIFF;
    w.setDateFromContent = ASetDateFromContent;
    w.rotateJPEGLossless = ARotateJPEGLossless;
    w.callAcquirePlugin = ACallAquirePlugin;
    w.stopSlideshow = AStopSlidehow;
    w.openFromURL = OpenFromURL;
    w.setMoveFolderAlias = PasSetMoveFolderAlias;
    w.removeResource = PasRemoveResource;
    w.rebuildEXIFPreview = PasRebuildEXIFPreview;
    w.openSlideshowSettings = SlideshowOpen;
    w.slideshowRunning = PasSlideshowRunning;
    w.doBatch = DoBatch;
    w.remoteSlideshow = RemoteSlideshow;
    w.notificationStatus = ANotificationStatus;
    w.startWatchMode = StartWatchMode;
    w.spotlightSearch = PasSpotlightSearch;
    w.getEXIF = PasGetEXIF;
    w.getEXIFAsText = PasGetEXIFAsText;
    w.getFileIPTC = PasGetFileIPTC;
    w.setFileIPTC = PasSetFileIPTC;
    w.getFileEXIFText = PasGetFileEXIFText;
    w.getFileInfo = PasGetFileInfo;
    w.getDPXMetadata = PasGetDPXMetadata;
    return w;
}

// ---- Recorders

// The fake windows: addresses inside this array, never dereferenced.
char g_fakeWindows[10];

// Turns a window back into its log name by its distance from the start of the array: g_fakeWindows
// + 3 gives "w3". Element 0 stands for no window, hence the strict comparison at the lower end.
// Nil and foreign pointers get names of their own and are not followed.
std::string Arg(WindowRef w) {
    if (!w) return "nil";
    const auto* p = reinterpret_cast<const char*>(w);
    if (p > g_fakeWindows && p < g_fakeWindows + 10) return "w" + std::to_string(p - g_fakeWindows);
    return "window?";
}
std::string Arg(SInt32 v) { return std::to_string(v); }
std::string Arg(SInt16 v) { return std::to_string(v); }
// A plain pointer passed to Arg would convert to bool and be logged as "true". Texts and handles
// therefore go through Text and HandleArg, which have names of their own.
std::string Arg(bool b) { return b ? "true" : "false"; }
std::string Arg(const RGBColor& c) {
    return "rgb(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + ")";
}
// The order is top, left, bottom, right, not x before y: a rectangle with top 10, left 20, bottom
// 110 and right 220 is logged as "rect(10,20,110,220)". Points follow the same habit, with v
// before h.
std::string Arg(const Rect& r) {
    return "rect(" + std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," +
           std::to_string(r.right) + ")";
}
std::string Arg(Point p) { return "pt(" + std::to_string(p.v) + "," + std::to_string(p.h) + ")"; }
std::string Arg(const Str255& s) { return "\"" + s.str() + "\""; }
// Logs the path when the specification can be turned into one. Otherwise it falls back to the
// parent ID and the name, so a file that has no path still leaves a readable entry.
std::string Arg(const FSSpec& spec) {
    std::string path;
    if (pv::files::SpecToPath(spec, path) == noErr) return path;
    return "fss(" + std::to_string(spec.parID) + ":" + spec.name.str() + ")";
}
// Takes the four bytes from the highest to the lowest, so 0x54455854 becomes 'TEXT' with its
// quotes. The closing zero is needed because the array is returned as a C string.
std::string Code(OSType c) {
    const char chars[] = {'\'', char(c >> 24), char(c >> 16), char(c >> 8), char(c), '\'', 0};
    return chars;
}
// The count is a number of bytes and is logged as it was passed, after the text: "Hello" with 5
// gives "Hello"/5 with the quotes around the word. A negative count yields an empty text but still
// shows its own value, so a wrong length is visible in the log.
std::string Text(const char* text, SInt32 count) {
    return "\"" + std::string(text, static_cast<std::size_t>(count < 0 ? 0 : count)) + "\"/" + std::to_string(count);
}
// Copies the whole block by its size, so the contents need no closing zero and zero bytes inside
// them are kept. The handle is only read here; its ownership does not change.
std::string HandleArg(Handle h) {
    if (!h) return "nil";
    const Size n = GetHandleSize(h);
    return "handle(" + std::string(reinterpret_cast<const char*>(*h), static_cast<std::size_t>(n)) + ")";
}

// Appends one entry to the shared recording. An empty argument list gives a bare pair of brackets,
// as in "StartWatchMode()". Entries stay in call order and pile up until the user of the recording
// clears them.
void Log(const char* name, std::initializer_list<std::string> args) {
    std::string line = name;
    line += "(";
    bool first = true;
    for (const std::string& a : args) {
        if (!first) line += ",";
        line += a;
        first = false;
    }
    line += ")";
    Recording().calls.push_back(std::move(line));
}

// What a status-returning recorder answers; a failure records the error
// text when one is set, as an entry point does.
SInt16 Answer() {
    // Both conditions must hold before the globals are touched. With status -50 and no error text,
    // the caller gets -50 and G_scriptfehler keeps its old value; with status 0 a text that is set
    // has no effect.
    const WorkerRecording& r = Recording();
    if (r.status != noErr && !r.errorText.empty()) {
        G_scriptfehler = r.status;
        G_ScriptResultStr.assign(r.errorText);
    }
    return r.status;
}
// For workers that return nothing, the globals are the only way to report a failure. Unlike
// Answer, this sets G_scriptfehler for a failing status even when there is no error text.
void AnswerVoid() {
    if (Recording().status != noErr) {
        G_scriptfehler = Recording().status;
        if (!Recording().errorText.empty()) G_ScriptResultStr.assign(Recording().errorText);
    }
}
// The text is put into the result whatever the status is, so a handler can be driven with a
// failure and a filled descriptor at once. An empty metadataText leaves the descriptor as the
// caller passed it.
SInt16 AnswerText(AEDesc* result) {
    const SInt16 status = Answer();
    const std::string& text = Recording().metadataText;
    if (result && !text.empty()) {
        // AECreateDesc overwrites the descriptor without releasing what it held, so the old
        // contents go first. The caller must therefore pass an initialised descriptor, not raw
        // memory.
        AEDisposeDesc(result);
        AECreateDesc(typeChar, text.data(), static_cast<Size>(text.size()), result);
    }
    return status;
}

// 'cwin' by index 1..9 or by the name "w1".."w9".
OSErr RecordedResolve(const AEDesc& spec, WindowRef& window) {
    // Cleared before any check, so each error exit below leaves the caller with nil rather than a
    // stale window.
    window = nullptr;
    DescType want = 0, form = 0;
    // The descriptor type is tested first, and the keys are read only from an object specifier.
    // Class and key form must both be readable, and the class must be 'cwin'. The container is not
    // looked at.
    if (spec.descriptorType != typeObjectSpecifier ||
        AEGetKeyPtr(&spec, keyAEDesiredClass, typeType, nullptr, &want, 4, nullptr) != noErr ||
        AEGetKeyPtr(&spec, keyAEKeyForm, typeEnumerated, nullptr, &form, 4, nullptr) != noErr || want != FourCC("cwin"))
        return errAENoSuchObject;
    // Zero means that no window was named. A key form other than the two below leaves it at zero
    // and is turned away by the range check.
    SInt32 n = 0;
    if (form == formAbsolutePosition) {
        // A failed read is put back to zero, so it ends in the same range check as a bad index.
        // Negative positions, which count from the end in Apple events, are refused there too.
        if (AEGetKeyPtr(&spec, keyAEKeyData, typeSInt32, nullptr, &n, sizeof n, nullptr) != noErr) n = 0;
    } else if (form == formName) {
        char name[8] = {};
        // Receives the real length of the name, which may be larger than the buffer. Requiring
        // exactly 2 accepts "w3" and refuses "w12", which has 3 bytes; "w0" fails on the digit.
        Size size = 0;
        if (AEGetKeyPtr(&spec, keyAEKeyData, typeUTF8Text, nullptr, name, sizeof name, &size) == noErr && size == 2 &&
            name[0] == 'w' && name[1] >= '1' && name[1] <= '9')
            n = name[1] - '0';
    }
    // The one gate for both key forms: it lets 1 to 9 through, so RecordedWindow cannot return nil
    // on the next line.
    if (n < 1 || n > 9) return errAENoSuchObject;
    window = RecordedWindow(n);
    return noErr;
}

// The recorders are lambdas without captures, since only those convert to plain function pointers;
// what they answer and what they log therefore lives in Recording(). Each logs the name of the
// real routine, not of the table member, so scale appears as "AScale".
OwnSuiteWorkers MakeRecordingWorkers() {
    OwnSuiteWorkers w{};
    // The resolver writes no log entry and ignores the recorded status. A handler that fails to
    // find its window thus leaves no trace of the attempt in the calls.
    w.resolveWindow = RecordedResolve;
    // The requested form is logged, but the specifier is built by name whatever the form is. For
    // window 3 the key is "w3", which RecordedResolve turns back into the same window. A nil
    // window gets the key "nil", which resolves to none.
    w.makeWindowSpecifier = [](WindowRef window, SInt16 form, AEDesc* result) -> OSErr {
        Log("MakeWindowSpecifier", {Arg(window), Arg(form)});
        const std::string name = Arg(window);
        AEDesc app, key;
        // An empty descriptor as the container stands for the application itself.
        AEInitializeDesc(&app);
        AECreateDesc(typeChar, name.data(), static_cast<Size>(name.size()), &key);
        // The true argument makes CreateObjSpecifier dispose of the container and the key, so
        // neither may be disposed of again here.
        return CreateObjSpecifier(FourCC("cwin"), &app, formName, &key, true, result);
    };
    // The comma operator runs Log first and then yields the value of Answer, so the call is in the
    // log even when it is told to fail. The one-line recorders below follow this pattern.
    w.scale = [](WindowRef a, SInt32 b, SInt32 c, SInt32 d) { return Log("AScale", {Arg(a), Arg(b), Arg(c), Arg(d)}), Answer(); };
    w.invert = [](WindowRef a) { return Log("AInvert", {Arg(a)}), Answer(); };
    w.mirror = [](WindowRef a, bool b) { return Log("AMirror", {Arg(a), Arg(b)}), Answer(); };
    w.colorChange = [](WindowRef a, SInt32 b, bool c, bool d) {
        return Log("AColorChange", {Arg(a), Arg(b), Arg(c), Arg(d)}), Answer();
    };
    w.rotate = [](WindowRef a, SInt32 b, bool c, bool d) { return Log("ARotate", {Arg(a), Arg(b), Arg(c), Arg(d)}), Answer(); };
    w.margins = [](WindowRef a, SInt32 b, SInt32 c, SInt32 d, SInt32 e) {
        return Log("AMargins", {Arg(a), Arg(b), Arg(c), Arg(d), Arg(e)}), Answer();
    };
    w.gamma = [](WindowRef a, SInt32 b) { return Log("AGamma", {Arg(a), Arg(b)}), Answer(); };
    w.sharpen = [](WindowRef a, SInt32 b, bool c) { return Log("ASharpen", {Arg(a), Arg(b), Arg(c)}), Answer(); };
    // Both outputs are set whatever the status is, so a handler's treatment of a failed comparison
    // can be tried with either answer in place.
    w.compare = [](WindowRef a, WindowRef b, SInt32 c, bool& done, bool& same) {
        Log("ACompare", {Arg(a), Arg(b), Arg(c)});
        done = Recording().compareDone;
        same = Recording().compareSame;
        return Answer();
    };
    w.evenField = [](WindowRef a) { return Log("AEvenField", {Arg(a)}), Answer(); };
    w.oddField = [](WindowRef a) { return Log("AOddField", {Arg(a)}), Answer(); };
    w.swapFields = [](WindowRef a) { return Log("ASwapFields", {Arg(a)}), Answer(); };
    w.trim = [](WindowRef a, SInt32 b) { return Log("ATrim", {Arg(a), Arg(b)}), Answer(); };
    w.swapColors = [](WindowRef a, const RGBColor& b, const RGBColor& c, bool d) {
        return Log("ASwapColors", {Arg(a), Arg(b), Arg(c), Arg(d)}), Answer();
    };
    w.levels = [](WindowRef a, SInt32 b, SInt32 c, SInt32 d, SInt32 e, SInt32 f) {
        return Log("ALevels", {Arg(a), Arg(b), Arg(c), Arg(d), Arg(e), Arg(f)}), Answer();
    };
    w.autoLevels = [](WindowRef a) { return Log("AAutoLevels", {Arg(a)}), Answer(); };
    w.brightness = [](WindowRef a, SInt32 b) { return Log("ABrightness", {Arg(a), Arg(b)}), Answer(); };
    w.contrast = [](WindowRef a, SInt32 b) { return Log("AContrast", {Arg(a), Arg(b)}), Answer(); };
    w.hue = [](WindowRef a, SInt32 b) { return Log("AHue", {Arg(a), Arg(b)}), Answer(); };
    w.saturation = [](WindowRef a, SInt32 b) { return Log("ASaturation", {Arg(a), Arg(b)}), Answer(); };
    w.minimize = [](WindowRef a) { return Log("AMinimize", {Arg(a)}), Answer(); };
    w.setResolution = [](WindowRef a, SInt32 b, SInt32 c, bool d) {
        return Log("PasSetWindowResolution", {Arg(a), Arg(b), Arg(c), Arg(d)}), Answer();
    };
    // The count is filled in on failure as well; it goes out through the reference and does not
    // appear in the log entry.
    w.countColor = [](WindowRef a, const RGBColor& b, SInt32& count) {
        Log("ACountColor", {Arg(a), Arg(b)});
        count = Recording().colourCount;
        return Answer();
    };
    w.showHideTools = [](WindowRef a, SInt16 b) { return Log("ShowHideTools", {Arg(a), Arg(b)}), Answer(); };
    w.viewAtMaxSize = [](WindowRef a) { return Log("ViewAtMaxSize", {Arg(a)}), Answer(); };
    w.unsharpMask = [](WindowRef a, SInt32 b, SInt32 c, SInt32 d) {
        return Log("AUnsharpMask", {Arg(a), Arg(b), Arg(c), Arg(d)}), Answer();
    };
    w.drawText = [](WindowRef a, const char* t, SInt32 n, SInt32 j, const RGBColor& c, const Rect& r, const Str255& f,
                    SInt32 s, SInt32 st, bool an) {
        // The text ends with a zero byte inside the buffer.
        const bool terminated = t && t[n] == '\0';
        // The third logged argument tells whether a zero byte follows the text. For "Hi" with 2
        // bytes, t[2] is read, so a caller must hand over a buffer that is readable for one byte
        // beyond the count.
        return Log("APasDrawText", {Arg(a), Text(t, n), Arg(terminated), Arg(j), Arg(c), Arg(r), Arg(f), Arg(s),
                                    Arg(st), Arg(an)}),
               Answer();
    };
    w.drawTextLine = [](WindowRef a, const char* t, SInt32 n, SInt32 j, const RGBColor& c, Point p, const Str255& f,
                        SInt32 s, SInt32 st, bool an) {
        const bool terminated = t && t[n] == '\0';
        return Log("APasDrawTextLine", {Arg(a), Text(t, n), Arg(terminated), Arg(j), Arg(c), Arg(p), Arg(f), Arg(s),
                                        Arg(st), Arg(an)}),
               Answer();
    };
    w.saveAs = [](WindowRef a) { return Log("ASaveAs", {Arg(a)}), Answer(); };
    w.unselect = [](WindowRef a) { return Log("AUnselect", {Arg(a)}), Answer(); };
    w.threshold = [](WindowRef a, SInt32 b) { return Log("AThreshold", {Arg(a), Arg(b)}), Answer(); };
    w.cropSelection = [](WindowRef a) { return Log("ACropSelection", {Arg(a)}), Answer(); };
    // The result is a bool, so a failure status cannot be returned. Answer is called only for its
    // effect on the script error globals, and unskewResult is returned independently of the
    // status.
    w.unskew = [](WindowRef a, SInt32 b, SInt32 c, SInt32 d, SInt32 e, SInt32 f, SInt32 g, SInt32 h, SInt32 i) {
        Log("PasUnskew", {Arg(a), Arg(b), Arg(c), Arg(d), Arg(e), Arg(f), Arg(g), Arg(h), Arg(i)});
        Answer();
        return Recording().unskewResult;
    };
    w.twainAcquire = [] { return Log("ATWAINAquire", {}), Answer(); };
    w.newImageWithSender = [](const FSSpec& f, OSType s) { return Log("ANewImageWithSender", {Arg(f), Code(s)}), Answer(); };
    w.newImageFromClipboard = [](WindowRef& window) {
        Log("ANewImageFromClipboard", {});
        // The window is set only on success. The default of 3 gives "w3"; a clipboardWindow
        // outside 1 to 9 gives nil together with a success status, which lets a test try that
        // combination.
        window = Recording().status == noErr ? RecordedWindow(Recording().clipboardWindow) : nullptr;
        return Answer();
    };
    w.createIcon = [](const FSSpec& f, bool p, SInt32 s, bool sh) {
        return Log("ACreateIcon", {Arg(f), Arg(p), Arg(s), Arg(sh)}), Answer();
    };
    w.changeComment = [](const FSSpec& f, Handle h) { return Log("AChangeComment", {Arg(f), HandleArg(h)}), Answer(); };
    w.printFolder = [](SInt16 k, const FSSpec& f, SInt16 d) {
        // The entry is written before AnswerVoid touches the error globals. The other workers
        // without a result keep the same order.
        Log("OrdnerDrucken", {Arg(k), Arg(f), Arg(d)});
        AnswerVoid();
    };
    w.concatTIFF = [](const FSSpec& a, const FSSpec& b) { return Log("PasConcatTIFF", {Arg(a), Arg(b)}), Answer(); };
    w.setDateFromContent = [](const FSSpec& f) { return Log("ASetDateFromContent", {Arg(f)}), Answer(); };
    w.rotateJPEGLossless = [](const FSSpec& f, SInt32 a) { return Log("ARotateJPEGLossless", {Arg(f), Arg(a)}), Answer(); };
    w.callAcquirePlugin = [](const Str255& n) { return Log("ACallAquirePlugin", {Arg(n)}), Answer(); };
    w.stopSlideshow = [] { return Log("AStopSlidehow", {}), Answer(); };
    w.openFromURL = [](Str255& url, bool silent) { return Log("OpenFromURL", {Arg(url), Arg(silent)}), Answer(); };
    w.setMoveFolderAlias = [](SInt32 slot, Handle alias) {
        // The size has to be taken before the handle is disposed of below. Only the length is
        // logged, not the contents: slot 3 with a 120-byte alias gives
        // "PasSetMoveFolderAlias(3,120 bytes)".
        Log("PasSetMoveFolderAlias", {Arg(slot), alias ? std::to_string(GetHandleSize(alias)) + " bytes" : "nil"});
        // Released even when the recorded status is a failure, so a caller must not use or dispose
        // of the handle after this call, whatever it returns.
        if (alias) DisposeHandle(alias);  // the routine takes the handle
        return Answer();
    };
    w.removeResource = [](const FSSpec& f) { return Log("PasRemoveResource", {Arg(f)}), Answer(); };
    w.rebuildEXIFPreview = [](const FSSpec& f) { return Log("PasRebuildEXIFPreview", {Arg(f)}), Answer(); };
    w.openSlideshowSettings = [](const FSSpec& f) { return Log("SlideshowOpen", {Arg(f)}), static_cast<OSErr>(Answer()); };
    // Answers from its own flag and disregards the recorded status, so the slide show can be
    // reported as running while other workers fail.
    w.slideshowRunning = [] { return Log("PasSlideshowRunning", {}), Recording().running; };
    w.doBatch = [](const FSSpec& a, const FSSpec& b, const FSSpec& c) {
        return Log("DoBatch", {Arg(a), Arg(b), Arg(c)}), Answer();
    };
    w.remoteSlideshow = [](SInt32 a) {
        Log("RemoteSlideshow", {Arg(a)});
        AnswerVoid();
    };
    w.notificationStatus = [](bool on) {
        Log("ANotificationStatus", {Arg(on)});
        AnswerVoid();
    };
    w.startWatchMode = [] {
        Log("StartWatchMode", {});
        AnswerVoid();
    };
    w.spotlightSearch = [](const char* t, SInt32 n, bool p) {
        Log("PasSpotlightSearch", {Text(t, n), Arg(p)});
        AnswerVoid();
    };
    w.getEXIF = [](WindowRef a, SInt16 tag, AEDesc* result, bool withName) {
        // Tags above 0x7FFF arrive as negative SInt16 values. The cast logs them unsigned: 0x9003
        // comes in as -28669 and is written as 36867.
        Log("PasGetEXIF", {Arg(a), std::to_string(static_cast<UInt16>(tag)), Arg(withName)});
        return AnswerText(result);
    };
    w.getEXIFAsText = [](WindowRef a, AEDesc* result) { return Log("PasGetEXIFAsText", {Arg(a)}), AnswerText(result); };
    w.getFileIPTC = [](const FSSpec& f, AEDesc* result) { return Log("PasGetFileIPTC", {Arg(f)}), AnswerText(result); };
    w.setFileIPTC = [](const FSSpec& f, const AEDesc* list) {
        // Starting at -1 keeps a count that was never written apart from an empty list, which is
        // logged as "0 items".
        long count = -1;
        AECountItems(list, &count);
        return Log("PasSetFileIPTC", {Arg(f), std::to_string(count) + " items"}), Answer();
    };
    w.getFileEXIFText = [](const FSSpec& f, AEDesc* result) {
        return Log("PasGetFileEXIFText", {Arg(f)}), AnswerText(result);
    };
    w.getFileInfo = [](const FSSpec& f, AEDesc* result) { return Log("PasGetFileInfo", {Arg(f)}), AnswerText(result); };
    w.getDPXMetadata = [](const FSSpec& f, AEDesc* result) {
        return Log("PasGetDPXMetadata", {Arg(f)}), AnswerText(result);
    };
    return w;
}

}  // namespace workers

const OwnSuiteWorkers& RealWorkers() {
    // Built on the first call and constant afterwards, so this table can be used to bring back the
    // real routines after Workers() has been changed.
    static const OwnSuiteWorkers real = workers::MakeRealWorkers();
    return real;
}

OwnSuiteWorkers& Workers() {
    // A copy of the real table, not a reference to it: assigning to Workers() leaves RealWorkers()
    // untouched. The object itself stays in place when its contents are replaced, so a reference
    // kept by a handler sees the new pointers.
    static OwnSuiteWorkers current = RealWorkers();
    return current;
}

WorkerRecording& Recording() {
    // One recording for the whole program. ScopedWorkers brings back the table but not this state,
    // so the calls and any changed answers carry over to the next test unless they are reset.
    static WorkerRecording recording;
    return recording;
}

const OwnSuiteWorkers& RecordingWorkers() {
    // The table holds no answers of its own, so changing Recording() takes effect at once, even
    // while this table is already in place.
    static const OwnSuiteWorkers recorders = workers::MakeRecordingWorkers();
    return recorders;
}

WindowRef RecordedWindow(int n) {
    // Zero is refused because Arg does not count the first array element as a window, and 9 is the
    // last element of the array of ten. Other numbers give nil, which is logged as "nil".
    if (n < 1 || n > 9) return nullptr;
    return reinterpret_cast<WindowRef>(workers::g_fakeWindows + n);
}

}  // namespace pv::scripting
