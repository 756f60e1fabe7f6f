/*
 * Fetches an image from a web address, given by the caller or typed into a dialog, and opens it
 * from the desktop. The data goes to a temporary file first, under a byte limit shared by all
 * downloads, and is then placed on the desktop under a name derived from the address, without
 * replacing an existing item. Only after that is the file handed to the normal open routine. A
 * failure before the open stops the sequence and returns its error code, with an alert unless the
 * call is silent.
 */
#include "fileio/OpenFromURL.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bridges/PrvDownload.h"
#include "fileio/FileIO.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/ModalDialogs.h"
#include "foundation/TempFiles.h"
#include "platform/files/Files.h"
#include "platform/files/Folders.h"
#include "platform/ui/Dialogs.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kUrlDialog = 470;
constexpr SInt16 kUrlItem = 4;
constexpr SInt16 kLastUrlSlot = 49;
constexpr SInt16 kUrlDialogPosSlot = 214;
constexpr unsigned long long kDefaultLimit = 1ull << 30;

std::atomic<unsigned long long> g_limit{kDefaultLimit};

// Returns -1 for a character that is no hex digit, which lets the caller leave a malformed percent
// sequence as it stands.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Asks for the address; false when cancelled.
bool AskForUrl(Str255& url) {
    SInt32 dummy = 0;
    // Without the position table the dialog still needs a variable to refer to, so a local one
    // takes its place and the position is forgotten afterwards.
    SInt32& position = G_dialogposptr ? G_dialogposptr->pos[kUrlDialogPosSlot] : dummy;
    DialogRef d = ModalZeichnen(kUrlDialog, position);
    if (!d) return false;
    if (G_prefstrptr) ItemTextSetzen(d, kUrlItem, G_prefstrptr->str[kLastUrlSlot]);
    Itemtextselektieren(d, kUrlItem);
    SInt16 item = 0;
    do Modalwartenauftastenormal(d, item);
    while (item != 1 && item != 2);
    Itemtextholen(d, kUrlItem, url);
    // Only a confirmed, non-empty address is remembered for the next call; cancelling keeps the
    // earlier one.
    if (item == 1 && !url.empty() && G_prefstrptr) G_prefstrptr->str[kLastUrlSlot] = url;
    ModalLoeschen(d, position);
    return item == 1;
}

// Moves the downloaded file to `folder`/`name`, or to "name 2.ext", "name
// 3.ext", ... when taken; never over an existing item. `placed` gets the path.
OSErr PlaceWithoutReplacing(const std::string& temp, const std::string& folder, const std::string& name,
                            std::string& placed) {
    // Splits at the last dot, so a second "a.tar.gz" becomes "a.tar 2.gz". A leading dot does not
    // count: ".profile" has no extension and becomes ".profile 2".
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string ext = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
    for (int n = 1; n < 10000; ++n) {
        std::string candidate = n == 1 ? name : stem + " " + std::to_string(n) + ext;
        // Shortened this way a name has at most 200 + 1 + 4 + 40 = 245 bytes, and the number that
        // makes it unique survives.
        if (candidate.size() > 255) candidate = stem.substr(0, 200) + " " + std::to_string(n) + ext.substr(0, 40);
        const std::string target = folder + "/" + candidate;
        // A hard link fails with EEXIST when the name is taken, whereas a rename would replace the
        // item. Test and creation are one step, so no other process can slip in between.
        if (::link(temp.c_str(), target.c_str()) == 0) {
            ::unlink(temp.c_str());
            placed = target;
            return noErr;
        }
        if (errno == EEXIST) continue;
        if (errno != EXDEV && errno != EPERM && errno != ENOTSUP) return pv::files::ErrnoToOSErr(errno);
        // Another file system (or no hard links): copy into a file made new.
        const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (out < 0) {
            if (errno == EEXIST) continue;
            return pv::files::ErrnoToOSErr(errno);
        }
        const int in = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
        bool ok = in >= 0;
        char buffer[65536];
        while (ok) {
            const ssize_t r = ::read(in, buffer, sizeof buffer);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) {
                ok = r == 0;
                break;
            }
            // A write may take fewer bytes than asked for, so the rest is sent again from `done`
            // on.
            for (ssize_t done = 0; ok && done < r;) {
                const ssize_t w = ::write(out, buffer + done, std::size_t(r - done));
                if (w < 0 && errno == EINTR) continue;
                ok = w > 0;
                if (ok) done += w;
            }
        }
        if (in >= 0) ::close(in);
        // The close comes first in the expression so that it runs even after a failed copy; its
        // own error also counts as a failed copy.
        ok = (::close(out) == 0) && ok;
        if (!ok) {
            ::unlink(target.c_str());
            return ioErr;
        }
        ::unlink(temp.c_str());
        placed = target;
        return noErr;
    }
    return dupFNErr;
}

}  // namespace

