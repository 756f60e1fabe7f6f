// The IPTC information dialog (see IptcDialog.h).
#include "metadata/IptcDialog.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <utility>

#include "codecs/Iptc.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/FileHelpers.h"
#include "foundation/FileNames.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Prvgrafik.h"
#include "foundation/SmallUtilities.h"
#include "foundation/StandardFileDialogs.h"
#include "metadata/IptcUtilities.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/TextEdit.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SupportFolders.h"
#include "records/BrowserRecords.h"

namespace {

// The second dialog is used when the caller offers a step forward or back.
constexpr SInt16 kIptcDialogEinfach = 425, kIptcDialogSchritte = 476;
constexpr SInt64 kIptcDialogMacZuUnix = 2082844800;  // seconds from 1904 to 1970
constexpr SInt16 kIptcDialogSlot = 60;
// The page number is added to these to get the 'DITL' ID: page 2 is 1301 in the single-file form
// and 1307 in the several-files form.
constexpr SInt16 kIptcDialogSeiteneinzeln = 1299, kIptcDialogSeitenmehrere = 1305;
constexpr SInt16 kIptcDialogLabels = 146;
constexpr SInt16 kIptcDialogVorlagefrage = 605;    // program string: save the template as
constexpr SInt16 kIptcDialogZulang = 68;           // list 400: elements cut to ^0
constexpr SInt16 kIptcDialogOk = 1, kIptcDialogAbbrechen = 2, kIptcDialogSeiten = 3, kIptcDialogSichern = 4,
                 kIptcDialogLaden = 5, kIptcDialogOhnexmp = 6, kIptcDialogOhneexif = 7, kIptcDialogWeiter = 8,
                 kIptcDialogZurueck = 9;
constexpr SInt16 kIptcDialogKeinedringlichkeit = 10;  // urgency popup entry of "none"
constexpr SInt32 kIptcDialogLesegrenze = 16 << 20;
// The rectangle is top, left, bottom, right; it is the area wiped when a page is taken away.
constexpr const Rect kIptcDialogSeitenbereich{30, 12, 275, 488};

// Decides how a field is shown, read back and compared. Dates are stored as text but have their
// own display and parsing calls.
enum class IptcDialogArt { text, liste, dringlichkeit, datum };

// One field of a page: its edit item, its checkbox (several-files form), its
// "ipct array" flag, its label (STR# 146, 0: the page list's own text).
struct IptcDialogFeld {
    // `item` and `box` count from the start of the page and become dialog items through
    // `IptcDialogPage`; `flag` indexes the Ipctarray settings.
    SInt16 seite, item, box, flag, label;
    IptcDialogArt art;
    // Set for texts and the date; lists use the next three members instead, and the urgency uses
    // none of them.
    Ptr Iptcrec::*text = nullptr;
    Handle Iptcrec::*liste = nullptr;
    SInt32 Iptcrec::*anzahl = nullptr;
    std::size_t grenze = 0;
};

constexpr IptcDialogArt kIptcDialogText = IptcDialogArt::text;
// The row {1, 4, 8, 12, 1, ...} means page 1, edit item 4, checkbox item 8, flag 12 and label 1.
// Showing, saving and comparing a page all run over this table, so an item number must match the
// page's 'DITL' in both forms.
const IptcDialogFeld kIptcDialogFelder[] = {
    {1, 1, 5, 0, 4, kIptcDialogText, &Iptcrec::Caption},
    {1, 2, 7, 1, 5, kIptcDialogText, &Iptcrec::Captionwriter},
    {1, 3, 6, 2, 16, kIptcDialogText, &Iptcrec::Headline},
    {1, 4, 8, 12, 1, kIptcDialogText, &Iptcrec::Objectname},
    {1, 10, 11, 20, 0, kIptcDialogText, &Iptcrec::Event},
    {2, 2, 1, 4, 0, IptcDialogArt::liste, nullptr, &Iptcrec::Keywords, &Iptcrec::Keywordanzahl, 64},
    {2, 4, 3, 21, 0, IptcDialogArt::liste, nullptr, &Iptcrec::Contacts, &Iptcrec::Contactanzahl, 128},
    {3, 3, 2, 5, 8, kIptcDialogText, &Iptcrec::Category},
    {3, 1, 4, 6, 0, IptcDialogArt::liste, nullptr, &Iptcrec::Supplementalcategories,
     &Iptcrec::Supplementalcategoryanzahl, 32},
    {3, 5, 6, 7, 0, IptcDialogArt::dringlichkeit},
    {4, 1, 5, 8, 2, kIptcDialogText, &Iptcrec::Byline},
    {4, 2, 7, 9, 3, kIptcDialogText, &Iptcrec::Bylinetitle},
    {4, 3, 6, 10, 14, kIptcDialogText, &Iptcrec::Credit},
    {4, 4, 8, 11, 15, kIptcDialogText, &Iptcrec::Source},
    {4, 9, 10, 22, 0, kIptcDialogText, &Iptcrec::Status},
    {5, 1, 12, 3, 17, kIptcDialogText, &Iptcrec::Specialinstructions},
    {5, 2, 13, 13, 10, IptcDialogArt::datum, &Iptcrec::Datecreated},
    {5, 3, 11, 14, 11, kIptcDialogText, &Iptcrec::City},
    {5, 4, 10, 15, 12, kIptcDialogText, &Iptcrec::State},
    {5, 5, 9, 16, 13, kIptcDialogText, &Iptcrec::Country},
    {5, 6, 8, 17, 18, kIptcDialogText, &Iptcrec::Reference},
    {5, 14, 15, 23, 0, kIptcDialogText, &Iptcrec::Location},
    {6, 1, 2, 18, 6, kIptcDialogText, &Iptcrec::Copyright},
    {6, 3, 4, 19, 0, kIptcDialogText, &Iptcrec::Url},
};

// Every text field of the record.
constexpr Ptr Iptcrec::*kIptcDialogAlletexte[] = {
    &Iptcrec::Caption, &Iptcrec::Captionwriter, &Iptcrec::Headline,  &Iptcrec::Specialinstructions, &Iptcrec::Byline,
    &Iptcrec::Bylinetitle, &Iptcrec::Credit,    &Iptcrec::Source,    &Iptcrec::Objectname,          &Iptcrec::Datecreated,
    &Iptcrec::City,        &Iptcrec::State,     &Iptcrec::Country,   &Iptcrec::Reference,           &Iptcrec::Category,
    &Iptcrec::Copyright,   &Iptcrec::Url,       &Iptcrec::Event,     &Iptcrec::Status,              &Iptcrec::Location};

// Checkboxes of each page (several-files form), and page 1's caption-writer
// switch.
constexpr SInt16 kIptcDialogSetzeautor = 9, kIptcDialogHeute = 7;

struct IptcDialogZustand {
    DialogRef dialog = nullptr;
    // `basis` is the dialog's item count without a page and `angehaengt` the number of items the
    // current page added. Together they tell page items from fixed ones and say how many to
    // remove.
    SInt16 basis = 0, angehaengt = 0, seite = 1;
    Handle satz = nullptr;  // the working copy
    bool einzeln = true, weiter = false, modifiziert = false, geaendert = false, mehrere = false;
    SInt16 schriftitem = 8;
    SInt16 wechsel = 0;  // a page asked for from the keyboard
};
// Points to the state on the stack of `Iptcfileinfo` and is set only while its dialog runs. The
// filter and the item helpers reach the state through it.
IptcDialogZustand* g_iptcdialog = nullptr;

Parameterrec& IptcDialogP() { return *G_origingParameterPtr; }

// With a `basis` of 12, page item 3 is dialog item 15.
SInt16 IptcDialogPage(SInt16 item) { return SInt16(g_iptcdialog->basis + item); }

// The UTF-8 text each field was given. A field holds Mac Roman and shows
// the characters Mac Roman lacks as '?': what the user leaves of the shown
// text keeps the characters of the text given (`Getippternamen`), so an OK
// without an edit changes nothing and an edit keeps the rest.
std::map<std::pair<DialogRef, SInt16>, std::string> g_iptcgezeigt;

std::string IptcDialogItemtext(DialogRef d, SInt16 item) {
    Ptr p = nullptr;
    Itemtextutf8holen(d, item, p);
    std::string s = pv::iptc::Text(p);
    if (p) DisposePtr(p);
    // A field without a remembered text, such as a date filled by `Iptcdatumanzeigen`, gives just
    // what was read.
    const auto gezeigt = g_iptcgezeigt.find({d, item});
    if (gezeigt != g_iptcgezeigt.end()) s = Getippternamen(gezeigt->second, pv::text::Utf8ToMacRoman(s));
    return s;
}

void IptcDialogItemtextsetzen(DialogRef d, SInt16 item, const std::string& s) {
    // Remembered even when empty, so that the next read is merged with this text and not with an
    // older one.
    g_iptcgezeigt[{d, item}] = s;
    // Cleared first, so an empty text or a failed allocation leaves a blank field rather than the
    // previous contents.
    ItemTextSetzen(d, item, Str255());
    if (s.empty()) return;
    Ptr p = NewPtr(Size(s.size()));
    if (!p) return;
    std::memcpy(p, s.data(), s.size());
    Itemtextutf8setzen(d, item, p);
    DisposePtr(p);
}

// Joins the elements with "; ", the form that `Iptclisteteilen` takes apart again: "Berlin" and
// "Spree" become "Berlin; Spree". Empty elements are passed over.
std::string IptcDialogListentext(Handle liste, SInt32 anzahl) {
    std::string s;
    for (SInt32 i = 0; i < anzahl; ++i) {
        const std::string e = pv::iptc::Listitem(liste, anzahl, i);
        if (e.empty()) continue;
        if (!s.empty()) s += "; ";
        s += e;
    }
    return s;
}

// The urgency has neither list nor text pointer and gives an empty string, as does a missing
// record.
std::string IptcDialogFeldtext(Iptcrec* r, const IptcDialogFeld& f) {
    if (!r) return {};
    if (f.art == IptcDialogArt::liste) return IptcDialogListentext(r->*f.liste, r->*f.anzahl);
    if (f.text) return pv::iptc::Text(r->*f.text);
    return {};
}

Iptcrec* IptcDialogSatz() { return Iptcrecholen(g_iptcdialog->satz); }

// Reads a list field into the record (`Iptclisteausfeld`).
void IptcDialogListelesen(DialogRef d, SInt16 item, Handle& liste, SInt32& anzahl, std::size_t grenze) {
    // The list is rebuilt from the dialog text, so the old elements must go first or they would
    // appear twice.
    pv::iptc::Listeleeren(liste, anzahl);
    bool gekuerzt = false;
    for (const std::string& e :
         Iptclisteteilen(IptcDialogItemtext(d, item), grenze, IptcDialogP().Iptcignorelengthstandard != 0, gekuerzt))
        pv::iptc::Listeanhaengen(liste, anzahl, e);
    // One alert for the whole field, after all elements are stored, however many were cut.
    if (gekuerzt) ALRTOK(kIptcDialogZulang, Str255(std::to_string(grenze)), Str255(), 0);
}

// Appends the page's items to the dialog and fills them from the working copy. The previous page
// must have been removed before, since `angehaengt` is taken from the total item count.
void Iptcseitezeigen(IptcDialogZustand& z) {
    DialogRef d = z.dialog;
    Handle liste = GetResource(FourCC("DITL"), SInt16((z.einzeln ? kIptcDialogSeiteneinzeln : kIptcDialogSeitenmehrere) + z.seite));
    if (!liste) return;
    AppendDITL(d, liste, overlayDITL);
    z.angehaengt = SInt16(CountDITL(d) - z.basis);
    Iptcrec* r = IptcDialogSatz();
    const Parameterrec& p = IptcDialogP();
    for (const IptcDialogFeld& f : kIptcDialogFelder) {
        if (f.seite != z.seite) continue;
        const SInt16 box = IptcDialogPage(f.box), feld = IptcDialogPage(f.item);
        // Label 0 keeps the text that the page's item list brings along.
        if (f.label) {
            Str255 label;
            PVGetIndString(label, kIptcDialogLabels, f.label);
            // In the single-file form the box item is a plain text label, in the several-files
            // form a checkbox whose title is set.
            if (z.einzeln)
                SetDialogItemTextUtf8(d, box, label.view());
            else
                Controltextsetzen(d, box, label);
        }
        if (!z.einzeln) Controlstatussetzen(d, box, p.Ipctarray[f.flag] != 0);
        switch (f.art) {
            case IptcDialogArt::dringlichkeit:
                Popcontrolwertsetzen(d, feld,
                                     SInt16(!r || r->Urgency < 1 || r->Urgency > 9 ? kIptcDialogKeinedringlichkeit : r->Urgency));
                break;
            case IptcDialogArt::datum:
                Edittextfontsetzen(d, feld, SInt16(p.Iptceditfont));
                if (r && r->Datecreated) Iptcdatumanzeigen(r->Datecreated, d, feld);
                break;
            default:
                Edittextfontsetzen(d, feld, SInt16(p.Iptceditfont));
                IptcDialogItemtextsetzen(d, feld, IptcDialogFeldtext(r, f));
                break;
        }
    }
    if (z.seite == 1) {
        Controlstatussetzen(d, IptcDialogPage(kIptcDialogSetzeautor), p.Editsetcaptionwriter != 0);
        // The current user's name goes in only when the field is empty, so a writer already in the
        // record is never overwritten.
        if (p.Editsetcaptionwriter != 0 && IptcDialogItemtext(d, IptcDialogPage(2)).empty()) {
            Str255 name;
            Prvcurrentuserauslesen(name);
            IptcDialogItemtextsetzen(d, IptcDialogPage(2), name.str());
        }
    }
    Controlselektieren(d);
}

// Reads the page into the working copy and then removes its items. Afterwards the dialog has no
// page, so a caller that stays in the dialog must call `Iptcseitezeigen` next.
void Iptcseitesichern(IptcDialogZustand& z) {
    DialogRef d = z.dialog;
    Iptcrec* r = IptcDialogSatz();
    Parameterrec& p = IptcDialogP();
    for (const IptcDialogFeld& f : kIptcDialogFelder) {
        if (f.seite != z.seite) continue;
        const SInt16 feld = IptcDialogPage(f.item);
        if (r) switch (f.art) {
                case IptcDialogArt::liste: IptcDialogListelesen(d, feld, r->*f.liste, r->*f.anzahl, f.grenze); break;
                case IptcDialogArt::dringlichkeit: {
                    const SInt16 wert = Popupcontrolwertholen(d, feld);
                    // Entry 10 is stored as -1, the value that `Iptcgleich` also assumes for an
                    // absent record.
                    r->Urgency = wert == kIptcDialogKeinedringlichkeit ? -1 : wert;
                    break;
                }
                case IptcDialogArt::datum: {
                    std::string text = IptcDialogItemtext(d, feld);
                    // A Str255 holds at most 255 bytes.
                    if (text.size() > 255) text.resize(255);
                    Iptcdatevonstrsetzen(r->Datecreated, Str255(text), 0);
                    break;
                }
                case IptcDialogArt::text: pv::iptc::Textsetzen(r->*f.text, IptcDialogItemtext(d, feld)); break;
            }
        // The boxes go straight into the settings, page by page; `Iptcfileinfo` therefore keeps a
        // copy to put back on Cancel.
        if (!z.einzeln) p.Ipctarray[f.flag] = Controlstatusholen(d, IptcDialogPage(f.box)) ? 1 : 0;
    }
    if (z.seite == 1) p.Editsetcaptionwriter = Controlstatusholen(d, IptcDialogPage(kIptcDialogSetzeautor)) ? 1 : 0;
    // Only after every field has been read, because the items no longer exist from here on.
    ShortenDITL(d, DialogItemIndex(z.angehaengt));
    z.angehaengt = 0;
    // The next page reuses the same item numbers. A text left here would be merged into a
    // different field.
    g_iptcgezeigt.clear();
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortDialogPort(d);
    EraseRect(&kIptcDialogSeitenbereich);
    InvalWindowRect(GetDialogWindow(d), &kIptcDialogSeitenbereich);
    SetPort(alt);
}

// Whether a text field differs from its record text.
bool Iptcfeldgeaendert(DialogRef d, SInt16 item, const std::string& text) { return IptcDialogItemtext(d, item) != text; }

// Compares the page's visible texts with the working copy. It must run before `Iptcseitesichern`,
// which makes the two agree and removes the items.
void Checkforchanges(IptcDialogZustand& z) {
    Iptcrec* r = IptcDialogSatz();
    for (const IptcDialogFeld& f : kIptcDialogFelder) {
        // Urgency and date are not compared as text here; a change in them is found by
        // `Iptcgleich` when the dialog is accepted.
        if (f.seite != z.seite || f.art == IptcDialogArt::dringlichkeit || f.art == IptcDialogArt::datum) continue;
        if (!Iptcfeldgeaendert(z.dialog, IptcDialogPage(f.item), IptcDialogFeldtext(r, f))) continue;
        z.geaendert = true;
        // With several files, an edited field is ticked without the user having to do it.
        if (!z.einzeln) Controlstatussetzen(z.dialog, IptcDialogPage(f.box), true);
    }
}

void IptcDialogSeitewechseln(IptcDialogZustand& z, SInt16 neu) {
    // A page out of range or already open changes nothing, but the popup is set back to the page
    // on view.
    if (neu < 1 || neu > 6 || neu == z.seite) {
        Popcontrolwertsetzen(z.dialog, kIptcDialogSeiten, z.seite);
        return;
    }
    Checkforchanges(z);
    Iptcseitesichern(z);
    z.seite = neu;
    // Kept in the settings so that the next dialog opens on the same page.
    IptcDialogP().Iptccurrenttab = neu;
    Popcontrolwertsetzen(z.dialog, kIptcDialogSeiten, neu);
    Iptcseitezeigen(z);
}

void Iptcseitenklick(IptcDialogZustand& z, SInt16 item) {
    const SInt16 k = SInt16(item - z.basis);
    // The checkbox items of each page, with index 0 unused. The lists repeat the `box` column of
    // kIptcDialogFelder and must be changed together with it.
    static const std::vector<SInt16> kBoxen[7] = {{}, {5, 6, 7, 8, 11}, {1, 3}, {2, 4, 6}, {5, 6, 7, 8, 10},
                                                  {8, 9, 10, 11, 12, 13, 15}, {2, 4}};
    if (z.seite == 1 && k == kIptcDialogSetzeautor) {
        Checkbox(z.dialog, item);
        // Item 2 of page 1 is the caption writer; ticking the switch fills it in only when it is
        // empty.
        if (Controlstatusholen(z.dialog, item) && IptcDialogItemtext(z.dialog, IptcDialogPage(2)).empty()) {
            Str255 name;
            Prvcurrentuserauslesen(name);
            IptcDialogItemtextsetzen(z.dialog, IptcDialogPage(2), name.str());
        }
        return;
    }
    // Writes today's date into item 2 of page 5, the creation date. `std::time` counts from 1970
    // and the date routine from 1904, hence the offset.
    if (z.seite == 5 && k == kIptcDialogHeute) {
        Str255 heute;
        Prvdatestring(UInt32(std::time(nullptr) + kIptcDialogMacZuUnix), 0, heute);
        IptcDialogItemtextsetzen(z.dialog, IptcDialogPage(2), heute.str());
        return;
    }
    // In the single-file form these item numbers are labels, so a click on them does nothing.
    if (!z.einzeln && std::find(kBoxen[z.seite].begin(), kBoxen[z.seite].end(), k) != kBoxen[z.seite].end())
        Checkbox(z.dialog, item);
}

// False when the folder cannot be found or made into an FSRef; the file dialogs then open without
// a starting place.
bool IptcDialogVorlagenordner(FSRef& ort) {
    FSSpec ordner{};
    return Supportordnerda(kSupportUserDomain, ordner, kSupportIPTC, true) && FSpMakeFSRef(&ordner, &ort) == noErr;
}

void Iptcvorlagesichern(IptcDialogZustand& z) {
    Str255 frage;
    Stringholen(kIptcDialogVorlagefrage, frage);
    FSRef ort{};
    const bool ordner = IptcDialogVorlagenordner(ort);
    FSSpec datei{};
    if (!Pv_standardputfiledialog(datei, frage, Str255(), frage, FourCC("8BFI"), ordner ? &ort : nullptr)) return;
    SInt16 ref = 0;
    if (!Dateianlegenundoeffnen(datei, FourCC("PXVN"), FourCC("8BFI"), ref, false, 0)) return;
    // What was typed reaches the working copy only through a page save. That save removes the
    // page, so it is shown again at once.
    Iptcseitesichern(z);
    Iptcseitezeigen(z);
    Handle block = Iptcrecorderzeugen(z.satz);
    // An empty record gives no block, and the template file is then left empty.
    if (block) {
        // The block is passed as a raw pointer and must not move during the write.
        HLock(block);
        Blockschreiben(ref, SInt32(GetHandleSize(block)), *block, 0);
        DisposeHandle(block);
    }
    Dateischliessen(ref);
}

void Iptcvorlageladen(IptcDialogZustand& z) {
    const OSType typ = FourCC("8BFI");
    FSRef ort{};
    const bool ordner = IptcDialogVorlagenordner(ort);
    FSSpec datei{};
    if (!Pv_standardgetfiledialog(&typ, 1, datei, ordner ? &ort : nullptr)) return;
    SInt16 ref = 0;
    OSErr err = FSpOpenDF(&datei, fsRdPerm, &ref);
    if (err != noErr) {
        Systemalrtausfuehren(err, Str255(datei.name), 0);
        return;
    }
    SInt32 laenge = 0;
    std::vector<UInt8> daten;
    err = GetEOF(ref, &laenge);
    // An empty file, or one above 16 MB, is not read; it leaves `daten` empty and so ends in an
    // empty record.
    if (err == noErr && laenge > 0 && laenge <= kIptcDialogLesegrenze) {
        daten.resize(std::size_t(laenge));
        err = FSRead(ref, &laenge, daten.data());
        // FSRead has put the count really read into `laenge`; after an error nothing is kept.
        daten.resize(err == noErr ? std::size_t(laenge) : 0);
    }
    // The result is held back and reported at the very end, when the dialog is complete again.
    const OSErr schliessen = FSClose(ref);
    // The template replaces the whole working copy. The page is removed without being read, so
    // text typed on it is dropped.
    Iptchdlfreigeben(z.satz);
    ShortenDITL(z.dialog, DialogItemIndex(z.angehaengt));
    z.angehaengt = 0;
    g_iptcgezeigt.clear();
    if (!daten.empty()) Anpaauswerten(daten.data(), SInt32(daten.size()), z.satz, 4, Str255(datei.name), false, true, 0);
    // The parser may have left no record, while the rest of the dialog works on one.
    if (!z.satz) Initiptchdl(z.satz);
    if (!z.einzeln)
        if (Iptcrec* r = IptcDialogSatz()) {
            Parameterrec& p = IptcDialogP();
            for (const IptcDialogFeld& f : kIptcDialogFelder) {
                // Contacts are judged by their handle and the other lists by their count. The
                // urgency has no text pointer and never ticks its box here.
                const bool gefuellt = f.art == IptcDialogArt::liste
                                          ? (f.liste == &Iptcrec::Contacts ? r->Contacts != nullptr : r->*f.anzahl > 0)
                                          : f.text && r->*f.text != nullptr;
                // Boxes are only ever added; a field missing from the template keeps the tick it
                // had.
                if (gefuellt) p.Ipctarray[f.flag] = 1;
            }
        }
    Iptcseitezeigen(z);
    if (schliessen != noErr) Systemalrtausfuehren(schliessen, Str255(datei.name), 0);
}

// The modal loop's filter: keys that switch pages, leave, or mark edits.
Boolean Iptcdialogfilter(DialogRef d, EventRecord* e, DialogItemIndex* item) {
    IptcDialogZustand* z = g_iptcdialog;
    // Keys for another dialog, and all events but key presses, go on to the normal handling.
    if (!z || d != z->dialog || e->what != keyDown) return false;
    const char c = char(e->message & charCodeMask);
    const bool befehl = (e->modifiers & cmdKey) != 0;
    // Backspace counts as an edit from then on, even if the final text equals the old one; the key
    // itself is still passed on.
    if (c == 8) {
        z->modifiziert = true;
        return false;
    }
    // The Enter key means OK, or, with Command and when a next step is offered, Next.
    if (c == 3) {
        *item = z->weiter && befehl ? kIptcDialogWeiter : kIptcDialogOk;
        return true;
    }
    if (c == 13) {
        // Return breaks the line in the focused field instead of leaving.
        const DialogItemIndex feld = GetDialogKeyboardFocusItem(d);
        TEHandle te = GetDialogTextEditHandle(d);
        // Without a focused edit field the key is left to the normal handling.
        if (feld <= 0 || !te) return false;
        TEKey(13, te);
        *item = feld;
        // Reporting the field as hit makes the modal loop come round and compare the page with the
        // record.
        return true;
    }
    if (c == 27 || (befehl && c == '.')) {
        *item = kIptcDialogAbbrechen;
        return true;
    }
    if (befehl && c >= '1' && c <= '6') {
        // '3' - '0' gives page 3. The key is reported as a hit on the page popup, and the loop
        // prefers `wechsel` to the popup's own value.
        z->wechsel = SInt16(c - '0');
        *item = kIptcDialogSeiten;
        return true;
    }
    return false;
}

void IptcDialogTextkopieren(Ptr& ziel, Ptr quelle) { pv::iptc::Textsetzen(ziel, pv::iptc::Text(quelle)); }

}  // namespace

