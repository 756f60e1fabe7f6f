/*
 * Runs the system save dialog with an area of own controls and turns the answer into a folder, a
 * short file name and the full long name. Dateinameeingeben fills a Speicherdialogdaten record and
 * hands it to the event routine Speicherdialogereignis, which adds the area at the start, checks
 * the typed name on idle events, handles clicks and finishes up at termination. The controls write
 * straight into the global parameter record, so their changes also stay after a cancel. Between
 * start and termination Saveformatselection there holds a popup position, outside that span a save
 * code; the name logic works with positions.
 */
#include "fileio/SaveDialog.h"

#include <algorithm>
#include <iterator>

#include "fileio/FormatCodes.h"
#include "bridges/PrvNames.h"
#include "fileio/FileDialogState.h"
#include "prefs/SaveCodes.h"
#include "formats/core/FormatOptionDialogs.h"
#include "formats/core/SaveOptions.h"
#include "foundation/Aliases.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/FileNames.h"
#include "foundation/MenuBarModes.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Strings.h"
#include "foundation/UpperServices.h"
#include "foundation/Utilities.h"
#include "platform/corefoundation/CFBase.h"
#include "platform/files/Files.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/TextUtils.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Navigation.h"
#include "prefs/Parameterrec.h"
#include "prefs/PreferencesDialog.h"
#include "prefs/SaveFormatPopup.h"
#include "records/Globals.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kFormatmenuID = 2001;
constexpr SInt16 kBereich = 3100;            // the own area
constexpr SInt16 kBereichmitauswahl = 3101;  // the own area with the selection radio pair
constexpr OSType kPixvanesignatur = FourCC("PXVN");
constexpr SInt16 kVoreinstellungsseite = 12;

// Items of the own area, counted from its first.
enum : SInt16 {
    // These values are item positions in the DITL resources 3100 and 3101. Items 12 and 13 are
    // addressed in both layouts, so both resources have to keep the same numbering.
    kPopup = 1,
    kSplitten = 2,
    kOptionen = 3,
    kSplitteinstellungen = 4,
    kLowsrc = 5,
    kFormatausendung = 6,
    kWebready = 7,
    kVoreinstellungen = 8,
    kNamewebready = 9,
    kNurauswahl = 10,
    kGanzesbild = 11,
    kProfil = 12,
    kAlleseiten = 13,
};

constexpr SInt16 kBereichbreite = 480;
constexpr SInt16 kBereichhoehe = 220;
constexpr SInt16 kBereichhoehemitauswahl = 240;


Parameterrec& P() { return *G_origingParameterPtr; }

bool Hatauswahl(const Bildrec* bild) { return bild && bild->Markierungvorhanden != 0; }

// ---- Names

std::u16string AlsUnicode(std::string_view macRoman) { return pv::text::MacRomanToUtf16(macRoman); }

// The name as the tests see it: Mac Roman, characters without a Mac Roman
// form (all above 255 among them) as blanks. One character per unit, so
// positions in it are positions in the name.
Str255 Pruefform(const std::u16string& name) {
    // The 255 limit is the capacity of a Str255; a longer name is tested by its first 255 units
    // only.
    std::string s;
    s.reserve(std::min<size_t>(name.size(), 255));
    for (size_t i = 0; i < name.size() && i < 255; ++i) {
        UInt8 b = ' ';
        if (name[i] > 255 || !pv::text::UnicodeToMacRoman(name[i], &b)) b = ' ';
        s.push_back(char(b));
    }
    return Str255(s);
}

// Ignores case and accents: "jpg" equals "JPG".
bool Gleich(std::string_view a, std::string_view b) {
    return EqualString(Str255(a), Str255(b), false, false);
}

// The own extension of the format at a popup position, with its dot.
std::string Neueendung(SInt16 position) {
    // Empty when the format has no own extension, so that callers can append the result without
    // leaving a lone dot.
    Str255 endung;
    Endungfuerformatholen(position, endung);
    return endung.empty() ? std::string() : "." + endung.str();
}

