/*
 * Turns an IPTC record into a one-line listing, merges one record into another field by field,
 * converts dates between their typed, stored and displayed forms, and brings stored texts to
 * UTF-8. Records arrive as handles and are reached through Iptcrecholen. The table kFolge is
 * shared by the emptiness test, the listing and the UTF-8 pass, so a field added to it takes part
 * in all three. Merging instead has its own table, whose numbers select entries of a preference
 * array.
 */
#include "metadata/IptcUtilities.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/SmallUtilities.h"
#include "codecs/Iptc.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"

namespace {

using pv::iptc::Listitem;
using pv::iptc::Text;

constexpr SInt64 kMacZuUnix = 2082844800;  // seconds from 1904 to 1970
constexpr SInt16 kUnlesbaresdatum = 69;

// The listing's order: the texts the IIM block writes first, then category,
// supplemental categories, urgency, keywords, contacts and copyright.
constexpr Ptr Iptcrec::*kFolge[] = {
    &Iptcrec::Caption,    &Iptcrec::Captionwriter, &Iptcrec::Headline, &Iptcrec::Specialinstructions,
    &Iptcrec::Byline,     &Iptcrec::Bylinetitle,   &Iptcrec::Credit,   &Iptcrec::Source,
    &Iptcrec::Objectname, &Iptcrec::Datecreated,   &Iptcrec::City,     &Iptcrec::State,
    &Iptcrec::Country,    &Iptcrec::Reference,     &Iptcrec::Event,    &Iptcrec::Status,
    &Iptcrec::Location,
};

// Looks at the pointers, not at the texts behind them. Urgency, URL and supplemental categories do
// not count: a record holding nothing else is taken as empty and gets no listing.
bool Leer(const Iptcrec& r) {
    for (Ptr Iptcrec::*t : kFolge)
        if (r.*t) return false;
    return !r.Category && !r.Copyright && !r.Keywords && !r.Contacts;
}

// The text as valid UTF-8: itself when it is, else read as Mac Roman.
std::string Alsutf8(const std::string& bytes) {
    if (pv::iptc::detail::IstUtf8(bytes)) return bytes;
    std::string utf8 = pv::text::MacRomanToUtf8(bytes);
    // Only a converted text is cut at its first zero byte; valid UTF-8 has already been returned
    // unchanged.
    const std::size_t null = utf8.find('\0');
    if (null != std::string::npos) utf8.resize(null);
    return utf8;
}

// Without a source the target is set to the empty string, so a merge from nothing clears the
// field.
void Textmischen(Ptr& ziel, Ptr quelle, bool mitquelle) {
    pv::iptc::Textsetzen(ziel, mitquelle ? Text(quelle) : std::string());
}

// The target is emptied before the copy starts, so the source list must not be the target's own.
// Listekopieren sets the new count through `zielanzahl`.
void Listemischen(Handle& ziel, SInt32& zielanzahl, Handle quelle, SInt32 quellanzahl, bool mitquelle) {
    pv::iptc::Listeleeren(ziel, zielanzahl);
    if (mitquelle) ziel = pv::iptc::Listekopieren(quelle, quellanzahl, zielanzahl);
}

// Reads a typed date in one of the forms people type (two-digit years tried
// first, so that "09" is 2009); false when the text is no date or has
// characters left over behind it.
bool Datumlesen(const std::string& text, std::tm& datum) {
    // For "3/15/2009" the %y form reads "20" and leaves "09", so the leftover check below passes
    // it on to %Y. Slashes mean month first, dots day first.
    static const char* const kFormen[] = {"%m/%d/%y", "%m/%d/%Y", "%Y-%m-%d", "%d.%m.%y", "%d.%m.%Y", "%Y%m%d"};
    for (const char* form : kFormen) {
        std::tm t{};
        const char* rest = strptime(text.c_str(), form, &t);
        if (!rest) continue;
        while (*rest == ' ') ++rest;
        if (*rest != 0) continue;
        t.tm_hour = 12;  // a valid calendar day: normalising must not move it
        // timegm normalises its argument, so it gets a copy: 2/30/2009 comes back as March 2,
        // differs from what was typed and is refused. At noon no valid day yields -1, the error
        // value.
        std::tm pruefung = t;
        if (timegm(&pruefung) == -1 || pruefung.tm_mday != t.tm_mday || pruefung.tm_mon != t.tm_mon) continue;
        datum = t;
        return true;
    }
    return false;
}

}  // namespace

