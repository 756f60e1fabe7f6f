/*
 * Reads the AlbumData.xml of an iPhoto library into one data set shared by the whole program and
 * answers queries on its albums and pictures. PrvLoadIPhotoAlbumData finds the library folder,
 * takes the whole file into memory and hands it to ParsePhotoAlbumData, which runs expat over it.
 * The expat handlers keep a stack of open elements and the last key, and pass each finished text
 * to Kind, which files it under the current album or image. The query functions only read the
 * shared data, so they give empty answers until a load has filled it.
 */
#include "bridges/PrvPhotoAlbums.h"

#include <expat.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include "foundation/ProgressDialog.h"
#include "platform/files/Folders.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Dialogs.h"

namespace pv::bridges {

namespace {

// What the expat handlers share during one parse. It refers to the caller's data, so whatever was
// read before an error or a stop stays with the caller.
struct Leser {
    XML_Parser parser = nullptr;
    PhotoAlbumData& daten;
    // The open elements, outermost first; the element whose text is being gathered is the last
    // one.
    std::vector<std::string> elemente;
    std::string text;
    std::string schluessel;  // the text of the last key
    // Set by the text "Master Image List" and kept to the end of the parse: from then on numeric
    // keys begin images, and album entries are no longer taken.
    bool hauptliste = false;
    // The depth of the dictionary of the album begun last while the reader
    // is inside it, else none: a "KeyList" elsewhere (a film roll's, which
    // the library lists after its albums) belongs to no album.
    std::size_t albumtiefe = SIZE_MAX;
    const PhotoAlbumProgress* fortschritt = nullptr;
    bool gestoppt = false;  // the progress asked to stop
};

// Tells the progress how far the reading is, right after an album or an
// image was begun; when it asks to stop, that one (nothing of it read yet)
// is dropped and the parser stops.
void Fortschrittmelden(Leser& l, bool album) {
    if (!l.fortschritt || !*l.fortschritt || l.gestoppt) return;
    // Expat answers a negative index when it has no position; that is reported as 0.
    const XML_Index byte = XML_GetCurrentByteIndex(l.parser);
    if (!(*l.fortschritt)(l.daten.albums.size(), l.daten.images.size(), byte > 0 ? std::size_t(byte) : 0)) {
        l.gestoppt = true;
        if (album) {
            l.daten.albums.pop_back();
            // Without this, the key lists still coming from the parser would go to the album
            // before the dropped one.
            l.albumtiefe = SIZE_MAX;
        } else {
            l.daten.images.pop_back();
        }
        XML_StopParser(l.parser, XML_FALSE);
    }
}

// The integer value at the text's start (0 when there is none).
SInt64 Zahl(const std::string& s) {
    // strtoll sets errno on overflow but does not clear it, so an older ERANGE would otherwise
    // turn a good number into 0.
    errno = 0;
    const long long v = std::strtoll(s.c_str(), nullptr, 10);
    if (errno == ERANGE) return 0;
    // Held to 32 bits for the casts of the callers: "3000000000" gives 2147483647, while a number
    // of twenty nines overflows strtoll and gives 0.
    return std::clamp<long long>(v, INT32_MIN, INT32_MAX);
}

bool Leerraum(const std::string& s) {
    return s.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Files one text; eltern is the name of the element that holds it. The last key stays in force
// until the next one, so every string of the array after "KeyList" counts as an entry of it. Blank
// texts do not arrive here: an album with a blank name is not begun, and its keys are dropped.
void Kind(Leser& l, const std::string& eltern, const std::string& text) {
    if (text == "Master Image List") l.hauptliste = true;
    if (eltern == "key") {
        l.schluessel = text.substr(0, 255);
        // In the main list a key that starts with a number of 1 or more begins an image; names
        // such as "Caption" give 0 and only say what the next value is.
        if (l.hauptliste && Zahl(text) >= 1) {
            l.daten.images.push_back(PhotoImage{});
            l.daten.images.back().key = SInt32(Zahl(text));
            if (l.daten.images.size() % 500 == 0) Fortschrittmelden(l, false);
        }
        return;
    }
    if (!l.hauptliste) {
        // Three open elements are plist, dict and string, so only the archive path of the
        // outermost dictionary is taken.
        if (l.schluessel == "Archive Path" && eltern == "string" && l.elemente.size() == 3) {
            l.daten.archivePath = text;
        } else if (l.schluessel == "AlbumName" && eltern == "string") {
            // With plist, dict, array, dict and string open the size is 5 and albumtiefe becomes
            // 3, the stack size left once the album's dictionary is closed. A key list counts only
            // when it follows the name in that dictionary.
            l.daten.albums.push_back(PhotoAlbum{text, {}});
            // The string's parent is the album's dictionary.
            l.albumtiefe = l.elemente.size() >= 2 ? l.elemente.size() - 2 : SIZE_MAX;
            if (l.daten.albums.size() % 10 == 0) Fortschrittmelden(l, true);
        } else if (l.schluessel == "KeyList" && eltern == "string" && l.albumtiefe != SIZE_MAX &&
                   !l.daten.albums.empty() && Zahl(text) >= 1) {
            // The current album is the last one begun.
            l.daten.albums.back().keys.push_back(SInt32(Zahl(text)));
        }
        return;
    }
    // The current image is the last one begun.
    if (l.daten.images.empty()) return;
    PhotoImage& b = l.daten.images.back();
    if (l.schluessel == "Caption" && eltern == "string") b.caption = text;
    else if (l.schluessel == "Comment" && eltern == "string") b.comment = text;
    else if (l.schluessel == "Rating" && eltern == "integer") b.rating = SInt32(Zahl(text));
    else if (l.schluessel == "ImagePath" && eltern == "string") b.imagePath = text;
    else if (l.schluessel == "ThumbPath" && eltern == "string") b.thumbPath = text;
}

void XMLCALL Anfang(void* d, const XML_Char* name, const XML_Char**) {
    Leser& l = *static_cast<Leser*>(d);
    l.text.clear();
    // Bounds the stack: a 257th nested element ends the parse as an error, not as a stop by the
    // user.
    if (l.elemente.size() >= 256) {
        XML_StopParser(l.parser, XML_FALSE);
        return;
    }
    l.elemente.emplace_back(name);
}

void XMLCALL Ende(void* d, const XML_Char*) {
    Leser& l = *static_cast<Leser*>(d);
    if (l.elemente.empty()) return;
    // The element is still on the stack here, because Kind needs both its name and the depth. The
    // indentation between elements is passed over as blank.
    if (!l.text.empty() && !Leerraum(l.text)) Kind(l, l.elemente.back(), l.text);
    l.text.clear();
    l.elemente.pop_back();
    // The album's own dictionary has just been closed; elements inside it leave a larger stack.
    if (l.elemente.size() == l.albumtiefe) l.albumtiefe = SIZE_MAX;
}

void XMLCALL Zeichen(void* d, const XML_Char* s, int n) {
    Leser& l = *static_cast<Leser*>(d);
    // Expat may deliver one text in several pieces, so they are joined here. A piece that would
    // take the text past 65,536 bytes is left out whole.
    if (l.text.size() + std::size_t(n) <= 65536) l.text.append(s, std::size_t(n));
}

// Entity declarations are refused: nothing is expanded.
void XMLCALL Entitaet(void* d, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                      const XML_Char*, const XML_Char*) {
    XML_StopParser(static_cast<Leser*>(d)->parser, XML_FALSE);
}

PhotoAlbumData g_daten;
// Set as soon as a load is tried, whatever comes of it; only ResetPhotoAlbums permits another.
bool g_geladen = false;
std::string g_bibliothek;  // the library folder read

// A path inside the archive path that leads to nothing, moved into the
// library folder read.
std::string Bibliothekspfad(const std::string& pfad) {
    std::string archiv = g_daten.archivePath;
    while (archiv.size() > 1 && archiv.back() == '/') archiv.pop_back();
    if (pfad.empty() || archiv.empty() || g_bibliothek.empty() || archiv == g_bibliothek) return pfad;
    // The slash after the prefix keeps "/Old/Library2/a.jpg" from counting as inside
    // "/Old/Library". The length test comes first so that the index is within the path.
    if (pfad.size() <= archiv.size() || pfad.compare(0, archiv.size(), archiv) != 0 || pfad[archiv.size()] != '/')
        return pfad;
    struct stat st {};
    // A file still present at its recorded place wins over the library folder.
    if (::stat(pfad.c_str(), &st) == 0) return pfad;
    // With the archive "/Old/Library" and the library read from "/New", "/Old/Library/2004/a.jpg"
    // becomes "/New/2004/a.jpg". Whether that file exists is not checked.
    return g_bibliothek + pfad.substr(archiv.size());
}

}  // namespace

// Empties daten first. False stands for too large a file, no parser, damaged XML or a stop; only
// gestoppt tells the stop from the others.
bool ParsePhotoAlbumData(std::string_view xml, PhotoAlbumData& daten, const PhotoAlbumProgress& fortschritt,
                         bool* gestoppt) {
    daten = PhotoAlbumData{};
    if (gestoppt) *gestoppt = false;
    if (xml.size() > kMaxPhotoAlbumFile) return false;
    Leser l{XML_ParserCreate("UTF-8"), daten, {}, {}, {}, false};
    l.fortschritt = &fortschritt;
    if (!l.parser) return false;
    XML_SetUserData(l.parser, &l);
    XML_SetElementHandler(l.parser, Anfang, Ende);
    XML_SetCharacterDataHandler(l.parser, Zeichen);
    XML_SetEntityDeclHandler(l.parser, Entitaet);
    XML_SetParamEntityParsing(l.parser, XML_PARAM_ENTITY_PARSING_NEVER);
    bool ok = true;
    const std::size_t stueck = 1 << 16;
    for (std::size_t i = 0; ok; i += stueck) {
        // The last piece is marked as final, which lets expat report a document that breaks off.
        // 150,000 bytes go in as 65,536, 65,536 and 18,928; an empty text is one final piece of 0
        // bytes and fails.
        const bool letztes = i + stueck >= xml.size();
        const std::size_t n = letztes ? xml.size() - std::min(i, xml.size()) : stueck;
        ok = XML_Parse(l.parser, xml.data() + std::min(i, xml.size()), int(n), letztes) == XML_STATUS_OK;
        if (letztes) break;
    }
    if (gestoppt) *gestoppt = l.gestoppt;
    // A stop by the progress also ends as an expat error but is no fault of the file, so it is not
    // reported. The error's code and position must be fetched before the parser is freed.
    if (!ok && !l.gestoppt) {
        const XML_Error code = XML_GetErrorCode(l.parser);
        std::fprintf(stderr, "Parse error (%d) %s on line %lu, character %lu\n", int(code), XML_ErrorString(code),
                     static_cast<unsigned long>(XML_GetCurrentLineNumber(l.parser)),
                     static_cast<unsigned long>(XML_GetCurrentColumnNumber(l.parser)));
    }
    XML_ParserFree(l.parser);
    return ok;
}

namespace {
std::function<void(Prozentdialogrec*)> g_fortschrittbeobachter;

// The progress dialog of a large library: shown once there are more than 50
// albums or 500 pictures, its second line counting both; the bar follows
// the bytes read. False when the user clicked Stop.
class Albenfortschritt {
public:
    explicit Albenfortschritt(std::size_t groesse) : groesse_(groesse) {}
    ~Albenfortschritt() { Infodialogloeschen(rec_); }
    Albenfortschritt(const Albenfortschritt&) = delete;
    Albenfortschritt& operator=(const Albenfortschritt&) = delete;