std::u16string Nameaushfs(const HFSUniStr255& n) {
    // The length is capped at the size of the array, so a wrong length field cannot lead to
    // reading past it.
    return std::u16string(reinterpret_cast<const char16_t*>(n.unicode), std::min<size_t>(n.length, 255));
}

void Hfsausname(const std::u16string& s, HFSUniStr255& n) {
    n.length = UInt16(std::min<size_t>(s.size(), 255));
    std::copy_n(s.begin(), n.length, reinterpret_cast<char16_t*>(n.unicode));
}

std::u16string Unicodeaus(CFStringRef s) {
    // A null string counts as an empty name. The reference stays with the caller, who still has to
    // release it where he owns it.
    if (!s) return {};
    const CFIndex n = std::min<CFIndex>(CFStringGetLength(s), 255);
    std::u16string u(size_t(n), u'\0');
    if (n > 0) CFStringGetCharacters(s, CFRangeMake(0, n), reinterpret_cast<UniChar*>(u.data()));
    return u;
}

// The caller owns the new string and has to release it.
CFStringRef Cfaus(const std::u16string& s) {
    return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(s.data()), CFIndex(s.size()));
}

// ---- The dialog's items

SInt16 Nr(const Speicherdialogdaten& d, SInt16 item) { return SInt16(d.ersteritem + item); }
// False as long as ersteritem is -1, which it stays when the item list could not be added. The
// dialog then runs without the own controls, and each access to them has to ask here first, since
// Nr would give meaningless item numbers.
bool Bereichda(const Speicherdialogdaten& d) { return d.dialog && d.ersteritem >= 0; }

NavDialogRef g_navdialog = nullptr;  // the dialog that is running (one at a time)

// g_navdialog is set only while NavDialogRun is working; outside it the name reads as empty and
// Dialognamesetzen does nothing.
std::u16string Dialogname() {
    if (!g_navdialog) return {};
    CFStringRef s = NavDialogGetSaveFileName(g_navdialog);
    std::u16string u = Unicodeaus(s);
    if (s) CFRelease(s);
    return u;
}

void Dialognamesetzen(const std::u16string& name) {
    if (!g_navdialog) return;
    CFStringRef s = Cfaus(name);
    if (!s) return;
    NavDialogSetSaveFileName(g_navdialog, s);
    CFRelease(s);
}

void Endungimdialogsetzen(SInt16 position) {
    const std::u16string alt = Dialogname();
    const std::u16string neu = pv::savedialog::NameMitEndung(alt, position);
    // Written only on a real change, so the edit field is not set again for a name that already
    // fits.
    if (neu != alt) Dialognamesetzen(neu);
}

void Formataktualisieren(Speicherdialogdaten& d) {
    if (!Bereichda(d)) return;
    Dospeicheroptionenaktualisieren(d.dialog, Nr(d, kOptionen), P().Saveformatselection, Nr(d, kSplitten),
                                    Nr(d, kSplitteinstellungen), d.splittenerlaubt);
}

// Called on each idle event and once more at termination, so it must settle: a second pass over an
// unchanged name writes nothing. The web form comes first, because the search for the extension
// then reads the name again as it stands in the field.
void Dialognamepruefen(Speicherdialogdaten& d) {
    if (P().Savemakenamewebready != 0) {
        const std::u16string name = Dialogname();
        if (!name.empty()) {
            // Characters without a Mac Roman form become underscores before the reduction to 7
            // bits.
            Str255 s(pv::text::Utf16ToMacRoman(name, '_').substr(0, 255));
            In7bitasciiwandeln(s, 255, false, true);
            const std::u16string web = AlsUnicode(s.view());
            if (web != name) Dialognamesetzen(web);
        }
    }
    if (P().Savesetformatfromextension == 1) {
        const SInt16 position = pv::savedialog::Formatausendungsuchen(Dialogname(), P().Saveformatselection);
        // -1 (no extension or an unknown one) keeps the chosen format. Otherwise popup, buttons
        // and name follow: with position 3 chosen and an extension listed only at position 7, the
        // selection moves to 7 and the name gets the own extension of that format, which may be
        // spelled differently from the typed one.
        if (position > 0 && position != P().Saveformatselection) {
            P().Saveformatselection = position;
            if (Bereichda(d)) Popcontrolwertsetzen(d.dialog, Nr(d, kPopup), position);
            Formataktualisieren(d);
            Endungimdialogsetzen(position);
        }
    }
}

