// The internal font list and the interface's text output helpers.
#include "foundation/InternalFonts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "bridges/PrvControls.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvNames.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/TextUtils.h"
#include "platform/ui/TextEdit.h"
#include "records/Globals.h"

namespace {

constexpr ResType kTextType = 'TEXT';
constexpr ResID kFirstFontText = 500;
constexpr int kFontEntries = 4;
constexpr SInt16 kSmallestShrunkSize = 8;

struct FontEntry {
    Str255 name;
    SInt16 number = 0;
};

std::array<FontEntry, kFontEntries>& FontList() {
    static std::array<FontEntry, kFontEntries> list;
    return list;
}

bool ValidEntry(SInt32 index) { return index >= 0 && index < kFontEntries; }

// The square of side 2 * half centred at (h, v).
Rect SquareAround(SInt32 h, SInt32 v, SInt32 half) {
    return Rect{SInt16(v - half), SInt16(h - half), SInt16(v + half), SInt16(h + half)};
}

SInt16 EffectiveSize(SInt16 portSize) { return portSize > 0 ? portSize : GetDefFontSize(); }

}  // namespace

void Initinternalfontlist() {
    for (int i = 0; i < kFontEntries; ++i) {
        FontEntry& e = FontList()[std::size_t(i)];
        e = FontEntry{};
        Handle h = GetResource(kTextType, ResID(kFirstFontText + i));
        if (!h) continue;
        const Size size = GetHandleSize(h);
        if (size > 0 && *h) {
            e.name.assign(std::string_view(*h, std::size_t(std::min<Size>(size, 255))));
            GetFNum(e.name, &e.number);
        }
        ReleaseResource(h);
    }
    G_Language = InternalLanguageCode(FontList()[0].name, FontList()[3].name);
}

SInt16 InternalLanguageCode(const Str255& interfaceFont, const Str255& country) {
    Str255 upper = interfaceFont;
    UpperString(upper, true);
    if (upper == "OSAKA") return 1;
    if (upper == "BEIJING") return 2;
    if (upper == "TAIPEI") return 3;
    if (country == "US") return 5;
    if (country == "FR") return 4;
    return 0;
}

SInt16 Internalfontholen(SInt32 index) { return ValidEntry(index) ? FontList()[std::size_t(index)].number : 0; }

void Internalfontstrholen(SInt32 index, Str255& name) {
    if (ValidEntry(index)) name = FontList()[std::size_t(index)].name;
    else name.clear();
}

SInt16 InternalFontNumber(int k) {
    if (!ValidEntry(k) || FontList()[std::size_t(k)].name.empty()) return applFont;
    return FontList()[std::size_t(k)].number;
}

void Genevasetzen() { TextFont(Internalfontholen(0)); }

void Systemfontsetzen() { TextFont(Internalfontholen(1)); }

namespace pv::textout {

std::string ShownUtf8(const Str255& text) {
    const std::string roman = pv::text::MacRomanToUtf8(text.view());
    std::string utf8 = PrvPStringTextToUTF8(text.view());
    if (utf8 == roman) utf8 = pv::files::RealNamesInText(text.view());
    return utf8 == roman ? std::string() : utf8;
}

std::string TruncatedUtf8(const std::string& utf8, SInt32 width, SInt16 truncation) {
    if (pv::qd::Utf8TextWidth(utf8) <= width) return utf8;
    std::vector<std::u16string> zeichen;
    const std::u16string units = pv::text::Utf8ToUtf16(utf8);
    for (std::size_t i = 0; i < units.size(); ++i) {
        const bool paar = units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size();
        zeichen.push_back(units.substr(i, paar ? 2 : 1));
        if (paar) ++i;
    }
    const bool amende = truncation == truncEnd;
    std::string text = utf8;
    while (!zeichen.empty()) {
        zeichen.erase(amende ? zeichen.end() - 1 : zeichen.begin() + std::ptrdiff_t(zeichen.size() / 2));
        const std::size_t links = amende ? zeichen.size() : (zeichen.size() + 1) / 2;
        std::u16string vorne, hinten;
        for (std::size_t i = 0; i < zeichen.size(); ++i) (i < links ? vorne : hinten) += zeichen[i];
        text = pv::text::Utf16ToUtf8(vorne) + "\xE2\x80\xA6" + pv::text::Utf16ToUtf8(hinten);
        if (pv::qd::Utf8TextWidth(text) <= width) break;
    }
    return text;
}

}  // namespace pv::textout

