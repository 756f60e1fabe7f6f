// The Edit menu and its Copy, Paste and Clear submenus.
#include <string>

#include "batch/BatchLists.h"
#include "browser/BrowserSelection.h"
#include "browser/DeleteToTrash.h"
#include "browser/FileCommands.h"
#include "browser/InPlaceField.h"
#include "browser/BrowserMetadataPaste.h"
#include "effects/ColourEffects.h"
#include "effects/CropToSelection.h"
#include "effects/EffectCommands.h"
#include "effects/PixmapInformation.h"
#include "effects/Undo.h"
#include "formats/raster1/XFace.h"
#include "foundation/Alerts.h"
#include "metadata/Exif.h"
#include "metadata/FileMetadataReaders.h"
#include "records/BrowserRecords.h"
#include "records/ExifInfo.h"
#include "scripting/GpsDisplay.h"
#include "platform/ui/SysBeep.h"
#include "foundation/DialogItems.h"
#include "foundation/ModalDialogs.h"
#include "platform/ui/Controls.h"
#include "prefs/SettingsRecords.h"
#include <algorithm>
#include "shell/Clipboard.h"
#include "foundation/MenuBarModes.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Utilities.h"
#include "codecs/Iptc.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Menus.h"
#include "prefs/Parameterrec.h"
#include "prefs/PreferencesDialog.h"
#include "processing/AlphaChannel.h"
#include "processing/CopyAs.h"
#include "shell/ImageEditCommands.h"
#include "shell/ImageMenuCommands.h"
#include "shell/UnbuiltCommands.h"
#include "shell/MenuBar.h"
#include "shell/MenuDispatch.h"
#include "tools/ImageInfoPalette.h"
#include "records/Bildrec.h"
#include "prefs/SmallDialogs.h"
#include "slideshow/FilmFrames.h"
#include "windows/ClipboardWindow.h"
#include "windows/FileListWindow.h"
#include "windows/LayoutEditing.h"
#include "windows/ImageDrawing.h"
#include "windows/SelectionEnd.h"
#include "windows/SelectionMarquee.h"
#include "windows/WindowTitles.h"
#include "platform/text/TextEncoding.h"
#include "records/WindowRecords.h"
#include "tools/Selection.h"
#include "tools/WindowClick.h"

