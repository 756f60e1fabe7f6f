// The in-place text field of the browser window: renaming an entry over its
// name line, and the search field of the tool bar sharing the same object.
#include "browser/InPlaceField.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "bridges/PrvFiles.h"
#include "bridges/PrvTextFields.h"
#include "browser/BrowserCopy.h"
#include "browser/BrowserDrawing.h"
#include "browser/BrowserEntries.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserIdle.h"
#include "browser/BrowserRedraw.h"
#include "browser/BrowserRefresh.h"
#include "browser/BrowserSelection.h"
#include "foundation/Alerts.h"
#include "foundation/HandlerInstallation.h"
#include "foundation/Strings.h"
#include "platform/corefoundation/CFString.h"
#include "platform/files/NameCheck.h"
#include "platform/ui/CarbonEvents.h"
#include "prefs/Parameterrec.h"
#include "records/BrowserRecords.h"

namespace {

// The browsers whose entry was renamed in place since the idle pass looked.
std::set<const Browserrec*>& Umbenannte() {
    // The pointers serve only as keys and are not dereferenced; Browserumbenanntholen takes them
    // out again.
    static std::set<const Browserrec*> s;
    return s;
}

// Browserremoveeditfield treats this index as no entry, so nothing is renamed under it.
constexpr SInt32 kSuchfeldindex = 65535;

// Closes the search field, keeping its text.
void FieldCloseSearch(Browserrec* b) {
    CFStringRef string = nullptr;
    // The text goes into Suchtext and has to be read before the object is deleted. The CFString
    // that comes with it is not needed and is released.
    PrvTXNGetText(b->Edittxnobjekt, b->Edittxnframe, b->Suchtext, &string);
    if (string) CFRelease(string);
    PrvTXNDeleteObject(&b->Edittxnobjekt);
    b->Edittxnframe = 0;
    b->Editsuchfeld = false;
    b->Umbenennenindex = -1;
    // Drawn last, when the record already says that no search field is open.
    Toolsymbolezeichnen(b);
}

// Returns an empty text for a null string; the caller keeps ownership of the string.
std::u16string FieldText(CFStringRef string) {
    if (!string) return {};
    std::u16string text(std::size_t(std::max<CFIndex>(0, CFStringGetLength(string))), u'\0');
    if (!text.empty())
        CFStringGetCharacters(string, CFRange{0, CFIndex(text.size())}, reinterpret_cast<UniChar*>(text.data()));
    return text;
}

// Compares code units exactly, so a change of case alone counts as a new name.
bool FieldSameName(const HFSUniStr255& a, const HFSUniStr255& b) {
    return a.length == b.length && std::equal(a.unicode, a.unicode + a.length, b.unicode);
}

// The new titles of the browsers that show a renamed folder.
void FieldRetitle(const Browserdateirec& e) {
    FSSpec folder{};
    folder.vRefNum = e.Volumenummer;
    folder.parID = e.Elternordnerid;
    folder.name = e.Dateiname;
    // The walk begins after the first record of the list, and does nothing when the list is empty.
    for (Browserrec* b = G_anfbrowserptr ? G_anfbrowserptr->Naechstes : nullptr; b; b = b->Naechstes)
        if (b->Ordnerid == e.Eigeneordnerid) Browsertitelsetzen(b, folder, e.Namecfstring);
}

// Gives entry e the typed name; false when nothing was renamed.
bool FieldRename(Browserrec* b, Browserdateirec& e, const std::u16string& typed, const Str255& typedText) {
    // The entry is changed only after the rename on disk has succeeded, so every early return
    // leaves it as it was. Failures are reported here, and the caller only learns that nothing was
    // renamed.
    HFSUniStr255 name;
    OSErr err = pv::files::TypedNameToUnicode(typed, name);
    if (err != noErr) {
        Systemalrtausfuehren(err, typedText, 0);
        return false;
    }
    // Confirming an unchanged name ends here without touching the disk or showing an alert.
    if (e.Unicodenamegueltig && FieldSameName(name, e.Unicodename)) return false;
    FSSpec spec{};
    err = FSMakeFSSpec(e.Volumenummer, e.Elternordnerid, Str255(e.Dateiname), &spec);
    // A file's THM and XMP side files take its new name.
    std::vector<pv::browsercopy::Seitendatei> seiten;
    // The old path and the side files are collected before the rename, while they still belong to
    // the file's old name.
    std::string alterpfad;
    if (err == noErr && e.Eintragsart == 0 && pv::files::SpecToPath(spec, alterpfad) == noErr)
        seiten = pv::browsercopy::Seitendateien(spec);
    if (err == noErr) err = PrvRenameUnicode(spec, name, 0);
    if (err != noErr) {
        Systemalrtausfuehren(err, Str255(), 0);
        return false;
    }
    std::string neuerpfad;
    // The side files are matched by the old name without its folder: "/a/b/cat.jpg" is passed as
    // "cat.jpg", together with the complete new path.
    if (!seiten.empty() && pv::files::SpecToPath(spec, neuerpfad) == noErr)
        pv::browsercopy::Seitendateiennachziehen(seiten, alterpfad.substr(alterpfad.rfind('/') + 1), neuerpfad);
    e.Dateiname = spec.name;
    e.Unicodename = name;
    e.Unicodenamegueltig = 1;
    // The entry owns its CFString, so the old one is released before the new one replaces it.
    if (e.Namecfstring) CFRelease(e.Namecfstring);
    e.Namecfstring = CFStringCreateWithCharacters(kCFAllocatorDefault, name.unicode, name.length);
    if (e.Eintragsart == 0) Browserbigpreviewverwerfen(b);
    return true;
}

}  // namespace

