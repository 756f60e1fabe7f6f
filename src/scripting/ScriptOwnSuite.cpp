// The handlers of the own suite (class 'PXVN'): each reads the event's
// direct object and parameters, converts them into the plain arguments of
// one routine, calls it through the worker table (ScriptOwnSuite.h) with the
// script state on, and answers the reply.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "records/Globals.h"
#include "scripting/ScriptFrame.h"
#include "scripting/ScriptHandlers.h"
#include "scripting/ScriptOwnSuite.h"

// Named rather than anonymous: the sources are compiled in batches.
namespace pv::scripting::ownsuite {

// Implements the 63 commands listed in the table at the end, from image edits to metadata queries.
// A typical handler builds a Command on the stack, pulls its parameters through the readers and
// tests ok() before the command's routine runs. Run brackets that routine with PasScriptInit and
// PasScriptExit, and the resulting status goes to one of the Reply methods, which decides between
// a status, a value and no answer. Commands of the same shape share a template that takes the
// worker as a compile-time argument. Lists and descriptors read by a handler are disposed by that
// handler, after the last use and on every path.
constexpr OSType kHoriz = FourCC("hori");
constexpr DescType typeHorizVert = FourCC("hove");
constexpr DescType typeRGBColour = FourCC("cRGB");

// A handle that is disposed unless it was handed over.
class OwnedHandle {
public:
    OwnedHandle() = default;
    ~OwnedHandle() {
        if (h_) DisposeHandle(h_);
    }
    // A copy would leave two owners of one handle and dispose it twice, so copying is ruled out.
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    // Disposes the old handle before taking the new one, so it must not be given the handle it
    // already holds. A null argument simply empties the owner.
    void reset(Handle h) {
        if (h_) DisposeHandle(h_);
        h_ = h;
    }
    Handle get() const { return h_; }
    // Gives up ownership: the member is nulled first, so the destructor finds nothing to dispose
    // and the receiver is responsible for the handle.
    Handle release() {
        Handle h = h_;
        h_ = nullptr;
        return h;
    }

private:
    Handle h_ = nullptr;
};

// One command: its readers keep the first failure and read nothing after
// it, so a handler reads everything and then looks once at ok().
class Command {
public:
    // Only the pointers are kept, so event and reply must outlive the command. The result starts
    // as an empty descriptor, which lets the destructor dispose it even when no reply was built.
    Command(const AppleEvent* event, AppleEvent* reply) : event_(event), reply_(reply) {
        InitDescriptors({&result_});
    }
    ~Command() { DisposeDescriptors({&result_}); }
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    bool ok() const { return status_ == noErr; }
    OSErr status() const { return status_; }
    // The first error wins, because later ones are usually its consequences. Passing noErr changes
    // nothing, so readers can hand over their result without testing it.
    void Fail(OSErr err) {
        if (status_ == noErr) status_ = err;
    }
    // Lent to routines that fill in their own answer; the command keeps ownership and disposes it
    // in its destructor.
    AEDesc* result() { return &result_; }

    // ---- Readers

    // A window: an object specifier resolved to a window, else -1728.
    WindowRef Window(AEKeyword key = keyDirectObject) {
        // After an earlier failure the parameter is not even looked at, so a command with two bad
        // parameters reports the one read first.
        if (!ok()) return nullptr;
        AEDesc spec;
        AEInitializeDesc(&spec);
        OSErr err = AEGetParamDesc(event_, key, typeObjectSpecifier, &spec);
        WindowRef window = nullptr;
        if (err == noErr) {
            // The resolver's own error code is not used. Only the window counts, so whatever the
            // reason for a failed resolution, the script gets the same "no such object" answer.
            Workers().resolveWindow(spec, window);
            if (!window) err = errAENoSuchObject;
        }
        AEDisposeDesc(&spec);
        Fail(err);
        return window;
    }

    // An FSSpec: exactly the record, its name no longer than a
    // name may be.
    FSSpec File(AEKeyword key = keyDirectObject) {
        FSSpec spec;
        // The caller gets a default record here and must not use it until ok() has been tested.
        if (!ok()) return spec;
        Size size = 0;
        DescType type = 0;
        OSErr err = AEGetParamPtr(event_, key, typeFSS, &type, &spec, sizeof spec, &size);
        // The size is checked as well as the error, because the manager reports the real data size
        // even when it differs from the buffer's.
        if (err == noErr && !SoundSpec(spec, size)) err = errAECoercionFail;
        Fail(err);
        return spec;
    }

    // A required integer: a missing or unconvertible parameter fails the command, and the 0
    // returned then means nothing.
    SInt32 Long(AEKeyword key) {
        SInt32 v = 0;
        Fixed(key, typeSInt32, v);
        return v;
    }
    SInt32 Long(AEKeyword key, SInt32 fallback) {
        SInt32 v = fallback;
        // The fallback is named again instead of returning v, because a read rejected for its size
        // may already have written into v.
        return Optional(key, typeSInt32, v) ? v : fallback;
    }
    bool Bool(AEKeyword key) {
        // A script Boolean is one byte, so it is read into a UInt8 and any nonzero value counts as
        // true.
        UInt8 b = 0;
        Fixed(key, typeBoolean, b);
        return b != 0;
    }
    // An absent parameter yields the fallback and leaves the command's status alone, as with the
    // optional integer.
    bool Bool(AEKeyword key, bool fallback) {
        UInt8 b = 0;
        return Optional(key, typeBoolean, b) ? b != 0 : fallback;
    }
    // A real as thousandths, truncated toward zero.
    SInt32 Milli(AEKeyword key) { return Scaled(key, 1000.0); }
    // Any code read as a four-character type.
    OSType Code(AEKeyword key, DescType type) {
        OSType code = 0;
        Fixed(key, type, code);
        return code;
    }
    RGBColor Colour(AEKeyword key) {
        // Zero-filled first, so a failed read returns black and not leftover stack contents; Box
        // and Pt do the same with their records.
        RGBColor c{};
        Fixed(key, typeRGBColour, c);
        return c;
    }
    Rect Box(AEKeyword key) {
        Rect r{};
        Fixed(key, typeQDRectangle, r);
        return r;
    }
    Point Pt(AEKeyword key) {
        Point p{};
        Fixed(key, typeQDPoint, p);
        return p;
    }

