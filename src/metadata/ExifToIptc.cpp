// EXIF texts into the IPTC record (see ExifToIptc.h). The tags are looked up
// by number alone (the first entry of the number in the table, whatever its
// directory), and only values held in a copy (more than 4 bytes) count.
#include "metadata/ExifToIptc.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "metadata/Exif.h"
#include "codecs/Iptc.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "prefs/SettingsSnapshot.h"

namespace {

struct TextTag {
    UInt16 tag;
    Ptr Iptcrec::*field;  // nullptr: the keywords
    const char* label;
};

// In processing order.
constexpr TextTag kTiffTexts[] = {
    {270, &Iptcrec::Caption, "Caption (EXIF)"},
    {315, &Iptcrec::Byline, "Byline (EXIF)"},
    {33432, &Iptcrec::Copyright, "Copyright (EXIF)"},
};
constexpr TextTag kWindowsTexts[] = {
    {40091, &Iptcrec::Objectname, "Object Name (Microsoft)"},
    {40092, &Iptcrec::Caption, "Caption (Microsoft)"},
    {40093, &Iptcrec::Captionwriter, "Caption Writer (Microsoft)"},
    {40094, nullptr, ""},
    {40095, &Iptcrec::Headline, "Headline (Microsoft)"},
};

// The copy of the first entry of the tag when it holds more than 4 bytes.
const ExifTagEntry* CopiedValue(ExifInfo* exif, UInt16 tag) {
    for (SInt32 i = 0; i < exif->tagCount; ++i) {
        const ExifTagEntry& e = exif->tags[i];
        if (e.tag != tag) continue;
        return e.dataLength > 4 && e.data ? &e : nullptr;
    }
    return nullptr;
}

// The record, locked while it is worked on (the prompt may move memory).
class LockedRecord {
public:
    explicit LockedRecord(Handle& iptc) : iptc_(iptc) {
        if (!iptc_) Initiptchdl(iptc_);
        if (!iptc_) return;
        state_ = HGetState(iptc_);
        HLock(iptc_);
        record_ = Iptcrecholen(iptc_);
    }
    ~LockedRecord() {
        if (iptc_) HSetState(iptc_, state_);
    }
    LockedRecord(const LockedRecord&) = delete;
    LockedRecord& operator=(const LockedRecord&) = delete;
    Iptcrec* get() const { return record_; }

private:
    Handle& iptc_;
    SInt8 state_ = 0;
    Iptcrec* record_ = nullptr;
};

std::size_t TextSize(Ptr p) { return p ? std::size_t(GetPtrSize(p)) : 0; }

// The UTF-16 of a Windows tag is little-endian in the files Windows and the
// usual tools write, Motorola-order EXIF blocks included; a Motorola block
// whose text has its zero bytes first in the pairs (plain Latin letters
// written big-endian) is read big-endian.
bool BigEndianText(const ExifTagEntry& e, std::size_t count, bool motorola) {
    if (!motorola) return false;
    std::size_t zeroFirst = 0, zeroSecond = 0;
    for (std::size_t k = 0; k < count; ++k) {
        zeroFirst += e.data[2 * k] == 0 && e.data[2 * k + 1] != 0;
        zeroSecond += e.data[2 * k + 1] == 0 && e.data[2 * k] != 0;
    }
    return zeroFirst > zeroSecond;
}

// The UTF-8 form of a Windows tag's UTF-16 text (its last unit, the
// terminating zero, left out), up to the first zero byte and at most as
// long as the value; empty when nothing is left.
std::string WindowsText(const ExifTagEntry& e, bool motorola) {
    const std::size_t length = e.dataLength;
    std::u16string units;
    const std::size_t count = length / 2 >= 1 ? length / 2 - 1 : 0;
    units.reserve(count);
    const bool bigEndian = BigEndianText(e, count, motorola);
    for (std::size_t k = 0; k < count; ++k) {
        const UInt8 a = e.data[2 * k], b = e.data[2 * k + 1];
        units.push_back(bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a));
    }
    std::string utf8 = pv::text::Utf16ToUtf8(units);
    utf8 = utf8.substr(0, utf8.find('\0'));
    // A text whose UTF-8 form does not fit the value's room is not taken.
    if (utf8.size() > length) return {};
    return utf8;
}

}  // namespace

bool ExifFilledFields::Has(Ptr Iptcrec::*field) const {
    for (Ptr Iptcrec::*f : texts)
        if (f == field) return true;
    return false;
}

void EXIFtoANPAAuswerten(ExifInfo* exif, Handle& iptc, SInt32 kind, bool ask, bool replace, const Str255& fileName,
                         ExifFilledFields* filled) {
    if (!exif) return;
    // A field empty before this copy and filled by it.
    const auto noteFilled = [filled](Ptr Iptcrec::*field, bool wasEmpty, const Iptcrec& r) {
        if (filled && wasEmpty && r.*field && !filled->Has(field)) filled->texts.push_back(field);
    };
    const SInt32 merge = pv::prefs::Settings().Savealwaysconfirmoverwrite;
    if (merge == 1) replace = true;
    if (merge == 2) ask = false;

    for (const TextTag& t : kTiffTexts) {
        const ExifTagEntry* e = CopiedValue(exif, t.tag);
        if (!e) continue;
        LockedRecord record(iptc);
        Iptcrec* r = record.get();
        if (!r) return;
        SInt32 length = SInt32(e->dataLength);
        if (e->data[length - 1] == 0) --length;  // one terminating zero only
        Ptr& field = r->*t.field;
        const bool wasEmpty = TextSize(field) == 0;
        if (TextSize(field) > std::size_t(length)) continue;  // a longer text stays
        bool take = !field || replace;
        if (!take && ask) take = Anpaueberschreiben(field, e->data, 0, length, kind, Str255(t.label), fileName);
        if (!take || length == 0 || e->data[0] == 0) continue;
        Ptr text = nullptr;
        SInt32 position = 0;
        Iptcstringholen(e->data, position, length, text, false);
        if (!text) continue;
        if (field) DisposePtr(field);
        field = text;
        noteFilled(t.field, wasEmpty, *r);
    }

    const bool motorola = exif->byteOrder == 0;
    for (const TextTag& t : kWindowsTexts) {
        const ExifTagEntry* e = CopiedValue(exif, t.tag);
        if (!e) continue;
        const std::string text = WindowsText(*e, motorola);
        if (text.empty()) continue;
        LockedRecord record(iptc);
        Iptcrec* r = record.get();
        if (!r) return;
        const auto* bytes = reinterpret_cast<const UInt8*>(text.data());
        const SInt32 length = SInt32(text.size());
        if (!t.field) {
            const bool wasEmpty = r->Keywordanzahl == 0;
            SInt32 position = 0;
            Iptclisteergaenzen(bytes, position, length, r->Keywords, r->Keywordanzahl, true);
            if (filled && wasEmpty && r->Keywordanzahl > 0) filled->keywords = true;
            continue;
        }
        Ptr& field = r->*t.field;
        const bool wasEmpty = TextSize(field) == 0;
        bool take = !field || replace;
        if (!take && ask) take = Anpaueberschreiben(field, bytes, 0, length, kind, Str255(t.label), fileName);
        if (take) pv::iptc::Textsetzen(field, text);
        if (take) noteFilled(t.field, wasEmpty, *r);
    }
}
