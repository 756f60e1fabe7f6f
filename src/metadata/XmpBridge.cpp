/*
 * Moves metadata between an XMP object of the Exempi toolkit and the program's Exif and IPTC
 * records, and reads, writes, splits and joins XMP packets for files. Callers hold the object as a
 * void pointer: XMPInit, XMPInitEmpty or XMPInitAtPath creates it, the conversion functions read
 * or change it, and XMPDispose frees it. Static tables pair property names with Exif tags and IPTC
 * field numbers and drive the conversions. The toolkit is one shared state for the whole process,
 * so a function that uses it first builds a Toolkit guard, and the small helpers rely on their
 * caller's guard. Changes to the object reach a packet when IPTCToXMP or ChangeXMPResolution
 * serialises it again.
 */
#include "metadata/XmpBridge.h"

#include <exempi/xmp.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/Alerts.h"
#include "metadata/Exif.h"
#include "metadata/ExifToIptc.h"
#include "codecs/Iptc.h"
#include "metadata/IptcStorage.h"
#include "foundation/Md5.h"
#include "platform/memory/MacMemory.h"

namespace {

// The namespaces of the schemas used here, as the library names them (its
// own constants are variables, which a library opened on first use cannot
// give).
constexpr char kNsExif[] = "http://ns.adobe.com/exif/1.0/";
constexpr char kNsTiff[] = "http://ns.adobe.com/tiff/1.0/";
constexpr char kNsXap[] = "http://ns.adobe.com/xap/1.0/";
constexpr char kNsXapRights[] = "http://ns.adobe.com/xap/1.0/rights/";
constexpr char kNsDc[] = "http://purl.org/dc/elements/1.1/";
constexpr char kNsPhotoshop[] = "http://ns.adobe.com/photoshop/1.0/";
constexpr char kNsPdf[] = "http://ns.adobe.com/pdf/1.3/";

// This namespace is registered by the Toolkit constructor; the toolkit has to know a namespace and
// its prefix before properties in it can be set or serialised.
constexpr char kNsMediaPro[] = "http://ns.iview-multimedia.com/mediapro/1.0/";
constexpr char kNsIptcCore[] = "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/";

// Every call into the toolkit holds this lock; the toolkit is initialised
// once under it and stays initialised for the life of the process.
std::recursive_mutex& ToolkitLock() {
    // The mutex is recursive because guarded functions call each other: XMPFromEXIF holds a
    // Toolkit while it calls XMPInitEmpty and XMPSetValAsCString, which build their own. A plain
    // mutex would deadlock there.
    static std::recursive_mutex lock;
    return lock;
}

// Scope guard for toolkit use. Declare it before any XmpText in the same function: locals are
// destroyed in reverse order, so the strings are then freed while the lock is still held.
class Toolkit {
public:
    // The lock is taken in the initialiser list, before the body runs, so the one-time
    // initialisation below happens under it. The static keeps its first result: if xmp_init fails
    // once, later guards report not ready and do not try again.
    Toolkit() : hold_(ToolkitLock()) {
        static const bool ready = [] {
            if (!xmp_init()) return false;
            xmp_register_namespace(kNsMediaPro, "mediapro", nullptr);
            return true;
        }();
        ready_ = ready;
    }
    // Functions that create an object or open a file test this first. Those that receive an
    // existing object skip the test, since the object could not have been made without a ready
    // toolkit.
    bool Ready() const { return ready_; }

private:
    std::lock_guard<std::recursive_mutex> hold_;
    bool ready_ = false;
};

// One owned toolkit string.
class XmpText {
public:
    XmpText() : s_(xmp_string_new()) {}
    ~XmpText() {
        if (s_) xmp_string_free(s_);
    }
    // Copying is ruled out because both copies would free the same toolkit string in their
    // destructors.
    XmpText(const XmpText&) = delete;
    XmpText& operator=(const XmpText&) = delete;
    XmpStringPtr get() const { return s_; }
    std::string str() const {
        const char* c = s_ ? xmp_string_cstr(s_) : nullptr;
        // The length comes from the toolkit, so the text is copied whole even if it contains a
        // zero byte. A missing string gives an empty one.
        return c ? std::string(c, xmp_string_len(s_)) : std::string();
    }

private:
    XmpStringPtr s_;
};

// Reports the toolkit's last error code. Call it directly after the call that failed, because a
// further toolkit call in between could replace the code.
void LogError(const char* entry) {
    Diagnosezeileausgeben(std::string("The XMP toolkit returned an error (") + entry + "): error " +
                          std::to_string(xmp_get_error()));
}

XmpPtr Obj(void* xmp) { return static_cast<XmpPtr>(xmp); }

// "tiff:Make" -> "Make" for the toolkit's calls, which take the namespace
// separately; a name without a prefix stays as it is.
const char* Local(const char* name) {
    const char* colon = std::strchr(name, ':');
    // The result points into the caller's string and is valid no longer than that string is.
    return colon ? colon + 1 : name;
}

// Reads a property that holds one plain value. On false, whether the property is absent or a
// struct or array, the output keeps its old content.
bool GetSimple(XmpPtr x, const char* ns, const char* name, std::string& out) {
    XmpText v;
    uint32_t options = 0;
    if (!xmp_get_property(x, ns, Local(name), v.get(), &options)) return false;
    if (options & (XMP_PROP_VALUE_IS_STRUCT | XMP_PROP_VALUE_IS_ARRAY)) return false;
    out = v.str();
    return true;
}

// Reads a text that is stored as a list of language alternatives, asking for the x-default entry.
// GetSimple would refuse such a property, because its value is an array.
bool GetLocalized(XmpPtr x, const char* ns, const char* name, std::string& out) {
    XmpText lang, v;
    uint32_t options = 0;
    if (!xmp_get_localized_text(x, ns, Local(name), "x-default", "x-default", lang.get(), v.get(), &options))
        return false;
    out = v.str();
    return true;
}

// Collects the items of an array property; an absent property gives an empty vector.
std::vector<std::string> GetArray(XmpPtr x, const char* ns, const char* name) {
    std::vector<std::string> items;
    // XMP arrays count from 1. The first index that cannot be read ends the loop, and the bound
    // caps the result at 99999 items.
    for (int32_t i = 1; i < 100000; ++i) {
        XmpText v;
        uint32_t options = 0;
        if (!xmp_get_array_item(x, ns, Local(name), i, v.get(), &options)) break;
        items.push_back(v.str());
    }
    return items;
}

// Serialises the object into a new handle that then belongs to the caller. Null means that either
// the serialisation or the allocation failed, so callers keep their old packet until they have a
// result.
Handle PacketHandle(XmpPtr x) {
    XmpText buf;
    if (!xmp_serialize(x, buf.get(), 0, 0)) return nullptr;
    const std::string packet = buf.str();
    Handle h = NewHandle(Size(packet.size()));
    if (!h) return nullptr;
    // A handle's block may move in memory, so it is locked while its master pointer is used as the
    // copy target.
    HLock(h);
    if (!packet.empty()) std::memcpy(*h, packet.data(), packet.size());
    HUnlock(h);
    return h;
}

// ---- The IPTC record by field number (the scripting layer's numbering).

Ptr* TextField(Iptcrec& r, int field) {
    switch (field) {
        case 0:
            return &r.Caption;
        case 1:
            return &r.Captionwriter;
        case 2:
            return &r.Headline;
        case 3:
            return &r.Specialinstructions;
        case 4:
            return &r.Byline;
        case 5:
            return &r.Bylinetitle;
        case 6:
            return &r.Credit;
        case 7:
            return &r.Source;
        case 8:
            return &r.Objectname;
        case 9:
            return &r.Datecreated;
        case 10:
            return &r.City;
        case 11:
            return &r.State;
        case 12:
            return &r.Country;
        case 13:
            return &r.Reference;
        case 14:
            return &r.Category;
        case 18:
            return &r.Copyright;
        case 19:
            return &r.Url;
        case 22:
            return &r.Event;
        case 24:
            return &r.Status;
        case 25:
            return &r.Location;
        default:
            return nullptr;
    }
}

// The array index is the field number, so the empty strings keep the later labels in their places.
// Dropping one would shift each label after it.
const char* FieldLabel(int field) {
    static const char* const kLabels[26] = {"Caption",
                                            "Caption Writer",
                                            "Headline",
                                            "Special Instructions",
                                            "By Line",
                                            "By Line Title",
                                            "Credit",
                                            "Source",
                                            "Object Name",
                                            "Date Created",
                                            "City",
                                            "State",
                                            "Country",
                                            "Reference",
                                            "Category",
                                            "",
                                            "",
                                            "",
                                            "Copyright",
                                            "",
                                            "",
                                            "",
                                            "Event",
                                            "",
                                            "Status",
                                            "Location"};
    return field >= 0 && field < 26 ? kLabels[field] : "";
}

// Hands out both the list handle and its counter, because the two have to change together. On
// false neither output is set, so test the result unless the field number is known to be 15, 17 or
// 23.
bool ListField(Iptcrec& r, int field, Handle*& list, SInt32*& count) {
    switch (field) {
        case 15:
            list = &r.Supplementalcategories;
            count = &r.Supplementalcategoryanzahl;
            return true;
        case 17:
            list = &r.Keywords;
            count = &r.Keywordanzahl;
            return true;
        case 23:
            list = &r.Contacts;
            count = &r.Contactanzahl;
            return true;
        default:
            return false;
    }
}

// The record's value of a text field as the XMP side writes it.
std::string GetField(Iptcrec& r, int field) {
    // Eight characters are split as year, month and day: "20240317" becomes "2024-03-17". Text of
    // another length is passed on unchanged.
    if (field == 9) {
        const std::string d = pv::iptc::Text(r.Datecreated);
        if (d.size() == 8) return d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2);
        return d;
    }
    // A value outside 0 to 9 counts as not set and gives an empty string, which the writing side
    // takes as nothing to write.
    if (field == 16) return r.Urgency >= 0 && r.Urgency <= 9 ? std::string(1, char('0' + r.Urgency)) : "";
    // Here 0 counts as not set, unlike for the urgency above, so a rating of 0 is not written to
    // XMP and counts as an empty field in XMPDeleteClearedIPTC.
    if (field == 20) return r.Rating >= 1 && r.Rating <= 5 ? std::string(1, char('0' + r.Rating)) : "";
    if (field == 21) return r.Label.str();
    if (Ptr* p = TextField(r, field)) return pv::iptc::Text(*p);
    return {};
}