    // The angle of 'rota' in tenths of a degree, brought into 0..3599.
    SInt32 Tenths(AEKeyword key) {
        double v = 0;
        if (!Fixed(key, typeIEEE64BitFloatingPoint, v)) return 0;
        // Digits beyond the tenth are dropped, not rounded: 12.37 degrees becomes 123 tenths.
        const double t = std::trunc(v * 10.0);
        // Infinity and NaN are caught before the conversion to an integer, which would be
        // undefined for them. The bound stays below 2^53, where a double still holds every whole
        // number exactly, and well inside SInt64.
        if (!std::isfinite(t) || std::fabs(t) > 9.0e15) {
            Fail(errAECoercionFail);
            return 0;
        }
        SInt64 tenths = static_cast<SInt64>(t) % 3600;
        // The remainder keeps the sign of the dividend in C++. An angle of -90 gives -900, which
        // becomes 2700 here; 450 degrees gives 4500 and has already been reduced to 900.
        if (tenths < 0) tenths += 3600;
        return static_cast<SInt32>(tenths);
    }

    // The first `count` items of a list, each read as an integer; a shorter
    // list fails with the manager's error for the missing item.
    std::vector<SInt32> Longs(AEKeyword key, long count) {
        // The vector has its full length from the start, so a handler's fixed indexes stay in
        // range even after a failure. The count must not be negative.
        std::vector<SInt32> values(static_cast<std::size_t>(count), 0);
        if (!ok()) return values;
        AEDesc list;
        AEInitializeDesc(&list);
        OSErr err = AEGetParamDesc(event_, key, typeWildCard, &list);
        // Apple event lists count from 1, the vector from 0. The loop stops at the first error,
        // and items beyond the count are ignored.
        for (long i = 1; err == noErr && i <= count; ++i) {
            Size size = 0;
            DescType type = 0;
            err = AEGetNthPtr(&list, i, typeSInt32, nullptr, &type, &values[std::size_t(i - 1)], sizeof(SInt32), &size);
        }
        AEDisposeDesc(&list);
        Fail(err);
        return values;
    }

    // UTF-8 text of at most kMaxUtf8TextBytes bytes, a longer one cut at a
    // character boundary.
    std::string Utf8(AEKeyword key) {
        if (!ok()) return {};
        // One byte more than the limit is fetched, so that the first byte after a cut can be
        // examined below.
        std::vector<char> buffer(static_cast<std::size_t>(pv::scripting::kMaxUtf8TextBytes) + 1, 0);
        Size size = 0;
        DescType type = 0;
        const OSErr err = AEGetParamPtr(event_, key, typeUTF8Text, &type, buffer.data(), Size(buffer.size()), &size);
        if (err != noErr) {
            Fail(err);
            return {};
        }
        std::size_t n = static_cast<std::size_t>(std::max<Size>(size, 0));
        // The size is that of the whole text, which can exceed what was copied. If the byte at the
        // cut is a continuation byte (10xxxxxx), the cut moves back to the start of that
        // character. For a two-byte character C3 A9 lying across the limit, A9 is at the cut, so n
        // drops by one to C3, which is then left out as well.
        if (n > static_cast<std::size_t>(pv::scripting::kMaxUtf8TextBytes)) {
            n = static_cast<std::size_t>(pv::scripting::kMaxUtf8TextBytes);
            while (n > 0 && (static_cast<UInt8>(buffer[n]) & 0xC0) == 0x80) --n;
        }
        return std::string(buffer.data(), n);
    }

    // A Mac text of at most 255 bytes, up to its first zero byte; a longer
    // text is refused rather than cut (a cut address or name would name
    // something else).
    Str255 MacText(AEKeyword key) {
        Str255 text;
        if (!ok()) return text;
        AEDesc desc;
        AEInitializeDesc(&desc);
        // Asking for typeChar lets the manager convert other text types into plain Mac characters.
        OSErr err = AEGetParamDesc(event_, key, typeChar, &desc);
        if (err == noErr) err = GetDescText(&desc, text, 255);
        AEDisposeDesc(&desc);
        if (err != noErr) {
            Fail(err);
            // A fresh empty string is returned, so nothing partly copied into text can leave the
            // reader.
            return Str255();
        }
        const std::string_view v = text.view();
        const std::size_t zero = v.find('\0');
        // Only the length is shortened: "Geneva", a zero byte and two more characters ends up with
        // length 6.
        if (zero != std::string_view::npos) text.setLength(static_cast<int>(zero));
        return text;
    }

