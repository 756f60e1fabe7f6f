// The keyword set's stored forms (see KeywordStore.h).
#include "records/KeywordStore.h"

#include <cstring>
#include <string>
#include <string_view>

#include "platform/bytes/ByteReader.h"
#include "platform/bytes/ByteWriter.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/text/PascalStrings.h"
#include "records/BrowserRecords.h"

namespace {

// Returns the live set by reference, so loading, importing and saving all work on the palette's
// own categories, not on a copy.
std::vector<Keywordkategorie>& KeywordStoreSet() { return G_keywordwindowrec.Kategorien; }

// A length byte and that many bytes; nothing when they do not fit.
bool KeywordStoreText(pv::bytes::ByteReader& r, Str255& text) {
    // The length has to be checked before subspan, which is undefined when asked for more bytes
    // than remain. On failure the text is left untouched.
    const UInt8 n = r.u8();
    if (!r.has(n)) return false;
    const std::span<const UInt8> b = r.span().subspan(r.position(), n);
    text.assign(std::string_view(reinterpret_cast<const char*>(b.data()), n));
    r.skip(n);
    return r.ok();
}

// Folds only a to z, by subtracting 32 (k, 107, becomes K, 75). Other bytes, such as those of
// accented letters, must match exactly.
bool KeywordStoreKeinegrossschreibung(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const unsigned char x = UInt8(a[i]), y = UInt8(b[i]);
        if ((x >= 'a' && x <= 'z' ? x - 32 : x) != (y >= 'a' && y <= 'z' ? y - 32 : y)) return false;
    }
    return true;
}

}  // namespace

void Keywordloadfromrecord(const UInt8* block, SInt32 length) {
    std::vector<Keywordkategorie>& set = KeywordStoreSet();
    set.clear();
    if (!block || length <= 0) return;
    pv::bytes::ByteReader r(block, std::size_t(length));
    const UInt32 kategorien = r.u32be();
    // Every category takes at least five bytes: no count outgrows the block.
    for (UInt32 k = 0; k < kategorien && r.has(5); ++k) {
        Keywordkategorie kat;
        // A category whose name or keyword count is cut off is dropped whole. One cut off among
        // its keywords is still added below, with the keywords read so far.
        if (!KeywordStoreText(r, kat.Name)) break;
        const UInt32 woerter = r.u32be();
        if (!r.ok()) break;
        bool ganz = true;
        for (UInt32 w = 0; w < woerter; ++w) {
            Keywordeintrag e;
            if (!KeywordStoreText(r, e.Wort) || !r.skip(4)) {
                ganz = false;
                break;
            }
            kat.Woerter.push_back(e);
        }
        set.push_back(std::move(kat));
        if (!ganz) break;
    }
}

void Initkeywordsfromresource() {
    std::vector<Keywordkategorie>& set = KeywordStoreSet();
    set.clear();
    Str255 vorher;
    bool erste = true;
    // List items count from 1 and the first empty one ends the list. The upper bound keeps the
    // 16-bit index from overflowing.
    for (SInt16 i = 1; i < 32767; ++i) {
        Str255 eintrag;
        GetIndString(eintrag.data, kKeywordvorgaben, i);
        if (eintrag.empty()) break;
        const std::string s = eintrag.str();
        // Splits at the first colon: "Places:Rome" gives category Places and keyword Rome. Without
        // a colon the whole item is the category name and its keyword is empty.
        const std::size_t doppelpunkt = s.find(':');
        const Str255 name(s.substr(0, doppelpunkt));
        const Str255 wort(doppelpunkt == std::string::npos ? std::string() : s.substr(doppelpunkt + 1));
        // Only neighbouring items are grouped, so names in the order A, B, A make three
        // categories. The flag forces a category for the first item even if its name is empty,
        // because set.back() below needs one.
        if (erste || name.view() != vorher.view()) {
            Keywordkategorie kat;
            kat.Name = name;
            set.push_back(std::move(kat));
            vorher = name;
            erste = false;
        }
        Keywordeintrag e;
        e.Wort = wort;
        set.back().Woerter.push_back(e);
    }
}

