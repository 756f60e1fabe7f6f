/*
 * Runs two modal dialogs, one editing a comment and one choosing a string list, each looping until
 * item 1 (OK) or 2 is hit. The comment's old bytes are kept beside the dialog and merged with the
 * typed text on OK. The string-list command reads the file twice: a first pass collects ids and
 * names for the popup, and after OK a second pass loads the chosen resource, whose strings go to
 * the list window through hooks in the window services. Those hooks may be unset, so each is
 * tested before its call.
 */
#include "foundation/CommentEditor.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/MenuHelpers.h"
#include "foundation/Messages.h"
#include "foundation/Strings.h"
#include "foundation/UpperServices.h"
#include "foundation/Utilities.h"
#include "foundation/ModalDialogs.h"
#include "platform/bytes/ByteReader.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "foundation/FileNames.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Dialogs.h"
#include "prefs/SettingsRecords.h"
#include "records/WindowRecords.h"

bool Kommentarebearbeiten(Handle& kommentar) {
    SInt32 ersatzposition = 0;
    // Without the position record a local variable stands in, and the dialog's position is then
    // forgotten on return.
    SInt32& position = G_dialogposptr ? G_dialogposptr->pos[kKommentardialogposslot] : ersatzposition;
    DialogRef d = ModalZeichnen(kKommentardialog, position);
    if (!d) return false;
    constexpr SInt16 kText = 3;
    // The field holds Mac Roman and shows the characters it lacks as '?':
    // what the user leaves of the shown text keeps the comment's own
    // characters, so an OK without an edit changes nothing.
    std::string alt;
    if (kommentar && GetHandleSize(kommentar) > 0) alt.assign(*kommentar, std::size_t(GetHandleSize(kommentar)));
    if (kommentar && GetHandleSize(kommentar) > 0) {
        const Size n = GetHandleSize(kommentar);
        // The comment has no terminator, so the text goes over in a pointer block of exactly its
        // length.
        if (Ptr kopie = NewPtr(n)) {
            std::memcpy(kopie, *kommentar, std::size_t(n));
            Itemtextutf8setzen(d, kText, kopie);
            DisposePtr(kopie);
        }
    }
    SelectDialogItemText(d, kText, 0, 32767);
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(d, item);
    } while (item != 1 && item != 2);
    bool ok = item == 1;
    if (ok) {
        Ptr text = nullptr;
        Itemtextutf8holen(d, kText, text);
        std::string getippt = text ? std::string(text, std::size_t(GetPtrSize(text))) : std::string();
        // A comment that was empty has no characters to preserve, so the typed UTF-8 is then
        // stored as it is.
        if (!alt.empty()) getippt = Getippternamen(alt, pv::text::Utf8ToMacRoman(getippt));
        const Size n = Size(getippt.size());
        // Allocated before the old handle is disposed of: if this fails, the comment survives and
        // the result is false.
        Handle neu = NewHandle(n);
        if (neu) {
            if (n > 0) std::memcpy(*neu, getippt.data(), std::size_t(n));
            if (kommentar) DisposeHandle(kommentar);
            kommentar = neu;
        } else {
            ok = false;
        }
        if (text) DisposePtr(text);
    }
    ModalLoeschen(d, position);
    return ok;
}