// Decides whether a new value may take the place of the current text. An empty field can be filled
// under any setting; otherwise 1 replaces, 2 keeps, and other values leave the decision to
// Anpaueberschreiben, which gets both texts and the field's label.
bool Replaces(Ptr current, const std::string& value, int field, SInt32 confirm, SInt32 kind) {
    if (pv::iptc::Text(current).empty() || confirm == 1) return true;
    if (confirm == 2) return false;
    return Anpaueberschreiben(current, reinterpret_cast<const UInt8*>(value.data()), 0, SInt32(value.size()), kind,
                              Str255(std::string(FieldLabel(field)) + " (XMP)"), Str255());
}

// Writes one XMP value into the IPTC record. An empty value returns before anything is touched, so
// this function cannot clear a field, and a record is created only once there is something to put
// in it.
void SetField(Handle& iptc, int field, const std::string& value, SInt32 confirm, SInt32 kind) {
    if (value.empty()) return;
    if (!iptc && !Initiptchdl(iptc)) return;
    Iptcrec* r = Iptcrecholen(iptc);
    if (!r) return;
    if (field == 9) {
        // XMP dates (YYYY-MM-DD with an optional time) become the eight digits.
        std::string digits;
        // The first ten characters cover the date, and collecting digits drops the hyphens:
        // "2023-07-04T10:15" gives "20230704". A partial date such as "2023-07" gives six digits
        // and is refused by the length test.
        for (char c : value.substr(0, 10))
            if (c >= '0' && c <= '9') digits += c;
        if (digits.size() != 8) return;
        if (Replaces(r->Datecreated, digits, field, confirm, kind)) pv::iptc::Textsetzen(r->Datecreated, digits);
        return;
    }
    if (field == 16) {
        // A negative urgency means none is set. An existing one is overwritten unless the setting
        // is 2; Replaces is not involved, so nothing is asked for this field.
        if (value[0] >= '0' && value[0] <= '9' && (r->Urgency < 0 || confirm != 2)) r->Urgency = value[0] - '0';
        return;
    }
    if (field == 20) {
        const long rating = std::strtol(value.c_str(), nullptr, 10);
        // A stored rating outside 1 to 5 counts as empty and is filled even with setting 2. With
        // that setting a stored 3 stays, while with another setting a new 5 replaces it.
        if (rating >= 0 && rating <= 5 && (r->Rating < 1 || r->Rating > 5 || confirm != 2)) r->Rating = SInt32(rating);
        return;
    }
    if (field == 21) {
        // Str31 holds at most 31 characters, so a longer label is cut before it is stored.
        if (r->Label.length() == 0 || confirm != 2) r->Label = Str31(value.substr(0, 31));
        return;
    }
    if (Ptr* p = TextField(*r, field)) {
        if (Replaces(*p, value, field, confirm, kind)) pv::iptc::Textsetzen(*p, value);
    }
}

// Brings a list from XMP into the record. Setting 1 empties the record's list first; with other
// settings the items are merged and nothing held is lost, also with setting 2.
void SetList(Handle& iptc, int field, const std::vector<std::string>& items, SInt32 confirm) {
    if (items.empty()) return;
    if (!iptc && !Initiptchdl(iptc)) return;
    Iptcrec* r = Iptcrecholen(iptc);
    Handle* list = nullptr;
    SInt32* count = nullptr;
    if (!r || !ListField(*r, field, list, count)) return;
    if (confirm == 1) {
        // Each item is its own allocation whose pointer is stored inside the list's block, so the
        // items go first and the block after them. With a count of 0 the body does not run, and a
        // null list is not dereferenced.
        for (SInt32 i = *count; i-- > 0;)
            if (Ptr item = reinterpret_cast<Ptr*>(**list)[i]) DisposePtr(item);
        if (*list) DisposeHandle(*list);
        *list = nullptr;
        *count = 0;
    }
    // The items are merged: those the list does not hold yet are added. The
    // items held are looked up in a set, so that a packet with thousands of
    // keywords costs no more than the keywords themselves.
    std::unordered_set<std::string> held;
    for (SInt32 i = 0; i < *count; ++i) held.insert(pv::iptc::Listitem(*list, *count, i));
    // insert reports whether the text was new, which also removes duplicates inside the incoming
    // list. With a and b held, the items b, c, c add c once.
    for (const std::string& item : items)
        if (held.insert(item).second) pv::iptc::Listeanhaengen(*list, *count, item);
}

// ---- EXIF <-> XMP

enum class Kind { text, integer, rational, srational, date };

// One pairing of an Exif tag with an XMP property. The kind selects the conversion in both
// directions, so it has to fit the tag's type in the Exif record.
struct Row {
    UInt16 tag;
    UInt16 ifd;
    Kind kind;
    const char* property;
};

// XMPFromEXIF and XMPToEXIF both walk this table, so a new row takes effect in both directions at
// once. The prefix of the property must be one that XMPNamespaceOf knows.
constexpr Row kRows[] = {
    {271, kExifIfd0, Kind::text, "tiff:Make"},
    {272, kExifIfd0, Kind::text, "tiff:Model"},
    {274, kExifIfd0, Kind::integer, "tiff:Orientation"},
    {282, kExifIfd0, Kind::rational, "tiff:XResolution"},
    {283, kExifIfd0, Kind::rational, "tiff:YResolution"},
    {296, kExifIfd0, Kind::integer, "tiff:ResolutionUnit"},
    {531, kExifIfd0, Kind::integer, "tiff:YCbCrPositioning"},
    {33434, kExifIfdExif, Kind::rational, "exif:ExposureTime"},
    {33437, kExifIfdExif, Kind::rational, "exif:FNumber"},
    {34850, kExifIfdExif, Kind::integer, "exif:ExposureProgram"},
    {36867, kExifIfdExif, Kind::date, "exif:DateTimeOriginal"},
    {36868, kExifIfdExif, Kind::date, "exif:DateTimeDigitized"},
    {37379, kExifIfdExif, Kind::srational, "exif:BrightnessValue"},
    {37380, kExifIfdExif, Kind::srational, "exif:ExposureBiasValue"},
    {37381, kExifIfdExif, Kind::rational, "exif:MaxApertureValue"},
    {37383, kExifIfdExif, Kind::integer, "exif:MeteringMode"},
    {37384, kExifIfdExif, Kind::integer, "exif:LightSource"},
    {37386, kExifIfdExif, Kind::rational, "exif:FocalLength"},
    {40961, kExifIfdExif, Kind::integer, "exif:ColorSpace"},
    {40962, kExifIfdExif, Kind::integer, "exif:PixelXDimension"},
    {40963, kExifIfdExif, Kind::integer, "exif:PixelYDimension"},
    {41985, kExifIfdExif, Kind::integer, "exif:CustomRendered"},
    {41986, kExifIfdExif, Kind::integer, "exif:ExposureMode"},
    {41987, kExifIfdExif, Kind::integer, "exif:WhiteBalance"},
    {41988, kExifIfdExif, Kind::rational, "exif:DigitalZoomRatio"},
    {41989, kExifIfdExif, Kind::integer, "exif:FocalLengthIn35mmFilm"},
    {41990, kExifIfdExif, Kind::integer, "exif:SceneCaptureType"},
    {41992, kExifIfdExif, Kind::integer, "exif:Contrast"},
    {41993, kExifIfdExif, Kind::integer, "exif:Saturation"},
    {41994, kExifIfdExif, Kind::integer, "exif:Sharpness"},
};

