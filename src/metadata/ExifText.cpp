// The EXIF display lines: each tag entry of the record as a name and a value
// text (the image-info palette, the browser's EXIF views and searches,
// renaming by EXIF data and scripting read them). Names, units and the words
// of enumerations are items of the application's string lists:
//
//   182  light sources, item value + 1
//   183  tag names, "XXXX name" (four upper-case hexadecimal digits of the tag)
//   184  fixed words, units and headings (item numbers below)
//   186  flash modes, "XXXX text" keyed by the Flash value
//   187  maker-note tag names, as 183
//   188  GPS tag names, item tag + 1; items 32 and 33 the altitude references
//
// Numbers use fixed formats. Values are read from the record only: inline
// values from the value field, longer ones from their copy, never past the
// copy's length (a missing word reads as zero). The Nikon maker note, which
// is not parsed into the table, is listed from its own embedded directory
// through the bounded byte reader.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/Messages.h"
#include "metadata/Exif.h"
#include "metadata/ExifInternal.h"
#include "platform/bytes/ByteReader.h"

using pv::bytes::ByteReader;
using pv::exif::detail::GetBE32;

namespace {

constexpr SInt16 kListLightSources = 182;
constexpr SInt16 kListTagNames = 183;
constexpr SInt16 kListTexts = 184;
constexpr SInt16 kListFlash = 186;
constexpr SInt16 kListMakerNoteNames = 187;
constexpr SInt16 kListGpsNames = 188;

// Items of list 184.
enum : SInt16 {
    // Several runs between these items are reached by arithmetic in ValueOfTag, such as 52 to 60
    // for tag 34850 (v + 52) and 68 to 72 for tag 41991 (v + 68). Inserting or removing an item in
    // list 184 shifts those offsets as well as the constants here.
    kTextUnnamed = 1,
    kTextUnknown = 4,
    kTextSeconds = 31,
    kTextDistanceUnknown = 34,
    kTextInfinity = 44,
    kTextPerInch = 61,
    kTextPerCentimetre = 62,
    kTextPerUnit = 63,
    kTextApex = 64,
    kTextNoDigitalZoom = 73,
    kTextBytes = 74,
    kHeadingIfd0 = 75,
    kHeadingIfd1 = 76,
    kHeadingExifAgain = 77,
    kHeadingMakerNote = 78,
    kHeadingAfterMakerNote = 79,
};
// Items of list 188 for the altitude reference.
constexpr SInt16 kGpsAboveSeaLevel = 32;
constexpr SInt16 kGpsBelowSeaLevel = 33;

// The value texts stop short of the line's field (102 bytes with the zero).
constexpr std::size_t kNameMax = sizeof(ExifTextLine::name) - 1;
constexpr std::size_t kValueMax = sizeof(ExifTextLine::value) - 1;
// Lists of numbers end once the text has reached this many characters.
constexpr std::size_t kListTextLimit = 95;
constexpr char kDegreeSign = '\xA1';  // in Mac OS Roman

// An index outside 1 to 32767 gives an empty string before the cast to SInt16 could wrap it.
// Callers lean on this: tag 37384 passes 0 for a light source that is out of range, and a GPS tag
// of 65535 asks for item 65536.
std::string Item(SInt16 list, SInt32 index) {
    if (index < 1 || index > 32767) return {};
    Str255 s;
    PVGetIndString(s, list, SInt16(index));
    return s.str();
}

std::string Text(SInt16 index) { return Item(kListTexts, index); }

// The item of a "XXXX text" list whose first four characters are the code,
// from its sixth character on; items are read up to the first empty one.
bool KeyedItem(SInt16 list, UInt16 code, std::string& out) {
    char hex[5];
    // The search compares text, so the list must hold its codes in the same digits that FormatHex4
    // writes: tag 271 is looked for as "010F".
    FormatHex4(code, hex);
    for (SInt32 index = 1; index <= 32767; ++index) {
        const std::string item = Item(list, index);
        // An empty item counts as the end of the list, so a blank in the middle would hide the
        // items behind it.
        if (item.empty()) return false;
        if (item.size() >= 4 && item.compare(0, 4, hex, 4) == 0) {
            // Four digits and one separator make five characters. An item with nothing after them
            // is still a hit, with an empty text.
            out = item.size() > 5 ? item.substr(5) : std::string();
            return true;
        }
    }
    return false;
}

// The attribute lets the compiler check arguments against the format, which is why the callers
// cast their integers to long for %ld.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return {};
    // vsnprintf returns the length the full text would have had. Text of 256 characters or more is
    // cut to the 255 that fit before the terminating zero.
    return std::string(buffer, std::size_t(n) < sizeof buffer ? std::size_t(n) : sizeof buffer - 1);
}

