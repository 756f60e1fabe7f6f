// IPTC find and replace over the browser's selection (see IptcReplace.h).
#include "browser/IptcReplace.h"

#include <algorithm>
#include <string>
#include <vector>

#include "browser/FileCommands.h"
#include "browser/IptcEditing.h"
#include "codecs/Iptc.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Strings.h"
#include "metadata/FileMetadataReaders.h"
#include "metadata/XmpBridge.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Dialogs.h"
#include "prefs/SettingsRecords.h"

namespace {

constexpr SInt16 kEinzeldialog = 4005;
constexpr SInt16 kMehrfachdialog = 4062;
constexpr SInt16 kPosEinzeln = 202;  // remembered dialog places
constexpr SInt16 kPosMehrfach = 203;
constexpr SInt16 kBefehlEinzeln = 34;
constexpr SInt16 kBefehlMehrfach = 62;

// A pair whose `suchen` is empty does nothing, so unused rows of the ten-pair dialog can stay in
// the list.
struct Paar {
    std::string suchen, ersatz;
};

// Without loaded preferences this gives an empty text; as a find text it makes Ersetzeninfeld pass
// over the pair.
std::string Slottext(SInt16 slot) { return G_prefstrptr ? G_prefstrptr->str[slot].str() : std::string(); }

// Applies the pairs in order to one text; an empty text ends them.
SInt32 Ersetzeninfeld(Ptr& feld, const std::vector<Paar>& paare) {
    std::string text = pv::iptc::Text(feld);
    SInt32 n = 0;
    for (const Paar& p : paare) {
        if (text.empty()) break;
        if (p.suchen.empty()) continue;
        // Each pair works on the result of the ones before it: with a to b and then b to c, the
        // text "a" ends as "c" and counts as two replacements.
        n += pv::iptcreplace::Ersetzen(text, p.suchen, p.ersatz);
    }
    // A field without a hit is not set again, so its pointer and bytes stay as they were.
    if (n > 0) pv::iptc::Textsetzen(feld, text);
    return n;
}

SInt32 Ersetzeninliste(Handle liste, SInt32 anzahl, const std::vector<Paar>& paare) {
    if (!liste || anzahl <= 0) return 0;
    // The handle holds an array of Ptr. The stated count is capped by what the block can hold, so
    // a count of 5 over a block of three pointers visits only three.
    const SInt32 platz = SInt32(GetHandleSize(liste) / SInt32(sizeof(Ptr)));
    SInt32 n = 0;
    for (SInt32 i = 0; i < std::min(anzahl, platz); ++i) n += Ersetzeninfeld(reinterpret_cast<Ptr*>(*liste)[i], paare);
    return n;
}

// Every text of one IPTC record; the number of replacements.
SInt32 Satzersetzen(Iptcrec* r, const std::vector<Paar>& paare) {
    SInt32 n = 0;
    // The list holds the addresses of the record's own pointers, so a text set by Ersetzeninfeld
    // lands in the record and not in a copy.
    for (Ptr* feld : {&r->Caption, &r->Captionwriter, &r->Headline, &r->Specialinstructions, &r->Byline,
                      &r->Bylinetitle, &r->Credit, &r->Source, &r->Objectname, &r->Datecreated, &r->City, &r->State,
                      &r->Country, &r->Reference, &r->Category, &r->Copyright, &r->Url})
        n += Ersetzeninfeld(*feld, paare);
    n += Ersetzeninliste(r->Supplementalcategories, r->Supplementalcategoryanzahl, paare);
    n += Ersetzeninliste(r->Keywords, r->Keywordanzahl, paare);
    return n;
}

OSErr Dateiersetzen(const FSSpec& datei, const std::vector<Paar>& paare, SInt32& ersetzungen) {
    FileMetadata m(datei);
    // The format found in the file's data decides here, not the extension. Passing over a file
    // counts as success, so a mixed selection runs through without errors.
    if (m.format != FourCC("JPEG") && m.format != FourCC("TIFF")) return noErr;
    Iptcrec* r = Iptcrecholen(m.iptc);
    if (!r) return noErr;
    const SInt32 n = Satzersetzen(r, paare);
    // Leaving here keeps a file without a hit from being rewritten.
    if (n == 0) return noErr;
    Str255 endung;
    Endunguppercaseholen(Str255(datei.name), endung);
    // The packet is rebuilt from the changed record before the write, because the writer takes
    // both; in the other order the XMP would still carry the old texts.
    IPTCToXMP(m.xmpObject, m.iptc, m.xmpPacket, Str255(), 0, 0, 0);
    const OSErr status = Iptcmetadatenaktualisieren(datei, m.format, endung, m.iptc, m.xmpPacket, false, false);
    // Replacements count only once they are on disk; a failed write leaves the caller's sum alone.
    if (status == noErr) ersetzungen += n;
    return status;
}

// The dialog of `paare` pairs: find texts in items 4, 8, …, replacements
// in items 6, 10, …; true on OK with the slots stored.
bool Paardialog(SInt16 id, SInt16 posslot, const std::vector<std::pair<SInt16, SInt16>>& slots) {
    // Missing preferences or dialog places look like a cancel to the callers.
    if (!G_prefstrptr || !G_dialogposptr) return false;
    SInt32& position = G_dialogposptr->pos[posslot];
    DialogRef d = ModalZeichnen(id, position);
    if (!d) return false;
    const SInt16 anzahl = SInt16(slots.size());
    for (SInt16 a = 0; a < anzahl; ++a) {
        Itemtextutf8setzenausstring(d, SInt16(4 + 4 * a), G_prefstrptr->str[slots[std::size_t(a)].first]);
        Itemtextutf8setzenausstring(d, SInt16(6 + 4 * a), G_prefstrptr->str[slots[std::size_t(a)].second]);
    }
    Itemtextselektieren(d, 4);
    auto text = [d](SInt16 item) {
        Str255 s;
        Itemtextutf8holeninstring(d, item, s);
        return s;
    };
    SInt16 item = 0;
    for (;;) {
        // Worked out anew before each wait: item 1 is switched on as soon as one field of any pair
        // holds text, be it a find text or a replacement.
        bool etwas = false;
        for (SInt16 a = 0; a < anzahl && !etwas; ++a)
            etwas = !text(SInt16(4 + 4 * a)).empty() || !text(SInt16(6 + 4 * a)).empty();
        Controlflagsetzen(d, 1, etwas);
        const bool sofort = pv::ui::ModalAnswersAtOnce();
        Modalwartenauftastenormal(d, item);
        if (item == 2) break;
        if (item == 1) {
            if (etwas) break;
            // Without a person to type a text the dialog would never end.
            if (sofort || pv::ui::ModalAnswersAtOnce()) {
                // An empty OK is turned into a cancel, so the stored texts survive and the caller
                // starts no run.
                item = 2;
                break;
            }
        }
    }
    // The fields must be read before ModalLoeschen takes the dialog away. A cancel leaves the
    // slots untouched, while OK also stores fields that are empty.
    if (item == 1)
        for (SInt16 a = 0; a < anzahl; ++a) {
            G_prefstrptr->str[slots[std::size_t(a)].first] = text(SInt16(4 + 4 * a));
            G_prefstrptr->str[slots[std::size_t(a)].second] = text(SInt16(6 + 4 * a));
        }
    ModalLoeschen(d, position);
    return item == 1;
}

}  // namespace