// Takes the part before the colon and looks up its namespace: "tiff:Make" gives the one for tiff.
// An unknown prefix gives null.
const char* NsOfProperty(const char* property) {
    std::string prefix(property, std::strcspn(property, ":"));
    return XMPNamespaceOf(prefix.c_str());
}

// The tag's text (up to its first zero), false when absent or not text.
bool ExifText(ExifInfo* info, UInt16 ifd, UInt16 tag, std::string& out) {
    UInt32 length = 0;
    UInt8* data = nullptr;
    UInt16 type = 0;
    if (!ExifFindTag(info, ifd, tag, length, data, type)) return false;
    out.clear();
    if (data) {
        // The text ends at the first zero or at the stated length, whichever comes first, so data
        // without a closing zero is not read past its end.
        for (UInt32 i = 0; i < length && data[i]; ++i) out += char(data[i]);
    } else if (type == kExifTypeAscii) {
        // Short texts stand in the value field itself, in their byte order.
        for (SInt32 i = 0; i < info->tagCount; ++i) {
            const ExifTagEntry& e = info->tags[i];
            if (e.ifd != ifd || e.tag != tag) continue;
            char bytes[4];
            std::memcpy(bytes, &e.value, 4);
            // The value field has room for four characters, so the loop stops after four, at the
            // tag's count or at a zero.
            for (UInt32 k = 0; k < 4 && k < e.count && bytes[k]; ++k) out += bytes[k];
            break;
        }
    }
    // A tag that is present but has no readable text also ends here, with an empty string. The
    // callers therefore test for empty text besides the result.
    return true;
}

// "YYYY-MM-DDTHH:MM:SS..." (any shorter XMP date form) as EXIF's
// "YYYY:MM:DD HH:MM:SS"; empty when the text is no date.
std::string XmpDateToExif(const std::string& text) {
    // Parts that the text does not give keep this zero: "2021-05-09T08:30" becomes "2021:05:09
    // 08:30:00".
    int part[6] = {0, 0, 0, 0, 0, 0};
    const char* p = text.c_str();
    const int widths[6] = {4, 2, 2, 2, 2, 2};
    int got = 0;
    for (int k = 0; k < 6; ++k) {
        int v = 0, n = 0;
        while (n < widths[k] && *p >= '0' && *p <= '9') v = v * 10 + (*p++ - '0'), ++n;
        // A part needs its full number of digits; a shorter one ends the reading and is not
        // counted.
        if (n != widths[k]) break;
        part[k] = v;
        ++got;
        if (*p == '-' || *p == 'T' || *p == ':' || *p == ' ')
            ++p;
        else
            break;
    }
    // Year, month and day are the least an Exif date needs. "2021-05" gives two parts and
    // therefore an empty result, and the caller then adds no tag.
    if (got < 3) return {};
    char out[32];
    std::snprintf(out, sizeof out, "%04d:%02d:%02d %02d:%02d:%02d", part[0], part[1], part[2], part[3], part[4],
                  part[5]);
    return out;
}

// Splits "28/10" into 28 and 10, while a bare "5" becomes 5 over 1. A text without leading digits,
// or with nothing usable after the slash, gives false. The denominator may come back as zero or
// negative, so each caller checks the range its tag type allows.
bool ParseRational(const std::string& text, long long& num, long long& den) {
    char* end = nullptr;
    num = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str()) return false;
    den = 1;
    if (*end == '/') {
        const char* d = end + 1;
        den = std::strtoll(d, &end, 10);
        if (end == d) return false;
    }
    return true;
}

// "DDD,MM,SSk" or "DDD,MM.mmk" as degrees, minutes, seconds and the letter.
bool ParseCoordinate(const std::string& text, double& deg, double& min, double& sec, char& ref) {
    if (text.size() < 2) return false;
    ref = text.back();
    if (ref != 'N' && ref != 'S' && ref != 'E' && ref != 'W') return false;
    const std::string body = text.substr(0, text.size() - 1);
    deg = min = sec = 0;
    // The number of values read tells the two forms apart: three for degrees, minutes and seconds,
    // two when the minutes carry a fraction.
    const int n = std::sscanf(body.c_str(), "%lf,%lf,%lf", &deg, &min, &sec);
    if (n < 2) return false;
    if (n == 2) {
        // The fraction of the minutes becomes seconds: "48,8.25N" gives 48 degrees, 8 minutes and
        // 0.25 * 60 = 15 seconds, the same as "48,8,15N".
        const double whole = double(long(min));
        sec = (min - whole) * 60.0;
        min = whole;
    }
    // The ranges matter to AddGps, which converts the three numbers to unsigned integers; a
    // negative value must not get that far.
    return deg >= 0 && deg <= 180 && min >= 0 && min < 60 && sec >= 0 && sec < 60;
}

// Adds one coordinate to the Exif record, creating the record if needed. Each tag is tested on its
// own, so a tag that the camera wrote stays as it is.
void AddGps(ExifInfo*& exif, UInt16 refTag, UInt16 valueTag, double deg, double min, double sec, char ref,
            bool latitude) {
    if (!exif) ExifAllocInfo(exif);
    if (!exif) return;
    // The entries the two coordinates share are written with the latitude, which XMPToEXIF handles
    // first.
    if (latitude) {
        if (!ExifHasTag(exif, kExifIfd0, 34853)) ExifAppendTag(exif, kExifIfd0, 34853, kExifTypeLong, 0, 1);
        if (!ExifHasTag(exif, kExifIfdGps, 0)) {
            const UInt8 version[4] = {2, 2, 0, 0};
            ExifSetTagBytes(exif, kExifIfdGps, 0, kExifTypeByte, version, 4);
        }
    }
    if (!ExifHasTag(exif, kExifIfdGps, refTag)) {
        const char letter[2] = {ref, 0};
        ExifSetTagBytes(exif, kExifIfdGps, refTag, kExifTypeAscii, letter, 2);
    }
    // The seconds are kept in hundredths, the rest being cut off: 15.257 is stored as 1525/100.
    if (!ExifHasTag(exif, kExifIfdGps, valueTag))
        ExifSetRational3(exif, kExifIfdGps, valueTag, UInt32(deg), 1, UInt32(min), 1, UInt32(sec * 100.0), 100);
}

// The result is the position in the list plus one, so Gray is 1 and Red is 6, and 0 stays free for
// names not in the list. The comparison is exact, including upper and lower case. Reordering the
// names would change the label numbers.
UInt32 LabelOfName(const std::string& name) {
    static const char* const kNames[] = {"Gray", "Green", "Purple", "Blue", "Yellow", "Red", "Orange"};
    for (UInt32 i = 0; i < 7; ++i)
        if (name == kNames[i]) return i + 1;
    return 0;
}

}  // namespace

// The one place where a prefix is turned into its namespace; the mapping tables depend on it.
// Prefixes are case-sensitive, and null or an unknown one gives null.
const char* XMPNamespaceOf(const char* prefix) {
    if (!prefix) return nullptr;
    const std::string p(prefix);
    if (p == "tiff") return kNsTiff;
    if (p == "exif") return kNsExif;
    if (p == "dc") return kNsDc;
    if (p == "photoshop") return kNsPhotoshop;
    // Both prefixes name the same namespace, so a property can be written with either.
    if (p == "xmp" || p == "xap") return kNsXap;
    if (p == "xmpRights") return kNsXapRights;
    if (p == "Iptc4xmpCore") return kNsIptcCore;
    if (p == "mediapro") return kNsMediaPro;
    if (p == "pdf") return kNsPdf;
    return nullptr;
}

