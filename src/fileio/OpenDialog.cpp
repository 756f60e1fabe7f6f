/*
 * Runs the system's open dialog with an added control area, an item filter and a drawn preview,
 * and puts the questions that follow for unknown formats and plug-ins. Dateizumladenauswaehlen
 * keeps the dialog's shared data on its stack and passes it to the event callback, which adds the
 * controls at the start and routes clicks. Clicks write straight into the program's settings,
 * which the filter and the preview then read, so such changes outlast a cancelled dialog. The
 * first chosen file is returned and the others are queued. The raw-import question passes its
 * buffer to its drawing routine through two globals that are set just while its dialog is up.
 */
#include "fileio/OpenDialog.h"

#include <algorithm>
#include <ctime>
#include <string>
#include <sys/stat.h>

#include "fileio/FileDialogState.h"
#include "fileio/FileIO.h"
#include "fileio/FolderLists.h"
#include "fileio/FormatDecision.h"
#include "fileio/PreviewsAndIcons.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/InputQueue.h"
#include "foundation/MenuBarModes.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Strings.h"
#include "foundation/UpperServices.h"
#include "foundation/Utilities.h"
#include "platform/files/Folders.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/text/TextUtils.h"
#include "prefs/PreferencesDialog.h"
#include "foundation/InternalFonts.h"
#include "foundation/UpperCalls.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Navigation.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SupportFolders.h"
#include "records/OpenFormatPopup.h"
#include "records/Globals.h"
#include "records/SlideshowSettings.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

constexpr SInt16 kBereichdatei = 3000;     // item list of the open dialog's own area
constexpr SInt16 kBereichdiashow = 3001;   // of the file-or-folder variant
constexpr SInt16 kBereichbreite = 480;
constexpr SInt16 kBereichhoehedatei = 70;
constexpr SInt16 kBereichhoehediashow = 105;
constexpr SInt16 kProgrammname = 20;       // program strings of the window title
constexpr SInt16 kOeffnentitel = 37;
constexpr SInt16 kKeinevorschauMessage = 464;  // item 256 of the list is the filters' message
constexpr SInt16 kKeineiconsMessage = 1932;  // "Icons cannot be made for the selected files."
constexpr SInt16 kWinmailMessage = 249;
constexpr SInt16 kNichtoeffnenbarMessage = 30;  // "The file # cannot be opened as an image."
constexpr SInt16 kRohdialog = 460;
constexpr SInt16 kRohdialogposition = 133;
constexpr SInt16 kPluginalert = 544;
constexpr SInt16 kPluginordner = 4;
constexpr SInt16 kDiashowvoreinstellungen = 15;
constexpr OSType kKeintyp = FourCC("    ");

// Items of the two own areas, counted from their first.
enum : SInt16 {
    kFormatpopup = 1,
    kIconknopf = 2,
    kVergroessern = 3,
    kUnsichtbare = 4,
};
// The three radio buttons are items 2 to 4, so the middle one has no name here. Item number less
// kDiaersteroption gives the slide show's Reihenfolge, 0 to 2.
enum : SInt16 {
    kDiaformatpopup = 1,
    kDiaersteroption = 2,
    kDialetzteoption = 4,
    kDiavoreinstellungen = 5,
    kDiazahl = 6,
    kDiaschalter = 7,
};

// The data the dialog's procedures share: the kind, the number of the own
// area's first item (as the dialog counts them; -1 until added) and the
// value the kind-2 number field edits.
struct Opendialogdaten {
    // 1 is the dialog for files, 2 the one for a file or a folder.
    SInt32 art = 1;
    SInt16 ersteritem = -1;
    SInt32 wert = 1;
    DialogRef dialog = nullptr;
    // Filled in after the dialog has been created and before it runs; the clicks need it to reach
    // the browser list.
    NavDialogRef nav = nullptr;
};

// G_origingParameterPtr must be set before the dialog is opened.
Parameterrec& P() { return *G_origingParameterPtr; }

// The first setting permits the display, the second is the user's choice. A stored choice has no
// effect while the permission is off.
bool Unsichtbarezeigen() { return P().Openallowdisplayofinvisible != 0 && P().Openshowinvisiblefiles != 0; }