namespace {

constexpr SInt16 kEditMenu = 161;
constexpr SInt16 kCopyMenu = 167;
constexpr SInt16 kPasteMenu = 168;
constexpr SInt16 kAlignMenu = 1540;
// The HTML tag: the path before the file name is a long preference string;
// its settings dialog and the place it opens at.
constexpr SInt16 kHtmlpfadslot = 122;
constexpr SInt16 kHtmldialog = 407;
constexpr SInt16 kHtmldialogpos = 54;
constexpr SInt16 kNothingToCropMessage = 138;
constexpr SInt32 kEditMenuCommandsScrapAbsent = -102;

// Gives null unless an image window is in front, so the handlers below test this one pointer
// instead of asking for the window kind each time.
Bildrec* EditMenuCommandsBild(const Menuekontext& k) { return k.istbild ? k.bild : nullptr; }
// The pointer is followed without a test, so the parameter record must exist before a menu command
// gets here. The result is a reference: writing through it changes the live settings at once.
Parameterrec& P() { return *G_origingParameterPtr; }
// Only the "absent" status counts as missing, so a flavour that is there with length 0 still
// answers true.
bool Hat(OSType flavour) { return Prvgetscraplength(flavour) != kEditMenuCommandsScrapAbsent; }

// Fetches the clipboard again for its window, but only while that window is open; otherwise
// nothing is done.
void Clipboardfensterneu() {
    if (G_clipboardrec.Clipfenster) Clipboardfuerfensterholen(true);
}

// Shared by item 5 of the Edit menu and item 1 of the Copy submenu, so both act alike. The front
// window decides: a file list copies its contents, a browser text or files, an image its picture.
// With any other window the clipboard stays as it is.
void Copydispatch(Menuekontext& k) {
    if (k.istliste) {
        Listeinhaltkopieren();
    } else if (k.istbrowser) {
        // The text is copied only when a field is open and something in it is selected; with just
        // a caret in the field the selected files are copied instead. The field commands are
        // numbered 1 cut, 2 copy, 3 paste and 4 clear, as the handlers below use them.
        if (Browsertextfeldvorhanden(k.browser) && Browsertextfeldselektion(k.browser))
            Browsertextfeldbefehl(k.browser, 2);
        else
            Browserdateienkopieren(k.browser);
    } else if (Bildrec* bild = EditMenuCommandsBild(k)) {
        M_aktbildcopy(bild);
    }
}

// The name brings its own leading space: " WIDTH" with 640 appends WIDTH="640" set off from what
// stands before it.
void Zahlanhaengen(std::string& s, const char* name, SInt32 wert) {
    s += name;
    s += "=\"";
    s += std::to_string(wert);
    s += '"';
}

// <IMG SRC="prefix+name" WIDTH="w" HEIGHT="h" [ALIGN=..] [BORDER=..] [HSPACE=..] [VSPACE=..]>
void Htmltagkopieren(Bildrec* bild) {
    const Parameterrec& p = P();
    // The text is built as UTF-8: the file's whole name, in any script.
    std::string s = "<IMG SRC=\"";
    if (G_prefstrptr) s += G_prefstrptr->str[kHtmlpfadslot].str();  // kept as UTF-8 by its dialog
    s += Bildanzeigename(bild);
    s += '"';
    // With a selection the tag gives the size of the selection, otherwise that of the whole image.
    // A selection of 200 by 100 in an image of 800 by 600 gives WIDTH="200" HEIGHT="100".
    const bool markierung = pv::shell::Hatmarkierung(bild);
    Zahlanhaengen(s, " WIDTH", markierung ? PrvLongRectWidth(&bild->Markierungsrect) : bild->Bildbreite);
    Zahlanhaengen(s, " HEIGHT", markierung ? PrvLongRectHeight(&bild->Markierungsrect) : bild->Bildhoehe);
    // The setting is itself an item number in the alignment menu, and 3 to 11 are the usable ones.
    // Any other value, such as the 0 stored by the settings dialog, leaves ALIGN out.
    if (p.Copyhtmlalign >= 3 && p.Copyhtmlalign <= 11) {
        MenuRef ausrichtung = GetMenu(kAlignMenu);
        Str255 text;
        if (ausrichtung) GetMenuItemText(ausrichtung, MenuItemIndex(p.Copyhtmlalign), text);
        std::string t = text.str();
        // The cast to UInt8 matters: Mac Roman letters above 127 can be negative as plain char,
        // and toupper is undefined for those.
        for (char& c : t) c = char(std::toupper(UInt8(c)));
        // The menu text is Mac Roman while the tag is being built as UTF-8, so it is converted
        // before it is joined on.
        s += " ALIGN=\"" + pv::text::MacRomanToUtf8(t) + '"';
    }
    // The border has a switch of its own because 0 is a meaningful width here: switched on with
    // value 0 it writes BORDER="0". The two spacings have no switch, and 0 simply leaves them out.
    if (p.Copyhtmlborderactive == 1) Zahlanhaengen(s, " BORDER", p.Copyhtmlbordervalue);
    if (p.Copyhtmlhspace > 0) Zahlanhaengen(s, " HSPACE", p.Copyhtmlhspace);
    if (p.Copyhtmlvspace > 0) Zahlanhaengen(s, " VSPACE", p.Copyhtmlvspace);
    s += '>';
    // The 8-bit text in Mac Roman, a length-prefixed string's worth; the
    // Unicode text whole, for names that Mac Roman cannot hold.
    std::string roman = pv::text::Utf8ToMacRoman(s);
    // Mac Roman uses one byte for each character, so the cut cannot split one. A tag of 300
    // characters keeps its first 255 here and stays whole in the Unicode text.
    if (roman.size() > 255) roman.resize(255);
    const std::u16string unicode = pv::text::Utf8ToUtf16(s);
    // The clipboard is emptied once, before both flavours go in; clearing it again between them
    // would lose the first. Sizes are in bytes, hence the factor 2 for UTF-16: 100 units are 200
    // bytes.
    Prvzeroscrap();
    Prvputscrap(SInt32(unicode.size() * 2), FourCC("utxt"), unicode.data());
    Prvputscrap(SInt32(roman.size()), FourCC("TEXT"), roman.data());
}

// Copy items 9 to 11 with a browser in front: the IPTC record (with the XMP
// packet), the EXIF segment or the GPS position of the first selected file.
// A beep when it has none.
void Browsermetadatenkopieren(Browserrec* browser, SInt16 item) {
    SInt32 index = 0;
    Browserdateirec* e = Browsergetfirstselected(browser, index);
    if (!e) {
        SysBeep(1);
        return;
    }
    FSSpec datei{};
    datei.vRefNum = e->Volumenummer;
    datei.parID = e->Elternordnerid;
    datei.name = e->Dateiname;
    bool kopiert = false;
    if (item == 9) {
        FileMetadata m(datei);
        // Stays null both when the file has no IPTC record and when the block could not be made;
        // either way the copy ends in the beep.
        Handle block = m.iptc ? Iptcrecorderzeugen(m.iptc) : nullptr;
        if (block) {
            // Cleared only now that there is something to put in, so a failed copy leaves the
            // earlier clipboard contents alone.
            Prvzeroscrap();
            HLock(block);
            Prvputscrap(SInt32(GetHandleSize(block)), FourCC("ANPA"), *block);
            DisposeHandle(block);
            // The XMP packet only accompanies an IPTC record; a file with XMP alone is not copied
            // by this item. The packet belongs to the metadata object, so it is unlocked again and
            // not disposed, unlike the block made above.
            if (m.xmpPacket) {
                HLock(m.xmpPacket);
                Prvputscrap(SInt32(GetHandleSize(m.xmpPacket)), FourCC("XMP "), *m.xmpPacket);
                HUnlock(m.xmpPacket);
            }
            kopiert = true;
        }
    } else {
        Handle segment = nullptr;
        ReadEXIFSegmentHandle(datei, segment);
        if (segment) {
            const SInt32 laenge = SInt32(GetHandleSize(segment));
            HLock(segment);
            // Item 10 takes the segment as it is. Item 11 starts from false and has to find a
            // position in the parsed data first.
            bool passt = item == 10;
            // Parsing begins six bytes into the segment, so the length passed on is six less: a
            // segment of 1000 bytes is parsed over 994. One of six bytes or fewer has nothing left
            // to parse and counts as having no position.
            if (item == 11 && laenge > 6) {
                ExifInfo* exif = nullptr;
                ExifParseIFD(reinterpret_cast<const UInt8*>(*segment) + 6, laenge - 6, 0, 0, 0, exif);
                passt = exif && Gpspositionavailable(exif);
                if (exif) ExifDisposeInfo(exif);
            }
            if (passt) {
                Prvzeroscrap();
                // The whole segment is put on the clipboard in both cases; only the flavour
                // differs. The "GPS " data is therefore not reduced to the position.
                Prvputscrap(laenge, item == 10 ? FourCC("EXIF") : FourCC("GPS "), *segment);
                kopiert = true;
            }
            // Outside the test above, so that the segment is also released when it has no
            // position.
            DisposeHandle(segment);
        }
    }
    if (!kopiert) SysBeep(1);
}

// The settings of the HTML tag: OK stores the six values, Cancel nothing.
void Htmltageinstellungen() {
    // Both tables are needed, one for the place of the dialog and one for the path string. Without
    // either the command does nothing.
    if (!G_dialogposptr || !G_prefstrptr) return;
    Parameterrec& p = P();
    SInt32& position = G_dialogposptr->pos[kHtmldialogpos];
    DialogRef d = ModalZeichnen(kHtmldialog, position);
    if (!d) return;
    Itemtextutf8setzenausstring(d, 4, G_prefstrptr->str[kHtmlpfadslot]);
    ControlRef ausrichtung = DialogControlHandleHolen(d, 6);
    // A stored value outside 3 to 11 is shown as entry 1. It makes the round trip unchanged in
    // meaning: 0 is shown as 1, and OK turns that 1 back into 0.
    if (ausrichtung) SetControl32BitValue(ausrichtung, p.Copyhtmlalign >= 3 && p.Copyhtmlalign <= 11 ? p.Copyhtmlalign : 1);
    Controlstatussetzen(d, 7, p.Copyhtmlborderactive == 1);
    Integersetzen(d, 8, p.Copyhtmlbordervalue);
    Integersetzen(d, 10, p.Copyhtmlhspace);
    Integersetzen(d, 12, p.Copyhtmlvspace);
    Itemtextselektieren(d, 4);
    SInt16 item = 0;
    // Runs until OK (1) or Cancel (2). The check box does not switch itself, so a click on item 7
    // is carried out here.
    do {
        Modalwartenauftastenormal(d, item);
        if (item == 7) Checkbox(d, 7);
    } while (item != 1 && item != 2);
    // The values are read from the controls, so this has to come before the dialog is removed
    // below.
    if (item == 1) {
        Itemtextutf8holeninstring(d, 4, G_prefstrptr->str[kHtmlpfadslot]);
        const SInt32 wert = ausrichtung ? GetControl32BitValue(ausrichtung) : 1;
        p.Copyhtmlalign = wert >= 3 && wert <= 11 ? wert : 0;
        p.Copyhtmlborderactive = Controlstatusholen(d, 7) ? 1 : 0;
        // Negative entries are stored as 0: -5 becomes 0, which for the two spacings means that
        // the attribute is left out.
        p.Copyhtmlbordervalue = std::max<SInt32>(0, Integerholen(d, 8));
        p.Copyhtmlhspace = std::max<SInt32>(0, Integerholen(d, 10));
        p.Copyhtmlvspace = std::max<SInt32>(0, Integerholen(d, 12));
    }
    ModalLoeschen(d, position);
}

// The image window's counterpart of the browser's item 9. It copies the record held in memory
// rather than the one in the file, adds no XMP packet and gives no beep. Without a record the
// clipboard is left as it was.
void Iptckopieren(Bildrec* bild) {
    if (!bild->Iptcdaten) return;
    Handle block = Iptcrecorderzeugen(bild->Iptcdaten);
    if (!block) return;
    Prvzeroscrap();
    HLock(block);
    Prvputscrap(SInt32(GetHandleSize(block)), FourCC("ANPA"), *block);
    DisposeHandle(block);
}

void Iptceinsetzen(Bildrec* bild) {
    const SInt32 laenge = Prvgetscraplength(FourCC("ANPA"));
    // Covers both the negative status for an absent flavour and an empty one.
    if (laenge <= 0) return;
    Handle block = NewHandle(laenge);
    if (!block) return;
    // The image's present record is given up only after the clipboard data has arrived, so a
    // failed fetch leaves the image as it was.
    if (Prvgetscrap(&block, FourCC("ANPA")) > 0) {
        Exitiptchdl(bild->Iptcdaten);
        // Locked because the parser is handed a bare pointer into the block, which must not move
        // meanwhile. The size is asked of the handle again, since the fetch was given the handle's
        // address.
        HLock(block);
        Anpaauswerten(reinterpret_cast<const UInt8*>(*block), SInt32(GetHandleSize(block)), bild->Iptcdaten, 0,
                      Str255(bild->Dateispec.name), false, true, P().Savealwaysconfirmoverwrite);
    }
    DisposeHandle(block);
}

// Ends the selection and takes the clipboard's picture into the image at
// the place code, then redraws.
void Einsetzenan(Bildrec* bild, SInt32 x, SInt32 y, SInt32 platz) {
    Markierungloeschen(bild, false, true);
    Bildrec* neu = nullptr;
    Clipboardholen(neu, false, x, y, 0, platz, bild);
    Fensterinhaltzeichnen(bild, true);
}

// Paste At: asks where the picture's top left corner goes (dialog 187).
// The check box chooses between the place typed last and the place of the
// last copied selection; the answer is kept with the box and clamped into
// the image before the paste.
void Einsetzenanposition(Bildrec* bild) {
    constexpr SInt16 kDialog = 187, kPositionslot = 23, kOk = 1, kAbbrechen = 2, kXfeld = 5, kYfeld = 6, kEigene = 7;
    Parameterrec& p = P();
    SInt32& position = G_dialogposptr->pos[kPositionslot];
    DialogRef dialog = ModalZeichnen(kDialog, position);
    if (!dialog) return;
    // Fills both fields from the pair of settings that belongs to the check box. It runs at the
    // start and after each click on the box, so numbers typed before a click are replaced.
    auto laden = [&](bool eigene) {
        Integersetzen(dialog, kXfeld, eigene ? p.Editxinsertpos : p.Clipboardxinsert);
        Integersetzen(dialog, kYfeld, eigene ? p.Edityinsertpos : p.Clipboardyinsert);
        Itemtextselektieren(dialog, kXfeld);
    };
    Controlstatussetzen(dialog, kEigene, p.Editsuggestcopypos != 0);
    laden(p.Editsuggestcopypos != 0);
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(dialog, item);
        if (item == kEigene) {
            Checkbox(dialog, kEigene);
            laden(Controlstatusholen(dialog, kEigene));
        }
    } while (item != kOk && item != kAbbrechen);
    // The box and the fields are read while the dialog still exists; it is removed before the
    // answer is looked at.
    const bool eigene = Controlstatusholen(dialog, kEigene);
    SInt32 x = Integerholen(dialog, kXfeld), y = Integerholen(dialog, kYfeld);
    ModalLoeschen(dialog, position);
    // Cancel leaves here before anything is stored, so a change of the box is forgotten as well.
    if (item != kOk) return;
    // A place beyond the image would paste nothing that can be seen.
    if (x > bild->Bildbreite) x = bild->Bildbreite - 2;
    // The limit works as for x: 900 typed for an image 600 high becomes 598.
    if (y > bild->Bildhoehe) y = bild->Bildhoehe - 2;
    // The answer goes back into the pair it was loaded from. With the box off this overwrites the
    // place of the last copied selection, which Paste items 4 to 8 use too, so they then follow
    // the typed place.
    p.Editsuggestcopypos = eigene ? 1 : 0;
    (eigene ? p.Editxinsertpos : p.Clipboardxinsert) = x;
    (eigene ? p.Edityinsertpos : p.Clipboardyinsert) = y;
    Einsetzenan(bild, x, y, -1);
}

}  // namespace

