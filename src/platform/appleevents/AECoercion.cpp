// Coercion between descriptor types: installed coercion handlers first, then
// the built-in coercions of numbers, texts, four-character codes, truth
// values, file objects, lists and records.

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <type_traits>
#include <variant>

#include "platform/appleevents/AEInternal.h"
#include "platform/text/TextEncoding.h"

using namespace pv::ae::detail;

// Turns a descriptor of one type into another. AECoerceDesc copies the descriptor when the types
// already match, otherwise asks the table of installed handlers, and uses the built-in rules only
// when the table has no entry. The built-in path first deals with lists, records and events, then
// passes plain bytes to CoerceData, which goes through a common form: a Number for numeric types,
// UTF-8 for texts, a path for files. The handler table is the shared state, and the code that
// reads or changes it holds g_coercionMutex.
static_assert(std::is_trivially_copyable_v<FSSpec>);
static_assert(std::is_trivially_copyable_v<FSRef>);

namespace {

// ---- The table of installed coercion handlers

struct CoercionHandler {
    // One of the two procedures is set and the other is null, depending on which install overload
    // made the entry; AECoerceDesc and AERemoveCoercionHandler test descProc to tell them apart.
    AECoerceDescUPP descProc = nullptr;
    AECoercePtrUPP ptrProc = nullptr;
    SRefCon refcon = nullptr;
};

std::mutex g_coercionMutex;
// The table is built on first use, so a handler can be installed while other static objects are
// still being constructed. Callers hold g_coercionMutex for as long as they use the returned
// reference.
std::map<std::pair<DescType, DescType>, CoercionHandler>& Coercions() {
    static std::map<std::pair<DescType, DescType>, CoercionHandler> table;
    return table;
}

// Returns a copy of the entry, so the lock is already released when the handler runs. The mutex is
// not recursive: a handler that coerces or installs something itself would deadlock if the lock
// were still held.
std::optional<CoercionHandler> FindCoercion(DescType from, DescType to) {
    std::lock_guard lock(g_coercionMutex);
    auto& t = Coercions();
    // The most specific key wins: the exact pair, then a fixed source with any target, then any
    // source with a fixed target, then the entry for everything.
    for (const auto& key : {std::pair{from, to}, std::pair{from, DescType(typeWildCard)},
                            std::pair{DescType(typeWildCard), to},
                            std::pair{DescType(typeWildCard), DescType(typeWildCard)}}) {
        auto it = t.find(key);
        if (it != t.end()) return it->second;
    }
    return std::nullopt;
}

// ---- Helpers

OSErr DataDesc(DescType type, const void* p, std::size_t n, AEDesc* result) {
    return AECreateDesc(type, p, Size(n), result);
}

// Four-character codes are held as the OSType value in host byte order.
OSType CodeOf(const std::vector<UInt8>& d) {
    // The caller makes sure there are 4 bytes; memcpy is used because the byte buffer is not an
    // OSType object.
    OSType v;
    std::memcpy(&v, d.data(), 4);
    return v;
}

template <typename T>
T Load(const std::vector<UInt8>& d) {
    // Reads sizeof(T) bytes without looking at the vector's length, so the size must be tested
    // first, as ReadNumber does with need().
    T v;
    std::memcpy(&v, d.data(), sizeof v);
    return v;
}

// ---- Numbers

bool IsNumberType(DescType t) {
    switch (t) {
    case typeSInt16: case typeSInt32: case typeSInt64: case typeUInt16: case typeUInt32: case typeUInt64:
    case typeIEEE32BitFloatingPoint: case typeIEEE64BitFloatingPoint: case typeFixed: case typeBoolean:
    case typeTrue: case typeFalse:
        return true;
    default:
        return false;
    }
}

using Number = std::variant<SInt64, UInt64, double>;

// Unsigned 16 and 32 bit values fit in SInt64 and are held that way; only typeUInt64 uses the
// UInt64 alternative. A size that does not match the type exactly gives nullopt rather than a
// partly read value.
std::optional<Number> ReadNumber(DescType t, const std::vector<UInt8>& d) {
    auto need = [&](std::size_t n) { return d.size() == n; };
    switch (t) {
    case typeSInt16: if (need(2)) return Number(SInt64(Load<SInt16>(d))); break;
    case typeSInt32: if (need(4)) return Number(SInt64(Load<SInt32>(d))); break;
    case typeSInt64: if (need(8)) return Number(Load<SInt64>(d)); break;
    case typeUInt16: if (need(2)) return Number(SInt64(Load<UInt16>(d))); break;
    case typeUInt32: if (need(4)) return Number(SInt64(Load<UInt32>(d))); break;
    case typeUInt64: if (need(8)) return Number(Load<UInt64>(d)); break;
    case typeIEEE32BitFloatingPoint: if (need(4)) return Number(double(Load<float>(d))); break;
    case typeIEEE64BitFloatingPoint: if (need(8)) return Number(Load<double>(d)); break;
    // Fixed is a 32 bit integer counting 1/65536ths: 98304 / 65536 gives 1.5.
    case typeFixed: if (need(4)) return Number(double(Load<SInt32>(d)) / 65536.0); break;
    case typeBoolean: if (need(1) && d[0] <= 1) return Number(SInt64(d[0])); break;
    // For typeTrue and typeFalse the type itself is the value, so the data is not looked at and
    // may be empty.
    case typeTrue: return Number(SInt64(1));
    case typeFalse: return Number(SInt64(0));
    default: break;
    }
    return std::nullopt;
}

// The number as a whole number when it is one that fits (floating point
// values are rounded to the nearest).
bool AsInteger(const Number& n, __int128& out) {
    if (auto* s = std::get_if<SInt64>(&n)) { out = *s; return true; }
    if (auto* u = std::get_if<UInt64>(&n)) { out = *u; return true; }
    const double d = std::get<double>(n);
    // A coarse bound that keeps the cast to __int128 defined and lets both the SInt64 minimum
    // (about -9.22e18) and the UInt64 maximum (about 1.845e19) through. The exact limits of the
    // target are tested in PutInteger. NaN and infinities stop here.
    if (!std::isfinite(d) || d < -9.3e18 || d > 1.85e19) return false;
    // nearbyint follows the current rounding mode; in the default one, halves go to the even
    // neighbour, so 2.5 gives 2 and 3.5 gives 4.
    out = static_cast<__int128>(std::nearbyint(d));
    return true;
}

// Whole numbers beyond 2^53 may lose their lowest digits here, since a double has 53 bits of
// precision.
double AsDouble(const Number& n) {
    if (auto* s = std::get_if<SInt64>(&n)) return double(*s);
    if (auto* u = std::get_if<UInt64>(&n)) return double(*u);
    return std::get<double>(n);
}

template <typename T>
OSErr PutInteger(DescType to, const Number& n, AEDesc* result) {
    // The 128 bit intermediate holds the SInt64 and the UInt64 range at once, so one comparison
    // serves signed and unsigned targets. For SInt16, 70000 is above 32767 and fails instead of
    // wrapping.
    __int128 v = 0;
    if (!AsInteger(n, v)) return errAECoercionFail;
    if (v < __int128(std::numeric_limits<T>::min()) || v > __int128(std::numeric_limits<T>::max()))
        return errAECoercionFail;
    const T t = T(v);
    return DataDesc(to, &t, sizeof t, result);
}

OSErr WriteNumber(DescType to, const Number& n, AEDesc* result) {
    switch (to) {
    case typeSInt16: return PutInteger<SInt16>(to, n, result);
    case typeSInt32: return PutInteger<SInt32>(to, n, result);
    case typeSInt64: return PutInteger<SInt64>(to, n, result);
    case typeUInt16: return PutInteger<UInt16>(to, n, result);
    case typeUInt32: return PutInteger<UInt32>(to, n, result);
    case typeUInt64: return PutInteger<UInt64>(to, n, result);
    case typeIEEE32BitFloatingPoint: {
        const double d = AsDouble(n);
        // Only finite values that are too large fail; infinities and NaN have a float form and
        // pass through.
        if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max())) return errAECoercionFail;
        const float f = float(d);
        return DataDesc(to, &f, sizeof f, result);
    }
    case typeIEEE64BitFloatingPoint: {
        const double d = AsDouble(n);
        return DataDesc(to, &d, sizeof d, result);
    }
    case typeFixed: {
        const double d = AsDouble(n) * 65536.0;
        // The range is tested on the scaled value before the cast. 1.5 becomes 98304; 32768 scales
        // to 2147483648, one past the limit, and fails, while -32768 still fits.
        if (!std::isfinite(d) || d < -2147483648.0 || d > 2147483647.0) return errAECoercionFail;
        const SInt32 f = SInt32(std::lround(d));
        return DataDesc(to, &f, sizeof f, result);
    }
    case typeBoolean: {
        __int128 v = 0;
        if (!AsInteger(n, v) || (v != 0 && v != 1)) return errAECoercionFail;
        // AsInteger has rounded, so a floating point 0.6 arrives as 1. Comparing with the
        // unrounded value refuses it; only exactly 0 and 1 become truth values.
        if (auto* d = std::get_if<double>(&n); d && *d != double(v)) return errAECoercionFail;
        const UInt8 b = UInt8(v);
        return DataDesc(to, &b, 1, result);
    }
    // typeTrue and typeFalse count as number types for reading but have no case here, so they
    // cannot be written.
    default:
        return errAECoercionFail;
    }
}