// Turns an item of the own area into the dialog's number: with ersteritem 10, kIconknopf (2) is
// dialog item 12. Valid once Bereichda holds.
SInt16 Nr(const Opendialogdaten& d, SInt16 item) { return SInt16(d.ersteritem + item); }
bool Bereichda(const Opendialogdaten& d) { return d.dialog && d.ersteritem >= 0; }

// ---- Item filter

Boolean Eintragfilter(NavFilterItem* item, void* info, void*, NavFilterModes modus) {
    const auto* i = static_cast<const NavFileOrFolderInfo*>(info);
    if (!item || !i) return false;
    // Outside the browser list, visibility alone decides; the format and dot-name rules do not
    // apply there.
    if (modus != kNavFilteringBrowserList) return i->visible;
    const bool unsichtbare = Unsichtbarezeigen();
    if (!i->visible && !unsichtbare) return false;
    // A dot name is hidden like an invisible item (folders too: the system
    // hides ".config" as it hides ".profile").
    const bool alsspec = item->descriptorType == typeFSS;
    // Pascal strings keep their length at index 0, so index 1 is the first character; the length
    // test comes first because an empty name has none.
    if (alsspec && item->spec.name.length() > 0 && item->spec.name[1] == '.' && !unsichtbare) return false;
    // Folders pass whatever format is chosen, otherwise the user could not move through them to
    // the files.
    if (i->isFolder) return true;
    // Without an FSSpec there is no name to go by, so Dateinehmen gets an empty one along with the
    // file type.
    const Str255 name = alsspec ? Str255(item->spec.name) : Str255();
    return Dateinehmen(P().Openformatselection, i->fileInfo.finderInfo.fdType, name);
}

// ---- Preview

Boolean Vorschauprozedur(NavCBRecPtr parms, void*) {
    if (!parms) return false;
    // Nothing is loaded while the preview pane is closed. Returning false tells the dialog that no
    // preview was drawn here.
    Boolean zeigt = false;
    if (NavCustomControl(parms->context, kNavCtlIsPreviewShowing, &zeigt) != noErr || !zeigt) return false;
    const auto* item = static_cast<const NavFilterItem*>(parms->eventData.eventDataParms.param);
    if (!item || item->descriptorType != typeFSS) return false;
    return Vorschauzeichnen(item->spec, parms->previewRect);
}

short Schriftnummer(const char* name) {
    // GetFNum gives 0 for a font that is not installed, and 0 is the system font, so the text
    // still appears.
    short nummer = 0;
    GetFNum(Str255(name), &nummer);
    return nummer;
}

void Zentriertzeichnen(const Str255& text, const Rect& bereich, SInt16 grundlinie) {
    const SInt16 breite = StringWidth(text);
    // Half of what the text leaves free goes to each side: a text 60 wide in an area from 0 to 200
    // starts at 70. A text wider than the area starts left of it, as nothing is cut.
    MoveTo(SInt16((bereich.left + bereich.right - breite) / 2), grundlinie);
    DrawString(text);
}

// Modification time and date of a file as the system writes them.
Str255 Datumstext(const FSSpec& datei) {
    std::string pfad;
    struct stat st {};
    // A file that has no path or cannot be queried gives an empty text, and the preview then has
    // no date line.
    if (pv::files::SpecToPath(datei, pfad) != noErr || ::stat(pfad.c_str(), &st) != 0) return Str255();
    std::tm zeit{};
    localtime_r(&st.st_mtime, &zeit);
    char uhr[32], tag[32];
    std::strftime(uhr, sizeof uhr, "%H:%M", &zeit);
    std::strftime(tag, sizeof tag, "%x", &zeit);
    return Str255(std::string(uhr) + Listentrennzeichen() + " " + tag);
}