namespace {
// Textzentriertausgeben for a text shown as UTF-8.
void Utf8zentriertausgeben(SInt32 left, SInt32 right, SInt32 y, std::string s, SInt16 truncation, bool italic) {
    const SInt32 available = right - left;
    if (italic) TextFace(::italic);
    if (pv::qd::Utf8TextWidth(s) > available) TextFace(Style(italic ? (::italic | condense) : condense));
    if (pv::qd::Utf8TextWidth(s) > available && truncation != kTextShrinkToFit)
        s = pv::textout::TruncatedUtf8(s, available, truncation);
    CGrafPtr port = nullptr;
    GetPort(&port);
    const SInt16 portSize = GetPortTextSize(port);
    bool shrunk = false;
    if (pv::qd::Utf8TextWidth(s) > available && truncation == kTextShrinkToFit) {
        shrunk = true;
        for (SInt16 size = EffectiveSize(portSize) - 1;; --size) {
            size = std::max(size, kSmallestShrunkSize);
            TextSize(size);
            if (size <= kSmallestShrunkSize || pv::qd::Utf8TextWidth(s) < available) break;
        }
    }
    MoveTo(SInt16(left + (available - pv::qd::Utf8TextWidth(s)) / 2), SInt16(y));
    pv::qd::DrawUtf8Text(s);
    if (shrunk) TextSize(portSize);
    TextFace(normal);
}
}  // namespace

void Textzentriertausgeben(SInt32 left, SInt32 right, SInt32 y, const Str255& text, SInt16 truncation, bool italic) {
    if (std::string shown = pv::textout::ShownUtf8(text); !shown.empty())
        return Utf8zentriertausgeben(left, right, y, std::move(shown), truncation, italic);
    const SInt32 available = right - left;
    Str255 s = text;
    if (italic) TextFace(::italic);
    if (StringWidth(s) > available) TextFace(Style(italic ? (::italic | condense) : condense));
    if (StringWidth(s) > available && truncation != kTextShrinkToFit) TruncString(SInt16(available), s, truncation);
    CGrafPtr port = nullptr;
    GetPort(&port);
    const SInt16 portSize = GetPortTextSize(port);
    bool shrunk = false;
    if (StringWidth(s) > available && truncation == kTextShrinkToFit) {
        shrunk = true;
        for (SInt16 size = EffectiveSize(portSize) - 1;; --size) {
            size = std::max(size, kSmallestShrunkSize);
            TextSize(size);
            if (size <= kSmallestShrunkSize || StringWidth(s) < available) break;
        }
    }
    MoveTo(SInt16(left + (available - StringWidth(s)) / 2), SInt16(y));
    DrawString(s);
    if (shrunk) TextSize(portSize);
    TextFace(normal);
}

void Textlinksausgeben(SInt32 left, SInt32 right, SInt32 y, const Str255& text) {
    const Rect box{SInt16(y - 10), SInt16(left), SInt16(y + 6), SInt16(right)};
    PrvDrawPStringTruncated(text, &box, 0, G_Language);
}

void Textlinksausgebenwrapped(const Rect& box, const Str255& text) {
    TETextBox(text.data + 1, text.length(), &box, teFlushDefault);
}

void Textformatiertausgeben(SInt32 x, SInt32 y, SInt32 hAlign, SInt32 vAlign, double angle, SInt16 size,
                            const Str255& text) {
    TextSize(size);
    const double w = StringWidth(text);
    FontInfo fi{};
    GetFontInfo(&fi);
    const double h = fi.ascent + fi.descent;
    const double s = std::sin(angle), c = std::cos(angle);
    double X = x, Y = y;
    if (hAlign == 1) X = x - 0.5 * c * w - 0.5 * h * s;
    else if (hAlign == 2) X = x - c * w - h * s;
    if (vAlign == 1) Y = y - 0.5 * w * s + 0.5 * c * h;
    else if (vAlign == 2) Y = y - w * s + c * h;
    if (angle == 0) {
        MoveTo(SInt16(std::lround(X)), SInt16(std::lround(Y)));
        DrawString(text);
        return;
    }
    for (SInt16 v = size; v > 2; v = SInt16(v / 2))
        if (Gedrehtentextausgeben(text, angle, SInt32(std::lround(X)), SInt32(std::lround(Y)), v, size)) return;
}

