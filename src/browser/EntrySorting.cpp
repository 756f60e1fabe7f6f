/*
 * Keeps a browser's linked list of entries in sort order while entries are added. One comparison
 * function reads the sort settings from the browser record, and two inserters use it: Einsortieren
 * walks the list from its head, while Einsortierer gathers the entry pointers in an array and
 * finds the place by binary search. Both need a list that is already in order under the same
 * settings. While an Einsortierer is at work, the links, head and count of the list are out of
 * date until Abschliessen writes them back.
 */
#include "browser/EntrySorting.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/Strings.h"
#include "platform/corefoundation/CFString.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextUtils.h"
#include "prefs/Parameterrec.h"

namespace {

// The last dot counts, so "a.tar.gz" gives "GZ"; a name without a dot gives an empty text, which
// sorts ahead of names with an extension.
std::string SortingUpperExtension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return std::string();
    std::string out(name.substr(dot + 1));
    for (char& c : out) c = static_cast<char>(pv::text::MacRomanToUpper(static_cast<UInt8>(c)));
    return out;
}

// The text without its extension, when the text after the last "." is only
// letters and digits.
std::string SortingWithoutExtension(const std::string& text) {
    const std::size_t dot = text.rfind('.');
    if (dot == std::string::npos) return text;
    for (std::size_t i = dot + 1; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A blank or sign after the dot makes the dot part of the text: "12.5 x" stays whole,
        // while "1234.JP" becomes "1234".
        if (!std::isalnum(c)) return text;
    }
    return text.substr(0, dot);
}

// Takes 64 bits so that a difference of two dates is not cut to 32 bits before its sign is read.
SInt32 SortingSign(SInt64 v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

SInt32 SortingBytes(const std::string& a, const std::string& b) { return SortingSign(a.compare(b)); }

SInt32 SortingNames(const Browserdateirec* a, const Browserdateirec* b) {
    return Comparestrabstr63(a->Dateiname, b->Dateiname, a->Namecfstring, b->Namecfstring);
}

SInt32 SortingLongNames(const Browserdateirec* a, const Browserdateirec* b) {
    return Comparestrab(Str255(a->Dateiname), Str255(b->Dateiname), a->Namecfstring, b->Namecfstring);
}

// Without settings the position is 0, for which Namensteil returns empty parts, so entries tie
// under keys 9 and 10.
SInt32 SortingPosition() { return G_origingParameterPtr ? G_origingParameterPtr->Browsersortposition : 0; }

}  // namespace

namespace pv::browser {

std::string Namensteil(std::string_view name, SInt32 position) {
    // Signed, so that a position beyond the name gives a negative length instead of a huge one.
    // "IMG_1234.JPG" with position 5 has 12 - 5 = 7 characters from index 4: "1234.JP".
    const SInt64 length = SInt64(name.size()) - position;
    if (position <= 0 || length <= 0) return std::string();
    return std::string(name.substr(std::size_t(position - 1), std::size_t(length)));
}

SInt32 Etikettrang(SInt32 label) {
    // Label 2 has rank 6 and label 1 rank 9, so 2 sorts before 1. Rank 0 puts values outside 0..7
    // ahead of label 0, whose rank is 1.
    static constexpr SInt32 kRang[8] = {1, 9, 6, 8, 7, 5, 3, 4};
    return label >= 0 && label < 8 ? kRang[label] : 0;
}

}  // namespace pv::browser

SInt32 Browsersortvgl(Browserrec* browser, const Browserdateirec* a, const Browserdateirec* b) {
    auto group = [](const Browserdateirec* e) { return (e->Eintragsart == 0 || e->Eintragsart == 2) ? 1 : 0; };
    // Entries of kind 0 or 2 go behind the other kinds. Returning here skips the sign change at
    // the end, so a descending sort does not move the groups.
    if (browser->Ordnerzuerst == 1 && group(a) != group(b)) return group(a) - group(b);
    SInt32 v = 1;
    switch (browser->Sortierart) {
        case 1: v = SortingNames(a, b); break;
        case 2: v = SortingSign(a->Erstelldatum - b->Erstelldatum); break;
        case 3: v = SortingSign(a->Aenderungsdatum - b->Aenderungsdatum); break;
        case 4: {
            const UInt64 sa = a->Datengroesse + a->Ressourcengroesse, sb = b->Datengroesse + b->Ressourcengroesse;
            // Compared rather than subtracted: the sizes are unsigned, and 1 - 2 would wrap to a
            // huge positive number.
            v = sa < sb ? -1 : (sa > sb ? 1 : 0);
            break;
        }
        case 5:
        case 11: {
            const SInt32 ra = pv::browser::Etikettrang(a->Etikett), rb = pv::browser::Etikettrang(b->Etikett);
            if (ra != rb)
                v = SortingSign(SInt64(ra) - rb);
            else
                v = browser->Sortierart == 5 ? SortingLongNames(a, b) : SortingSign(a->Erstelldatum - b->Erstelldatum);
            break;
        }
        case 6: {
            v = SortingBytes(SortingUpperExtension(a->Dateiname.view()), SortingUpperExtension(b->Dateiname.view()));
            if (v == 0) v = SortingLongNames(a, b);
            break;
        }
        case 7:
        case 8:
            // The operands are swapped, so without the descending setting the higher rating comes
            // first.
            if (a->Bewertung != b->Bewertung)
                v = SortingSign(SInt64(b->Bewertung) - a->Bewertung);
            else
                v = browser->Sortierart == 7 ? SortingNames(a, b) : SortingSign(a->Erstelldatum - b->Erstelldatum);
            break;
        case 9:
            v = SortingBytes(pv::browser::Namensteil(a->Dateiname.view(), SortingPosition()),
                             pv::browser::Namensteil(b->Dateiname.view(), SortingPosition()));
            break;
        case 10: {
            const SInt32 p = SortingPosition();
            // The cast to UInt32 keeps both numbers in 0..4294967295, so values with the top bit
            // set sort last and the 64-bit difference cannot overflow.
            const SInt64 na =
                UInt32(Hextonum(Str255(SortingWithoutExtension(pv::browser::Namensteil(a->Dateiname.view(), p)))));
            const SInt64 nb =
                UInt32(Hextonum(Str255(SortingWithoutExtension(pv::browser::Namensteil(b->Dateiname.view(), p)))));
            v = SortingSign(na - nb);
            break;
        }
        // With other keys a new entry counts as after its neighbours, so entries stay in the order
        // they came, or in reverse when descending.
        default: v = 1; break;
    }
    return browser->Absteigend == 1 ? -v : v;
}