// Reads a small version of the file and draws it centred into `bereich`,
// scaled down to fit (and up when "browser enlarge preview" is set).
bool Bildvorschau(const FSSpec& datei, const Rect& bereich) {
    const SInt32 breite = bereich.right - bereich.left, hoehe = bereich.bottom - bereich.top;
    if (breite < 4 || hoehe < 4) return false;
    Bildrec* bild = nullptr;
    const bool ok = Bildladen(1, bild, true, datei, false, 4, false, true, breite, hoehe, false, nullptr, nullptr);
    bool gezeichnet = false;
    if (ok && bild && bild->Bildgworld && bild->Bildbreite > 0 && bild->Bildhoehe > 0) {
        // The smaller ratio keeps the whole image inside: 200 by 150 in an area of 100 by 100
        // gives 0.5, so 100 by 75, placed 12 below the top. The lower limit of 1 keeps very flat
        // images visible: 4000 by 10 would otherwise come out 0 high.
        double faktor = std::min(double(breite) / bild->Bildbreite, double(hoehe) / bild->Bildhoehe);
        if (faktor > 1.0 && P().Browserenlargepreview == 0) faktor = 1.0;
        const SInt16 b = SInt16(std::max(1.0, bild->Bildbreite * faktor));
        const SInt16 h = SInt16(std::max(1.0, bild->Bildhoehe * faktor));
        Rect ziel{SInt16(bereich.top + (hoehe - h) / 2), SInt16(bereich.left + (breite - b) / 2), 0, 0};
        ziel.bottom = SInt16(ziel.top + h);
        ziel.right = SInt16(ziel.left + b);
        GrafPtr port = nullptr;
        GetPort(&port);
        PixMapHandle pixel = GetGWorldPixMap(bild->Bildgworld);
        // Pixels that cannot be locked are not drawn. The result is then false, and
        // Vorschauzeichnen writes its message instead.
        if (pixel && LockPixels(pixel)) {
            Rect quelle;
            GetPortBounds(bild->Bildgworld, &quelle);
            // CopyBits tints the copy with the port's colours unless the foreground is black and
            // the background white.
            const RGBColor schwarz{0, 0, 0}, weiss{0xFFFF, 0xFFFF, 0xFFFF};
            RGBForeColor(&schwarz);
            RGBBackColor(&weiss);
            CopyBits(GetPortBitMapForCopyBits(bild->Bildgworld), GetPortBitMapForCopyBits(port), &quelle, &ziel,
                     srcCopy, nullptr);
            UnlockPixels(pixel);
            gezeichnet = true;
        }
    }
    // Done whether or not loading succeeded, since a failed load may still have left a record
    // behind.
    if (bild) Fensterinhaltloeschen(bild);
    return gezeichnet;
}

// ---- The own area

void Bereichanlegen(Opendialogdaten& d, NavCBRecPtr parms) {
    d.dialog = GetDialogFromWindow(parms->window);
    // The area's format popup is menu 2000, which a command-line start leaves unbuilt.
    if (d.art != 2) pv::services::Formatpopupsbereitstellen();
    // The item list has to be added before the dialog can say where its items start. If either
    // call fails, ersteritem stays -1 and Bereichda keeps all other routines away from controls
    // that are not there.
    Handle liste = GetResource(FourCC("DITL"), d.art == 2 ? kBereichdiashow : kBereichdatei);
    DialogItemIndex erster = -1;
    if (d.dialog && liste && NavCustomControl(parms->context, kNavCtlAddControlList, liste) == noErr &&
        NavCustomControl(parms->context, kNavCtlGetFirstControlID, &erster) == noErr)
        d.ersteritem = erster;
    if (!Bereichda(d)) return;
    if (d.art == 2) {
        // The order and the subfolder flag are the slide show's own settings,
        // which the show then reads.
        const Slideshowsettingsrec& s = *G_slideshowsettingsptr;
        // The stored order is limited to 0 to 2 so that it always names a radio button. An order
        // of 5 would otherwise lead to item 7, which is the subfolder switch.
        Radiobuttons(d.dialog, Nr(d, kDiaersteroption), Nr(d, kDialetzteoption),
                     Nr(d, SInt16(kDiaersteroption + std::clamp<SInt32>(s.Reihenfolge, 0, 2))));
        Integersetzen(d.dialog, Nr(d, kDiazahl), d.wert);
        Controlstatussetzen(d.dialog, Nr(d, kDiaschalter), s.Unterordner != 0);
        Popcontrolwertsetzen(d.dialog, Nr(d, kDiaformatpopup), P().Openformatselection);
        return;
    }
    Controlstatussetzen(d.dialog, Nr(d, kVergroessern), P().Browserenlargepreview != 0);
    if (P().Openallowdisplayofinvisible != 0) {
        Controlstatussetzen(d.dialog, Nr(d, kUnsichtbare), P().Openshowinvisiblefiles != 0);
    } else if (ControlRef c = DialogControlHandleHolen(d.dialog, Nr(d, kUnsichtbare))) {
        HideControl(c);
    }
    Popcontrolwertsetzen(d.dialog, Nr(d, kFormatpopup), P().Openformatselection);
}