// The four bytes of the value field in memory (block) order.
void FieldBytes(const ExifTagEntry& e, UInt8 bytes[4]) { std::memcpy(bytes, &e.value, 4); }

// Word k (from 0) of the entry's big-endian copy; 0 past the copy.
UInt32 CopyWord(const ExifTagEntry& e, UInt32 k) {
    // The sum is done in 64 bits because k can come from a count in the record, and k * 4 would
    // wrap in 32 bits. With a copy of 8 bytes, word 1 ends at 8 and is read, while word 2 would
    // end at 12 and gives 0.
    if (!e.data || UInt64(k) * 4 + 4 > e.dataLength) return 0;
    return GetBE32(e.data + 4 * std::size_t(k));
}

// Shorts lie packed in the copy, two bytes apiece, so k counts shorts here and not the four-byte
// words of CopyWord.
UInt16 CopyShort(const ExifTagEntry& e, UInt32 k) {
    if (!e.data || UInt64(k) * 2 + 2 > e.dataLength) return 0;
    return UInt16(e.data[2 * std::size_t(k)] << 8 | e.data[2 * std::size_t(k) + 1]);
}

// Rational k of the copy as a quotient: RATIONAL unsigned, SRATIONAL signed.
// 0/0 (a missing copy) gives not-a-number.
double Rational(const ExifTagEntry& e, UInt32 k) {
    // Rational k takes up words 2k and 2k + 1, numerator first. The signed reading matters for
    // negative values: the word 0xFFFFFFFF over 3 is -1/3 as SRATIONAL but about 1.4 billion as
    // RATIONAL.
    const UInt32 n = CopyWord(e, 2 * k), d = CopyWord(e, 2 * k + 1);
    if (e.type == kExifTypeSRational) return double(SInt32(n)) / double(SInt32(d));
    return double(n) / double(d);
}

// "%.1lf" with one text for not-a-number whatever its sign.
std::string OneDecimal(double v) { return std::isnan(v) ? std::string("nan") : Format("%.1lf", v); }

// The directory is not compared, so where a number occurs in more than one directory the entry
// nearest the start of the table wins.
const ExifTagEntry* FirstOfTag(const ExifInfo* info, UInt16 tag) {
    for (SInt32 i = 0; i < info->tagCount; ++i)
        if (info->tags[i].tag == tag) return &info->tags[i];
    return nullptr;
}

// The unit text of a resolution unit entry (2 inch, 3 centimetre).
std::string ResolutionUnitText(const ExifInfo* info, UInt16 unitTag) {
    const ExifTagEntry* unit = FirstOfTag(info, unitTag);
    // A missing unit entry counts as 0 and takes the same neutral text as an unknown unit.
    const UInt32 v = unit ? unit->value : 0;
    return Text(v == 2 ? kTextPerInch : v == 3 ? kTextPerCentimetre : kTextPerUnit);
}

// Item n + offset of list 184 when v is within [0, last], else the unknown
// text.
std::string Enumerated(UInt32 v, UInt32 last, SInt16 offset) {
    // The range test comes before the addition and the narrowing to SInt16, so a large v cannot
    // wrap into a valid item. For tag 41986 (last 2, offset 26) the values 0, 1 and 2 give items
    // 26, 27 and 28, and 3 gives the unknown text.
    return v <= last ? Text(SInt16(SInt32(v) + offset)) : Text(kTextUnknown);
}

// Bytes of an inline value or of the copy, up to len.
std::string_view ValueBytes(const ExifTagEntry& e, UInt32 len, const UInt8 field[4]) {
    // A copy takes precedence over the value field. Without one, a length above 4 gives an empty
    // view, as the field has just four bytes. The view may point into the caller's `field`, so it
    // must be turned into a string while that array is alive.
    if (e.data && e.dataLength > 0) {
        return {reinterpret_cast<const char*>(e.data), std::min<std::size_t>(len, e.dataLength)};
    }
    if (len <= 4) return {reinterpret_cast<const char*>(field), len};
    return {};
}