    // The bytes of a parameter read as `type`, in a new handle of their size.
    Handle Bytes(AEKeyword key, DescType type) {
        if (!ok()) return nullptr;
        AEDesc desc;
        AEInitializeDesc(&desc);
        OSErr err = AEGetParamDesc(event_, key, type, &desc);
        Handle h = nullptr;
        if (err == noErr) {
            const Size size = AEGetDescDataSize(&desc);
            h = NewHandle(size);
            if (!h) {
                err = memFullErr;
            } else if (size > 0) {
                err = AEGetDescData(&desc, *h, size);
                if (err != noErr) {
                    // The handle is freed here because a failed copy returns null, which leaves
                    // the caller nothing to dispose.
                    DisposeHandle(h);
                    h = nullptr;
                }
            }
        }
        AEDisposeDesc(&desc);
        Fail(err);
        return h;
    }

    // The type a parameter arrives with (0 when it is missing).
    DescType TypeOf(AEKeyword key) const {
        DescType type = 0;
        Size size = 0;
        return AESizeOfParam(event_, key, &type, &size) == noErr ? type : 0;
    }

    // The direct object as a list of files: the list itself (its items are
    // read with Item).
    long FileList(AEDescList& list) {
        // Initialised before the status is tested, so the caller can dispose the list whether or
        // not it was read.
        AEInitializeDesc(&list);
        if (!ok()) return 0;
        long count = 0;
        // The coercion to a list turns a single file into a list of one item, so a script may pass
        // either.
        OSErr err = AEGetParamDesc(event_, keyDirectObject, typeAEList, &list);
        if (err == noErr) err = AECountItems(&list, &count);
        Fail(err);
        return count;
    }
    // Static, so it cannot record a failure itself: the caller has to hand the error to Fail. The
    // index starts at 1.
    static OSErr Item(const AEDescList& list, long index, FSSpec& spec) {
        Size size = 0;
        DescType type = 0;
        AEKeyword keyword = 0;
        OSErr err = AEGetNthPtr(&list, index, typeFSS, &keyword, &type, &spec, sizeof spec, &size);
        if (err == noErr && !SoundSpec(spec, size)) err = errAECoercionFail;
        return err;
    }

    // A descriptor as it is.
    void Desc(AEKeyword key, AEDesc& desc) {
        // As in FileList, the descriptor is made empty first so that the caller's dispose is valid
        // on every path.
        AEInitializeDesc(&desc);
        if (!ok()) return;
        Fail(AEGetParamDesc(event_, key, typeWildCard, &desc));
    }

    // ---- Replies

    // A failure before the routine ran: its number.
    OSErr ReplyError(OSErr err) {
        // The result may already hold something a routine put there, and creating a new descriptor
        // over it would leak that data.
        AEDisposeDesc(&result_);
        // Widened from 16 to 32 bits because the descriptor is declared as typeSInt32 and its data
        // must have that size.
        const SInt32 code = err;
        AECreateDesc(typeSInt32, &code, sizeof code, &result_);
        return PutScriptReply(&result_, reply_, static_cast<SInt16>(err));
    }
    // Meant for use after ok() returned false; with a status of noErr it would answer the number
    // 0.
    OSErr ReplyFailure() { return ReplyError(status_); }
    // The status form: 'long' 0, or the error with its recorded text.
    OSErr ReplyStatus(SInt16 status) {
        MakeScriptResult(&result_, status);
        return PutScriptReply(&result_, reply_, status);
    }
    // Nothing on success, the status form on failure.
    OSErr ReplyNone(SInt16 status) { return status == noErr ? noErr : ReplyStatus(status); }
    OSErr ReplyBoolean(bool value) {
        AEDisposeDesc(&result_);
        const UInt8 b = value ? 1 : 0;
        AECreateDesc(typeBoolean, &b, 1, &result_);
        return PutScriptReply(&result_, reply_, 0);
    }
    OSErr ReplyLong(SInt32 value) {
        AEDisposeDesc(&result_);
        AECreateDesc(typeSInt32, &value, sizeof value, &result_);
        return PutScriptReply(&result_, reply_, 0);
    }
    // What the routine put into the result on success, the status form on
    // failure.
    OSErr ReplyResult(SInt16 status) {
        if (status != noErr) return ReplyStatus(status);
        return PutScriptReply(&result_, reply_, 0);
    }

private:
    // The name begins with a length byte that could claim more characters than the field holds.
    // Checking it here means workers can read the name by its length.
    static bool SoundSpec(const FSSpec& spec, Size size) {
        return size == static_cast<Size>(sizeof(FSSpec)) && spec.name.length() <= Str63::capacity;
    }

    // The strict read behind the required parameters. T must have exactly the size of the data for
    // the given type; shorter or longer data is a coercion error even if the manager reported
    // none.
    template <typename T>
    bool Fixed(AEKeyword key, DescType type, T& value) {
        if (!ok()) return false;
        Size size = 0;
        DescType actual = 0;
        OSErr err = AEGetParamPtr(event_, key, type, &actual, &value, sizeof value, &size);
        if (err == noErr && size != static_cast<Size>(sizeof value)) err = errAECoercionFail;
        Fail(err);
        return err == noErr;
    }
    // Reports whether a usable value arrived and leaves the status unchanged. The output is only
    // meaningful when it returns true.
    template <typename T>
    bool Optional(AEKeyword key, DescType type, T& value) {
        Size size = 0;
        DescType actual = 0;
        return AEGetParamPtr(event_, key, type, &actual, &value, sizeof value, &size) == noErr &&
               size == static_cast<Size>(sizeof value);
    }
    SInt32 Scaled(AEKeyword key, double factor) {
        double v = 0;
        if (!Fixed(key, typeIEEE64BitFloatingPoint, v)) return 0;
        const double t = std::trunc(v * factor);
        // The range is tested on the double, before the cast, because converting a value outside
        // SInt32 is undefined. NaN would slip through both comparisons and is caught by isfinite.
        if (!std::isfinite(t) || t < double(std::numeric_limits<SInt32>::min()) ||
            t > double(std::numeric_limits<SInt32>::max())) {
            Fail(errAECoercionFail);
            return 0;
        }
        return static_cast<SInt32>(t);
    }