// Splits at semicolons, trims blanks and drops empty parts: " Berlin ;; Spree" gives "Berlin" and
// "Spree". `gekuerzt` tells whether `grenze` shortened an element.
std::vector<std::string> Iptclisteteilen(const std::string& text, std::size_t grenze, bool ohnegrenze, bool& gekuerzt) {
    gekuerzt = false;
    std::vector<std::string> teile;
    std::size_t an = 0;
    while (an <= text.size()) {
        // Without a further semicolon `find` gives npos, which is brought down to the text's end.
        // `an` then becomes size + 1 and the loop stops.
        const std::size_t ende = std::min(text.find(';', an), text.size());
        std::string e = text.substr(an, ende - an);
        const std::size_t erstes = e.find_first_not_of(' ');
        e = erstes == std::string::npos ? std::string() : e.substr(erstes);
        // This cut applies even when the limit is switched off, and it does not set `gekuerzt`.
        if (e.size() > 255) e.resize(255);
        while (!e.empty() && e.back() == ' ') e.pop_back();
        // Measured after trimming, so blanks around an element do not count. The limit is in
        // bytes: with 32, an element of 40 bytes loses its last 8.
        if (!ohnegrenze && e.size() > grenze) {
            e.resize(grenze);
            gekuerzt = true;
        }
        if (!e.empty()) teile.push_back(e);
        an = ende + 1;
    }
    return teile;
}