// The start: the own area is added and shows the settings.
void Bereichanlegen(Speicherdialogdaten& d, NavCBRecPtr parms) {
    d.dialog = GetDialogFromWindow(parms->window);
    // Only art 0 offers the choice between selection and whole image; art 4 gets the smaller area
    // even if the image has a selection.
    d.mitauswahl = d.art == 0 && Hatauswahl(d.bild);
    Handle liste = GetResource(FourCC("DITL"), d.mitauswahl ? kBereichmitauswahl : kBereich);
    DialogItemIndex erster = -1;
    // The list has to be added before the number of its first item can be asked for. If either
    // call fails, ersteritem keeps its -1 and the settings below are still prepared, only without
    // controls.
    if (liste && NavCustomControl(parms->context, kNavCtlAddControlList, liste) == noErr &&
        NavCustomControl(parms->context, kNavCtlGetFirstControlID, &erster) == noErr)
        d.ersteritem = erster;
    else
        d.mitauswahl = false;
    Parameterrec& p = P();

    if (!d.splittenerlaubt) {
        if (Bereichda(d)) {
            Controlflagsetzen(d.dialog, Nr(d, kSplitten), false);
            Controlflagsetzen(d.dialog, Nr(d, kSplitteinstellungen), false);
        }
        // Cleared in the settings too, not just disabled on screen, so that a tile setting from an
        // earlier save does not act where tiles are not allowed.
        p.Savedosplit = 0;
    }
    // An existing selection is the default: only it is saved unless the user picks the whole
    // image.
    d.nurauswahl = d.art == 0 && Hatauswahl(d.bild);
    if (Bereichda(d)) Controlstatussetzen(d.dialog, Nr(d, kLowsrc), p.Savecreatelowsrc != 0);
    if (d.nurauswahl) {
        if (d.mitauswahl && Bereichda(d)) Radiobuttons(d.dialog, Nr(d, kNurauswahl), Nr(d, kGanzesbild), Nr(d, kNurauswahl));
        d.auswahlbreite = SInt16(PrvLongRectWidth(&d.bild->Markierungsrect));
        d.auswahlhoehe = SInt16(PrvLongRectHeight(&d.bild->Markierungsrect));
    }
    // This comparison needs the save code and therefore has to stand before the conversion to a
    // popup position further down.
    if (p.Saveformatselection == kFilmcode && d.mitauswahl) {
        // A movie is always saved whole.
        d.nurauswahl = false;
        if (Bereichda(d)) {
            Radiobuttons(d.dialog, Nr(d, kNurauswahl), Nr(d, kGanzesbild), Nr(d, kGanzesbild));
            Controlflagsetzen(d.dialog, Nr(d, kNurauswahl), false);
        }
    }
    if (Bereichda(d)) Controlstatussetzen(d.dialog, Nr(d, kSplitten), p.Savedosplit != 0);

    // From here on the field holds a position in the sorted popup. `gestartet` records this, so
    // that termination converts back exactly once; without the flag a dialog that never started
    // would have its save code converted as if it were a position.
    p.Saveformatselection = Speicherindexsortiertermitteln(p.Saveformatselection);
    d.gestartet = true;
    if (Bereichda(d)) Popcontrolwertsetzen(d.dialog, Nr(d, kPopup), p.Saveformatselection);
    // Needs the position set above. It may also clear the tile setting and its check box again if
    // the format cannot be divided.
    Formataktualisieren(d);
    Endungimdialogsetzen(p.Saveformatselection);

    if (Bereichda(d)) {
        Controlstatussetzen(d.dialog, Nr(d, kFormatausendung), p.Savesetformatfromextension != 0);
        Controlstatussetzen(d.dialog, Nr(d, kWebready), p.Savewebready != 0);
        Controlstatussetzen(d.dialog, Nr(d, kNamewebready), p.Savemakenamewebready != 0);
        Controlstatussetzen(d.dialog, Nr(d, kProfil), p.Savemergeprofileintoimage != 0);
        Controlstatussetzen(d.dialog, Nr(d, kAlleseiten), p.Saveallpages != 0);
    }
}

