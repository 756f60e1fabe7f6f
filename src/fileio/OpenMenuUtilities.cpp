// Utilities of the open menu: inverting the two colours of black-and-white
// GIF files of a folder, copying a file's data into a resource of another
// file, and writing a file's string lists as text files.
#include "fileio/OpenMenuUtilities.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvFiles.h"
#include "foundation/CommentEditor.h"
#include "foundation/Utilities.h"
#include "prefs/FolderChoosers.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Globals.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "windows/FileListWindow.h"
#include "records/WindowRecords.h"
#include "fileio/FileIO.h"
#include "fileio/FolderLists.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/FileHelpers.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/ProgressDialog.h"
#include "foundation/StandardFileDialogs.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextEncoding.h"
#include "prefs/SettingsRecords.h"

namespace {

constexpr SInt16 kGifProgressTitle = 15;  // stop-title index of the progress record
constexpr SInt16 kGifFileString = 98;     // program string before the file name
constexpr SInt16 kResourceTypeDialog = 129;
constexpr SInt16 kResourceTypeItem = 4;
constexpr SInt16 kResourceTypeDialogPosSlot = 215;
constexpr ResType kStringListType = FourCC("STR#");
constexpr SInt16 kListFolderPrompt = 1030;   // program string: choose the folder
constexpr SInt16 kListNotLoaded = 238;       // program string: the format of a file that did not load
constexpr SInt16 kListDialog = 174;          // the counter while the files are read
constexpr SInt16 kListCounterItem = 2;

// False ends every caller before it has opened or changed anything.
bool ChooseFile(FSSpec& spec) { return Pv_standardgetfiledialog(nullptr, -1, spec); }

// Reads and writes whole buffers at an offset.
bool ReadAt(int fd, UInt8* buffer, std::size_t n, std::size_t& got) {
    // `got` holds the bytes read so far, also after a failure. True can come with fewer than `n`
    // bytes, because the end of the file counts as success, so callers must test `got` themselves.
    got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, buffer + got, n - got, off_t(got));
        // A read interrupted by a signal is repeated at the same offset and does not count as an
        // error.
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return r == 0;
        got += std::size_t(r);
    }
    return true;
}

}  // namespace

namespace pv::fileio::detail {

bool InvertBlackAndWhiteGif(const std::string& path) {
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link, and O_RDWR
    // when the file may not be written; such files are passed over.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    UInt8 kopf[1024];
    std::size_t gelesen = 0;
    bool geaendert = false;
    // The logical screen descriptor's packed byte (offset 10): a global table
    // (bit 7) of two colours (size bits 0); the two entries are bytes 13 to
    // 18, and a file too short to hold them is left alone.
    if (ReadAt(fd, kopf, sizeof kopf, gelesen) && gelesen >= 19 &&
        (std::memcmp(kopf, "GIF87a", 6) == 0 || std::memcmp(kopf, "GIF89a", 6) == 0) && (kopf[10] & 0x80) != 0 &&
        (kopf[10] & 0x07) == 0) {
        // Complementing every byte turns 00 00 00 FF FF FF into FF FF FF 00 00 00. The pixel
        // indexes stay as they are, and a second run restores the old colours.
        for (int i = 13; i <= 18; ++i) kopf[i] = UInt8(~kopf[i]);
        geaendert = ::pwrite(fd, kopf + 13, 6, 13) == 6;
    }
    ::close(fd);
    return geaendert;
}

// The resource is a two-byte big-endian count followed by strings with a length byte each. The
// bytes 00 02 02 4F 4B 00 give a count line of 2 and then ("OK", "").
std::string StringListText(Handle resource, const Str255& name) {
    std::string text;
    if (!name.empty()) text += "// Description: " + std::string(name.view()) + "\n";
    // A null handle counts as size 0, which gives count 0 and an empty pair of brackets.
    const std::size_t size = resource ? std::size_t(GetHandleSize(resource)) : 0;
    const auto* p = resource ? reinterpret_cast<const UInt8*>(*resource) : nullptr;
    // Reading the count as unsigned keeps values from 0x8000 up positive. The text shows this
    // stored count even when the loop below finds fewer strings.
    const SInt32 count = size >= 2 ? SInt32(UInt16(p[0] << 8 | p[1])) : 0;
    text += "// String Count: " + std::to_string(count) + "\n(";
    std::size_t pos = 2;
    // A count beyond the resource's bytes ends with the last whole string.
    for (SInt32 i = 0; i < count && pos < size; ++i) {
        // The length byte is cut to what the resource still holds: a length of 10 with 4 bytes
        // left takes 4. The subtraction cannot wrap, since the loop runs only while `pos` is below
        // `size`.
        const std::size_t n = std::min<std::size_t>(p[pos], size - pos - 1);
        if (i > 0) text += ", ";
        text += '"';
        text.append(reinterpret_cast<const char*>(p + pos + 1), n);
        text += '"';
        pos += 1 + n;
    }
    text += ")\n";
    return text;
}

}  // namespace pv::fileio::detail