// Copies texts and lists into new memory, so either record can be changed or freed without
// touching the other. The caller owns the result, which is nil when there is no source or no
// memory.
Handle Iptckopieren(Handle iptc) {
    Iptcrec* q = Iptcrecholen(iptc);
    if (!q) return nullptr;
    Handle neu = nullptr;
    if (!Initiptchdl(neu)) return nullptr;
    Iptcrec* z = Iptcrecholen(neu);
    for (Ptr Iptcrec::*f : kIptcDialogAlletexte)
        IptcDialogTextkopieren(z->*f, q->*f);
    z->Supplementalcategories =
        pv::iptc::Listekopieren(q->Supplementalcategories, q->Supplementalcategoryanzahl, z->Supplementalcategoryanzahl);
    z->Keywords = pv::iptc::Listekopieren(q->Keywords, q->Keywordanzahl, z->Keywordanzahl);
    z->Contacts = pv::iptc::Listekopieren(q->Contacts, q->Contactanzahl, z->Contactanzahl);
    z->Urgency = q->Urgency;
    z->Reserve = q->Reserve;
    z->Rating = q->Rating;
    z->Label = q->Label;
    return neu;
}

// Compares by content, not by handle. Texts, lists, urgency, rating and label count; `Reserve`
// does not.
bool Iptcgleich(Handle a, Handle b) {
    // Stands in for a missing record, so that nil equals a record with nothing filled in and an
    // urgency of -1.
    Iptcrec leer{};
    leer.Urgency = -1;
    const Iptcrec* x = Iptcrecholen(a);
    const Iptcrec* y = Iptcrecholen(b);
    if (!x) x = &leer;
    if (!y) y = &leer;
    for (Ptr Iptcrec::*f : kIptcDialogAlletexte)
        if (pv::iptc::Text(x->*f) != pv::iptc::Text(y->*f)) return false;
    // Lists are compared element by element in their order, so the same keywords in another order
    // count as a change.
    auto liste = [](const Iptcrec* r, Handle Iptcrec::*l, SInt32 Iptcrec::*n) {
        std::vector<std::string> v;
        for (SInt32 i = 0; i < r->*n; ++i) v.push_back(pv::iptc::Listitem(r->*l, r->*n, i));
        return v;
    };
    return liste(x, &Iptcrec::Keywords, &Iptcrec::Keywordanzahl) == liste(y, &Iptcrec::Keywords, &Iptcrec::Keywordanzahl) &&
           liste(x, &Iptcrec::Contacts, &Iptcrec::Contactanzahl) == liste(y, &Iptcrec::Contacts, &Iptcrec::Contactanzahl) &&
           liste(x, &Iptcrec::Supplementalcategories, &Iptcrec::Supplementalcategoryanzahl) ==
               liste(y, &Iptcrec::Supplementalcategories, &Iptcrec::Supplementalcategoryanzahl) &&
           x->Urgency == y->Urgency && x->Rating == y->Rating && x->Label == y->Label;
}