std::string UpToZero(std::string_view bytes) {
    const std::size_t zero = bytes.find('\0');
    // Without a zero byte, find returns npos and substr keeps the whole text.
    return std::string(bytes.substr(0, zero));
}

// Appends "{a,b,...}" of up to ten numbers; `number(k)` gives number k.
template <typename Number>
std::string NumberList(UInt32 count, Number number) {
    std::string s = "{";
    const UInt32 shown = count < 10 ? count : 10;
    for (UInt32 k = 0; k < shown; ++k) {
        // `number` is called once for every k in rising order, also for the piece that is then
        // dropped. NikonValue depends on this, as its callback reads the next value from a stream
        // and ignores k.
        std::string piece = (k ? "," : "") + number(k);
        // The text stays at 94 characters or less here, so "..." and "}" bring it to 98 at most
        // and the closing brace survives the cut in Lines::Add. With ten-digit numbers, eight make
        // 88 characters and the ninth would make 99, so the list ends after eight.
        if (s.size() + piece.size() >= kListTextLimit) break;
        s += piece;
    }
    // The dots stand for a count above ten. A list ended early by the text limit alone closes
    // without them.
    if (count > 10) s += "...";
    s += "}";
    return s;
}

std::string ByType(const ExifTagEntry& e, bool intel) {
    // For the byte and text types this is the length in bytes: that of the copy if there is one,
    // else the count. The cap of 99 keeps the text within the line's value field.
    UInt32 len = e.dataLength ? e.dataLength : e.count;
    if (len > 99) len = 99;
    UInt8 field[4];
    FieldBytes(e, field);
    switch (e.type) {
        case kExifTypeByte:
            // All four bytes of the value field are shown, even where the count is smaller.
            if (len <= 4) return Format("%ld,%ld,%ld,%ld", long(field[0]), long(field[1]), long(field[2]), long(field[3]));
            return {};
        case kExifTypeAscii:
            if (len == 0) return "null";
            return UpToZero(ValueBytes(e, len, field));
        case kExifTypeUndefined:
            return UpToZero(ValueBytes(e, len, field));
        case kExifTypeShort:
        case kExifTypeLong:
        case kExifTypeSLong: {
            // A single number is taken from the value field, which must already hold it as a
            // number. Longer lists go through the copy, and a number missing there shows as 0.
            if (e.count == 1) {
                if (e.type == kExifTypeSLong) return Format("%ld", long(SInt32(e.value)));
                return Format("%ld", long(e.value));
            }
            if (e.type == kExifTypeShort && e.count == 2 && !e.data) {
                // The two numbers of the value field in block order.
                const UInt16 first = intel ? UInt16(e.value) : UInt16(e.value >> 16);
                const UInt16 second = intel ? UInt16(e.value >> 16) : UInt16(e.value);
                return NumberList(2, [&](UInt32 k) { return Format("%ld", long(k ? second : first)); });
            }
            return NumberList(e.count, [&](UInt32 k) {
                if (e.type == kExifTypeShort) return Format("%ld", long(CopyShort(e, k)));
                if (e.type == kExifTypeSLong) return Format("%ld", long(SInt32(CopyWord(e, k))));
                return Format("%ld", long(CopyWord(e, k)));
            });
        }
        case kExifTypeRational:
        case kExifTypeSRational:
            // Further rationals of the entry are not shown; tags that need them have their own
            // case in ValueOfTag or GpsValue.
            return OneDecimal(Rational(e, 0));
        default:
            return {};
    }
}

std::string ExposureTime(const ExifTagEntry& e) {
    const std::string unit = Text(kTextSeconds);
    UInt32 n = CopyWord(e, 0), d = CopyWord(e, 1);
    if (n != 0 && d != 0) {
        ReduceFraction(n, d);
        // A fraction below one second that does not reduce to 1/d is rounded to that form: 3/100
        // becomes 1/33, since 100 / 3 is 33.3. Times of a second or longer skip this and keep
        // their decimals, so 5/2 shows as 2.5.
        if (n < d && n > 1) {
            d = UInt32(std::lround(double(d) / double(n)));
            n = 1;
        }
    }
    if (d < n) return Format("%0.1lf %s", double(n) / double(d), unit.c_str());
    if (n == d) return Format("1 %s", unit.c_str());
    return Format("%ld/%ld %s", long(n), long(d), unit.c_str());
}

