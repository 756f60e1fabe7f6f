// Uploads, web albums, the disc-authoring export and renaming of browser
// files (see ExportsRenaming.h).
#include "browser/ExportsRenaming.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "bridges/PrvIccConversions.h"
#include "bridges/PrvSecretStore.h"
#include "bridges/PrvUpload.h"
#include "browser/BrowserCopy.h"
#include "browser/BrowserRefresh.h"
#include "browser/ExportSupport.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "metadata/Exif.h"
#include "platform/files/Folders.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "records/BrowserRecords.h"
#include "records/Globals.h"

namespace {

namespace fs = std::filesystem;

// A name cut to at most `hoechstens` bytes, never inside a character.
std::string Ganzezeichen(const std::string& name, std::size_t hoechstens) {
    // A name that fits passes unchanged, so below this line `name[n]` starts inside the string.
    if (name.size() <= hoechstens) return name;
    // Steps back while the byte at the cut is a UTF-8 continuation byte (binary 10xxxxxx). "abé"
    // is 4 bytes; with a limit of 3 the byte at index 3 belongs to the "é", so the cut moves to 2
    // and "ab" is returned, not half a character.
    std::size_t n = hoechstens;
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
    return name.substr(0, n);
}
using namespace pv::browserexport;

constexpr SInt16 kHochladedialog = 440;
constexpr SInt16 kHochladenungueltig = 221;    // the address is not valid
constexpr SInt16 kHochladenabgewiesen = 222;   // user name or password refused
constexpr SInt16 kAlbumprompt = 1220;
constexpr SInt16 kDvdtext = 906;
constexpr SInt16 kHochladenschema = 1432;     // the address must begin with sftp://, ftps:// or https://
constexpr SInt16 kHochladenvorhanden = 1433;  // the item exists on the server
constexpr SInt16 kDvdordnertext = 1435;       // the images are in the folder
constexpr SInt16 kAlbumordnerfehler = 1437;   // the album folder could not be made
constexpr SInt16 kHochladenfehler = 1438;     // the upload failed

// Indexes into `G_prefstrptr->str`. User name and folder are derived from the server's index (one
// and three after it), so the order of these slots in the settings must not change.
constexpr SInt16 kUploadserver = kPrefstrUploadServer, kUploadbenutzer = kPrefstrUploadServer + 1,
                 kUploadpasswort = kPrefstrUploadPassword, kUploadordner = kPrefstrUploadServer + 3;

// Program strings are Mac Roman, while this file joins and passes its texts as UTF-8.
std::string Programmtext(SInt16 n) {
    Str255 s;
    Stringholen(n, s);
    return pv::text::MacRomanToUtf8(s.view());
}

// The alert takes Mac Roman, so both texts are converted back here; a character Mac Roman lacks
// appears as "?".
void Textmeldung(SInt16 n, const std::string& erklaerung) {
    Mystandardalert(Str255(pv::text::Utf8ToMacRoman(Programmtext(n), '?')),
                    Str255(pv::text::Utf8ToMacRoman(erklaerung, '?')), Str255("OK"), Str255(), Str255(), 1);
}

std::string Pstr(const Str255& s) { return pv::text::MacRomanToUtf8(s.view()); }

// ---- The upload

// Dialog 440: the four texts and the overwrite switch. The password is
// shown from the secret store and stored there, never in the settings.
bool Hochladedialog(std::string& passwort) {
    Parameterrec* p = G_origingParameterPtr;
    if (!p || !G_prefstrptr) return false;
    Str255* s = G_prefstrptr->str;
    // A password left in the settings by an earlier version moves to the
    // secret store (or is dropped) the first time.
    passwort = Pstr(s[kUploadpasswort]);
    // A password still in the settings wins; the secret store is asked only when that slot is
    // empty. Server and user name together are the key.
    if (passwort.empty()) pv::bridges::SecretLookup(Pstr(s[kUploadserver]), Pstr(s[kUploadbenutzer]), passwort);
    // Static, so the value given to both the opening and the closing call lasts from one use of
    // the dialog to the next.
    static SInt32 position = 0;
    DialogRef d = Modalzeichnennoshow(kHochladedialog, position);
    if (!d) return false;
    Itemtextutf8setzenausstring(d, 3, Str255(pv::bridges::UploadAddressShown(Pstr(s[kUploadserver]))));
    Itemtextutf8setzenausstring(d, 4, Str255(Pstr(s[kUploadbenutzer])));
    Itemtextutf8setzenausstring(d, 5, Str255(passwort));
    Itemtextutf8setzenausstring(d, 6, Str255(Pstr(s[kUploadordner])));
    Itemtextselektieren(d, 3);
    Controlstatussetzen(d, 11, p->Ftpoverwriteexisting != 0);
    // Shown only now, after texts and switch are filled in, so the user does not see the fields
    // change.
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    // Item 11 is the overwrite switch and leaves the dialog open; item 1 accepts and item 2 leaves
    // without storing anything.
    for (;;) {
        Modalwartenauftastenormal(d, item);
        if (item == 11) Checkbox(d, 11);
        if (item == 1 || item == 2) break;
    }
    if (item == 1) {
        Str255 t;
        // Reads one text field as UTF-8 and returns it in Mac Roman, the encoding in which `Pstr`
        // expects the settings strings.
        auto holen = [&](SInt16 i) {
            Itemtextutf8holeninstring(d, i, t);
            return Str255(pv::text::Utf8ToMacRoman(t.view(), '?'));
        };
        s[kUploadserver] = holen(3);
        s[kUploadbenutzer] = holen(4);
        // The password does not go through `holen`: it stays UTF-8, so no character of it is
        // replaced by "?".
        Itemtextutf8holeninstring(d, 5, t);
        passwort = t.str();
        s[kUploadordner] = holen(6);
        p->Ftpoverwriteexisting = Controlstatusholen(d, 11) ? 1 : 0;
        // Must follow the assignments of server and user name, because the next lookup uses the
        // new values as its key.
        pv::bridges::SecretStore(Pstr(s[kUploadserver]), Pstr(s[kUploadbenutzer]), passwort);
        // With this slot empty, the next call goes to the secret store instead of taking a
        // password from the settings.
        s[kUploadpasswort] = Str255();
    }
    ModalLoeschen(d, position);
    return item == 1;
}

void Hochladestatusmelden(OSErr status, const std::string& detail) {
    // Success and the user's own cancelling stay silent. `detail` is shown only for the general
    // upload failure; the other cases have a fixed message or the system's text for the status.
    switch (status) {
        case noErr:
        case userCanceledErr: return;
        case pv::bridges::kUploadInvalidAddressErr: ALRTOK(kHochladenungueltig, Str255(), Str255(), 0); return;
        case pv::bridges::kUploadAuthenticationErr: ALRTOK(kHochladenabgewiesen, Str255(), Str255(), 0); return;
        case pv::bridges::kUploadDestinationExistsErr: Textmeldung(kHochladenvorhanden, ""); return;
        case pv::bridges::kUploadFailedErr: Textmeldung(kHochladenfehler, detail); return;
        default: Systemalrtausfuehren(status, Str255(), 0); return;
    }
}

// ---- The web album

void Listezeile(std::string& text, const std::string& zeile) { text += zeile + "\r\n"; }

// The texts of one album folder's three list files, gathered while copying and written at the end.
// `Datei` fills only the comments and meta texts; the callers add to `dateien` themselves, because
// `Albumexport` lists folders there too. For "a.jpg" and then "b.jpg", meta gets the single line
// "folderIcon=a.jpg" and comments gets "a.jpg=a" and "b.jpg=b".
struct Albumlisten {
    std::string dateien, kommentare, meta;
    bool erster = true;
    void Datei(const std::string& name) {
        if (erster) Listezeile(meta, "folderIcon=" + name);
        erster = false;
        Listezeile(kommentare, name + "=" + Ohneendung(name));
    }
};

// Creates the three list files (empty); false when one cannot be made.
bool Albumlistenanlegen(const std::string& ordner) {
    // Done before any image is copied, so a folder that cannot be written to is noticed at the
    // start. Lists already there under these names are emptied.
    for (const char* n : {"albumfiles.txt", "comments.properties", "meta.properties"}) {
        std::ofstream f(ordner + "/" + n, std::ios::binary | std::ios::trunc);
        if (!f) return false;
    }
    return true;
}

// Replaces the empty files made by `Albumlistenanlegen`. Binary mode keeps the CR LF line ends
// exactly as `Listezeile` made them.
void Albumlistenschreiben(const std::string& ordner, const Albumlisten& l) {
    const std::pair<const char*, const std::string*> dateien[] = {
        {"albumfiles.txt", &l.dateien}, {"comments.properties", &l.kommentare}, {"meta.properties", &l.meta}};
    for (const auto& [n, text] : dateien) {
        std::ofstream f(ordner + "/" + n, std::ios::binary | std::ios::trunc);
        f.write(text->data(), std::streamsize(text->size()));
    }
}

// Decides whether a file found inside a source folder goes into the album. Names starting with a
// dot and empty files are refused. `fs::file_size` does not return 0 on an error, so `fehler` has
// to be tested as well.
bool Albumdateinehmen(const std::string& pfad, const std::string& name) {
    std::error_code fehler;
    if (name.empty() || name[0] == '.' || fs::file_size(pfad, fehler) == 0 || fehler) return false;
    Str255 endung(pv::text::Utf8ToMacRoman(Endung(name), '_'));
    In7bitasciiwandeln(endung, 15, true, false);
    // The first list excludes: one match refuses the file, whatever the second list holds. The
    // count is limited to `kIgnorelistMax` so that the loop stays inside the array.
    for (SInt32 i = 0; i < std::min(G_ignorelistrec.anz, kIgnorelistMax); ++i)
        if (G_ignorelistrec.wort[i].view() == endung.view()) return false;
    // The second list admits: when it is empty every remaining file is taken, otherwise only files
    // whose extension is in it.
    if (G_ignorelist3rec.anz <= 0) return true;
    for (SInt32 i = 0; i < std::min(G_ignorelist3rec.anz, kIgnorelistMax); ++i)
        if (G_ignorelist3rec.wort[i].view() == endung.view()) return true;
    return false;
}

// ---- The disc-authoring export

std::string Dvdordnername() {
    const std::time_t jetzt = std::time(nullptr);
    std::tm t{};
    localtime_r(&jetzt, &t);
    char text[128];
    // Date and time in the form of the current locale, which may contain "/" and ":".
    std::strftime(text, sizeof text, "%x, %X", &t);
    std::string n = Ganzezeichen(text, 63);
    // "/" would split the name into two path components, and ":" is the separator in classic Mac
    // paths. A time of 14:30:05 becomes "14-30-05". One byte replaces one byte, so the limit of 63
    // still holds.
    for (char& c : n)
        if (c == ':' || c == '/') c = '-';
    return n;
}

}  // namespace

