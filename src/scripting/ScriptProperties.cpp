// The property table of script-visible windows: what get data answers and
// what set data does for every property code, and the small accessors of
// the image record behind it. The text and list properties (comment, IPTC,
// selection, browser items) are in ScriptPropertiesText.cpp.
#include "scripting/ScriptProperties.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "bridges/PrvFiles.h"
#include "browser/BrowserLayoutServices.h"
#include "effects/EffectCommands.h"
#include "effects/Resolution.h"
#include "fileio/ReplaceContent.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/PalettePlacement.h"
#include "foundation/WindowLookup.h"
#include "platform/corefoundation/CFString.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/WindowTitling.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/AlphaChannel.h"
#include "processing/ColourModes.h"
#include "processing/DepthChange.h"
#include "processing/GammaCorrection.h"
#include "processing/SliderAdjustment.h"
#include "records/Bildrec.h"
#include "records/BrowserRecords.h"
#include "records/Globals.h"
#include "scripting/ScriptFrame.h"
#include "scripting/ScriptWindowRecords.h"
#include "scripting/ScriptImageCommands.h"
#include "scripting/ScriptObjects.h"
#include "tools/ImageWindowSize.h"
#include "tools/Navigator.h"
#include "tools/ToolBox.h"
#include "windows/BottomBar.h"
#include "windows/CloseImage.h"
#include "windows/ImageScrolling.h"
#include "windows/Screens.h"
#include "windows/WindowFrame.h"
#include "windows/WindowTitles.h"