// Parses a packet into a new object, which the caller must release with XMPDispose. Null stands
// for missing data, a toolkit that is not ready or a packet that cannot be parsed; the last case
// is logged.
void* XMPInit(const void* data, SInt32 length) {
    if (!data || length <= 0) return nullptr;
    Toolkit t;
    if (!t.Ready()) return nullptr;
    XmpPtr x = xmp_new(static_cast<const char*>(data), std::size_t(length));
    if (!x) LogError("XMPInit");
    return x;
}

void* XMPInitEmpty() {
    Toolkit t;
    if (!t.Ready()) return nullptr;
    XmpPtr x = xmp_new_empty();
    if (!x) LogError("XMPInitEmpty");
    return x;
}

// Sets the caller's pointer to null after freeing, so a second call does nothing.
void XMPDispose(void*& xmp) {
    if (!xmp) return;
    Toolkit t;
    xmp_free(Obj(xmp));
    xmp = nullptr;
}

// Sets a plain value and overwrites one that is there. The name may carry its prefix, which is
// stripped; the namespace argument alone decides the schema, so the two have to agree.
void XMPSetValAsCString(void* xmp, const char* ns, const char* name, const char* value) {
    if (!xmp || !ns || !name || !value) return;
    Toolkit t;
    if (!xmp_set_property(Obj(xmp), ns, Local(name), value, 0)) LogError("XMPSetValAsCString");
}

void XMPDeleteVal(void* xmp, const char* ns, const char* name) {
    if (!xmp || !ns || !name) return;
    Toolkit t;
    xmp_delete_property(Obj(xmp), ns, Local(name));
}

bool XMPGetValAsCString(void* xmp, const char* ns, const char* name, char* buffer, std::size_t size) {
    // The buffer is emptied before anything can fail, so a caller that ignores the result still
    // finds a terminated string.
    if (buffer && size) buffer[0] = 0;
    if (!xmp || !ns || !name || !buffer || size == 0) return false;
    Toolkit t;
    std::string value;
    if (!GetSimple(Obj(xmp), ns, name, value)) return false;
    // One byte is kept for the closing zero: with a size of 8, a value of 12 bytes is cut to 7.
    // The result is still true, so the cut does not show in it.
    const std::size_t n = std::min(value.size(), size - 1);
    std::memcpy(buffer, value.data(), n);
    buffer[n] = 0;
    return true;
}

// Rewrites "YYYY:MM:DD HH:MM:SS" in place into the XMP form. The buffer needs 26 bytes: 19 for the
// date, 6 for the zone and the closing zero. A text that is not 19 characters long is left
// untouched.
void ExifDateToXMPDate(char* text, std::size_t size, SInt32 offset) {
    if (!text || size < 26 || strnlen(text, size) != 19) return;
    text[4] = '-';
    text[7] = '-';
    text[10] = 'T';
    // An offset of 0 adds no zone at all, so the time then stands without one.
    if (offset == 0) return;
    const char sign = offset < 0 ? '-' : '+';
    // Widening before the negation keeps the smallest SInt32 from overflowing.
    const long long a = offset < 0 ? -static_cast<long long>(offset) : offset;
    // The offset is in seconds: 19800 gives "+05:30" and -12600 gives "-03:30". The remainders
    // hold both numbers to two digits, so the zone fits the six bytes reserved for it.
    std::snprintf(text + 19, size - 19, "%c%02lld:%02lld", sign, (a / 3600) % 100, (a / 60) % 60);
}

// Copies the tags listed in kRows into the object and creates the object if there is none. A
// property whose tag is present is overwritten; one whose tag is missing keeps its value, because
// continue inside the switch goes on to the next row and skips the set call at the end.
void XMPFromEXIF(void*& xmp, ExifInfo* exif, SInt32 zeitzone) {
    if (!exif) return;
    Toolkit t;
    if (!xmp) xmp = XMPInitEmpty();
    if (!xmp) return;
    for (const Row& row : kRows) {
        const char* ns = NsOfProperty(row.property);
        char value[64] = {};
        std::string text;
        switch (row.kind) {
            case Kind::text:
                if (!ExifText(exif, row.ifd, row.tag, text) || text.empty()) continue;
                break;
            case Kind::date: {
                if (!ExifText(exif, row.ifd, row.tag, text) || text.empty()) continue;
                char date[32] = {};
                // Cutting to 19 characters gives ExifDateToXMPDate the exact length it asks for,
                // and the 32-byte array meets its size condition. A shorter text passes through
                // unconverted.
                std::snprintf(date, sizeof date, "%.19s", text.c_str());
                ExifDateToXMPDate(date, sizeof date, zeitzone);
                text = date;
                break;
            }
            case Kind::integer: {
                UInt32 v = 0;
                if (!ExifGetTagLong(exif, row.ifd, row.tag, v)) continue;
                std::snprintf(value, sizeof value, "%" PRIu32, v);
                text = value;
                break;
            }
            case Kind::rational:
            case Kind::srational: {
                if (!ExifHasTag(exif, row.ifd, row.tag)) continue;
                UInt32 n = 0, d = 0;
                ExifGetRational(exif, row.ifd, row.tag, n, d);
                // ExifGetRational delivers both halves unsigned. For a signed tag the cast brings
                // the sign back: 0xFFFFFFFF over 3 is written as "-1/3".
                if (row.kind == Kind::srational)
                    std::snprintf(value, sizeof value, "%" PRId32 "/%" PRId32, SInt32(n), SInt32(d));
                else
                    std::snprintf(value, sizeof value, "%" PRIu32 "/%" PRIu32, n, d);
                text = value;
                break;
            }
        }
        XMPSetValAsCString(xmp, ns, row.property, text.c_str());
    }
}

// The reverse of XMPFromEXIF, but it fills gaps and does not overwrite. The record is allocated
// when the first usable value turns up, so an object without any leaves a null record null.
void XMPToEXIF(void* xmp, ExifInfo*& exif) {
    if (!xmp) return;
    Toolkit t;
    for (const Row& row : kRows) {
        std::string text;
        if (!GetSimple(Obj(xmp), NsOfProperty(row.property), row.property, text) || text.empty()) continue;
        // What the record already holds stays: the XMP copy never duplicates it.
        if (exif && ExifHasTag(exif, row.ifd, row.tag)) continue;
        long long num = 0, den = 1;
        switch (row.kind) {
            case Kind::text:
                if (!exif) ExifAllocInfo(exif);
                ExifAppendStringTag(exif, row.ifd, row.tag, text.c_str());
                break;
            case Kind::date: {
                const std::string date = XmpDateToExif(text);
                if (date.empty()) break;
                if (!exif) ExifAllocInfo(exif);
                ExifAppendStringTag(exif, row.ifd, row.tag, date.c_str());
                break;
            }
            case Kind::integer: {
                char* end = nullptr;
                const long long v = std::strtoll(text.c_str(), &end, 10);
                // Text without digits and numbers outside the unsigned 32-bit range are dropped.
                // The break leaves the switch and the loop goes on with the next row.
                if (end == text.c_str() || v < 0 || v > 0xFFFFFFFFLL) break;
                if (!exif) ExifAllocInfo(exif);
                // The smallest fitting type is chosen: 65535 is stored as a short, 70000 as a
                // long.
                if (v <= 0xFFFF)
                    ExifAppendTag(exif, row.ifd, row.tag, kExifTypeShort, UInt32(v), 1);
                else
                    ExifAppendTag(exif, row.ifd, row.tag, kExifTypeLong, UInt32(v), 1);
                break;
            }
            case Kind::rational:
                // Both halves of this type are unsigned in Exif and a zero denominator has no
                // value, so such input is dropped before the casts could change it.
                if (!ParseRational(text, num, den) || num < 0 || den <= 0 || num > 0xFFFFFFFFLL || den > 0xFFFFFFFFLL)
                    break;
                if (!exif) ExifAllocInfo(exif);
                ExifSetRational(exif, row.ifd, row.tag, UInt32(num), UInt32(den));
                break;
            case Kind::srational:
                // Signed values may have a negative denominator; a zero one is refused, as is
                // anything the 32-bit casts below could not hold.
                if (!ParseRational(text, num, den) || den == 0 || num < INT32_MIN || num > INT32_MAX ||
                    den < INT32_MIN || den > INT32_MAX)
                    break;
                if (!exif) ExifAllocInfo(exif);
                ExifAppendSRationalTag(exif, row.ifd, row.tag, SInt32(num), SInt32(den));
                break;
        }
    }
    double deg = 0, min = 0, sec = 0;
    char ref = 0;
    std::string text;
    // The letter has to fit the axis: a latitude ending in E or W is ignored. The checks run left
    // to right, so the numbers and the letter are used only after a successful parse.
    if (GetSimple(Obj(xmp), kNsExif, "exif:GPSLatitude", text) && ParseCoordinate(text, deg, min, sec, ref) &&
        (ref == 'N' || ref == 'S'))
        AddGps(exif, 1, 2, deg, min, sec, ref, true);
    if (GetSimple(Obj(xmp), kNsExif, "exif:GPSLongitude", text) && ParseCoordinate(text, deg, min, sec, ref) &&
        (ref == 'E' || ref == 'W'))
        AddGps(exif, 3, 4, deg, min, sec, ref, false);
}

