/*
 * Collects small helpers that mostly stand alone. Blank-separated text is cut into words for the
 * ignore lists and into numbers for the speed list, which in turn fills the speed menu. The date
 * and time texts go through one formatter that works on local seconds since 1904. The page counter
 * keeps its state in a record the caller holds between calls, and the font metrics depend on
 * whichever port is current.
 */
#include "foundation/SmallUtilities.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <string>

#include "foundation/MenuHelpers.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/TextUtils.h"

namespace {

constexpr int kIgnoreWordMax = 15;

// Takes over the collected word and empties it, so the caller can go on collecting. An empty word,
// as between two blanks, is passed over; once the list is full, further words are dropped without
// notice.
void StoreWord(std::string& word, Ignorelistrec& list) {
    if (word.empty()) return;
    if (list.anz < kIgnorelistMax) {
        Str255 w(word);
        UppercaseStripDiacritics(reinterpret_cast<Ptr>(&w[1]), static_cast<SInt16>(w.length()), 0);
        if (w.length() > kIgnoreWordMax) w.setLength(kIgnoreWordMax);
        list.wort[list.anz] = w;
        ++list.anz;
    }
    word.clear();
}

// Seconds between 1 January 1904 and 1 January 1970.
constexpr SInt64 kMacToUnixEpoch = 2082844800;

// Classic dates count the local clock's seconds since 1904, so the clock
// reading is that count taken as UTC.
void FormatClock(SInt64 macLocalSeconds, const char* format, Str255& text) {
    // Cleared first, so a time that gmtime_r cannot convert leaves an empty text. The 64-bit count
    // lets dates before 1970 go negative: 0 becomes -2082844800, which is 1 January 1904.
    text.clear();
    const std::time_t t = static_cast<std::time_t>(macLocalSeconds - kMacToUnixEpoch);
    std::tm clock{};
    if (!gmtime_r(&t, &clock)) return;
    char buffer[256];
    const std::size_t n = std::strftime(buffer, sizeof buffer, format, &clock);
    // The C library writes the locale's text in UTF-8; texts here are Mac Roman.
    text.assign(pv::text::Utf8ToMacRoman(std::string(buffer, n), '?', nullptr));
}

const char* DateFormat(SInt16 form) {
    switch (form) {
        case 1: return "%A, %B %d, %Y";
        case 2: return "%a, %b %d, %Y";
        default: return "%x";
    }
}

}  // namespace

void Ignorelisteaufbauen(const Str255& text, Ignorelistrec& list) {
    list.anz = 0;
    std::string word;
    for (char c : text.view()) {
        if (c == ' ')
            StoreWord(word, list);
        else
            word += c;
    }
    // The last word has no blank after it, so it is stored here.
    StoreWord(word, list);
}

void Ignorelistgenerieren(const Str255& text) { Ignorelisteaufbauen(text, G_ignorelistrec); }
void Ignorelist2generieren(const Str255& text) { Ignorelisteaufbauen(text, G_ignorelist2rec); }
void Ignorelist3generieren(const Str255& text) { Ignorelisteaufbauen(text, G_ignorelist3rec); }

UInt32 Prvcurrentseconds() { return pv::files::UnixToMacLocalSeconds(std::time(nullptr)); }

void Prvdatestring(UInt32 seconds, SInt16 form, Str255& text) { FormatClock(seconds, DateFormat(form), text); }

void Prvtimestring(UInt32 seconds, bool withSeconds, Str255& text) {
    FormatClock(seconds, withSeconds ? "%H:%M:%S" : "%H:%M", text);
}

void Prvlongdatestring(SInt64 longDateTime, SInt16 form, Str255& text) {
    FormatClock(longDateTime, DateFormat(form), text);
}

void Googleearthspeedarrerzeugen(const Str255& speedsText, Speedlistrec& list) {
    list.anz = 0;
    const std::string text(speedsText.view());
    std::size_t i = 0;
    while (i < text.size() && list.anz < kSpeedlistMax) {
        while (i < text.size() && text[i] == ' ') ++i;
        if (i >= text.size()) break;
        std::size_t end = i;
        while (end < text.size() && text[end] != ' ') ++end;
        const std::string word = text.substr(i, end - i);
        // A word that does not begin with a number gives 0 and still takes a place: "1 x 2.5"
        // yields 1, 0 and 2.5.
        list.speed[list.anz++] = std::strtod(word.c_str(), nullptr);
        i = end;
    }
}