namespace {

// The folder readings of these dialogs skip no extension: the ignore list
// a browser, a slide show or a catalog left set up does not apply to them.
void OhneIgnorierliste() { G_ignorelistrec.anz = 0; }

}  // namespace

// The chosen file only names the folder: its volume and parent ID go to Dirholen, and every file
// listed there is tried. InvertBlackAndWhiteGif decides by the header, not by name or type, so
// other files stay unchanged.
void Gifinvertierenauswahlbox() {
    FSSpec gewaehlt;
    if (!ChooseFile(gewaehlt)) return;
    Dateinamenrec* anfang = nullptr;
    SInt32 letzter = -1, aktuell = -1, ordner = 0;
    OhneIgnorierliste();
    if (!Dirholen(gewaehlt.vRefNum, gewaehlt.parID, false, kSortiertnachname, 0, 20, false, nullptr, anfang, letzter,
                  aktuell, ordner)) {
        Dateinamenlistefreigeben(anfang, letzter, aktuell, true);
        return;
    }
    Prozentdialogrec* prozent = Infodialogzeichnen(kGifProgressTitle, Str255(), Str255(), 2);
    Prozentbalkenzeichnen(prozent, true);
    // `letzter` is the index of the last entry and starts at -1, so an empty list gives 0 here.
    const SInt32 anzahl = letzter + 1;
    SInt32 k = 0;
    bool abgebrochen = false;
    for (Dateinamenrec* e = anfang; e && !abgebrochen; e = e->Naechster) {
        Infotitelausgebennrplus(prozent, kGifFileString, Str255(e->Datei.name));
        std::string pfad;
        if (pv::files::SpecToPath(e->Datei, pfad) == noErr) pv::fileio::detail::InvertBlackAndWhiteGif(pfad);
        ++k;
        // `k` is raised first, so the last file reaches 100; file 3 of 8 shows 37. A stop takes
        // effect before the next file, and files already inverted stay inverted.
        if (anzahl > 0) Prozentzahlsetzenmitabbrechen(prozent, SInt16(100 * k / anzahl), true, abgebrochen);
    }
    Infodialogloeschen(prozent);
    Dateinamenlistefreigeben(anfang, letzter, aktuell, true);
}