namespace {

// The XMP properties read into IPTC fields (XMPToIPTC), by field number.
struct XmpIptcSimple {
    const char* property;
    int field;
    // Set for properties stored as language alternatives; these go through GetLocalized, the
    // others through GetSimple.
    bool localized;
};
// The order of rows matters where two properties feed one field, as dc:description and
// photoshop:Caption do for field 0 and the two Location rows for field 25. With setting 2 the
// first filled one stays, because the field is no longer empty for the next; with setting 1 the
// last one wins. XMPDeleteClearedIPTC walks the same table.
constexpr XmpIptcSimple kXmpIptcSimple[] = {
    {"dc:description", 0, true},
    {"photoshop:Caption", 0, false},
    {"photoshop:CaptionWriter", 1, false},
    {"photoshop:Headline", 2, false},
    {"photoshop:Instructions", 3, false},
    {"xmp:Rating", 20, false},
    {"xmp:Label", 21, false},
    {"photoshop:AuthorsPosition", 5, false},
    {"photoshop:Credit", 6, false},
    {"photoshop:Source", 7, false},
    {"dc:title", 8, true},
    {"photoshop:DateCreated", 9, false},
    {"photoshop:City", 10, false},
    {"photoshop:State", 11, false},
    {"photoshop:Country", 12, false},
    {"photoshop:TransmissionReference", 13, false},
    {"photoshop:Category", 14, false},
    {"photoshop:Urgency", 16, false},
    {"dc:rights", 18, true},
    {"xmpRights:WebStatement", 19, false},
    {"mediapro:Event", 22, false},
    {"mediapro:Status", 24, false},
    {"mediapro:Location", 25, false},
    {"Iptc4xmpCore:Location", 25, false},
};
struct XmpIptcList {
    const char* property;
    int field;
};
// Array properties that are read as whole lists. The field numbers have to be ones that ListField
// knows, otherwise SetList returns without storing anything.
constexpr XmpIptcList kXmpIptcLists[] = {
    {"photoshop:SupplementalCategories", 15}, {"dc:subject", 17}, {"mediapro:People", 23}};

}  // namespace

void XMPToIPTC(void*& xmp, Handle& iptc, SInt32 confirmSetting, SInt32 kind) {
    XMPToIPTC(xmp, iptc, confirmSetting, kind, nullptr);
}

// Reads the tables' properties into the IPTC record, then the lists and last the by-line. The
// confirm setting is passed down to SetField and SetList, which create the record if there is none
// yet. The object itself is not changed.
void XMPToIPTC(void*& xmp, Handle& iptc, SInt32 confirmSetting, SInt32 kind, const ExifFilledFields* exifFilled) {
    if (!xmp) return;
    Toolkit t;
    XmpPtr x = Obj(xmp);
    // A field that the EXIF texts filled during this open counts as empty:
    // the first XMP value for it replaces the camera's text without asking.
    ExifFilledFields fromExif = exifFilled ? *exifFilled : ExifFilledFields();
    // Works out the setting for one value. It returns 1 if the field's present text came from Exif
    // and removes that mark from the local copy, so a second XMP property for the same field meets
    // the normal setting. The caller's own list is not altered.
    const auto confirmFor = [&](int field, const std::string& value) -> SInt32 {
        // An empty value must not use up the mark, since SetField ignores it and the next property
        // for the field may have a real text.
        if (value.empty() || fromExif.texts.empty()) return confirmSetting;
        Iptcrec* r = Iptcrecholen(iptc);
        Ptr* p = r ? TextField(*r, field) : nullptr;
        if (!p) return confirmSetting;
        for (auto it = fromExif.texts.begin(); it != fromExif.texts.end(); ++it) {
            // The marks are pointers to members of the record; applied to this record they give an
            // address to compare with the one TextField returned.
            if (&(r->**it) != p) continue;
            fromExif.texts.erase(it);
            return 1;
        }
        return confirmSetting;
    };
    for (const XmpIptcSimple& s : kXmpIptcSimple) {
        std::string value;
        const char* ns = NsOfProperty(s.property);
        const bool found = s.localized ? GetLocalized(x, ns, s.property, value) : GetSimple(x, ns, s.property, value);
        if (found) SetField(iptc, s.field, value, confirmFor(s.field, value), kind);
    }
    for (const XmpIptcList& l : kXmpIptcLists) {
        const std::vector<std::string> items = GetArray(x, NsOfProperty(l.property), l.property);
        SInt32 confirm = confirmSetting;
        // Keywords that came from Exif are replaced as a whole, but only if the packet has some of
        // its own; otherwise they stay.
        if (l.field == 17 && fromExif.keywords && !items.empty()) confirm = 1;
        SetList(iptc, l.field, items, confirm);
    }
    // The creators joined as one by-line.
    std::string byline;
    // Two creators A and B become "A; B". Without creators the text stays empty and SetField
    // leaves the by-line alone.
    for (const std::string& c : GetArray(x, kNsDc, "dc:creator")) byline += (byline.empty() ? "" : "; ") + c;
    SetField(iptc, 4, byline, confirmFor(4, byline), kind);
}