std::string ShutterSpeed(const ExifTagEntry& e) {
    // The value is an APEX number, so the time is 2 to the power of -s. It is read as signed
    // because long exposures are negative: 6/1 gives 1/64 of a second, -1/1 gives 2 seconds.
    const double s = double(SInt32(CopyWord(e, 0))) / double(SInt32(CopyWord(e, 1)));
    const double t = std::pow(2.0, -s);
    const std::string apex = Text(kTextApex), unit = Text(kTextSeconds);
    // Below one second the reciprocal is printed, as %.0lf would round a short time to 0.
    if (t < 1) return Format("%.1lf %s = 1/%.0lf %s", s, apex.c_str(), 1 / t, unit.c_str());
    return Format("%.1lf %s = %.0lf %s", s, apex.c_str(), t, unit.c_str());
}

// Takes the index and not the entry because the resolution tags look up their unit elsewhere in
// the table. `handled` tells an intended empty text from a tag without a case here; for the latter
// ExifTagsToText falls back to ByType.
std::string ValueOfTag(const ExifInfo* info, SInt32 index, bool& handled) {
    const ExifTagEntry& e = info->tags[index];
    const UInt32 v = e.value;
    UInt8 field[4];
    FieldBytes(e, field);
    handled = true;
    switch (e.tag) {
        case 259: return v == 1 ? Text(2) : v == 6 ? Text(3) : Text(kTextUnknown);
        case 262: return v == 2 ? Text(5) : v == 6 ? Text(6) : Text(kTextUnknown);
        case 282:
        case 283: {
            // Without a copy of at least 8 bytes the value field is taken as a whole number over
            // 1. A zero in either place is replaced by 72/1, which also keeps the division below
            // from meeting a zero denominator.
            UInt32 n = v, d = 1;
            if (e.dataLength >= 8) {
                n = CopyWord(e, 0);
                d = CopyWord(e, 1);
            }
            if (n == 0 || d == 0) n = 72, d = 1;
            return Format("%.1lf %s", double(n) / double(d), ResolutionUnitText(info, 296).c_str());
        }
        case 296: return v == 2 ? Text(7) : v == 3 ? Text(8) : Text(kTextUnknown);
        case 531: return v == 1 || v == 2 ? Text(SInt16(v + 31)) : Text(kTextUnknown);
        case 532: {
            std::string s = "{";
            // The count has no cap of ten here. The text limit ends the loop even for a huge
            // count, because a piece has at least three characters, missing rationals ("nan")
            // included.
            for (UInt32 k = 0; k < e.count; ++k) {
                std::string piece = (k ? "," : "") + OneDecimal(Rational(e, k));
                if (s.size() + piece.size() >= kListTextLimit) break;
                s += piece;
            }
            return s + "}";
        }
        case 33434: return ExposureTime(e);
        case kExifIfdExif:
        case kExifIfdGps:
        // These entries hold offsets of other directories. The empty text counts as handled, so
        // the offset does not appear as a value.
        case kExifIfdInterop: return {};
        case 34850: return Enumerated(v, 8, 52);
        case 37121:
            // The four component codes are compared as bytes in block order, which avoids any
            // dependence on how the field reads as a number.
            if (field[0] == 4 && field[1] == 5 && field[2] == 6 && field[3] == 0) return Text(42);
            if (field[0] == 1 && field[1] == 2 && field[2] == 3 && field[3] == 0) return Text(43);
            return Text(kTextUnknown);
        case 37377: return ShutterSpeed(e);
        case 37378:
        case 37381: {
            const double a = Rational(e, 0);
            // The aperture is an APEX number, and the F-number is 2 to the power of half of it: 4
            // gives F4.0 and 5 gives F5.7.
            return Format("%.1lf %s = F%.1lf", a, Text(kTextApex).c_str(), std::pow(2.0, a / 2));
        }
        case 37382: {
            const UInt32 n = CopyWord(e, 0), d = CopyWord(e, 1);
            // Both special numerators must be tested before the division: all ones means infinity
            // and would read as -1 in the signed quotient, and 0 means that the distance is
            // unknown.
            if (n == 0xFFFFFFFFu) return Text(kTextInfinity);
            if (n == 0) return Text(kTextDistanceUnknown);
            return Format("%.1lf m", double(SInt32(n)) / double(SInt32(d)));
        }
        case 37383:
            // Values 0 to 6 give items 34 to 40, so 0 shares item 34 with the unknown distance of
            // tag 37382. The value 255 lies apart and has item 41.
            if (v < 7) return Text(SInt16(v + 34));
            return v == 255 ? Text(41) : Text(kTextUnknown);
        // The test keeps v + 1 within the item range; anything larger asks for item 0, which gives
        // an empty text.
        case 37384: return Item(kListLightSources, SInt32(v < 32767 ? v + 1 : 0));
        case 37385: {
            std::string text;
            if (KeyedItem(kListFlash, UInt16(v), text)) return text;
            return Text(kTextUnknown);
        }
        case 37386: return Format("%s mm", OneDecimal(Rational(e, 0)).c_str());
        // The content is binary, so its size is shown in place of its bytes.
        case 37510: return Format("%ld %s", long(e.count), Text(kTextBytes).c_str());
        case 40961: return v == 1 ? Text(9) : v == 65535 ? Text(10) : Text(kTextUnknown);
        case 41486:
        case 41487: {
            UInt32 n = CopyWord(e, 0), d = CopyWord(e, 1);
            ReduceFraction(n, d);
            // Shows the quotient followed by the fraction it came from, so that rounding to one
            // decimal hides nothing.
            return Format("%s (%ld/%ld) %s", OneDecimal(double(n) / double(d)).c_str(), long(n), long(d),
                          ResolutionUnitText(info, 41488).c_str());
        }
        case 41488: return v == 2 ? Text(7) : v == 3 ? Text(8) : Text(kTextUnknown);
        case 41495: return v >= 1 && v <= 8 ? Text(SInt16(v + 10)) : Text(kTextUnknown);
        case 41728:
            return field[0] == 3 && field[1] == 0 && field[2] == 0 && field[3] == 0 ? Text(18) : Text(kTextUnknown);
        case 41729:
            return field[0] == 1 && field[1] == 0 && field[2] == 0 && field[3] == 0 ? Text(19) : Text(kTextUnknown);
        case 41985: return v < 2 ? Text(SInt16(v + 29)) : Text(kTextUnknown);
        case 41986: return Enumerated(v, 2, 26);
        case 41987: return v < 2 ? Text(SInt16(v + 24)) : Text(kTextUnknown);
        case 41988:
            // A zero numerator is the standard's way of saying that no digital zoom was used. A
            // missing copy also reads as 0 and takes this text.
            if (CopyWord(e, 0) == 0) return Text(kTextNoDigitalZoom);
            return OneDecimal(Rational(e, 0));
        case 41989: return Format("%ld mm", long(v));
        case 41990: return Enumerated(v, 3, 20);
        case 41991: return Enumerated(v, 4, 68);
        case 41992:
        case 41994: return Enumerated(v, 2, 45);
        case 41993: return Enumerated(v, 2, 65);
        case 41996: return Enumerated(v, 3, 48);
        default: handled = false; return {};
    }
}