// Carries out the Edit menu's own items by number; items without a case do nothing in the switch.
// Where an item serves several window kinds, the order of the tests decides which is asked first.
// The settings are changed in place through the reference.
void Bearbeitenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16) {
    Bildrec* bild = EditMenuCommandsBild(k);
    Parameterrec& p = P();
    switch (item) {
    case 1:
        // The index is the position in the undo steps: above 0 there is something to take back,
        // below the count something to redo. With 3 steps and index 3 only undo is possible, with
        // index 0 only redo.
        if (bild && bild->Undoindex > 0) {
            Freescreengworlds(bild, false);
            Aktbildundo(bild);
        }
        break;
    case 2:
        if (bild && bild->Undoindex < bild->Undoanzahl) {
            Freescreengworlds(bild, false);
            Aktbildredo(bild);
        }
        break;
    case 4:
        // In a browser, cut concerns only the text field; files are never cut by this item.
        if (k.istbrowser)
            Browsertextfeldbefehl(k.browser, 1);
        else if (bild)
            M_aktbildcut(bild);
        break;
    case 5: Copydispatch(k); break;
    case 11:
        if (k.istmf)
            Mehrfachselectall(k.mf);
        else if (k.istbrowser)
            Browserallemarkieren(k.browser);
        else if (bild)
            M_aktbildselectall(bild);
        break;
    case 12:
        if (bild) {
            bool geaendert = false;
            // Uses the same tolerance and margins as item 22 and differs in the last argument.
            // Here the result is left as a selection and nothing is cut off; whether it changed is
            // not looked at.
            Maxmarkierung(bild, true, p.Editcroptolerance, p.Editcropleft, p.Editcropright, p.Editcroptop,
                          p.Editcropbottom, geaendert, false);
        }
        break;
    case 13:
        if (bild) {
            // The undo step is saved before the alpha channel and the selection are touched, so
            // that it holds the earlier state. It is saved only when the setting asks for it.
            if (p.Editremoveselection != 0) Bildretten(bild, kUndotextbearbeiten, kUndoinhaltpixel, true);
            if (bild->Alphagworld) Alphakanalinbyte0(bild->Alphagworld, bild->Bildgworld);
            // The last selection is kept as origin and size, but the call takes two corners: x 10
            // with width 100 gives the right edge 110.
            Quadratischemarkierung(bild, p.Editlastselectionx, p.Editlastselectiony,
                                   p.Editlastselectionx + p.Editlastselectionw,
                                   p.Editlastselectiony + p.Editlastselectionh, false);
        }
        break;
    case 14:
        if (bild)
            Markierunginvertieren(bild);
        else if (k.istbrowser)
            Browserauswahlinvertieren(k.browser);
        break;
    case 15:
        if (bild) Markierungenlarge(bild);
        break;
    case 16:
        if (k.istbrowser)
            Browseralledeselektieren(k.browser, true);
        else if (bild)
            Markierungloeschen(bild, true, true);
        break;
    case 17:
        if (bild) Markierungmitvordergrundfarbefuellen(bild);
        break;
    case 18:
        if (bild) Makeselectiontransparent(bild);
        break;
    case 19:
        if (bild) Addborder(bild);
        break;
    case 20:
        // Any value other than 0 counts as on and becomes 0. The setting is switched even without
        // an image; only the redraw needs one.
        p.Editshowselectionframe = p.Editshowselectionframe == 0 ? 1 : 0;
        if (bild) Fensterinhaltzeichnen(bild, false);
        break;
    case 22:
        if (bild) {
            bool geaendert = false;
            Maxmarkierung(bild, true, p.Editcroptolerance, p.Editcropleft, p.Editcropright, p.Editcroptop,
                          p.Editcropbottom, geaendert, true);
            // Nothing to trim (no border found, or none to take off) is
            // said, also when the trim left no selection.
            if (pv::shell::Hatmarkierung(bild) && geaendert)
                Abschneiden(bild);
            else
                ALRTOK(kNothingToCropMessage, Str255(), Str255(), 0);
        }
        break;
    case 23:
        // Without a selection there is nothing to crop to, and the item does nothing, without the
        // message that item 22 gives.
        if (bild && pv::shell::Hatmarkierung(bild)) Abschneiden(bild);
        break;
    case 24:
        if (bild) Abschneidenoptionen();
        break;
    case 28:
        // Switches between 0 and 1, which relies on the setting holding only these two values.
        p.Editgridactive = 1 - p.Editgridactive;
        // The grid is drawn only while "display show grid" is on as well, and
        // the grid options that would switch it are not offered: showing the
        // grid from the menu switches it on, so that the grid is seen.
        if (p.Editgridactive == 1) p.Displayshowgrid2 = 1;
        Invalallwindows();
        break;
    case 29: Gridoptionen(); break;
    case 31:
        if (G_clipboardrec.Clipfenster)
            Clipboardfensterschliessen();
        else
            Clipboardfensteroeffnen();
        break;
    case 33: {
        // Copied before the dialog runs, because the dialog works on the same settings and the old
        // value could not be compared afterwards.
        const UInt8 vorher = p.Showallmenuitems;
        Voreinstellungen(-1, 0);
        // The menu bar is rebuilt only when this setting changed. The order matters: the old bar
        // is cleared first, then the menus are built, then they are activated for the front
        // window.
        if (P().Showallmenuitems != vorher) {
            ClearMenuBar();
            Menueaufbauen(false);
            MenuebalkenAktivieren();
        }
        break;
    }
    default: break;
    }
    if (item == 3 || item == 4) Clipboardfensterneu();
}

void Kopierenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16) {
    // Handled before the test for an image, because this item also works for file lists and
    // browsers.
    if (item == 1) {
        Copydispatch(k);
        return;
    }
    Bildrec* bild = EditMenuCommandsBild(k);
    // Items 9 to 11 with a browser read the selected file; with an image, item 9 uses the record
    // in memory instead. The return keeps a browser from ever reaching the image commands.
    if (k.istbrowser && item >= 9 && item <= 11) {
        if (k.browser) Browsermetadatenkopieren(k.browser, item);
        return;
    }
    if (!bild) return;
    switch (item) {
    case 2: Htmltagkopieren(bild); break;
    case 3: Htmltageinstellungen(); break;
    case 4: Kopierenals(bild); break;
    case 5:
        if (bild->Exifdaten) Copyexiftoscrap(bild);
        break;
    case 6: Copyasxface(bild); break;
    case 7: Copypath(bild, true); break;
    case 8: Copypath(bild, false); break;
    case 9: Iptckopieren(bild); break;
    case 12: Copyexiftooltoscrap(bild); break;
    default: break;
    }
}

void Einsetzenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16) {
    // A browser is dealt with completely here, and its other item numbers do nothing. Files on the
    // clipboard come before text: item 1 pastes into the text field only when no "FILE" flavour is
    // present.
    if (k.istbrowser) {
        if (item == 1) {
            if (Hat(FourCC("FILE")))
                Browserdateieneinsetzen(k.browser);  // copies the files into the folder
            else
                Browsertextfeldbefehl(k.browser, 3);
        } else if (item == 13) {
            Browseriptceinsetzen(k.browser);
        } else if (item == 14) {
            Browserexifeinsetzen(k.browser);
        }
        return;
    }
    Bildrec* bild = EditMenuCommandsBild(k);
    if (!bild) return;
    // Asked once for the items that need a picture. Item 1 is not held back by it, and item 13
    // looks for its own flavour.
    const bool bilddaten = Hat(FourCC("PICT"));
    switch (item) {
    case 1: M_aktbildpaste(bild, 0, 0, 0); break;
    case 2:
        if (bilddaten) Einsetzenanposition(bild);
        break;
    case 3:
        // A refused insertion has said why.
        if (bilddaten && Frameeinfuegen(nullptr, bild)) Bildnranspringen(bild, bild->Filmaktuellesframe, true, 4, 0);
        break;
    case 10:
        if (bilddaten) Pasteclipboardintoalpha(bild);
        break;
    case 11:
        if (bilddaten) Pasteclipboardintogreen(bild);
        break;
    case 13: Iptceinsetzen(bild); break;
    default:
        // The five items follow one another, so the place code is the item less 4: item 4 gives 0,
        // item 6 gives 2, item 8 gives 4.
        if (item >= 4 && item <= 8 && bilddaten)
            Einsetzenan(bild, P().Clipboardxinsert, P().Clipboardyinsert, item - 4);
        break;
    }
}

void Loeschenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16) {
    Bildrec* bild = EditMenuCommandsBild(k);
    if (item == 2) {
        if (!bild) return;
        // Whether a frame was really deleted is told by the count: if it is the same afterwards,
        // the image is neither redisplayed nor marked as changed.
        const SInt32 vorher = bild->Filmframeanzahl;
        Frameloeschen(bild);
        if (bild->Filmframeanzahl == vorher) return;
        // The frame that took the deleted one's place is shown.
        Bildnranspringen(bild, bild->Filmaktuellesframe, true, kMausformUhr, 0);
        Bildgeaendert(bild, true, false, false, false);
        return;
    }
    if (item != 1) return;
    // A layout is asked first, then an image, then a browser; only the first that fits is cleared.
    if (k.istlayout) {
        Layoutselektionloeschen(k.layout);
    } else if (bild) {
        M_aktbildclear(bild);
    } else if (k.istbrowser) {
        // An open text field takes the command even when nothing in it is selected, unlike copy.
        // This keeps Clear from deleting the selected files while a name is being edited.
        if (Browsertextfeldvorhanden(k.browser))
            Browsertextfeldbefehl(k.browser, 4);
        else if (Browserselektionvorhanden(k.browser))
            Browserdeletefiles(k.browser, 0, 0, 1);
    }
}
