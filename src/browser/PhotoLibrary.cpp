/*
 * Shows iPhoto albums in a browser window and exports them as folders of copies or symbolic links.
 * Album data is loaded once by Albendatenladen and then read by index through the Prv calls, so
 * loading has to come before an album is shown or exported. Accessiphotolib runs the whole export:
 * it asks for the destination, loads the albums, makes a new folder, lets Albenexportieren fill it
 * while a progress dialog follows, reports what failed and opens a browser on the result. Pictures
 * are found by the same path lookup for display and export.
 */
#include "browser/PhotoLibrary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "bridges/PrvPhotoAlbums.h"
#include "browser/BrowserEntries.h"
#include "browser/BrowserIdle.h"
#include "browser/BrowserWindow.h"
#include "browser/FlatView.h"
#include "browser/InPlaceField.h"
#include "browser/IptcEditing.h"
#include "browser/SearchSupport.h"
#include "codecs/Iptc.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "metadata/FileMetadataReaders.h"
#include "metadata/IptcFields.h"
#include "metadata/XmpBridge.h"
#include "platform/corefoundation/CFString.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/WindowTitling.h"
#include "prefs/FolderChoosers.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "records/BrowserRecords.h"

namespace {

constexpr SInt16 kAlbenkeine = 287;           // message: no albums
constexpr SInt16 kAlbenexportfehler = 1485;   // program string: pictures not exported
constexpr SInt16 kAlbenzielfrage = 1486;      // program string: the destination prompt
constexpr OSErr kAlbenvoll = -5008;
constexpr OSType kAlbenprogramm = 0x4150504C;  // 'APPL'
// In bytes: 1 MiB, compared with the free space during an export.
constexpr UInt64 kAlbenmindestfrei = 1048576;

// Without a slash find_last_of gives npos, and npos + 1 is 0, so the whole text is returned.
std::string AlbenName(const std::string& pfad) { return pfad.substr(pfad.find_last_of('/') + 1); }

bool AlbenKopieren(const std::string& quelle, const std::string& ziel) {
    const int ein = ::open(quelle.c_str(), O_RDONLY | O_CLOEXEC);
    if (ein < 0) return false;
    // O_EXCL makes an existing target an error. Two pictures of the same file name in one album
    // folder therefore never overwrite each other: the second fails and is listed in the report.
    const int aus = ::open(ziel.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (aus < 0) {
        ::close(ein);
        return false;
    }
    std::vector<char> puffer(1 << 20);
    bool gut = true;
    for (;;) {
        const ssize_t n = ::read(ein, puffer.data(), puffer.size());
        // A signal can interrupt the call before any data has moved; this is no error, and the
        // read is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Zero is the regular end of the file, a negative count a read error.
            gut = n == 0;
            break;
        }
        // One write may take fewer bytes than asked for, so it repeats from w until the whole
        // block is out.
        for (ssize_t w = 0; w < n;) {
            const ssize_t k = ::write(aus, puffer.data() + w, std::size_t(n - w));
            if (k < 0 && errno == EINTR) continue;
            if (k <= 0) {
                gut = false;
                break;
            }
            w += k;
        }
        if (!gut) break;
    }
    ::close(ein);
    // Some file systems report a failed write only on closing, so this result counts as well.
    if (::close(aus) != 0) gut = false;
    // Removes the incomplete copy. It is certain to be one made here, because an existing target
    // has already led to the early return above.
    if (!gut) ::unlink(ziel.c_str());
    return gut;
}

// Caption into the caption, comment into the headline (each only when that
// field is empty), the rating; then the IPTC fields into the XMP data, and
// both written into the copy where its kind keeps them.
void AlbenMetadaten(const std::string& kopie, const std::string& caption, const std::string& comment, SInt32 rating) {
    FSSpec spec{};
    if (pv::files::PathToSpec(kopie, spec) != noErr) return;
    FileMetadata daten(spec);
    // Takes the record out of daten, so that it is released only once, by Exitiptchdl at the end.
    // The handle may be null here; the setters below can create the record.
    Handle iptc = daten.iptc;
    daten.iptc = nullptr;
    std::vector<char> feld(40000);
    // The getter serves only as a test for an existing value, and the text it puts into feld is
    // not used. What the picture file already says wins over the album data.
    if (!caption.empty() && !PasGetIPTCVal(iptc, 0, feld.data(), feld.size()))
        PasSetIPTCVal(iptc, 0, caption.data(), SInt32(caption.size()), true, 4);
    if (!comment.empty() && !PasGetIPTCVal(iptc, 2, feld.data(), feld.size()))
        PasSetIPTCVal(iptc, 2, comment.data(), SInt32(comment.size()), true, 4);
    const std::string bewertung = std::to_string(rating);
    // A rating of 0 is not written, so a rating already in the file stays.
    if (rating > 0) PasSetIPTCVal(iptc, 20, bewertung.data(), SInt32(bewertung.size()), true, 4);
    // Still null if the file had no record and the album data gave nothing to set; the copy then
    // stays as it was made.
    if (iptc) {
        Handle paket = nullptr;
        IPTCToXMP(daten.xmpObject, iptc, paket, Str255(), 0, 0, 0);
        const std::string endung = pv::browser::search::Grossendung(AlbenName(kopie));
        Iptcmetadatenaktualisieren(spec, daten.format, Str255(endung), iptc, paket, true, false);
        if (paket) DisposeHandle(paket);
        Exitiptchdl(iptc);
    }
}

// The picture's file: its image path, else its thumbnail path (both logged
// when they do not lead to a file).
bool AlbenBildpfad(SInt32 key, std::string& pfad, bool melden) {
    std::string bild, thumb;
    PrvIPhotoImageInfo(key, nullptr, nullptr, nullptr, &bild, &thumb);
    // The order is the preference: the thumbnail is tried only after the image path has failed.
    // The entries refer to the two strings above, which outlive the loop.
    const struct {
        const std::string& pfad;
        const char* meldung;
    } wege[] = {{bild, " will try to use thumbnail; incorrect path: "}, {thumb, " incorrect thumbnail path: "}};
    for (const auto& weg : wege) {
        struct stat st {};
        // stat follows symbolic links, so a link to a regular file is accepted, while a folder or
        // a dangling link is not.
        if (!weg.pfad.empty() && weg.pfad.size() <= 1024 && ::stat(weg.pfad.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            pfad = weg.pfad;
            return true;
        }
        if (!melden) continue;
        // Always written, to standard error (standard output is the command
        // line's).
        std::fprintf(stderr, "[PV] Error in the iPhoto database: %d%s\n%s\n", int(fnfErr), weg.meldung,
                     weg.pfad.c_str());
    }
    return false;
}

}  // namespace

namespace pv::browser::photolibrary {

bool Albendatenladen() {
    const Parameterrec* p = G_origingParameterPtr;
    FSSpec ordner{};
    // The user's own library folder is used only if the setting is on and its alias still
    // resolves; in all other cases null is passed.
    const bool alternativ = p && p->Browseruseralternativeiphotolib && G_folderptr && G_folderptr->Iphotolib &&
                            pv::aliases::ResolveAliasHandle(G_folderptr->Iphotolib, ordner) == noErr;
    PrvLoadIPhotoAlbumData(alternativ ? &ordner : nullptr);
    return PrvIPhotoAlbumCount() > 0;
}

std::string Exportordnermachen(const std::string& ziel) {
    // Tries "iPhoto Export", then "iPhoto Export2" up to "iPhoto Export21". mkdir fails on an
    // existing name, so each export gets a new folder; if no attempt succeeds, the destination
    // itself is used.
    for (SInt32 n = 1; n <= 21; ++n) {
        const std::string pfad = ziel + "/iPhoto Export" + (n == 1 ? std::string() : std::to_string(n));
        if (::mkdir(pfad.c_str(), 0755) == 0) return pfad;
    }
    return ziel;
}

Exportbericht Albenexportieren(const std::string& ordner, bool kopieren,
                               const std::function<bool(SInt32)>& fortschritt) {
    Exportbericht bericht;
    SInt64 gesamt = 0, erledigt = 0;
    // Counted per album, so a picture that lies in two albums counts twice, just as it is exported
    // twice.
    for (SInt32 a = 0; a < PrvIPhotoAlbumCount(); ++a) gesamt += PrvIPhotoAlbumImageCount(a);
    for (SInt32 a = 0; a < PrvIPhotoAlbumCount() && !bericht.abgebrochen && !bericht.volleplatte; ++a) {
        // An album name is one folder name: a slash cannot stand in it.
        std::string name = PrvIPhotoAlbumName(a);
        for (char& c : name)
            if (c == '/') c = ':';
        // An empty name would lead to the export folder itself, "." as well and ".." to its
        // parent. The third album, with index 2, becomes "Album 3" instead.
        if (name.empty() || name == "." || name == "..") name = "Album " + std::to_string(a + 1);
        const std::string albumordner = ordner + "/" + name;
        ::mkdir(albumordner.c_str(), 0755);
        for (SInt32 i = 0; i < PrvIPhotoAlbumImageCount(a); ++i) {
            const SInt32 key = PrvIPhotoAlbumImageKey(a, i);
            std::string quelle, caption, comment;
            SInt32 rating = 0;
            PrvIPhotoImageInfo(key, &caption, &comment, &rating, nullptr, nullptr);
            if (AlbenBildpfad(key, quelle, false)) {
                const std::string ziel = albumordner + "/" + AlbenName(quelle);
                bool gut = false;
                if (kopieren) {
                    gut = AlbenKopieren(quelle, ziel);
                    // Done for copies only: writing through a link would change the picture in the
                    // library.
                    if (gut) AlbenMetadaten(ziel, caption, comment, rating);
                } else {
                    gut = ::symlink(quelle.c_str(), ziel.c_str()) == 0;
                }
                if (gut) ++bericht.geschrieben;
                else bericht.fehlgeschlagen.push_back(AlbenName(quelle));
            } else {
                // No path is known here, so the report names the picture by its key, for example
                // "#118".
                bericht.fehlgeschlagen.push_back("#" + std::to_string(key));
            }
            ++erledigt;
            // With 7 of 30 pictures done this passes 23. Failed pictures count as done too, so the
            // bar still reaches 100.
            if (fortschritt && !fortschritt(SInt32(gesamt ? 100 * erledigt / gesamt : 100))) bericht.abgebrochen = true;
            struct statvfs vfs {};
            // Free space is checked only after every twentieth picture, to save the call for the
            // others. Free blocks times block size gives the bytes, widened to 64 bits first so
            // that large volumes do not overflow.
            if (erledigt % 20 == 0 && ::statvfs(ordner.c_str(), &vfs) == 0 &&
                UInt64(vfs.f_bavail) * vfs.f_frsize < kAlbenmindestfrei) {
                bericht.volleplatte = true;
                break;
            }
        }
    }
    return bericht;
}

}  // namespace pv::browser::photolibrary

bool Browserset_iphoto_album(Browserrec* browser, SInt32 album) {
    if (!browser || album < 0 || album >= PrvIPhotoAlbumCount()) return false;
    // The edit field and the browser's thread have to be finished before the entries are deleted,
    // as they could otherwise still be working on them.
    Browserremoveeditfield(browser, true);
    Killthread(browser);
    Browserlisteloeschen(browser->Dateieintraege, browser->Eintraganzahl);
    // Points at the link that takes the next entry: first the list head, then the Naechster of the
    // last entry. Appending so needs no search for the end and no special case for the first
    // entry.
    Browserdateirec** ende = &browser->Dateieintraege;
    for (SInt32 i = 0; i < PrvIPhotoAlbumImageCount(album); ++i) {
        std::string pfad;
        // Pictures without a usable file are left out and logged, so the list can be shorter than
        // the album.
        if (!AlbenBildpfad(PrvIPhotoAlbumImageKey(album, i), pfad, true)) continue;
        Browserdateirec* e = pv::browser::Eintragerzeugen(pfad);
        if (!e) continue;
        // An application is entered as kind 2 and marked as no picture; everything else is kind 0.
        e->Eintragsart = e->Dateityp == kAlbenprogramm ? 2 : 0;
        e->Keinbild = e->Eintragsart == 2 ? 1 : 0;
        e->Markiert = 0;
        // The album's order is kept whatever the window's sort key.
        *ende = e;
        ende = &e->Naechster;
        ++browser->Eintraganzahl;
    }
    browser->Suchergebnisanzeige = false;
    browser->Albumanzeige = true;
    // An album's pictures can come from many folders, so the browser gives up its folder
    // reference.
    browser->Ordnervol = 0;
    browser->Ordnerid = 0;
    if (browser->Browserfenster) {
        const std::string titel = "iPhoto: " + PrvIPhotoAlbumName(album);
        if (CFStringRef s = CFStringCreateWithCString(nullptr, titel.c_str(), kCFStringEncodingUTF8)) {
            SetWindowTitleWithCFString(browser->Browserfenster, s);
            CFRelease(s);
        }
    }
    Refreshdisplay(browser);
    return true;
}

void Accessiphotolib(bool kopieren) {
    SInt16 volume = 0;
    SInt32 dirID = 0;
    Str255 name;
    // The destination is asked for before the albums are loaded, so cancelling costs no loading
    // time.
    if (!Pfadholen(volume, dirID, name, nullptr, kAlbenzielfrage)) return;
    std::string ziel;
    if (pv::files::DirIDToPath(dirID, ziel) != noErr) return;
    if (!pv::browser::photolibrary::Albendatenladen()) {
        ALRTOK(kAlbenkeine, Str255(), Str255(), 0);
        return;
    }
    const std::string ordner = pv::browser::photolibrary::Exportordnermachen(ziel);
    Prozentdialogrec* fortschritt = Infodialogzeichnen(0, Str255("iPhoto Export..."), Str255(), 0);
    Prozentbalkenzeichnen(fortschritt, true);
    const pv::browser::photolibrary::Exportbericht bericht =
        pv::browser::photolibrary::Albenexportieren(ordner, kopieren, [&](SInt32 prozent) {
            bool abgebrochen = false;
            Prozentzahlsetzenmitabbrechen(fortschritt, SInt16(prozent), true, abgebrochen);
            return !abgebrochen;
        });
    Infodialogloeschen(fortschritt);
    if (bericht.volleplatte) Systemalrtausfuehren(kAlbenvoll, Str255(pv::text::Utf8ToMacRoman(AlbenName(ordner))), 0);
    if (!bericht.fehlgeschlagen.empty()) {
        Str255 text, liste;
        Stringholen(kAlbenexportfehler, text);
        const std::string anzahl = std::to_string(bericht.fehlgeschlagen.size());
        std::string t(text.view());
        // The '#' in the message stands for the number of failed pictures.
        if (const auto p = t.find('#'); p != std::string::npos) t.replace(p, 1, anzahl);
        for (const std::string& n : bericht.fehlgeschlagen) {
            // Keeps the list within a Str255, counting two bytes for the separator. The first name
            // that does not fit ends the list, while the number in the message still covers all of
            // them.
            if (liste.length() + n.size() + 2 > 250) break;
            if (!liste.empty()) liste.append(", ");
            liste.append(pv::text::Utf8ToMacRoman(n));
        }
        Mystandardalert(Str255(t), liste, Str255("OK"), Str255(), Str255(), 1);
    }
    FSSpec export_{};
    SInt32 eigene = 0;
    if (pv::files::PathToDirID(ordner, eigene) == noErr && pv::files::PathToSpec(ordner, export_) == noErr) {
        // The spec names the export folder as an item of its parent. With the folder's own ID as
        // parent it points inside, so the new browser shows the contents of the export.
        export_.parID = eigene;
        Browserrec* browser = nullptr;
        Neuerbrowser(browser, export_);
    }
}
