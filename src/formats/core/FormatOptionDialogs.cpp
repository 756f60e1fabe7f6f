// The options dialogs of the save formats, the split dialog and the movie
// frame options. Every options dialog runs one pattern: it opens at its
// remembered place, shows each setting in its items, lets radio groups and
// check boxes follow the clicks, and stores the items back only on OK. A
// dialog is a table of its items (which setting each shows and how), plus
// the few steps where it departs from the pattern.
#include "formats/core/FormatOptionDialogs.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "formats/core/FormatOptionDialogsSeam.h"
#include "formats/core/JpegSaveOptions.h"
#include "formats/core/QuickTimeHelpers.h"
#include "foundation/DialogItems.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/RealNumbers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"

namespace {

// One watch serves the whole file. It is created on first use and returned by reference, so
// callers can both run it and replace it.
std::function<void(DialogRef)>& Watch() {
    static std::function<void(DialogRef)> watch;
    return watch;
}

// The global pointer is followed at each call, so nothing here keeps an address of the record
// across calls. The pointer must already be set.
Parameterrec& Prefs() { return *G_origingParameterPtr; }

// ---- Fields: a setting read and written as a 32-bit number.

using Holer = SInt32 (*)();
using Setzer = void (*)(SInt32);
// Both members are plain function pointers without an object argument. A field can therefore only
// reach data found through a global, not a member of one particular image; Handyoptionen handles
// its items by hand for that reason.
struct Feld {
    Holer holen = nullptr;
    Setzer setzen = nullptr;
};

template <auto M>
SInt32 Prefholen() {
    return SInt32(Prefs().*M);
}
template <auto M>
void Prefsetzen(SInt32 wert) {
    // The member is taken by reference and the number is cast to the member's own type, so one
    // template serves flags, short and long members alike.
    auto& feld = Prefs().*M;
    feld = std::remove_reference_t<decltype(feld)>(wert);
}
// Ties a member of the preference record to its reader and writer at compile time; a table entry
// just names the member.
template <auto M>
constexpr Feld P{&Prefholen<M>, &Prefsetzen<M>};

template <SInt32 O>
SInt32 Spholen() {
    // These settings are reached by their offset O in the save settings, not by a member name, so
    // the offset must be one that Speicherwort and Speicherwortsetzen both accept.
    return Speicherwort(*G_saveprefsptr, O);
}
template <SInt32 O>
void Spsetzen(SInt32 wert) {
    Speicherwortsetzen(*G_saveprefsptr, O, wert);
}
template <SInt32 O>
constexpr Feld S{&Spholen<O>, &Spsetzen<O>};

// ---- Items of a dialog's table.

enum class Art : UInt8 { radio, check, zahl };
// The smallest SInt32 marks a missing lower limit, since no number from an item can lie below it.
inline constexpr SInt32 kOhnegrenze = INT_MIN;

// The helpers below fill this by position, so a new member belongs at the end or all the
// initializers must follow the new order.
struct Element {
    Art art;
    SInt16 von;           // first item (the only one of a check box or number)
    SInt16 bis;           // last item of a radio group
    Feld feld;
    SInt32 start = 0;     // radio: the value of item `von`
    SInt32 schritt = 1;   // radio: +1, or -1 where the first item holds the higher value
    bool klemmen = false; // radio: the value is clamped to the group when the dialog opens
    SInt32 min = kOhnegrenze;  // number: clamped to min..max when stored
    SInt32 max = INT_MAX;
};

Element Radio(SInt16 von, SInt16 bis, Feld feld, SInt32 start, bool klemmen = false) {
    return Element{Art::radio, von, bis, feld, start, 1, klemmen};
}
// With start 1 and items 9 to 10, item 9 stands for 1 and item 10 for 0.
Element Radioumgekehrt(SInt16 von, SInt16 bis, Feld feld, SInt32 start) {
    return Element{Art::radio, von, bis, feld, start, -1, false};
}
Element Check(SInt16 item, Feld feld) { return Element{Art::check, item, item, feld}; }
Element Zahl(SInt16 item, Feld feld, SInt32 min = kOhnegrenze, SInt32 max = INT_MAX) {
    Element e{Art::zahl, item, item, feld};
    e.min = min;
    e.max = max;
    return e;
}

// The value a radio item stands for, and the item of a value (0 outside).
SInt32 Radiowert(const Element& e, SInt16 item) { return e.start + (item - e.von) * e.schritt; }
// Inverts Radiowert. Multiplying by the step undoes it only because the step is +1 or -1. For
// items 3 to 8 with start 1, value 4 gives item 6, while value 7 gives 9, which is outside and so
// becomes 0.
SInt16 Radioitem(const Element& e, SInt32 wert) {
    const SInt32 item = e.von + (wert - e.start) * e.schritt;
    return item >= e.von && item <= e.bis ? SInt16(item) : 0;
}

// ---- One run of a dialog.

struct Ablauf {
    // The dialogs fill id, slot and elemente by position, so these three must stay first and in
    // this order. Functions left empty are skipped by Laufen.
    SInt16 id = 0;
    SInt16 slot = 0;  // of the remembered dialog positions
    std::vector<Element> elemente;
    std::function<void(DialogRef)> vorbereiten;       // after the table's items are set
    std::function<void(DialogRef)> vorwarten;         // before every wait
    std::function<void(DialogRef, SInt16)> treffer;   // a hit the table does not handle
    // May rely on the table's fields being stored already, as Bytearrayoptionen does when it
    // rounds the sizes.
    std::function<void(DialogRef)> speichern;         // on OK, after the table's fields
    std::function<void(DialogRef)> schliessen;        // on OK and Cancel, before closing
};

// The radio group or check box of the table that holds the item.
const Element* Elementvon(const Ablauf& a, SInt16 item) {
    // Number items are passed over, so a hit in one goes on to treffer. The pointer returned
    // points into the table and holds only as long as the table is unchanged.
    for (const Element& e : a.elemente)
        if (e.art != Art::zahl && item >= e.von && item <= e.bis) return &e;
    return nullptr;
}

// Runs the dialog; the item that closed it (1 OK, 2 Cancel), 0 when the
// dialog could not be made.
SInt16 Laufen(const Ablauf& a) {
    // A reference into the remembered positions: opening and closing work on the same slot, which
    // must be a valid index.
    SInt32& position = G_dialogposptr->pos[a.slot];
    DialogRef dialog = Modalzeichnennoshow(a.id, position);
    // Nothing has been read or changed yet, and neither speichern nor schliessen runs.
    if (!dialog) return 0;

    // 0 means no number item has been found yet.
    SInt16 erstezahl = 0;
    for (const Element& e : a.elemente) {
        switch (e.art) {
            case Art::radio: {
                // A value outside the group shows its nearest button where
                // the group is clamped, else no button (the value is kept
                // until a button is chosen). The setting itself changes
                // only on OK.
                SInt32 wert = e.feld.holen();
                if (e.klemmen) {
                    // In a reversed group the first item holds the higher value, so the ends are
                    // sorted first; std::clamp needs its lower bound not to exceed the upper. A
                    // group of items 3 to 5 with start 0 has the bounds 0 and 2: a stored 7 shows
                    // item 5, and OK then stores 2.
                    const SInt32 unten = std::min(Radiowert(e, e.von), Radiowert(e, e.bis));
                    const SInt32 oben = std::max(Radiowert(e, e.von), Radiowert(e, e.bis));
                    wert = std::clamp(wert, unten, oben);
                }
                if (const SInt16 item = Radioitem(e, wert)) Radiobuttons(dialog, e.von, e.bis, item);
                break;
            }
            // Any value but 0 shows as on, and OK stores only 0 or 1, so a stored 2 comes back as
            // 1.
            case Art::check: Controlstatusintsetzen(dialog, e.von, e.feld.holen() != 0 ? 1 : 0); break;
            case Art::zahl:
                Integersetzen(dialog, e.von, e.feld.holen());
                if (!erstezahl) erstezahl = e.von;
                break;
        }
    }
    // Comes before vorbereiten, so that a dialog can select another item instead, as Gifoptionen
    // does.
    if (erstezahl) Itemtextselektieren(dialog, erstezahl);
    if (a.vorbereiten) a.vorbereiten(dialog);
    // Runs once before the window appears, so that items depending on others have the right state
    // from the start.
    if (a.vorwarten) a.vorwarten(dialog);
    ShowWindow(GetDialogWindow(dialog));
    // Called when the items are filled and the window is shown, but before the first wait. A
    // dialog opened from another one's treffer comes through here too.
    if (Watch()) Watch()(dialog);

    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(dialog, item);
        // OK and Cancel leave before the table is searched, so a table must not use items 1 and 2.
        if (item == 1 || item == 2) break;
        // The table takes its own items first; treffer sees only what is left, including hits in
        // number items.
        if (const Element* e = Elementvon(a, item)) {
            if (e->art == Art::radio)
                Radiobuttons(dialog, e->von, e->bis, item);
            else
                Checkbox(dialog, item);
        } else if (a.treffer) {
            a.treffer(dialog, item);
        }
        // Runs after the hit has changed the items, so dependent items follow the new state and
        // not the old one.
        if (a.vorwarten) a.vorwarten(dialog);
    } while (true);