    const AppleEvent* event_;
    AppleEvent* reply_;
    AEDesc result_;
    // Set through Fail alone, which keeps the first error; ok(), status() and ReplyFailure() all
    // read it.
    OSErr status_ = noErr;
};

// Runs a routine with the script state on: its status, or the error it
// recorded.
template <typename F>
SInt16 Run(F&& routine) {
    PasScriptInit();
    const SInt16 result = routine();
    return PasScriptExit(result);
}

// A refusal with its reason as the command's error text.
SInt16 Refuse(const char* reason) {
    PasScriptInit();
    G_scriptfehler = -1;
    G_ScriptResultStr.assign(reason);
    return PasScriptExit(-1);
}

// Looks the table up at each use, so no handler holds on to a worker pointer.
const OwnSuiteWorkers& W() { return Workers(); }

// ---- Commands of a window and nothing else, or one integer

template <SInt16 (*OwnSuiteWorkers::*Routine)(WindowRef)>
OSErr WindowCommand(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    WindowRef w = c.Window();
    if (!c.ok()) return c.ReplyFailure();
    return c.ReplyStatus(Run([&] { return (W().*Routine)(w); }));
}

// The same with a reply of nothing on success.
template <SInt16 (*OwnSuiteWorkers::*Routine)(WindowRef)>
OSErr WindowCommandNoReply(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    WindowRef w = c.Window();
    if (!c.ok()) return c.ReplyFailure();
    return c.ReplyNone(Run([&] { return (W().*Routine)(w); }));
}

// Key is the code of the integer parameter: 'vala' for brightness, contrast, hue and saturation,
// 'valu' for the threshold.
template <SInt16 (*OwnSuiteWorkers::*Routine)(WindowRef, SInt32), UInt32 Key>
OSErr WindowValueCommand(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    WindowRef w = c.Window();
    const SInt32 value = c.Long(Key);
    if (!c.ok()) return c.ReplyFailure();
    return c.ReplyStatus(Run([&] { return (W().*Routine)(w, value); }));
}

// 'stol' instantiates this with 1 and 'htol' with 0, and the number goes to the worker unchanged.
template <SInt16 Show>
OSErr ToolsCommand(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    WindowRef w = c.Window();
    if (!c.ok()) return c.ReplyFailure();
    return c.ReplyStatus(Run([&] { return W().showHideTools(w, Show); }));
}

// ---- Image commands

OSErr DoScale(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    WindowRef w = c.Window();
    // Both factors are required and travel as thousandths, so a script's 0.5 reaches the worker as
    // 500. Only the algorithm may be left out and is then 1.
    const SInt32 x = c.Milli('xfac');
    const SInt32 y = c.Milli('yfac');
    const SInt32 algorithm = c.Long('algo', 1);
    if (!c.ok()) return c.ReplyFailure();
    return c.ReplyStatus(Run([&] { return W().scale(w, x, y, algorithm); }));
}

OSErr DoMirror(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    WindowRef w = c.Window();
    // The own enumeration; an enumerated value of the same code also does.
    OSType direction = 0;
    // The type is inspected first because each of the two enumerations has to be requested under
    // its own type. A missing parameter has type 0, takes the second branch and fails there.
    if (c.ok() && c.TypeOf('dire') == typeEnumerated)
        direction = c.Code('dire', typeEnumerated);
    else
        direction = c.Code('dire', typeHorizVert);
    if (!c.ok()) return c.ReplyFailure();
    // Only 'hori' selects the horizontal direction; any other code that was read is passed on as
    // false.
    return c.ReplyStatus(Run([&] { return W().mirror(w, direction == kHoriz); }));
}

OSErr DoColorChange(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    WindowRef w = c.Window();
    const SInt32 bits = c.Long('bits');
    const bool dither = c.Bool('dith', true);
    const bool grey = c.Bool('gray', false);
    if (!c.ok()) return c.ReplyFailure();
    return c.ReplyStatus(Run([&] { return W().colorChange(w, bits, dither, grey); }));
}

OSErr DoRotate(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    WindowRef w = c.Window();
    const SInt32 tenths = c.Tenths('angl');
    const bool dither = c.Bool('dith', true);
    const bool alpha = c.Bool('alpa', true);
    if (!c.ok()) return c.ReplyFailure();
    // Angles below a tenth of a degree end here too: 0.05 gives 0.5, truncated to 0. The worker is
    // not called and the script gets a success status.
    if (tenths == 0) return c.ReplyStatus(0);  // a whole turn: nothing to do
    return c.ReplyStatus(Run([&] { return W().rotate(w, tenths, dither, alpha); }));
}

OSErr DoMargins(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    WindowRef w = c.Window();
    const std::vector<SInt32> m = c.Longs('mlst', 4);
    if (!c.ok()) return c.ReplyFailure();
    // The four numbers keep the order of the script's list, and a list with fewer than four has
    // already failed in Longs.
    return c.ReplyStatus(Run([&] { return W().margins(w, m[0], m[1], m[2], m[3]); }));
}

OSErr DoGamma(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    WindowRef w = c.Window();
    const SInt32 gamma = c.Milli('gval');
    if (!c.ok()) return c.ReplyFailure();
    return c.ReplyStatus(Run([&] { return W().gamma(w, gamma); }));
}

OSErr DoSharpen(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    WindowRef w = c.Window();
    const SInt32 value = c.Long('valu');
    const bool diagonal = c.Bool('diag', false);
    if (!c.ok()) return c.ReplyFailure();
    return c.ReplyStatus(Run([&] { return W().sharpen(w, value, diagonal); }));
}

OSErr DoCompare(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    WindowRef w = c.Window();
    // The second window is an ordinary parameter resolved in the same way; if the direct object
    // failed, it is not resolved at all.
    WindowRef with = c.Window('with');
    const SInt32 factor = c.Milli('valu');
    if (!c.ok()) return c.ReplyFailure();
    bool done = false, same = false;
    const SInt16 status = Run([&] { return W().compare(w, with, factor, done, same); });
    // There are three outcomes: a finished comparison answers true or false, a routine that
    // succeeded without finishing one answers status 0, and an error answers its status. Both
    // flags start false so that an early return of the worker cannot look like a result.
    if (status == noErr && done) return c.ReplyBoolean(same);
    return c.ReplyStatus(status);
}

OSErr DoTrim(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    WindowRef w = c.Window();
    const SInt32 tolerance = c.Long('tole', 0);
    if (!c.ok()) return c.ReplyFailure();
    return c.ReplyStatus(Run([&] { return W().trim(w, tolerance); }));
}

OSErr DoSwapColors(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    WindowRef w = c.Window();
    const RGBColor one = c.Colour('col1');
    const RGBColor two = c.Colour('col2');
    const bool palette = c.Bool('scol', false);
    if (!c.ok()) return c.ReplyFailure();
    return c.ReplyStatus(Run([&] { return W().swapColors(w, one, two, palette); }));
}

OSErr DoLevels(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    WindowRef w = c.Window();
    const SInt32 mini = c.Long('mini');
    // Only this value is a real and is scaled to thousandths; the other four are passed as the
    // whole numbers the script gave.
    const SInt32 medi = c.Milli('medi');
    const SInt32 maxi = c.Long('maxi');
    const SInt32 mino = c.Long('mino');
    const SInt32 maxo = c.Long('maxo');
    if (!c.ok()) return c.ReplyFailure();
    return c.ReplyStatus(Run([&] { return W().levels(w, mini, medi, maxi, mino, maxo); }));
}

OSErr DoResolution(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    WindowRef w = c.Window();
    const std::vector<SInt32> res = c.Longs('resv', 2);
    const bool calc = c.Bool('calc', true);
    if (!c.ok()) return c.ReplyFailure();
    return c.ReplyStatus(Run([&] { return W().setResolution(w, res[0], res[1], calc); }));
}

OSErr DoCountColor(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    WindowRef w = c.Window();
    const RGBColor colour = c.Colour('crgb');
    if (!c.ok()) return c.ReplyFailure();
    // The count is sent only after a successful run, so a script cannot mistake this initial 0 for
    // a result when the routine failed.
    SInt32 count = 0;
    const SInt16 status = Run([&] { return W().countColor(w, colour, count); });
    if (status != noErr) return c.ReplyStatus(status);
    return c.ReplyLong(count);
}

OSErr DoUnsharpMask(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    WindowRef w = c.Window();
    const SInt32 radius = c.Milli('radi');
    const SInt32 amount = c.Long('amou');
    const SInt32 threshold = c.Long('tres');
    if (!c.ok()) return c.ReplyFailure();
    return c.ReplyStatus(Run([&] { return W().unsharpMask(w, radius, amount, threshold); }));
}

// 'dtxt' (in a box) and 'dtxl' (from a point).
template <bool InBox>
OSErr DoDrawText(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    WindowRef w = c.Window();
    const std::string text = c.Utf8('text');
    const SInt32 alignment = c.Long('just');
    const RGBColor colour = c.Colour('colo');
    // Both are zeroed although each instance fills just one; the other is neither read from the
    // event nor passed to a worker.
    Rect box{};
    Point point{};
    if constexpr (InBox)
        box = c.Box('bbox');
    else
        point = c.Pt('poin');
    const Str255 font = c.MacText('font');
    const SInt32 size = c.Long('size');
    const SInt32 style = c.Long('stil', 0);
    const bool smooth = c.Bool('anti', false);
    if (!c.ok()) return c.ReplyFailure();
    // This counts UTF-8 bytes, not characters: a text of one "é" has the count 2.
    const SInt32 count = static_cast<SInt32>(text.size());
    return c.ReplyStatus(Run([&] {
        if constexpr (InBox)
            return W().drawText(w, text.c_str(), count, alignment, colour, box, font, size, style, smooth);
        else
            return W().drawTextLine(w, text.c_str(), count, alignment, colour, point, font, size, style, smooth);
    }));
}

OSErr DoUnskew(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    WindowRef w = c.Window();
    const std::vector<SInt32> p = c.Longs('poin', 8);
    if (!c.ok()) return c.ReplyFailure();
    // The routine says only whether it worked: a failure without a recorded
    // error is answered as a failed event.
    const SInt16 status = Run([&] {
        return W().unskew(w, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]) ? SInt16(noErr)
                                                                             : SInt16(errAEEventFailed);
    });
    return c.ReplyNone(status);
}