void Dateiinresourcekopieren() {
    FSSpec quelle, ziel;
    if (!ChooseFile(quelle) || !ChooseFile(ziel)) return;
    SInt32 dummy = 0;
    // Without the record of dialog positions a local variable stands in, so that opening and
    // closing the dialog have a position to work with either way.
    SInt32& position = G_dialogposptr ? G_dialogposptr->pos[kResourceTypeDialogPosSlot] : dummy;
    DialogRef d = ModalZeichnen(kResourceTypeDialog, position);
    if (!d) return;
    Itemtextselektieren(d, kResourceTypeItem);
    SInt16 item = 0;
    do Modalwartenauftastenormal(d, item);
    while (item != 1 && item != 2);
    Str255 text;
    // The text must be fetched while the dialog still exists, hence before ModalLoeschen.
    Itemtextholen(d, kResourceTypeItem, text);
    ModalLoeschen(d, position);
    if (item != 1) return;
    // A type of fewer than four characters is filled with blanks; an empty
    // one copies nothing.
    if (text.empty()) return;
    // Longer input is cut to four bytes: "ABCDE" becomes "ABCD", and "AB" becomes "AB" with two
    // blanks, 0x41422020.
    std::string typtext(text.view().substr(0, 4));
    typtext.resize(4, ' ');
    // The casts to UInt8 keep bytes above 0x7F from being sign-extended into the higher bytes of
    // the type.
    const ResType typ = ResType(UInt8(typtext[0])) << 24 | ResType(UInt8(typtext[1])) << 16 |
                        ResType(UInt8(typtext[2])) << 8 | ResType(UInt8(typtext[3]));

    Ptr daten = nullptr;
    SInt32 laenge = 0;
    if (const OSErr e = PrvReadFileData(quelle, daten, laenge); e != noErr) {
        if (daten) DisposePtr(daten);
        Systemalrtausfuehren(e, Str255(quelle.name), 0);
        return;
    }
    Handle h = NewHandle(laenge);
    // An empty source file skips the copy and still yields a resource, of length 0.
    if (h && laenge > 0) std::memcpy(*h, daten, std::size_t(laenge));
    // The read buffer is released before the handle is tested, so both outcomes free it.
    DisposePtr(daten);
    if (!h) return;
    // The current resource file is global state; each way out from here on sets it back to this
    // one.
    const ResFileRefNum vorher = CurResFile();
    ResFileRefNum ref = FSpOpenResFile(&ziel, fsRdWrPerm);
    // When the first open fails, a resource file is created with the creator and type the target
    // already has, and the open is tried once more.
    if (ref == -1) {
        FInfo info{};
        FSpGetFInfo(&ziel, &info);
        FSpCreateResFile(&ziel, info.fdCreator, info.fdType, 0);
        ref = FSpOpenResFile(&ziel, fsRdWrPerm);
    }
    if (ref == -1) {
        // ResError tells only of the latest Resource Manager call, so it is read before the
        // cleanup can overwrite it.
        const OSErr e = ResError();
        DisposeHandle(h);
        UseResFile(vorher);
        Systemalrtausfuehren(e ? e : fnfErr, Str255(ziel.name), 0);
        return;
    }
    UseResFile(ref);
    // The search takes the first free ID from 128 up: with 128 and 129 in use it gives 130.
    // Get1Resource looks only in the current resource file, which is why UseResFile comes first.
    ResID id = 128;
    // With loading off, the search does not read the data of each resource it meets. The switch is
    // global and must be on again afterwards.
    SetResLoad(false);
    while (id < 32767 && Get1Resource(typ, id)) ++id;
    SetResLoad(true);
    // Once added, the handle belongs to the resource file and goes when that file is closed. Only
    // a failed AddResource leaves it to be disposed of here.
    AddResource(h, typ, id, Str255(quelle.name));
    OSErr fehler = ResError();
    if (fehler == noErr) {
        WriteResource(h);
        fehler = ResError();
    } else {
        DisposeHandle(h);
    }
    CloseResFile(ref);
    // An error from closing is taken over only when none came before it, so the alert shows the
    // first failure.
    if (fehler == noErr) fehler = ResError();
    UseResFile(vorher);
    if (fehler != noErr) Systemalrtausfuehren(fehler, Str255(ziel.name), 0);
}

void Extractstr() {
    FSSpec datei;
    if (!ChooseFile(datei)) return;
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum ref = FSpOpenResFile(&datei, fsRdPerm);
    if (ref == -1) {
        const OSErr e = ResError();
        Systemalrtausfuehren(e ? e : resFNotFound, Str255(datei.name), 0);
        return;
    }
    UseResFile(ref);
    const ResourceCount anzahl = Count1Resources(kStringListType);
    // Resource indexes start at 1. A list that cannot be fetched is skipped and the others are
    // still written.
    for (ResourceIndex i = 1; i <= anzahl; ++i) {
        Handle r = Get1IndResource(kStringListType, i);
        if (!r) continue;
        ResID id = 0;
        ResType typ = 0;
        Str255 name;
        GetResInfo(r, &id, &typ, name);
        const std::string text = pv::fileio::detail::StringListText(r, name);
        // The copy keeps the folder of the chosen file and changes just the name; list 128 becomes
        // string_128.txt. IDs are unique within a type, so two lists do not share a name.
        FSSpec ziel = datei;
        ziel.name = Str63("string_" + std::to_string(id) + ".txt");
        // The text file is written whole beside the chosen file and replaces
        // an old one of its name only when complete.
        SInt16 datref = 0;
        if (Dateianlegenundoeffnen(ziel, FourCC("????"), FourCC("TEXT"), datref, false, 0)) {
            Blockschreiben(datref, SInt32(text.size()), text.data(), 0);
            Dateischliessen(datref);
        }
        ReleaseResource(r);
    }
    CloseResFile(ref);
    UseResFile(vorher);
}