bool Gedrehtentextausgeben(const Str255& text, double angle, SInt32 x, SInt32 y, SInt16 renderSize,
                           SInt16 targetSize) {
    CGrafPtr caller = nullptr;
    GetPort(&caller);
    if (!caller) return false;
    const SInt16 callerSize = GetPortTextSize(caller);
    FontInfo fi{};

    TextSize(targetSize);
    GetFontInfo(&fi);
    const double bigH = fi.ascent + fi.descent;
    const SInt32 descent = fi.descent;
    const double wb = StringWidth(text);
    const SInt32 bigR = SInt32(std::lround(std::sqrt(wb * wb + bigH * bigH) + 0.5));

    TextSize(renderSize);
    GetFontInfo(&fi);
    const SInt32 h = fi.ascent + fi.descent;
    const SInt32 ascent = fi.ascent;
    const SInt32 wa = StringWidth(text);
    const SInt32 r = SInt32(std::lround(std::sqrt(double(wa) * wa + double(h) * h) + 0.5));
    TextSize(callerSize);
    if (r <= 0 || bigR <= 0) return true;  // nothing to draw

    GWorldPtr buffer = nullptr;
    CTabHandle table = GetCTable(1);
    const SInt32 err = PrvNewGWorld(&buffer, 2 * r, h + 2 * r + 1, 1, table);
    if (table) DisposeCTable(table);
    if (err != 0 || !buffer) return false;
    PrvLockGWorld(buffer);

    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(buffer, nullptr);
    Rect all{};
    GetPortBounds(buffer, &all);
    ForeColor(blackColor);
    BackColor(whiteColor);
    EraseRect(&all);
    TextFont(GetPortTextFont(caller));
    TextFace(GetPortTextFace(caller));
    TextSize(renderSize);
    MoveTo(0, SInt16(ascent));
    DrawString(text);

    // The text rows turned into the square below them about its centre
    // cell (r, r), in 16.16 fixed point.
    UInt8* base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(buffer));
    const SInt32 rowBytes = PrvGetRowBytes(buffer);
    const SInt32 sn = SInt32(std::lround(std::sin(angle) * 65536.0));
    const SInt32 cs = SInt32(std::lround(std::cos(angle) * 65536.0));
    const SInt32 squareTop = h + 1;
    auto bit = [&](SInt32 row, SInt32 column) -> bool {
        return (base[row * rowBytes + column / 8] >> (7 - column % 8)) & 1;
    };
    SInt64 kSin = 0, kCos = 0;
    for (SInt32 k = 0; k <= h; ++k, kSin += sn, kCos += cs) {
        const SInt32 sourceRow = h - k;
        SInt64 iCos = 0, iSin = 0;
        for (SInt32 i = 0; i <= wa; ++i, iCos += cs, iSin += sn) {
            if (i >= 2 * r || sourceRow >= h || !bit(sourceRow, i)) continue;
            const SInt32 column = r + SInt32(iCos >> 16) - SInt32(kSin >> 16);
            const SInt32 row = r - SInt32(kCos >> 16) - SInt32(iSin >> 16);
            if (column < 0 || column >= 2 * r || row < 0 || row >= 2 * r) continue;
            base[(squareTop + row) * rowBytes + column / 8] |= UInt8(0x80 >> (column % 8));
        }
    }
    SetGWorld(savedPort, savedDevice);

    const Rect from{SInt16(squareTop), 0, SInt16(squareTop + 2 * r), SInt16(2 * r)};
    const Rect to = SquareAround(x + SInt32(std::lround(descent * std::sin(angle))),
                                 y + SInt32(std::lround(descent * std::cos(angle))), bigR);
    CopyBits(GetPortBitMapForCopyBits(buffer), GetPortBitMapForCopyBits(caller), &from, &to, srcOr, nullptr);
    PrvUnlockGWorld(buffer);
    PrvDisposeGWorld(&buffer);
    return true;
}
