#include "platform/text/TextUtils.h"

#include <array>
#include <cstring>
#include <vector>

namespace pv::text {
namespace {

// Marks in their sort order; kLigature is not a diacritical mark (stripping
// keeps a ligature) but sorts after all of them.
enum Mark : UInt8 {
    kPlain = 0,
    kAcute,
    kGrave,
    kCircumflex,
    kDiaeresis,
    kTilde,
    kRing,
    kCedilla,
    kStroke,
    kDotless,
    kLigature,
};

// The letters of the high half of Mac Roman: base letters (upper case),
// mark, whether the character is lower case, and its case partner (0: none).
struct HighLetter {
    UInt8 byte;
    const char* base;
    Mark mark;
    bool lower;
    UInt8 partner;
};
constexpr HighLetter kHighLetters[] = {
    {0x80, "A", kDiaeresis, false, 0x8A},  {0x81, "A", kRing, false, 0x8C},
    {0x82, "C", kCedilla, false, 0x8D},    {0x83, "E", kAcute, false, 0x8E},
    {0x84, "N", kTilde, false, 0x96},      {0x85, "O", kDiaeresis, false, 0x9A},
    {0x86, "U", kDiaeresis, false, 0x9F},  {0x87, "A", kAcute, true, 0xE7},
    {0x88, "A", kGrave, true, 0xCB},       {0x89, "A", kCircumflex, true, 0xE5},
    {0x8A, "A", kDiaeresis, true, 0x80},   {0x8B, "A", kTilde, true, 0xCC},
    {0x8C, "A", kRing, true, 0x81},        {0x8D, "C", kCedilla, true, 0x82},
    {0x8E, "E", kAcute, true, 0x83},       {0x8F, "E", kGrave, true, 0xE9},
    {0x90, "E", kCircumflex, true, 0xE6},  {0x91, "E", kDiaeresis, true, 0xE8},
    {0x92, "I", kAcute, true, 0xEA},       {0x93, "I", kGrave, true, 0xED},
    {0x94, "I", kCircumflex, true, 0xEB},  {0x95, "I", kDiaeresis, true, 0xEC},
    {0x96, "N", kTilde, true, 0x84},       {0x97, "O", kAcute, true, 0xEE},
    {0x98, "O", kGrave, true, 0xF1},       {0x99, "O", kCircumflex, true, 0xEF},
    {0x9A, "O", kDiaeresis, true, 0x85},   {0x9B, "O", kTilde, true, 0xCD},
    {0x9C, "U", kAcute, true, 0xF2},       {0x9D, "U", kGrave, true, 0xF4},
    {0x9E, "U", kCircumflex, true, 0xF3},  {0x9F, "U", kDiaeresis, true, 0x86},
    {0xA7, "SS", kLigature, true, 0},      {0xAE, "AE", kLigature, false, 0xBE},
    {0xAF, "O", kStroke, false, 0xBF},     {0xBE, "AE", kLigature, true, 0xAE},
    {0xBF, "O", kStroke, true, 0xAF},      {0xCB, "A", kGrave, false, 0x88},
    {0xCC, "A", kTilde, false, 0x8B},      {0xCD, "O", kTilde, false, 0x9B},
    {0xCE, "OE", kLigature, false, 0xCF},  {0xCF, "OE", kLigature, true, 0xCE},
    {0xD8, "Y", kDiaeresis, true, 0xD9},   {0xD9, "Y", kDiaeresis, false, 0xD8},
    {0xDE, "FI", kLigature, true, 0},      {0xDF, "FL", kLigature, true, 0},
    {0xE5, "A", kCircumflex, false, 0x89}, {0xE6, "E", kCircumflex, false, 0x90},
    {0xE7, "A", kAcute, false, 0x87},      {0xE8, "E", kDiaeresis, false, 0x91},
    {0xE9, "E", kGrave, false, 0x8F},      {0xEA, "I", kAcute, false, 0x92},
    {0xEB, "I", kCircumflex, false, 0x94}, {0xEC, "I", kDiaeresis, false, 0x95},
    {0xED, "I", kGrave, false, 0x93},      {0xEE, "O", kAcute, false, 0x97},
    {0xEF, "O", kCircumflex, false, 0x99}, {0xF1, "O", kGrave, false, 0x98},
    {0xF2, "U", kAcute, false, 0x9C},      {0xF3, "U", kCircumflex, false, 0x9E},
    {0xF4, "U", kGrave, false, 0x9D},
    // Dotless i: upper-cases to I, which lower-cases to i.
    {0xF5, "I", kDotless, true, 'I'},
};

// Primary weights: symbols by their code, then digits, then letters. Each
// letter has four slots so that RelString can place a ligature right after
// the plain forms of its first letter.
constexpr UInt16 kDigitWeight = 0x100;
constexpr UInt16 kLetterWeight = 0x200;
UInt16 LetterWeight(char upperBase) { return static_cast<UInt16>(kLetterWeight + 4 * (upperBase - 'A')); }

struct CharInfo {
    UInt8 upper;
    UInt8 lower;
    UInt8 stripped;
    Mark mark;
    bool lowerCase;
    char base[3];  // upper-case base letters, empty for non-letters
};

const std::array<CharInfo, 256>& CharTable() {
    static const std::array<CharInfo, 256> table = [] {
        std::array<CharInfo, 256> t{};
        for (int c = 0; c < 256; ++c) {
            CharInfo& info = t[c];
            info.upper = info.lower = info.stripped = static_cast<UInt8>(c);
            info.mark = kPlain;
            if (c >= 'A' && c <= 'Z') {
                info.lower = static_cast<UInt8>(c + 32);
                info.base[0] = static_cast<char>(c);
            } else if (c >= 'a' && c <= 'z') {
                info.upper = static_cast<UInt8>(c - 32);
                info.lowerCase = true;
                info.base[0] = static_cast<char>(c - 32);
            }
        }
        for (const HighLetter& h : kHighLetters) {
            CharInfo& info = t[h.byte];
            info.mark = h.mark;
            info.lowerCase = h.lower;
            std::strncpy(info.base, h.base, sizeof info.base - 1);
            if (h.partner) (h.lower ? info.upper : info.lower) = h.partner;
            if (h.mark != kLigature && h.mark != kPlain)
                info.stripped = static_cast<UInt8>(h.lower ? h.base[0] + 32 : h.base[0]);
        }
        return t;
    }();
    return table;
}

struct Element {
    UInt16 primary;
    UInt8 mark;
    UInt8 lowerCase;
};

// The one collation element of a character that makes one: every
// character but a ligature that expands.
Element OneElement(const CharInfo& info, UInt8 c, bool expandLigatures) {
    if (info.base[0]) {
        const UInt8 lower = info.lowerCase ? 1 : 0;
        if (info.mark == kLigature && !expandLigatures)
            return {static_cast<UInt16>(LetterWeight(info.base[0]) + 1), kPlain, lower};
        return {LetterWeight(info.base[0]), info.mark, lower};
    }
    if (c >= '0' && c <= '9') return {static_cast<UInt16>(kDigitWeight + (c - '0')), kPlain, 0};
    return {c, kPlain, 0};
}

// The one element of each character, as OneElement gives it without
// expanding ligatures, with a flag for the ligatures (the only characters
// that make more than one element when they expand).
struct OneKey {
    UInt16 primary;
    UInt8 mark;
    UInt8 lowerCase;
    bool ligature;
};

const std::array<OneKey, 256>& OneKeyTable() {
    static const std::array<OneKey, 256> keys = [] {
        std::array<OneKey, 256> t{};
        const auto& table = CharTable();
        for (int c = 0; c < 256; ++c) {
            const Element e = OneElement(table[c], UInt8(c), false);
            t[c] = {e.primary, e.mark, e.lowerCase, table[c].mark == kLigature};
        }
        return t;
    }();
    return keys;
}

// Collation elements of a run; ligatures expand into their letters when
// `expandLigatures`, else they take the slot after their first letter.
void Elements(const UInt8* p, int n, bool expandLigatures, std::vector<Element>& out) {
    const auto& table = CharTable();
    out.clear();
    out.reserve(static_cast<std::size_t>(n) + 4);
    for (int i = 0; i < n; ++i) {
        const UInt8 c = p[i];
        const CharInfo& info = table[c];
        if (info.base[0]) {
            const UInt8 lower = info.lowerCase ? 1 : 0;
            if (info.mark == kLigature && !expandLigatures) {
                out.push_back({static_cast<UInt16>(LetterWeight(info.base[0]) + 1), kPlain, lower});
            } else {
                for (const char* b = info.base; *b; ++b) out.push_back({LetterWeight(*b), info.mark, lower});
            }
        } else if (c >= '0' && c <= '9') {
            out.push_back({static_cast<UInt16>(kDigitWeight + (c - '0')), kPlain, 0});
        } else {
            out.push_back({c, kPlain, 0});
        }
    }
}

template <typename Key>
int CompareBy(const std::vector<Element>& a, const std::vector<Element>& b, Key key) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int ka = key(a[i]);
        const int kb = key(b[i]);
        if (ka != kb) return ka < kb ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return 0;
}

// The comparison of the element lists of two runs, level by level.
int CompareElementLists(const UInt8* a, int aLen, const UInt8* b, int bLen, bool expandLigatures, bool diacritics,
                        bool caseLevel) {
    thread_local std::vector<Element> ea, eb;
    Elements(a, aLen, expandLigatures, ea);
    Elements(b, bLen, expandLigatures, eb);
    int r = CompareBy(ea, eb, [](const Element& e) { return e.primary; });
    if (r == 0 && diacritics) r = CompareBy(ea, eb, [](const Element& e) { return e.mark; });
    if (r == 0 && caseLevel) r = CompareBy(ea, eb, [](const Element& e) { return e.lowerCase; });
    return r;
}

// The same without making the lists, where the characters compared make one
// element each: element i is character i's. Where the bytes are the same the
// elements are the same at every level (a ligature there expands alike in
// both runs), so each level starts at the first byte that differs. When
// ligatures expand, one met before the primary level is decided shifts the
// elements: false, and the lists decide. One in the rest of the longer run
// changes nothing: that run stays the longer.
bool CompareOneEach(const UInt8* a, int aLen, const UInt8* b, int bLen, bool expandLigatures, bool diacritics,
                    bool caseLevel, int& result) {
    const auto& keys = OneKeyTable();
    const int n = std::min(aLen, bLen);
    int first = 0;
    while (first < n && a[first] == b[first]) ++first;
    for (int i = first; i < n; ++i) {
        const OneKey& ka = keys[a[i]];
        const OneKey& kb = keys[b[i]];
        if (expandLigatures && (ka.ligature || kb.ligature)) return false;
        if (ka.primary != kb.primary) {
            result = ka.primary < kb.primary ? -1 : 1;
            return true;
        }
    }
    auto level = [&](auto key) {
        for (int i = first; i < n; ++i) {
            const int ka = key(keys[a[i]]);
            const int kb = key(keys[b[i]]);
            if (ka != kb) return ka < kb ? -1 : 1;
        }
        return 0;
    };
    int r = aLen == bLen ? 0 : aLen < bLen ? -1 : 1;
    if (r == 0 && diacritics) r = level([](const OneKey& e) { return int(e.mark); });
    if (r == 0 && caseLevel) r = level([](const OneKey& e) { return int(e.lowerCase); });
    result = r;
    return true;
}

SInt16 Collate(const UInt8* a, int aLen, const UInt8* b, int bLen, bool expandLigatures, bool diacritics,
               bool caseLevel, bool bytes, bool listsOnly = false) {
    int r = 0;
    if (listsOnly || !CompareOneEach(a, aLen, b, bLen, expandLigatures, diacritics, caseLevel, r))
        r = CompareElementLists(a, aLen, b, bLen, expandLigatures, diacritics, caseLevel);
    if (r == 0 && bytes) {
        const int n = std::min(aLen, bLen);
        const int c = n > 0 ? std::memcmp(a, b, static_cast<std::size_t>(n)) : 0;
        r = c != 0 ? c : aLen - bLen;
    }
    return static_cast<SInt16>(r < 0 ? -1 : r > 0 ? 1 : 0);
}

const UInt8* Bytes(ConstStr255Param s) { return s ? s + 1 : nullptr; }
int Length(ConstStr255Param s) { return s ? s[0] : 0; }

template <typename Map>
void MapBytes(Ptr textPtr, SInt16 len, Map map) {
    if (!textPtr) return;
    for (int i = 0; i < len; ++i) textPtr[i] = static_cast<char>(map(static_cast<UInt8>(textPtr[i])));
}

}  // namespace