namespace {

// Takes over the new entry's content into `target` (keeping target's link)
// and frees the new record.
void SortingReplace(Browserdateirec* target, Browserdateirec* entry) {
    if (target->Zusatzhandle) DisposeHandle(target->Zusatzhandle);
    if (target->Namecfstring) CFRelease(target->Namecfstring);
    // Saved first, because the assignment overwrites the whole record, link included. The target
    // keeps its address, so its predecessor's link or its array slot stays valid.
    Browserdateirec* const link = target->Naechster;
    *target = *entry;
    target->Naechster = link;
    delete entry;  // its handle and string object now belong to target
}

}  // namespace

SInt32 Einsortieren(Browserrec* browser, Browserdateirec* entry, bool keepDuplicates) {
    if (!browser || !entry) return browser ? browser->Eintraganzahl : 0;
    entry->Naechster = nullptr;
    Browserdateirec*& head = browser->Dateieintraege;
    if (!head) {
        head = entry;
        return ++browser->Eintraganzahl;
    }
    if (Browsersortvgl(browser, entry, head) < 0) {
        entry->Naechster = head;
        head = entry;
        return ++browser->Eintraganzahl;
    }
    Browserdateirec* current = head;
    while (current->Naechster && Browsersortvgl(browser, entry, current->Naechster) > 0) current = current->Naechster;
    // The walk stopped at the first entry the new one is not above, so behind the head a new entry
    // goes in front of its equals. This one neighbour is tested for the same name, and replacing
    // it leaves the count as it was.
    Browserdateirec* next = current->Naechster;
    if (next && !keepDuplicates && next->Dateiname == entry->Dateiname) {
        SortingReplace(next, entry);
        return browser->Eintraganzahl;
    }
    entry->Naechster = next;
    current->Naechster = entry;
    return ++browser->Eintraganzahl;
}

namespace pv::browser {

Einsortierer::Einsortierer(Browserrec* browser) : browser_(browser) {
    for (Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster) entries_.push_back(e);
}

// Links the list again even when the owner never called Abschliessen.
Einsortierer::~Einsortierer() { Abschliessen(); }

void Einsortierer::Einfuegen(Browserdateirec* entry, bool keepDuplicates) {
    if (!entry) return;
    // An insertion after Abschliessen makes the list out of date again, so the next call must
    // relink it.
    done_ = false;
    entry->Naechster = nullptr;
    if (entries_.empty() || Browsersortvgl(browser_, entry, entries_.front()) < 0) {
        entries_.insert(entries_.begin(), entry);
        return;
    }
    // Entries mostly come in their order (a folder is listed sorted by
    // name): one that compares above the last goes behind it, where the
    // search below would put it too.
    if (entries_.size() > 1 && Browsersortvgl(browser_, entry, entries_.back()) > 0) {
        entries_.push_back(entry);
        return;
    }
    // The first entry behind the head that the new one does not compare
    // above: where Einsortieren's walk stops.
    const auto at = std::partition_point(entries_.begin() + 1, entries_.end(), [&](const Browserdateirec* other) {
        return Browsersortvgl(browser_, entry, other) > 0;
    });
    if (at != entries_.end() && !keepDuplicates && (*at)->Dateiname == entry->Dateiname) {
        SortingReplace(*at, entry);
        return;
    }
    entries_.insert(at, entry);
}

void Einsortierer::Abschliessen() {
    if (done_) return;
    done_ = true;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        entries_[i]->Naechster = i + 1 < entries_.size() ? entries_[i + 1] : nullptr;
    browser_->Dateieintraege = entries_.empty() ? nullptr : entries_.front();
    browser_->Eintraganzahl = SInt32(entries_.size());
}

}  // namespace pv::browser