// Toggles a check box of the area and returns its new state as a setting.
SInt32 Umschalten(Speicherdialogdaten& d, SInt16 item) {
    // The control is switched first and then read back, so setting and display cannot drift apart.
    Checkbox(d.dialog, Nr(d, item));
    return Controlstatusintholen(d.dialog, Nr(d, item));
}

bool Aktiv(Speicherdialogdaten& d, SInt16 item) {
    ControlRef c = DialogControlHandleHolen(d.dialog, Nr(d, item));
    // A missing control counts as inactive.
    return c && IsControlActive(c);
}

void Mausklick(Speicherdialogdaten& d, const EventRecord& ev) {
    if (!Bereichda(d)) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    // GlobalToLocal converts for the current port, so the dialog's port is set for the conversion
    // and the former one restored right after it.
    SetPortDialogPort(d.dialog);
    Point wo = ev.where;
    GlobalToLocal(&wo);
    SetPort(alt);
    // FindDialogItem counts from zero, hence the 1. With ersteritem 10 a result of 12 gives 12 + 1
    // - 10 = 3, kOptionen. A click beside all items gives a negative result and ends in the
    // default case, as do the system's own items in front of the area.
    const SInt16 item = SInt16(FindDialogItem(d.dialog, wo) + 1 - d.ersteritem);
    Parameterrec& p = P();
    switch (item) {
        case kPopup: {
            const SInt16 gewaehlt = Popupcontrolwertholen(d.dialog, Nr(d, kPopup));
            if (Showallselected(Popupmenuhandleholen(d.dialog, Nr(d, kPopup)), gewaehlt)) {
                // The last item only asked for all formats: the popup keeps
                // showing the format chosen before.
                Popcontrolwertsetzen(d.dialog, Nr(d, kPopup), p.Saveformatselection);
                break;
            }
            p.Saveformatselection = gewaehlt;
            // Must follow the assignment above, since it reads the new position from the settings.
            if (d.art == 0) Formataktualisieren(d);
            Endungimdialogsetzen(gewaehlt);
            break;
        }
        case kSplitten:
            // FindDialogItem also reports disabled items, so the state has to be asked for before
            // a click may change anything.
            if (Aktiv(d, kSplitten)) p.Savedosplit = Umschalten(d, kSplitten);
            break;
        case kOptionen:
            // The options dialog is called with the save code, not with the popup position, hence
            // the conversion.
            if (Aktiv(d, kOptionen))
                Optionendialog(d.bild, Speicherindexnumeriertermitteln(p.Saveformatselection), d.art == 4, d.nurauswahl);
            break;
        case kSplitteinstellungen:
            // A true result from the tile settings also switches tiles on, so check box and
            // setting are brought along together.
            if (d.splittenerlaubt && Splittendialog()) {
                Controlstatussetzen(d.dialog, Nr(d, kSplitten), true);
                p.Savedosplit = 1;
            }
            break;
        case kLowsrc: p.Savecreatelowsrc = Umschalten(d, kLowsrc); break;
        case kFormatausendung: p.Savesetformatfromextension = Umschalten(d, kFormatausendung); break;
        case kWebready: p.Savewebready = Umschalten(d, kWebready); break;
        case kNamewebready: p.Savemakenamewebready = Umschalten(d, kNamewebready); break;
        case kProfil: p.Savemergeprofileintoimage = Umschalten(d, kProfil); break;
        case kAlleseiten: p.Saveallpages = Umschalten(d, kAlleseiten); break;
        case kVoreinstellungen: Voreinstellungen(kVoreinstellungsseite, 1); break;
        case kNurauswahl:
        case kGanzesbild:
            // A disabled radio button (a movie is saved whole) is not chosen.
            if (d.mitauswahl && Aktiv(d, item)) {
                Radiobuttons(d.dialog, Nr(d, kNurauswahl), Nr(d, kGanzesbild), Nr(d, item));
                // Read back from the button, so the flag matches what is shown.
                d.nurauswahl = Controlstatusholen(d.dialog, Nr(d, kNurauswahl));
            }
            break;
        default: break;
    }
}

