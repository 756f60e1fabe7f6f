#include "prefs/Prefs.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "records/Aktionen.h"
#include "bridges/PrvPrefs.h"
#include "bridges/PrvSystem.h"
#include "records/BrowserSettings.h"
#include "prefs/SaveCodes.h"
#include "foundation/UpperCalls.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/NewImage.h"
#include "foundation/Strings.h"
#include "records/KeywordStore.h"
#include "platform/corefoundation/CFPreferences.h"
#include "platform/prefs/KeyIndex.h"
#include "platform/prefs/PropertyList.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/TextUtils.h"
#include "prefs/FolderRecord.h"
#include "prefs/PageDefaults.h"
#include "prefs/ParameterrecImage.h"
#include "prefs/PrefsSecrets.h"
#include "prefs/SettingsRecords.h"
#include "records/PrintObjects.h"
#include "records/Globals.h"
#include "records/SlideshowSettings.h"

namespace pv::prefs {

// ---------------------------------------------------------------------------
// Conversions

double FixedToDouble(Fixed value) { return double(value) / 65536.0; }

Fixed DoubleToFixed(double value) {
    const double scaled = std::nearbyint(value * 65536.0);
    if (std::isnan(scaled)) return 0;
    if (scaled >= 2147483647.0) return 0x7FFFFFFF;
    if (scaled <= -2147483648.0) return SInt32(-0x7FFFFFFF - 1);
    return Fixed(scaled);
}

bool SystemUsesMetric() {
    // The measurement system of the user's locale: 1 metric, 2 US.
    locale_t loc = newlocale(LC_MEASUREMENT_MASK, "", static_cast<locale_t>(nullptr));
    if (!loc) return true;
    const char* m = nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, loc);
    const bool metric = !(m && m[0] == 2);
    freelocale(loc);
    return metric;
}

const KeyRow* FindKeyRow(std::string_view key) {
    // The defaults and every page look rows up by key, over a thousand
    // times at each start: a flat index made once (the first row of a key
    // wins, as in the table's order).
    static const std::span<const KeyRow> rows = KeyTable();
    static const std::vector<std::string_view> keys = [] {
        std::vector<std::string_view> k(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            k[i] = rows[i].key;
        return k;
    }();
    static const auto keyAt = [](std::uint32_t at) { return keys[at]; };
    static const KeyIndex index = [] {
        KeyIndex m;
        m.Reserve(rows.size(), keyAt);
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].key[0]) m.FindOrInsert(keys[i], std::uint32_t(i), keyAt);
        return m;
    }();
    const std::uint32_t at = index.Find(key, keyAt);
    return at == KeyIndex::kNone ? nullptr : &rows[at];
}

void SetFieldNumber(Parameterrec& rec, const KeyRow& row, double value) {
    void* f = FieldAddress(rec, row);
    const auto whole = SInt32(std::clamp(value, -2147483648.0, 2147483647.0));
    switch (row.kind) {
        case Fieldkind::Int32: *static_cast<SInt32*>(f) = whole; return;
        case Fieldkind::Flag: *static_cast<UInt8*>(f) = whole != 0 ? 1 : 0; return;
        case Fieldkind::Int16: *static_cast<SInt16*>(f) = SInt16(UInt16(UInt32(whole))); return;
        case Fieldkind::Character: *static_cast<UInt8*>(f) = UInt8(UInt32(whole)); return;
        case Fieldkind::Point: {
            auto* p = static_cast<Point*>(f);
            p->v = SInt16(UInt16(UInt32(whole)));
            p->h = SInt16(UInt16(UInt32(whole) >> 16));
            return;
        }
        case Fieldkind::Double: *static_cast<double*>(f) = value; return;
        case Fieldkind::Fixed: *static_cast<Fixed*>(f) = DoubleToFixed(value); return;
        case Fieldkind::Colour: {
            const auto rgb = UInt32(whole);
            Rgb8bitsetzen(*static_cast<RGBColor*>(f), UInt8(rgb >> 16), UInt8(rgb >> 8), UInt8(rgb));
            return;
        }
        case Fieldkind::Code: *static_cast<OSType*>(f) = UInt32(whole); return;
        case Fieldkind::Text:
        case Fieldkind::Bytes:
        case Fieldkind::Marker: return;
    }
}

namespace {

// ---------------------------------------------------------------------------
// Keys

Str255 KeyOf(const char* key) { return Str255(key); }

Str255 DataKey(const char* key, ConstStr255Param suffix) {
    Str255 k(key);
    k.append(PStringView(suffix));
    return k;
}

// "<base> <n>", made in place (four hundred of them at each load and save).
Str255 NumberKey(const char* base, SInt32 n) {
    Str255 key(base);
    char digits[16];
    digits[0] = ' ';
    const auto [end, ec] = std::to_chars(digits + 1, digits + sizeof digits, n);
    key.append(std::string_view(digits, ec == std::errc() ? std::size_t(end - digits) : 1));
    return key;
}

// True when the key holds a text (a number or data there counts as missing).
bool StoredText(ConstStr255Param key, CFStringRef appID) {
    if (!appID) return false;
    CFStringRef k = CFStringCreateWithPascalString(nullptr, key, kCFStringEncodingASCII);
    if (!k) return false;
    CFPropertyListRef v = CFPreferencesCopyAppValue(k, appID);
    CFRelease(k);
    const bool text = v && CFGetTypeID(v) == CFStringGetTypeID();
    if (v) CFRelease(v);
    return text;
}

// Reads a data value of at most `maxLength` bytes: the stored bytes, fewer
// when fewer are stored; empty when the key holds no data.
std::vector<UInt8> ReadData(ConstStr255Param key, SInt32 maxLength, CFStringRef appID) {
    // One lookup, the bytes copied once (the stored size and then the bytes
    // were two lookups and two copies of the value).
    std::vector<UInt8> bytes;
    if (maxLength <= 0 || !appID || !key) return bytes;
    const std::string_view k(reinterpret_cast<const char*>(key + 1), key[0]);
    for (const char c : k)
        if (static_cast<unsigned char>(c) > 127) return bytes;  // no such key is stored
    pv::cf::GetAppData(k, appID, std::size_t(maxLength), bytes);
    return bytes;
}

// Little-endian words of a stored array, decoded over the current values (a
// shorter value replaces only its leading words, a longer one is cut).
void ReadWords(ConstStr255Param key, SInt32* words, SInt32 count, CFStringRef appID) {
    const std::vector<UInt8> bytes = ReadData(key, count * 4, appID);
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        words[i / 4] = SInt32(UInt32(bytes[i]) | (UInt32(bytes[i + 1]) << 8) | (UInt32(bytes[i + 2]) << 16) |
                              (UInt32(bytes[i + 3]) << 24));
    }
}