// The caller owns the new handle. Its size is the text's length, with no terminating zero; nil
// means an empty record or no memory.
Handle Getiptctexthdl(Handle iptc) {
    Iptcrec* rp = Iptcrecholen(iptc);
    if (!rp || Leer(*rp)) return nullptr;
    Iptcrec& r = *rp;
    std::string text;
    // Empty texts are passed over, so that no two separators follow each other.
    auto dazu = [&text](const std::string& s) {
        if (s.empty()) return;
        if (!text.empty()) text += "; ";
        text += s;
    };
    for (Ptr Iptcrec::*t : kFolge) dazu(Text(r.*t));
    // This changes the record itself, not just the listing: supplemental categories are listed
    // only behind a category, so one is stored when it is missing.
    if (!r.Category && r.Supplementalcategoryanzahl >= 1) pv::iptc::Textsetzen(r.Category, "NON");
    if (r.Category) {
        dazu(Text(r.Category));
        for (SInt32 i = 0; i < r.Supplementalcategoryanzahl; ++i)
            dazu(Listitem(r.Supplementalcategories, r.Supplementalcategoryanzahl, i));
    }
    // -1 stands for no urgency. The single character is a digit only for 0 to 9.
    if (r.Urgency != -1) dazu(std::string(1, char('0' + r.Urgency)));
    for (SInt32 i = 0; i < r.Keywordanzahl; ++i) dazu(Listitem(r.Keywords, r.Keywordanzahl, i));
    for (SInt32 i = 0; i < r.Contactanzahl; ++i) dazu(Listitem(r.Contacts, r.Contactanzahl, i));
    dazu(Text(r.Copyright));
    Handle h = NewHandle(Size(text.size()));
    if (h && !text.empty()) std::memcpy(*h, text.data(), text.size());
    return h;
}

// A field whose setting is 0 is replaced by the source's, even by an empty one; any other setting
// keeps the target's. A source without a record thus clears those fields and sets the urgency to
// -1. Rating and label are left as they are.
void Mergeiptc(Handle quelle, Handle ziel) {
    Iptcrec* z = Iptcrecholen(ziel);
    if (!z) return;
    Iptcrec leer{};
    leer.Urgency = -1;
    Iptcrec* q = Iptcrecholen(quelle);
    const bool mit = q != nullptr;
    const Iptcrec& s = mit ? *q : leer;
    const SInt32* flagge = pv::prefs::Settings().Ipctarray;
    // Field numbers count from 1, the array from 0: frei(5), the keywords, reads flagge[4].
    auto frei = [flagge](int nummer) { return flagge[nummer - 1] == 0; };

    constexpr std::pair<int, Ptr Iptcrec::*> kTexte[] = {
        {1, &Iptcrec::Caption},       {2, &Iptcrec::Captionwriter}, {3, &Iptcrec::Headline},
        {4, &Iptcrec::Specialinstructions}, {6, &Iptcrec::Category}, {9, &Iptcrec::Byline},
        {10, &Iptcrec::Bylinetitle},  {11, &Iptcrec::Credit},       {12, &Iptcrec::Source},
        {13, &Iptcrec::Objectname},   {14, &Iptcrec::Datecreated},  {15, &Iptcrec::City},
        {16, &Iptcrec::State},        {17, &Iptcrec::Country},      {18, &Iptcrec::Reference},
        {19, &Iptcrec::Copyright},    {20, &Iptcrec::Url},          {21, &Iptcrec::Event},
        {23, &Iptcrec::Status},       {24, &Iptcrec::Location},
    };
    for (const auto& [nummer, feld] : kTexte)
        if (frei(nummer)) Textmischen(z->*feld, s.*feld, mit);
    if (frei(5)) Listemischen(z->Keywords, z->Keywordanzahl, s.Keywords, s.Keywordanzahl, mit);
    if (frei(7))
        Listemischen(z->Supplementalcategories, z->Supplementalcategoryanzahl, s.Supplementalcategories,
                     s.Supplementalcategoryanzahl, mit);
    if (frei(8)) z->Urgency = s.Urgency;
    if (frei(22)) Listemischen(z->Contacts, z->Contactanzahl, s.Contacts, s.Contactanzahl, mit);
}