namespace {

constexpr DescType kTypeRGB = FourCC("cRGB");
constexpr DescType kTypeColourSpace = FourCC("ptyp");
constexpr SInt32 kBildleiste = 15;        // scroll bars right of and below an image's content
constexpr SInt32 kBildmindesthoehe = 180;  // least content height of a zoomed image window

// Turns a measured or computed double into an integer without undefined conversions: NaN and
// infinities become 0, and the clamp to 2.0e9 either way stays inside SInt32, whose limit is
// 2147483647. Halves round away from zero, so 72.5 gives 73.
SInt32 Gerundet(double v) {
    if (!std::isfinite(v)) return 0;
    return SInt32(std::lround(std::clamp(v, -2.0e9, 2.0e9)));
}

// ---- Descriptors of the answers
OSErr Long(AEDesc* result, SInt32 v) { return AECreateDesc(typeSInt32, &v, sizeof v, result); }
// The Boolean descriptor's data is one byte holding 0 or 1, so the value goes through a UInt8
// instead of handing over the memory of a C++ bool, whose size the language leaves open.
OSErr Bool(AEDesc* result, bool v) {
    const UInt8 b = v ? 1 : 0;
    return AECreateDesc(typeBoolean, &b, 1, result);
}
OSErr Double(AEDesc* result, double v) { return AECreateDesc(typeIEEE64BitFloatingPoint, &v, sizeof v, result); }
// The length comes from the view, so the text needs no terminating zero and may be empty. Callers
// that pass UTF-8 must name typeUTF8Text, because the default type is plain typeChar.
OSErr ScriptPropertiesText(AEDesc* result, std::string_view text, DescType type = typeChar) {
    return AECreateDesc(type, text.data(), Size(text.size()), result);
}
OSErr Rgb(AEDesc* result, const RGBColor& c) { return AECreateDesc(kTypeRGB, &c, sizeof c, result); }
OSErr Type(AEDesc* result, OSType code) { return AECreateDesc(typeType, &code, sizeof code, result); }

// The length field is capped at 255, the capacity of the unicode array, so a record with a larger
// count cannot make the view run past its end.
std::string Utf16(const HFSUniStr255& name) {
    return pv::text::Utf16ToUtf8(
        std::u16string_view(reinterpret_cast<const char16_t*>(name.unicode), std::min<UInt16>(name.length, 255)));
}

// A name as 'TEXT' when Mac Roman holds it, else as 'utf8' (nothing of it is lost).
OSErr Name(AEDesc* result, const std::string& utf8) {
    // The flag is cleared when a character has no Mac Roman form and was replaced by '?'. In that
    // case the converted text is dropped and the untouched UTF-8 is sent, so a '?' in the answer
    // is one that was in the name.
    bool lossless = true;
    const std::string roman = pv::text::Utf8ToMacRoman(utf8, '?', &lossless);
    return lossless ? ScriptPropertiesText(result, roman) : ScriptPropertiesText(result, utf8, typeUTF8Text);
}

// Builds a list descriptor whose items have the one given type. T must have exactly the memory
// layout that type expects, since sizeof(T) raw bytes are copied per item. An empty vector gives
// an empty list, which is a success.
template <typename T>
OSErr ListOf(AEDesc* result, DescType type, const std::vector<T>& items) {
    AEDesc list;
    OSErr err = AECreateList(nullptr, 0, false, &list);
    // Index 0 tells AEPutPtr to append, so the list keeps the vector's order. The loop stops at
    // the first failure.
    for (std::size_t i = 0; err == noErr && i < items.size(); ++i) err = AEPutPtr(&list, 0, type, &items[i], sizeof(T));
    if (err != noErr) {
        AEDisposeDesc(&list);
        return err;
    }
    *result = list;
    return noErr;
}

// ---- Reading values
// Items 1..n of a list value read by `read`; any failure is -1700.
template <typename T, typename Read>
OSErr ScriptPropertiesListItems(const AEDesc* value, SInt32 n, T* out, Read read) {
    // Fills out[0] to out[n-1]. A single value is accepted wherever the list coercion can wrap it.
    // On failure part of out may already have been written, so callers must check the error before
    // using it.
    if (!value) return errAECoercionFail;
    AEDesc list;
    AEInitializeDesc(&list);
    if (AECoerceDesc(value, typeAEList, &list) != noErr) {
        AEDisposeDesc(&list);
        return errAECoercionFail;
    }
    long count = 0;
    // More items than n are tolerated and the surplus is ignored; fewer than n is a failure. With
    // n = 2, a list of three numbers yields the first two and a single number is refused.
    OSErr err = AECountItems(&list, &count) == noErr && count >= n ? noErr : OSErr(errAECoercionFail);
    for (SInt32 i = 0; err == noErr && i < n; ++i) {
        AEDesc item;
        AEInitializeDesc(&item);
        // Apple Event lists count from 1, hence i + 1. typeWildCard fetches the item in the type
        // it already has and leaves the coercion to `read`, which knows the wanted type.
        err = AEGetNthDesc(&list, i + 1, typeWildCard, nullptr, &item) == noErr ? read(&item, out[i])
                                                                                 : OSErr(errAECoercionFail);
        // The item is a copy owned by this loop pass and is released whether or not `read`
        // succeeded; the initialisation above makes this valid even when nothing was fetched.
        AEDisposeDesc(&item);
    }
    AEDisposeDesc(&list);
    return err == noErr ? noErr : OSErr(errAECoercionFail);
}

// Coerces to a QuickDraw point and copies it only if the data has exactly the size of a Point, so
// p is not left partly filled by a short value. Failures are folded into one coercion error.
OSErr GetDescPoint(const AEDesc* value, Point& p) {
    AEDesc temp;
    AEInitializeDesc(&temp);
    OSErr err = AECoerceDesc(value, typeQDPoint, &temp);
    if (err == noErr)
        err = AEGetDescDataSize(&temp) == Size(sizeof p) ? AEGetDescData(&temp, &p, sizeof p)
                                                          : OSErr(errAECoercionFail);
    AEDisposeDesc(&temp);
    return err == noErr ? noErr : OSErr(errAECoercionFail);
}

// A colour-space code: four-character codes as they are, names through the
// colour-space coercion of the dictionary.
OSErr GetDescColourSpace(const AEDesc* value, OSType& code) {
    // Tries three readings in turn: a 'ptyp' value as it stands, then a coercion to 'ptyp', then a
    // plain type code. It yields whatever four-byte code results; whether that code names a colour
    // space is decided later in PasSetColorSpace.
    if (!value) return errAECoercionFail;
    // Four-byte data can be taken over directly. Data of another length under the same type falls
    // through to the coercions below.
    if (value->descriptorType == kTypeColourSpace && AEGetDescDataSize(value) == 4)
        return AEGetDescData(value, &code, 4) == noErr ? noErr : OSErr(errAECoercionFail);
    AEDesc temp;
    AEInitializeDesc(&temp);
    OSErr err = AECoerceDesc(value, kTypeColourSpace, &temp);
    if (err == noErr && AEGetDescDataSize(&temp) == 4) {
        err = AEGetDescData(&temp, &code, 4);
        AEDisposeDesc(&temp);
        return err == noErr ? noErr : OSErr(errAECoercionFail);
    }
    AEDisposeDesc(&temp);
    // Reached when the coercion fails or its result is not four bytes long. The temporary is
    // already released, and the original value is read afresh.
    return GetDescTypeCode(value, code);
}

// ---- Colour space
constexpr const char* kFarbraumnamen[4] = {"bitmap", "indexed color", "grayscale", "direct color"};

// The palette counts as grey if Graustufenpalette accepts it with its last flag either true or
// false. The depth is passed along because it determines how many palette entries are in use.
bool Grauerampe(const Bildrec* b) {
    const SInt16 t = SInt16(b->Bildtiefe);
    return Graustufenpalette(b->Bildpalette, t, true) || Graustufenpalette(b->Bildpalette, t, false);
}

// Derives the colour space from depth and palette; it is not stored, so it changes as soon as
// either of them does. Depth 1 is 'pic1' whatever its two colours are, depth 8 is 'pic3' with a
// grey palette and otherwise 'pic2', and depth 32 is 'pic4'. The last character, 1 to 4, also
// serves as a string index when 'cspa' is read.
OSType Farbraum(const Bildrec* b) {
    if (b->Bildtiefe <= 1) return FourCC("pic1");
    // The palette is looked at only for depths 2 to 8, since the depth 1 case has already
    // returned.
    if (b->Bildtiefe <= 8) return Grauerampe(b) ? FourCC("pic3") : FourCC("pic2");
    return FourCC("pic4");
}

// Converts with the dithering and palette options held in the program's parameters, so a script's
// conversion follows those settings. A false result is passed on to scripts by PasSetColorSpace as
// memFullErr.
bool Tiefewechseln(Bildrec* b, SInt16 tiefe, bool grau) {
    const Parameterrec& p = *G_origingParameterPtr;
    return Farbtiefeaendern(b, tiefe, grau, false, true, 0, p.Editditherduringcolordepthchange,
                            p.Editcalcualateoptimalcolors, p.Editcolorsatbeginning, p.Colorreductionreserveindex);
}

// ---- Zoom box: the window's standard size, as the zoom box works it out
Point Idealgroesse(WindowRef window) {
    auto groesse = [](SInt32 w, SInt32 h) {
        // Point holds v before h, so height comes first in the braces although the parameters are
        // width and height. The clamp keeps both within a positive short, the type of the Point
        // fields.
        return Point{short(std::clamp<SInt32>(h, 1, 32767)), short(std::clamp<SInt32>(w, 1, 32767))};
    };
    auto bildschirm = [&](SInt32 w, SInt32 h) {
        Rect r{};
        Bildschirmmaxrectsuchen(window, w, h, r);
        return groesse(r.right - r.left, r.bottom - r.top);
    };
    Bildrec* b = pv::scripting::BildVon(window);
    // The comparison restricts this branch to the image's own window. Another window for which
    // BildVon yields the record takes the general path below.
    if (b && b->Bildfenster == window) {
        const Point r = bildschirm(Gerundet(b->Bildbreite * b->Zoomfaktorx), Gerundet(b->Bildhoehe * b->Zoomfaktory));
        // The scroll bar strip is taken off before the minimum is applied and put back afterwards,
        // because the minima are for the content alone. If the screen rectangle is 100 high, 100 -
        // 15 = 85 is raised to 180 and the window becomes 195 high; at 600 high, 585 stands and
        // the result is 600 again.
        const SInt32 w = std::max<SInt32>(r.h - kBildleiste, Bildfensterminbreite());
        const SInt32 h = std::max<SInt32>(r.v - kBildleiste, kBildmindesthoehe);
        return groesse(w + kBildleiste, h + kBildleiste);
    }
    // Windows without image content ask for a generous 4096 by 2048 and take whatever rectangle
    // Bildschirmmaxrectsuchen returns for that request.
    return bildschirm(4096, 2048);
}

// The state is not kept in a flag: the window is compared with the ideal size worked out now.
// Changing the zoom factor or the image size can therefore change the answer without the window
// moving.
bool Gezoomt(WindowRef window) {
    Point ideal = Idealgroesse(window);
    return IsWindowInStandardState(window, &ideal, nullptr);
}

// Passing true for heraus brings the window to its standard size, false returns it to the size it
// had before. Asking for the state it is already in does nothing, so repeated calls do not toggle.
void Zoomen(WindowRef window, bool heraus) {
    if (Gezoomt(window) == heraus) return;
    Point ideal = Idealgroesse(window);
    ZoomWindowIdeal(window, heraus ? inZoomOut : inZoomIn, &ideal);
    Bildrec* b = pv::scripting::BildVon(window);
    if (b && b->Bildfenster == window) {
        // Port and clip region must follow the new window size before the controls and offsets
        // below are worked on; GetWindowPortBounds is therefore read after the zoom, not before
        // it.
        SetPortWindowPort(window);
        Rect r{};
        GetWindowPortBounds(window, &r);
        ClipRect(&r);
        // The dependent parts are brought into line with the new size in sequence: text editing,
        // controls, offsets, attached windows and the reference frame. This mirrors what a browser
        // window gets from its single recalculation call below.
        Bildtexteditentfernen(b);
        Bildcontrolsverschieben(b);
        Bildoffsetsueberpruefen(b, true);
        Zusatzfensterpositionieren(window);
        Referenzrahmen(b);
    } else if (Browserrec* browser = pv::scripting::BrowserVon(window); browser && browser->Browserfenster == window) {
        Browserneuberechnung(browser);
    }
    Invalfenster(window);
}

// ---- Geometry of the window in global coordinates
Point Global(WindowRef window, Point local) {
    SetPortWindowPort(window);
    LocalToGlobal(&local);
    return local;
}

// The entry protocol of a command run by a setter (nesting counted).
template <typename Fn>
SInt16 Befehl(WindowRef window, Fn fn) {
    // PasScriptInit and PasScriptExit must stay paired, because nesting is counted. Both the
    // missing image and a failing fn therefore run on to the exit call below instead of returning
    // early.
    PasScriptInit();
    SetActiveWindow(window);
    Bildrec* b = pv::scripting::BildVon(window);
    SInt16 ergebnis = 0;
    if (!b) {
        // An error already recorded in G_scriptfehler takes precedence and is not overlaid with
        // the missing object error.
        if (G_scriptfehler == 0) ergebnis = errAENoSuchObject;
    } else {
        ergebnis = fn(b);
        // A failure is the command's error, also for a command it runs in.
        if (ergebnis != 0 && G_scriptfehler == 0) G_scriptfehler = ergebnis;
    }
    // The exit call gets this command's own result and supplies the value that the setter returns
    // to its caller.
    return PasScriptExit(ergebnis);
}

// Four-character code in the 'ptyp' order of the property table.
constexpr bool IstTextEigenschaft(DescType p) {
    // Answers whether a code belongs to the text and list properties handled through their own
    // functions. GetWindowProperty and SetzeEigenschaft use it in their default branch, where the
    // named codes have mostly been dealt with and the IPTC codes remain.
    switch (p) {
    case FourCC("comm"): case FourCC("sele"): case FourCC("pusl"): case FourCC("item"): case FourCC("drop"):
        return true;
    default:
        break;
    }
    // The code is split from its highest byte down, so c[0] is the first character as written.
    // Accepted are 'ipt1' to 'ipt9' and 'iptA' to 'iptJ', nineteen codes; 'ipt0', 'iptK' and the
    // lower-case letters are not.
    const char c[4] = {char(p >> 24), char(p >> 16), char(p >> 8), char(p)};
    return c[0] == 'i' && c[1] == 'p' && c[2] == 't' &&
           ((c[3] >= '1' && c[3] <= '9') || (c[3] >= 'A' && c[3] <= 'J'));
}

}  // namespace