std::string NumberText(DescType from, const Number& n) {
    // std::get would throw on another alternative; ReadNumber returns SInt64 for these three
    // types, which this relies on.
    if (from == typeBoolean || from == typeTrue || from == typeFalse)
        return std::get<SInt64>(n) ? "true" : "false";
    char buf[64];
    std::to_chars_result r;
    // to_chars ignores the locale and gives the shortest text that reads back as the same double,
    // so 0.1 becomes "0.1". The 64 byte buffer is ample for that, which is why r.ec is not
    // examined.
    if (auto* s = std::get_if<SInt64>(&n)) r = std::to_chars(buf, buf + sizeof buf, *s);
    else if (auto* u = std::get_if<UInt64>(&n)) r = std::to_chars(buf, buf + sizeof buf, *u);
    else r = std::to_chars(buf, buf + sizeof buf, std::get<double>(n));
    return std::string(buf, r.ptr);
}

// Accepts what NumberText writes, including the lower-case words "true" and "false", with blanks
// and tabs around it. The whole remaining text must be a number: "12 km" fails because parsing
// stops before the end.
std::optional<Number> ParseNumber(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    if (s.empty()) return std::nullopt;
    if (s == "true") return Number(SInt64(1));
    if (s == "false") return Number(SInt64(0));
    // from_chars does not take a leading plus sign, so it is removed first.
    if (s.front() == '+') s.remove_prefix(1);
    const char* end = s.data() + s.size();
    SInt64 i = 0;
    // The order keeps whole numbers exact: signed first, then unsigned for values such as
    // 9223372036854775808 that are one too big for SInt64, and double last for fractions,
    // exponents and still larger values.
    if (auto r = std::from_chars(s.data(), end, i); r.ec == std::errc() && r.ptr == end) return Number(i);
    UInt64 u = 0;
    if (auto r = std::from_chars(s.data(), end, u); r.ec == std::errc() && r.ptr == end) return Number(u);
    double d = 0;
    if (auto r = std::from_chars(s.data(), end, d); r.ec == std::errc() && r.ptr == end) return Number(d);
    return std::nullopt;
}