    // The table's settings are written only here; Cancel skips the whole block.
    if (item == 1) {
        for (const Element& e : a.elemente) {
            switch (e.art) {
                case Art::radio:
                    // The last button that is on counts; none on keeps the value.
                    for (SInt16 i = e.bis; i >= e.von; --i)
                        if (Controlstatusholen(dialog, i)) {
                            // Uses the same mapping as on opening, so a button left untouched
                            // stores the value it was shown for.
                            e.feld.setzen(Radiowert(e, i));
                            break;
                        }
                    break;
                case Art::check: e.feld.setzen(Controlstatusholen(dialog, e.von) ? 1 : 0); break;
                case Art::zahl: {
                    SInt32 wert = Integerholen(dialog, e.von);
                    // Limits apply to what was typed, not to what was shown. For an interval
                    // limited to 1 to 100000, a typed 0 becomes 1 and 250000 becomes 100000.
                    if (e.min != kOhnegrenze) wert = std::max(wert, e.min);
                    wert = std::min(wert, e.max);
                    e.feld.setzen(wert);
                    break;
                }
            }
        }
        // The dialog still exists here, so the function can read the items the table does not
        // cover.
        if (a.speichern) a.speichern(dialog);
    }
    // Must come before ModalLoeschen, while the dialog can still be used.
    if (a.schliessen) a.schliessen(dialog);
    ModalLoeschen(dialog, position);
    return item;
}

