/*
 * Keeps a window's thumbnails in one temporary file and hands them back by position. Appending
 * creates the file on first need, writes a header and the pixels at the end, and returns the
 * offset and length that the caller must keep, since the file has no index of its own. Reading
 * checks those two numbers against the header and the file's real size before it allocates. The
 * state lives in the browser record: a name, a descriptor and a flag that creation was tried. A
 * store is usable while it has both a name and an open descriptor.
 */
#include "browser/PreviewStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "browser/PreviewStoreSeam.h"
#include "foundation/TempFiles.h"
#include "platform/files/Files.h"

namespace {

// Null means the real tick count; ScopedStoreTicks sets it for a while.
pv::browser::detail::Storeticks g_storeTicks = nullptr;

UInt32 StoreTicks() { return g_storeTicks ? g_storeTicks() : pv::temp::TickCount(); }

// write may take fewer bytes than offered or be interrupted by a signal, so it is repeated until
// all are out. A result of 0 counts as failure, which also rules out an endless loop.
bool StoreWriteAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const UInt8*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

// pread takes its position as an argument and leaves the descriptor's own alone. Reaching the end
// of the file early is a failure, so true means the whole of `size` was read.
bool StoreReadAt(int fd, void* data, std::size_t size, off_t at) {
    auto* p = static_cast<UInt8*>(data);
    while (size > 0) {
        const ssize_t n = ::pread(fd, p, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        at += n;
        size -= std::size_t(n);
    }
    return true;
}

// Closes the descriptor but keeps the name. The -1 prevents a second close and makes
// Browsertempmoeglich answer false.
void StoreForget(Browserrec* browser) {
    if (browser->Vorschaudateinummer >= 0) ::close(browser->Vorschaudateinummer);
    browser->Vorschaudateinummer = -1;
}

}  // namespace

namespace pv::browser::detail {
// Remembers the source in force before, so that nested replacements undo themselves in reverse
// order.
ScopedStoreTicks::ScopedStoreTicks(Storeticks ticks) : previous_(g_storeTicks) { g_storeTicks = ticks; }
ScopedStoreTicks::~ScopedStoreTicks() { g_storeTicks = previous_; }
}  // namespace pv::browser::detail

void Browsertempgenerieren(Browserrec* browser) {
    if (!browser) return;
    SInt16 volume = 0;
    SInt32 dirID = 0;
    OSErr err = Gettemporaryfolder(volume, dirID);
    // Tick count 5000 gives 904, so PV-Icon-904.cache is tried first. The numbers wrap: 120 tries
    // later comes 0, and no number is tried twice.
    const UInt32 n = StoreTicks() % 1024;  // the tick count is unsigned: never negative
    std::string folder;
    if (err == noErr) err = pv::files::DirIDToPath(dirID, folder);
    // Made anew or not at all: a file found under the name (another window's
    // store, or anything planted there) is never opened; the next number is
    // tried instead, so that windows opened within the same tick each get
    // their own store.
    for (UInt32 k = 0; k < 1024; ++k) {
        const std::string name = "PV-Icon-" + std::to_string((n + k) % 1024) + ".cache";
        browser->Vorschaudateispec = FSSpec{volume, dirID, Str63(name)};
        // A failed folder lookup ends here, before any file is made, and is reported below.
        if (err != noErr) break;
        const std::string path = folder + "/" + name;
        // O_EXCL makes the call fail if the name exists, even as a symbolic link; O_CLOEXEC keeps
        // the descriptor from programs started later.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            browser->Vorschaudateinummer = fd;
            break;
        }
        // Only a name already taken is worth another number; an error such as a full disk would
        // come back for each of them.
        err = errno == EEXIST ? OSErr(dupFNErr) : pv::files::ErrnoToOSErr(errno);
        if (err != dupFNErr) break;
        // The error is cleared for the next try but kept after the last, so that running out of
        // numbers is reported as a failure.
        err = k + 1 < 1024 ? noErr : err;
    }
    if (err != noErr) {
        browser->Vorschaudateispec.name.clear();
        browser->Vorschaudateinummer = -1;
        std::fprintf(stderr, "[PV] Temporary preview store creation failed with error: %d\n", int(err));
    }
    // Set after a failure too, so that the window does not try to create a store again for each
    // thumbnail.
    browser->Vorschaudateiversucht = true;
}

bool Browsertempmoeglich(Browserrec* browser, bool create) {
    if (!browser) return false;
    // A store that is named but closed is not made anew, since its name is not empty.
    if (browser->Vorschaudateispec.name.empty() && !browser->Vorschaudateiversucht && create)
        Browsertempgenerieren(browser);
    return !browser->Vorschaudateispec.name.empty() && browser->Vorschaudateinummer >= 0;
}