void WriteWords(ConstStr255Param key, const SInt32* words, SInt32 count, CFStringRef appID) {
    std::vector<UInt8> bytes(std::size_t(count) * 4);
    for (SInt32 i = 0; i < count; ++i)
        for (int b = 0; b < 4; ++b) bytes[std::size_t(i) * 4 + b] = UInt8(UInt32(words[i]) >> (8 * b));
    PrvPrefsSetData(key, SInt32(bytes.size()), bytes.data(), appID);
}

// ---------------------------------------------------------------------------
// One field of the main record

// The list window's three text styles: slot 0 under the key, slots 1 and 2
// under the key, a blank and the slot number. A store that holds only the
// bare key (written when all three shared it) gives that value to all three.
void ReadTextStyles(Parameterrec& rec, const KeyRow& row, ConstStr255Param suffix, CFStringRef appID) {
    const Str255 bare = DataKey(row.key, suffix);
    for (int slot = 0; slot < 3; ++slot) {
        Str255 key = slot == 0 ? bare : DataKey((std::string(row.key) + " " + std::to_string(slot)).c_str(), suffix);
        if (slot > 0 && PrvPrefsGetDataSize(key, appID) <= 0) key = bare;
        const std::vector<UInt8> bytes = ReadData(key, 12, appID);
        if (bytes.empty()) continue;
        // Decode the one slot through a row of its own width.
        KeyRow one = row;
        one.length = 12;
        one.member = row.member + std::size_t(slot) * sizeof(Textrec);
        one.memberSize = sizeof(Textrec);
        DecodeField(bytes, one, rec);
    }
}

void WriteTextStyles(const Parameterrec& rec, const KeyRow& row, ConstStr255Param suffix, CFStringRef appID) {
    const std::vector<UInt8> all = EncodeField(rec, row);
    for (int slot = 0; slot < 3; ++slot) {
        const Str255 key =
            slot == 0 ? DataKey(row.key, suffix)
                      : DataKey((std::string(row.key) + " " + std::to_string(slot)).c_str(), suffix);
        PrvPrefsSetData(key, 12, all.data() + slot * 12, appID);
    }
}

// A row's key as a Pascal string holds it: at most 255 bytes.
std::string_view RowKey(const char* key) {
    const std::string_view k(key);
    return k.size() > 255 ? k.substr(0, 255) : k;
}

// Whether the store can name the key (ASCII; a key with another byte names
// nothing, as in PrvPrefs).
bool StoreNames(std::string_view key) {
    for (const char c : key)
        if (static_cast<unsigned char>(c) > 127) return false;
    return true;
}

// PrvPrefsGetLong and PrvPrefsGetDouble through the application's values.
void GetLong(pv::cf::AppValues& values, std::string_view key, SInt32& value) {
    SInt32 v = value;
    if (values.GetNumber(key, kCFNumberSInt32Type, &v)) value = v;
}

void GetDouble(pv::cf::AppValues& values, std::string_view key, double& value) {
    double v = value;
    if (values.GetNumber(key, kCFNumberDoubleType, &v)) value = v;
}

void ReadRow(Parameterrec& rec, const KeyRow& row, ConstStr255Param suffix, CFStringRef appID,
             pv::cf::AppValues& values) {
    if (row.kind == Fieldkind::Marker) return;
    if (row.kind == Fieldkind::Bytes && row.layout == Datalayout::Textrec && row.length == 36) {
        ReadTextStyles(rec, row, suffix, appID);
        return;
    }
    // The second field of a shared key text has a key of its own; a store
    // written when both shared one key gives both fields that key's value.
    std::string_view keyText = RowKey(row.key);
    if (row.ownKey[0]) {
        const std::string_view own = RowKey(row.ownKey);
        if (appID && StoreNames(own) && pv::cf::HasAppValue(own, appID)) keyText = own;
    }
    // The numbers are read through the application's values (PrvPrefsGetLong's
    // and PrvPrefsGetDouble's answers), the other kinds by the key.
    const bool named = appID && StoreNames(keyText);

    void* f = FieldAddress(rec, row);
    switch (row.kind) {
        case Fieldkind::Int32:
            if (named) GetLong(values, keyText, *static_cast<SInt32*>(f));
            return;
        case Fieldkind::Flag: {
            if (!named) return;
            auto& flag = *static_cast<UInt8*>(f);
            SInt32 v = flag != 0 ? 1 : 0;
            GetLong(values, keyText, v);
            flag = v != 0 ? 1 : 0;
            return;
        }
        case Fieldkind::Int16: {
            if (!named) return;
            auto& field = *static_cast<SInt16*>(f);
            SInt32 v = field;
            GetLong(values, keyText, v);
            field = SInt16(UInt16(UInt32(v)));
            return;
        }
        case Fieldkind::Character: {
            if (!named) return;
            auto& field = *static_cast<UInt8*>(f);
            SInt32 v = field;
            GetLong(values, keyText, v);
            field = UInt8(UInt32(v));
            return;
        }
        case Fieldkind::Point: {
            if (!named) return;
            auto& p = *static_cast<Point*>(f);
            SInt32 v = SInt32(UInt32(UInt16(p.v)) | (UInt32(UInt16(p.h)) << 16));
            GetLong(values, keyText, v);
            p.v = SInt16(UInt16(UInt32(v)));
            p.h = SInt16(UInt16(UInt32(v) >> 16));
            return;
        }
        case Fieldkind::Double:
            if (named) GetDouble(values, keyText, *static_cast<double*>(f));
            return;
        case Fieldkind::Fixed: {
            if (!named) return;
            auto& field = *static_cast<Fixed*>(f);
            double v = FixedToDouble(field);
            GetDouble(values, keyText, v);
            if (!std::isnan(v)) field = DoubleToFixed(v);
            return;
        }
        case Fieldkind::Colour: {
            Str255 text;
            PrvPrefsGetPString(Str255(keyText), text, appID);
            if (text.length() > 6) Htmltorgb(text, *static_cast<RGBColor*>(f));
            return;
        }
        case Fieldkind::Code: {
            Str255 text;
            PrvPrefsGetPString(Str255(keyText), text, appID);
            if (text.length() == 4) Stringtorestype(text, *static_cast<OSType*>(f));
            return;
        }
        case Fieldkind::Text:
            // A missing key keeps the default (the text ";" of "list separator").
            if (const Str255 key(keyText); StoredText(key, appID)) PrvPrefsGetPString(key, *static_cast<Str255*>(f), appID);
            return;
        case Fieldkind::Bytes: {
            const std::vector<UInt8> bytes = ReadData(DataKey(row.key, suffix), row.length, appID);
            if (!bytes.empty()) DecodeField(bytes, row, rec);
            return;
        }
        case Fieldkind::Marker: return;
    }
}