// ---------------------------------------------------------------------------
// Accessors

OSErr PasGetWindowWidth(WindowRef window, SInt32& width) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return errAENoSuchObject;
    width = b->Bildbreite;
    return noErr;
}

OSErr PasGetWindowHeight(WindowRef window, SInt32& height) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return errAENoSuchObject;
    height = b->Bildhoehe;
    return noErr;
}

OSErr PasGetWindowBitDepth(WindowRef window, SInt32& depth) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return errAENoSuchObject;
    depth = b->Bildtiefe;
    return noErr;
}

// Zoom factors travel as whole thousandths, so 0.5 is answered as 500 and 1.25 as 1250, and finer
// steps are rounded. Offsets are passed as stored. PasSetWindowDisplayValues takes the same four
// values back.
OSErr PasGetWindowDisplayValues(WindowRef window, SInt32& fx, SInt32& fy, SInt32& ox, SInt32& oy) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return errAENoSuchObject;
    fx = Gerundet(b->Zoomfaktorx * 1000);
    fy = Gerundet(b->Zoomfaktory * 1000);
    ox = b->Srcoffsetx;
    oy = b->Srcoffsety;
    return noErr;
}

OSErr PasSetWindowDisplayValues(WindowRef window, SInt32 fx, SInt32 fy, SInt32 ox, SInt32 oy) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return errAENoSuchObject;
    if (fx <= 0 || fy <= 0) return errAEEventFailed;  // a factor of nothing shows nothing
    b->Zoomfaktorx = fx / 1000.0;
    b->Zoomfaktory = fy / 1000.0;
    b->Srcoffsetx = ox;
    b->Srcoffsety = oy;
    // Factors and offsets are stored first and checked afterwards, so Bildoffsetsueberpruefen
    // works on the new pair together. The offsets a script reads back may then differ from those
    // it set.
    b->Screenneuberechnen = true;
    Bildoffsetsueberpruefen(b, false);
    Invalfenster(b->Bildfenster);
    return noErr;
}

// Resolutions are stored with fractions but answered as whole numbers, so 71.6 reads as 72.
OSErr PasGetWindowResolution(WindowRef window, SInt32& h, SInt32& v) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return errAENoSuchObject;
    h = Gerundet(b->Aufloesungx);
    v = Gerundet(b->Aufloesungy);
    return noErr;
}

// With calc the image is resampled by Umbrennen; without it just the two resolution numbers change
// and the pixels stay as they are. The -1 results become the script error inside Befehl, and
// G_ScriptResultStr carries the text that goes with it.
SInt16 PasSetWindowResolution(WindowRef window, SInt32 horizontal, SInt32 vertical, bool calc) {
    return Befehl(window, [&](Bildrec* b) -> SInt16 {
        if (horizontal <= 0 || vertical <= 0) {
            G_ScriptResultStr = "resolution must be above 0";
            return -1;
        }
        if (calc) {
            if (Umbrennen(b, horizontal, vertical, false) != noErr) {
                // A message that Umbrennen left behind is more specific and is kept; the general
                // one fills in only when there is none.
                if (G_ScriptResultStr.empty()) G_ScriptResultStr = "the image could not be resampled";
                return -1;
            }
        } else {
            b->Aufloesungx = horizontal;
            b->Aufloesungy = vertical;
            Bildgeaendert(b, true, false, false, true);
        }
        // The info window is invalidated on both successful paths, since it belongs to the image
        // whose resolution has just changed.
        Invalfenster(b->Bildinfofenster);
        return 0;
    });
}

SInt16 AScaleToSize(WindowRef window, SInt32 width, SInt32 height) {
    return Befehl(window, [&](Bildrec* b) -> SInt16 {
        if (width < 1 || height < 1) {
            G_ScriptResultStr = "width and height must be at least 1";
            return -1;
        }
        // Bildskalieren's outcome is not taken from a return value. Success is judged below by
        // comparing the image's size with the request, and an error already in G_scriptfehler is
        // left to speak for itself.
        Bildskalieren(b, 0, 0, width, height, 0, 0);
        if (G_scriptfehler == 0 && (b->Bildbreite != width || b->Bildhoehe != height)) {
            G_ScriptResultStr = "the image could not be scaled";
            return -1;
        }
        return 0;
    });
}

// Passes the size on unchecked. The 'pbnd' setter refuses rectangles without width or height
// before it gets here, and another caller has to do likewise.
OSErr PasSetWindowSize(WindowRef window, SInt32 width, SInt32 height) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return errAENoSuchObject;
    Bildgroessesetzen(b, width, height, true, 0, true);
    return noErr;
}

// Looks for the name in order: the long file name, the FSSpec name, the window title as a
// CFString, and last the Pascal title. The first two apply to an image's own window with a file;
// other windows start at the title.
OSErr PasGetWindowTitle(WindowRef window, AEDesc* result) {
    if (!window || !IsValidWindowPtr(window)) return errAENoSuchObject;
    Bildrec* b = pv::scripting::BildVon(window);
    if (b && b->Bildfenster == window && b->Dateivorhanden) {
        if (b->Unicodenamevorhanden) {
            // The long name as the file has it now; the record's own when the
            // file does not answer (a name given by a script).
            HFSUniStr255 name;
            SInt32 exists = 0;
            PrvGetLongName(b->Dateispec, name, exists, nullptr);
            if (!exists || name.length == 0) name = b->Unicodename;
            if (name.length > 0) return Name(result, Utf16(name));
        }
        // Also reached when a Unicode name is flagged but turns out empty. The FSSpec name is sent
        // as plain text without going through Name, since it is not UTF-8.
        return ScriptPropertiesText(result, b->Dateispec.name.view());
    }
    CFStringRef titel = nullptr;
    if (CopyWindowTitleAsCFString(window, &titel) == noErr && titel) {
        // The title is cut to 255 units because CFStringGetCharacters writes straight into the
        // fixed array of an HFSUniStr255.
        const CFIndex n = std::min<CFIndex>(CFStringGetLength(titel), 255);
        HFSUniStr255 einheiten;
        CFStringGetCharacters(titel, CFRange{0, n}, einheiten.unicode);
        einheiten.length = UInt16(n);
        // CopyWindowTitleAsCFString returns a string the caller owns, so it is released once its
        // characters have been copied out.
        CFRelease(titel);
        return Name(result, Utf16(einheiten));
    }
    Str255 title;
    GetWTitle(window, title);
    return ScriptPropertiesText(result, title.view());
}

// Changes the name in the record and does not touch a file. An FSSpec name holds at most 63
// characters, so longer names are cut. The Unicode flag is cleared as well, which means a caller
// who wants a Unicode name must set it after this call, as the 'pnam' setter does.
bool PasSetNewWindowName(WindowRef window, const Str255& name) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return false;
    b->Dateispec.name = Str63(name.view().substr(0, 63));
    b->Unicodenamevorhanden = 0;
    return true;
}