// Divides the smaller side by the larger, so the ratio stays between 0 and 1 and, with the origin
// returned early, the divisor is not 0. The signs then choose the quadrant: y = 1, x = -2 gives t
// = 0.464 and pi - t = 2.678; y = -1, x = 0 gives u = 0 and 4.712.
double Arctan2(double y, double x) {
    constexpr double kPi = 3.141592654;
    constexpr double kHalfPi = 1.570796327;
    constexpr double kThreeHalfPi = 4.712388981;
    constexpr double kTwoPi = 6.283185308;
    if (x == 0.0 && y == 0.0) return 0.0;
    const double a = std::fabs(x);
    const double b = std::fabs(y);
    const bool xPos = x >= 0.0;
    const bool yPos = y >= 0.0;
    if (a > b) {
        const double t = std::atan(b / a);
        if (xPos && yPos) return t;
        if (!xPos && yPos) return kPi - t;
        if (!xPos) return kPi + t;
        return kTwoPi - t;
    }
    const double u = std::atan(a / b);
    if (xPos && yPos) return kHalfPi - u;
    if (!xPos && yPos) return kHalfPi + u;
    if (!xPos) return kThreeHalfPi - u;
    return kThreeHalfPi + u;
}

// For three pages, three calls in mode 1 give 0, 1 and 2 and leave seite at 3; the closing call
// limits that to 2 and sets seite to 0, so the next read starts at page 0 although aktiv stays
// set. Mode 1 does not compare with pageCount, so the caller has to stop in time.
SInt32 SeitenNummerHolen(SInt32 pageCount, SInt32 mode, Seitenzaehlerrec* state) {
    if (pageCount <= 1 || !state) return 0;
    if (mode == 1) {
        if (!state->aktiv) {
            state->aktiv = true;
            state->seite = 1;
            state->anzahl = pageCount;
            return 0;
        }
        return state->seite++;
    }
    const SInt32 last = std::min(state->seite, pageCount - 1);
    state->seite = 0;
    return last;
}

bool Filmworkslikegif(OSType kind) {
    for (OSType k : {FourCC("GIFf"), FourCC("EIDI"), FourCC("BioR"), FourCC(".RM "), FourCC("ILBM"), FourCC("FITS"),
                     FourCC(".MRC")})
        if (kind == k) return true;
    return false;
}

bool Filmsupportfwdbackwd(OSType kind) {
    return Filmworkslikegif(kind) || kind == FourCC("FLI ") || kind == FourCC("PICS") || kind == FourCC("DLdl");
}

SInt16 Textgrundlinieholen() {
    FontInfo info{};
    GetFontInfo(&info);
    return info.ascent;
}

// The distance from line to line; port, font and size have to be set before the call.
SInt16 Texthoeheholen() {
    FontInfo info{};
    GetFontInfo(&info);
    return static_cast<SInt16>(info.ascent + info.descent + info.leading);
}

OSErr Resourceloeschen(ResType type, SInt16 id) {
    Handle h = Get1Resource(type, id);
    if (!h) return noErr;
    RemoveResource(h);
    const OSErr err = ResError();
    // After a failed removal the handle still belongs to the resource file and must not be freed;
    // after a successful one it is detached, so it is disposed of here.
    if (err != noErr) return err;
    DisposeHandle(h);
    return noErr;
}

void Googleearthspeedmenuerzeugen(const Speedlistrec& list, MenuRef& menu) {
    menu = Pvcreatenewmenu(true, Str255());
    if (!menu) return;
    // The clamp keeps the loop inside the array even if the record carries a count outside 0 to
    // 32.
    for (SInt32 i = 0; i < std::clamp<SInt32>(list.anz, 0, kSpeedlistMax); ++i) {
        // Not through the locale: the separator is always ".".
        char text[64];
        const auto end = std::to_chars(text, text + sizeof text, list.speed[i], std::chars_format::fixed, 2);
        Pvappendmenu(menu, Str255(std::string_view(text, std::size_t(end.ptr - text))));
    }
}