// ---- Texts

bool IsTextType(DescType t) {
    return t == typeChar || t == typeUTF8Text || t == typeUnicodeText || t == typeUTF16ExternalRepresentation ||
           t == typeIntlText;
}

// The text as UTF-8; false for bytes that are no text of the type.
bool ReadText(DescType t, const std::vector<UInt8>& d, std::string& out) {
    const std::string_view bytes(reinterpret_cast<const char*>(d.data()), d.size());
    switch (t) {
    case typeChar:
        out = pv::text::MacRomanToUtf8(bytes);
        return true;
    case typeUTF8Text:
        out.assign(bytes);
        return true;
    case typeIntlText:
        // International text starts with 4 bytes of script and language codes. They are skipped
        // without being examined, and the rest is read as MacRoman.
        if (d.size() < 4) return false;
        out = pv::text::MacRomanToUtf8(bytes.substr(4));
        return true;
    case typeUnicodeText: {
        if (d.size() % 2) return false;
        std::u16string u(d.size() / 2, u'\0');
        // typeUnicodeText holds UTF-16 units in host byte order, so the bytes are copied as they
        // stand. The external form below needs its byte order worked out instead.
        if (!d.empty()) std::memcpy(u.data(), d.data(), d.size());
        out = pv::text::Utf16ToUtf8(u);
        return true;
    }
    case typeUTF16ExternalRepresentation: {
        if (d.size() % 2) return false;
        std::size_t i = 0;
        bool little = false;
        // A byte order mark decides the order and is not part of the text; without one the bytes
        // are read as big-endian. FF FE 41 00 and 00 41 both give "A".
        if (d.size() >= 2 && d[0] == 0xFF && d[1] == 0xFE) { little = true; i = 2; }
        else if (d.size() >= 2 && d[0] == 0xFE && d[1] == 0xFF) { i = 2; }
        std::u16string u;
        for (; i + 1 < d.size(); i += 2)
            u.push_back(char16_t(little ? (d[i] | d[i + 1] << 8) : (d[i] << 8 | d[i + 1])));
        out = pv::text::Utf16ToUtf8(u);
        return true;
    }
    default:
        return false;
    }
}