// Merges the IPTC record into the object and renews the packet handle from it. The steps run in a
// fixed order: Exif and TIFF properties are dropped on request, the record's fields are written,
// and only then is the object tested for content and serialised.
void IPTCToXMP(void*& xmp, Handle iptc, Handle& paket, const Str255&, SInt32, SInt32, SInt32 dropExifTiff) {
    Iptcrec* r = Iptcrecholen(iptc);
    // Without a record and without an object there is nothing to write.
    if (!r && !xmp) return;
    Toolkit t;
    if (!xmp) xmp = XMPInitEmpty();
    if (!xmp) return;
    XmpPtr x = Obj(xmp);
    if (dropExifTiff) {
        for (const char* ns : {kNsExif, kNsTiff}) {
            std::vector<std::string> names;
            // The names are gathered first and deleted after the iterator is freed, because
            // deleting a property changes the tree that the iterator is walking.
            if (XmpIteratorPtr it = xmp_iterator_new(x, ns, nullptr, XMP_ITER_JUSTCHILDREN)) {
                XmpText schema, path, value;
                uint32_t options = 0;
                while (xmp_iterator_next(it, schema.get(), path.get(), value.get(), &options)) {
                    if (!path.str().empty()) names.push_back(path.str());
                    // Deleting a struct or array takes its content along, so the iterator does not
                    // have to descend into it.
                    if (options & (XMP_PROP_VALUE_IS_STRUCT | XMP_PROP_VALUE_IS_ARRAY))
                        xmp_iterator_skip(it, XMP_ITER_SKIPSUBTREE);
                }
                xmp_iterator_free(it);
            }
            for (const std::string& n : names) xmp_delete_property(x, ns, Local(n.c_str()));
        }
    }
    if (r) {
        // The record is merged into the object: a filled field replaces its
        // property, an empty one leaves what the packet holds (a file whose
        // metadata lives only in XMP keeps it when an empty record is
        // written back).
        const std::string caption = GetField(*r, 0);
        // The caption goes to both properties that XMPToIPTC reads for field 0. Updating just one
        // would leave an old text in the other.
        if (!caption.empty()) {
            xmp_set_localized_text(x, kNsDc, "description", "x-default", "x-default", caption.c_str(), 0);
            xmp_set_property(x, kNsPhotoshop, "Caption", caption.c_str(), 0);
        }
        // Plain properties that take the text from GetField unchanged. The date already has its
        // hyphens there, and a rating or urgency out of range arrives as an empty string and is
        // skipped.
        static constexpr std::pair<const char*, int> kSimple[] = {{"photoshop:CaptionWriter", 1},
                                                                  {"photoshop:Headline", 2},
                                                                  {"photoshop:Instructions", 3},
                                                                  {"photoshop:AuthorsPosition", 5},
                                                                  {"photoshop:Credit", 6},
                                                                  {"photoshop:Source", 7},
                                                                  {"photoshop:DateCreated", 9},
                                                                  {"photoshop:City", 10},
                                                                  {"photoshop:State", 11},
                                                                  {"photoshop:Country", 12},
                                                                  {"photoshop:TransmissionReference", 13},
                                                                  {"photoshop:Category", 14},
                                                                  {"photoshop:Urgency", 16},
                                                                  {"xmpRights:WebStatement", 19},
                                                                  {"xmp:Rating", 20},
                                                                  {"xmp:Label", 21},
                                                                  {"mediapro:Event", 22},
                                                                  {"mediapro:Status", 24},
                                                                  {"mediapro:Location", 25},
                                                                  {"Iptc4xmpCore:Location", 25}};
        for (const auto& [property, field] : kSimple) {
            const std::string v = GetField(*r, field);
            if (!v.empty()) xmp_set_property(x, NsOfProperty(property), Local(property), v.c_str(), 0);
        }
        for (const auto& [property, field] : {std::pair<const char*, int>{"dc:title", 8}, {"dc:rights", 18}}) {
            const std::string v = GetField(*r, field);
            if (v.empty()) continue;
            // Deleting first removes the other language versions too, which would otherwise keep
            // the old text next to the new default.
            xmp_delete_property(x, NsOfProperty(property), Local(property));
            xmp_set_localized_text(x, NsOfProperty(property), Local(property), "x-default", "x-default", v.c_str(), 0);
        }
        static constexpr std::pair<const char*, int> kLists[] = {
            {"photoshop:SupplementalCategories", 15}, {"dc:subject", 17}, {"mediapro:People", 23}};
        for (const auto& [property, field] : kLists) {
            const char* ns = NsOfProperty(property);
            Handle* list = nullptr;
            SInt32* count = nullptr;
            // The result needs no test, because the three field numbers in the table are exactly
            // the ones ListField accepts.
            ListField(*r, field, list, count);
            if (*count <= 0) continue;
            // The items below are appended, so without this step a second save would add the same
            // list again. An empty record list does not get here and leaves the packet's list in
            // place.
            xmp_delete_property(x, ns, Local(property));
            // The list's own items: an item may hold a comma or a semicolon.
            for (SInt32 i = 0; i < *count; ++i) {
                std::string item = pv::iptc::Listitem(*list, *count, i);
                // Leading blanks are removed from categories and keywords, " Sky" becoming "Sky";
                // items of field 23 are taken as they are.
                if (field != 23)
                    while (!item.empty() && item.front() == ' ') item.erase(0, 1);
                // The option tells the toolkit to create the array, as an ordered one, when the
                // first item finds none. A failed item is logged and the loop goes on with the
                // next.
                if (!xmp_append_array_item(x, ns, Local(property), XMP_PROP_ARRAY_IS_ORDERED, item.c_str(), 0))
                    LogError("UpdateXMP");
            }
        }
    }
    // An object without a single property gives no packet: a file without
    // metadata gets no empty, padded XMP block.
    bool leer = true;
    if (XmpIteratorPtr it = xmp_iterator_new(x, nullptr, nullptr, XMP_ITER_PROPERTIES)) {
        XmpText schema, path, value;
        uint32_t options = 0;
        // The iterator also visits schema nodes, which have an empty path; a path with text proves
        // a real property and ends the search.
        while (leer && xmp_iterator_next(it, schema.get(), path.get(), value.get(), &options))
            leer = path.str().empty();
        xmp_iterator_free(it);
    }
    // The old packet is released and its handle set to null, so the caller sees that there is
    // nothing to store.
    if (leer) {
        if (paket) DisposeHandle(paket);
        paket = nullptr;
        return;
    }
    // The new packet is made before the old one is released; if serialising fails, the caller
    // keeps a valid handle with the earlier content.
    if (Handle h = PacketHandle(x)) {
        if (paket) DisposeHandle(paket);
        paket = h;
    } else {
        LogError("UpdateXMP");
    }
}

// Removes properties whose IPTC field was filled before an edit and is empty after it. IPTCToXMP
// cannot do this, since it leaves the property of an empty field alone. Only the object changes
// here, so call it before the packet is serialised. A null handle for the later state counts as a
// record with all fields empty.
void XMPDeleteClearedIPTC(void* xmp, Handle vorher, Handle nachher) {
    Iptcrec* alt = vorher ? Iptcrecholen(vorher) : nullptr;
    if (!xmp || !alt) return;
    Iptcrec* neu = nachher ? Iptcrecholen(nachher) : nullptr;
    Toolkit t;
    XmpPtr x = Obj(xmp);
    // For the list fields the counter decides, for the others the text from GetField, so "filled"
    // means the same here as when IPTCToXMP writes.
    auto gefuellt = [](Iptcrec* r, int field) {
        if (!r) return false;
        Handle* list = nullptr;
        SInt32* count = nullptr;
        if (ListField(*r, field, list, count)) return *count > 0;
        return !GetField(*r, field).empty();
    };
    auto loeschen = [&](const char* property, int field) {
        // Both conditions are needed: a property whose field was already empty before the edit
        // exists only in XMP and must survive.
        if (gefuellt(alt, field) && !gefuellt(neu, field)) xmp_delete_property(x, NsOfProperty(property), Local(property));
    };
    // Where two properties share a field, both rows match and both properties go. Otherwise the
    // cleared text would return from the remaining one at the next XMPToIPTC.
    for (const XmpIptcSimple& s : kXmpIptcSimple) loeschen(s.property, s.field);
    for (const XmpIptcList& l : kXmpIptcLists) loeschen(l.property, l.field);
    loeschen("dc:creator", 4);  // the by-line's source in XMPToIPTC
}

void ChangeXMPResolution(void* xmp, Handle& paket, SInt32 dpi) {
    if (!xmp) return;
    Toolkit t;
    XmpPtr x = Obj(xmp);
    // XMP stores the resolution as a fraction, so 300 becomes "300/1", a form that ParseRational
    // reads back as 300 over 1.
    const std::string r = std::to_string(dpi) + "/1";
    xmp_set_property(x, kNsTiff, "XResolution", r.c_str(), 0);
    xmp_set_property(x, kNsTiff, "YResolution", r.c_str(), 0);
    xmp_set_property(x, kNsTiff, "ResolutionUnit", "2", 0);
    // As in IPTCToXMP, the caller's packet is exchanged only after the new one exists.
    if (Handle h = PacketHandle(x)) {
        if (paket) DisposeHandle(paket);
        paket = h;
    } else {
        LogError("ChangeXMPResolution");
    }
}

// Reads the XMP out of a file; the caller owns the object and frees it with XMPDispose. Null
// covers an empty path, a file that cannot be opened and one from which no XMP is obtained.
void* XMPInitAtPath(const char* path) {
    if (!path || !*path) return nullptr;
    Toolkit t;
    if (!t.Ready()) return nullptr;
    XmpFilePtr f = xmp_files_open_new(path, XmpOpenFileOptions(XMP_OPEN_READ | XMP_OPEN_USESMARTHANDLER));
    // If no handler for the file's format opens it, the second attempt searches the file's bytes
    // for a packet.
    if (!f) f = xmp_files_open_new(path, XmpOpenFileOptions(XMP_OPEN_READ | XMP_OPEN_USEPACKETSCANNING));
    if (!f) return nullptr;
    // The object is separate from the open file, so it stays valid after the file is closed and
    // freed below.
    XmpPtr x = xmp_files_get_new_xmp(f);
    xmp_files_close(f, XMP_CLOSE_NOOPTION);
    xmp_files_free(f);
    return x;
}