void Speicherdialogereignis(NavEventCallbackMessage nachricht, NavCBRecPtr parms, void* ud) {
    auto* d = static_cast<Speicherdialogdaten*>(ud);
    if (!d || !parms) return;
    // The other values of `art` get the plain system dialog; for them only window updates and the
    // start folder are handled here.
    const bool eigenes = d->art == 0 || d->art == 4;
    switch (nachricht) {
        case kNavCBCustomize:
            // The system sends this message repeatedly while it negotiates the size. Only an empty
            // rectangle is answered with a wish; a size already granted stays as it is, which ends
            // the negotiation.
            if (eigenes && parms->customRect.right - parms->customRect.left <= 0) {
                parms->customRect.right = SInt16(parms->customRect.left + kBereichbreite);
                // The condition has to match the choice of the item list in Bereichanlegen,
                // because the radio pair needs the 20 extra pixels.
                parms->customRect.bottom = SInt16(parms->customRect.top + (d->art == 0 && Hatauswahl(d->bild)
                                                                               ? kBereichhoehemitauswahl
                                                                               : kBereichhoehe));
            }
            break;
        case kNavCBStart:
            if (eigenes) Bereichanlegen(*d, parms);
            break;
        case kNavCBEvent: {
            EventRecord* ev = parms->eventData.eventDataParms.event;
            if (!ev) break;
            // The modal dialog receives the update events of the program's other windows; the
            // window is in the event's message. Without passing them on, those windows would not
            // be redrawn while the dialog is open.
            if (ev->what == updateEvt) {
                if (auto f = pv::services::Shell().UpdateEventAusfuehren) f(reinterpret_cast<WindowRef>(ev->message));
                break;
            }
            if (!eigenes) break;
            // The typed name is polled on idle events, so no key events need to be followed.
            if (ev->what == nullEvent) Dialognamepruefen(*d);
            else if (ev->what == mouseDown) Mausklick(*d, *ev);
            break;
        }
        case kNavCBTerminate:
            if (eigenes) {
                // The last check must run before the conversion below: it compares and stores
                // popup positions. It also catches a name typed since the last idle event.
                Dialognamepruefen(*d);
                if (d->gestartet) P().Saveformatselection = Speicherindexnumeriertermitteln(P().Saveformatselection);
                d->gestartet = false;
            }
            break;
        default:
            // The folder is set once, at the first message not handled above; repeating it would
            // throw the user back whenever he changes folders. The flag is set before the call
            // because changing the location can itself send a message to this routine.
            if (d->startordner && !d->startordnergesetzt) {
                d->startordnergesetzt = true;
                FSRef ordner;
                if (FSpMakeFSRef(d->startordner, &ordner) == noErr)
                    NavCustomControl(parms->context, kNavCtlSetLocation, &ordner);
            }
            break;
    }
}