void Dateilisteauswahlbox() {
    SInt16 volume = 0;
    SInt32 ordnerid = 0;
    Str255 ordnername;
    if (!Pfadholen(volume, ordnerid, ordnername, SInt16(1), kListFolderPrompt)) return;
    Dateinamenrec* anfang = nullptr;
    SInt32 letzter = -1, aktuell = -1, ordner = 0;
    OhneIgnorierliste();
    if (!Dirholen(volume, ordnerid, false, kSortiertnachname, 0, 20, false, nullptr, anfang, letzter, aktuell,
                  ordner) ||
        !anfang) {
        Dateinamenlistefreigeben(anfang, letzter, aktuell, true);
        return;
    }
    // The old list is emptied only now, so a cancelled choice or an unreadable folder leaves it as
    // it was.
    Dateilisteloeschen();
    G_listerec.Listenart = 0;
    SInt32 position = 0;
    DialogRef dialog = ModalZeichnen(kListDialog, position);
    const SInt32 anzahl = letzter + 1;
    const bool beidegabeln = G_origingParameterPtr && G_origingParameterPtr->Listwithbothforks == 1;
    Str255 nichtgeladen;
    Stringholen(kListNotLoaded, nichtgeladen);
    Boolean abgebrochen = false;
    SInt32 k = 0;
    for (Dateinamenrec* e = anfang; e && !abgebrochen; e = e->Naechster) {
        ++k;
        if (dialog) ItemTextSetzen(dialog, kListCounterItem, Str255(std::to_string(k) + "/" + std::to_string(anzahl)));
        SInt32 groesse = SInt32(e->Datengroesse);
        if (beidegabeln) groesse += SInt32(e->Resourcegroesse);
        FInfo info{};
        FSpGetFInfo(&e->Datei, &info);
        Bildrec* bild = nullptr;
        bool geladen = false;
        // Applications are not handed to the loader; they appear in the list as files that did not
        // load.
        if (info.fdType != FourCC("APPL")) {
            // Errors are shown as in a batch that shows them.
            pv::prefs::SettingsOverride fehlerzeigen([](Parameterrec& p) { p.Batchshowerrors = 1; });
            geladen = Bildladen(1, bild, true, e->Datei, false, 1, false, false, 0, 0, false, nullptr, nullptr) && bild;
        }
        if (geladen) {
            Einelementeinfuegen(e->Datei, groesse, bild->Formatname, SInt16(bild->Bildbreite), SInt16(bild->Bildhoehe),
                                SInt16(bild->Bildtiefe), bild->Aufloesungx, bild->Aufloesungy, bild->Cmykdaten,
                                bild->Labdaten);
        } else {
            Einelementeinfuegen(e->Datei, groesse, nichtgeladen, 0, 0, 0, 0, 0, 0, 0);
        }
        // The image is released within each pass, after its values have gone into the list, so the
        // pictures of a large folder do not pile up in memory.
        if (bild) Fensterinhaltloeschen(bild);
        Schleifchenpunkt(abgebrochen);
    }
    if (dialog) ModalLoeschen(dialog, position);
    // A stop also discards the entries already made, and the window opens only for a finished list
    // with at least one entry.
    if (abgebrochen) {
        Dateilisteloeschen();
    } else if (Dateilisteanzahl() > 0) {
        Dateilistefensteroeffnen();
    }
    Dateinamenlistefreigeben(anfang, letzter, aktuell, true);
}

void Strresourcedrucken() {
    FSSpec datei;
    if (!ChooseFile(datei)) return;
    Strresourceinlisteoeffnen(datei);
}