void WriteRow(const Parameterrec& rec, const KeyRow& row, ConstStr255Param suffix, CFStringRef appID,
              pv::cf::AppValues& values) {
    if (row.kind == Fieldkind::Marker) {
        if (appID && StoreNames(RowKey(row.key))) values.SetInteger(RowKey(row.key), 1);
        return;
    }
    if (row.kind == Fieldkind::Bytes && row.layout == Datalayout::Textrec && row.length == 36) {
        WriteTextStyles(rec, row, suffix, appID);
        return;
    }
    // The numbers are stored through the application's values (what
    // PrvPrefsSetLong and PrvPrefsSetDouble store), the other kinds by the key.
    const std::string_view keyText = RowKey(row.ownKey[0] ? row.ownKey : row.key);
    const bool named = appID && StoreNames(keyText);
    const void* f = FieldAddress(rec, row);
    switch (row.kind) {
        case Fieldkind::Int32:
            if (named) values.SetInteger(keyText, *static_cast<const SInt32*>(f));
            return;
        case Fieldkind::Flag:
            if (named) values.SetInteger(keyText, *static_cast<const UInt8*>(f) != 0 ? 1 : 0);
            return;
        case Fieldkind::Int16:
            if (named) values.SetInteger(keyText, *static_cast<const SInt16*>(f));
            return;
        case Fieldkind::Character:
            if (named) values.SetInteger(keyText, *static_cast<const UInt8*>(f));
            return;
        case Fieldkind::Point: {
            const auto& p = *static_cast<const Point*>(f);
            if (named) values.SetInteger(keyText, SInt32(UInt32(UInt16(p.v)) | (UInt32(UInt16(p.h)) << 16)));
            return;
        }
        case Fieldkind::Double:
            if (named) values.SetReal(keyText, *static_cast<const double*>(f));
            return;
        case Fieldkind::Fixed:
            if (named) values.SetReal(keyText, FixedToDouble(*static_cast<const Fixed*>(f)));
            return;
        case Fieldkind::Colour: {
            Str255 text;
            Rgbtohtml(*static_cast<const RGBColor*>(f), text);
            PrvPrefsSetPString(Str255(keyText), text, appID);
            return;
        }
        case Fieldkind::Code:
            PrvPrefsSetPString(Str255(keyText), Restypetostring(*static_cast<const OSType*>(f)), appID);
            return;
        case Fieldkind::Text: PrvPrefsSetPString(Str255(keyText), *static_cast<const Str255*>(f), appID); return;
        case Fieldkind::Bytes: {
            const std::vector<UInt8> bytes = EncodeField(rec, row);
            PrvPrefsSetData(DataKey(row.key, suffix), SInt32(bytes.size()), bytes.data(), appID);
            return;
        }
        case Fieldkind::Marker: return;
    }
}

// ---------------------------------------------------------------------------
// Defaults

void SetRowDefault(Parameterrec& rec, const KeyRow& row) {
    switch (row.defaultKind) {
        case Defaultkind::Number:
        case Defaultkind::Real:
        case Defaultkind::Colour: SetFieldNumber(rec, row, row.value); return;
        case Defaultkind::Code:
            if (std::strlen(row.text) == 4)
                Stringtorestype(Str255(row.text), *static_cast<OSType*>(FieldAddress(rec, row)));
            return;
        case Defaultkind::Text:
            if (row.text[0]) static_cast<Str255*>(FieldAddress(rec, row))->assign(row.text);
            return;
        case Defaultkind::Zero:
        case Defaultkind::Page:
        case Defaultkind::Special:
        case Defaultkind::Marker: return;
    }
}

void SetSpecialDefaults(Parameterrec& rec) {
    const bool metric = SystemUsesMetric();
    rec.Metricnumbers = metric ? 1 : 0;
    const double margin = metric ? 2.0 : 0.8;
    rec.Listmarginleft = rec.Listmargintop = rec.Listmarginright = rec.Listmarginbottom = margin;

    rec.Listtextformatting[0] = Textrec{};
    rec.Listtextformatting[0].font = InternalFontNumber(2);
    rec.Listtextformatting[0].size = 18;
    rec.Listtextformatting[0].style = 1;
    for (int i = 1; i < 3; ++i) {
        rec.Listtextformatting[i] = Textrec{};
        rec.Listtextformatting[i].font = InternalFontNumber(0);
        rec.Listtextformatting[i].size = 9;
    }
    rec.Layouttextformatting = Textrec{};
    rec.Layouttextformatting.size = 12;

    Rect screen;
    Screenbitsholen(screen);
    rec.Savestartupscreenwidth = Rbreite(screen);
    rec.Savestartupscreenheight = Rhoehe(screen);
    rec.Clipboardwindowposition = Rect{SInt16(80 + screen.top), SInt16(80 + screen.left), SInt16(280 + screen.top),
                                       SInt16(380 + screen.left)};

    const SInt16 font0 = InternalFontNumber(0);
    rec.Catalogfont = font0;
    rec.Displaycommentfont = font0;
    rec.Printcatalogfont = font0;
    rec.Printpicturefontnumber = font0;
    rec.Iptceditfont = font0;

    std::memset(rec.Userdefinedfilter, 0, sizeof rec.Userdefinedfilter);
    rec.Userdefinedfilter[1][1] = 1;
    rec.Printinfoselection = Infoselection{};
    rec.Printinfoselection.count = 1;
    for (Point& p : rec.Curvearr) p = Point{};
    rec.Curvearr[1] = Point{50, 255};
    for (SInt32& v : rec.Ipctexportarray) v = 1;
    for (SInt32& v : rec.Ipctarray) v = 1;
    for (SInt32& v : rec.Browsercontextarray) v = 0;
    for (int entry : {5, 10, 11, 14, 15, 23, 24, 31, 35}) rec.Browsercontextarray[entry - 1] = 1;
    constexpr SInt32 goniometer[8] = {20, 20, 120, 20, 20, 20, 20, 120};
    std::copy(std::begin(goniometer), std::end(goniometer), rec.Editgoniometer);

    constexpr SInt32 widths[8] = {370, 180, 275, 85, 60, 880, 50, 0};
    constexpr SInt32 heights[8] = {535, 260, 398, 123, 87, 1272, 50, 0};
    constexpr const char* names[8] = {"_x50", "_x60", "_x85", "_x180", "_x275", "_x370", "_x880", ""};
    for (int i = 0; i < 8; ++i) {
        rec.Multiscaleactive[i] = i < 7 ? 1 : 0;
        rec.Multiscalewidth[i] = widths[i];
        rec.Multiscaleheight[i] = heights[i];
        rec.Multiscalesharpen[i] = i < 7 ? 5 : 0;
        rec.Multiscaleaddtoname[i].assign(names[i]);
    }

    // Unstored fields with defaults of their own.
    rec.Version = 880;
    constexpr const char* channelNames[4] = {"r", "g", "b", "pal"};
    for (int i = 0; i < 4; ++i) rec.Unstored1720[i].assign(channelNames[i]);
    constexpr SInt32 after444[4] = {800, 800, 0, 10};
    std::copy(std::begin(after444), std::end(after444), rec.Unstored2650);
    rec.Unstored2674[0] = 100;
    rec.Unstored2674[1] = 0;
    rec.Unstored2674[2] = 0;
    rec.Unstored3680 = 200;
    rec.Unstored8874 = 1;
}