SInt16 OpenFromURL(Str255& url, bool silent) {
    if (url.empty() && !AskForUrl(url)) return 0;
    // Cancelling the dialog or confirming an empty field returns 0, the same value as success.
    if (url.empty()) return 0;
    const std::string address(url.view());

    // The download goes into the private temporary folder first, so that a
    // failed or refused download leaves nothing anywhere else.
    SInt16 volume = 0;
    SInt32 dirID = 0;
    OSErr fehler = pv::temp::PrivateTempItemsFolder(volume, dirID);
    std::string tempFolder;
    if (fehler == noErr) fehler = pv::files::DirIDToPath(dirID, tempFolder);
    std::string temp = tempFolder + "/pv-download-XXXXXX";
    int fd = -1;
    if (fehler == noErr) {
        // Replaces the X characters in place, so from here on `temp` holds the name of the file
        // really created.
        fd = ::mkstemp(temp.data());
        if (fd < 0) fehler = pv::files::ErrnoToOSErr(errno);
    }
    if (fehler == noErr) {
        pv::bridges::FileDownloadLimits limits;
        limits.maxBytes = g_limit.load();
        fehler = pv::bridges::DownloadToFile(address, fd, limits);
        // An error on closing counts only if the download itself succeeded; otherwise the first
        // error is kept.
        if (::close(fd) != 0 && fehler == noErr) fehler = ioErr;
        fd = -1;
    }
    std::string placed;
    if (fehler == noErr) {
        std::string desktop;
        fehler = pv::files::FindFolderPath(kDesktopFolderType, true, desktop);
        if (fehler == noErr)
            fehler = PlaceWithoutReplacing(temp, desktop, pv::fileio::detail::UrlFileName(address), placed);
    }
    if (!placed.empty() || fehler != noErr) ::unlink(temp.c_str());
    if (fehler != noErr) {
        if (!silent) Systemalrtausfuehren(fehler, Str255(), 0);
        return fehler;
    }
    FSSpec spec;
    if (const OSErr e = pv::files::PathToSpec(placed, spec); e != noErr) {
        if (!silent) Systemalrtausfuehren(e, Str255(), 0);
        return e;
    }
    // Opened like a file chosen in the open dialog: a file that does not open
    // is reported by the open itself; the file stays on the desktop.
    Bildrec* bild = nullptr;
    // The result of the open is not passed on: noErr below means that the file was downloaded and
    // placed.
    Bildladen(1, bild, true, spec, true, 0, true, false, 0, 0, true, nullptr, nullptr);
    return noErr;
}

namespace pv::fileio::detail {

// Example: "host/pics/a%20b.jpg?w=3" gives "a b.jpg". The query is cut off first, so slashes
// inside it cannot be taken for path separators.
std::string UrlFileName(const std::string& url) {
    std::string rest = url;
    if (const std::size_t cut = rest.find_first_of("?#"); cut != std::string::npos) rest.resize(cut);
    if (const std::size_t scheme = rest.find("://"); scheme != std::string::npos) rest = rest.substr(scheme + 3);
    while (!rest.empty() && rest.back() == '/') rest.pop_back();
    const std::size_t slash = rest.rfind('/');
    // Only a host is left: no file name in the address.
    std::string part = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
    std::string name;
    for (std::size_t i = 0; i < part.size(); ++i) {
        char c = part[i];
        if (c == '%' && i + 2 < part.size() && HexValue(part[i + 1]) >= 0 && HexValue(part[i + 2]) >= 0) {
            c = char(HexValue(part[i + 1]) * 16 + HexValue(part[i + 2]));
            i += 2;
        }
        // Decoding happens after the split at the slash, so "%2F" can still yield one here. It
        // becomes "_", as control characters do, and the name stays a single path component.
        if (c == '/' || c == '\0' || (unsigned char)c < 0x20) c = '_';
        name += c;
    }
    if (name.empty() || name == "." || name == "..") name = "download";
    if (name.size() > 255) {
        // Steps back to the start of a UTF-8 character, so that none is cut in half: if a two-byte
        // character occupies bytes 254 and 255, the name ends after 254 bytes.
        std::size_t end = 255;
        while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
        name.resize(end);
    }
    return name;
}

// Zero restores the default of 1 GiB. A download reads the limit once, when it starts, so a change
// affects later ones only.
void SetUrlDownloadLimit(unsigned long long bytes) { g_limit = bytes ? bytes : kDefaultLimit; }

}  // namespace pv::fileio::detail