namespace pv::browserexport {

// Server and folder are joined as they stand; only the name is encoded. Folder "bilder" and name
// "a.jpg" end the address in "bilder/a.jpg", and "bilder/" gives the same, since a slash already
// there is not doubled.
std::string Hochladeadresse(const std::string& server, const std::string& ordner, const std::string& name) {
    std::string a = server + ordner;
    if (a.empty() || a.back() != '/') a += '/';
    return a + pv::bridges::UrlEncodeName(name);
}

std::string Siebenbitname(const std::string& utf8) {
    // Two steps: characters Mac Roman lacks become "_" here, then `In7bitasciiwandeln` reduces
    // what is left to 7 bits.
    Str255 n(pv::text::Utf8ToMacRoman(utf8.substr(0, 255), '_'));
    In7bitasciiwandeln(n, 255, false, false);
    return n.str();
}

OSErr Hochladen(const std::vector<std::string>& pfade, const std::string& server, const std::string& ordner,
                const std::string& benutzer, const std::string& passwort, bool ueberschreiben,
                Prozentdialogrec* fortschritt, std::string* detail) {
    // Checked before the first item, so no connection is tried with a refused address. An empty
    // list returns `noErr` without entering the loop, so `anzahl` is not 0 where it divides.
    if (!pv::bridges::UploadAddressAllowed(server)) return pv::bridges::kUploadInvalidAddressErr;
    const SInt32 anzahl = SInt32(pfade.size());
    for (SInt32 i = 0; i < anzahl; ++i) {
        const std::string& pfad = pfade[std::size_t(i)];
        const std::string adresse = Hochladeadresse(server, ordner, Siebenbitname(Dateiname(pfad)));
        const OSErr status = pv::bridges::UploadItem(
            adresse, pfad, benutzer, passwort, ueberschreiben,
            [&](double anteil) {
                bool stop = false;
                // Each item counts as an equal share of the bar, whatever its size. With 4 items,
                // halfway through the second, (1 + 0.5) * 100 / 4 gives 37.5, shown as 37. The
                // cancel state goes back to `UploadItem` as the callback's result.
                Prozentzahlsetzenmitabbrechen(fortschritt, SInt16((i + anteil) * 100 / anzahl), true, stop);
                return stop;
            },
            detail);
        // The items after a failure are not tried; those already uploaded stay on the server.
        if (status != noErr) return status;
    }
    return noErr;
}

bool Albumordnerkopieren(const std::string& quelle, const std::string& album) {
    if (!Albumlistenanlegen(album)) return false;
    Albumlisten l;
    std::error_code fehler;
    std::vector<fs::path> eintraege;
    // The error code keeps the iteration from throwing; on an error it ends and the entries read
    // so far are used.
    for (fs::directory_iterator it(quelle, fehler), ende; !fehler && it != ende; it.increment(fehler))
        eintraege.push_back(it->path());
    // Directory iteration has no fixed order. Sorting makes the list files, and the file chosen as
    // folder icon, the same on every run over the same files.
    std::sort(eintraege.begin(), eintraege.end());
    bool weiter = true;
    for (const fs::path& p : eintraege) {
        if (!weiter) break;
        const std::string name = p.filename().string();
        if (fs::is_directory(p, fehler)) {
            if (name[0] == '.') continue;
            const std::string neu = album + "/" + name;
            // A folder that already exists is filled further; one that cannot be made is skipped
            // and the next entry follows.
            if (::mkdir(neu.c_str(), 0777) != 0 && errno != EEXIST) continue;
            // Each subfolder gets its own three list files. A false result ends the loop here too
            // and is returned in turn, so a stop deep down ends the copying at all levels.
            weiter = Albumordnerkopieren(p.string(), neu);
            continue;
        }
        if (!fs::is_regular_file(p, fehler) || !Albumdateinehmen(p.string(), name)) continue;
        Listezeile(l.dateien, name);
        weiter = Dateikopieren(p.string(), album);
        l.Datei(name);
    }
    // Also reached after a stop, so the lists hold the entries handled up to then.
    Albumlistenschreiben(album, l);
    return weiter;
}

bool Albumexport(const std::vector<Gewaehlt>& auswahl, const std::string& album) {
    if (!Albumlistenanlegen(album)) return false;
    Albumlisten l;
    bool weiter = true;
    for (const Gewaehlt& g : auswahl) {
        if (!weiter) break;
        const std::string name = Dateiname(g.pfad);
        Listezeile(l.dateien, name);
        if (g.ordner) {
            const std::string neu = album + "/" + name;
            if (::mkdir(neu.c_str(), 0777) != 0 && errno != EEXIST) continue;
            weiter = Albumordnerkopieren(g.pfad, neu);
        } else {
            // A file the user selected directly is taken without `Albumdateinehmen`; the ignore
            // lists apply only to files found inside selected folders.
            weiter = Dateikopieren(g.pfad, album);
            l.Datei(name);
        }
    }
    Albumlistenschreiben(album, l);
    // A stopped copy still returns true, so `Browserjalbum` reports an error only when the list
    // files could not be made.
    return true;
}

std::string Dvdzielname(const std::string& ordner, const std::string& name) {
    if (!Existiert(ordner + "/" + name)) return name;
    // The limit counts bytes of UTF-8, so a name with accented letters keeps fewer than 24
    // characters.
    const std::string basis = Ganzezeichen(Ohneendung(name), 24);
    // Counts up until a name is free: if "IMG.jpg" exists the result is "IMG_2.jpg", and if that
    // exists too, "IMG_3.jpg".
    for (SInt32 n = 2;; ++n) {
        const std::string k = basis + "_" + std::to_string(n) + ".jpg";
        if (!Existiert(ordner + "/" + k)) return k;
    }
}

std::string Dvdexport(const std::vector<std::string>& dateien, bool umwandeln, const std::string& dokumente) {
    const std::string export_ = dokumente + "/Pixvane iDVD Export";
    if (::mkdir(export_.c_str(), 0777) != 0 && errno != EEXIST) return {};
    std::string ziel = export_ + "/" + Dvdordnername();
    // When the dated folder cannot be made, the files go straight into the export folder; only a
    // failure of the export folder itself gives the empty result.
    if (::mkdir(ziel.c_str(), 0777) != 0 && errno != EEXIST) ziel = export_;
    for (const std::string& datei : dateien) {
        // Asked for each file after the one before it was written, so two selected files with the
        // same name do not collide.
        const std::string name = Dvdzielname(ziel, Dateiname(datei));
        if (!umwandeln) {
            std::error_code fehler;
            // The error code keeps a failed copy from throwing; the loop goes on with the next
            // file.
            fs::copy_file(datei, ziel + "/" + name, fehler);
            continue;
        }
        Bildrec* bild = Leiseladen(datei);
        if (!bild) continue;
        // The order of the conditions matters: the image must be 32 bits before its buffer is
        // matched. If either step fails, the profile stays active and the tags stay in place.
        if (bild->Farbprofilaktiv && Auf32bitohnealpha(bild) &&
            PrvMatchGWorldToDisplay(bild->Bildgworld, bild->Bildfarbtabelle, bild->Farbprofilspec) == noErr) {
            // After matching, the pixels are no longer in the colours of the image's profile.
            // `Jpegschreiben` is told to keep metadata and profile, so the profile is switched off
            // and the two tags are removed first; otherwise the file would describe its colours
            // wrongly.
            bild->Farbprofilaktiv = false;
            for (UInt16 tag : {UInt16(40961), UInt16(34675)}) {
                // Set anew for each tag, so the second search does not start from where the first
                // one ended.
                SInt32 index = 0, ifd = -1;
                if (bild->Exifdaten && ExifNextTagIndex(index, tag, ifd, bild->Exifdaten))
                    ExifDeleteTagAt(index, bild->Exifdaten);
            }
        }
        Jpegschreiben(bild, ziel + "/" + name, 95, true);
        Bildfreigeben(bild);
    }
    return ziel;
}

}  // namespace pv::browserexport