void Listeneuzeichnen(Opendialogdaten& d) { NavCustomControl(d.nav, kNavCtlBrowserRedraw, nullptr); }

// Returns the state read back from the control after the change, so the stored setting and the
// display agree.
SInt32 Umschalten(Opendialogdaten& d, SInt16 item) {
    Checkbox(d.dialog, Nr(d, item));
    return Controlstatusintholen(d.dialog, Nr(d, item));
}

// The create-icon button: every selected file gets its icon.
void Iconserzeugen(Opendialogdaten& d) {
    NavReplyRecord auswahl;
    if (NavCustomControl(d.nav, kNavCtlGetSelection, &auswahl) != noErr) return;
    SInt32 erledigt = 0, dateien = 0;
    for (const NavReplyItem& item : auswahl.selection) {
        // Selected entries without an FSSpec are passed over and do not count as files, so a
        // selection of nothing else brings no message.
        if (!item.hasSpec) continue;
        ++dateien;
        if (Bildiconerzeugen(item.spec, false)) ++erledigt;
    }
    NavDisposeReply(&auswahl);
    // One icon made is enough to redraw the list and stay silent about the rest. The message
    // appears when files were selected and none got an icon.
    if (erledigt > 0) Listeneuzeichnen(d);
    else if (dateien > 0) ALRTOK(kKeineiconsMessage, Str255(), Str255(), 0);
}

void Mausklick(Opendialogdaten& d, const EventRecord& ev) {
    if (!Bereichda(d)) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    // Mouse events carry screen coordinates, and GlobalToLocal converts for the current port. The
    // dialog's port is therefore set for the conversion and the former one put back at once.
    SetPortDialogPort(d.dialog);
    Point wo = ev.where;
    GlobalToLocal(&wo);
    SetPort(alt);
    // FindDialogItem counts from 0, hence the 1; the rest undoes Nr. With ersteritem 10, a find of
    // 11 is item 2. A click outside the own area gives 0 or less and matches no case.
    const SInt16 item = SInt16(FindDialogItem(d.dialog, wo) + 1 - d.ersteritem);
    Parameterrec& p = P();
    if (d.art == 2) {
        switch (item) {
            case kDiaformatpopup:
                p.Openformatselection = Popupcontrolwertholen(d.dialog, Nr(d, kDiaformatpopup));
                Listeneuzeichnen(d);
                break;
            case kDiavoreinstellungen: Voreinstellungen(kDiashowvoreinstellungen, 1); break;
            case kDiaschalter: G_slideshowsettingsptr->Unterordner = Umschalten(d, kDiaschalter) != 0 ? 1 : 0; break;
            case kDiazahl: d.wert = Integerholen(d.dialog, Nr(d, kDiazahl)); break;
            default:
                // Takes all three radio buttons, including the one without a constant.
                if (item >= kDiaersteroption && item <= kDialetzteoption) {
                    Radiobuttons(d.dialog, Nr(d, kDiaersteroption), Nr(d, kDialetzteoption), Nr(d, item));
                    G_slideshowsettingsptr->Reihenfolge = item - kDiaersteroption;
                }
                break;
        }
        return;
    }
    switch (item) {
        case kFormatpopup:
            p.Openformatselection = Popupcontrolwertholen(d.dialog, Nr(d, kFormatpopup));
            Listeneuzeichnen(d);
            break;
        case kVergroessern:
            p.Browserenlargepreview = Umschalten(d, kVergroessern);
            Listeneuzeichnen(d);
            break;
        case kUnsichtbare:
            if (p.Openallowdisplayofinvisible == 0) break;
            p.Openshowinvisiblefiles = Umschalten(d, kUnsichtbare);
            Listeneuzeichnen(d);
            break;
        case kIconknopf: Iconserzeugen(d); break;
        default: break;
    }
}