UInt8 MacRomanToUpper(UInt8 c) { return CharTable()[c].upper; }

SInt16 detail::CollateByElementListsForTesting(const UInt8* a, int aLen, const UInt8* b, int bLen,
                                               bool expandLigatures, bool diacritics, bool caseLevel, bool bytes) {
    return Collate(a, aLen, b, bLen, expandLigatures, diacritics, caseLevel, bytes, true);
}
UInt8 MacRomanToLower(UInt8 c) { return CharTable()[c].lower; }
UInt8 MacRomanStripDiacritic(UInt8 c) { return CharTable()[c].stripped; }

}  // namespace pv::text

using namespace pv::text;

SInt16 RelString(ConstStr255Param a, ConstStr255Param b, Boolean caseSensitive, Boolean diacSensitive) {
    return Collate(Bytes(a), Length(a), Bytes(b), Length(b), false, diacSensitive, caseSensitive, false);
}

Boolean EqualString(ConstStr255Param a, ConstStr255Param b, Boolean caseSensitive, Boolean diacSensitive) {
    return Length(a) == Length(b) && RelString(a, b, caseSensitive, diacSensitive) == 0;
}

SInt16 CompareText(const void* aPtr, const void* bPtr, SInt16 aLen, SInt16 bLen, Handle) {
    const int na = aPtr && aLen > 0 ? aLen : 0;
    const int nb = bPtr && bLen > 0 ? bLen : 0;
    return Collate(static_cast<const UInt8*>(aPtr), na, static_cast<const UInt8*>(bPtr), nb, true, true, true,
                   true);
}