// False covers both Cancel and a dialog that could not be made.
bool Ok(const Ablauf& a) { return Laufen(a) == 1; }

// ---- Texts

// The item's text, for a preference text of at most `max` characters.
template <int N>
void Textholen(DialogRef dialog, SInt16 item, PString<N>& ziel, int max = N) {
    // The item is read into a full-length string first and cut afterwards, because the target may
    // be much shorter. With a limit of 5, a text of seven characters keeps its first five.
    Str255 text;
    Itemtextholen(dialog, item, text);
    text.setLength(std::min(text.length(), max));
    ziel.assign(text.view());
}

// Hands out the stored string itself, so reading an item into it changes the preference at once.
// That belongs in speichern, where Cancel does not reach.
Str255& Langtext(SInt16 slot) { return G_prefstrptr->str[slot]; }

// The resource-id button and the compression settings of the two PICT
// dialogs: the button works only while the compressed method is on.
void Kompressionsknopf(Ablauf& a, Bildrec* bild, bool ohnebild) {
    // Item 4 is the second button of the method group, which stands for value 2. The table
    // switches the group before this runs again, so the button follows each click.
    a.vorwarten = [](DialogRef d) { Controlflagsetzen(d, kPictkompressionknopf, Controlstatusholen(d, 4)); };
    // Image and flag are captured by value, since this function has returned by the time the
    // dialog runs. It sets vorwarten and treffer, so a dialog that assigns either one afterwards
    // replaces the behaviour set here.
    a.treffer = [bild, ohnebild](DialogRef d, SInt16 item) {
        // Opens the compression settings on the click itself, without waiting for this dialog's
        // OK.
        if (item == kPictkompressionknopf && Controlstatusholen(d, 4)) Standbildkompressionfestlegen(bild, ohnebild);
    };
}

}  // namespace

namespace pv::formatoptions::detail {
// The old watch is moved out before the new one is installed. Scopes may nest, provided they end
// in reverse order, because each puts back the watch it found.
ScopedDialogWatch::ScopedDialogWatch(std::function<void(DialogRef)> watch) : previous_(std::move(Watch())) {
    Watch() = std::move(watch);
}
ScopedDialogWatch::~ScopedDialogWatch() { Watch() = std::move(previous_); }
}  // namespace pv::formatoptions::detail

// ---- The dialogs

bool Pictoptionen(Bildrec* bild, bool ohnebild) {
    Ablauf a{kPictoptionendialog, kPictoptionenslot,
             {Radio(3, 4, P<&Parameterrec::Savepictmethod>, 1), Check(6, P<&Parameterrec::Savedither>),
              Check(10, P<&Parameterrec::Editcopyicc>)}};
    Kompressionsknopf(a, bild, ohnebild);
    // The caller can tell OK from Cancel here, unlike in the dialogs that drop the result of Ok.
    return Ok(a);
}

bool Pictresourceoptionen(Bildrec* bild, bool ohnebild) {
    Ablauf a{kPictresourceoptionendialog, kPictresourceoptionenslot,
             {Radio(3, 4, P<&Parameterrec::Savepictresourcemethod>, 1),
              Check(7, P<&Parameterrec::Savepictresourceaddresource>),
              Radio(8, 10, P<&Parameterrec::Savepictresourceuseindex>, 0),
              Zahl(11, P<&Parameterrec::Savepictresourcestartindex>), Check(13, P<&Parameterrec::Savedither>)}};
    Kompressionsknopf(a, bild, ohnebild);
    // Items 6 and 12 hold a type code and a text, which the table's kinds cannot show, so they are
    // filled here and read back in speichern.
    a.vorbereiten = [](DialogRef d) {
        Itemrestypesetzen(d, 6, Prefs().Savepictresourcecreator);
        ItemTextSetzen(d, 12, Langtext(kPictresourcedateislot));
    };
    a.speichern = [](DialogRef d) {
        Restypeholen(d, 6, Prefs().Savepictresourcecreator);  // only a text of four characters counts
        Itemtextholen(d, 12, Langtext(kPictresourcedateislot));
    };
    return Ok(a);
}