SInt32 Browserinfozeilen() {
    const Parameterrec* p = G_origingParameterPtr;
    if (!p) return 0;
    // Each comparison adds 0 or 1: with only file size and date switched on the result is 2.
    // Browsernamenzeile raises the name line by that many lines.
    return (p->Browsershowfilesize != 0) + (p->Browsershowdate != 0) + (p->Browsershowmoddate != 0) +
           (p->Browserexifdetails != 0);
}

Rect Browsernamenzeile(Browserrec* b, SInt32 column, SInt32 row) {
    Rect area{};
    Itemrectholen(b, area);
    const SInt32 ls = Browsergetlinesize();
    const SInt32 h = area.left + column * b->Zellenbreite;
    // With a line size of 12, two info lines, a cell height of 150 and area.top 0, row 1 gives v =
    // 126 and a name line from 261 to 273.
    const SInt32 v = area.top + row * b->Zellenhoehe - ls * Browserinfozeilen();
    return Rect{SInt16(v + b->Zellenhoehe - ls - 3), SInt16(h + 3), SInt16(v + b->Zellenhoehe - 3),
                SInt16(h + b->Zellenbreite - 3)};
}

// A browser has one text object for both uses, so whatever is open is closed first: a search field
// keeps its text, and a rename of another entry is carried out. A call for the entry already being
// edited changes nothing.
void Browseraddeditfield(Browserrec* b, SInt32 index) {
    if (!b) return;
    if (b->Edittxnobjekt && b->Editsuchfeld) FieldCloseSearch(b);
    if (b->Edittxnobjekt) {
        if (b->Umbenennenindex == index) return;
        Browserremoveeditfield(b, true);
    }
    if (b->Volumegesperrt || b->Zeigename == 0 || !b->Browserfenster) return;
    // Looked up only after the earlier field is closed, since closing it can rename and redraw
    // entries.
    Browserdateirec* e = Browserdateiptrmitindexholen(b, index);
    if (!e) return;
    b->Editsuchfeld = false;
    const SInt32 columns = std::max<SInt32>(1, b->Spalten);
    const SInt64 d = SInt64(index) - SInt64(columns) * b->Erstezeile;
    // The position is relative to the first visible row: with 4 columns, first row 2 and index 13,
    // d is 5, giving column 1, row 1. Adding columns before the second remainder keeps the column
    // from going negative when the entry lies above that row.
    const SInt32 column = SInt32(((d % columns) + columns) % columns), row = SInt32(d / columns);
    GrafPtr old = nullptr;
    // From here on, every exit must restore this port and set the font back to 0 and the size to
    // 12.
    GetPort(&old);
    SetPortWindowPort(b->Browserfenster);
    Browsersetfontandsize();
    // The handler of an earlier field is removed before a new one is installed, so the record
    // never has to track two.
    if (b->Texthandleraktiv && b->Texthandlerref) RemoveEventHandler(b->Texthandlerref);
    b->Texthandlerref = nullptr;
    b->Texthandleraktiv = false;
    const Rect view = Browsernamenzeile(b, column, row);
    Rect frame = view;
    // The frame is far wider than the visible name line, giving a long name room beyond the cell's
    // edge.
    frame.right = 16000;
    const SInt32 size = G_origingParameterPtr ? G_origingParameterPtr->Browserthumbfontsize : 10;
    PrvTXNNewEditField(b->Edittxnobjekt, b->Edittxnframe, b->Browserfenster, view, frame, SInt16(size), true);
    if (!b->Edittxnobjekt) {
        TextFont(0);
        TextSize(12);
        SetPort(old);
        return;
    }
    if (b->Textupp) {
        Prvinstalltexteventhandler(b->Browserfenster, b->Textupp, &b->Texthandlerref, b);
        b->Texthandleraktiv = true;
    }
    PrvTXNSetColor(b->Edittxnobjekt, RGBColor{0, 0, 0});
    PrvTXNSetBackgroundColor(b->Edittxnobjekt, RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
    // The field shows the name as it is on disk; its base name is selected.
    std::u16string text;
    if (e->Unicodenamegueltig) {
        text = pv::files::UnicodeNameAsTyped(e->Unicodename);
        CFStringRef string = CFStringCreateWithCharacters(kCFAllocatorDefault,
                                                          reinterpret_cast<const UniChar*>(text.data()), CFIndex(text.size()));
        PrvTXNSetText(b->Edittxnobjekt, b->Edittxnframe, nullptr, 0, string);
        if (string) CFRelease(string);
    } else {
        const Str255 name(e->Dateiname);
        PrvTXNSetText(b->Edittxnobjekt, b->Edittxnframe, name.data + 1, name.length(), nullptr);
        // This copy is used only to find the last dot and the length, so widening each byte is
        // enough.
        for (int i = 0; i < name.length(); ++i) text.push_back(char16_t(name.data[1 + i]));
    }
    std::size_t extension = 0;
    if (e->Eintragsart != 1) {
        const std::size_t dot = text.rfind(u'.');
        // The length includes the dot: "photo.jpg" gives 4, so units 0 to 5 are selected. A name
        // whose only dot comes first, such as ".profile", counts as having no extension and is
        // selected whole, as are entries of kind 1.
        if (dot != std::u16string::npos && dot > 0) extension = text.size() - dot;
    }
    PrvTXNSetSelection(b->Edittxnobjekt, b->Edittxnframe, 0, extension ? UInt32(text.size() - extension) : 32767);
    PrvTXNActivate(b->Edittxnobjekt, b->Edittxnframe);
    // Set only once the field exists; Browserremoveeditfield finds the entry to rename by this
    // index.
    b->Umbenennenindex = index;
    PrvTXNDraw(b->Edittxnobjekt, b->Edittxnframe);
    TextFont(0);
    TextSize(12);
    SetPort(old);
}

// Closes whichever field is open. The typed name is applied only with `behalten`; a search field
// keeps its text either way.
void Browserremoveeditfield(Browserrec* b, bool behalten) {
    if (!b || !b->Edittxnobjekt) return;
    if (b->Editsuchfeld) {
        FieldCloseSearch(b);
        return;
    }
    Str255 typedText;
    CFStringRef string = nullptr;
    // Both forms of the text are fetched before the object goes: the Unicode string for the new
    // name, the Str255 for the alert about an unusable name.
    PrvTXNGetText(b->Edittxnobjekt, b->Edittxnframe, typedText, &string);
    PrvTXNDeleteObject(&b->Edittxnobjekt);
    b->Edittxnframe = 0;
    const std::u16string typed = FieldText(string);
    if (string) CFRelease(string);
    // Entry indexes above 32767 are renamed as well: the whole index is kept.
    const SInt32 index = b->Umbenennenindex == kSuchfeldindex ? -1 : b->Umbenennenindex;
    b->Umbenennenindex = -1;
    Browserdateirec* e = Browserdateiptrmitindexholen(b, index);
    if (!e) return;
    bool renamed = false;
    // An empty field is treated like a cancelled one and the old name stays.
    if (behalten && !typed.empty()) renamed = FieldRename(b, *e, typed, typedText);
    // Drawn whether or not the name changed, because the field covered the entry's name line.
    Browserdateimitindexausgeben(b, e, index);
    if (renamed) Umbenannte().insert(b);
    // A renamed folder can also appear in the folder list and in the titles of other browsers.
    if (renamed && e->Eintragsart == 1) {
        Ordnerzeileumbenennen(b, e);
        FieldRetitle(*e);
    }
}

// Asking clears the mark, so several renames between two calls are reported once and the next call
// returns false.
bool Browserumbenanntholen(const Browserrec* b) { return Umbenannte().erase(b) > 0; }

void Browserdraweditfield(Browserrec* b) {
    if (b && b->Edittxnobjekt) PrvTXNDraw(b->Edittxnobjekt, b->Edittxnframe);
}

void Ordnerzeileumbenennen(Browserrec* b, Browserdateirec* e) {
    if (!b || !e) return;
    for (const Browserrec::Ordnerzeile& zeile : b->Ordnerzeilen) {
        if (zeile.Vrefnum != b->Ordnervol || zeile.Dirid != e->Eigeneordnerid) continue;
        Rect liste{};
        Listerectholen(b, liste);
        // The whole list area is invalidated, not just the row, and the search stops at the first
        // match. A folder without a row in the list causes no redraw.
        if (b->Browserfenster) InvalWindowRect(b->Browserfenster, &liste);
        return;
    }
}

// True for the search field as well, since both uses share the object.
bool Browsertextfeldvorhanden(Browserrec* b) { return b && PrvTXNExists(b->Edittxnobjekt); }

bool Browsertextfeldselektion(Browserrec* b) { return b && PrvTXNHasSelection(b->Edittxnobjekt); }

void Browsertextfeldbefehl(Browserrec* b, SInt32 befehl) {
    if (!b || !b->Edittxnobjekt) return;
    // The commands act on whichever field is open, rename or search; numbers outside 1 to 4 are
    // ignored.
    switch (befehl) {
        case 1: PrvTXNCut(b->Edittxnobjekt); break;
        case 2: PrvTXNCopy(b->Edittxnobjekt); break;
        case 3: PrvTXNPaste(b->Edittxnobjekt); break;
        case 4: PrvTXNClear(b->Edittxnobjekt); break;
        default: break;
    }
}