namespace pv::iptcreplace {

SInt32 Ersetzen(std::string& text, std::string_view suchen, std::string_view ersatz) {
    if (suchen.empty()) return 0;
    SInt32 n = 0;
    std::size_t p = 0;
    // The bound uses the current length, which changes with each replacement, so the comparison
    // stays inside the text.
    while (p + suchen.size() <= text.size()) {
        if (text.compare(p, suchen.size(), suchen) == 0) {
            text.replace(p, suchen.size(), ersatz);
            // Replacing "a" by "aa" in "aba" gives "aabaa" with a count of 2. Text joined by a
            // removal is not searched backwards: taking "ab" out of "aabb" leaves "ab".
            p += ersatz.size();
            ++n;
        } else {
            ++p;
        }
    }
    return n;
}

}  // namespace pv::iptcreplace

void Browseriptcfindandreplace(Browserrec* browser) {
    if (!browser) return;
    using namespace pv::iptcreplace;
    // The texts are not passed along: the dialog stores them in the preference slots, and
    // Einzelpaar reads them from there for each file.
    if (Paardialog(kEinzeldialog, kPosEinzeln, {{kSuchslot, kErsatzslot}})) Jpegsubmenu(browser, kBefehlEinzeln, 0, nullptr);
}

void Browseriptcmultiplefindandreplace(Browserrec* browser) {
    if (!browser) return;
    using namespace pv::iptcreplace;
    std::vector<std::pair<SInt16, SInt16>> slots;
    // The last pair, a = 9, uses slots 114 and 115. The order of this list is also the order of
    // the dialog's rows.
    for (SInt16 a = 0; a < kPaare; ++a) slots.emplace_back(SInt16(kPaarslot + 2 * a), SInt16(kPaarslot + 1 + 2 * a));
    if (Paardialog(kMehrfachdialog, kPosMehrfach, slots)) Jpegsubmenu(browser, kBefehlMehrfach, 0, nullptr);
}

namespace {

std::vector<Paar> Einzelpaar() {
    using namespace pv::iptcreplace;
    return {{Slottext(kSuchslot), Slottext(kErsatzslot)}};
}

std::vector<Paar> Zehnpaare() {
    using namespace pv::iptcreplace;
    std::vector<Paar> paare;
    for (SInt16 a = 0; a < kPaare; ++a)
        paare.push_back({Slottext(SInt16(kPaarslot + 2 * a)), Slottext(SInt16(kPaarslot + 1 + 2 * a))});
    return paare;
}

}  // namespace

// Without the dialog the texts stored last are used. The dialog comes before the check of the
// handle, so -1 means a cancel and 0 means that nothing was replaced or no record was there.
SInt32 Iptcersetzen(Handle iptc, bool mehrfach, bool mitdialog) {
    using namespace pv::iptcreplace;
    if (mitdialog) {
        if (mehrfach) {
            std::vector<std::pair<SInt16, SInt16>> slots;
            for (SInt16 a = 0; a < kPaare; ++a)
                slots.emplace_back(SInt16(kPaarslot + 2 * a), SInt16(kPaarslot + 1 + 2 * a));
            if (!Paardialog(kMehrfachdialog, kPosMehrfach, slots)) return -1;
        } else if (!Paardialog(kEinzeldialog, kPosEinzeln, {{kSuchslot, kErsatzslot}})) {
            return -1;
        }
    }
    Iptcrec* r = iptc ? Iptcrecholen(iptc) : nullptr;
    return r ? Satzersetzen(r, mehrfach ? Zehnpaare() : Einzelpaar()) : 0;
}

OSErr Findandreplaceiptc(const FSSpec& datei, SInt32& ersetzungen) {
    return Dateiersetzen(datei, Einzelpaar(), ersetzungen);
}

OSErr Multiplefindandreplaceiptc(const FSSpec& datei, SInt32& ersetzungen) {
    return Dateiersetzen(datei, Zehnpaare(), ersetzungen);
}