// ---- File, batch, slide-show and service commands

OSErr DoTwainAcquire(const AppleEvent* e, AppleEvent* r, SRefCon) {
    // There are no parameters to read, so there is no ok() test; the command only serves to build
    // the reply.
    Command c(e, r);
    return c.ReplyNone(Run([&] { return W().twainAcquire(); }));
}

OSErr DoNewWithSender(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    AEDescList list;
    const long count = c.FileList(list);
    const OSType sender = c.Code('FSnd', typeType);
    FSSpec file;
    // Only the first file of the list is used. Item does not record its error, so it is passed to
    // Fail explicitly.
    if (c.ok() && count > 0) c.Fail(Command::Item(list, 1, file));
    AEDisposeDesc(&list);
    if (!c.ok()) return c.ReplyFailure();
    // Tested after ok(), so an unreadable list or a missing sender is reported as such, and only a
    // list that was read and is empty gets this text.
    if (count <= 0) return c.ReplyStatus(Refuse("no file was given"));
    return c.ReplyStatus(Run([&] { return W().newImageWithSender(file, sender); }));
}

OSErr DoNewFromClipboard(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    WindowRef window = nullptr;
    const SInt16 status = Run([&] { return W().newImageFromClipboard(window); });
    if (status != noErr) return c.ReplyStatus(status);
    // Success without a window has nothing to be described by a specifier, so it is answered as an
    // error.
    if (!window) return c.ReplyError(errAENoSuchObject);
    // Form 1 refers to the window by its name. The specifier is written into the command's own
    // result, which ReplyResult then sends.
    const OSErr err = W().makeWindowSpecifier(window, 1, c.result());
    if (err != noErr) return c.ReplyError(err);
    return c.ReplyResult(noErr);
}