bool Tiffoptionen(bool ohnebild) {
    // The methods count from 1, so items 3 to 8 stand for 1 to 6. The two reversed groups store 1
    // for their first button and 0 for their second.
    Ablauf a{kTiffoptionendialog, kTiffoptionenslot,
             {Radio(3, 8, P<&Parameterrec::Savetiffmethod>, 1),
              Radioumgekehrt(9, 10, P<&Parameterrec::Savetiffendianess>, 1),
              Radioumgekehrt(11, 12, P<&Parameterrec::Openfillorder>, 1),
              Check(13, P<&Parameterrec::Savetiffnewafterfolderchange>),
              Check(15, P<&Parameterrec::Savetiffusestriping>),
              Radio(21, 22, P<&Parameterrec::Savetiffphotometric>, 0), Check(24, P<&Parameterrec::Savetiffiptc>),
              Check(25, P<&Parameterrec::Savetiffexif>), Check(26, P<&Parameterrec::Savetifficc>),
              Check(27, P<&Parameterrec::Savetiffcom>), Check(28, P<&Parameterrec::Savetiffembedxmp>),
              Check(29, P<&Parameterrec::Savetiffpathes>), Check(30, P<&Parameterrec::Savetiff16bit>),
              Radio(31, 33, P<&Parameterrec::Savetiffmultipage>, 0)}};
    // The settings of series of files show only where files in general are
    // saved (the batch window).
    if (!ohnebild)
        a.vorbereiten = [](DialogRef d) {
            // Items 13 and 31 to 33 stay in the table though hidden. They were filled from the
            // settings before this and are read on OK like the others, so their settings keep
            // their values.
            for (SInt16 item : {13, 19, 31, 32, 33}) HideDialogItem(d, item);
        };
    // The result is dropped, so Cancel also answers true; it only leaves the settings unchanged.
    Ok(a);
    return true;
}

bool Gifoptionen(bool jif, bool ohnebild) {
    Ablauf a{kGifoptionendialog, kGifoptionenslot,
             {Radio(3, 4, P<&Parameterrec::Savegifinterlace>, 0), Radio(5, 6, P<&Parameterrec::Savegifversion>, 0),
              Check(7, P<&Parameterrec::Savegifminimize>),
              Check(13, P<&Parameterrec::Savegifanimationsettransparent>),
              Zahl(14, P<&Parameterrec::Savegifanimationtransparentindex>),
              Check(15, P<&Parameterrec::Savegifanimationloop>), Check(16, P<&Parameterrec::Savegifcreateanimation>),
              Radio(22, 23, P<&Parameterrec::Savegifcolororder>, 0), Check(24, P<&Parameterrec::Savegifcenter>),
              Check(25, P<&Parameterrec::Savegifdither>), Check(26, P<&Parameterrec::Savegifoptimizeframes>)}};
    a.vorbereiten = [jif, ohnebild](DialogRef d) {
        // The delay in milliseconds shows as seconds with three decimals.
        Setzeitemtextausextended(d, kGifverzoegerung, Prefs().Savegifanimationdelay / 1000.0, 3, false);
        // Takes the selection over from item 14, which Laufen has just selected as the first
        // number of the table.
        Itemtextselektieren(d, kGifverzoegerung);
        if (jif) {
            SetWTitle(GetDialogWindow(d), Str255("JIF"));
            // The version group and the minimize box lie in this range. They remain in the table,
            // so OK stores them with the values they were loaded with.
            for (SInt16 item = 5; item <= 9; ++item) HideDialogItem(d, item);
        }
        if (ohnebild) {
            DialogItemType art = 0;
            Handle h = nullptr;
            Rect mitte{};
            // Item 24 serves as a measure: the window is made to end 10 pixels right of it at
            // unchanged height, and items further right fall outside the window.
            GetDialogItem(d, 24, &art, &h, &mitte);
            Rect fenster{};
            GetWindowPortBounds(GetDialogWindow(d), &fenster);
            SizeWindow(GetDialogWindow(d), short(mitte.right + 10), short(fenster.bottom - fenster.top), true);
        }
    };
    a.speichern = [](DialogRef d) {
        const double sekunden = Holeitemtextalsextended(d, kGifverzoegerung);
        // Rounding is needed because decimal fractions are inexact in binary: 1.005 times 1000
        // comes out just below 1005, and the cast alone would give 1004.
        const double ms = std::round(sekunden * 1000.0);
        // The limits are applied while the value is still a double, because converting one outside
        // the integer range is undefined.
        Prefs().Savegifanimationdelay = SInt32(std::clamp(ms, double(INT_MIN), double(INT_MAX)));
    };
    Ok(a);
    return true;
}