OSErr WriteText(DescType to, const std::string& utf8, AEDesc* result) {
    switch (to) {
    case typeChar: {
        bool lossless = true;
        const std::string mr = pv::text::Utf8ToMacRoman(utf8, '?', &lossless);
        // A character that MacRoman lacks makes the coercion fail, so the text with '?'
        // substituted is never handed out.
        if (!lossless) return errAECoercionFail;
        return DataDesc(to, mr.data(), mr.size(), result);
    }
    case typeUTF8Text:
        return DataDesc(to, utf8.data(), utf8.size(), result);
    case typeIntlText: {
        bool lossless = true;
        const std::string mr = pv::text::Utf8ToMacRoman(utf8, '?', &lossless);
        if (!lossless) return errAECoercionFail;
        std::string bytes(4, '\0');  // script smRoman, language English
        bytes += mr;
        return DataDesc(to, bytes.data(), bytes.size(), result);
    }
    case typeUnicodeText: {
        const std::u16string u = pv::text::Utf8ToUtf16(utf8);
        return DataDesc(to, u.data(), u.size() * 2, result);
    }
    case typeUTF16ExternalRepresentation: {
        const std::u16string u = pv::text::Utf8ToUtf16(utf8);
        // The external form is written big-endian with its mark, whatever the host's byte order:
        // "A" becomes FE FF 00 41. ReadText recognises the same mark.
        std::vector<UInt8> bytes{0xFE, 0xFF};
        for (char16_t c : u) {
            bytes.push_back(UInt8(c >> 8));
            bytes.push_back(UInt8(c));
        }
        return DataDesc(to, bytes.data(), bytes.size(), result);
    }
    default:
        return errAECoercionFail;
    }
}

// ---- Four-character codes

bool IsCodeType(DescType t) {
    return t == typeEnumerated || t == typeType || t == typeKeyword || t == typeProperty ||
           t == typeAbsoluteOrdinal || t == typeSaveOptions;
}

// ---- Built-in coercions of plain data

OSErr CoerceData(DescType from, const std::vector<UInt8>& d, DescType to, AEDesc* result) {
    // Numbers and truth values.
    if (IsNumberType(from)) {
        // The value takes its source type's alternative here; range and rounding are settled by
        // the writer for the target type.
        const auto n = ReadNumber(from, d);
        if (!n) return errAECoercionFail;
        // typeTrue and typeFalse are excluded as targets, here and in the text branch below.
        if (IsNumberType(to) && to != typeTrue && to != typeFalse) return WriteNumber(to, *n, result);
        if (IsTextType(to)) return WriteText(to, NumberText(from, *n), result);
        return errAECoercionFail;
    }
    // Four-character codes travel as their bytes.
    if (IsCodeType(from)) {
        if (d.size() != 4) return errAECoercionFail;
        if (IsCodeType(to)) return DataDesc(to, d.data(), 4, result);
        if (to == typeBoolean) {
            const OSType c = CodeOf(d);
            // Only the two codes typeTrue and typeFalse have a truth value; other codes fail
            // instead of counting as true.
            if (c != typeTrue && c != typeFalse) return errAECoercionFail;
            const UInt8 b = c == typeTrue;
            return DataDesc(to, &b, 1, result);
        }
        if (IsTextType(to)) {
            const OSType c = CodeOf(d);
            // Shifting takes the characters from the value's high byte down, so the first
            // character of the code comes first in the text on a host of either byte order.
            const char chars[4] = {char(c >> 24), char(c >> 16), char(c >> 8), char(c)};
            return WriteText(to, pv::text::MacRomanToUtf8(std::string_view(chars, 4)), result);
        }
        return errAECoercionFail;
    }
    // File objects: alias, FSSpec, reference, URL and paths as text.
    if (IsFileType(from) || (IsTextType(from) && IsFileType(to))) {
        std::string path;
        OSErr status = errAECoercionFail;
        // This branch comes before the general text branch so that a text going to a file type is
        // taken as a path. The path is the common form between file types, and the status set by
        // FileDescToPath is passed on as it is.
        if (!FileDescToPath(from, d, path, &status)) return status;
        if (IsFileType(to)) return PathToFileDesc(path, to, result);
        if (IsTextType(to)) return WriteText(to, path, result);
        return errAECoercionFail;
    }
    if (IsTextType(from)) {
        std::string text;
        if (!ReadText(from, d, text)) return errAECoercionFail;
        if (IsTextType(to)) return WriteText(to, text, result);
        if (IsNumberType(to) && to != typeTrue && to != typeFalse) {
            const auto n = ParseNumber(text);
            if (!n) return errAECoercionFail;
            return WriteNumber(to, *n, result);
        }
        if (IsCodeType(to)) {
            bool lossless = true;
            const std::string mr = pv::text::Utf8ToMacRoman(text, '?', &lossless);
            // The code needs exactly 4 MacRoman bytes after conversion; shorter texts are not
            // padded, so "abc" fails.
            if (!lossless || mr.size() != 4) return errAECoercionFail;
            // The casts to UInt8 keep characters above 0x7F from being sign-extended where char is
            // signed, which would overwrite the bytes already placed higher up.
            const OSType c = OSType(UInt8(mr[0])) << 24 | OSType(UInt8(mr[1])) << 16 | OSType(UInt8(mr[2])) << 8 |
                             OSType(UInt8(mr[3]));
            return DataDesc(to, &c, 4, result);
        }
        return errAECoercionFail;
    }
    if (from == typeAppParameters && to == typeAppleEvent) {
        AEDesc event;
        const OSErr err = pv::ae::UnflattenDesc(d, &event);
        if (err != noErr) return errAECoercionFail;
        // The flattened bytes may describe some other kind of descriptor; that one is disposed of
        // here, since it will not reach the caller.
        if (!event.dataHandle || event.dataHandle->kind != Kind::Event) {
            AEDisposeDesc(&event);
            return errAECoercionFail;
        }
        *result = event;
        return noErr;
    }
    return errAECoercionFail;
}