void Browserupload(Browserrec* browser) {
    // Recorded before any check, so the command counts as started even when nothing is selected or
    // the dialog is cancelled.
    pv::browserexport::detail::Laufmerken("Browserupload", 0);
    std::string passwort;
    if (!browser || !Hochladedialog(passwort)) return;
    std::vector<std::string> pfade;
    for (const Gewaehlt& g : Auswahl(browser, true)) pfade.push_back(g.pfad);
    if (pfade.empty()) return;
    const Str255* s = G_prefstrptr->str;
    // `Hochladen` makes the same check, but testing here allows a message that shows the address,
    // before a progress dialog is opened.
    if (!pv::bridges::UploadAddressAllowed(Pstr(s[kUploadserver]))) {
        Textmeldung(kHochladenschema, Pstr(s[kUploadserver]));
        return;
    }
    Prozentdialogrec* fortschritt = Infodialogzeichnen(0, Str255(), Str255(), 0);
    Prozentbalkenzeichnen(fortschritt, true);
    std::string detail;
    const OSErr status = Hochladen(pfade, Pstr(s[kUploadserver]), Pstr(s[kUploadordner]), Pstr(s[kUploadbenutzer]),
                                   passwort, G_origingParameterPtr->Ftpoverwriteexisting != 0, fortschritt, &detail);
    // Closed before the result is reported, so the message does not appear together with the
    // progress dialog.
    Infodialogloeschen(fortschritt);
    Hochladestatusmelden(status, detail);
}