// The name the dialog proposes.
CFStringRef Vorschlag(const FSSpec& spec, const HFSUniStr255& unicodename, SInt32 unicodeflag) {
    if (unicodeflag != 0) {
        if (CFStringRef s = PrvCreateCFStringFromHFSUniStr(&unicodename)) {
            if (CFStringGetLength(s) > 0) return s;
            CFRelease(s);
        }
    }
    // A long or non-Roman name, which the FSSpec carries under its
    // stand-in name: the file's real name.
    std::string echt;
    if (pv::files::StandInDiskName(spec.name.view(), echt))
        return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(echt.data()), CFIndex(echt.size()),
                                       kCFStringEncodingUTF8, false);
    const CFStringEncoding kodierung = G_Language == 1 ? kCFStringEncodingUTF8 : kCFStringEncodingMacRoman;
    return CFStringCreateWithPascalString(nullptr, spec.name, kodierung);
}

}  // namespace

// ---------------------------------------------------------------------------
// Name logic

namespace pv::savedialog {

std::u16string NameMitEndung(const std::u16string& name, SInt16 position) {
    const std::string endung = Neueendung(position);
    const std::string_view ohnepunkt = endung.empty() ? std::string_view() : std::string_view(endung).substr(1);
    // These two formats demand a fixed file name, so the whole name is replaced, whatever was
    // typed.
    if (!endung.empty() && Gleich(ohnepunkt, "StartupScreen")) return u"StartupScreen";
    if (!endung.empty() && Gleich(ohnepunkt, "apple-touch-icon")) return u"apple-touch-icon.png";
    Str255 rest = Pruefform(name);
    Str255 alte;
    Nameextensionsplitten(rest, alte);
    // Only the length of the split test form is used; the characters come from the original. So
    // "Фото.gif", whose test form has blanks for the Cyrillic letters, keeps its first four units
    // intact and becomes "Фото.jpg" for a format with the extension "jpg". This relies on
    // Pruefform giving one character per unit.
    std::u16string neu = name.substr(0, size_t(rest.length()));
    neu += AlsUnicode(endung);
    if (neu.size() > 255) neu.resize(255);
    return neu;
}

SInt16 Formatausendungsuchen(const std::u16string& name, SInt16 aktuelleposition) {
    const Str255 pruef = Pruefform(name);
    Str255 endung;
    Endungholen(pruef, endung);
    // Both spellings are looked up as JPG, so the tables need only that one.
    if (Gleich(endung.view(), "JPEG")) endung.assign("JPG");
    // The fixed name belongs to a format of its own; its ending must not switch the selection to
    // another format that lists PNG.
    if (endung.empty() || Gleich(pruef.view(), "apple-touch-icon.png")) return -1;
    auto listet = [&endung](SInt16 position) {
        const Endungenrec& e = G_savefilterendungarr[position];
        // At most three extensions are read per format, even if the record states more.
        for (SInt16 k = 0; k < std::min<SInt16>(e.anzahl, 3); ++k)
            if (EqualString(e.endung[k], endung, false, false)) return true;
        return false;
    };
    SInt16 gefunden = -1;
    for (SInt16 p = 1; p <= kSaveformatCount && gefunden < 0; ++p)
        if (listet(p)) gefunden = p;
    // Several formats may share an extension. If positions 4 and 9 both list it and 9 is chosen,
    // the search finds 4 but the result is 9, so the user's choice is not changed by a name that
    // already suits it.
    if (gefunden > 0 && aktuelleposition >= 1 && aktuelleposition <= kSaveformatCount && listet(aktuelleposition))
        return aktuelleposition;
    return gefunden;
}

Str255 NameMitEndung(const Str255& name, SInt16 position) {
    return Str255(pv::text::Utf16ToMacRoman(NameMitEndung(AlsUnicode(name.view()), position)));
}

SInt16 Formatausendungsuchen(const Str255& name, SInt16 aktuelleposition) {
    return Formatausendungsuchen(AlsUnicode(name.view()), aktuelleposition);
}

Str31 Kurzname(const HFSUniStr255& name) {
    bool verlustfrei = true;
    const std::string mac = pv::text::Utf16ToMacRoman(Nameaushfs(name), '?', &verlustfrei);
    if (mac.empty() || !verlustfrei) return Str31("tmp unicode");
    constexpr size_t kKurz = 31;
    if (mac.size() <= kKurz) return Str31(mac);
    // Too long: the extension stays, the base is cut.
    Str255 basis(mac.substr(0, 255));
    Str255 endung;
    Nameextensionsplitten(basis, endung);
    // An extension of more than five characters is not worth keeping and the name is simply cut at
    // 31.
    if (endung.empty() || endung.length() > 5) return Str31(mac.substr(0, kKurz));
    // The 1 is for the dot. A 40 character name ending in ".tiff" keeps 31 - 1 - 4 = 26 characters
    // of its base, and with dot and extension comes to exactly 31.
    const size_t rest = kKurz - 1 - size_t(endung.length());
    return Str31(mac.substr(0, rest) + "." + endung.str());
}

}  // namespace pv::savedialog