bool Startscreenoptionen() {
    Ablauf a{kStartscreenoptionendialog, kStartscreenoptionenslot,
             {Zahl(6, P<&Parameterrec::Savestartupscreenwidth>, 5),
              Zahl(7, P<&Parameterrec::Savestartupscreenheight>, 5)}};
    // The box stands for the methods 2 (on) and 1 (off), but a Check entry would store 1 and 0, so
    // item 3 is kept out of the table. Any method other than 2 shows as off and is stored as 1.
    a.vorbereiten = [](DialogRef d) { Controlstatussetzen(d, 3, Prefs().Savestartupscreenmethod == 2); };
    a.treffer = [](DialogRef d, SInt16 item) {
        // Laufen switches only boxes from the table, so this one must be switched here.
        if (item == 3) Checkbox(d, 3);
    };
    a.speichern = [](DialogRef d) { Prefs().Savestartupscreenmethod = Controlstatusholen(d, 3) ? 2 : 1; };
    Ok(a);
    return true;
}

bool Bmpoptionen() {
    Ok(Ablauf{kBmpoptionendialog, kBmpoptionenslot,
              {Radio(3, 4, P<&Parameterrec::Savebmpmethod>, 0), Radio(5, 6, P<&Parameterrec::Savebmpversion>, 0)}});
    return true;
}

bool Psdoptionen() {
    // The boxes do not follow the numbering of the flags: item 8 belongs to kSpPsdflag3 and item 9
    // to kSpPsdflag2.
    Ok(Ablauf{kPsdoptionendialog, kPsdoptionenslot,
              {Radio(3, 4, S<kSpPsdoption>, 0), Check(7, S<kSpPsdflag1>), Check(8, S<kSpPsdflag3>),
               Check(9, S<kSpPsdflag2>)}});
    return true;
}

bool Epsoptionen() {
    // Only the method group is clamped. In the other three a value outside the group shows no
    // button and survives OK unless one is chosen.
    Ok(Ablauf{kEpsoptionendialog, kEpsoptionenslot,
              {Radio(3, 5, P<&Parameterrec::Saveepsmethod>, 0, true),
               Radio(6, 10, P<&Parameterrec::Saveepsjpegquality>, 0),
               Radio(11, 14, P<&Parameterrec::Saveepsaddpreview>, 0),
               Radio(17, 19, P<&Parameterrec::Saveepslineending>, 0)}});
    return true;
}

bool Pnmoptionen() {
    // The method counts from 1, so items 3 and 4 store 1 and 2.
    return Ok(Ablauf{kPnmoptionendialog, kPnmoptionenslot, {Radio(3, 4, S<kSpPnmmethode>, 1), Check(6, S<kSpPnmflag>)}});
}

bool Sgioptionen() {
    Ok(Ablauf{kSgioptionendialog, kSgioptionenslot, {Radio(3, 6, P<&Parameterrec::Savesgimethod>, 1)}});
    return true;
}

bool Pngoptionen() {
    Ablauf a{kPngoptionendialog, kPngoptionenslot,
             {Radio(3, 4, P<&Parameterrec::Savepnginterlace>, 0), Radio(5, 10, P<&Parameterrec::Savepngfilter>, 0),
              Check(13, P<&Parameterrec::Savepnggamma>), Check(14, P<&Parameterrec::Savepngstoresoftware>),
              Check(15, P<&Parameterrec::Savereducepngdepth>), Check(16, P<&Parameterrec::Savepngstorexmp>),
              Check(17, P<&Parameterrec::Savepngstoreicc>), Check(18, S<kSpPngoption>)}};
    // Item 15 is not offered; its setting goes back as it was.
    a.vorbereiten = [](DialogRef d) { HideDialogItem(d, 15); };
    // Item 18 can be used only while item 17 is on. Its own mark is not cleared, so OK stores it
    // even while it is switched off.
    a.vorwarten = [](DialogRef d) { Controlflagsetzen(d, 18, Controlstatusholen(d, 17)); };
    Ok(a);
    return true;
}

bool Rawoptionen() {
    // Each of the first four boxes is followed by a group of its own that stores 0 or 1. Box 25
    // goes to the save settings, the others to the preference record.
    Ok(Ablauf{kRawoptionendialog, kRawoptionenslot,
              {Check(3, P<&Parameterrec::Saverawwidth>), Radio(4, 5, P<&Parameterrec::Saverawwidthword>, 0),
               Check(6, P<&Parameterrec::Saverawheight>), Radio(7, 8, P<&Parameterrec::Saverawheightword>, 0),
               Check(9, P<&Parameterrec::Saverawdepth>), Radio(10, 11, P<&Parameterrec::Saverawdepthword>, 0),
               Check(12, P<&Parameterrec::Saverawcolortable>), Radio(14, 15, P<&Parameterrec::Saverawedianess>, 0),
               Radio(16, 21, P<&Parameterrec::Saverawrgbformat>, 0), Check(25, S<kSpRawoption>)}});
    return true;
}