void Dialogereignis(NavEventCallbackMessage nachricht, NavCBRecPtr parms, void* ud) {
    auto* d = static_cast<Opendialogdaten*>(ud);
    if (!d || !parms) return;
    switch (nachricht) {
        case kNavCBCustomize:
            // A size is filled in while the rectangle has no width. One that already has a width
            // is left alone, so the dialog's further calls do not change the size again.
            if (parms->customRect.right - parms->customRect.left <= 0) {
                parms->customRect.right = SInt16(parms->customRect.left + kBereichbreite);
                parms->customRect.bottom =
                    SInt16(parms->customRect.top + (d->art == 2 ? kBereichhoehediashow : kBereichhoehedatei));
            }
            break;
        case kNavCBStart: Bereichanlegen(*d, parms); break;
        case kNavCBEvent: {
            EventRecord* ev = parms->eventData.eventDataParms.event;
            if (!ev) break;
            // While the dialog runs, the program's other windows get their update events through
            // this callback; the event's message is the window concerned. Without a registered
            // routine the event is dropped.
            if (auto f = pv::services::Shell().UpdateEventAusfuehren; f && ev->what == updateEvt)
                f(reinterpret_cast<WindowRef>(ev->message));
            else if (ev->what == mouseDown) Mausklick(*d, *ev);
            break;
        }
        case kNavCBAccept:
        case kNavCBTerminate:
            // Typing changes the number without a click, so the field is read once more while its
            // controls still exist.
            if (d->art == 2 && Bereichda(*d)) d->wert = Integerholen(d->dialog, Nr(*d, kDiazahl));
            break;
        default: break;
    }
}

// The chosen item as an FSSpec.
bool Alsspec(const NavReplyItem& item, FSSpec& spec) {
    // An FSSpec is used as it is and a file reference is converted. With neither, or when the
    // conversion fails, the caller skips the item.
    if (item.hasSpec) {
        spec = item.spec;
        return true;
    }
    if (item.hasRef) return FSGetCatalogInfo(&item.ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr) == noErr;
    return false;
}

Str255 Fenstertitel() {
    Str255 programm, titel;
    Stringholen(kProgrammname, programm);
    Stringholen(kOeffnentitel, titel);
    return Str255(programm.str() + ": " + titel.str());
}

// ---- The raw-import question's dump

Ptr g_dumpdaten = nullptr;
SInt32 g_dumplaenge = 0;

constexpr SInt16 kDumpzeilen = 20;
constexpr SInt16 kDumpspalten = 16;

}  // namespace

// ---------------------------------------------------------------------------

namespace pv::opendialog {

// The text band always takes the lowest 36. An area from 0 to 300 splits into image 0 to 240,
// caption 240 to 264 and text 264 to 300. At a height of 260 or less the caption stays an empty
// rectangle, which Vorschauzeichnen recognises by its missing width.
Vorschaubereiche Vorschauaufteilen(const Rect& bereich) {
    Vorschaubereiche v{bereich, bereich, Rect{0, 0, 0, 0}};
    constexpr SInt16 kText = 36, kBeschriftung = 24;
    if (bereich.bottom - bereich.top > 260) {
        v.bild.bottom = SInt16(bereich.bottom - kText - kBeschriftung);
        v.text.top = SInt16(bereich.bottom - kText);
        v.beschriftung = Rect{SInt16(v.text.top - kBeschriftung), bereich.left, v.text.top, bereich.right};
    } else {
        v.bild.bottom = SInt16(bereich.bottom - kText);
        v.text.top = SInt16(bereich.bottom - kText);
    }
    return v;
}

// Each column is 18 wide, with a further 10 after every fourth: column 5 lies at 90 + 10 = 100
// from the left edge, column 15 at 270 + 30 = 300.
SInt16 Hexspaltelinks(SInt16 links, SInt16 spalte) { return SInt16(links + 18 * spalte + 10 * (spalte / 4)); }

}  // namespace pv::opendialog