// ---------------------------------------------------------------------------
// The services for other dialogs

bool Saveoptionenavailable(SInt16 position) {
    // Takes a popup position; the format classes are looked up by save code.
    return Speicherformathatklasse(Speicherindexnumeriertermitteln(position), kFormatoptionen);
}

void Dospeicheroptionenaktualisieren(DialogRef dialog, SInt16 optionenitem, SInt16 position, SInt16 splititem,
                                     SInt16 splitsettingsitem, bool splittenerlaubt) {
    Controlflagsetzen(dialog, optionenitem, Saveoptionenavailable(position));
    // Item number 0 means that the calling dialog has no tile controls. Without permission for
    // tiles they are left untouched, so they are not enabled here by accident.
    if (splititem == 0 || !splittenerlaubt) return;
    if (Speicherformathatklasse(Speicherindexnumeriertermitteln(position), kFormatnichtteilbar)) {
        Controlflagsetzen(dialog, splititem, false);
        Controlflagsetzen(dialog, splitsettingsitem, false);
        // Choosing an indivisible format also drops the setting. Going back to a divisible one
        // enables the controls again but does not restore the tick.
        P().Savedosplit = 0;
        Controlstatussetzen(dialog, splititem, false);
    } else {
        Controlflagsetzen(dialog, splititem, true);
        Controlflagsetzen(dialog, splitsettingsitem, true);
    }
}

void Endungfuerformatholen(SInt16 position, Str255& endung) {
    endung.clear();
    const SInt16 code = Speicherindexnumeriertermitteln(position);
    // The code indexes the table of own extensions, so anything outside 1 to kSaveformatCount
    // returns with the extension empty.
    if (code < 1 || code > kSaveformatCount) return;
    endung = pv::prefs::StringFromHandle(G_sicherneigeneendungarr[code]);
}

// ---------------------------------------------------------------------------
// The dialog