bool Asciioptionen() {
    Ablauf a{kAsciioptionendialog, kAsciioptionenslot, {Check(3, P<&Parameterrec::Saveasciimethod>)}};
    // The extensions of the red, green and blue channel files.
    static constexpr SInt16 kItems[3] = {5, 7, 9};
    a.vorbereiten = [](DialogRef d) {
        for (int i = 0; i < 3; ++i) ItemTextSetzen(d, kItems[i], Str255(Prefs().Unstored1720[i].view()));
        // The table has no number item, so Laufen selects nothing by itself.
        Itemtextselektieren(d, kItems[0]);
    };
    a.speichern = [](DialogRef d) {
        for (int i = 0; i < 3; ++i) Textholen(d, kItems[i], Prefs().Unstored1720[i], kAsciiendungmax);
    };
    Ok(a);
    return true;
}

bool Iconoptionen() {
    // Neither number has limits, so both are stored as typed, converted to the type of their
    // field.
    Ok(Ablauf{kIconoptionendialog, kIconoptionenslot,
              {Check(3, P<&Parameterrec::Saveiconwand4bit>), Zahl(6, P<&Parameterrec::Saveiconwandx>),
               Zahl(7, P<&Parameterrec::Saveiconwandy>), Check(8, P<&Parameterrec::Saveiconwandwhite>),
               Check(9, P<&Parameterrec::Savefinderpicturewithicns>)}});
    return true;
}

bool Palmoptionen() {
    // Every group counts from 0 at its first item; items 24 to 29, for example, store 0 to 5.
    Ok(Ablauf{kPalmoptionendialog, kPalmoptionenslot,
              {Radio(3, 7, P<&Parameterrec::Savefireviewercolors>, 0),
               Check(9, P<&Parameterrec::Savefireviewerdither>),
               Radio(10, 12, P<&Parameterrec::Savefireviewermethod>, 0),
               Radio(16, 17, P<&Parameterrec::Savetealpaintmethod>, 0),
               Radio(20, 21, P<&Parameterrec::Savetinyviewercompression>, 0),
               Radio(24, 29, P<&Parameterrec::Savepalmmethod>, 0)}});
    return true;
}

bool Sliceoptionen() {
    Ablauf a{kSliceoptionendialog, kSliceoptionenslot,
             {Radio(10, 11, P<&Parameterrec::Savesliceformat>, 0, true),
              Check(17, P<&Parameterrec::Saveonlysliceimages>),
              Check(18, P<&Parameterrec::Savesliceusefilenameaspath>)}};
    a.vorbereiten = [](DialogRef d) {
        ItemTextSetzen(d, 3, Langtext(kSliceordnerslot));
        ItemTextSetzen(d, 4, Langtext(kSlicepraefixslot));
        ItemTextSetzen(d, 5, Langtext(kSlicehintergrundslot));
        Itemrestypesetzen(d, 15, Prefs().Saveslicecreator);
        Itemtextselektieren(d, 3);
    };
    // The options of the image formats store their own settings on their
    // own OK, whatever this dialog's outcome.
    a.treffer = [](DialogRef, SInt16 item) {
        // Each of these runs a complete dialog inside this one's loop, and this dialog goes on
        // waiting afterwards.
        if (item == 12) Gifoptionen(false, false);
        if (item == 13) Jpegoptionen(nullptr, true, false);
        if (item == 14) Pngoptionen();
    };
    a.speichern = [](DialogRef d) {
        Itemtextholen(d, 3, Langtext(kSliceordnerslot));
        Itemtextholen(d, 4, Langtext(kSlicepraefixslot));
        Itemtextholen(d, 5, Langtext(kSlicehintergrundslot));
        Itemrestypelesen(d, 15, Prefs().Saveslicecreator);  // cut to four characters or padded with '#'
    };
    Ok(a);
    return true;
}

bool Handyoptionen(Bildrec* bild, bool ohnebild) {
    // For files in general the codes are the settings; for one image they
    // are the image's own (read from its logo file).
    const bool bildcodes = !ohnebild && bild;
    // The references are bound once, before the dialog opens, so showing and storing reach the
    // same place. With no image the preferences are used, even when ohnebild is false.
    SInt16& netz = bildcodes ? bild->Mobilnetzcode : Prefs().Openmnc;
    SInt16& land = bildcodes ? bild->Mobillandcode : Prefs().Openmcc;
    Ablauf a{kHandyoptionendialog, kHandyoptionenslot, {}};
    // Capturing by reference works because the dialog runs to its end inside this function, while
    // both references still exist.
    a.vorbereiten = [&](DialogRef d) {
        Integersetzen(d, 3, netz);
        Integersetzen(d, 4, land);
        Itemtextselektieren(d, 3);
    };
    a.speichern = [&](DialogRef d) {
        netz = SInt16(Integerholen(d, 3));
        land = SInt16(Integerholen(d, 4));
    };
    Ok(a);
    return true;
}

bool Electricimageoptionen() {
    return Ok(Ablauf{kElectricimageoptionendialog, kElectricimageoptionenslot,
                     {Radio(3, 4, P<&Parameterrec::Saveelectricimagekind>, 0, true)}});
}