// The old date is released first, so an empty or unreadable input leaves `text` nil; only the
// unreadable one is alerted.
void Iptcdatevonstrsetzen(Ptr& text, const Str255& datum, SInt32 modus) {
    if (text) DisposePtr(text);
    text = nullptr;
    if (datum.empty()) return;
    std::tm t{};
    if (!Datumlesen(datum.str(), t)) {
        ALRTOK(kUnlesbaresdatum, Str255(), Str255(), modus);
        return;
    }
    char acht[16];
    // tm counts years from 1900 and months from 0: 3/15/2009 is held as 109, 2, 15 and stored as
    // "20090315".
    std::snprintf(acht, sizeof acht, "%04d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    pv::iptc::Textsetzen(text, std::string(acht, 8));
}

void Iptcdatumanzeigen(Ptr text, DialogRef dialog, SInt16 item) {
    std::string s = Text(text);
    if (s.size() > 255) s.resize(255);
    // Gives 0 for a part behind the end of the text, where substr could throw.
    auto zahl = [&s](std::size_t von, std::size_t n) {
        return von < s.size() ? std::atoi(s.substr(von, n).c_str()) : 0;
    };
    std::tm t{};
    t.tm_year = zahl(0, 4) - 1900;
    t.tm_mon = zahl(4, 2) - 1;
    t.tm_mday = zahl(6, 2);
    t.tm_hour = 12;
    const std::time_t sekunden = timegm(&t);
    Str255 anzeige;
    // The sum is made in 64 bits: noon of March 15, 2009 is 3319963200 seconds after 1904, more
    // than a signed 32-bit number holds.
    Prvlongdatestring(SInt64(sekunden) + kMacZuUnix, 0, anzeige);
    Itemtextutf8setzenausstring(dialog, item, Str255(pv::text::MacRomanToUtf8(anzeige.view())));
}

// Conversion can lengthen a text (Mac Roman 0x8A becomes C3 A4), so it gets a new block of exactly
// its size. The old one is released only after the copy; when memory runs out the text stays as it
// was.
void Verifyutf8ptr(Ptr& text) {
    if (!text || GetPtrSize(text) == 0) return;
    const std::string alt = Text(text);
    if (pv::iptc::detail::IstUtf8(alt)) return;
    const std::string neu = Alsutf8(alt);
    if (neu.empty()) return;
    Ptr p = NewPtr(Size(neu.size()));
    if (!p) return;
    std::memcpy(p, neu.data(), neu.size());
    DisposePtr(text);
    text = p;
}

// Resizes the caller's handle instead of replacing it. `*text` is read again for the copy because
// resizing may move the block.
void Verifyutf8hdl(Handle& text) {
    if (!text || GetHandleSize(text) == 0) return;
    const std::string alt(*text, std::size_t(GetHandleSize(text)));
    if (pv::iptc::detail::IstUtf8(alt)) return;
    const std::string neu = Alsutf8(alt);
    if (neu.empty()) return;
    SetHandleSize(text, Size(neu.size()));
    if (MemError() != noErr) return;
    std::memcpy(*text, neu.data(), neu.size());
}

void VerifyIPTCUTF8Status(Handle iptc) {
    Iptcrec* r = Iptcrecholen(iptc);
    if (!r) return;
    for (Ptr Iptcrec::*t : kFolge)
        if (t != &Iptcrec::Datecreated) Verifyutf8ptr(r->*t);
    Verifyutf8ptr(r->Category);
    Verifyutf8ptr(r->Copyright);
    Verifyutf8ptr(r->Url);
    for (auto [liste, anzahl] : {std::pair{r->Supplementalcategories, r->Supplementalcategoryanzahl},
                                 std::pair{r->Keywords, r->Keywordanzahl}, std::pair{r->Contacts, r->Contactanzahl}}) {
        if (!liste) continue;
        const SInt32 platz = SInt32(GetHandleSize(liste) / Size(sizeof(Ptr)));
        Ptr* e = reinterpret_cast<Ptr*>(*liste);
        // Verifyutf8ptr takes the slot by reference, so a replaced text is entered in the list at
        // once.
        for (SInt32 i = 0; i < anzahl && i < platz; ++i) Verifyutf8ptr(e[i]);
    }
}

// Replaces byte for byte, so `ziel` needs `laenge` bytes and may be the source itself. No
// terminating zero is added.
void Checkxmplinefeedsfordisplay(const char* quelle, SInt32 laenge, char* ziel) {
    if (!quelle || !ziel) return;
    for (SInt32 i = 0; i < laenge; ++i) ziel[i] = quelle[i] == 0x0A ? char(0x0D) : quelle[i];
}

// Writes the characters alone, with no separator or line end; an empty text leaves the file
// untouched.
OSErr Strsichern(SInt16 datei, const Str255& text) {
    if (text.empty()) return noErr;
    SInt32 n = text.length();
    return FSWrite(datei, &n, text.view().data());
}