// GPS values; `handled` false for tags that take the value by type.
std::string GpsValue(const ExifTagEntry& e, bool& handled) {
    handled = true;
    // The GPS rationals read as 0 where a word is missing or a denominator 0.
    auto quotient = [&](UInt32 k) {
        const UInt32 n = CopyWord(e, 2 * k), d = CopyWord(e, 2 * k + 1);
        return d ? double(n) / double(d) : 0.0;
    };
    switch (e.tag) {
        case 2:
        case 4:
        case 20:
        case 22: {
            // Some cameras store minutes with decimals and leave the seconds at 0. The fraction of
            // a minute is moved into the seconds: 30.5 minutes and 0 seconds show as 30'30.00".
            const double degrees = quotient(0), minutes = quotient(1);
            const double whole = std::floor(minutes);
            const double seconds = (minutes - whole) * 60 + quotient(2);
            return Format("%.0lf%c%ld'%.2lf\"", degrees, kDegreeSign, long(whole), seconds);
        }
        case 5: {
            const UInt32 v = e.value;
            if (v == 0) return Item(kListGpsNames, kGpsAboveSeaLevel);
            if (v == 1) return Item(kListGpsNames, kGpsBelowSeaLevel);
            // Other references stay empty, and since `handled` is true ByType does not print the
            // number either.
            return {};
        }
        case 6: return Format("%.1lfm", quotient(0));
        // The width of 2 pads with blanks, not zeros: 9, 5 and 7 give " 9: 5: 7".
        case 7: return Format("%2.0lf:%2.0lf:%2.0lf", quotient(0), quotient(1), quotient(2));
        default: handled = false; return {};
    }
}