// Types whose descriptors are plain data: a record never becomes one of them.
bool IsPlainDataType(DescType t) {
    return IsNumberType(t) || IsTextType(t) || IsCodeType(t) || IsFileType(t) || t == typeAEList ||
           t == typeAppleEvent || t == typeAppParameters || t == typeNull || t == typeApplSignature ||
           t == typeProcessSerialNumber || t == typeKernelProcessID || t == typeApplicationBundleID ||
           t == typeLongDateTime || t == typeQDPoint || t == typeQDRectangle;
}

// The order of the tests matters: wrapping into a list comes first, so that records and events can
// be wrapped too, before the branches that refuse most targets for them.
OSErr BuiltIn(const AEDesc& desc, DescType to, AEDesc* result) {
    const Node* node = desc.dataHandle;
    const Kind kind = node ? node->kind : Kind::Data;
    // Any single descriptor becomes a list of one item.
    if (to == typeAEList && kind != Kind::List) {
        AEDesc list;
        OSErr err = AECreateList(nullptr, 0, false, &list);
        // Index 0 appends, and AEPutDesc copies, so the list does not share storage with the
        // source.
        if (err == noErr) err = AEPutDesc(&list, 0, &desc);
        if (err != noErr) {
            AEDisposeDesc(&list);
            return err;
        }
        *result = list;
        return noErr;
    }
    // A list of one item becomes what its item becomes.
    if (kind == Kind::List) {
        // An empty list or one with several items has no single value to convert and fails.
        if (node->items.size() != 1) return errAECoercionFail;
        const AEDesc item = Borrow(node->items[0]);
        // Going back through AECoerceDesc gives installed handlers a chance at the item and
        // unwraps nested lists, so {{5}} still becomes 5. The borrowed item belongs to the list
        // and must not be disposed of.
        return AECoerceDesc(&item, to, result);
    }
    // Records take any record type (object specifiers and the like).
    if (kind == Kind::Record) {
        if (IsPlainDataType(to)) return errAECoercionFail;
        // Only the type code changes; the fields are copied as they are, without checking that
        // they suit the new type.
        return MakeDesc(to, *node, result);
    }
    if (kind == Kind::Event) {
        if (to != typeAppParameters) return errAECoercionFail;
        std::vector<UInt8> flat;
        const OSErr err = pv::ae::FlattenDesc(desc, flat, true);
        if (err != noErr) return err;
        return DataDesc(to, flat.data(), flat.size(), result);
    }
    // A descriptor without storage is treated as having no bytes. That is still enough for a
    // typeTrue or typeFalse source.
    static const std::vector<UInt8> none;
    return CoerceData(desc.descriptorType, node ? node->data : none, to, result);
}

}  // namespace