SInt32 XMPSaveToFile(void* xmp, const char* path) {
    if (!xmp || !path || !*path) return 1;
    Toolkit t;
    if (!t.Ready()) return 1;
    // Opened for update, first with the format's handler and then by packet scanning, the same
    // order XMPInitAtPath uses for reading.
    XmpFilePtr f = xmp_files_open_new(path, XmpOpenFileOptions(XMP_OPEN_FORUPDATE | XMP_OPEN_USESMARTHANDLER));
    if (!f) f = xmp_files_open_new(path, XmpOpenFileOptions(XMP_OPEN_FORUPDATE | XMP_OPEN_USEPACKETSCANNING));
    if (!f) {
        LogError("XMPSaveToFile");
        return 1;
    }
    // The file is asked first whether it can take this object; with packet scanning, for instance,
    // the room of the existing packet sets the limit.
    if (xmp_files_can_put_xmp(f, Obj(xmp)) && !xmp_files_put_xmp(f, Obj(xmp))) LogError("XMPSaveToFile");
    // The toolkit carries out the update when the file is closed, so a write error can show up
    // here and is logged here as well. The safe update option writes to a temporary file before it
    // takes the original's place.
    if (!xmp_files_close(f, XMP_CLOSE_SAFEUPDATE)) LogError("XMPSaveToFile");
    xmp_files_free(f);
    return 1;
}

OSErr XMPWriteSidecar(const std::string& path, const void* packet, std::size_t length) {
    // A null packet is accepted together with length 0, which stands for an empty file; a null
    // packet with a length is refused.
    if (path.empty() || (!packet && length)) return paramErr;
    return pv::metadata::detail::Seitenwagenschreiben(path, packet, length);
}

// Reads rating and label straight from packet bytes with an object of its own, which is freed
// before returning. Both outputs start at 0 and stay so when the packet cannot be parsed or the
// value is absent, a rating outside 0 to 5 or a label name that LabelOfName does not list.
void XMPRatingAndLabelOfPacket(const void* data, std::size_t length, SInt32& rating, SInt32& label) {
    rating = label = 0;
    if (!data || length == 0) return;
    Toolkit t;
    if (!t.Ready()) return;
    XmpPtr x = xmp_new(static_cast<const char*>(data), length);
    if (!x) return;
    std::string text;
    if (GetSimple(x, kNsXap, "xmp:Rating", text)) {
        const long v = std::strtol(text.c_str(), nullptr, 10);
        if (v >= 0 && v <= 5) rating = SInt32(v);
    }
    if (GetSimple(x, kNsXap, "xmp:Label", text)) label = SInt32(LabelOfName(text));
    xmp_free(x);
}

// ---- XMP in JPEG files

namespace {

constexpr char kXmpBridgeApp1Id[] = "http://ns.adobe.com/xap/1.0/";          // with its zero: 29 bytes
constexpr char kXmpBridgeExtensionId[] = "http://ns.adobe.com/xmp/extension/";  // with its zero: 35 bytes
constexpr char kXmpBridgeNsNote[] = "http://ns.adobe.com/xmp/note/";
// Extension chunk payload: identifier, GUID, full length, offset, data.
constexpr std::size_t kXmpBridgeChunkHeader = sizeof kXmpBridgeExtensionId + 32 + 4 + 4;
// A JPEG segment's 16-bit length counts its own two bytes, which leaves 65533 for the payload. The
// header takes 35 + 32 + 4 + 4 = 75 of them, so a chunk carries up to 65458 bytes of data.
constexpr std::size_t kXmpBridgeChunkData = 65533 - kXmpBridgeChunkHeader;
// The wrapper is added by hand because XMPJpegSegments has the toolkit leave it out, and with it
// the padding that would take up room in the segment.
constexpr char kXmpBridgeWrapperBegin[] = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n";
constexpr char kXmpBridgeWrapperEnd[] = "\n<?xpacket end=\"w\"?>";

// The end of the tag that starts at `at` ('<'), quoted values skipped:
// the position after its '>', or npos.
std::size_t XmpBridgeTagEnd(const std::string& text, std::size_t at) {
    char quote = 0;
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        const char c = text[i];
        // Inside quotes only the same quote character counts, so the first > in a tag like <a
        // b="x>y"> does not end it.
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return std::string::npos;
}

// The end of the element that starts at `at` (after its end tag), or npos.
std::size_t XmpBridgeElementEnd(const std::string& text, std::size_t at) {
    int depth = 0;
    std::size_t pos = at;
    while (pos < text.size()) {
        pos = text.find('<', pos);
        if (pos == std::string::npos) return pos;
        const std::size_t end = XmpBridgeTagEnd(text, pos);
        if (end == std::string::npos) return end;
        // End tags lower the depth and start tags raise it, while self-closing tags, processing
        // instructions and declarations leave it alone. For <a><b/></a> the depth goes 1, 1, 0,
        // and the position after </a> is returned.
        if (text[pos + 1] == '/') --depth;
        else if (text[end - 2] != '/' && text[pos + 1] != '?' && text[pos + 1] != '!') ++depth;
        pos = end;
        // A self-closing element gets here with depth 0 at once and is complete by itself.
        if (depth == 0) return pos;
    }
    return std::string::npos;
}

// The toolkit's serialisation of one rdf:Description cut into the text up
// to the end of its start tag, its top-level properties (each with the
// white space before it) and the rest.
struct XmpBridgeRdf {
    std::string head;
    std::vector<std::string> properties;
    std::string tail;
};

// Cuts by scanning the text, which works because the input comes from the toolkit's own
// serialiser. Anything unexpected gives false, and XMPJpegSegments then falls back to moving the
// packet unchanged; the output may be partly filled in that case.
bool XmpBridgeCut(const std::string& text, XmpBridgeRdf& out) {
    const std::size_t start = text.find("<rdf:Description");
    if (start == std::string::npos) return false;
    std::size_t pos = XmpBridgeTagEnd(text, start);
    if (pos == std::string::npos) return false;
    // A description with attributes only closes itself. It is rewritten with a start and an end
    // tag, so that the note line can later stand between them.
    if (text[pos - 2] == '/') {
        out.head = text.substr(0, pos - 2) + ">";
        out.tail = "\n  </rdf:Description>" + text.substr(pos);
    } else {
        out.head = text.substr(0, pos);
        for (;;) {
            std::size_t element = pos;
            while (element < text.size() && std::isspace(static_cast<unsigned char>(text[element]))) ++element;
            if (element >= text.size()) return false;
            // 18 is the length of the end tag. The tail starts at pos and not at element, so the
            // white space before the end tag is kept.
            if (text.compare(element, 18, "</rdf:Description>") == 0) {
                out.tail = text.substr(pos);
                break;
            }
            if (text[element] != '<') return false;
            const std::size_t end = XmpBridgeElementEnd(text, element);
            if (end == std::string::npos) return false;
            // Each piece begins where the last one ended, so head, properties and tail put
            // together give the text back without gaps.
            out.properties.push_back(text.substr(pos, end - pos));
            pos = end;
        }
    }
    // The toolkit writes one description; anything else is not cut here.
    return out.tail.find("<rdf:Description") == std::string::npos;
}

// The name of a property element ("photoshop:History").
std::string XmpBridgePropertyName(const std::string& property) {
    const std::size_t lt = property.find('<');
    if (lt == std::string::npos) return {};
    std::size_t end = lt + 1;
    // The name ends at white space, > or /, so "\n   <xmp:Rating>5</xmp:Rating>" gives
    // "xmp:Rating".
    while (end < property.size() && !std::isspace(static_cast<unsigned char>(property[end])) &&
           property[end] != '>' && property[end] != '/')
        ++end;
    return property.substr(lt + 1, end - lt - 1);
}

std::string XmpBridgeSegment(const char* id, std::size_t idBytes, const std::string& data) {
    // The byte count is passed because the identifier's closing zero belongs to the segment;
    // building from the pointer alone would drop it.
    std::string s(id, idBytes);
    s += data;
    return s;
}

// Appends four bytes with the highest first, the byte order JPEG uses: 65458 becomes 00 00 FF B2.
void XmpBridgePut32(std::string& s, std::size_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s += char((v >> shift) & 0xFF);
}

// Puts the standard segment first and the extended part after it in chunks. The GUID has to be 32
// characters long, as the chunk header size counts on it.
std::vector<std::string> XmpBridgeWithExtension(const std::string& standard, const std::string& extended,
                                                const std::string& guid) {
    std::vector<std::string> segments{XmpBridgeSegment(kXmpBridgeApp1Id, sizeof kXmpBridgeApp1Id, standard)};
    // An extended part of 150000 bytes gives chunks at 0, 65458 and 130916, the last with 19084
    // bytes; append stops at the end of the text by itself.
    for (std::size_t offset = 0; offset < extended.size(); offset += kXmpBridgeChunkData) {
        std::string s(kXmpBridgeExtensionId, sizeof kXmpBridgeExtensionId);
        s += guid;
        // Each chunk repeats the GUID and the full length and adds its own offset, so a reader can
        // put the part together and tell when it is complete.
        XmpBridgePut32(s, extended.size());
        XmpBridgePut32(s, offset);
        s.append(extended, offset, kXmpBridgeChunkData);
        segments.push_back(std::move(s));
    }
    return segments;
}

// This note ties the two parts together: its GUID must equal the one in the chunk headers, or a
// reader cannot match them.
std::string XmpBridgeNoteLine(const std::string& guid) {
    return "\n   <xmpNote:HasExtendedXMP>" + guid + "</xmpNote:HasExtendedXMP>";
}

}  // namespace