// 'icon', 'comm' and 'rsrc': the routine for each file of the direct list
// until one fails.
template <typename F>
SInt16 EachFile(Command& c, const AEDescList& list, long count, F&& routine) {
    if (count <= 0) return Refuse("no file was given");
    SInt16 status = noErr;
    for (long i = 1; i <= count && status == noErr; ++i) {
        FSSpec file;
        const OSErr err = Command::Item(list, i, file);
        if (err != noErr) {
            c.Fail(err);
            return static_cast<SInt16>(err);
        }
        // Each file gets its own init and exit, so an error recorded for one file ends the loop
        // through its status.
        status = Run([&] { return routine(file); });
    }
    return status;
}

OSErr DoCreateIcon(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    AEDescList list;
    const long count = c.FileList(list);
    const bool preview = c.Bool('prev', true);
    const SInt32 size = c.Long('size', 0);
    const bool sharpen = c.Bool('shar', true);
    SInt16 status = c.status();
    if (c.ok())
        status = EachFile(c, list, count, [&](const FSSpec& f) { return W().createIcon(f, preview, size, sharpen); });
    // The list may be released only now, because EachFile reads its items one by one while
    // working.
    AEDisposeDesc(&list);
    // ok() is asked again because EachFile may have recorded a failure since the first test.
    return c.ok() ? c.ReplyStatus(status) : c.ReplyFailure();
}

OSErr DoChangeComment(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    AEDescList list;
    const long count = c.FileList(list);
    // One handle serves all files: it is lent to the worker with get() and freed here at the end,
    // so the worker must not dispose it. The text is read only for a non-empty list, so an empty
    // one gets the "no file" reason even if the comment is missing as well.
    OwnedHandle comment;
    // Comments are kept in UTF-8, as the comment editor writes them: a
    // script's text of any kind is taken as UTF-8.
    if (c.ok() && count > 0) comment.reset(c.Bytes('tcom', typeUTF8Text));
    SInt16 status = c.status();
    if (c.ok())
        status = EachFile(c, list, count, [&](const FSSpec& f) { return W().changeComment(f, comment.get()); });
    AEDisposeDesc(&list);
    return c.ok() ? c.ReplyStatus(status) : c.ReplyFailure();
}

OSErr DoRemoveResource(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    AEDescList list;
    const long count = c.FileList(list);
    SInt16 status = c.status();
    if (c.ok()) status = EachFile(c, list, count, [&](const FSSpec& f) { return W().removeResource(f); });
    AEDisposeDesc(&list);
    // Differs from the icon and comment commands in its answer: success sends nothing back.
    return c.ok() ? c.ReplyNone(status) : c.ReplyFailure();
}

OSErr DoPrintFolder(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    const FSSpec folder = c.File();
    const bool dialog = c.Bool('dlog', true);
    if (!c.ok()) return c.ReplyFailure();
    // The routine says nothing itself: what it recorded while it ran is the
    // command's status.
    return c.ReplyStatus(Run([&] {
        // The optional 'dlog' flag defaults to true and is handed over as 1 or 0.
        W().printFolder(1, folder, dialog ? 1 : 0);
        return SInt16(noErr);
    }));
}

OSErr DoConcatTIFF(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    const FSSpec file = c.File();
    // Both files are required. If the direct object cannot be read, 'dest' is skipped and the
    // first error is the one reported.
    const FSSpec target = c.File('dest');
    if (!c.ok()) return c.ReplyFailure();
    return c.ReplyStatus(Run([&] { return W().concatTIFF(file, target); }));
}

// NoReply decides what success looks like to the script: nothing when true, status 0 when false.
// Errors are answered alike in both cases.
template <SInt16 (*OwnSuiteWorkers::*Routine)(const FSSpec&), bool NoReply>
OSErr FileCommand(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    const FSSpec file = c.File();
    if (!c.ok()) return c.ReplyFailure();
    const SInt16 status = Run([&] { return (W().*Routine)(file); });
    return NoReply ? c.ReplyNone(status) : c.ReplyStatus(status);
}