OSErr PasGetWindowColor(WindowRef window, bool background, RGBColor& colour) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return errAENoSuchObject;
    // Up to 8 bits the colour is a palette index, above that a stored RGB value. The index is
    // clamped to the entries in use: at depth 4 there are 16, so an index of 20 reads entry 15.
    if (b->Bildtiefe <= 8) {
        const SInt32 n = 1 << b->Bildtiefe;
        const SInt32 i = std::clamp<SInt32>(background ? b->Hintergrundindex : b->Vordergrundindex, 0, n - 1);
        colour = b->Bildpalette[i];
    } else {
        colour = background ? b->Hintergrundfarbe : b->Vordergrundfarbe;
    }
    return noErr;
}

OSErr PasSetWindowColor(WindowRef window, bool background, const RGBColor& colour) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return errAENoSuchObject;
    if (b->Bildtiefe <= 8) {
        const SInt32 n = 1 << b->Bildtiefe;
        // Looks for the first entry equal in the full 16 bits of each component; there is no
        // nearest-colour match. If none is found the function returns before changing anything, so
        // index and stored colour stay in step.
        SInt32 gefunden = -1;
        for (SInt32 i = 0; i < n && gefunden < 0; ++i) {
            const RGBColor& e = b->Bildpalette[i];
            if (e.red == colour.red && e.green == colour.green && e.blue == colour.blue) gefunden = i;
        }
        if (gefunden < 0) {
            G_ScriptResultStr = "no such rgb record exits in the color table of the image";
            return -1;
        }
        (background ? b->Hintergrundindex : b->Vordergrundindex) = SInt16(gefunden);
    }
    (background ? b->Hintergrundfarbe : b->Vordergrundfarbe) = colour;
    // The tool box draws into the current port, so its own port is set for the two drawing calls
    // and the earlier one put back. Without a tool box window there is nothing to draw.
    if (b->Werkzeugfenster) {
        GrafPtr alt = nullptr;
        GetPort(&alt);
        SetPortWindowPort(b->Werkzeugfenster);
        Werkzeugkistefarbfeldermalen(b);
        Werkzeugkistemustermalen(b);
        SetPort(alt);
    }
    Invalfenster(b->Farbenfenster);
    Invalfenster(b->Musterauswahlfenster);
    return noErr;
}

// The list has one entry for every possible pixel value, 2 to the power of the depth: 2 at depth
// 1, 16 at depth 4, 256 at depth 8. Deeper images answer 1 with a message, since they have no
// table.
OSErr PasGetColorTable(WindowRef window, AEDesc* result) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return errAENoSuchObject;
    if (b->Bildtiefe > 8) {
        G_ScriptResultStr = "image has no color table";
        return 1;
    }
    std::vector<RGBColor> farben(b->Bildpalette, b->Bildpalette + (1 << b->Bildtiefe));
    return ListOf(result, kTypeRGB, farben);
}

OSErr PasSetColorTable(WindowRef window, const AEDesc* value) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return errAENoSuchObject;
    if (b->Bildtiefe > 8) {
        G_ScriptResultStr = "image has no color table";
        return 1;
    }
    AEDesc list;
    AEInitializeDesc(&list);
    // The list is coerced before the palette is touched, so a value that is no list leaves the
    // colours unchanged.
    if (!value || AECoerceDesc(value, typeAEList, &list) != noErr) {
        AEDisposeDesc(&list);
        return errAECoercionFail;
    }
    long count = 0;
    AECountItems(&list, &count);
    // Surplus items are ignored and a short list changes just the first entries. At depth 4,
    // twenty colours set entries 0 to 15, while three colours set 0 to 2 and leave 3 to 15.
    const long n = std::min<long>(count, 1L << b->Bildtiefe);
    for (long i = 1; i <= n; ++i) {
        AEDesc item;
        AEInitializeDesc(&item);
        RGBColor c{};
        if (AEGetNthDesc(&list, i, typeWildCard, nullptr, &item) == noErr && GetDescRGBColor(&item, c) == noErr)
            b->Bildpalette[i - 1] = c;  // an item that cannot be read leaves its entry
        AEDisposeDesc(&item);
    }
    AEDisposeDesc(&list);
    // Farbpalettesetzen runs once after the loop, when the entries are complete, and the image is
    // marked as changed after that.
    Farbpalettesetzen(b);
    Bildgeaendert(b, true, true, true, true);
    return noErr;
}

OSErr PasGetColorSpace(WindowRef window, OSType& space) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return errAENoSuchObject;
    space = Farbraum(b);
    return noErr;
}

// Compares the present space with the wanted one and converts only if they differ, so setting the
// same space again costs nothing and loses no colours. A failed conversion is reported as
// memFullErr, an unknown code as a wrong data type.
OSErr PasSetColorSpace(WindowRef window, OSType space) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return errAENoSuchObject;
    const OSType jetzt = Farbraum(b);
    bool ok = true;
    switch (space) {
    case FourCC("pic1"):
        if (jetzt != space) ok = Tiefewechseln(b, 1, false);
        break;
    case FourCC("pic2"):
        // A grey image already has a palette and counts as indexed, so it is left alone and keeps
        // answering 'pic3'.
        if (jetzt != FourCC("pic2") && jetzt != FourCC("pic3")) ok = Tiefewechseln(b, 8, false);
        break;
    case FourCC("pic3"):
        // An indexed image keeps its depth when it turns grey; others go to 8. Thus a 4-bit colour
        // image becomes 4-bit grey, while depths 1 and 32 both end at 8-bit grey.
        if (jetzt != space)
            ok = Tiefewechseln(b, SInt16(b->Bildtiefe >= 2 && b->Bildtiefe <= 8 ? b->Bildtiefe : 8), true);
        break;
    case FourCC("pic4"):
        if (jetzt != space) ok = Tiefewechseln(b, 32, false);
        break;
    default:
        // Not a colour space: nothing to convert to.
        return errAEWrongDataType;
    }
    return ok ? noErr : OSErr(memFullErr);
}

OSErr PasGetGammaValue(WindowRef window, SInt32& hundredths) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return errAENoSuchObject;
    hundredths = b->Gamma;
    return noErr;
}

// The value is a change to apply, not a target. It is limited to 1.5 either way, and 0 leaves the
// image alone. With Gamma at 100, passing 50 gives k = 0.5, corrects the pixels and stores 150.
// From 200, passing 150 would reach 3.5, and the stored value stops at 290.
OSErr PasSetGammaValue(WindowRef window, SInt32 hundredths) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return errAENoSuchObject;
    const double k = std::clamp(hundredths / 100.0, -1.5, 1.5);
    if (k == 0) return noErr;
    // The pixels are corrected first, so Gamma keeps its old value when the correction fails.
    if (!Dogammakorrektur(b, k, b->Bildgworld, 0)) return errAEEventFailed;
    // The image's gamma follows the change, as the gamma dialog keeps it.
    b->Gamma = SInt32(std::lround(std::clamp(b->Gamma / 100.0 + k, 0.1, 2.9) * 100));
    return noErr;
}

// A window without an image counts as unmodified and is no error, so a script can ask any valid
// window for 'imod'.
OSErr PasGetModified(WindowRef window, bool& modified) {
    Bildrec* b = pv::scripting::BildVon(window);
    modified = b && b->Bildveraendert;
    return noErr;
}

OSErr PasSetModified(WindowRef window, bool modified) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return errAENoSuchObject;
    Bildgeaendert(b, modified, false, false, true);
    return noErr;
}

OSErr PasGetCurrentPage(WindowRef window, SInt32& page) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return errAENoSuchObject;
    // Seitenindex counts from 0, script pages from 1: index 2 is page 3. An image without a page
    // count is treated as a single page, in agreement with PasGetTotalPages.
    page = b->Seitenanzahl > 0 ? b->Seitenindex + 1 : 1;
    return noErr;
}