bool Formatnamenholen(OSType dateityp, Str255& name) {
    name.clear();
    const std::string typ{char(dateityp >> 24), char(dateityp >> 16), char(dateityp >> 8), char(dateityp)};
    // The whole list is walked: its empty entries are the popup's separators.
    SInt16 anzahl = 0;
    // A string list resource starts with its number of entries as two bytes, high byte first. A
    // missing or shorter resource leaves the number at 0, so no name is found.
    if (Handle liste = GetResource(FourCC("STR#"), kFormatListID); liste && GetHandleSize(liste) >= 2)
        anzahl = SInt16((UInt8((*liste)[0]) << 8) | UInt8((*liste)[1]));
    for (SInt16 n = 3; n <= anzahl; ++n) {
        Str255 eintrag;
        PVGetIndString(eintrag, kFormatListID, n);
        const std::string_view text = eintrag.view();
        if (text.size() < 5) continue;
        const std::string_view kopf = text.substr(0, 4);
        // An entry is a four-character type, one separating character and the name up to a
        // semicolon: "ABCD-Name;rest" gives "Name" for type ABCD. Types containing a question mark
        // match nothing, and files of type JFIF use the JPEG entry.
        const bool gleich = kopf == typ && kopf.find('?') == std::string_view::npos;
        const bool jpeg = text.substr(0, 4) == "JPEG" && typ == "JFIF";
        if (!gleich && !jpeg) continue;
        std::string_view rest = text.substr(5);
        rest = rest.substr(0, rest.find(';'));
        name = Str255(rest);
        return true;
    }
    return false;
}

bool Vorschauzeichnen(const FSSpec& datei, const Rect& bereich) {
    const pv::opendialog::Vorschaubereiche v = pv::opendialog::Vorschauaufteilen(bereich);
    // All parts are erased before the file is examined, so a folder or an unreadable file leaves
    // no trace of the previous preview.
    if (v.beschriftung.right > v.beschriftung.left) EraseRect(&v.beschriftung);
    EraseRect(&v.bild);
    EraseRect(&v.text);
    FSRef ref;
    FSCatalogInfo info;
    if (FSpMakeFSRef(&datei, &ref) != noErr ||
        FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags | kFSCatInfoDataSizes | kFSCatInfoRsrcSizes | kFSCatInfoFinderInfo,
                         &info, nullptr, nullptr, nullptr) != noErr ||
        (info.nodeFlags & kFSNodeIsDirectoryMask))
        return false;
    const RGBColor schwarz{0, 0, 0};
    RGBForeColor(&schwarz);
    TextFont(Schriftnummer("Geneva"));
    TextSize(9);
    const FileInfo fi = GetCatalogFileInfo(info);
    Str255 text;
    // The three lines have fixed baselines at 8, 18 and 28 within the 36 of the text band. An
    // unknown type leaves the first line blank without moving the others.
    if (Formatnamenholen(fi.fileType, text)) Zentriertzeichnen(text, v.text, SInt16(v.text.top + 8));
    // Both forks count towards the size. Bytesinstring takes a signed 32-bit number, so a file of
    // 3 GB is shown as 2,147,483,647 bytes instead of turning negative.
    const UInt64 groesse = info.dataLogicalSize + info.rsrcLogicalSize;
    Bytesinstring(SInt32(std::min<UInt64>(groesse, 0x7FFFFFFF)), text, true);
    Zentriertzeichnen(text, v.text, SInt16(v.text.top + 18));
    Zentriertzeichnen(Datumstext(datei), v.text, SInt16(v.text.top + 28));
    TextFont(0);
    TextSize(12);
    // A file that gives no image gets a message in the image's place. The result is still true, as
    // the preview has been drawn.
    if (!Bildvorschau(datei, v.bild)) {
        Str255 meldung;
        PVGetIndString(meldung, 400, kKeinevorschauMessage);
        TextFont(Schriftnummer("Geneva"));
        TextSize(9);
        Zentriertzeichnen(meldung, v.bild, SInt16((v.bild.top + v.bild.bottom) / 2));
        TextFont(0);
        TextSize(12);
    }
    return true;
}