bool Swfoptionen() {
    Ablauf a{kSwfoptionendialog, kSwfoptionenslot, {Radio(3, 7, P<&Parameterrec::Saveswfquality>, 0)}};
    a.vorbereiten = [](DialogRef d) { Controlflagsetzen(d, 3, false); };
    Ok(a);
    return true;
}

bool Optionenpgpf() {
    // Uses the same position slot as Svgoptionen, so both dialogs share one remembered place.
    return Ok(Ablauf{kPgpfoptionendialog, kPgpfsvgoptionenslot,
                     {Radio(3, 4, P<&Parameterrec::Savesonycliemethod>, 0, true),
                      Radio(6, 8, P<&Parameterrec::Openpgpfresize>, 0),
                      Check(10, P<&Parameterrec::Savepalmusepalmcreator>)}});
}

bool Svgoptionen() {
    return Ok(Ablauf{kSvgoptionendialog, kPgpfsvgoptionenslot,
                     {Radio(3, 5, P<&Parameterrec::Savesvgmethod>, 0, true)}});
}

bool Rsboptionen() {
    return Ok(
        Ablauf{kRsboptionendialog, kRsboptionenslot, {Radio(3, 6, P<&Parameterrec::Saversbkind>, 0, true)}});
}

bool Ddsoptionen() {
    return Ok(
        Ablauf{kDdsoptionendialog, kDdsoptionenslot, {Radio(3, 6, P<&Parameterrec::Saveddsmethod>, 0, true)}});
}

bool Bytearrayoptionen() {
    Ablauf a{kBytearrayoptionendialog, kBytearrayoptionenslot,
             {Check(3, P<&Parameterrec::Savebytearraytile>), Zahl(6, P<&Parameterrec::Savebytearrayxsize>),
              Zahl(7, P<&Parameterrec::Savebytearrayysize>),
              Check(8, P<&Parameterrec::Savebytearraywriteonlyusedcolors>),
              Radio(9, 10, P<&Parameterrec::Savebytearraybyteorder>, 0),
              Radio(15, 16, P<&Parameterrec::Savebytearraybgrorder>, 0),
              Check(17, P<&Parameterrec::Saveimagelabonly8bit>)}};
    // The tile sizes are 2 to 32, and even once stored.
    a.vorbereiten = [](DialogRef d) {
        // Replaces the unclamped numbers the table has just shown, so a stored 0 appears as 2.
        Integersetzen(d, 6, std::clamp<SInt32>(Prefs().Savebytearrayxsize, kKachelmin, kKachelmax));
        Integersetzen(d, 7, std::clamp<SInt32>(Prefs().Savebytearrayysize, kKachelmin, kKachelmax));
        ItemTextSetzen(d, 13, Langtext(kBytearraynameslot));
        Itemtextselektieren(d, 6);
    };
    a.speichern = [](DialogRef d) {
        Parameterrec& q = Prefs();
        // Works on the sizes the table has just stored. Halving and doubling drops an odd unit, so
        // 7 becomes 6; 1 becomes 0 and is raised to 2, and 33 becomes 32. Both limits are even, so
        // clamping keeps the result even.
        q.Savebytearrayxsize = std::clamp<SInt32>(q.Savebytearrayxsize / 2 * 2, kKachelmin, kKachelmax);
        q.Savebytearrayysize = std::clamp<SInt32>(q.Savebytearrayysize / 2 * 2, kKachelmin, kKachelmax);
        Itemtextholen(d, 13, Langtext(kBytearraynameslot));
    };
    return Ok(a);
}

// ---- Splitting into tiles

namespace {

enum : SInt16 {
    kSplitbeschriftung1 = 3,
    kSplitbeschriftung2 = 4,
    kSplitwert1 = 5,
    kSplitwert2 = 6,
    kSpliteinheit1 = 7,
    kSpliteinheit2 = 8,
    kSplitnachgroesse = 9,
    kSplitnachanzahl = 10,
    kSplitname = 13,
};

// Shows the two values and their texts of the kind.
void Splitartzeigen(DialogRef d, SInt32 art, bool beimoeffnen) {
    const Parameterrec& p = Prefs();
    if (art == 1) {
        Integersetzen(d, kSplitwert1, p.Savesplitlong);
        Integersetzen(d, kSplitwert2, p.Savesplitshort);
        // Counts have no unit. Changing back to sizes must therefore set the unit texts again,
        // which the lower part does.
        ItemTextSetzen(d, kSpliteinheit1, Str255());
        ItemTextSetzen(d, kSpliteinheit2, Str255());
        Str255 text;
        Stringholen(kSplitlangtext, text);
        ItemTextSetzen(d, kSplitbeschriftung1, text);
        Stringholen(kSplitkurztext, text);
        ItemTextSetzen(d, kSplitbeschriftung2, text);
        return;
    }
    Integersetzen(d, kSplitwert1, p.Savesplitwidth);
    Integersetzen(d, kSplitwert2, p.Savesplitheight);
    if (beimoeffnen) return;  // the dialog's own texts
    Str255 text;
    Stringholen(kSpliteinheittext, text);
    ItemTextSetzen(d, kSpliteinheit1, text);
    ItemTextSetzen(d, kSpliteinheit2, text);
    Stringholen(kSplitbreitetext, text);
    ItemTextSetzen(d, kSplitbeschriftung1, text);
    Stringholen(kSplithoehetext, text);
    ItemTextSetzen(d, kSplitbeschriftung2, text);
}

// Items 5 and 6 into the fields of the kind.
void Splitwerteholen(DialogRef d, SInt32 art) {
    // Values are taken as typed, without limits, so they reappear unchanged when the user switches
    // the kind back and forth. The limits are applied on OK.
    Parameterrec& p = Prefs();
    (art == 1 ? p.Savesplitlong : p.Savesplitwidth) = Integerholen(d, kSplitwert1);
    (art == 1 ? p.Savesplitshort : p.Savesplitheight) = Integerholen(d, kSplitwert2);
}

}  // namespace