void Browsertemploeschen(Browserrec* browser) {
    if (!browser || browser->Vorschaudateispec.name.empty()) return;
    // Closed before deletion, whether or not the deletion then works.
    StoreForget(browser);
    std::string path;
    bool deleted = false;
    if (pv::files::SpecToPath(browser->Vorschaudateispec, path) == noErr) deleted = ::unlink(path.c_str()) == 0;
    // A store that could not be deleted stays named but closed: nothing is
    // appended to or read from it any more (Browsertempmoeglich says no).
    if (deleted) browser->Vorschaudateispec.name.clear();
    // After a successful deletion the next append may make a new store; if it failed, the
    // remaining name prevents that.
    browser->Vorschaudateiversucht = false;
}

namespace pv::browser {

bool Vorschauanhaengen(Browserrec* browser, SInt32 width, SInt32 height, SInt32 rowBytes, const UInt8* pixels,
                       SInt32& offset, SInt32& length) {
    offset = 0;
    length = 0;
    if (!Browsertempmoeglich(browser, true) || !pixels) return false;
    // Dividing rowBytes, instead of multiplying width by 4, cannot overflow.
    if (width <= 0 || height <= 0 || rowBytes < 4 || rowBytes / 4 < width) return false;
    // Computed in 64 bits. A 128 x 128 picture with 512 row bytes has 65536 bytes; with its
    // 12-byte header the next record starts 65548 further on.
    const SInt64 bytes = SInt64(rowBytes) * height;
    const int fd = browser->Vorschaudateinummer;
    // Seeking to the end each time also corrects the position after a failed write was cut off.
    const off_t end = ::lseek(fd, 0, SEEK_END);
    if (end < 0 || SInt64(end) + kVorschaukopf + bytes > INT32_MAX) return false;
    const SInt32 header[3] = {width, height, rowBytes};
    bool ok = true;
    for (SInt32 value : header) ok = ok && StoreWriteAll(fd, &value, sizeof value);
    ok = ok && StoreWriteAll(fd, pixels, std::size_t(bytes));
    if (!ok) {
        // Cut a partly written record off again, so that later records still
        // start where their entries say.
        if (::ftruncate(fd, end) != 0) StoreForget(browser);
        return false;
    }
    // Set only once the whole record is written. The length leaves out the header, as
    // Vorschaulesen expects.
    offset = SInt32(end);
    length = SInt32(bytes);
    return true;
}

bool Vorschaulesen(int fd, SInt32 offset, SInt32 length, Vorschaubild& image) {
    image = Vorschaubild{};
    if (fd < 0 || offset < 0 || length <= 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    const SInt64 fileLength = st.st_size;
    if (SInt64(offset) + kVorschaukopf > fileLength) return false;
    SInt32 header[3] = {0, 0, 0};
    if (!StoreReadAt(fd, header, sizeof header, offset)) return false;
    const SInt32 width = header[0], height = header[1], rowBytes = header[2];
    if (width <= 0 || height <= 0 || rowBytes <= 0 || rowBytes / 4 < width) return false;
    // The entry and the header must agree on the size, so an offset that does not point at a
    // record's start is mostly caught here.
    if (SInt64(rowBytes) * height != length) return false;
    if (SInt64(offset) + kVorschaukopf + length > fileLength) return false;
    // By now `length` is known to lie within the file, so a damaged header cannot ask for more
    // memory than the file is long.
    image.pixel.resize(std::size_t(length));
    if (!StoreReadAt(fd, image.pixel.data(), std::size_t(length), off_t(offset) + kVorschaukopf)) {
        image = Vorschaubild{};
        return false;
    }
    // The sizes are filled in last, so the caller gets either a whole picture or an empty one.
    image.breite = width;
    image.hoehe = height;
    image.zeilenbytes = rowBytes;
    return true;
}

bool Eintragsvorschaulesen(Browserrec* browser, const Browserdateirec& entry, Vorschaubild& image) {
    image = Vorschaubild{};
    // A length of 0 marks an entry without a stored preview. Reading does not create a store, as a
    // new one would have nothing to read.
    if (!browser || entry.Vorschaulaenge == 0 || !Browsertempmoeglich(browser, false)) return false;
    return Vorschaulesen(browser->Vorschaudateinummer, entry.Vorschauoffset, entry.Vorschaulaenge, image);
}

}  // namespace pv::browser