// Appends to the fixed line table inside the ExifInfo, which it borrows. Its count is the fill
// level, so callers can test Full() to stop early, and Add on a full table does nothing.
struct Lines {
    ExifInfo* info;
    bool Full() const { return info->textLineCount >= kExifMaxTextLines; }
    void Add(SInt32 tag, SInt32 ifd, std::string_view name, std::string_view value) {
        if (Full()) return;
        ExifTextLine& line = info->textLines[info->textLineCount++];
        // Clearing the line first supplies the terminating zeros: the copies below stop one byte
        // short of the fields and write none themselves.
        line = ExifTextLine{};
        line.tag = tag;
        line.ifd = ifd;
        name = name.substr(0, kNameMax);
        value = value.substr(0, kValueMax);
        std::memcpy(line.name, name.data(), name.size());
        std::memcpy(line.value, value.data(), value.size());
    }
};

// ---- The Nikon maker note's own directory

struct NikonName {
    UInt16 tag;
    const char* name;
};
// These names are built in, unlike the maker-note names of list 187, which serve entries that were
// parsed into the table.
constexpr NikonName kNikonNames[] = {
    {1, "Nikon Makernote Version"},
    {2, "ISO Speed Used"},
    {3, "Colour Mode"},
    {4, "Quality"},
    {5, "White Balance"},
    {6, "Sharpening"},
    {7, "Focus Mode"},
    {8, "Flash Setting"},
    {9, "Auto Flash Mode"},
    {11, "White Balance Bias Value"},
    {12, "White Balance Coefficients"},
    {15, "ISO Selection"},
    {18, "Flash Compensation"},
    {19, "ISO Speed requested"},
    {22, "Photo corners"},
    {24, "Flash Bracket Compensation Applied"},
    {25, "AE Bracket Compensation Applied"},
    {128, "Image Adjustment"},
    {129, "Tone Compensation (Contrast)"},
    {130, "Auxiliary Lens (Adapter)"},
    {131, "Lens Type"},
    {132, "Lens Min/Max Focal Length, Max Aperture"},
    {133, "Manual Focus Distance"},
    {134, "Digital Zoom Factor"},
    {135, "Flash Used"},
    {136, "Auto Focus Area"},
    {137, "Bracketing & Shooting Mode"},
    {141, "Colour Mode"},
    {143, "Scene Mode"},
    {144, "Lighting Type"},
    {146, "Hue Adjustment"},
    {148, "Saturation"},
    {149, "Noise Reduction"},
    {167, "Total Number of Shutter Releases for Camera"},
    {169, "Image optimisation"},
    {170, "Saturation"},
    {171, "Digital Vari-Program"},
};

std::string NikonTagName(UInt16 tag) {
    for (const NikonName& n : kNikonNames)
        if (n.tag == tag) return n.name;
    return Format("Unknown (%d)", int(tag));
}