// An empty set still gives four bytes, the zero count. One category "Ort" with the keyword "See"
// takes 4 + (1 + 3) + 4 + (1 + 3 + 4) = 20 bytes.
Ptr Keywordcreatesaverecord(SInt32& length) {
    length = 0;
    pv::bytes::ByteWriter w;
    const std::vector<Keywordkategorie>& set = KeywordStoreSet();
    w.u32be(UInt32(set.size()));
    for (const Keywordkategorie& k : set) {
        w.u8(UInt8(k.Name.length()));
        w.bytes(k.Name.view().data(), std::size_t(k.Name.length()));
        w.u32be(UInt32(k.Woerter.size()));
        for (const Keywordeintrag& e : k.Woerter) {
            w.u8(UInt8(e.Wort.length()));
            w.bytes(e.Wort.view().data(), std::size_t(e.Wort.length()));
            // The reserved bytes must be written, as Keywordloadfromrecord skips four after each
            // keyword.
            w.u32be(0);
        }
    }
    const std::vector<UInt8>& b = w.buffer();
    Ptr p = NewPtrClear(Size(b.size()));
    if (!p) return nullptr;
    std::memcpy(p, b.data(), b.size());
    length = SInt32(b.size());
    return p;
}

std::vector<UInt8> Keywordtexterzeugen() {
    std::string t = "Keywords\r";
    for (const Keywordkategorie& k : KeywordStoreSet()) {
        t += '\t';
        t += k.Name.view();
        t += '\r';
        for (const Keywordeintrag& e : k.Woerter) {
            t += "\t\t";
            t += e.Wort.view();
            t += '\r';
        }
    }
    return std::vector<UInt8>(t.begin(), t.end());
}

bool Keywordtextlesen(std::span<const UInt8> text, bool mischen) {
    const std::string_view s(reinterpret_cast<const char*>(text.data()), text.size());
    std::size_t pos = 0;
    // One line: up to a CR or LF; a following LF or CR is passed over.
    auto zeile = [&](std::string_view& z) {
        if (pos >= s.size()) return false;
        const std::size_t ende = std::min(s.find_first_of("\r\n", pos), s.size());
        z = s.substr(pos, ende - pos);
        pos = ende;
        if (pos < s.size()) {
            const char c = s[pos++];
            if (pos < s.size() && (s[pos] == '\r' || s[pos] == '\n') && s[pos] != c) ++pos;
        }
        return true;
    };
    std::string_view z;
    // This test comes before the set is cleared, so a file of another kind leaves the existing
    // keywords alone.
    if (!zeile(z) || !KeywordStoreKeinegrossschreibung(z.substr(0, 255), "Keywords")) return false;
    std::vector<Keywordkategorie>& set = KeywordStoreSet();
    if (!mischen) set.clear();
    while (zeile(z)) {
        // Skips blank lines and a lone tab, and makes z[1] valid to read below.
        if (z.size() < 2) continue;
        if (z[0] == '\t' && z[1] != '\t') {
            // When merging, the categories already in the set count towards the limit too.
            if (set.size() >= kKeywordkategorienmax) break;
            Keywordkategorie kat;
            kat.Name.assign(z.substr(1));
            set.push_back(std::move(kat));
            continue;
        }
        const std::string_view wort = z.substr(2);
        // A full category only loses its surplus keywords: reading goes on, so later categories
        // are still taken. The set.empty() test must precede set.back().
        if (wort.empty() || set.empty() || set.back().Woerter.size() >= kKeywordwoertermax) continue;
        Keywordeintrag e;
        e.Wort.assign(wort);
        set.back().Woerter.push_back(e);
    }
    return true;
}