void Dateizumladenauswaehlen(Dateiauswahlrec& datei, SInt16 art, SInt32& wert, Str63& name) {
    // 1. One more modal dialog; the palettes hidden.
    const pv::fileio::FileDialogState zustand;

    // 2. and 3. Nothing chosen yet; the options.
    name.clear();
    // Stays 1 for the file dialog; for kind 2 the number field's value replaces it, even when the
    // dialog is cancelled.
    wert = 1;
    datei.datei.name.clear();
    datei.gewaehlt = false;
    Opendialogdaten daten;
    daten.art = art == 2 ? 2 : 1;
    NavDialogCreationOptions optionen;
    NavGetDefaultDialogCreationOptions(&optionen);
    // The option merely lets the dialog offer invisible items; Eintragfilter still decides whether
    // they are shown.
    if (P().Openallowdisplayofinvisible != 0) optionen.optionFlags |= kNavAllowInvisibleFiles;
    // Kind 2 has a single answer, so nothing goes to the queue from there.
    if (daten.art == 2) optionen.optionFlags &= ~NavDialogOptionFlags(kNavAllowMultipleFiles);
    const Str255 titel = Fenstertitel();
    optionen.windowTitle = CFStringCreateWithPascalString(nullptr, titel, kCFStringEncodingMacRoman);

    // 4. and 5. The dialog runs.
    NavDialogRef dialog = nullptr;
    // The callbacks keep the address of `daten`, which therefore has to outlive the dialog. It
    // does, as NavDialogDispose is called before this function returns.
    const OSStatus fehler =
        daten.art == 2
            ? NavCreateChooseObjectDialog(&optionen, Dialogereignis, Vorschauprozedur, Eintragfilter, &daten, &dialog)
            : NavCreateGetFileDialog(&optionen, nullptr, Dialogereignis, Vorschauprozedur, Eintragfilter, &daten,
                                     &dialog);
    if (optionen.windowTitle) CFRelease(optionen.windowTitle);
    if (fehler == noErr) {
        daten.nav = dialog;
        G_filerequesteroffen = true;
        const OSStatus lauf = NavDialogRun(dialog);
        G_filerequesteroffen = false;
        if (daten.art == 2) wert = daten.wert;

        // 7. The first item is the answer; the others wait in the queue.
        NavReplyRecord antwort;
        if (lauf == noErr && NavDialogGetUserAction(dialog) != kNavUserActionCancel &&
            NavDialogGetReply(dialog, &antwort) == noErr) {
            long anzahl = 0;
            NavReplyCountItems(&antwort, &anzahl);
            for (long i = 0; antwort.validRecord && i < anzahl; ++i) {
                FSSpec spec;
                // An item that cannot be converted is passed over, so the answer is the first
                // usable item and not necessarily the first selected one.
                if (!Alsspec(antwort.selection[size_t(i)], spec)) continue;
                if (!datei.gewaehlt) {
                    datei.datei = spec;
                    name = Str63(spec.name);
                    datei.gewaehlt = true;
                } else {
                    Inlisteergaenzen(spec, 1, kKeintyp);
                }
            }
            NavDisposeReply(&antwort);
        }
        NavDialogDispose(dialog);
    }
    // 8. Everything back as it was: when `zustand` ends.
}

// ---------------------------------------------------------------------------
// The raw-import question