// One entry of the embedded directory; `header` covers the maker note from
// its TIFF header on, in the header's byte order.
std::string NikonValue(const ByteReader& header, UInt16 type, UInt32 count, std::size_t fieldPosition) {
    // The product is formed in 64 bits, as a large count times the type size can exceed 32.
    const UInt64 size = UInt64(count) * UInt64(ExifTypeSize(type));
    // The values: the value field itself, or at the offset it holds.
    ByteReader values = header.at(fieldPosition);
    // Values of more than four bytes do not fit the field, which then holds their offset counted
    // from the embedded TIFF header, not from the start of the note or of the file.
    if (size > 4) {
        ByteReader field = header.at(fieldPosition);
        const UInt32 offset = field.u32();
        values = header.at(offset);
    }
    switch (type) {
        case kExifTypeByte:
        case kExifTypeUndefined:
        case kExifTypeSShort: {
            const long a = values.u8();
            if (count == 1) return Format("%ld", a);
            const long b = values.u8();
            if (count == 2) return Format("%ld, %ld", a, b);
            // Shows the first two values and the total: four bytes starting 2, 1 give "2, 1... (4
            // values)".
            return Format("%ld, %ld... (%ld values)", a, b, long(count));
        }
        case kExifTypeShort:
        case kExifTypeLong:
        case kExifTypeSLong: {
            // Reads on from wherever the last call stopped, so the calls must come in the order of
            // the values.
            auto next = [&]() -> long {
                if (type == kExifTypeShort) return long(values.u16());
                if (type == kExifTypeSLong) return long(values.s32());
                return long(values.u32());
            };
            if (count == 1) return Format("%ld", next());
            return NumberList(count, [&](UInt32) { return Format("%ld", next()); });
        }
        case kExifTypeRational:
        case kExifTypeSRational: {
            std::string s = count > 1 ? "{" : "";
            const UInt32 shown = count < 10 ? count : 10;
            for (UInt32 k = 0; k < shown; ++k) {
                // The declarators are evaluated from left to right, so the numerator is read
                // before the denominator. Merging both reads into one division would lose that
                // order.
                const UInt32 n = values.u32(), d = values.u32();
                const double q = type == kExifTypeSRational ? double(SInt32(n)) / double(SInt32(d))
                                                            : double(n) / double(d);
                std::string piece = (k ? "," : "") + OneDecimal(q);
                // The same bound as in NumberList, written the other way round: the text may grow
                // to 94 characters.
                if (s.size() + piece.size() > kListTextLimit - 1) break;
                s += piece;
            }
            if (count > 10) s += "...";
            if (count > 1) s += "}";
            return s;
        }
        case kExifTypeAscii: {
            const std::size_t n = std::min<std::size_t>(count, 99);
            std::string s;
            for (std::size_t k = 0; k < n; ++k) {
                const UInt8 c = values.u8();
                // Ends at the terminating zero or when the reader runs out, so a count larger than
                // the data does no harm to the text read so far.
                if (!values.ok() || c == 0) break;
                s += char(c);
            }
            return s;
        }
        default:
            return Format("%ld bytes", long(count));
    }
}

void NikonListing(Lines& lines, const ExifTagEntry& note) {
    // The heading is added before the note is examined, so it stands alone when the checks below
    // give up.
    lines.Add(0, 0, "--- Nikon undocumented tags ---", "");
    ByteReader all(note.data, note.dataLength);
    if (note.dataLength < 10) return;
    // The signature and version take the first ten bytes of the note. From here on positions count
    // from the TIFF header behind them, as the offsets in the directory do.
    ByteReader header = all.slice(10, note.dataLength - 10);
    ByteReader head = header.at(0);
    // The embedded header has its own byte order, independent of the EXIF block's. Its mark "MM"
    // reads the same in either order; anything else is taken as Intel. `head` was made before the
    // order was known and has to be told separately.
    header.setLittleEndian(head.u16be() != 0x4D4D);
    head.setLittleEndian(header.littleEndian());
    head.skip(2);
    const UInt32 ifd = head.u32();
    // An offset below 8 would point into the TIFF header itself. The subtraction relies on
    // IsNikonNote, which requires a count above 100; with a count below 10 it would wrap.
    if (!head.ok() || ifd < 8 || UInt64(ifd) >= UInt64(note.count) - 10) return;
    ByteReader directory = header.at(ifd);
    const UInt16 n = directory.u16();
    // An entry count outside 2 to 256 is taken as a sign that this is no directory.
    if (!directory.ok() || n < 2 || n > 256) return;
    for (UInt16 i = 0; i < n && !lines.Full(); ++i) {
        const std::size_t position = directory.position();
        const UInt16 tag = directory.u16();
        const UInt16 type = directory.u16();
        const UInt32 count = directory.u32();
        // The value field is stepped over here and read by NikonValue through a reader of its own,
        // at position + 8: two bytes of tag, two of type and four of count.
        directory.skip(4);
        // A directory cut short ends the listing, and the lines already added stay.
        if (!directory.ok()) return;
        std::string value = NikonValue(header, type, count, position + 8);
        // The lens type names the two lens series it knows.
        if (tag == 131 && count == 1) {
            // The comparison is with the formatted text, so it depends on NikonValue printing a
            // single number without braces.
            if (value == "6") value = "Nikon D series Lens";
            if (value == "14") value = "Nikon G series Lens";
        }
        // Tag and directory are given as 0, as for the headings, so these lines cannot be mistaken
        // for entries of the table.
        lines.Add(0, 0, NikonTagName(tag), value);
    }
}