// The save settings' defaults: those of the save options, set by the
// foundation's Setdefaultsaveprefs (the start-up defaults set a few words on
// top of them).
void SetSaveSettingsDefaults(Speichereinstellungen& s) { Setdefaultsaveprefs(s); }

void SetHandle(Handle& h, Handle value) {
    if (h && h != value) DisposeHandle(h);
    h = value;
}

void DisposeAndClear(Handle& h) { SetHandle(h, nullptr); }

// A new handle of exactly the stored size holding the stored bytes; nil when
// nothing is stored (or no memory).
Handle ReadHandle(ConstStr255Param key, CFStringRef appID, SInt32 maxLength = 0x7FFFFFFF) {
    const SInt32 size = std::min(PrvPrefsGetDataSize(key, appID), maxLength);
    if (size <= 0) return nullptr;
    Handle h = NewHandle(size);
    if (!h) return nullptr;
    HLock(h);
    PrvPrefsGetData(key, size, *h, appID);
    HUnlock(h);
    return h;
}

void WriteHandle(ConstStr255Param key, Handle h, CFStringRef appID, SInt32 maxLength = 0x7FFFFFFF) {
    if (!h || !*h) return;
    const SInt8 state = HGetState(h);
    HLock(h);
    PrvPrefsSetData(key, SInt32(std::min<Size>(GetHandleSize(h), maxLength)), *h, appID);
    HSetState(h, state);
}

// The colour table's stored form: 256 colours of three little-endian words.
void ReadPalette(ConstStr255Param key, CFStringRef appID) {
    const std::vector<UInt8> bytes = ReadData(key, 256 * 6, appID);
    for (std::size_t i = 0; i + 6 <= bytes.size(); i += 6) {
        RGBColor& c = G_palettearr[i / 6];
        c.red = UInt16(bytes[i] | (bytes[i + 1] << 8));
        c.green = UInt16(bytes[i + 2] | (bytes[i + 3] << 8));
        c.blue = UInt16(bytes[i + 4] | (bytes[i + 5] << 8));
    }
}

void WritePalette(ConstStr255Param key, CFStringRef appID) {
    std::vector<UInt8> bytes;
    bytes.reserve(256 * 6);
    for (const RGBColor& c : G_palettearr)
        for (UInt16 v : {c.red, c.green, c.blue}) {
            bytes.push_back(UInt8(v));
            bytes.push_back(UInt8(v >> 8));
        }
    PrvPrefsSetData(key, SInt32(bytes.size()), bytes.data(), appID);
}

// Folder positions: packed 14-byte entries, little-endian.
void ReadFolderPositions(ConstStr255Param key, SInt32 count, CFStringRef appID) {
    const std::vector<UInt8> bytes = ReadData(key, count * kFolderpositionStoredSize, appID);
    auto word = [&](std::size_t at) {
        return SInt32(UInt32(bytes[at]) | (UInt32(bytes[at + 1]) << 8) | (UInt32(bytes[at + 2]) << 16) |
                      (UInt32(bytes[at + 3]) << 24));
    };
    for (std::size_t i = 0; (i + 1) * kFolderpositionStoredSize <= bytes.size(); ++i) {
        const std::size_t at = i * kFolderpositionStoredSize;
        Folderposition& p = G_folderposptr[i];
        p.firstRow = word(at);
        p.perRow = word(at + 4);
        p.volume = SInt16(UInt16(bytes[at + 8] | (bytes[at + 9] << 8)));
        p.folderID = word(at + 10);
    }
}

void WriteFolderPositions(ConstStr255Param key, SInt32 count, CFStringRef appID) {
    std::vector<UInt8> bytes;
    bytes.reserve(std::size_t(count) * kFolderpositionStoredSize);
    auto put = [&](UInt32 v, int n) {
        for (int b = 0; b < n; ++b) bytes.push_back(UInt8(v >> (8 * b)));
    };
    for (SInt32 i = 0; i < count; ++i) {
        const Folderposition& p = G_folderposptr[i];
        put(UInt32(p.firstRow), 4);
        put(UInt32(p.perRow), 4);
        put(UInt16(p.volume), 2);
        put(UInt32(p.folderID), 4);
    }
    PrvPrefsSetData(key, SInt32(bytes.size()), bytes.data(), appID);
}

constexpr const char* kHistoryNames[3] = {"title", "owner", "category"};
// ---- The page format and the print settings
// Each field under "page format <field>" or "print settings <field>", with a
// version field; a record of another version is not read (the first print
// session then makes the destination's defaults). A field outside its range
// keeps its default. The job name and a file destination belong to one job
// and are not stored.
constexpr SInt32 kPageFormatVersion = 1;
constexpr SInt32 kPrintSettingsVersion = 1;

Str255 PrintKey(const char* record, const char* field) { return Str255(std::string(record) + " " + field); }

