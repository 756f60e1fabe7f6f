// XML property lists: parsing (expat, hostile-input limits), writing, and the
// per-application preferences file with its atomic write.
#include "platform/detail/PosixIO.h"
#include "platform/prefs/PropertyList.h"

#include "platform/files/Folders.h"

#include <dirent.h>
#include <expat.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

namespace pv::prefs {

// ---------------------------------------------------------------------------
// Values

PlistValue PlistValue::String(std::string s) {
    PlistValue v;
    v.kind = Kind::String;
    v.text = std::move(s);
    return v;
}

PlistValue PlistValue::Integer(std::int64_t value) {
    PlistValue v;
    v.kind = Kind::Integer;
    v.integer = value;
    return v;
}

PlistValue PlistValue::Real(double value) {
    PlistValue v;
    v.kind = Kind::Real;
    v.real = value;
    return v;
}

PlistValue PlistValue::Boolean(bool value) {
    PlistValue v;
    v.kind = Kind::Boolean;
    v.boolean = value;
    return v;
}

PlistValue PlistValue::Data(const void* bytes, std::size_t length) {
    PlistValue v;
    v.kind = Kind::Data;
    if (bytes && length) {
        const auto* p = static_cast<const std::uint8_t*>(bytes);
        v.data.assign(p, p + length);
    }
    return v;
}

PlistValue PlistValue::Date(std::string iso) {
    PlistValue v;
    v.kind = Kind::Date;
    v.text = std::move(iso);
    return v;
}

bool PlistValue::operator==(const PlistValue& o) const {
    if (kind != o.kind) return false;
    switch (kind) {
    case Kind::String:
    case Kind::Date: return text == o.text;
    case Kind::Integer: return integer == o.integer;
    case Kind::Real: return std::memcmp(&real, &o.real, sizeof real) == 0;
    case Kind::Boolean: return boolean == o.boolean;
    case Kind::Data: return data == o.data;
    case Kind::Array: return items == o.items;
    case Kind::Dict: return keys == o.keys && items == o.items;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Base64

namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Digit(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool IsXmlSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

namespace {

// Writes the Base64 text of `length` bytes (with its padding) at `d`
// ((length + 2) / 3 * 4 bytes); returns the end.
char* Base64Into(char* d, const std::uint8_t* bytes, std::size_t length) {
    std::size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const std::uint32_t n = (std::uint32_t(bytes[i]) << 16) | (std::uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        *d++ = kBase64Alphabet[(n >> 18) & 63];
        *d++ = kBase64Alphabet[(n >> 12) & 63];
        *d++ = kBase64Alphabet[(n >> 6) & 63];
        *d++ = kBase64Alphabet[n & 63];
    }
    if (length - i == 1) {
        const std::uint32_t n = std::uint32_t(bytes[i]) << 16;
        *d++ = kBase64Alphabet[(n >> 18) & 63];
        *d++ = kBase64Alphabet[(n >> 12) & 63];
        *d++ = '=';
        *d++ = '=';
    } else if (length - i == 2) {
        const std::uint32_t n = (std::uint32_t(bytes[i]) << 16) | (std::uint32_t(bytes[i + 1]) << 8);
        *d++ = kBase64Alphabet[(n >> 18) & 63];
        *d++ = kBase64Alphabet[(n >> 12) & 63];
        *d++ = kBase64Alphabet[(n >> 6) & 63];
        *d++ = '=';
    }
    return d;
}

// Appends the Base64 text of `length` bytes (with its padding) to `out`.
void AppendBase64(std::string& out, const std::uint8_t* bytes, std::size_t length) {
    const std::size_t start = out.size();
    out.resize(start + (length + 2) / 3 * 4);
    Base64Into(out.data() + start, bytes, length);
}

}  // namespace

std::string Base64Encode(const std::uint8_t* bytes, std::size_t length) {
    std::string out;
    AppendBase64(out, bytes, length);
    return out;
}

namespace {

// Decodes into `out`, which may be the text itself (three bytes are written
// for every four digits read, never ahead of the reading); `written` is what
// was decoded.
bool Base64DecodeInto(std::string_view text, std::uint8_t* out, std::size_t& written) {
    // Each character's digit (0 to 63), or what else it is.
    enum : std::uint8_t { kSpace = 64, kPad = 65, kOther = 66 };
    static const std::array<std::uint8_t, 256> kClass = [] {
        std::array<std::uint8_t, 256> t{};
        for (int c = 0; c < 256; ++c) {
            const int d = Base64Digit(static_cast<unsigned char>(c));
            t[std::size_t(c)] = d >= 0                                            ? std::uint8_t(d)
                                : IsXmlSpace(static_cast<unsigned char>(c)) ? std::uint8_t(kSpace)
                                : c == '='                                        ? std::uint8_t(kPad)
                                                                                  : std::uint8_t(kOther);
        }
        return t;
    }();
    written = 0;
    std::uint32_t acc = 0;
    int bits = 0;
    int digits = 0;
    int padding = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Four digits at a group's start (nearly all of a value): three
        // bytes at once.
        if (bits == 0 && padding == 0 && i + 4 <= n) {
            // As many whole groups as follow one another (a line of a
            // written file is sixteen).
            std::size_t at = i;
            while (at + 4 <= n) {
                const std::uint8_t k0 = kClass[p[at]], k1 = kClass[p[at + 1]], k2 = kClass[p[at + 2]],
                                   k3 = kClass[p[at + 3]];
                if ((k0 | k1 | k2 | k3) >= 64) break;
                const std::uint32_t group = (std::uint32_t(k0) << 18) | (std::uint32_t(k1) << 12) |
                                            (std::uint32_t(k2) << 6) | k3;
                out[written] = std::uint8_t(group >> 16);
                out[written + 1] = std::uint8_t(group >> 8);
                out[written + 2] = std::uint8_t(group);
                written += 3;
                at += 4;
            }
            if (at > i) {
                digits += int(at - i);
                i = at - 1;
                continue;
            }
        }
        const std::uint8_t k = kClass[p[i]];
        if (k == kSpace) continue;
        if (k == kPad) {
            ++padding;
            if (padding > 2) break;
            continue;
        }
        if (padding || k == kOther) {  // nothing but padding after padding
            padding = 3;
            break;
        }
        acc = (acc << 6) | k;
        bits += 6;
        ++digits;
        if (bits >= 8) {
            bits -= 8;
            out[written++] = std::uint8_t(acc >> bits);
        }
    }
    if (padding > 2) {
        written = 0;
        return false;
    }
    // A group of one digit cannot carry a byte; padding must complete a group.
    if (digits % 4 == 1) return false;
    if (padding && (digits + padding) % 4 != 0) return false;
    return true;
}

}  // namespace

bool Base64Decode(std::string_view text, std::vector<std::uint8_t>& out) {
    // At most three bytes for every four digits: the vector is cut to what
    // was written at the end.
    out.resize(text.size() / 4 * 3 + 3);
    std::size_t written = 0;
    const bool ok = Base64DecodeInto(text, out.data(), written);
    out.resize(written);
    return ok;
}

// ---------------------------------------------------------------------------
// Text escaping
//
// XML 1.0 cannot carry most control characters, not even as character
// references, yet settings texts are Mac Roman and may hold any byte (a file
// type code of four zero bytes, for example). Control characters other than
// tab, line feed and carriage return are therefore written as the private-use
// characters U+E000 + c and read back as c. Carriage return is written as a
// character reference so that line-end normalisation keeps it.

namespace {

constexpr char32_t kControlBase = 0xE000;

// Decodes one UTF-8 sequence at s[i]; returns the code point, or U+FFFD for a
// malformed, overlong or surrogate sequence (advancing one byte).
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int need = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) { need = 1; cp = b0 & 0x1F; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { need = 2; cp = b0 & 0x0F; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { need = 3; cp = b0 & 0x07; min = 0x10000; }
    else { ++i; return 0xFFFD; }
    if (s.size() - i <= std::size_t(need)) {  // fewer bytes left than the sequence needs
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= need; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += need + 1;
    return cp;
}

char* PutUtf8(char* d, char32_t cp) {
    if (cp < 0x80) {
        *d++ = char(cp);
    } else if (cp < 0x800) {
        *d++ = char(0xC0 | (cp >> 6));
        *d++ = char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *d++ = char(0xE0 | (cp >> 12));
        *d++ = char(0x80 | ((cp >> 6) & 0x3F));
        *d++ = char(0x80 | (cp & 0x3F));
    } else {
        *d++ = char(0xF0 | (cp >> 18));
        *d++ = char(0x80 | ((cp >> 12) & 0x3F));
        *d++ = char(0x80 | ((cp >> 6) & 0x3F));
        *d++ = char(0x80 | (cp & 0x3F));
    }
    return d;
}

// Every byte of a text takes at most this many in its escaped form ("&amp;").
constexpr std::size_t kEscapedBytesPerByte = 5;

// Writes the escaped form of `s` at `d` (room for kEscapedBytesPerByte
// bytes per byte of `s`); returns the end.
char* EscapeInto(char* d, std::string_view s) {
    // The bytes that need no escape: printable ASCII but the markup characters.
    static constexpr auto kPlain = [] {
        std::array<bool, 256> t{};
        for (int c = 0x20; c < 0x80; ++c) t[std::size_t(c)] = c != '&' && c != '<' && c != '>';
        return t;
    }();
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        // A run of ASCII that needs no escape (nearly every key and text)
        // goes out as it stands: eight bytes at a time while none of them
        // can need one (no control character, no byte of 128 or more, none
        // of the markup characters), then byte by byte.
        const std::size_t start = i;
        while (i + 8 <= n) {
            std::uint64_t v;
            std::memcpy(&v, s.data() + i, 8);
            constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
            const auto zeroIn = [](std::uint64_t x) { return (x - kOnes) & ~x & kHigh; };
            if ((v & kHigh) | ((v - 0x20 * kOnes) & ~v & kHigh) | zeroIn(v ^ ('&' * kOnes)) | zeroIn(v ^ ('<' * kOnes)) |
                zeroIn(v ^ ('>' * kOnes)))
                break;
            std::memcpy(d, &v, 8);
            d += 8;
            i += 8;
        }
        std::size_t plain = i;
        while (plain < n && kPlain[static_cast<unsigned char>(s[plain])]) *d++ = s[plain++];
        if (plain > start) {
            i = plain;
            continue;
        }
        char32_t cp = NextCodePoint(s, i);
        switch (cp) {
        case '&': std::memcpy(d, "&amp;", 5), d += 5; continue;
        case '<': std::memcpy(d, "&lt;", 4), d += 4; continue;
        case '>': std::memcpy(d, "&gt;", 4), d += 4; continue;
        case '\r': std::memcpy(d, "&#13;", 5), d += 5; continue;
        case '\t':
        case '\n': *d++ = char(cp); continue;
        default: break;
        }
        if (cp < 0x20) cp = kControlBase + cp;
        else if (cp == 0xFFFE || cp == 0xFFFF) cp = 0xFFFD;
        d = PutUtf8(d, cp);
    }
    return d;
}

void AppendEscaped(std::string& out, std::string_view s) {
    const std::size_t start = out.size();
    out.resize(start + s.size() * kEscapedBytesPerByte);
    char* end = EscapeInto(out.data() + start, s);
    out.resize(std::size_t(end - out.data()));
}

// Undoes the control-character mapping of AppendEscaped on parsed text.
std::string UnmapControls(std::string s) {
    // U+E000..U+E01F is EE 80 80..9F in UTF-8.
    if (s.find('\xEE') == std::string::npos) return s;
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (i + 2 < s.size() && static_cast<unsigned char>(s[i]) == 0xEE && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(s[i + 2]) & 0xE0) == 0x80) {
            out += char(static_cast<unsigned char>(s[i + 2]) - 0x80);
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsXmlSpace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && IsXmlSpace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool OnlySpace(std::string_view s) { return Trim(s).empty(); }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Decimal or 0x-hexadecimal, optionally signed. Values beyond 64 bits are
// clamped: the number is readable, only its size is out of range.
bool ParseInteger(std::string_view s, std::int64_t& out) {
    // Nearly every stored number: a few decimal digits, perhaps negative.
    if (!s.empty() && s.size() <= 18) {
        std::size_t i = s[0] == '-' ? 1 : 0;
        if (i < s.size()) {
            std::int64_t v = 0;
            for (; i < s.size(); ++i) {
                const unsigned d = unsigned(static_cast<unsigned char>(s[i])) - '0';
                if (d > 9) break;
                v = v * 10 + std::int64_t(d);
            }
            if (i == s.size()) {
                out = s[0] == '-' ? -v : v;
                return true;
            }
        }
    }
    s = Trim(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty()) return false;
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
    if (ec == std::errc::invalid_argument || end != s.data() + s.size()) return false;
    if (ec == std::errc::result_out_of_range) magnitude = std::numeric_limits<std::uint64_t>::max();
    if (negative) {
        constexpr std::uint64_t limit = std::uint64_t(1) << 63;
        out = magnitude >= limit ? std::numeric_limits<std::int64_t>::min() : -std::int64_t(magnitude);
    } else {
        out = magnitude > std::uint64_t(std::numeric_limits<std::int64_t>::max())
                  ? std::numeric_limits<std::int64_t>::max()
                  : std::int64_t(magnitude);
    }
    return true;
}

bool ParseReal(std::string_view s, double& out) {
    s = Trim(s);
    bool negative = false;
    std::string_view body = s;
    if (!body.empty() && (body.front() == '-' || body.front() == '+')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    if (EqualsIgnoringCase(body, "nan")) {
        out = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (EqualsIgnoringCase(body, "inf") || EqualsIgnoringCase(body, "infinity")) {
        out = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }
    if (body.empty() || body.front() == '-' || body.front() == '+') return false;
    double value = 0;
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    if (end != body.data() + body.size()) return false;
    if (ec == std::errc::result_out_of_range) {
        // Too large gives infinity, too small zero, as strtod does; a negative
        // exponent tells the two apart.
        const auto e = body.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < body.size() && body[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (ec != std::errc()) {
        return false;
    }
    out = negative ? -value : value;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Parsing

namespace {

enum class Elem { Plist, Dict, Array, Key, String, Integer, Real, Data, Date, True, False };

struct Frame {
    Elem elem;
    PlistValue value;        // containers: what was collected so far
    std::string text;        // leaves: character data
    std::string pendingKey;  // dictionaries: the key waiting for its value
    bool hasKey = false;
    bool hasValue = false;   // plist: its one value arrived
};

struct ParseState {
    XML_Parser parser = nullptr;
    std::vector<Frame> stack;
    PlistValue root;
    bool haveRoot = false;
    PlistStatus status = PlistStatus::ok;
    std::size_t valueCount = 0;

    void Fail(PlistStatus s) {
        if (status == PlistStatus::ok) status = s;
        XML_StopParser(parser, XML_FALSE);
    }
    bool failed() const { return status != PlistStatus::ok; }
};

bool ElementFor(const char* name, Elem& e) {
    static constexpr struct { const char* name; Elem elem; } kTable[] = {
        {"plist", Elem::Plist},   {"dict", Elem::Dict}, {"array", Elem::Array}, {"key", Elem::Key},
        {"string", Elem::String}, {"integer", Elem::Integer}, {"real", Elem::Real}, {"data", Elem::Data},
        {"date", Elem::Date},     {"true", Elem::True}, {"false", Elem::False},
    };
    for (const auto& row : kTable) {
        if (std::strcmp(row.name, name) == 0) {
            e = row.elem;
            return true;
        }
    }
    return false;
}

bool IsLeaf(Elem e) { return e != Elem::Plist && e != Elem::Dict && e != Elem::Array; }

// Whether the frame on top of the stack accepts a value now.
bool AcceptsValue(const ParseState& st) {
    if (st.stack.empty()) return !st.haveRoot;
    const Frame& top = st.stack.back();
    switch (top.elem) {
    case Elem::Plist: return !top.hasValue;
    case Elem::Array: return true;
    case Elem::Dict: return top.hasKey;
    default: return false;
    }
}

void XMLCALL OnStart(void* user, const XML_Char* name, const XML_Char** /*attrs*/) {
    auto& st = *static_cast<ParseState*>(user);
    if (st.failed()) return;
    Elem e;
    if (!ElementFor(name, e)) return st.Fail(PlistStatus::damaged);
    if (st.stack.size() >= std::size_t(kMaxPlistDepth)) return st.Fail(PlistStatus::tooLarge);
    if (e == Elem::Plist) {
        if (!st.stack.empty() || st.haveRoot) return st.Fail(PlistStatus::damaged);
    } else if (e == Elem::Key) {
        if (st.stack.empty() || st.stack.back().elem != Elem::Dict || st.stack.back().hasKey)
            return st.Fail(PlistStatus::damaged);
    } else {
        if (!AcceptsValue(st)) return st.Fail(PlistStatus::damaged);
        if (++st.valueCount > kMaxPlistValues) return st.Fail(PlistStatus::tooLarge);
    }
    Frame f;
    f.elem = e;
    if (e == Elem::Dict) f.value.kind = PlistValue::Kind::Dict;
    if (e == Elem::Array) f.value.kind = PlistValue::Kind::Array;
    st.stack.push_back(std::move(f));
}

void XMLCALL OnText(void* user, const XML_Char* s, int len) {
    auto& st = *static_cast<ParseState*>(user);
    if (st.failed() || st.stack.empty() || len <= 0) return;
    Frame& top = st.stack.back();
    const std::string_view piece(s, std::size_t(len));
    if (IsLeaf(top.elem)) top.text.append(piece);
    else if (!OnlySpace(piece)) st.Fail(PlistStatus::damaged);
}

// Turns a finished leaf frame into its value; false when its text is not valid
// for its element.
bool LeafValue(Frame& f, PlistValue& v) {
    switch (f.elem) {
    case Elem::String: v = PlistValue::String(UnmapControls(std::move(f.text))); return true;
    case Elem::Date: v = PlistValue::Date(std::string(Trim(f.text))); return true;
    case Elem::True:
    case Elem::False:
        if (!OnlySpace(f.text)) return false;
        v = PlistValue::Boolean(f.elem == Elem::True);
        return true;
    case Elem::Integer: {
        std::int64_t n = 0;
        if (!ParseInteger(f.text, n)) return false;
        v = PlistValue::Integer(n);
        return true;
    }
    case Elem::Real: {
        double d = 0;
        if (!ParseReal(f.text, d)) return false;
        v = PlistValue::Real(d);
        return true;
    }
    case Elem::Data:
        v.kind = PlistValue::Kind::Data;
        return Base64Decode(f.text, v.data);
    default: return false;
    }
}

void XMLCALL OnEnd(void* user, const XML_Char* /*name*/) {
    auto& st = *static_cast<ParseState*>(user);
    if (st.failed() || st.stack.empty()) return;
    Frame f = std::move(st.stack.back());
    st.stack.pop_back();

    if (f.elem == Elem::Plist) {
        if (!f.hasValue) return st.Fail(PlistStatus::damaged);
        return;  // its value went to the root when it ended
    }
    if (f.elem == Elem::Key) {
        Frame& dict = st.stack.back();  // checked when the key started
        dict.pendingKey = UnmapControls(std::move(f.text));
        dict.hasKey = true;
        return;
    }

    PlistValue v;
    if (f.elem == Elem::Dict) {
        if (f.hasKey) return st.Fail(PlistStatus::damaged);  // a key without a value
        v = std::move(f.value);
    } else if (f.elem == Elem::Array) {
        v = std::move(f.value);
    } else if (!LeafValue(f, v)) {
        return st.Fail(PlistStatus::damaged);
    }

    if (st.stack.empty()) {
        st.root = std::move(v);
        st.haveRoot = true;
        return;
    }
    Frame& parent = st.stack.back();
    switch (parent.elem) {
    case Elem::Plist:
        st.root = std::move(v);
        st.haveRoot = true;
        parent.hasValue = true;
        break;
    case Elem::Array: parent.value.items.push_back(std::move(v)); break;
    case Elem::Dict:
        parent.value.keys.push_back(std::move(parent.pendingKey));
        parent.value.items.push_back(std::move(v));
        parent.pendingKey.clear();
        parent.hasKey = false;
        break;
    default: st.Fail(PlistStatus::damaged); break;
    }
}

// Any entity declaration ends the parse: property lists need none, and
// refusing them rules out every expansion attack.
void XMLCALL OnEntityDecl(void* user, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                          const XML_Char*, const XML_Char*) {
    static_cast<ParseState*>(user)->Fail(PlistStatus::damaged);
}

void XMLCALL OnSkippedEntity(void* user, const XML_Char*, int) {
    static_cast<ParseState*>(user)->Fail(PlistStatus::damaged);
}

}  // namespace

// ---------------------------------------------------------------------------
// The form this program writes, read without the XML parser
//
// A settings file is read at every start, and nearly always it is the file
// SerializePlist wrote: a flat dictionary of scalar values, one to a line, in
// the writer's layout. That form is read here directly, a few times faster
// than through the XML parser. Anything else (another layout, a container
// value, a reference other than the writer's four, a character XML does not
// allow, a value the leaf rules refuse) makes the reader give up, and the XML
// parser reads the file as before, so every file is read as it always was.

// The entries are read straight from the file's bytes: a key or text that
// needs no decoding is a view of the file itself; the others (texts with
// references or mapped control characters, and the data) are decoded into a
// second buffer of the file's size, which every such decoding fits.

namespace {

class WrittenForm {
public:
    // `out` holds at least xml.size() bytes.
    WrittenForm(std::string_view xml, char* out) : s_(xml), out_(out) {}

    // The entries in the order of their keys (a key given twice keeps its
    // last value); false (and the entries left unfinished) when the text is
    // not in the writer's form.
    bool Read(std::vector<detail::StoredEntry>& entries) {
        if (!Take("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n")) return false;
        entries.clear();
        entries.reserve(s_.size() / 64 + 16);
        std::size_t values = 1;  // the dictionary itself
        bool ordered = true;     // the keys in strictly rising order, as the writer writes them
        while (!Take("</dict>\n</plist>\n")) {
            std::string_view raw;
            bool refs = false, high = false;
            if (!Take("\t<key>") || !Text(raw, refs, high) || !Take("</key>\n\t")) return false;
            if (++values > kMaxPlistValues) return false;
            detail::StoredEntry& e = entries.emplace_back();
            e.key = (refs || high) ? Decode(raw, true) : raw;
            if (entries.size() > 1 && !(entries[entries.size() - 2].key < e.key)) ordered = false;
            if (Take("<true/>\n")) {
                e.kind = PlistValue::Kind::Boolean;
                e.boolean = true;
                continue;
            }
            if (Take("<false/>\n")) {
                e.kind = PlistValue::Kind::Boolean;
                continue;
            }
            std::string_view close;
            if (Take("<string>")) e.kind = PlistValue::Kind::String, close = "</string>\n";
            else if (Take("<integer>")) e.kind = PlistValue::Kind::Integer, close = "</integer>\n";
            else if (Take("<data>")) {
                e.kind = PlistValue::Kind::Data;
                // Base64 lines (most of a file's bytes): the decoder itself
                // takes nothing but digits, padding and white space, which
                // the XML parser reads as they stand, so they are not checked
                // twice. Text with a reference goes the common way.
                const void* lt = std::memchr(s_.data() + at_, '<', s_.size() - at_);
                if (!lt) return false;
                const std::size_t end = std::size_t(static_cast<const char*>(lt) - s_.data());
                raw = s_.substr(at_, end - at_);
                if (!std::memchr(raw.data(), '&', raw.size())) {
                    at_ = end;
                    if (!Take("</data>\n") || !Leaf(e, raw, false, false)) return false;
                    continue;
                }
                close = "</data>\n";
            }
            else if (Take("<real>")) e.kind = PlistValue::Kind::Real, close = "</real>\n";
            else if (Take("<date>")) e.kind = PlistValue::Kind::Date, close = "</date>\n";
            else return false;
            if (!Text(raw, refs, high) || !Take(close)) return false;
            if (!Leaf(e, raw, refs, high)) return false;
        }
        if (at_ != s_.size()) return false;
        if (!ordered) {
            // Edited by hand: sorted, and of a key given twice the last value kept.
            std::stable_sort(entries.begin(), entries.end(),
                             [](const detail::StoredEntry& a, const detail::StoredEntry& b) { return a.key < b.key; });
            std::size_t kept = 0;
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (i + 1 < entries.size() && entries[i + 1].key == entries[i].key) continue;
                if (kept != i) entries[kept] = std::move(entries[i]);
                ++kept;
            }
            entries.resize(kept);
        }
        return true;
    }

private:
    // The literal at the current place (compared with its size known, so
    // without a call).
    template <std::size_t N>
    bool Take(const char (&literal)[N]) {
        constexpr std::size_t n = N - 1;
        if (s_.size() - at_ < n || std::memcmp(s_.data() + at_, literal, n) != 0) return false;
        at_ += n;
        return true;
    }
    bool Take(std::string_view literal) {
        if (s_.compare(at_, literal.size(), literal) != 0) return false;
        at_ += literal.size();
        return true;
    }

    // The value of a leaf from its text, by the rules of the XML parser's
    // reading (LeafValue).
    bool Leaf(detail::StoredEntry& e, std::string_view raw, bool refs, bool high) {
        switch (e.kind) {
        case PlistValue::Kind::String: {
            const std::string_view text = (refs || high) ? Decode(raw, true) : raw;
            Keep(e, text);
            return true;
        }
        case PlistValue::Kind::Date: {
            // References resolved, the text kept as it stands otherwise.
            Keep(e, Trim(refs ? Decode(raw, false) : raw));
            return true;
        }
        case PlistValue::Kind::Integer:
            // A scratch decoding (the place is not kept).
            return ParseInteger(refs ? Scratch(raw) : raw, e.integer);
        case PlistValue::Kind::Real: return ParseReal(refs ? Scratch(raw) : raw, e.real);
        case PlistValue::Kind::Data: {
            std::string_view text = refs ? Scratch(raw) : raw;
            std::size_t written = 0;
            auto* place = reinterpret_cast<std::uint8_t*>(out_ + used_);
            if (!Base64DecodeInto(text, place, written)) return false;
            Keep(e, std::string_view(out_ + used_, written));
            used_ += written;
            return true;
        }
        default: return false;
        }
    }

    // The entry's bytes: a view of the file or of the decoded buffer, whose
    // places the store may write a shorter value over.
    static void Keep(detail::StoredEntry& e, std::string_view bytes) {
        e.bytes = const_cast<char*>(bytes.data());
        e.size = e.capacity = bytes.size();
    }

    // The text with the writer's references resolved (and, for keys and
    // strings, the control characters it mapped undone), written at the end
    // of the decoded buffer and kept there.
    std::string_view Decode(std::string_view raw, bool unmap) {
        const std::string_view d = DecodeAt(raw, unmap, out_ + used_);
        used_ += d.size();
        return d;
    }

    // The same, resolved into the free end of the buffer without keeping it.
    std::string_view Scratch(std::string_view raw) { return DecodeAt(raw, false, out_ + used_); }

    static std::string_view DecodeAt(std::string_view raw, bool unmap, char* to) {
        char* d = to;
        const std::size_t n = raw.size();
        for (std::size_t i = 0; i < n; ++i) {
            const char c = raw[i];
            if (c == '&') {
                // Text checked every reference: one of the writer's four.
                if (raw.compare(i, 5, "&amp;") == 0) *d++ = '&', i += 4;
                else if (raw.compare(i, 4, "&lt;") == 0) *d++ = '<', i += 3;
                else if (raw.compare(i, 4, "&gt;") == 0) *d++ = '>', i += 3;
                else *d++ = '\r', i += 4;  // &#13;
                continue;
            }
            // U+E000..U+E01F (EE 80 80..9F) stand for the control characters.
            if (unmap && static_cast<unsigned char>(c) == 0xEE && i + 2 < n &&
                static_cast<unsigned char>(raw[i + 1]) == 0x80 && (static_cast<unsigned char>(raw[i + 2]) & 0xE0) == 0x80) {
                *d++ = char(static_cast<unsigned char>(raw[i + 2]) - 0x80);
                i += 2;
                continue;
            }
            *d++ = c;
        }
        return std::string_view(to, std::size_t(d - to));
    }

    // Character data up to the next '<' as it stands in the file: `refs`
    // when it holds one of the writer's references, `high` when it holds a
    // byte that may begin a mapped control character. False for anything
    // the writer does not produce or XML does not allow (the XML parser then
    // decides).
    bool Text(std::string_view& raw, bool& refs, bool& high) {
        refs = high = false;
        // The bytes that stand for themselves: printable ASCII other than
        // the three markup characters, tab and line feed.
        static constexpr auto kPlain = [] {
            std::array<bool, 256> t{};
            for (int c = 0x20; c < 0x80; ++c) t[std::size_t(c)] = c != '&' && c != '<' && c != '>';
            t['\t'] = t['\n'] = true;
            return t;
        }();
        const std::size_t start = at_;
        const std::size_t size = s_.size();
        while (at_ < size) {
            while (at_ < size && kPlain[static_cast<unsigned char>(s_[at_])]) ++at_;
            if (at_ == size) break;
            const auto c = static_cast<unsigned char>(s_[at_]);
            if (c == '<') {
                raw = s_.substr(start, at_ - start);
                return true;
            }
            if (c == '&') {
                static constexpr std::string_view kRefs[] = {"&amp;", "&lt;", "&gt;", "&#13;"};
                bool known = false;
                for (const std::string_view r : kRefs) {
                    if (s_.compare(at_, r.size(), r) == 0) {
                        at_ += r.size();
                        known = true;
                        break;
                    }
                }
                if (!known) return false;
                refs = true;
                continue;
            }
            if (c < 0x80) return false;  // '>', carriage return, other control characters
            // A well-formed UTF-8 sequence of a character XML allows.
            std::size_t next = at_;
            const char32_t cp = NextCodePoint(s_, next);
            if (cp == 0xFFFD && s_.compare(at_, 3, "\xEF\xBF\xBD") != 0) return false;
            if (cp == 0xFFFE || cp == 0xFFFF) return false;
            if (c == 0xEE) high = true;
            at_ = next;
        }
        return false;  // no end tag
    }

    std::string_view s_;
    std::size_t at_ = 0;
    char* out_;
    std::size_t used_ = 0;
};

PlistStatus ParseWithXmlParser(std::string_view xml, PlistDict& out);

// The entries of the writer's form as a dictionary; false when the text is
// not in that form.
bool ReadWrittenFormInto(std::string_view xml, PlistDict& out) {
    std::unique_ptr<char[]> decoded(new char[xml.size() ? xml.size() : 1]);
    std::vector<detail::StoredEntry> entries;
    if (!WrittenForm(xml, decoded.get()).Read(entries)) return false;
    for (const detail::StoredEntry& e : entries) out.emplace_hint(out.end(), std::string(e.key), e.View().ToValue());
    return true;
}

}  // namespace

PlistStatus ParsePlist(std::string_view xml, PlistDict& out) {
    out.clear();
    if (xml.size() > kMaxPlistFileSize) return PlistStatus::tooLarge;
    if (ReadWrittenFormInto(xml, out)) return PlistStatus::ok;
    out.clear();
    return ParseWithXmlParser(xml, out);
}

namespace detail {

bool ParseWrittenFormForTesting(std::string_view xml, PlistDict& out) {
    out.clear();
    if (xml.size() <= kMaxPlistFileSize && ReadWrittenFormInto(xml, out)) return true;
    out.clear();
    return false;
}

PlistStatus ParseWithXmlParserForTesting(std::string_view xml, PlistDict& out) {
    out.clear();
    if (xml.size() > kMaxPlistFileSize) return PlistStatus::tooLarge;
    return ParseWithXmlParser(xml, out);
}

}  // namespace detail

namespace {

PlistStatus ParseWithXmlParser(std::string_view xml, PlistDict& out) {
    ParseState st;
    st.parser = XML_ParserCreate(nullptr);
    if (!st.parser) return PlistStatus::damaged;
    XML_SetUserData(st.parser, &st);
    XML_SetElementHandler(st.parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(st.parser, OnText);
    XML_SetEntityDeclHandler(st.parser, OnEntityDecl);
    XML_SetSkippedEntityHandler(st.parser, OnSkippedEntity);
    XML_SetParamEntityParsing(st.parser, XML_PARAM_ENTITY_PARSING_NEVER);

    const XML_Status rc = XML_Parse(st.parser, xml.data(), int(xml.size()), XML_TRUE);
    XML_ParserFree(st.parser);
    if (st.failed()) return st.status;
    if (rc != XML_STATUS_OK || !st.haveRoot || st.root.kind != PlistValue::Kind::Dict) return PlistStatus::damaged;

    // A key given twice keeps its last value. The keys come sorted as they
    // were written, so each goes in at the end without a search.
    for (std::size_t i = 0; i < st.root.keys.size(); ++i)
        out.insert_or_assign(out.end(), std::move(st.root.keys[i]), std::move(st.root.items[i]));
    return PlistStatus::ok;
}

}  // namespace

// ---------------------------------------------------------------------------
// Writing

namespace {

void AppendReal(std::string& out, double d) {
    if (std::isnan(d)) {
        out += "nan";
        return;
    }
    if (std::isinf(d)) {
        out += d < 0 ? "-infinity" : "+infinity";
        return;
    }
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    out.append(buf, ec == std::errc() ? std::size_t(end - buf) : 0);
}

void AppendValue(std::string& out, const PlistValue& v, int depth);

void Indent(std::string& out, int depth) { out.append(std::size_t(depth), '\t'); }

void AppendDictBody(std::string& out, const std::string* keys, const PlistValue* const* values, std::size_t n,
                    int depth) {
    for (std::size_t i = 0; i < n; ++i) {
        Indent(out, depth);
        out += "<key>";
        AppendEscaped(out, keys[i]);
        out += "</key>\n";
        AppendValue(out, *values[i], depth);
    }
}

PlistView ViewOf(const PlistValue& v) {
    PlistView view;
    view.kind = v.kind;
    view.integer = v.integer;
    view.real = v.real;
    view.boolean = v.boolean;
    if (v.kind == PlistValue::Kind::Data)
        view.bytes = std::string_view(reinterpret_cast<const char*>(v.data.data()), v.data.size());
    else
        view.bytes = v.text;
    if (v.kind == PlistValue::Kind::Array || v.kind == PlistValue::Kind::Dict) view.tree = &v;
    return view;
}

void AppendView(std::string& out, const PlistView& v, int depth) {
    if ((v.kind == PlistValue::Kind::Array || v.kind == PlistValue::Kind::Dict) && v.tree) {
        AppendValue(out, *v.tree, depth);
        return;
    }
    Indent(out, depth);
    switch (v.kind) {
    case PlistValue::Kind::String:
        out += "<string>";
        AppendEscaped(out, v.bytes);
        out += "</string>\n";
        break;
    case PlistValue::Kind::Date:
        out += "<date>";
        AppendEscaped(out, v.bytes);
        out += "</date>\n";
        break;
    case PlistValue::Kind::Integer: {
        char buf[32];
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v.integer);
        out += "<integer>";
        out.append(buf, ec == std::errc() ? std::size_t(end - buf) : 0);
        out += "</integer>\n";
        break;
    }
    case PlistValue::Kind::Real:
        out += "<real>";
        AppendReal(out, v.real);
        out += "</real>\n";
        break;
    case PlistValue::Kind::Boolean: out += v.boolean ? "<true/>\n" : "<false/>\n"; break;
    case PlistValue::Kind::Data: {
        if (v.bytes.empty()) {
            out += "<data></data>\n";
            break;
        }
        out += "<data>\n";
        // Lines of 64 digits (48 bytes each), encoded straight into the text.
        constexpr std::size_t kLineBytes = 48;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(v.bytes.data());
        const std::size_t n = v.bytes.size();
        for (std::size_t at = 0; at < n; at += kLineBytes) {
            Indent(out, depth);
            AppendBase64(out, bytes + at, std::min(kLineBytes, n - at));
            out += '\n';
        }
        Indent(out, depth);
        out += "</data>\n";
        break;
    }
    case PlistValue::Kind::Array:
    case PlistValue::Kind::Dict: break;  // without its tree: nothing to write
    }
}

void AppendValue(std::string& out, const PlistValue& v, int depth) {
    switch (v.kind) {
    case PlistValue::Kind::Array:
        Indent(out, depth);
        out += "<array>\n";
        for (const PlistValue& item : v.items) AppendValue(out, item, depth + 1);
        Indent(out, depth);
        out += "</array>\n";
        break;
    case PlistValue::Kind::Dict: {
        Indent(out, depth);
        out += "<dict>\n";
        const std::size_t n = std::min(v.keys.size(), v.items.size());
        std::vector<const PlistValue*> values(n);
        for (std::size_t i = 0; i < n; ++i) values[i] = &v.items[i];
        AppendDictBody(out, v.keys.data(), values.data(), n, depth + 1);
        Indent(out, depth);
        out += "</dict>\n";
        break;
    }
    default: AppendView(out, ViewOf(v), depth); break;
    }
}

constexpr std::string_view kPlistHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
constexpr std::string_view kPlistTail = "</dict>\n</plist>\n";

void AppendTopEntry(std::string& out, std::string_view key, const PlistView& value) {
    out += "\t<key>";
    AppendEscaped(out, key);
    out += "</key>\n";
    AppendView(out, value, 1);
}

// The XML text of a store's entries (in the order given, the removed ones
// left out): the same bytes as SerializePlist of the same dictionary, each
// entry written straight into room made for its longest form (a buffer not
// cleared first); `length` is what was written.
std::unique_ptr<char[]> SerializeEntries(const std::vector<detail::StoredEntry>& entries,
                                         const std::vector<std::uint32_t>& order, std::size_t& length) {
    constexpr std::size_t kLineBytes = 48;  // data: 64 digits a line
    const auto longest = [](const detail::StoredEntry& e) {
        std::size_t n = 32 + e.key.size() * kEscapedBytesPerByte;  // "\t<key>", "</key>\n\t", the longest tags
        switch (e.kind) {
        case PlistValue::Kind::String:
        case PlistValue::Kind::Date: return n + e.size * kEscapedBytesPerByte;
        case PlistValue::Kind::Data: return n + (e.size + 2) / 3 * 4 + (e.size / kLineBytes + 2) * 3;
        default: return n + 64;  // a number or a boolean; containers are written apart
        }
    };
    std::size_t room = kPlistHead.size() + kPlistTail.size();
    for (const std::uint32_t at : order) room += longest(entries[at]);
    std::unique_ptr<char[]> out(new char[room]);
    char* d = out.get();
    const auto put = [&d](std::string_view text) {
        std::memcpy(d, text.data(), text.size());
        d += text.size();
    };
    put(kPlistHead);
    for (const std::uint32_t at : order) {
        const detail::StoredEntry& e = entries[at];
        if (e.removed) continue;
        put("\t<key>");
        d = EscapeInto(d, e.key);
        put("</key>\n\t");
        const std::string_view bytes(e.bytes, e.size);
        switch (e.kind) {
        case PlistValue::Kind::String:
            put("<string>");
            d = EscapeInto(d, bytes);
            put("</string>\n");
            break;
        case PlistValue::Kind::Date:
            put("<date>");
            d = EscapeInto(d, bytes);
            put("</date>\n");
            break;
        case PlistValue::Kind::Integer: {
            put("<integer>");
            const auto [end, ec] = std::to_chars(d, d + 24, e.integer);
            if (ec == std::errc()) d = end;
            put("</integer>\n");
            break;
        }
        case PlistValue::Kind::Real: {
            std::string text;
            AppendReal(text, e.real);
            put("<real>");
            put(text);
            put("</real>\n");
            break;
        }
        case PlistValue::Kind::Boolean: put(e.boolean ? "<true/>\n" : "<false/>\n"); break;
        case PlistValue::Kind::Data: {
            if (bytes.empty()) {
                put("<data></data>\n");
                break;
            }
            put("<data>\n");
            const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
            for (std::size_t from = 0; from < e.size; from += kLineBytes) {
                *d++ = '\t';
                d = Base64Into(d, data + from, std::min(kLineBytes, e.size - from));
                *d++ = '\n';
            }
            put("\t</data>\n");
            break;
        }
        case PlistValue::Kind::Array:
        case PlistValue::Kind::Dict: {
            // Rare (a file edited by hand): written by the tree's writer, in
            // room made for it.
            std::string tree;
            if (e.tree) AppendValue(tree, *e.tree, 1);
            const std::string_view text = std::string_view(tree).substr(std::min<std::size_t>(1, tree.size()));
            const std::size_t used = std::size_t(d - out.get());
            std::unique_ptr<char[]> larger(new char[room + text.size()]);
            std::memcpy(larger.get(), out.get(), used);
            out = std::move(larger);
            room += text.size();
            d = out.get() + used;
            put(text);  // its indent was written with the key
            break;
        }
        }
    }
    put(kPlistTail);
    length = std::size_t(d - out.get());
    return out;
}

}  // namespace

PlistValue PlistView::ToValue() const {
    switch (kind) {
    case PlistValue::Kind::String: return PlistValue::String(std::string(bytes));
    case PlistValue::Kind::Date: return PlistValue::Date(std::string(bytes));
    case PlistValue::Kind::Integer: return PlistValue::Integer(integer);
    case PlistValue::Kind::Real: return PlistValue::Real(real);
    case PlistValue::Kind::Boolean: return PlistValue::Boolean(boolean);
    case PlistValue::Kind::Data: return PlistValue::Data(bytes.data(), bytes.size());
    case PlistValue::Kind::Array:
    case PlistValue::Kind::Dict:
        if (tree) return *tree;
        break;
    }
    PlistValue empty;
    empty.kind = kind;
    return empty;
}

std::string SerializePlist(const PlistDict& dict) {
    std::string out;
    out.reserve(128 + dict.size() * 80);  // a key and a short value a line each
    out += kPlistHead;
    for (const auto& [key, value] : dict) AppendTopEntry(out, key, ViewOf(value));
    out += kPlistTail;
    return out;
}

// ---------------------------------------------------------------------------
// Files

namespace {

constexpr long kStaleTempSeconds = 3600;

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The prefix of the temporary files of a write: hidden, beside the target.
std::string TempPrefix(const std::string& path) { return "." + NameOf(path) + ".tmp-"; }

// Creates the folder and any missing parents (new folders are private).
bool MakeFolders(const std::string& folder) {
    if (folder.empty()) return false;
    struct stat sb;
    if (stat(folder.c_str(), &sb) == 0) return S_ISDIR(sb.st_mode);
    const std::string parent = FolderOf(folder);
    if (parent != folder && !MakeFolders(parent)) return false;
    if (mkdir(folder.c_str(), 0700) == 0) return true;
    return errno == EEXIST && stat(folder.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
}

std::atomic<std::size_t> gThrottleChunk{0};
std::atomic<int> gThrottlePause{0};

bool WriteAll(int fd, const char* p, std::size_t n) {
    const std::size_t chunk = gThrottleChunk.load();
    const int pause = gThrottlePause.load();
    while (n > 0) {
        const ssize_t w = write(fd, p, chunk ? std::min(chunk, n) : n);
        if (w > 0 && pause > 0) usleep(useconds_t(pause));
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= std::size_t(w);
    }
    return true;
}

// Reads up to `size` bytes into a buffer that is not cleared first (the file
// fills it); `got` is what was read.
bool ReadAll(int fd, std::size_t size, std::unique_ptr<char[]>& out, std::size_t& got) {
    out.reset(new char[size ? size : 1]);
    got = 0;
    while (got < size) {
        const ssize_t r = read(fd, out.get() + got, size - got);
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (r == 0) break;  // the file shrank meanwhile: parse what is there
        got += std::size_t(r);
    }
    return true;
}

using pv::posix::SyncFolder;

// Moves a damaged file aside under a name that does not exist yet. Returns the
// new path, or an empty string when the file could not be moved.
std::string SetAside(const std::string& path) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm tmv{};
    localtime_r(&now, &tmv);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tmv);
    for (int n = 1; n < 1000; ++n) {
        std::string aside = path + ".damaged-" + stamp;
        if (n > 1) aside += "-" + std::to_string(n);
        // link() refuses an existing name, so an earlier copy is never replaced.
        if (link(path.c_str(), aside.c_str()) == 0) {
            if (unlink(path.c_str()) == 0) return aside;
            unlink(aside.c_str());
            return {};
        }
        if (errno == EEXIST) continue;
        // File systems without hard links: check, then rename.
        if (errno == EPERM || errno == EOPNOTSUPP || errno == EXDEV || errno == EMLINK) {
            struct stat sb;
            if (lstat(aside.c_str(), &sb) == 0) continue;
            if (rename(path.c_str(), aside.c_str()) == 0) return aside;
        }
        return {};
    }
    return {};
}

// Deletes temporary files of earlier writes that a crash left behind. Only old
// ones: a younger one may belong to a write of another process in progress.
void RemoveStaleTemps(const std::string& path) {
    const std::string folder = FolderOf(path);
    const std::string prefix = TempPrefix(path);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* e = readdir(dir)) {
        if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) != 0) continue;
        const std::string full = folder + "/" + e->d_name;
        struct stat sb;
        if (lstat(full.c_str(), &sb) == 0 && S_ISREG(sb.st_mode) && now - sb.st_mtime > kStaleTempSeconds)
            unlink(full.c_str());
    }
    closedir(dir);
}

}  // namespace

PreferenceFile::PreferenceFile(std::string path) : path_(std::move(path)) {}

PreferenceFile::~PreferenceFile() = default;

void PreferenceFile::LoadLocked() {
    if (loaded_) return;
    loaded_ = true;
    RemoveStaleTemps(path_);

    const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            unreadable_ = true;
            std::fprintf(stderr, "[PV] Preferences file %s cannot be read (%s); settings will not be saved.\n",
                         path_.c_str(), std::strerror(errno));
        }
        return;
    }
    struct stat sb;
    std::unique_ptr<char[]> buffer;
    std::size_t length = 0;
    bool readOk = fstat(fd, &sb) == 0 && S_ISREG(sb.st_mode);
    PlistStatus status = PlistStatus::ok;
    if (readOk && std::uint64_t(sb.st_size) > kMaxPlistFileSize) status = PlistStatus::tooLarge;
    else if (readOk) readOk = ReadAll(fd, std::size_t(sb.st_size), buffer, length);
    close(fd);
    const std::string_view bytes(buffer.get(), length);
    if (!readOk) {
        unreadable_ = true;
        std::fprintf(stderr, "[PV] Preferences file %s cannot be read; settings will not be saved.\n", path_.c_str());
        return;
    }
    if (status == PlistStatus::ok) {
        // Nearly always the form this program writes: its entries stay in
        // the file's own bytes.
        std::unique_ptr<char[]> decoded(new char[length ? length : 1]);
        if (WrittenForm(bytes, decoded.get()).Read(entries_)) {
            source_ = std::move(buffer);
            decoded_ = std::move(decoded);
            held_ = 2 * length;
            ordered_ = entries_.size();
            RebuildIndexLocked();
            return;
        }
        entries_.clear();
        PlistDict dict;
        status = ParseWithXmlParser(bytes, dict);
        if (status == PlistStatus::ok) {
            AdoptLocked(dict);
            return;
        }
    }

    loadStatus_ = status;
    damagedCopy_ = SetAside(path_);
    if (damagedCopy_.empty()) {
        // Keep the damaged file where it is rather than write over it.
        unreadable_ = true;
        std::fprintf(stderr,
                     "[PV] Preferences file %s is damaged and cannot be moved aside; starting with default settings, "
                     "which will not be saved.\n",
                     path_.c_str());
    } else {
        std::fprintf(stderr, "[PV] Preferences file %s is damaged; kept as %s, starting with default settings.\n",
                     path_.c_str(), damagedCopy_.c_str());
    }
}

void PreferenceFile::AdoptLocked(const PlistDict& dict) {
    entries_.clear();
    entries_.reserve(dict.size());
    for (const auto& [key, value] : dict) {
        Entry& e = entries_.emplace_back();
        char* k = AllocateLocked(key.size());
        if (!key.empty()) std::memcpy(k, key.data(), key.size());
        e.key = std::string_view(k, key.size());
        const PlistView v = ViewOf(value);
        e.kind = value.kind;
        e.integer = v.integer;
        e.real = v.real;
        e.boolean = v.boolean;
        if (value.kind == PlistValue::Kind::Array || value.kind == PlistValue::Kind::Dict)
            e.tree = std::make_unique<PlistValue>(value);
        else
            StoreBytesLocked(e, value.kind, v.bytes.data(), v.bytes.size());
    }
    ordered_ = entries_.size();  // a map's order
    RebuildIndexLocked();
}

void PreferenceFile::RebuildIndexLocked() {
    index_.Clear();
    const auto keyAt = [this](std::uint32_t at) { return entries_[at].key; };
    index_.Reserve(entries_.size(), keyAt);
    for (std::size_t i = 0; i < entries_.size(); ++i) index_.Insert(entries_[i].key, std::uint32_t(i), keyAt);
}

char* PreferenceFile::AllocateLocked(std::size_t length) {
    constexpr std::size_t kBlockBytes = 16 << 10;
    if (length == 0) return nullptr;
    if (length > kBlockBytes / 4) {
        blocks_.emplace_back(new char[length]);
        held_ += length;
        return blocks_.back().get();
    }
    if (length > blockLeft_) {
        blocks_.emplace_back(new char[kBlockBytes]);
        held_ += kBlockBytes;
        blockAt_ = blocks_.back().get();
        blockLeft_ = kBlockBytes;
    }
    char* at = blockAt_;
    blockAt_ += length;
    blockLeft_ -= length;
    return at;
}

void PreferenceFile::StoreBytesLocked(Entry& e, PlistValue::Kind kind, const void* bytes, std::size_t length) {
    e.kind = kind;
    e.tree.reset();
    if (length > e.capacity) {
        wasted_ += e.capacity;
        e.bytes = AllocateLocked(length);
        e.capacity = length;
    }
    if (length) std::memmove(e.bytes, bytes, length);
    e.size = length;
}

PreferenceFile::Entry* PreferenceFile::FindLocked(std::string_view key) {
    LoadLocked();
    const std::uint32_t at = index_.Find(key, [this](std::uint32_t i) { return entries_[i].key; });
    if (at == KeyIndex::kNone) return nullptr;
    Entry& e = entries_[at];
    return e.removed ? nullptr : &e;
}

PreferenceFile::Entry& PreferenceFile::SlotLocked(std::string_view key) {
    LoadLocked();
    const auto keyAt = [this](std::uint32_t i) { return entries_[i].key; };
    // Found, or its place in the index taken for the entry made below.
    const auto fresh = std::uint32_t(entries_.size());
    const std::uint32_t at = index_.FindOrInsert(key, fresh, keyAt);
    if (at != fresh) return entries_[at];
    char* k = AllocateLocked(key.size());
    if (!key.empty()) std::memcpy(k, key.data(), key.size());
    const std::string_view stored(k, key.size());
    if (ordered_ == entries_.size() && (entries_.empty() || entries_.back().key < stored)) ++ordered_;
    Entry& e = entries_.emplace_back();
    e.key = stored;
    e.removed = true;  // until a value is given
    ++removed_;
    return e;
}

namespace {

// Marks an entry as holding a value again; true when it held none.
bool Revive(detail::StoredEntry& e, std::size_t& removed) {
    if (!e.removed) return false;
    e.removed = false;
    --removed;
    return true;
}

}  // namespace

std::unique_ptr<PlistValue> PreferenceFile::Copy(std::string_view key) {
    std::lock_guard lock(mutex_);
    const Entry* e = FindLocked(key);
    return e ? std::make_unique<PlistValue>(e->View().ToValue()) : nullptr;
}

bool PreferenceFile::Has(std::string_view key) {
    std::lock_guard lock(mutex_);
    return FindLocked(key) != nullptr;
}

void PreferenceFile::Set(std::string_view key, PlistValue value) {
    switch (value.kind) {
    case PlistValue::Kind::Integer: return SetInteger(key, value.integer);
    case PlistValue::Kind::Real: return SetReal(key, value.real);
    case PlistValue::Kind::Boolean: return SetBoolean(key, value.boolean);
    case PlistValue::Kind::String: return SetText(key, value.text);
    case PlistValue::Kind::Data:
        return SetData(key, value.data.empty() ? nullptr : value.data.data(), value.data.size());
    case PlistValue::Kind::Date:
    case PlistValue::Kind::Array:
    case PlistValue::Kind::Dict: break;
    }
    std::lock_guard lock(mutex_);
    Entry& e = SlotLocked(key);
    const bool fresh = Revive(e, removed_);
    if (!fresh && e.kind == value.kind) {
        if (value.kind == PlistValue::Kind::Date ? e.View().bytes == value.text : (e.tree && *e.tree == value)) return;
    }
    if (value.kind == PlistValue::Kind::Date) {
        StoreBytesLocked(e, value.kind, value.text.data(), value.text.size());
    } else {
        e.kind = value.kind;
        e.size = 0;
        e.tree = std::make_unique<PlistValue>(std::move(value));
    }
    dirty_ = true;
}

void PreferenceFile::SetInteger(std::string_view key, std::int64_t value) {
    std::lock_guard lock(mutex_);
    Entry& e = SlotLocked(key);
    if (!Revive(e, removed_) && e.kind == PlistValue::Kind::Integer && e.integer == value) return;
    e.kind = PlistValue::Kind::Integer;
    e.integer = value;
    e.size = 0;
    e.tree.reset();
    dirty_ = true;
}

void PreferenceFile::SetReal(std::string_view key, double value) {
    std::lock_guard lock(mutex_);
    Entry& e = SlotLocked(key);
    // Reals compare by bit pattern, as values do.
    if (!Revive(e, removed_) && e.kind == PlistValue::Kind::Real && std::memcmp(&e.real, &value, sizeof value) == 0)
        return;
    e.kind = PlistValue::Kind::Real;
    e.real = value;
    e.size = 0;
    e.tree.reset();
    dirty_ = true;
}

void PreferenceFile::SetBoolean(std::string_view key, bool value) {
    std::lock_guard lock(mutex_);
    Entry& e = SlotLocked(key);
    if (!Revive(e, removed_) && e.kind == PlistValue::Kind::Boolean && e.boolean == value) return;
    e.kind = PlistValue::Kind::Boolean;
    e.boolean = value;
    e.size = 0;
    e.tree.reset();
    dirty_ = true;
}

void PreferenceFile::SetText(std::string_view key, std::string_view utf8) {
    std::lock_guard lock(mutex_);
    Entry& e = SlotLocked(key);
    if (!Revive(e, removed_) && e.kind == PlistValue::Kind::String && e.View().bytes == utf8) return;
    StoreBytesLocked(e, PlistValue::Kind::String, utf8.data(), utf8.size());
    dirty_ = true;
}

void PreferenceFile::SetData(std::string_view key, const void* bytes, std::size_t length) {
    std::lock_guard lock(mutex_);
    Entry& e = SlotLocked(key);
    if (!bytes) length = 0;
    const std::string_view given(static_cast<const char*>(bytes), length);
    if (!Revive(e, removed_) && e.kind == PlistValue::Kind::Data && e.View().bytes == given) return;
    StoreBytesLocked(e, PlistValue::Kind::Data, bytes, length);
    dirty_ = true;
}

void PreferenceFile::Remove(std::string_view key) {
    std::lock_guard lock(mutex_);
    Entry* e = FindLocked(key);
    if (!e) return;
    e->removed = true;
    e->tree.reset();
    ++removed_;
    dirty_ = true;
}

std::vector<std::uint32_t> PreferenceFile::OrderLocked() {
    // The leading entries stand in the order of their keys (the file's, and
    // keys added after the last one); the few added since in another place
    // are sorted on their own and merged in, without moving an entry.
    std::vector<std::uint32_t> order(entries_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = std::uint32_t(i);
    constexpr std::size_t kManyChanges = 64;
    if (ordered_ == entries_.size() && removed_ <= kManyChanges) return order;
    const auto byKey = [this](std::uint32_t a, std::uint32_t b) { return entries_[a].key < entries_[b].key; };
    std::sort(order.begin() + std::ptrdiff_t(ordered_), order.end(), byKey);
    std::inplace_merge(order.begin(), order.begin() + std::ptrdiff_t(ordered_), order.end(), byKey);
    if (entries_.size() - ordered_ > kManyChanges || removed_ > kManyChanges) {
        // Many keys added (a first start stores every default) or removed:
        // the entries are put in order once, the removed ones left out, so
        // that the next writes need not sort them again.
        std::vector<Entry> sorted;
        sorted.reserve(entries_.size() - removed_);
        for (const std::uint32_t at : order)
            if (!entries_[at].removed) sorted.push_back(std::move(entries_[at]));
        entries_.swap(sorted);
        removed_ = 0;
        order.resize(entries_.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = std::uint32_t(i);
        RebuildIndexLocked();
        ordered_ = entries_.size();
    }
    return order;
}

void PreferenceFile::CompactLocked() {
    // Only when most of what is held is replaced values (a long session
    // that stores many changed texts or data).
    if (wasted_ < (256u << 10) || wasted_ * 2 < held_) return;
    std::vector<std::unique_ptr<char[]>> old;
    old.swap(blocks_);
    std::unique_ptr<char[]> oldSource = std::move(source_), oldDecoded = std::move(decoded_);
    blockAt_ = nullptr;
    blockLeft_ = 0;
    held_ = wasted_ = 0;
    for (Entry& e : entries_) {
        char* k = AllocateLocked(e.key.size());
        if (!e.key.empty()) std::memcpy(k, e.key.data(), e.key.size());
        e.key = std::string_view(k, e.key.size());
        char* b = AllocateLocked(e.size);
        if (e.size) std::memcpy(b, e.bytes, e.size);
        e.bytes = b;
        e.capacity = e.size;
    }
    RebuildIndexLocked();
}

bool PreferenceFile::Synchronize() {
    std::lock_guard lock(mutex_);
    LoadLocked();
    if (unreadable_) return false;
    if (!dirty_) return true;
    if (!WriteLocked()) return false;
    dirty_ = false;
    CompactLocked();
    return true;
}

bool PreferenceFile::WriteLocked() {
    const std::string folder = FolderOf(path_);
    if (!MakeFolders(folder)) return false;
    std::size_t length = 0;
    const std::unique_ptr<char[]> xml = SerializeEntries(entries_, OrderLocked(), length);

    std::string temp = folder + "/" + TempPrefix(path_) + "XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);  // exclusive, mode 0600
    if (fd < 0) return false;
    bool ok = WriteAll(fd, xml.get(), length);
    ok = ok && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    ok = ok && rename(temp.c_str(), path_.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    SyncFolder(folder);
    return true;
}

PlistStatus PreferenceFile::loadStatus() {
    std::lock_guard lock(mutex_);
    LoadLocked();
    return loadStatus_;
}

std::string PreferenceFile::damagedCopyPath() {
    std::lock_guard lock(mutex_);
    LoadLocked();
    return damagedCopy_;
}

void detail::SetWriteThrottleForTesting(std::size_t chunkBytes, int pauseMicroseconds) {
    gThrottleChunk = chunkBytes;
    gThrottlePause = chunkBytes ? pauseMicroseconds : 0;
}

// ---------------------------------------------------------------------------
// The folder and the registry of open files

namespace {

// The folder as the Folder Manager gives it, looked up now.
std::string FindPreferencesFolder() {
    std::string path;
    if (pv::files::FindFolderPath(kPreferencesFolderType, true, path) != noErr || path.empty()) return {};
    // One spelling per folder, so that one file never gets two stores.
    char real[PATH_MAX];
    return realpath(path.c_str(), real) ? std::string(real) : path;
}

}  // namespace

bool IsValidApplicationID(std::string_view appID) {
    if (appID.empty() || appID.size() > 200 || appID.front() == '.') return false;
    for (char c : appID) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

namespace {

std::mutex gRegistryMutex;
int gPassDepth = 0;                // guarded by gRegistryMutex
bool gPassEnvironmentRead = false;  // guarded by gRegistryMutex: in this pass
std::string gCachedFolder;         // guarded by gRegistryMutex: the folder PreferencesFor last found
// Changed (under gRegistryMutex) whenever a pass ends: what a thread found
// within a pass holds while it stays the same.
std::atomic<std::uint64_t> gPassGeneration{1};

// The file this thread found last within a pass, and the pass.
struct PassFile {
    std::uint64_t generation = 0;
    std::string app;
    PreferenceFile* file = nullptr;
};
thread_local PassFile tPassFile;

}  // namespace

std::string PreferencesFolder() {
    {
        // Within a pass whose first lookup found the folder: the same
        // variables place it, so it is not looked up again (the secrets and
        // the lock file of a load or save ask for it too).
        std::lock_guard lock(gRegistryMutex);
        if (gPassEnvironmentRead && !gCachedFolder.empty()) return gCachedFolder;
    }
    return FindPreferencesFolder();
}

SettingsPass::SettingsPass() {
    std::lock_guard lock(gRegistryMutex);
    ++gPassDepth;
}

SettingsPass::~SettingsPass() {
    std::lock_guard lock(gRegistryMutex);
    if (--gPassDepth == 0) {
        gPassEnvironmentRead = false;
        gPassGeneration.fetch_add(1, std::memory_order_acq_rel);
    }
}

PreferenceFile* PreferencesFor(std::string_view appID) {
    // Never destroyed: the stores are written when synchronised, and taking
    // the thousands of values apart at the end of the process gains nothing.
    static auto& registry = *new std::map<std::string, std::unique_ptr<PreferenceFile>>;
    static std::string cachedEnvironment;  // the variables the folder below was found with
    std::string& cachedFolder = gCachedFolder;
    static std::string lastApp;  // the file of the last call (a valid identifier), for the same folder
    static PreferenceFile* lastFile = nullptr;

    // Within a pass, the file this thread found for the same identifier
    // (the thousands of lookups of a load or save), without the lock.
    if (tPassFile.file && tPassFile.generation == gPassGeneration.load(std::memory_order_acquire) &&
        appID == tPassFile.app)
        return tPassFile.file;
    // Keeps the file for the rest of the pass (called under the lock).
    const auto keep = [appID](PreferenceFile* file) {
        if (gPassDepth > 0 && file) {
            tPassFile.generation = gPassGeneration.load(std::memory_order_relaxed);
            tPassFile.app.assign(appID);
            tPassFile.file = file;
        }
        return file;
    };
    {
        // Within a pass whose first call read the environment.
        std::lock_guard lock(gRegistryMutex);
        if (gPassEnvironmentRead && lastFile && appID == lastApp) return keep(lastFile);
    }
    if (!IsValidApplicationID(appID)) return nullptr;

    // Every settings read and write comes here, over a thousand per save: the
    // folder is looked up again only when the variables that place it change.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    const std::string_view configText = config ? config : "", homeText = home ? home : "";
    std::lock_guard lock(gRegistryMutex);
    if (gPassDepth > 0) gPassEnvironmentRead = true;
    // The cached variables are "config\0home\0"; compared in place, without
    // building the string on every call.
    const bool sameEnvironment = cachedEnvironment.size() == configText.size() + homeText.size() + 2 &&
                                 std::string_view(cachedEnvironment).substr(0, configText.size()) == configText &&
                                 cachedEnvironment[configText.size()] == '\0' &&
                                 std::string_view(cachedEnvironment).substr(configText.size() + 1, homeText.size()) == homeText;
    if (cachedFolder.empty() || !sameEnvironment) {
        std::string environment;
        environment.append(configText).push_back('\0');
        environment.append(homeText).push_back('\0');
        cachedFolder = FindPreferencesFolder();
        cachedEnvironment = environment;
        lastFile = nullptr;
        if (cachedFolder.empty()) return nullptr;
    }
    if (lastFile && appID == lastApp) return keep(lastFile);
    std::string path = cachedFolder + "/" + std::string(appID) + ".plist";
    auto& slot = registry[path];
    if (!slot) slot = std::make_unique<PreferenceFile>(path);
    lastApp.assign(appID);
    lastFile = slot.get();
    return keep(slot.get());
}

}  // namespace pv::prefs