void Hexdumpzeichnen(DialogRef dialog, DialogItemIndex item) {
    Rect r;
    GetDialogItem(dialog, item, nullptr, nullptr, &r);
    FrameRect(&r);
    InsetRect(&r, 1, 1);
    EraseRect(&r);
    const RGBColor schwarz{0, 0, 0};
    RGBForeColor(&schwarz);
    TextFont(Schriftnummer("Courier"));
    TextSize(12);
    // At most 20 rows of 16 bytes are shown, that is the first 320 bytes of the file.
    for (SInt16 zeile = 0; zeile < kDumpzeilen; ++zeile) {
        for (SInt16 spalte = 0; spalte < kDumpspalten; ++spalte) {
            const SInt32 i = zeile * kDumpspalten + spalte;
            // Leaves the current row only; the rows after it stop at their first column in the
            // same way.
            if (!g_dumpdaten || i >= g_dumplaenge) break;
            const UInt8 byte = UInt8(g_dumpdaten[i]);
            const SInt16 grundlinie = SInt16(r.top + 16 * zeile + 11);
            Str255 hex;
            Numtohex2(byte, hex);
            MoveTo(pv::opendialog::Hexspaltelinks(r.left, spalte), grundlinie);
            DrawString(hex);
            // The characters stand 8 apart in a block of their own at the right edge, the
            // sixteenth starting 10 before it.
            MoveTo(SInt16(r.right - 130 + 8 * spalte), grundlinie);
            DrawText(reinterpret_cast<const char*>(&byte), 0, 1);
        }
    }
    Systemfontsetzen();
}

Boolean Unbekanntesformat(const Str255& dateiname, Ptr puffer, SInt32 laenge) {
    static const Str255 kUnbekannt("Unknown file format");
    // In the three modes that follow, the failure goes into that mode's own globals and no dialog
    // appears. Their order matters: a running script gets the result even if another mode is
    // active too.
    if (G_scriptaktiv) {
        G_ScriptResultStr = kUnbekannt;
        G_scriptfehler = -1;
        return false;
    }
    if (!G_messagenormal) {
        G_messagestr = kUnbekannt;
        return false;
    }
    if (G_evtflag) {
        G_evtcode = -1;
        G_evtmsgstr = kUnbekannt;
        return false;
    }
    if (EqualString(dateiname, Str255("winmail.dat"), false, false)) {
        ALRTOK(kWinmailMessage, Str255(), Str255(), 0);
        return false;
    }
    if (pv::ui::ModalAnswersAtOnce()) {
        // Nobody could answer the question: the file is reported as not
        // openable, naming it.
        ALRTOK(kNichtoeffnenbarMessage, dateiname, Str255(), 0);
        return false;
    }
    g_dumpdaten = puffer;
    // A negative length counts as no data, and the dump then stays empty.
    g_dumplaenge = std::max<SInt32>(laenge, 0);
    ParamText(dateiname, Str255(), Str255(), Str255());
    // A reference into the stored dialog positions, handed to both the opening and the closing
    // call.
    SInt32& position = G_dialogposptr->pos[kRohdialogposition];
    DialogRef dialog = ModalZeichnen(kRohdialog, position);
    if (!dialog) {
        g_dumpdaten = nullptr;
        g_dumplaenge = 0;
        return false;
    }
    UserItemUPP zeichner = Useritemsetzen(dialog, 4, Hexdumpzeichnen);
    SInt16 item = 0;
    do {
        // Items 1 and 5 end the question; hits on other items keep it open.
        Modalwartenauftastenormal(dialog, item);
    } while (item != 1 && item != 5);
    // The dialog goes first, as it may call the drawing routine for as long as it exists. Then the
    // routine is released, and last the globals let go of the caller's buffer.
    ModalLoeschen(dialog, position);
    Useritemfreigeben(zeichner);
    g_dumpdaten = nullptr;
    g_dumplaenge = 0;
    // True is returned for item 5 alone; all earlier exits return false.
    return item == 5;
}

// ---------------------------------------------------------------------------
// The plug-in installation offer

void Pluginuebernehmen(const Str255& dateiname, const FSSpec& datei) {
    // Any answer but 1 ends the offer. A missing folder or unreadable file information also ends
    // it before anything is copied, and the caller is not told.
    if (Alrtausfuehrenmitrueckgabe(kPluginalert, 0, dateiname, Str255()) != 1) return;
    FSSpec ordner;
    if (!Supportordnerda(kSupportUserDomain, ordner, kPluginordner, true)) return;
    FInfo info{};
    if (FSpGetFInfo(&datei, &info) != noErr) return;
    // The copy is requested with the file's own name, type and creator, which is why the Finder
    // information is read first.
    pv::services::Browserdokopieren(datei, ordner, Str255(datei.name), info.fdType, info.fdCreator, true);
}