std::string ReadUtf8(ConstStr255Param key, CFStringRef app) {
    Str255 text;
    PrvPrefsGetPString(key, text, app);
    return pv::text::MacRomanToUtf8(text.view());
}

void WriteUtf8(ConstStr255Param key, const std::string& text, CFStringRef app) {
    PrvPrefsSetPString(key, Str255(pv::text::Utf8ToMacRoman(text)), app);
}

// A stored double inside [low, high], else `value` stays.
void ReadBounded(ConstStr255Param key, double low, double high, double& value, CFStringRef app) {
    if (!PrvPrefsHasKey(key, app)) return;
    double v = value;
    PrvPrefsGetDouble(key, v, app);
    if (std::isfinite(v) && v >= low && v <= high) value = v;
}

void ReadBounded(ConstStr255Param key, SInt32 low, SInt32 high, SInt32& value, CFStringRef app) {
    if (!PrvPrefsHasKey(key, app)) return;
    SInt32 v = value;
    PrvPrefsGetLong(key, v, app);
    if (v >= low && v <= high) value = v;
}

void ReadPrintObjects(CFStringRef app) {
    constexpr const char* pf = "page format";
    constexpr const char* ps = "print settings";
    SInt32 version = 0;
    ReadBounded(PrintKey(pf, "version"), 0, 0x7FFFFFFF, version, app);
    if (version == kPageFormatVersion) {
        auto* f = new pv::print::PageFormat;
        pv::print::Paper& p = f->paper;
        p.name = ReadUtf8(PrintKey(pf, "paper"), app);
        ReadBounded(PrintKey(pf, "paper width"), 36.0, 14400.0, p.width, app);
        ReadBounded(PrintKey(pf, "paper height"), 36.0, 14400.0, p.height, app);
        double* margins[] = {&p.left, &p.top, &p.right, &p.bottom};
        const char* names[] = {"margin left", "margin top", "margin right", "margin bottom"};
        for (int i = 0; i < 4; ++i) ReadBounded(PrintKey(pf, names[i]), 0.0, 720.0, *margins[i], app);
        if (p.left + p.right >= p.width || p.top + p.bottom >= p.height) p.left = p.top = p.right = p.bottom = 0;
        SInt32 orientation = f->orientation, locked = 0;
        ReadBounded(PrintKey(pf, "orientation"), 1, 2, orientation, app);
        ReadBounded(PrintKey(pf, "orientation locked"), 0, 1, locked, app);
        f->orientation = SInt16(orientation);
        f->orientationLocked = locked != 0;
        ReadBounded(PrintKey(pf, "scale"), 1.0, 10000.0, f->scale, app);
        ReadBounded(PrintKey(pf, "horizontal resolution"), 1.0, 10000.0, f->resolution.h, app);
        ReadBounded(PrintKey(pf, "vertical resolution"), 1.0, 10000.0, f->resolution.v, app);
        f->formattedFor = ReadUtf8(PrintKey(pf, "printer"), app);
        delete G_pageformat;
        G_pageformat = f;
    }
    version = 0;
    ReadBounded(PrintKey(ps, "version"), 0, 0x7FFFFFFF, version, app);
    if (version == kPrintSettingsVersion) {
        auto* s = new pv::print::PrintSettings;
        s->printer = ReadUtf8(PrintKey(ps, "printer"), app);
        ReadBounded(PrintKey(ps, "copies"), 1, 9999, s->copies, app);
        SInt32 pages[4] = {1, 9999, 1, 9999};
        const char* names[] = {"minimum page", "maximum page", "first page", "last page"};
        for (int i = 0; i < 4; ++i) ReadBounded(PrintKey(ps, names[i]), 1, 9999, pages[i], app);
        if (pages[1] < pages[0]) pages[1] = pages[0];
        s->minPage = UInt32(pages[0]);
        s->maxPage = UInt32(pages[1]);
        pages[2] = std::clamp(pages[2], pages[0], pages[1]);
        s->firstPage = UInt32(pages[2]);
        s->lastPage = UInt32(std::clamp(pages[3], pages[2], pages[1]));
        delete G_printsettings;
        G_printsettings = s;
    }
}

void WritePrintObjects(CFStringRef app) {
    constexpr const char* pf = "page format";
    constexpr const char* ps = "print settings";
    if (const pv::print::PageFormat* f = G_pageformat) {
        PrvPrefsSetLong(PrintKey(pf, "version"), kPageFormatVersion, app);
        WriteUtf8(PrintKey(pf, "paper"), f->paper.name, app);
        PrvPrefsSetDouble(PrintKey(pf, "paper width"), f->paper.width, app);
        PrvPrefsSetDouble(PrintKey(pf, "paper height"), f->paper.height, app);
        PrvPrefsSetDouble(PrintKey(pf, "margin left"), f->paper.left, app);
        PrvPrefsSetDouble(PrintKey(pf, "margin top"), f->paper.top, app);
        PrvPrefsSetDouble(PrintKey(pf, "margin right"), f->paper.right, app);
        PrvPrefsSetDouble(PrintKey(pf, "margin bottom"), f->paper.bottom, app);
        PrvPrefsSetLong(PrintKey(pf, "orientation"), f->orientation, app);
        PrvPrefsSetLong(PrintKey(pf, "orientation locked"), f->orientationLocked ? 1 : 0, app);
        PrvPrefsSetDouble(PrintKey(pf, "scale"), f->scale, app);
        PrvPrefsSetDouble(PrintKey(pf, "horizontal resolution"), f->resolution.h, app);
        PrvPrefsSetDouble(PrintKey(pf, "vertical resolution"), f->resolution.v, app);
        WriteUtf8(PrintKey(pf, "printer"), f->formattedFor, app);
    }
    if (const pv::print::PrintSettings* s = G_printsettings) {
        PrvPrefsSetLong(PrintKey(ps, "version"), kPrintSettingsVersion, app);
        WriteUtf8(PrintKey(ps, "printer"), s->printer, app);
        PrvPrefsSetLong(PrintKey(ps, "copies"), s->copies, app);
        PrvPrefsSetLong(PrintKey(ps, "minimum page"), SInt32(s->minPage), app);
        PrvPrefsSetLong(PrintKey(ps, "maximum page"), SInt32(s->maxPage), app);
        PrvPrefsSetLong(PrintKey(ps, "first page"), SInt32(s->firstPage), app);
        PrvPrefsSetLong(PrintKey(ps, "last page"), SInt32(s->lastPage), app);
    }
}