bool Splittendialog() {
    Parameterrec& p = Prefs();
    // The typed values are kept in the fields of their kind while the kind
    // changes; Cancel puts every field back.
    const Parameterrec vorher = p;
    // Any stored kind other than 1 counts as 0, splitting by size.
    SInt32 art = p.Savesplitkind == 1 ? 1 : 0;
    Ablauf a{kSplitdialog, kSplitslot, {}};
    a.vorbereiten = [&](DialogRef d) {
        Radiobuttons(d, kSplitnachgroesse, kSplitnachanzahl, SInt16(kSplitnachgroesse + art));
        Splitartzeigen(d, art, true);
        ItemTextSetzen(d, kSplitname, Langtext(kSplitnameslot));
        Itemtextselektieren(d, kSplitwert1);
    };
    a.treffer = [&](DialogRef d, SInt16 item) {
        if (item != kSplitnachgroesse && item != kSplitnachanzahl) return;
        Radiobuttons(d, kSplitnachgroesse, kSplitnachanzahl, item);
        const SInt32 neu = item - kSplitnachgroesse;
        // A click on the button already on leaves the typed values and the selection alone.
        if (neu == art) return;
        // Must run before art changes, because the items still hold values of the old kind. After
        // typing 200 and 100 as sizes, a click on the other button saves them as width and height,
        // and only then shows the counts.
        Splitwerteholen(d, art);
        art = neu;
        Splitartzeigen(d, art, false);
        Itemtextselektieren(d, kSplitwert1);
    };
    a.speichern = [&](DialogRef d) {
        Splitwerteholen(d, art);
        p.Savesplitkind = art;
        // All four values are limited, not just the two on show, because the other pair may have
        // been typed before a change of kind.
        p.Savesplitwidth = std::clamp<SInt32>(p.Savesplitwidth, kSplitgroessemin, kSplitgroessemax);
        p.Savesplitheight = std::clamp<SInt32>(p.Savesplitheight, kSplitgroessemin, kSplitgroessemax);
        p.Savesplitlong = std::clamp<SInt32>(p.Savesplitlong, kSplitanzahlmin, kSplitanzahlmax);
        p.Savesplitshort = std::clamp<SInt32>(p.Savesplitshort, kSplitanzahlmin, kSplitanzahlmax);
        Itemtextholen(d, kSplitname, Langtext(kSplitnameslot));
    };
    const bool ok = Ok(a);
    // Changing the kind writes typed values into the preferences while the dialog is open, so not
    // storing on Cancel is not enough. Only the split fields are put back; the rest of the record
    // stays untouched.
    if (!ok) {
        p.Savesplitkind = vorher.Savesplitkind;
        p.Savesplitwidth = vorher.Savesplitwidth;
        p.Savesplitheight = vorher.Savesplitheight;
        p.Savesplitlong = vorher.Savesplitlong;
        p.Savesplitshort = vorher.Savesplitshort;
    }
    return ok;
}

// ---- Frames of a movie

bool Quicktimeframeoptionen(SInt32 frames, bool flag) {
    // The group stores 0 to 2 for items 3 to 5. The interval is limited and stored on OK whichever
    // button is on.
    Ablauf a{kFilmbilderdialog,
             kFilmbilderslot,
             {Radio(3, 5, P<&Parameterrec::Savequicktimekind>, 0),
              Zahl(6, P<&Parameterrec::Savequicktimeinterval>, kFilmintervallmin, kFilmintervallmax)}};
    a.vorbereiten = [frames, flag](DialogRef d) {
        // The number of frames is added to the button's own title from the dialog: with 240
        // frames, " (240)" follows it.
        Str255 titel;
        Controltextholen(d, 5, titel);
        titel.append(" (");
        titel.append(std::to_string(frames));
        titel.append(")");
        Controltextsetzen(d, 5, titel);
        if (!flag) Controlflagsetzen(d, 3, false);
    };
    return Ok(a);
}