    bool operator()(std::size_t alben, std::size_t bilder, std::size_t byte) {
        if (!rec_) {
            // Reports come at every tenth album and every 500th picture. The dialog therefore
            // opens at the 60th album, or with 50 albums or fewer at the 1,000th picture.
            if (alben <= 50 && bilder <= 500) return true;
            rec_ = Infodialogzeichnen(1, Str255("Reading the photo library..."), Str255(), kProzentmodusnormal);
            // Reading goes on without a dialog; the next report tries again to make one.
            if (!rec_) return true;
            Progresssofortausgeben(rec_);
            Prozentbalkenzeichnen(rec_, true);
        }
        const std::string zahlen = std::to_string(alben) + (alben == 1 ? " album, " : " albums, ") +
                                   std::to_string(bilder) + (bilder == 1 ? " picture" : " pictures");
        if (rec_->dialogoffen && rec_->dialog) {
            DialogItemType art = 0;
            Handle h = nullptr;
            Rect box{};
            GetDialogItem(rec_->dialog, kProzentitemtext2, &art, &h, &box);
            if (h) SetDialogItemText(h, Str255(zahlen));
        } else {
            rec_->text2 = Str255(zahlen);
        }
        bool abgebrochen = false;
        // 300,000 of 1,200,000 bytes give 25. The position is capped at the size, so the result
        // stays within 0 to 100, and a size of 0 skips the division.
        const SInt64 prozent = groesse_ > 0 ? SInt64(std::min(byte, groesse_) * 100 / groesse_) : 0;
        Prozentzahlsetzenmitabbrechen(rec_, SInt16(prozent), true, abgebrochen);
        if (g_fortschrittbeobachter) g_fortschrittbeobachter(rec_);
        return !abgebrochen;
    }

private:
    std::size_t groesse_;
    Prozentdialogrec* rec_ = nullptr;
};
}  // namespace

namespace detail {
void SetPhotoAlbumProgressWatcher(std::function<void(Prozentdialogrec*)> watcher) {
    g_fortschrittbeobachter = std::move(watcher);
}

void ResetPhotoAlbums() {
    g_daten = PhotoAlbumData{};
    g_geladen = false;
    g_bibliothek.clear();
}
}  // namespace detail

}  // namespace pv::bridges

using pv::bridges::g_bibliothek;
using pv::bridges::g_daten;
using pv::bridges::g_geladen;

// Reads the library in ordner, or the default one for nil. A second call gives 1 without reading,
// even after a failure or for another folder. A stop gives userCanceledErr and keeps what was
// read; damaged XML gives noErr with the part read before the error.
OSErr PrvLoadIPhotoAlbumData(const FSSpec* ordner) {
    if (g_geladen) return 1;
    g_geladen = true;
    std::string pfad;
    if (ordner) {
        const OSErr status = pv::files::SpecToPath(*ordner, pfad);
        if (status != noErr) return status;
    } else {
        // The default library: "iPhoto Library" in the user's pictures
        // folder (the desktop's, else Pictures in the home folder).
        std::string bilder;
        if (pv::files::FindFolderPath(kPictureDocumentsFolderType, false, bilder) != noErr || bilder.empty())
            return fnfErr;
        pfad = bilder + "/iPhoto Library";
    }
    std::ifstream f(pfad + "/AlbumData.xml", std::ios::binary);
    if (!f) return fnfErr;
    std::string xml;
    char block[1 << 16];
    // The last read usually comes up short and fails the stream, so the byte count decides: 70,000
    // bytes arrive as 65,536, then 4,464, then 0, which ends the loop.
    while (f.read(block, sizeof block), f.gcount() > 0) {
        if (xml.size() + std::size_t(f.gcount()) > pv::bridges::kMaxPhotoAlbumFile) return memFullErr;
        xml.append(block, std::size_t(f.gcount()));
    }
    // Kept without trailing slashes, since Bibliothekspfad compares it with the trimmed archive
    // path and appends a rest that starts with a slash.
    g_bibliothek = pfad;
    while (g_bibliothek.size() > 1 && g_bibliothek.back() == '/') g_bibliothek.pop_back();
    bool gestoppt = false;
    bool gelesen = false;
    {
        // The dialog belongs to this block and is taken down at its end, before the outcome is
        // handled. It goes to the parser by reference because it cannot be copied.
        pv::bridges::Albenfortschritt fortschritt(xml.size());
        gelesen = pv::bridges::ParsePhotoAlbumData(xml, g_daten, std::ref(fortschritt), &gestoppt);
    }
    // Asked first, because a stopped parse also returns false.
    if (gestoppt) {
        std::fprintf(stderr, "[PV] Reading the photo library stopped: %zu albums, %zu pictures read\n",
                     g_daten.albums.size(), g_daten.images.size());
        return userCanceledErr;
    }
    if (!gelesen) std::fprintf(stderr, "parse failed\n");
    return noErr;
}

SInt32 PrvIPhotoAlbumCount() { return SInt32(g_daten.albums.size()); }

std::string PrvIPhotoAlbumName(SInt32 album) {
    if (album < 0 || album >= PrvIPhotoAlbumCount()) return {};
    return g_daten.albums[std::size_t(album)].name;
}

SInt32 PrvIPhotoAlbumImageCount(SInt32 album) {
    if (album < 0 || album >= PrvIPhotoAlbumCount()) return 0;
    return SInt32(g_daten.albums[std::size_t(album)].keys.size());
}

// 0 means no such entry; it cannot be mistaken for a key, as only keys of 1 or more are stored. A
// wrong album number is caught too, since its image count is 0.
SInt32 PrvIPhotoAlbumImageKey(SInt32 album, SInt32 position) {
    if (position < 0 || position >= PrvIPhotoAlbumImageCount(album)) return 0;
    return g_daten.albums[std::size_t(album)].keys[std::size_t(position)];
}

// Each result may be nil when it is not wanted. An unknown key gives the values of a fresh
// PhotoImage, and of several images with the same key the first in the file counts.
void PrvIPhotoImageInfo(SInt32 key, std::string* caption, std::string* comment, SInt32* rating,
                        std::string* imagePath, std::string* thumbPath) {
    const pv::bridges::PhotoImage leer;
    const pv::bridges::PhotoImage* b = &leer;
    for (const auto& i : g_daten.images)
        if (i.key == key) {
            b = &i;
            break;
        }
    if (caption) *caption = b->caption;
    if (comment) *comment = b->comment;
    if (rating) *rating = b->rating;
    if (imagePath) *imagePath = pv::bridges::Bibliothekspfad(b->imagePath);
    if (thumbPath) *thumbPath = pv::bridges::Bibliothekspfad(b->thumbPath);
}