Handle* HistoryHandle(int i) {
    static Handle* const handles[3] = {&G_historytitlehdl, &G_historyownerhdl, &G_historycategoryhdl};
    return handles[i];
}

struct HtmlTemplate {
    const char* key;
    Handle* handle;
};
const HtmlTemplate kHtmlTemplates[4] = {
    {"html body", &G_htmlbody},
    {"html after body", &G_htmlafterbody},
    {"html before body", &G_htmlbeforebody},
    {"html head", &G_htmlhead},
};

struct EffectDescription {
    const char* key;
    Handle* handle;
};
const EffectDescription kEffects[3] = {
    {"slideshow effect", &Geffekthdl},
    {"movie export effect", &Gmovieexporteffekthdl},
    {"single qt effect", &Gsingleimageeffekthdl},
};

// The application identifier as a string object, released at the end.
class AppID {
public:
    // A constant string: the settings store knows its text after the first lookup.
    AppID() : ref_(pv::cf::detail::ConstantString(kPrefsApplicationID)) {}
    ~AppID() {
        if (ref_) CFRelease(ref_);
    }
    AppID(const AppID&) = delete;
    AppID& operator=(const AppID&) = delete;
    CFStringRef get() const { return ref_; }

private:
    CFStringRef ref_;
};

}  // namespace

// ---------------------------------------------------------------------------
// The main record

void ReadRecord(Parameterrec& rec, CFStringRef appID, ConstStr255Param suffix, Boolean& valid) {
    valid = false;
    const auto rows = KeyTable();
    SInt32 marker = 0;
    PrvPrefsGetLong(KeyOf(rows[0].key), marker, appID);
    valid = marker != 0;
    pv::cf::AppValues values(appID);
    for (const KeyRow& row : rows) ReadRow(rec, row, suffix, appID, values);
}

void WriteRecord(const Parameterrec& rec, CFStringRef appID, ConstStr255Param suffix) {
    pv::cf::AppValues values(appID);
    for (const KeyRow& row : KeyTable()) WriteRow(rec, row, suffix, appID, values);
}

void SetRecordDefaults(Parameterrec& rec) {
    rec = Parameterrec{};
    for (const KeyRow& row : KeyTable()) SetRowDefault(rec, row);
    SetSpecialDefaults(rec);
}

void ReleaseSettings() {
    ClearFolderRecords();
    for (Handle& h : G_sicherneigeneendungarr) DisposeAndClear(h);
    for (int i = 0; i < 3; ++i) DisposeAndClear(*HistoryHandle(i));
    for (const HtmlTemplate& t : kHtmlTemplates) DisposeAndClear(*t.handle);
    for (const EffectDescription& e : kEffects) DisposeAndClear(*e.handle);
    DisposeAndClear(G_badpixelhdl);
    delete G_pageformat;
    G_pageformat = nullptr;
    delete G_printsettings;
    G_printsettings = nullptr;
    Aktionenloeschen();
    Initkeywordsfromresource();
}

}  // namespace pv::prefs

using namespace pv::prefs;

void Prefsrecordlesen(CFStringRef appID, ConstStr255Param suffix, Boolean& valid) {
    ReadRecord(*G_origingParameterPtr, appID, suffix, valid);
}

void Prefsrecordschreiben(CFStringRef appID, ConstStr255Param suffix) {
    WriteRecord(*G_origingParameterPtr, appID, suffix);
}

// ---------------------------------------------------------------------------
// Defaults of everything

void Standardsetzen() {
    // Run-time state.
    G_recentrec.Recentfilelist = 0;
    G_recentrec.Recentfolderlist = 0;
    G_scriptaktiv = false;
    G_messagenormal = true;

    // The save settings record.
    SetSaveSettingsDefaults(*G_saveprefsptr);
    for (SInt32 at : {16, 20, 28, 32, 36, 40, 220, 224, 240}) Speicherwortsetzen(*G_saveprefsptr, at, 1);
    Speicherwortsetzen(*G_saveprefsptr, 24, 70);
    Speicherwortsetzen(*G_saveprefsptr, 200, 1024);
    Speicherwortsetzen(*G_saveprefsptr, 208, 30);

    // Folder positions, the action list, the bad pixels and the effects.
    G_folderposanz = 0;
    Aktionenloeschen();
    DisposeAndClear(G_badpixelhdl);
    for (const EffectDescription& e : kEffects) DisposeAndClear(*e.handle);

    // The own extension of each save format, the list read in one walk (it
    // is none of the cached lists: item by item each was a walk from its
    // start).
    {
        std::vector<Str255> extensions(kSaveformatCount);
        GetIndStrings(501, 1, kSaveformatCount, extensions.data());
        for (SInt16 n = 1; n <= kSaveformatCount; ++n)
            SetHandle(G_sicherneigeneendungarr[n], NewStringHandle(extensions[std::size_t(n - 1)]));
    }

    // The main record: its direct defaults, then the defaults of every
    // preferences page, which may depend on them ("metric numbers"). A page's
    // defaults and the direct ones set different fields, so one pass of the
    // pages after the direct defaults gives what two passes around them give.
    // The long preference strings start empty; some pages give theirs a
    // default, and the direct ones below are set after the pages'.
    for (Str255& s : G_prefstrptr->str) s.clear();
    SetRecordDefaults(*G_origingParameterPtr);
    for (SInt16 page = 1; page <= 70; ++page) Standardwerte(page);
    // A new user starts with larger previews than page 12's Defaults give.
    Speicherwortsetzen(*G_saveprefsptr, 196, 400);
    // A new user is asked before anything is overwritten: the direct default
    // of "save always confirm overwrite" stands over the one of its page.
    if (const KeyRow* k = FindKeyRow("save always confirm overwrite")) SetFieldNumber(*G_origingParameterPtr, *k, k->value);

    // The long preference strings.
    struct Slot {
        SInt16 slot;
        const char* text;
    };
    constexpr Slot literal[] = {
        {4, "images"}, {5, "part_"}, {6, "#000000"}, {19, "PICTs.rsrc"}, {29, "n-cc-rr.x"},
        {30, "target=\"_blank\""}, {31, "ftp://"}, {34, "/"}, {35, "grab"}, {55, "/usr/bin/"},
        {63, "&name.&extension"}, {75, "&path"}, {80, "&date"}, {82, "&page of &pages"},
        {116, "_XS"}, {117, "_S"}, {118, "_M"}, {119, "_L"}, {120, "_XL"}, {121, "YYYY MM DD"},
    };
    for (const Slot& s : literal) G_prefstrptr->str[s.slot].assign(s.text);
    struct ProgramString {
        SInt16 slot;
        SInt16 number;
    };
    constexpr ProgramString programStrings[] = {
        {14, 599}, {15, 600}, {21, 1482}, {24, 537}, {25, 1132}, {36, 820},
        {40, 868}, {41, 872}, {42, 873}, {43, 874}, {58, 1483}, {59, 1012},
    };
    for (const ProgramString& p : programStrings) Stringholen(p.number, G_prefstrptr->str[p.slot]);

    // The last search, the notes, the HTML templates and the offered formats.
    G_searchrec = Searchrec{};
    std::fill(std::begin(G_notearr), std::end(G_notearr), 0);
    for (const HtmlTemplate& t : kHtmlTemplates) SetHandle(*t.handle, NewHandle(0));
    for (SInt16 n = 1; n <= kSaveformatCount; ++n) G_savefilteraktivarr[n] = 0;
    for (SInt16 n : {kPictcode, kTiffcode, kGifcode, kBmpcode, kJpegcode, kPhotoshopcode, kFilmcode, kPngcode,
                     kJpeg2000code, kPdfcode})
        G_savefilteraktivarr[n] = 1;
}