OSErr DoRotateLossless(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    const FSSpec file = c.File();
    // A whole number passed on as given, unlike the real angle of DoRotate: -90 stays -90 and is
    // not turned into tenths.
    const SInt32 angle = c.Long('angl');
    if (!c.ok()) return c.ReplyFailure();
    return c.ReplyStatus(Run([&] { return W().rotateJPEGLossless(file, angle); }));
}

OSErr DoAcquirePlugin(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    const Str255 name = c.MacText(keyDirectObject);
    if (!c.ok()) return c.ReplyFailure();
    return c.ReplyStatus(Run([&] { return W().callAcquirePlugin(name); }));
}

OSErr DoStopSlideshow(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    return c.ReplyNone(Run([&] { return W().stopSlideshow(); }));
}

OSErr DoOpenURL(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    Str255 url = c.MacText(keyDirectObject);
    if (!c.ok()) return c.ReplyFailure();
    // An empty address would open the address dialog.
    if (url.empty()) return c.ReplyStatus(Refuse("no web address was given"));
    return c.ReplyStatus(Run([&] { return W().openFromURL(url, true); }));
}

OSErr DoMoveFolderAlias(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    const SInt32 slot = c.Long(keyDirectObject);
    if (!c.ok()) return c.ReplyFailure();
    // The slot is checked before the alias is read, so a bad slot gets its explanation even when
    // the alias is missing too.
    if (slot < pv::scripting::kFirstMoveFolderSlot || slot > pv::scripting::kLastMoveFolderSlot)
        return c.ReplyStatus(Refuse("the move folder slot must be between 1 and 30"));
    OwnedHandle alias;
    alias.reset(c.Bytes('alia', typeAlias));
    if (!c.ok()) return c.ReplyFailure();
    // release() is evaluated inside the call, so ownership passes to the worker at that moment. On
    // every earlier return the owner still holds the alias and disposes it.
    return c.ReplyNone(Run([&] { return W().setMoveFolderAlias(slot, alias.release()); }));
}

OSErr DoOpenSlideshowSettings(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    const FSSpec file = c.File();
    if (!c.ok()) return c.ReplyFailure();
    return c.ReplyNone(Run([&] { return static_cast<SInt16>(W().openSlideshowSettings(file)); }));
}

OSErr DoSlideshowRunning(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    // A plain query that runs without the script state, so there is no status to report and the
    // reply is simply true or false.
    return c.ReplyBoolean(W().slideshowRunning());
}

OSErr DoBatchCommand(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    const FSSpec source = c.File();
    const FSSpec actions = c.File('batc');
    const FSSpec destination = c.File('fold');
    if (!c.ok()) return c.ReplyFailure();
    // All three file parameters must have been read before the batch starts; none of them has a
    // default.
    return c.ReplyNone(Run([&] { return W().doBatch(source, actions, destination); }));
}

OSErr DoRemoteSlideshow(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    const SInt32 action = c.Long(keyDirectObject);
    if (!c.ok()) return c.ReplyFailure();
    // The worker returns nothing, so the lambda supplies noErr. Only an error recorded during the
    // run can still turn the reply into a failure; the three void workers further down are wrapped
    // in the same way.
    return c.ReplyNone(Run([&] {
        W().remoteSlideshow(action);
        return SInt16(noErr);
    }));
}

OSErr DoNotificationStatus(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    const bool on = c.Bool(keyDirectObject);
    if (!c.ok()) return c.ReplyFailure();
    return c.ReplyNone(Run([&] {
        W().notificationStatus(on);
        return SInt16(noErr);
    }));
}

OSErr DoWatchMode(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    return c.ReplyNone(Run([&] {
        W().startWatchMode();
        return SInt16(noErr);
    }));
}

OSErr DoSpotlightSearch(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    const std::string text = c.Utf8(keyDirectObject);
    const bool pictures = c.Bool('picf', false);
    if (!c.ok()) return c.ReplyFailure();
    return c.ReplyNone(Run([&] {
        // The length is passed along with the pointer and counts bytes. The string is a local of
        // this handler, so the pointer is valid only during the call.
        W().spotlightSearch(text.c_str(), static_cast<SInt32>(text.size()), pictures);
        return SInt16(noErr);
    }));
}

// ---- Metadata commands

OSErr DoGetEXIF(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    WindowRef w = c.Window();
    const SInt32 tag = c.Long('valu');
    const bool withName = c.Bool('desc', false);
    // Without this test the narrowing below would silently pick another tag: 0x10112 would become
    // 0x0112.
    if (c.ok() && (tag < 0 || tag > 0xFFFF)) c.Fail(errAECoercionFail);  // tags are 16-bit
    if (!c.ok()) return c.ReplyFailure();
    // Going through UInt16 keeps the bit pattern for tags above 0x7FFF. Tag 0x9003 (36867) is
    // passed as -28669, so the worker has to read it as unsigned again.
    const auto tag16 = static_cast<SInt16>(static_cast<UInt16>(tag));
    return c.ReplyResult(Run([&] { return W().getEXIF(w, tag16, c.result(), withName); }));
}

OSErr DoGetEXIFAsText(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    WindowRef w = c.Window();
    if (!c.ok()) return c.ReplyFailure();
    return c.ReplyResult(Run([&] { return W().getEXIFAsText(w, c.result()); }));
}

// For workers that build their own answer: the descriptor they fill belongs to the command, which
// sends it on success and frees it in any case.
template <SInt16 (*OwnSuiteWorkers::*Routine)(const FSSpec&, AEDesc*)>
OSErr FileResultCommand(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    const FSSpec file = c.File();
    if (!c.ok()) return c.ReplyFailure();
    return c.ReplyResult(Run([&] { return (W().*Routine)(file, c.result()); }));
}