// Turns a packet into the payloads of JPEG APP1 segments, identifier included but without marker
// and length bytes, to be written in the order returned. The steps go from least to most change:
// the packet as it is, then without padding, then split in two. No packet gives an empty vector.
std::vector<std::string> XMPJpegSegments(const void* packet, std::size_t length) {
    if (!packet || length == 0) return {};
    const std::string raw(static_cast<const char*>(packet), length);
    // A packet within the limit is passed on byte for byte and needs no toolkit.
    if (length <= kXmpStandardPacketLimit) return {XmpBridgeSegment(kXmpBridgeApp1Id, sizeof kXmpBridgeApp1Id, raw)};

    Toolkit t;
    // A toolkit that is not ready, an oversized length or a packet that cannot be parsed leaves x
    // null, which leads to the uncut fallback below.
    XmpPtr x = t.Ready() && length < 0x7FFFFFFF ? xmp_new(raw.data(), raw.size()) : nullptr;
    XmpBridgeRdf rdf;
    bool cut = false;
    if (x) {
        // A note from an earlier split names an extended part that no longer applies; left in, it
        // would stand beside the new GUID.
        xmp_delete_property(x, kXmpBridgeNsNote, "HasExtendedXMP");
        XmpText text;
        if (xmp_serialize(x, text.get(), XMP_SERIAL_OMITPACKETWRAPPER, 0)) cut = XmpBridgeCut(text.str(), rdf);
        xmp_free(x);
    }
    if (!cut) {
        // Not ours to rewrite: the packet as it is becomes the extended
        // part, announced by a standard packet of its own.
        const std::string guid = pv::foundation::Md5Hex(raw.data(), raw.size());
        const std::string standard =
            std::string(kXmpBridgeWrapperBegin) +
            "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
            "  <rdf:Description rdf:about=\"\" xmlns:xmpNote=\"" + kXmpBridgeNsNote + "\">" + XmpBridgeNoteLine(guid) +
            "\n  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>" + kXmpBridgeWrapperEnd;
        return XmpBridgeWithExtension(standard, raw, guid);
    }
    // Without the padding the packet may fit one segment after all.
    {
        std::string whole = kXmpBridgeWrapperBegin + rdf.head;
        for (const std::string& p : rdf.properties) whole += p;
        whole += rdf.tail + kXmpBridgeWrapperEnd;
        // Reached when padding or loose formatting made up the excess; one segment is then enough
        // and no note is needed.
        if (whole.size() <= kXmpStandardPacketLimit)
            return {XmpBridgeSegment(kXmpBridgeApp1Id, sizeof kXmpBridgeApp1Id, whole)};
    }
    // The standard packet declares the note's namespace.
    if (rdf.head.find("xmlns:xmpNote=") == std::string::npos)
        rdf.head.insert(rdf.head.size() - 1, std::string("\n    xmlns:xmpNote=\"") + kXmpBridgeNsNote + "\"");
    // What moves to the extended part: the history and the thumbnails
    // first, then the largest properties, until the standard packet fits.
    const std::size_t n = rdf.properties.size();
    // The indices are sorted, not the properties, so both parts can later be put together in the
    // packet's own order.
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    auto first = [&](std::size_t i) {
        const std::string name = XmpBridgePropertyName(rdf.properties[i]);
        return name == "photoshop:History" || name == "xmp:Thumbnails";
    };
    // Within each group the largest come first, so that few properties have to move. Equal sizes
    // keep their order, which makes the result the same from run to run.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (first(a) != first(b)) return first(a);
        return rdf.properties[a].size() > rdf.properties[b].size();
    });
    // The GUID is not known until the extended part exists, so 32 zeros hold its place; its length
    // is fixed. The two sizeof terms count a closing zero each, which puts the estimate two bytes
    // on the high side.
    std::size_t size = sizeof kXmpBridgeWrapperBegin + sizeof kXmpBridgeWrapperEnd + rdf.head.size() +
                       rdf.tail.size() + XmpBridgeNoteLine(std::string(32, '0')).size();
    for (const std::string& p : rdf.properties) size += p.size();
    std::vector<bool> moved(n, false);
    // Stops as soon as the rest fits. If the estimate is 20000 over the limit and the order starts
    // with 15000, 9000 and 400 bytes, the first two move and the third stays.
    for (std::size_t k = 0; k < n && size > kXmpStandardPacketLimit; ++k) {
        moved[order[k]] = true;
        size -= rdf.properties[order[k]].size();
    }
    // Both parts begin with the same head and end with the same tail, so each is a complete RDF
    // document with the namespaces its properties need.
    std::string extended = rdf.head, standard = rdf.head;
    for (std::size_t i = 0; i < n; ++i) (moved[i] ? extended : standard) += rdf.properties[i];
    extended += rdf.tail;
    // The hash covers exactly the bytes that go into the chunks, so the extended part must not
    // change after this line. It has no packet wrapper, unlike the standard part.
    const std::string guid = pv::foundation::Md5Hex(extended.data(), extended.size());
    standard = kXmpBridgeWrapperBegin + standard + XmpBridgeNoteLine(guid) + rdf.tail + kXmpBridgeWrapperEnd;
    return XmpBridgeWithExtension(standard, extended, guid);
}

// Undoes the split made by XMPJpegSegments: takes both parts and delivers one complete packet. On
// false the output string is untouched, so the caller can go on with the standard packet alone.
bool XMPJoinExtended(const void* standard, std::size_t standardLength, const void* extended,
                     std::size_t extendedLength, std::string& joined) {
    if (!standard || !extended || standardLength == 0 || extendedLength == 0 || standardLength >= 0x7FFFFFFF ||
        extendedLength >= 0x7FFFFFFF)
        return false;
    Toolkit t;
    if (!t.Ready()) return false;
    // Passing each part through the toolkit gives both the same layout and the usual rdf prefix,
    // which the text searches below depend on, and proves that each part can be parsed.
    auto serialised = [](const void* data, std::size_t length, std::string& out) {
        XmpPtr x = xmp_new(static_cast<const char*>(data), length);
        if (!x) return false;
        XmpText text;
        const bool ok = xmp_serialize(x, text.get(), XMP_SERIAL_OMITPACKETWRAPPER, 0);
        xmp_free(x);
        out = text.str();
        return ok;
    };
    std::string s, e;
    if (!serialised(standard, standardLength, s) || !serialised(extended, extendedLength, e)) {
        LogError("XMPJoinExtended");
        return false;
    }
    // The extension's descriptions go into the standard packet's RDF, where
    // the toolkit merges descriptions of the same resource.
    const std::size_t from = e.find("<rdf:Description");
    // The last end tag is searched for, so the cut takes in all descriptions of the extended part.
    const std::size_t to = e.rfind("</rdf:RDF>");
    const std::size_t at = s.rfind("</rdf:RDF>");
    if (from == std::string::npos || to == std::string::npos || to < from || at == std::string::npos) return false;
    // Placed just before the end tag, the copied descriptions become siblings of the standard
    // ones; parsing the result then combines them.
    s.insert(at, e.substr(from, to - from));
    XmpPtr x = xmp_new(s.data(), s.size());
    if (!x) {
        LogError("XMPJoinExtended");
        return false;
    }
    // The joined packet is whole again, so the reference to an extended part goes. If the packet
    // has to be split once more, XMPJpegSegments writes a new note.
    xmp_delete_property(x, kXmpBridgeNsNote, "HasExtendedXMP");
    XmpText text;
    // Serialised with default options, so unlike the two intermediate texts the result has its
    // packet wrapper.
    const bool ok = xmp_serialize(x, text.get(), 0, 0);
    xmp_free(x);
    if (!ok) return false;
    joined = text.str();
    return true;
}