OSErr PasGetTotalPages(WindowRef window, SInt32& pages) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return errAENoSuchObject;
    pages = std::max<SInt32>(b->Seitenanzahl, 1);
    return noErr;
}

OSErr PasSetCurrentPage(WindowRef window, SInt32 page) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return errAENoSuchObject;
    // The range comes from the two getters, so the rule that no page count means one page applies
    // here too: page 1 is then accepted and nothing happens, while page 2 is out of range.
    SInt32 anzahl = 1, jetzt = 1;
    PasGetTotalPages(window, anzahl);
    PasGetCurrentPage(window, jetzt);
    if (page < 1 || page > anzahl) {
        G_ScriptResultStr = "page is out of current page range";
        return errAEIndexTooLarge;
    }
    if (page == jetzt) return noErr;
    // The script's page number is turned back into an index from 0. Page 3 is passed on as 2.
    if (!Seitenwechselausfuehren(b, kAEYes, page - 1)) return errAEEventFailed;
    return noErr;
}

// An image with its own JPEG settings answers from its record, others from the saving preferences
// shared by the program. PasGetJPEGProgressive makes the same choice.
bool PasGetJPEGQuality(WindowRef window, SInt32& quality) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return false;
    quality = b->Eigenejpegeinstellungen ? b->Quellqualitaetprozent : Speicherwort(*G_saveprefsptr, kSpJpegqualitaet);
    return true;
}

// The preferences are written in both cases, and the record as well if the image has its own
// settings. Setting the quality for one image thus also changes it for images that rely on the
// preferences. The 0 to 100 range is checked by the 'JPG1' setter, not here.
bool PasSetJPEGQuality(WindowRef window, SInt32 quality) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return false;
    if (b->Eigenejpegeinstellungen) {
        b->Quellqualitaetprozent = quality;
        // The record holds the quality twice, as a percentage and on a finer scale, and both must
        // change together. 100 percent gives 1023 and 0 gives 0.
        b->Quellqualitaet = SInt32(std::lround(quality * 10.23));
    }
    Speicherwortsetzen(*G_saveprefsptr, kSpJpegqualitaet, quality);
    return true;
}

// The answer is fixed at true, and the return value tells whether the window has an image. The
// setter below likewise checks for the image and takes the flag without storing it.
bool PasGetJPEGLibrary(WindowRef window, bool& ownLibrary) {
    ownLibrary = true;
    return pv::scripting::BildVon(window) != nullptr;
}

bool PasSetJPEGLibrary(WindowRef window, bool) { return pv::scripting::BildVon(window) != nullptr; }

bool PasGetJPEGProgressive(WindowRef window, bool& progressive) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return false;
    const SInt32 kodierung =
        b->Eigenejpegeinstellungen ? b->Jpegkodierung : Speicherwort(*G_saveprefsptr, kSpJpegkodierung);
    progressive = kodierung == 1;
    return true;
}

bool PasSetJPEGProgressive(WindowRef window, bool progressive) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return false;
    // Progressive is coding 1; turning it off gives baseline (a lossless
    // coding stays lossless).
    auto neu = [&](SInt32 alt) { return progressive ? 1 : (alt == 1 ? 0 : alt); };
    if (b->Eigenejpegeinstellungen) b->Jpegkodierung = neu(b->Jpegkodierung);
    Speicherwortsetzen(*G_saveprefsptr, kSpJpegkodierung, neu(Speicherwort(*G_saveprefsptr, kSpJpegkodierung)));
    return true;
}

// The TIFF settings belong to the whole program, which is why the window is unused. Script values
// differ from the stored ones: the method counts one lower, so a stored 1 is answered as 0, and
// byte order and fill order are inverted, a stored 0 being answered as 1.
void PasGetTIFFSettings(WindowRef, PasTIFFSettings& s) {
    const Parameterrec& p = *G_origingParameterPtr;
    s.method = p.Savetiffmethod - 1;
    s.byteOrder = p.Savetiffendianess == 0 ? 1 : 0;
    s.photometric = p.Savetiffphotometric;
    s.fillOrder = p.Openfillorder == 0 ? 1 : 0;
    s.striping = p.Savetiffusestriping != 0;
}

// The exact reverse of PasGetTIFFSettings; the two mappings must be changed together or a value
// read and set again would change. All five fields are written, so callers fill the struct from
// the getter first and then alter the one they mean.
void PasSetTIFFSettings(WindowRef, const PasTIFFSettings& s) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Savetiffmethod = SInt16(std::clamp<SInt32>(s.method + 1, -32768, 32767));
    p.Savetiffendianess = s.byteOrder == 0 ? 1 : 0;
    p.Savetiffphotometric = s.photometric;
    p.Openfillorder = s.fillOrder == 0 ? 1 : 0;
    p.Savetiffusestriping = s.striping ? 1 : 0;
}

OSErr PasGetAlphaChannel(WindowRef window, bool& present) {
    Bildrec* b = pv::scripting::BildVon(window);
    present = b && b->Alphagworld;
    return noErr;
}

// Acts only when the wanted state differs from the present one. Removing a channel marks the image
// as changed here.
OSErr PasSetAlphaChannel(WindowRef window, bool present) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return errAENoSuchObject;
    if (!present && b->Alphagworld) {
        Alphakanalentfernen(b);
        Bildgeaendert(b, true, true, true, true);
    } else if (present && !b->Alphagworld) {
        Alphakanalweghinzu(b);
        // Whether the channel was made is seen from Alphagworld itself, which is still null if the
        // call could not create it.
        if (!b->Alphagworld) return memFullErr;
    }
    return noErr;
}

OSErr PasGetColorMode(WindowRef window, SInt32& mode) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return errAENoSuchObject;
    // Stored modes count from 1 and script modes from 0, so a stored 3 is answered as 2.
    // PasSetColorMode adds the 1 again.
    mode = b->Farbmodus - 1;
    return noErr;
}

OSErr PasSetColorMode(WindowRef window, SInt32 mode) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return errAENoSuchObject;
    // Out of range modes are moved to the nearest valid one instead of refused: 9 becomes 4 and is
    // passed on as 5, and -3 becomes 0 and is passed on as 1.
    if (!Moduswechselausfuehren(b, std::clamp<SInt32>(mode, 0, 4) + 1, 0)) return errAEEventFailed;
    return noErr;
}

OSErr PasGetTransparency(WindowRef window, bool& on) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return errAENoSuchObject;
    on = b->Transparenzaktiv;
    return noErr;
}

OSErr PasSetTransparency(WindowRef window, bool on) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return errAENoSuchObject;
    b->Transparenzaktiv = on;
    Invalfenster(b->Bildfenster);
    return noErr;
}

OSErr PasGetTransparentColor(WindowRef window, RGBColor& colour) {
    Bildrec* b = pv::scripting::BildVon(window);
    // While transparency is off there is no transparent colour to report, and asking for it is an
    // error. The setter has no such condition, so a script can choose the colour first and switch
    // transparency on afterwards.
    if (!b || !b->Transparenzaktiv) return errAENoSuchObject;
    colour = b->Transparenzfarbe;
    return noErr;
}

OSErr PasSetTransparentColor(WindowRef window, const RGBColor& colour) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return errAENoSuchObject;
    b->Transparenzfarbe = colour;
    // Palette entries are compared by the high byte of each component, so 0x12FF matches 0x1234.
    // This is looser than PasSetWindowColor, and a colour without a match is no error here: the
    // colour is stored and the index keeps its value.
    if (b->Bildtiefe <= 8) {
        for (SInt32 i = (1 << b->Bildtiefe) - 1; i >= 0; --i) {
            const RGBColor& e = b->Bildpalette[i];
            if ((e.red >> 8) == (colour.red >> 8) && (e.green >> 8) == (colour.green >> 8) &&
                (e.blue >> 8) == (colour.blue >> 8))
                b->Transparenzindex = i;  // the lowest equal entry wins
        }
    }
    Invalfenster(b->Bildfenster);
    return noErr;
}