// ---------------------------------------------------------------------------
// Loading

void Prefsladen() {
    const pv::prefs::SettingsPass pass;  // the environment is read once for the whole load
    const Str255 suffix(kPrefsDataSuffix);
    const AppID id;
    const CFStringRef app = id.get();
    PrvPrefsAddSuite(1, app);
    Parameterrec& rec = *G_origingParameterPtr;

    Boolean valid = false;
    Prefsrecordlesen(app, suffix, valid);
    if (rec.Editscalingalgorithm < 2) rec.Editscalingalgorithm = 3;
    // The number of recent items, which the preferences keep between 5 and
    // 64, sizes lists of 64 entries wherever it is used: a hand-edited store
    // cannot make it larger.
    Bereichstest(rec.Openrecentmaxan, 0, kRecentItemsMax);

    // Fixed records, at most their length each.
    {
        const std::vector<UInt8> show = ReadData(DataKey("slideshow prefs", suffix), kSlideshowsettingsSize, app);
        Slideshowsettingsausbytes(*G_slideshowsettingsptr, show.data(), show.size());
    }
    ReadWords(DataKey("notification status", suffix), G_notearr, kNoteCount, app);
    ReadWords(DataKey("dialog last position new", suffix), G_dialogposptr->pos, kDialogposCount, app);
    ReadPalette(DataKey("custom color table", suffix), app);

    // Effect descriptions: a stored one replaces the default.
    for (const EffectDescription& e : kEffects) {
        Handle h = ReadHandle(DataKey(e.key, suffix), app);
        if (h) SetHandle(*e.handle, h);
    }

    // Own extensions: an empty one takes the format's extension in lower case.
    for (SInt16 n = 1; n <= kSaveformatCount; ++n) {
        Str255 extension;
        PrvPrefsGetPString(NumberKey("suffix", n), extension, app);
        if (extension.empty()) {
            PVGetIndString(extension, 501, n);
            LowercaseText(reinterpret_cast<Ptr>(extension.data + 1), SInt16(extension.length()), smSystemScript);
        }
        if (!G_sicherneigeneendungarr[n]) G_sicherneigeneendungarr[n] = NewStringHandle(extension);
        else SetStringHandle(G_sicherneigeneendungarr[n], extension);
    }

    // Long strings; the upload password comes from the secrets file (or,
    // once, from a store written before it was kept there).
    for (SInt16 n = 0; n < kPrefstrCount; ++n) {
        const Str255 key = NumberKey("string", n);
        if (n == kPrefstrUploadPassword) {
            Str255 secret;
            if (ReadSecret(kPrefsApplicationID, key.view(), secret)) G_prefstrptr->str[n] = secret;
            else if (PrvPrefsHasKey(key, app)) PrvPrefsGetPString(key, G_prefstrptr->str[n], app);
            continue;
        }
        if (PrvPrefsHasKey(key, app)) PrvPrefsGetPString(key, G_prefstrptr->str[n], app);
    }

    LoadRecentLists(app);
    LoadSingleFolderAliases(app);
    LoadEditorAliases(app);

    // The batch action list: records up to the first missing one; records of
    // a later version are passed over.
    {
        Aktionenloeschen();
        for (SInt32 k = 0;; ++k) {
            const Str255 key = NumberKey("batch", k);
            const SInt32 size = PrvPrefsGetDataSize(key, app);
            if (size <= 0) break;
            // A shorter record is lengthened with zeros; the stored link means nothing.
            Aktionrec* record = Aktionausbytes(ReadData(key, kAktionrecgroesse, app), false);
            if (!record || record->Version > kAktionversion) {
                Aktionfreigeben(record);
                continue;
            }
            Aktionanhaengen(record);
        }
    }

    // Histories: taken only when entry 0 is stored and not empty.
    for (int i = 0; i < 3; ++i) {
        Str255 first;
        PrvPrefsGetPString(NumberKey(kHistoryNames[i], 0), first, app);
        if (first.empty()) continue;
        Handle h = NewHandleClear(kHistorySlots * 256);
        if (!h) continue;
        for (SInt32 slot = 0; slot < kHistorySlots; ++slot)
            PrvPrefsGetPString(NumberKey(kHistoryNames[i], slot), reinterpret_cast<StringPtr>(*h + slot * 256), app);
        SetHandle(*HistoryHandle(i), h);
    }

    // The page format and the print settings, field by field.
    ReadPrintObjects(app);

    // The last search, the bad pixels and the offered formats.
    {
        const std::vector<UInt8> search = ReadData(DataKey("last search", suffix), kSearchrecSize, app);
        if (!search.empty()) G_searchrec = Searchrecentpacken(search.data(), search.size());
    }
    if (PrvPrefsGetDataSize(DataKey("bad pixel", suffix), app) > 0) {
        Handle h = NewHandleClear(kBadpixelSize);
        if (h) {
            HLock(h);
            PrvPrefsGetData(DataKey("bad pixel", suffix), kBadpixelSize, *h, app);
            SetHandle(G_badpixelhdl, h);
        }
    }
    ReadWords(KeyOf("available formats"), G_savefilteraktivarr, kSaveformatCount + 1, app);

    // Folder positions: a count outside 0 to 1,999 drops them all.
    {
        SInt32 count = 0;
        ReadWords(KeyOf("folder position count"), &count, 1, app);
        if (count < 0 || count > kFolderpositionMax - 1) count = 0;
        G_folderposanz = count;
        if (count > 0) ReadFolderPositions(DataKey("folder position data", suffix), count, app);
    }

    LoadFavourites(app);

    // Keyword categories.
    {
        const SInt32 size = PrvPrefsGetDataSize(KeyOf("keywords 3 levels"), app);
        if (size > 0) {
            const std::vector<UInt8> block = ReadData(KeyOf("keywords 3 levels"), size, app);
            Keywordloadfromrecord(block.data(), SInt32(block.size()));
        } else {
            Initkeywordsfromresource();
        }
    }

    // Save settings.
    {
        const std::vector<UInt8> save = ReadData(KeyOf("save settings"), kSpeichereinstellungenSize, app);
        if (!save.empty()) std::memcpy(G_saveprefsptr->image, save.data(), save.size());
    }

    // HTML templates: a stored text replaces the default.
    for (const HtmlTemplate& t : kHtmlTemplates) {
        if (Handle h = ReadHandle(KeyOf(t.key), app)) SetHandle(*t.handle, h);
    }

    Bereichstest(rec.Printbehaviour, 0, 3);
    Bereichstest(rec.Savepreviewkind, 0, 1);
    if (rec.Renameresetcounter != 0) rec.Twainscancounter = 0;
    pv::services::Setgenericprofiles();
    if (G_folderptr->Favoritecount == 0) InstallDefaultFavourites();
    if (PrvIsMacOS105OrLater()) rec.Texturiertefenster = 0;
    Speicherwortsetzen(*G_saveprefsptr, 112, 0);
    Speicherwortsetzen(*G_saveprefsptr, 116, 0);
}