bool IsNikonNote(const ExifTagEntry& e) {
    static constexpr UInt8 kSignature[7] = {'N', 'i', 'k', 'o', 'n', 0, 2};
    // The length is tested before memcmp, so a short copy is not read past its end.
    return e.data && e.count > 100 && e.dataLength >= sizeof kSignature &&
           std::memcmp(e.data, kSignature, sizeof kSignature) == 0;
}

}  // namespace

void ExifTagsToText(ExifInfo* info) {
    if (!info) return;
    // Starting again at 0 makes a repeated call rebuild the lines instead of appending to them.
    info->textLineCount = 0;
    Lines lines{info};
    const bool intel = info->byteOrder != 0;
    // Headings use up lines too, so this cap alone is not enough and the loop also tests Full().
    const SInt32 shown = info->tagCount < kExifMaxTextLines ? info->tagCount : kExifMaxTextLines;
    const ExifTagEntry* nikonNote = nullptr;

    for (SInt32 i = 0; i < shown && !lines.Full(); ++i) {
        const ExifTagEntry& e = info->tags[i];

        // A heading marks a change of directory between neighbouring entries, so the first entry
        // gets none. The order of the tests matters: after a maker note, IFD0 and IFD1 still get
        // their own headings, and other directories the one for what follows the note.
        if (i > 0 && e.ifd != info->tags[i - 1].ifd) {
            const UInt16 previous = info->tags[i - 1].ifd;
            SInt16 heading = 0;
            if (e.ifd == kExifIfd0)
                heading = kHeadingIfd0;
            else if (e.ifd == kExifIfd1)
                heading = kHeadingIfd1;
            else if (e.ifd == kExifIfdExif && previous == kExifIfdInterop)
                heading = kHeadingExifAgain;
            else if (previous == kExifIfdMakerNote)
                heading = kHeadingAfterMakerNote;
            if (heading) lines.Add(0, 0, Text(heading), "");
            if (lines.Full()) break;
        }

        std::string name;
        if (!KeyedItem(e.ifd == kExifIfdMakerNote ? kListMakerNoteNames : kListTagNames, e.tag, name))
            name = Format("%s (%d)", Text(kTextUnnamed).c_str(), int(e.tag));

        std::string value;
        bool handled = false;
        if (e.ifd == kExifIfdGps) {
            // GPS tags are small numbers of their own set, so the name found above is replaced by
            // the one from the GPS list: tag 2 has item 3.
            name = Item(kListGpsNames, SInt32(e.tag) + 1);
            value = GpsValue(e, handled);
        } else if (e.tag == 37500) {
            // A parsed maker note has its entries directly behind this one. The heading then takes
            // the place of the entry's own line.
            if (i + 1 < info->tagCount && info->tags[i + 1].ifd == kExifIfdMakerNote) {
                lines.Add(0, 0, Text(kHeadingMakerNote), "");
                continue;
            }
            value = Format("%ld %s", long(e.count), Text(kTextBytes).c_str());
            handled = true;
            // Remembers the first unparsed Nikon note for the end. The pointer stays good because
            // the entry table is not changed in this function.
            if (i >= 1 && !nikonNote && IsNikonNote(e)) nikonNote = &e;
        } else {
            value = ValueOfTag(info, i, handled);
        }
        // Must come after all three branches: it replaces the value wherever no special case
        // claimed the tag.
        if (!handled) value = ByType(e, intel);
        lines.Add(e.tag, e.ifd, name, value);
    }

    // Listed last, so that when lines run short the entries of the table come before those of the
    // note.
    if (nikonNote && !lines.Full()) NikonListing(lines, *nikonNote);
}