bool Iptcfileinfo(Handle& iptc, bool mehrere, bool zurueckmoeglich, bool weitermoeglich, SInt32& schritt,
                  bool& geaendert, bool optionenzeigen) {
    WindowRef palette = G_keywordwindowrec.Keywordfenster;
    const bool palettezeigen = palette && IsValidWindowPtr(palette) && IsWindowVisible(palette);
    if (palettezeigen) Prvfensterhide(palette);
    // Each exit passes through here, so that a keyword palette hidden at the start comes back. It
    // is shown only if it is still the same valid window.
    auto ende = [&](bool ergebnis) {
        if (palettezeigen && G_keywordwindowrec.Keywordfenster == palette && IsValidWindowPtr(palette))
            Prvfenstershow(palette);
        return ergebnis;
    };
    schritt = 0;
    geaendert = false;
    if (!G_origingParameterPtr || !G_dialogposptr) return ende(false);
    // A missing record is created for the caller, who keeps it even after Cancel.
    if (!iptc && !Initiptchdl(iptc)) return ende(false);
    IptcDialogZustand z;
    // All editing happens on this copy; the caller's record stays as it was until OK.
    z.satz = Iptckopieren(iptc);
    if (!z.satz) {
        Systemalrtausfuehren(memFullErr, Str255(), 0);
        return ende(false);
    }
    Parameterrec& p = IptcDialogP();
    SInt32 flaggen[25];
    // Page saves write the checkbox flags into the settings while the dialog runs; this copy
    // brings them back on Cancel.
    std::memcpy(flaggen, p.Ipctarray, sizeof flaggen);
    const bool schritte = zurueckmoeglich || weitermoeglich;
    z.einzeln = !mehrere;
    z.mehrere = mehrere;
    z.weiter = weitermoeglich;
    // The dialog with steps has Next and Back as items 8 and 9, which moves the font popup to 10.
    z.schriftitem = schritte ? 10 : 8;
    SInt32& position = G_dialogposptr->pos[kIptcDialogSlot];
    z.dialog = Modalzeichnennoshow(schritte ? kIptcDialogSchritte : kIptcDialogEinfach, position);
    if (!z.dialog) {
        Iptchdlfreigeben(z.satz);
        return ende(false);
    }
    DialogRef d = z.dialog;
    if (schritte) {
        Controlflagsetzen(d, kIptcDialogWeiter, weitermoeglich);
        Controlflagsetzen(d, kIptcDialogZurueck, zurueckmoeglich);
    }
    Popupschriftsetzen(d, SInt16(p.Iptceditfont), z.schriftitem);
    if (!optionenzeigen) {
        HideDialogItem(d, kIptcDialogOhnexmp);
        HideDialogItem(d, kIptcDialogOhneexif);
    }
    Controlstatussetzen(d, kIptcDialogOhnexmp, p.Iptcremovexmp != 0);
    Controlstatussetzen(d, kIptcDialogOhneexif, p.Iptcremoveexif != 0);
    // Must be counted before the first page is appended; every page item number is built on it.
    z.basis = SInt16(CountDITL(d));
    // The stored page picks a 'DITL' and indexes the checkbox lists, so a value outside 1 to 6
    // falls back to 1.
    if (p.Iptccurrenttab < 1 || p.Iptccurrenttab > 6) p.Iptccurrenttab = 1;
    z.seite = SInt16(p.Iptccurrenttab);
    Popcontrolwertsetzen(d, kIptcDialogSeiten, z.seite);
    // Set before the first page is shown, because `IptcDialogPage` and `IptcDialogSatz` already
    // read it.
    g_iptcdialog = &z;
    Iptcseitezeigen(z);
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    for (;;) {
        Modalwartenauftastewithidleandcallback(d, item, &Iptcdialogfilter, true, true);
        // Done before any hit is handled, since several branches save the page and would wipe out
        // the difference.
        Checkforchanges(z);
        if (item == kIptcDialogOk || item == kIptcDialogAbbrechen) break;
        if (schritte && (item == kIptcDialogWeiter || item == kIptcDialogZurueck)) {
            // Next and Back leave like OK, so the edits are taken over, and tell the caller which
            // way to go.
            schritt = item == kIptcDialogWeiter ? 1 : -1;
            break;
        }
        if (item == kIptcDialogSeiten) {
            // A page asked for by key wins over the popup, which still shows the old page, and is
            // used up at once.
            const SInt16 neu = z.wechsel ? z.wechsel : Popupcontrolwertholen(d, kIptcDialogSeiten);
            z.wechsel = 0;
            IptcDialogSeitewechseln(z, neu);
        } else if (item == kIptcDialogSichern) {
            Iptcvorlagesichern(z);
        } else if (item == kIptcDialogLaden) {
            Iptcvorlageladen(z);
            // Loading a template always counts as a change, even if it holds the same values.
            z.modifiziert = z.geaendert = true;
        } else if (item == kIptcDialogOhnexmp || item == kIptcDialogOhneexif) {
            Checkbox(d, item);
        } else if (item == z.schriftitem) {
            p.Iptceditfont = Popupzeichensatzholen(d, z.schriftitem);
            // Saving and showing the page again puts its fields into the new font without losing
            // what was typed.
            Iptcseitesichern(z);
            Iptcseitezeigen(z);
        } else if (item > z.basis) {
            Iptcseitenklick(z, item);
        }
    }
    const bool ok = item != kIptcDialogAbbrechen;
    if (ok) {
        p.Iptcremovexmp = Controlstatusholen(d, kIptcDialogOhnexmp) ? 1 : 0;
        p.Iptcremoveexif = Controlstatusholen(d, kIptcDialogOhneexif) ? 1 : 0;
        // The last page has not been read yet, so this has to come before the comparison.
        Iptcseitesichern(z);
        // The edits become the caller's record; urgency and date count too.
        geaendert = z.modifiziert || !Iptcgleich(z.satz, iptc);
        // The caller gets the working copy, and `z.satz` now holds the old record, which is freed
        // below. On Cancel there is no swap, and the same call frees the copy.
        std::swap(iptc, z.satz);
    } else {
        // Only the checkbox flags are put back; the last page and the chosen font stay in the
        // settings.
        std::memcpy(p.Ipctarray, flaggen, sizeof flaggen);
    }
    // Cleared because `z` goes out of scope when the function returns.
    g_iptcdialog = nullptr;
    g_iptcgezeigt.clear();
    ModalLoeschen(d, position);
    Iptchdlfreigeben(z.satz);
    return ende(ok);
}