namespace pv::strlist {

std::vector<Str255> Stringliste(std::span<const UInt8> daten) {
    std::vector<Str255> out;
    pv::bytes::ByteReader r(daten);
    // With the bytes 00 02 03 'a' 'b' 'c' 05 'x' the count is 2; "abc" is added, then the second
    // string wants 5 bytes where 1 is left, the reader fails and the loop ends with one string.
    const UInt16 anzahl = r.u16be();
    for (UInt16 i = 0; i < anzahl && r.ok(); ++i) {
        const UInt8 laenge = r.u8();
        const auto text = r.view(laenge);
        if (!r.ok()) break;
        out.emplace_back(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    }
    return out;
}

}  // namespace pv::strlist

namespace {

std::function<void(DialogRef)>& Beobachter() {
    static std::function<void(DialogRef)> b;
    return b;
}

}  // namespace

namespace pv::strlist::detail {

// Guards nest: each keeps the observer it replaced and puts it back when destroyed, so they must
// end in reverse order of creation.
ScopedDialogbeobachter::ScopedDialogbeobachter(std::function<void(DialogRef)> beobachter)
    : vorher_(std::move(Beobachter())) {
    Beobachter() = std::move(beobachter);
}

ScopedDialogbeobachter::~ScopedDialogbeobachter() { Beobachter() = std::move(vorher_); }

}  // namespace pv::strlist::detail

namespace {

constexpr SInt16 kMeldungkeinestringlisten = 11;
constexpr SInt16 kPopuptitel = 34;
constexpr SInt16 kTitelresource = 137;
constexpr SInt16 kTitelaus = 153;
constexpr SInt16 kUhr = 4;
constexpr SInt16 kListe = 3;

struct Stringresource {
    SInt16 id;
    Str255 name;
};

}  // namespace

void Strresourceinlisteoeffnen(FSSpec datei) {
    const ResFileRefNum vorher = CurResFile();
    const Str255 dateiname(datei.name.view());
    ResFileRefNum fork = FSpOpenResFile(&datei, fsRdPerm);
    if (fork == kResFileNotOpened) {
        // Read before UseResFile, which sets the resource error anew.
        const OSErr fehler = ResError();
        UseResFile(vorher);
        Systemalrtausfuehren(fehler != noErr ? fehler : OSErr(resFNotFound), dateiname, 0);
        return;
    }
    UseResFile(fork);
    std::vector<Stringresource> liste;
    // With loading off, the index calls give handles without reading the data, enough for id and
    // name. The setting is global and must be on again before Get1Resource fetches the strings
    // below.
    SetResLoad(false);
    const ResourceCount anzahl = Count1Resources(FourCC("STR#"));
    for (ResourceIndex i = 1; i <= anzahl; ++i)
        if (Handle h = Get1IndResource(FourCC("STR#"), i)) {
            Stringresource e{0, {}};
            ResType typ = 0;
            GetResInfo(h, &e.id, &typ, e.name);
            liste.push_back(e);
            ReleaseResource(h);
        }
    SetResLoad(true);
    CloseResFile(fork);
    UseResFile(vorher);
    // The menu is filled in this order, so popup value n stands for liste[n - 1]; sorting later
    // would break that link.
    std::stable_sort(liste.begin(), liste.end(),
                     [](const Stringresource& a, const Stringresource& b) { return a.id < b.id; });
    if (liste.empty()) {
        ALRTOK(kMeldungkeinestringlisten, dateiname, Str255(), 0);
        return;
    }

    MenuRef menue = NewMenu(kStringlistenmenue, Str255());
    if (!menue) return;
    // Position -1 puts the menu in the menu list without showing it in the menu bar, so that it
    // can be found by its id.
    InsertMenu(menue, -1);
    for (const Stringresource& e : liste) {
        std::string text = std::to_string(e.id);
        if (!e.name.empty()) text += " - " + std::string(e.name.view());
        Pvappendmenu(menue, Str255(text));
    }
    SInt32 position = 0;
    DialogRef d = ModalZeichnen(kStringlistendialog, position);
    SInt16 item = 0;
    SInt16 gewaehlt = 1;
    if (d) {
        Str255 titel;
        Stringholen(kPopuptitel, titel);
        ControlRef popup = nullptr;
        if (GetDialogItemAsControl(d, kListe, &popup) == noErr && popup) {
            SetControlTitle(popup, titel);
            SetControlMaximum(popup, SInt16(liste.size()));
            SetControlValue(popup, 1);
        }
        if (Beobachter()) Beobachter()(d);
        do {
            Modalwartenauftastenormal(d, item);
        } while (item != 1 && item != 2);
        // Read while the dialog still exists. The clamp keeps the index below valid: with 3 lists,
        // 0 becomes 1 and 7 becomes 3.
        gewaehlt = std::clamp<SInt16>(Popupcontrolwertholen(d, kListe), 1, SInt16(liste.size()));
        ModalLoeschen(d, position);
    }
    // Taken out of the menu list before it is disposed of, so the list never refers to a dead
    // menu.
    DeleteMenu(kStringlistenmenue);
    DisposeMenu(menue);
    if (!d || item != 1) return;

    const Stringresource& wahl = liste[std::size_t(gewaehlt - 1)];
    Mausformsetzen(kUhr);
    auto& fenster = pv::services::Windows();
    // The old list is cleared before the new strings are added.
    if (fenster.Listefensterloeschen) fenster.Listefensterloeschen();
    if (fenster.Dateilisteloeschen) fenster.Dateilisteloeschen();
    fork = FSpOpenResFile(&datei, fsRdPerm);
    if (fork != kResFileNotOpened) {
        UseResFile(fork);
        if (Handle h = Get1Resource(FourCC("STR#"), wahl.id)) {
            const Size n = GetHandleSize(h);
            const std::span<const UInt8> daten(reinterpret_cast<const UInt8*>(*h), std::size_t(std::max<Size>(n, 0)));
            // Stringliste copies all strings out of the handle before the first one is inserted,
            // so the insertions don't depend on the resource data staying in place.
            for (const Str255& s : pv::strlist::Stringliste(daten))
                if (fenster.Texteintrageinfuegen) fenster.Texteintrageinfuegen(s);
            ReleaseResource(h);
        }
        CloseResFile(fork);
        UseResFile(vorher);
    }
    G_listerec.Listenart = 1;
    Str255 resource, aus, name = dateiname;
    Stringholen(kTitelresource, resource);
    Stringholen(kTitelaus, aus);
    Inanfuehrungszeichensetzen(name);
    const std::string titel = "\"STR#\" " + std::string(resource.view()) + " " + std::to_string(wahl.id) + " " +
                              std::string(aus.view()) + " " + std::string(name.view());
    // The file's whole name, not the stand-in name its FSSpec
    // holds: Mac Roman where the title has that form, else UTF-8 (whole
    // characters), which the list's pages show in its own characters.
    const std::string ganz = pv::files::RealNamesInText(titel);
    bool verlustfrei = true;
    const std::string roman = pv::text::Utf8ToMacRoman(ganz, '?', &verlustfrei);
    if (verlustfrei) {
        G_listerec.Listentitel = Str255(roman);
    } else {
        // Cuts at 255 bytes, then steps back while the first dropped byte is a continuation byte.
        // If a three-byte character starts at offset 254, byte 255 is a continuation, n becomes
        // 254 and the whole character is dropped.
        std::size_t n = std::min<std::size_t>(ganz.size(), 255);
        while (n > 0 && n < ganz.size() && (UInt8(ganz[n]) & 0xC0) == 0x80) --n;
        G_listerec.Listentitel = Str255(std::string_view(ganz).substr(0, n));
    }
    // Opened last, when entries, kind and title are set.
    if (fenster.Dateilistefensteroeffnen) fenster.Dateilistefensteroeffnen();
}