// The result is built in a local descriptor, so the source stays readable throughout even when
// both pointers name the same descriptor.
OSErr AECoerceDesc(const AEDesc* desc, DescType toType, AEDesc* result) {
    if (!desc || !result) return paramErr;
    AEDesc out;
    OSErr err;
    // Checked before the table: a handler is not called for a request that needs no conversion,
    // even when a wildcard entry would match.
    if (toType == typeWildCard || toType == desc->descriptorType) {
        err = AEDuplicateDesc(desc, &out);
    } else if (auto handler = FindCoercion(desc->descriptorType, toType)) {
        if (handler->descProc) {
            // An installed handler replaces the built-in coercion for its pair. If it returns an
            // error, that error goes to the caller and BuiltIn is not tried.
            err = handler->descProc(desc, toType, handler->refcon, &out);
        } else {
            static const Node empty;
            // The handler gets a pointer into this local vector, valid only until the call
            // returns.
            const std::vector<UInt8> bytes = DataBytes(desc->descriptorType, desc->dataHandle ? *desc->dataHandle : empty);
            err = handler->ptrProc(desc->descriptorType, bytes.data(), Size(bytes.size()), toType, handler->refcon, &out);
        }
    } else {
        err = BuiltIn(*desc, toType, &out);
    }
    if (err != noErr) {
        AEDisposeDesc(&out);
        // On failure the result becomes a null descriptor, except when it is also the source,
        // which would lose its data.
        if (desc != result) *result = AEDesc{};
        return err;
    }
    *result = out;
    return noErr;
}

// Wraps the bytes in a temporary descriptor so that pointer and descriptor callers follow the same
// rules; the result is independent of it, and it is freed on success and failure alike.
OSErr AECoercePtr(DescType typeCode, const void* dataPtr, Size dataSize, DescType toType, AEDesc* result) {
    if (!result) return paramErr;
    AEDesc from;
    OSErr err = AECreateDesc(typeCode, dataPtr, dataSize, &from);
    if (err != noErr) {
        *result = AEDesc{};
        return err;
    }
    err = AECoerceDesc(&from, toType, result);
    AEDisposeDesc(&from);
    return err;
}

// The two overloads differ by procedure type, and fromTypeIsDesc has to agree with the one chosen,
// otherwise paramErr. Installing again for the same pair replaces the earlier handler. The last
// argument is ignored: there is a single table.
OSErr AEInstallCoercionHandler(DescType fromType, DescType toType, AECoerceDescUPP handler, SRefCon handlerRefcon,
                               Boolean fromTypeIsDesc, Boolean) {
    if (!handler || !fromTypeIsDesc) return paramErr;
    std::lock_guard lock(g_coercionMutex);
    Coercions()[{fromType, toType}] = CoercionHandler{handler, nullptr, handlerRefcon};
    return noErr;
}

OSErr AEInstallCoercionHandler(DescType fromType, DescType toType, AECoercePtrUPP handler, SRefCon handlerRefcon,
                               Boolean fromTypeIsDesc, Boolean) {
    if (!handler || fromTypeIsDesc) return paramErr;
    std::lock_guard lock(g_coercionMutex);
    Coercions()[{fromType, toType}] = CoercionHandler{nullptr, handler, handlerRefcon};
    return noErr;
}

// The types must be those given at installation; typeWildCard here names the wildcard entry and
// does not match others. A null handler removes whatever is installed, a non-null one only if it
// is the installed procedure.
OSErr AERemoveCoercionHandler(DescType fromType, DescType toType, void* handler, Boolean) {
    std::lock_guard lock(g_coercionMutex);
    auto& t = Coercions();
    auto it = t.find({fromType, toType});
    if (it == t.end()) return errAEHandlerNotFound;
    const void* installed = it->second.descProc ? reinterpret_cast<void*>(it->second.descProc)
                                                : reinterpret_cast<void*>(it->second.ptrProc);
    if (handler && handler != installed) return errAEHandlerNotFound;
    t.erase(it);
    return noErr;
}

namespace pv::ae::detail {
// Drops every installed handler, leaving the built-in coercions in effect.
void ResetCoercionHandlers() {
    std::lock_guard lock(g_coercionMutex);
    Coercions().clear();
}
}  // namespace pv::ae::detail