// ---------------------------------------------------------------------------
// Saving

Boolean Prefssichern() {
    const pv::prefs::SettingsPass pass;  // the environment is read once for the whole save
    const Str255 suffix(kPrefsDataSuffix);
    const AppID id;
    const CFStringRef app = id.get();

    Prefsrecordschreiben(app, suffix);

    UInt8 show[kSlideshowsettingsSize] = {};
    Slideshowsettingsbytes(*G_slideshowsettingsptr, show);
    PrvPrefsSetData(DataKey("slideshow prefs", suffix), kSlideshowsettingsSize, show, app);
    WriteWords(DataKey("notification status", suffix), G_notearr, kNoteCount, app);
    WriteWords(DataKey("dialog last position new", suffix), G_dialogposptr->pos, kDialogposCount, app);
    WritePalette(DataKey("custom color table", suffix), app);
    for (const EffectDescription& e : kEffects) WriteHandle(DataKey(e.key, suffix), *e.handle, app);

    for (SInt16 n = 1; n <= kSaveformatCount; ++n)
        if (G_sicherneigeneendungarr[n])
            PrvPrefsSetPString(NumberKey("suffix", n), StringFromHandle(G_sicherneigeneendungarr[n]), app);

    // Action sets; the stored list ends at the first missing key.
    {
        if (G_origingParameterPtr->Batchremoveactionafterend != 0) {
            PrvPrefsSetData(NumberKey("batch", 0), 0, nullptr, app);
        } else {
            SInt32 i = 0;
            for (Aktionrec* record = G_anfaktionhdl; record; record = Aktionnaechste(record)) {
                record->Version = SInt16(kAktionversion);
                const Aktionbytes bytes = Aktionkodieren(*record);
                PrvPrefsSetData(NumberKey("batch", i), SInt32(bytes.size()), bytes.data(), app);
                ++i;
            }
            PrvPrefsSetData(NumberKey("batch", i), 0, nullptr, app);
        }
    }

    SaveReopenLists(app);
    SaveFolderAliases(app);

    // Histories: empty entries are not written.
    for (int i = 0; i < 3; ++i) {
        const Handle h = *HistoryHandle(i);
        if (!h || GetHandleSize(h) < kHistorySlots * 256) continue;
        for (SInt32 slot = 0; slot < kHistorySlots; ++slot) {
            const Str255 entry(reinterpret_cast<ConstStringPtr>(*h + slot * 256));
            if (!entry.empty()) PrvPrefsSetPString(NumberKey(kHistoryNames[i], slot), entry, app);
        }
    }

    // Long strings, always, empty ones included; the upload password goes
    // to the secrets file and never into the property list (a copy there
    // from an older store is removed once the secrets file holds it).
    bool secretsSaved = true;
    for (SInt16 n = 0; n < kPrefstrCount; ++n) {
        const Str255 key = NumberKey("string", n);
        if (n == kPrefstrUploadPassword) {
            secretsSaved = WriteSecret(kPrefsApplicationID, key.view(), G_prefstrptr->str[n]);
            if (secretsSaved) PrvPrefsSetData(key, 0, nullptr, app);
            continue;
        }
        PrvPrefsSetPString(key, G_prefstrptr->str[n], app);
    }

    WritePrintObjects(app);

    {
        UInt8 search[kSearchrecSize];
        Searchrecpacken(G_searchrec, search);
        PrvPrefsSetData(DataKey("last search", suffix), kSearchrecSize, search, app);
    }
    WriteWords(KeyOf("available formats"), G_savefilteraktivarr, kSaveformatCount + 1, app);

    {
        const SInt32 count = std::clamp<SInt32>(G_folderposanz, 0, kFolderpositionMax);
        WriteWords(KeyOf("folder position count"), &count, 1, app);
        if (count > 0) WriteFolderPositions(DataKey("folder position data", suffix), count, app);
    }

    WriteHandle(DataKey("bad pixel", suffix), G_badpixelhdl, app, kBadpixelSize);

    {
        SInt32 length = 0;
        Ptr block = Keywordcreatesaverecord(length);
        if (block && length > 0) PrvPrefsSetData(KeyOf("keywords 3 levels"), length, block, app);
        else PrvPrefsSetData(KeyOf("keywords 3 levels"), 0, nullptr, app);
        if (block) DisposePtr(block);
    }

    PrvPrefsSetData(KeyOf("save settings"), kSpeichereinstellungenSize, G_saveprefsptr->image, app);
    for (const HtmlTemplate& t : kHtmlTemplates) WriteHandle(KeyOf(t.key), *t.handle, app);

    const bool synchronised = CFPreferencesAppSynchronize(app);
    return synchronised && secretsSaved;
}