bool Dateinameeingeben(Bildrec* bild, FSSpec& spec, HFSUniStr255& unicodename, SInt32& unicodeflag, SInt16 art,
                       bool& nurauswahl, const FSSpec* start, bool splittenerlaubt) {
    // 1. A modal dialog: an entry on the stack of open dialogs, the palettes
    // hidden, the menus in their modal state.
    const pv::fileio::FileDialogState zustand;

    // 2. The folder the dialog opens in.
    FSSpec startordner;
    bool mitstartordner = false;
    if (start) {
        // `start` lies in the wanted folder, so that folder is described by its parent's ID and
        // its own name. If the lookup fails, the system chooses where the dialog opens.
        SInt32 elternid = 0;
        Str63 ordnername;
        if (Getparentdiridandcurname(start->vRefNum, start->parID, elternid, ordnername) == noErr) {
            startordner.vRefNum = start->vRefNum;
            startordner.parID = elternid;
            startordner.name = ordnername;
            mitstartordner = true;
        }
    }

    // 3. The record the event routine works on.
    Speicherdialogdaten daten;
    // This record and the start folder are locals that the event routine reaches through pointers;
    // both must live until the dialog has been disposed of.
    daten.art = art;
    daten.ersteritem = -1;
    daten.startordner = mitstartordner ? &startordner : nullptr;
    daten.startordnergesetzt = false;
    daten.splittenerlaubt = splittenerlaubt;
    daten.bild = bild;

    // 4. and 5. Options, and the save-format popup with its tables.
    NavDialogCreationOptions optionen;
    NavGetDefaultDialogCreationOptions(&optionen);
    // The system's type popup is switched off because the own area brings its format popup.
    optionen.optionFlags |= kNavNoTypePopup;
    optionen.modality = kWindowModalityAppModal;
    MenuHandle formatmenu = nullptr;
    // Built before the dialog runs, since Bereichanlegen selects the current format in the popup
    // as soon as the dialog starts.
    Formatmenueerzeugen(kFormatmenuID, formatmenu, false, true);

    // 6. and 7. The proposed name; the dialog runs.
    optionen.saveFileName = Vorschlag(spec, unicodename, unicodeflag);
    NavDialogRef dialog = nullptr;
    bool ergebnis = false;
    const OSStatus fehler = NavCreatePutFileDialog(&optionen, FourCC("PICT"), kPixvanesignatur,
                                                   Speicherdialogereignis, &daten, &dialog);
    // Released on success and on failure alike; the proposal is created for this call and owned
    // here.
    if (optionen.saveFileName) CFRelease(optionen.saveFileName);
    if (fehler == noErr) {
        g_navdialog = dialog;
        NavDialogRun(dialog);
        g_navdialog = nullptr;
        // 8. The chosen folder and name.
        NavReplyRecord antwort;
        // On a cancel or a failed reply `spec`, `unicodename` and `unicodeflag` keep their
        // incoming values and the result is false.
        if (NavDialogGetUserAction(dialog) != kNavUserActionCancel && NavDialogGetReply(dialog, &antwort) == noErr) {
            FSRef ordner;
            FSCatalogInfo info;
            FSSpec ordnerspec;
            if (antwort.validRecord && NavReplyGetFSRef(&antwort, 1, &ordner) == noErr &&
                FSGetCatalogInfo(&ordner, kFSCatInfoNodeID | kFSCatInfoVolume, &info, nullptr, &ordnerspec, nullptr) ==
                    noErr) {
                spec.vRefNum = ordnerspec.vRefNum != 0 ? ordnerspec.vRefNum : info.volume;
                // The reply's item is the chosen folder, so its node ID becomes the parent ID of
                // the file to write.
                spec.parID = SInt32(info.nodeID);
                HFSUniStr255 gewaehlt;
                Hfsausname(Unicodeaus(antwort.saveFileName), gewaehlt);
                unicodename = gewaehlt;
                // The file record gets at most 31 characters, while the full name goes out in
                // `unicodename`; the flag set to 1 tells the caller to use that long name.
                spec.name = pv::savedialog::Kurzname(gewaehlt);
                unicodeflag = 1;
                ergebnis = true;
            }
            NavDisposeReply(&antwort);
        }
        // 9. Everything back as it was.
        NavDialogDispose(dialog);
    }
    // The menu leaves the menu list before its handle is disposed of, and both happen only after
    // the dialog that shows it is gone.
    DeleteMenu(kFormatmenuID);
    if (formatmenu) DisposeMenu(formatmenu);
    // Set on every path, also after a cancel, so the caller should look at it only when the result
    // is true.
    nurauswahl = (art == 0 || art == 4) && daten.nurauswahl;
    return ergebnis;  // the palettes and menus come back when `zustand` ends
}