OSErr PasGetTimeCode(WindowRef window, bool userBits, Str255& text) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return errAENoSuchObject;
    text = userBits ? b->Smpteuserbits : b->Smptezeitcode;
    return noErr;
}

OSErr PasGetWindowFSSpec(WindowRef window, FSSpec& spec) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return errAENoSuchObject;
    // A record can exist before there is a file for it. The 'vali' property builds on this failure
    // and turns it into a plain false.
    if (!b->Dateivorhanden) {
        G_ScriptResultStr = "no valid file";
        return errAENoSuchObject;
    }
    spec = b->Dateispec;
    return noErr;
}

// ---------------------------------------------------------------------------
// The table

OSErr GetWindowProperty(DescType property, WindowRef window, AEDesc* result) {
    if (!result) return paramErr;
    if (!window || !IsValidWindowPtr(window)) return errAENoSuchObject;
    // Several cases set the window's port to convert coordinates. A case must therefore end with
    // break and not return, or the caller's port would not be restored at the end.
    GrafPtr alt = nullptr;
    GetPort(&alt);
    OSErr err = noErr;
    SInt32 a = 0, c = 0, d = 0, e = 0;
    bool flag = false;
    RGBColor farbe{};
    switch (property) {
    case FourCC("pcls"): err = Type(result, FourCC("cwin")); break;
    case FourCC("pnam"): err = PasGetWindowTitle(window, result); break;
    case FourCC("pidx"): err = Long(result, PasGetWindowIndexNum(window)); break;
    case FourCC("posi"): {
        // 'posi' converts the local origin 0,0, whereas 'ppos' below converts the top left corner
        // of the port bounds. The two differ when the port's bounds do not begin at 0,0.
        const Point p = Global(window, Point{0, 0});
        err = AECreateDesc(typeQDPoint, &p, sizeof p, result);
        break;
    }
    case FourCC("ppos"):
    case FourCC("pbnd"): {
        Rect r{};
        GetWindowPortBounds(window, &r);
        // Both corners are converted separately. Point takes the vertical value first, and the
        // Rect is put together in its order of top, left, bottom, right.
        const Point tl = Global(window, Point{r.top, r.left});
        const Point br = Global(window, Point{r.bottom, r.right});
        if (property == FourCC("ppos")) {
            err = AECreateDesc(typeQDPoint, &tl, sizeof tl, result);
        } else {
            const Rect g{tl.v, tl.h, br.v, br.h};
            err = AECreateDesc(typeQDRectangle, &g, sizeof g, result);
        }
        break;
    }
    case FourCC("pvis"): err = Bool(result, IsWindowVisible(window)); break;
    case FourCC("pzum"): err = Bool(result, Gezoomt(window)); break;
    // These capabilities have the same answer for any valid window, whether or not it has an
    // image.
    case FourCC("hclb"): case FourCC("iszm"): case FourCC("prsz"): case FourCC("ptit"): err = Bool(result, true); break;
    case FourCC("isfl"): case FourCC("pmod"): err = Bool(result, false); break;
    case FourCC("deft"): case FourCC("pbst"): err = MakeWindowSpecifier(window, 2, result); break;
    case FourCC("mtyp"): err = PasGetWindowTyp(window, result); break;
    case FourCC("wihe"):
        err = PasGetWindowWidth(window, a);
        if (err == noErr) err = PasGetWindowHeight(window, c);
        if (err == noErr) err = ListOf(result, typeSInt32, std::vector<SInt32>{a, c});
        break;
    case FourCC("dept"):
        err = PasGetWindowBitDepth(window, a);
        if (err == noErr) err = Long(result, a);
        break;
    case FourCC("reso"):
        err = PasGetWindowResolution(window, a, c);
        if (err == noErr) err = ListOf(result, typeSInt32, std::vector<SInt32>{a, c});
        break;
    // The accessor delivers factors and offsets together; 'fakt' uses the first pair and 'offs'
    // the second. Thousandths become a real number again, so 1250 is answered as 1.25.
    case FourCC("fakt"):
        err = PasGetWindowDisplayValues(window, a, c, d, e);
        if (err == noErr) err = ListOf(result, typeIEEE64BitFloatingPoint, std::vector<double>{a / 1000.0, c / 1000.0});
        break;
    case FourCC("offs"):
        err = PasGetWindowDisplayValues(window, a, c, d, e);
        if (err == noErr) err = ListOf(result, typeSInt32, std::vector<SInt32>{d, e});
        break;
    case FourCC("gamm"):
        err = PasGetGammaValue(window, a);
        if (err == noErr) err = Double(result, a / 100.0);
        break;
    case FourCC("cspa"): {
        OSType raum = 0;
        err = PasGetColorSpace(window, raum);
        if (err == noErr) {
            // The last character of the code is its number: 'pic3' gives 3. Farbraum yields only
            // 'pic1' to 'pic4', so n is between 1 and 4 and n - 1 is a valid index into the four
            // built-in names.
            const SInt16 n = SInt16((raum & 0xFF) - '0');
            Str255 name;
            PVGetIndString(name, 20002, n);
            // The built-in English name stands in when the string list has no text for this
            // number.
            err = ScriptPropertiesText(result, name.empty() ? std::string_view(kFarbraumnamen[n - 1]) : name.view());
        }
        break;
    }
    case FourCC("mode"):
        err = PasGetColorMode(window, a);
        if (err == noErr) err = Long(result, a);
        break;
    case FourCC("ctab"): err = PasGetColorTable(window, result); break;
    case FourCC("fcol"): case FourCC("bcol"):
        err = PasGetWindowColor(window, property == FourCC("bcol"), farbe);
        if (err == noErr) err = Rgb(result, farbe);
        break;
    case FourCC("tran"):
        err = PasGetTransparency(window, flag);
        if (err == noErr) err = Bool(result, flag);
        break;
    case FourCC("tcol"):
        err = PasGetTransparentColor(window, farbe);
        if (err == noErr) err = Rgb(result, farbe);
        break;
    case FourCC("alph"):
        // The accessor's result can be ignored because it sets the flag on every path and returns
        // noErr; a window without an image answers false.
        PasGetAlphaChannel(window, flag);
        err = Bool(result, flag);
        break;
    case FourCC("imod"):
        PasGetModified(window, flag);
        err = Bool(result, flag);
        break;
    case FourCC("file"): {
        FSSpec spec;
        err = PasGetWindowFSSpec(window, spec);
        if (err == noErr) err = AECreateDesc(typeFSS, &spec, sizeof spec, result);
        break;
    }
    case FourCC("vali"): {
        FSSpec spec;
        // The error itself is the answer here: it becomes false, and the script gets a value
        // instead of a failure.
        err = Bool(result, PasGetWindowFSSpec(window, spec) == noErr);
        break;
    }
    case FourCC("curp"):
        err = PasGetCurrentPage(window, a);
        if (err == noErr) err = Long(result, a);
        break;
    case FourCC("totp"):
        err = PasGetTotalPages(window, a);
        if (err == noErr) err = Long(result, a);
        break;
    case FourCC("tcod"): case FourCC("ubit"): {
        Str255 text;
        err = PasGetTimeCode(window, property == FourCC("ubit"), text);
        if (err == noErr) err = ScriptPropertiesText(result, text.view());
        break;
    }
    case FourCC("JPG1"):
        err = PasGetJPEGQuality(window, a) ? Long(result, a) : OSErr(errAENoSuchObject);
        break;
    case FourCC("JPG2"):
        err = PasGetJPEGLibrary(window, flag) ? Bool(result, flag) : OSErr(errAENoSuchObject);
        break;
    case FourCC("JPG3"):
        err = PasGetJPEGProgressive(window, flag) ? Bool(result, flag) : OSErr(errAENoSuchObject);
        break;
    case FourCC("TIFc"): case FourCC("TIFf"): case FourCC("TIFi"): case FourCC("TIFo"): {
        PasTIFFSettings s;
        PasGetTIFFSettings(window, s);
        a = property == FourCC("TIFc") ? s.method
            : property == FourCC("TIFf") ? s.byteOrder
            : property == FourCC("TIFi") ? s.photometric
                                         : s.fillOrder;
        err = Long(result, a);
        break;
    }
    case FourCC("TIFs"): {
        PasTIFFSettings s;
        PasGetTIFFSettings(window, s);
        err = Bool(result, s.striping);
        break;
    }
    case FourCC("comm"): err = PasGetComment(window, result); break;
    case FourCC("sele"): case FourCC("pusl"): err = PasGetSelection(window, result); break;
    case FourCC("item"): err = PasGetItemlist(window, result); break;
    case FourCC("drop"): err = PasGetDroplist(window, result); break;
    default:
        // The text codes with functions of their own have their cases above, so what
        // IstTextEigenschaft still accepts at this point are the IPTC codes.
        err = IstTextEigenschaft(property) ? PasGetIPTC(window, property, result) : OSErr(errAEEventNotHandled);
        break;
    }
    SetPort(alt);
    return err;
}