SInt16 CompareString(ConstStr255Param a, ConstStr255Param b, Handle itl2Handle) {
    return CompareText(Bytes(a), Bytes(b), static_cast<SInt16>(Length(a)), static_cast<SInt16>(Length(b)),
                       itl2Handle);
}

SInt16 IdenticalString(ConstStr255Param a, ConstStr255Param b, Handle itl2Handle) {
    return CompareString(a, b, itl2Handle) == 0 ? 0 : 1;
}

void UpperString(StringPtr theString, Boolean diacSensitive) {
    if (!theString) return;
    const auto len = static_cast<SInt16>(theString[0]);
    if (diacSensitive)
        UppercaseText(reinterpret_cast<Ptr>(theString + 1), len, smSystemScript);
    else
        UppercaseStripDiacritics(reinterpret_cast<Ptr>(theString + 1), len, smSystemScript);
}

void UppercaseText(Ptr textPtr, SInt16 len, ScriptCode) { MapBytes(textPtr, len, MacRomanToUpper); }
void LowercaseText(Ptr textPtr, SInt16 len, ScriptCode) { MapBytes(textPtr, len, MacRomanToLower); }
void StripDiacritics(Ptr textPtr, SInt16 len, ScriptCode) { MapBytes(textPtr, len, MacRomanStripDiacritic); }
void UppercaseStripDiacritics(Ptr textPtr, SInt16 len, ScriptCode) {
    MapBytes(textPtr, len, [](UInt8 c) { return MacRomanStripDiacritic(MacRomanToUpper(c)); });
}