OSErr DoSetFileIPTC(const AppleEvent* e, AppleEvent* r, SRefCon) {
    Command c(e, r);
    const FSSpec file = c.File();
    AEDesc list;
    c.Desc('iptc', list);
    SInt16 status = c.status();
    // The descriptor is passed in whatever type the script sent, and only by pointer. It stays
    // owned here and is disposed after the run, or right away if reading failed.
    if (c.ok()) status = Run([&] { return W().setFileIPTC(file, &list); });
    AEDisposeDesc(&list);
    return c.ok() ? c.ReplyStatus(status) : c.ReplyFailure();
}

// The parameter type accepts only an array of five characters, that is four and the terminating
// zero, so a code of the wrong length does not compile. Being constexpr, the result can serve as a
// template argument.
constexpr UInt32 K(const char (&s)[5]) { return FourCC(s); }

using OSW = OwnSuiteWorkers;

// Pairs each event id with its handler. The template entries name the worker right here, so a
// further command of an existing shape needs only a line in this table and a member in the worker
// table.
const OwnSuiteHandler kOwnSuite[] = {
    {FourCC("scal"), DoScale},
    {FourCC("inve"), WindowCommand<&OSW::invert>},
    {FourCC("mirr"), DoMirror},
    {FourCC("colo"), DoColorChange},
    {FourCC("rota"), DoRotate},
    {FourCC("marg"), DoMargins},
    {FourCC("gamm"), DoGamma},
    {FourCC("shar"), DoSharpen},
    {FourCC("comp"), DoCompare},
    {FourCC("taqu"), DoTwainAcquire},
    {FourCC("newW"), DoNewWithSender},
    {FourCC("newC"), DoNewFromClipboard},
    {FourCC("efld"), WindowCommand<&OSW::evenField>},
    {FourCC("ofld"), WindowCommand<&OSW::oddField>},
    {FourCC("sfld"), WindowCommand<&OSW::swapFields>},
    {FourCC("trim"), DoTrim},
    {FourCC("swap"), DoSwapColors},
    {FourCC("icon"), DoCreateIcon},
    {FourCC("leve"), DoLevels},
    {FourCC("comm"), DoChangeComment},
    {FourCC("auto"), WindowCommand<&OSW::autoLevels>},
    {FourCC("brig"), WindowValueCommand<&OSW::brightness, K("vala")>},
    {FourCC("cont"), WindowValueCommand<&OSW::contrast, K("vala")>},
    {FourCC("huee"), WindowValueCommand<&OSW::hue, K("vala")>},
    {FourCC("satu"), WindowValueCommand<&OSW::saturation, K("vala")>},
    {FourCC("mini"), WindowCommand<&OSW::minimize>},
    {FourCC("reso"), DoResolution},
    {FourCC("fold"), DoPrintFolder},
    {FourCC("conc"), DoConcatTIFF},
    {FourCC("ccol"), DoCountColor},
    {FourCC("stol"), ToolsCommand<1>},
    {FourCC("htol"), ToolsCommand<0>},
    {FourCC("vmax"), WindowCommand<&OSW::viewAtMaxSize>},
    {FourCC("unsh"), DoUnsharpMask},
    {FourCC("setd"), FileCommand<&OSW::setDateFromContent, false>},
    {FourCC("sava"), WindowCommand<&OSW::saveAs>},
    {FourCC("rlls"), DoRotateLossless},
    {FourCC("caqu"), DoAcquirePlugin},
    {FourCC("stop"), DoStopSlideshow},
    {FourCC("dtxt"), DoDrawText<true>},
    {FourCC("dtxl"), DoDrawText<false>},
    {FourCC("ourl"), DoOpenURL},
    {FourCC("EXIF"), DoGetEXIF},
    {FourCC("EXIG"), DoGetEXIFAsText},
    {FourCC("uske"), DoUnskew},
    {FourCC("gipt"), FileResultCommand<&OSW::getFileIPTC>},
    {FourCC("sipt"), DoSetFileIPTC},
    {FourCC("gexi"), FileResultCommand<&OSW::getFileEXIFText>},
    {FourCC("info"), FileResultCommand<&OSW::getFileInfo>},
    {FourCC("mfol"), DoMoveFolderAlias},
    {FourCC("rsrc"), DoRemoveResource},
    {FourCC("usel"), WindowCommand<&OSW::unselect>},
    {FourCC("gdpx"), FileResultCommand<&OSW::getDPXMetadata>},
    {FourCC("lsli"), DoOpenSlideshowSettings},
    {FourCC("srun"), DoSlideshowRunning},
    {FourCC("thre"), WindowValueCommand<&OSW::threshold, K("valu")>},
    {FourCC("cfil"), DoBatchCommand},
    {FourCC("rsli"), DoRemoteSlideshow},
    {FourCC("noti"), DoNotificationStatus},
    {FourCC("autc"), DoWatchMode},
    {FourCC("csel"), WindowCommandNoReply<&OSW::cropSelection>},
    {FourCC("rexi"), FileCommand<&OSW::rebuildEXIFPreview, true>},
    {FourCC("spts"), DoSpotlightSearch},
};
// Catches an entry lost or added by accident; a deliberate change to the table has to change this
// number too.
static_assert(std::size(kOwnSuite) == 63);

}  // namespace pv::scripting::ownsuite

// Returns a view, not a copy. The table is a constant with static storage, so the span stays valid
// for the whole run of the program.
std::span<const OwnSuiteHandler> OwnSuiteHandlers() { return pv::scripting::ownsuite::kOwnSuite; }