namespace {

// Carries out one set data request. Unlike the getter's cases these return directly, because
// SetWindowProperty saves and restores the port around the call. Cases for image properties first
// check that there is an image, then read the value, then act, so a missing image is reported
// ahead of an unreadable value.
OSErr SetzeEigenschaft(DescType property, WindowRef window, const AEDesc* value, bool resample) {
    SInt32 zahl = 0;
    Boolean flag = false;
    RGBColor farbe{};
    auto langwert = [&]() { return GetDescLong(value, zahl); };
    auto wahrheit = [&]() { return GetDescBoolean(value, flag); };
    // Reads exactly two integers, for pairs such as width and height. The array is taken by
    // reference with its size, so an array of another length does not compile.
    auto zwei = [&](SInt32 (&v)[2]) {
        return ScriptPropertiesListItems(value, 2, v, [](const AEDesc* item, SInt32& out) { return GetDescLong(item, out); });
    };
    auto bild = [&]() { return pv::scripting::BildVon(window) ? noErr : OSErr(errAENoSuchObject); };
    OSErr err = noErr;

    switch (property) {
    case FourCC("pnam"): {
        // A name of at most 255 characters, kept whole: a name Mac Roman
        // cannot hold or longer than an FSSpec's becomes the
        // image's Unicode name.
        std::string utf8;
        AEDesc temp;
        AEInitializeDesc(&temp);
        if (!value || AECoerceDesc(value, typeUTF8Text, &temp) != noErr) {
            AEDisposeDesc(&temp);
            return errAECoercionFail;
        }
        // The UTF-8 text is fetched in two steps, size and then data, because its length is not
        // known beforehand. A negative size is treated as 0, and an empty name skips the copy.
        utf8.resize(std::size_t(std::max<Size>(AEGetDescDataSize(&temp), 0)));
        if (!utf8.empty()) AEGetDescData(&temp, utf8.data(), Size(utf8.size()));
        AEDisposeDesc(&temp);
        const std::u16string einheiten = pv::text::Utf8ToUtf16(utf8);
        // The limit counts UTF-16 units, not bytes. A name of 200 umlauts takes 400 bytes in UTF-8
        // but 200 units and is accepted. The check comes before the title changes, so a refused
        // name alters nothing.
        if (einheiten.size() > 255) return errAECoercionFail;
        bool lossless = true;
        const std::string roman = pv::text::Utf8ToMacRoman(utf8, '?', &lossless);
        CFStringRef titel = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(utf8.data()),
                                                    CFIndex(utf8.size()), kCFStringEncodingUTF8, false);
        // If no CFString can be made from the bytes, the title is set from the Mac Roman form, in
        // which characters it cannot hold appear as '?'.
        if (titel) {
            SetWindowTitleWithCFString(window, titel);
            CFRelease(titel);
        } else {
            SetWTitle(window, Str255(roman));
        }
        // Must come before the Unicode name is stored, since it clears Unicodenamevorhanden. For
        // an 80 character name it keeps the first 63 in the FSSpec, and the block below then
        // records the full 80.
        PasSetNewWindowName(window, Str255(roman));
        Bildrec* b = pv::scripting::BildVon(window);
        if (b && (!lossless || roman.size() > 63)) {
            b->Unicodename.length = UInt16(einheiten.size());
            std::copy(einheiten.begin(), einheiten.end(), reinterpret_cast<char16_t*>(b->Unicodename.unicode));
            b->Unicodenamevorhanden = 1;
        }
        return noErr;
    }
    case FourCC("pidx"): {
        if ((err = langwert()) != noErr) return err;
        const SInt32 anzahl = PasNumWindowsOpen();
        // Checked before counting from the end is resolved, so it catches just the positive
        // numbers that are too large. A negative number too far down ends up without a window and
        // fails below.
        if (zahl > anzahl) return errAEIndexTooLarge;
        // Index 1 means the front, which needs activating and selecting and not merely a new place
        // in the order.
        if (zahl == 1) {
            SetActiveWindow(window);
            SelectWindow(window);
            return noErr;
        }
        // Negative numbers count from the back: with five windows -1 becomes 5 and -2 becomes 4.
        if (zahl < 0) zahl += anzahl + 1;
        WindowRef dort = PasGetWindowAtIndex(zahl);
        if (!dort) return errAEEventFailed;
        // SendBehind puts the window directly behind the one found at that index. If that is the
        // window itself, it is already in place and nothing is done.
        if (dort != window) SendBehind(window, dort);
        return noErr;
    }
    case FourCC("posi"): case FourCC("ppos"): {
        Point p{};
        if ((err = GetDescPoint(value, p)) != noErr) return err;
        // The last argument keeps MoveWindow from bringing the window to the front, so moving by
        // script leaves the stacking order alone. The Point holds global coordinates, as the
        // getter answers them.
        MoveWindow(window, p.h, p.v, false);
        if (property == FourCC("ppos")) Invalfenster(window);
        return noErr;
    }
    case FourCC("pbnd"): {
        Rect r{};
        if ((err = GetDescRect(value, r)) != noErr) return err;
        // An empty or inverted rectangle is refused before the move, so a failed request leaves
        // the window where it was.
        if (r.right <= r.left || r.bottom <= r.top) return errAEEventFailed;
        MoveWindow(window, r.left, r.top, false);
        // Only windows with an image are resized; for the others just the position of the
        // rectangle takes effect.
        if (pv::scripting::BildVon(window)) PasSetWindowSize(window, r.right - r.left, r.bottom - r.top);
        return noErr;
    }
    case FourCC("pvis"):
        // The value is read although it is not used, so an unreadable one is reported as a
        // coercion error and not as an unmodifiable property.
        if ((err = wahrheit()) != noErr) return err;
        return errAENotModifiable;  // a script cannot hide or show a window
    case FourCC("pzum"):
        if ((err = wahrheit()) != noErr) return err;
        Zoomen(window, flag);
        return noErr;
    case FourCC("wihe"): {
        if ((err = bild()) != noErr) return err;
        SInt32 v[2];
        if ((err = zwei(v)) != noErr) return err;
        SInt32 w = 0, h = 0;
        PasGetWindowWidth(window, w);
        PasGetWindowHeight(window, h);
        // Setting the present size is a success without work, so the image is not resampled or
        // marked as changed for nothing.
        if (v[0] == w && v[1] == h) return noErr;
        return AScaleToSize(window, v[0], v[1]);
    }
    case FourCC("dept"): {
        if ((err = bild()) != noErr) return err;
        if ((err = langwert()) != noErr) return err;
        SInt32 tiefe = 0;
        PasGetWindowBitDepth(window, tiefe);
        if (zahl == tiefe) return noErr;
        // A grey image stays grey at the indexed depths.
        OSType raum = 0;
        PasGetColorSpace(window, raum);
        // Grey is carried over for target depths 2 to 8. An 8-bit grey image set to 4 stays grey;
        // set to 1 or 32 it is converted without the grey flag.
        const bool grau = raum == FourCC("pic3") && zahl >= 2 && zahl <= 8;
        // AColorChange is called directly and not through Befehl, so the counted entry and exit
        // are written out here around it.
        PasScriptInit();
        const SInt16 r = AColorChange(window, zahl, true, grau);
        return PasScriptExit(r);
    }
    case FourCC("reso"): {
        if ((err = bild()) != noErr) return err;
        SInt32 v[2];
        if ((err = zwei(v)) != noErr) return err;
        return PasSetWindowResolution(window, v[0], v[1], resample);
    }
    case FourCC("fakt"): case FourCC("offs"): {
        if ((err = bild()) != noErr) return err;
        SInt32 fx = 0, fy = 0, ox = 0, oy = 0;
        // The present values are read first because the setter takes all four. 'fakt' then
        // replaces the factors and 'offs' the offsets, and the other pair goes back as it was
        // read, in thousandths.
        PasGetWindowDisplayValues(window, fx, fy, ox, oy);
        if (property == FourCC("fakt")) {
            double v[2];
            err = ScriptPropertiesListItems(value, 2, v, [](const AEDesc* item, double& out) { return GetDescDouble(item, out); });
            if (err != noErr) return err;
            // Written as a negated condition so that NaN, for which every comparison is false, is
            // refused as well. The smallest factor is one thousandth, and the bound of 1e6 keeps
            // the product below 1e9, which fits SInt32.
            if (!(v[0] * 1000 >= 1 && v[1] * 1000 >= 1 && v[0] < 1e6 && v[1] < 1e6)) return errAEEventFailed;
            fx = SInt32(v[0] * 1000);
            fy = SInt32(v[1] * 1000);
        } else {
            SInt32 v[2];
            if ((err = zwei(v)) != noErr) return err;
            ox = v[0];
            oy = v[1];
        }
        return PasSetWindowDisplayValues(window, fx, fy, ox, oy);
    }
    case FourCC("gamm"): {
        if ((err = bild()) != noErr) return err;
        double g = 0;
        if ((err = GetDescDouble(value, g)) != noErr) return err;
        // NaN and infinities must be stopped here: clamp does not remove NaN, and converting it to
        // an integer is undefined. After the clamp the product is at most 1e8. The conversion cuts
        // off, so 0.257 becomes 25 hundredths.
        if (!std::isfinite(g)) return errAECoercionFail;
        return PasSetGammaValue(window, SInt32(std::clamp(g, -1e6, 1e6) * 100));
    }
    case FourCC("cspa"): {
        if ((err = bild()) != noErr) return err;
        OSType raum = 0;
        if ((err = GetDescColourSpace(value, raum)) != noErr) return err;
        return PasSetColorSpace(window, raum);
    }
    case FourCC("mode"):
        if ((err = bild()) != noErr) return err;
        if ((err = langwert()) != noErr) return err;
        return PasSetColorMode(window, zahl);
    case FourCC("ctab"):
        if ((err = bild()) != noErr) return err;
        return PasSetColorTable(window, value);
    case FourCC("fcol"): case FourCC("bcol"):
        if ((err = bild()) != noErr) return err;
        if ((err = GetDescRGBColor(value, farbe)) != noErr) return err;
        return PasSetWindowColor(window, property == FourCC("bcol"), farbe);
    case FourCC("tran"):
        if ((err = bild()) != noErr) return err;
        if ((err = wahrheit()) != noErr) return err;
        return PasSetTransparency(window, flag);
    case FourCC("tcol"):
        if ((err = bild()) != noErr) return err;
        if ((err = GetDescRGBColor(value, farbe)) != noErr) return err;
        return PasSetTransparentColor(window, farbe);
    case FourCC("alph"):
        if ((err = bild()) != noErr) return err;
        if ((err = wahrheit()) != noErr) return err;
        return PasSetAlphaChannel(window, flag);
    case FourCC("imod"):
        if ((err = bild()) != noErr) return err;
        if ((err = wahrheit()) != noErr) return err;
        return PasSetModified(window, flag);
    case FourCC("curp"):
        if ((err = bild()) != noErr) return err;
        if ((err = langwert()) != noErr) return err;
        return PasSetCurrentPage(window, zahl);
    case FourCC("JPG1"):
        if ((err = bild()) != noErr) return err;
        if ((err = langwert()) != noErr) return err;
        // Quality outside 0 to 100 is refused here and not moved into range, in contrast to the
        // colour mode. PasSetJPEGQuality stores what it is given.
        if (zahl < 0 || zahl > 100) return errAEEventFailed;
        PasSetJPEGQuality(window, zahl);
        return noErr;
    case FourCC("JPG2"):
        if ((err = bild()) != noErr) return err;
        if ((err = wahrheit()) != noErr) return err;
        PasSetJPEGLibrary(window, flag);
        return noErr;
    case FourCC("JPG3"):
        if ((err = bild()) != noErr) return err;
        if ((err = wahrheit()) != noErr) return err;
        PasSetJPEGProgressive(window, flag);
        return noErr;
    case FourCC("TIFc"): case FourCC("TIFf"): case FourCC("TIFi"): case FourCC("TIFo"): case FourCC("TIFs"): {
        PasTIFFSettings s;
        // The whole group is read, one field replaced and the group written back, because
        // PasSetTIFFSettings stores every field. No image is required, since these settings are
        // the program's.
        PasGetTIFFSettings(window, s);
        if (property == FourCC("TIFs")) {
            if ((err = wahrheit()) != noErr) return err;
            s.striping = flag;
        } else {
            if ((err = langwert()) != noErr) return err;
            (property == FourCC("TIFc")   ? s.method
             : property == FourCC("TIFf") ? s.byteOrder
             : property == FourCC("TIFi") ? s.photometric
                                          : s.fillOrder) = zahl;
        }
        PasSetTIFFSettings(window, s);
        return noErr;
    }
    case FourCC("comm"): return PasSetComment(window, value);
    case FourCC("sele"): case FourCC("pusl"): {
        Rect r{};
        // A rectangle is tried first and is accepted for either kind of window. Other values can
        // only be a browser's selection, so for an image the coercion error is returned.
        const OSErr rechteck = GetDescRect(value, r);
        if (rechteck == noErr) return PasSetSelection(window, r);
        if (pv::scripting::BildVon(window)) return rechteck;  // an image takes only a rectangle
        return PasSetBrowserSelection(window, value);
    }
    default:
        // 'comm', 'sele' and 'pusl' have returned by now; with the two read-only lists 'item' and
        // 'drop' taken out, the IPTC codes are left. Codes the getter knows but this switch lacks,
        // such as 'totp' or 'file', end as not modifiable.
        if (IstTextEigenschaft(property) && property != FourCC("item") && property != FourCC("drop"))
            return PasSetIPTC(window, property, value);
        return errAENotModifiable;
    }
}

}  // namespace

// Checks the window once, so SetzeEigenschaft can rely on it, and restores the caller's port
// whichever way that function returns. The resample flag matters for 'reso' alone, where it
// chooses between resampling and changing the numbers.
OSErr SetWindowProperty(DescType property, WindowRef window, const AEDesc* value, bool resample) {
    if (!window || !IsValidWindowPtr(window)) return errAENoSuchObject;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    const OSErr err = SetzeEigenschaft(property, window, value, resample);
    SetPort(alt);
    return err;
}