void NumToString(long theNum, StringPtr theString) {
    if (!theString) return;
    char digits[24];
    int n = 0;
    // Work with the magnitude as unsigned so that the most negative value
    // has no overflow.
    unsigned long magnitude = theNum < 0 ? 0UL - static_cast<unsigned long>(theNum) : static_cast<unsigned long>(theNum);
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    int len = 0;
    if (theNum < 0) theString[++len] = '-';
    while (n) theString[++len] = static_cast<unsigned char>(digits[--n]);
    theString[0] = static_cast<unsigned char>(len);
}

void StringToNum(ConstStr255Param theString, long* theNum) {
    if (!theNum) return;
    *theNum = 0;
    if (!theString) return;
    const int len = theString[0];
    int i = 1;
    bool negative = false;
    if (len >= 1 && (theString[1] == '-' || theString[1] == '+')) {
        negative = theString[1] == '-';
        i = 2;
    }
    UInt32 value = 0;
    for (; i <= len; ++i) value = value * 10u + (theString[i] & 0x0Fu);
    if (negative) value = 0u - value;
    *theNum = static_cast<SInt32>(value);
}

void CopyPascalStringToC(ConstStr255Param src, char* dst) {
    if (!dst) return;
    const int len = Length(src);
    if (len) std::memmove(dst, src + 1, static_cast<std::size_t>(len));
    dst[len] = '\0';
}

void CopyCStringToPascal(const char* src, StringPtr dst) {
    if (!dst) return;
    std::size_t len = 0;
    if (src)
        while (len < 255 && src[len]) ++len;
    if (len) std::memmove(dst + 1, src, len);
    dst[0] = static_cast<unsigned char>(len);
}

StringPtr c2pstr(char* aStr) {
    if (!aStr) return nullptr;
    auto* p = reinterpret_cast<StringPtr>(aStr);
    CopyCStringToPascal(aStr, p);
    return p;
}

char* p2cstr(StringPtr aStr) {
    if (!aStr) return nullptr;
    char* c = reinterpret_cast<char*>(aStr);
    CopyPascalStringToC(aStr, c);
    return c;
}