void Browserjalbum(Browserrec* browser) {
    pv::browserexport::detail::Laufmerken("Browserjalbum", 0);
    if (!browser) return;
    const std::string album = Exportordnerwaehlen(browser, kAlbumprompt);
    // Cancelling needs no message, and `Exportordnerwaehlen` has already given its own when the
    // browser's folder was chosen.
    if (album.empty()) return;
    if (!Albumexport(Auswahl(browser, true), album)) Textmeldung(kAlbumordnerfehler, album);
}

void Export_idvd(Browserrec* browser, SInt16 art) {
    pv::browserexport::detail::Laufmerken("Export_idvd", art);
    std::vector<std::string> dateien;
    // Folders are left out here, unlike in the upload and the web album, since `Dvdexport` handles
    // single files.
    for (const Gewaehlt& g : Auswahl(browser, false)) dateien.push_back(g.pfad);
    if (dateien.empty()) return;
    std::string dokumente;
    if (pv::files::FindFolderPath(kDocumentsFolderType, true, dokumente) != noErr) {
        Systemalrtausfuehren(SInt16(dirNFErr), Str255(), 0);
        return;
    }
    const std::string ordner = Dvdexport(dateien, art != 0, dokumente);
    if (ordner.empty()) {
        Systemalrtausfuehren(SInt16(ioErr), Str255(), 0);
        return;
    }
    // No disc-authoring program is driven here: the folder is the result.
    Textmeldung(kDvdordnertext, Programmtext(kDvdtext) + ": " + ordner);
}
