#include "shell/EditorWatch.h"

#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include "bridges/PrvFiles.h"
#include "fileio/FileIO.h"
#include "fileio/ReplaceContent.h"
#include "foundation/FSRefLibrary.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"

namespace pv::shell {

namespace {

// What tells a saved file from the one handed over: an editor that saves
// within the same second leaves the date in seconds as it was, but not the
// modification time in nanoseconds, the size or (saving by replacing) the
// file's identity.
struct Stempel {
    bool da = false;
    SInt64 sekunden = 0;
    SInt64 nanosekunden = 0;
    SInt64 groesse = 0;
    UInt64 knoten = 0;
    bool operator==(const Stempel&) const = default;
};

struct Watch {
    const Bildrec* bild = nullptr;
    FSSpec file;
    UInt32 date = 0;
    Stempel stempel;
    SInt32 retriesLeft = kEditorWatchRetries;
};

std::vector<Watch> g_watches;

// The image is still one of the open image windows.
Bildrec* OpenImage(const Bildrec* wanted) {
    for (Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b; b = b->Naechstes)
        if (b == wanted) return b;
    return nullptr;
}

// Reads the whole data fork (opened for writing too, so that a file the
// editor still holds is not read half-written). False when it cannot be
// opened, read or closed, or is empty: the caller tries again later.
bool FileReadable(const FSSpec& file) {
    SInt16 ref = 0;
    if (FSpOpenDF(&file, fsRdWrPerm, &ref) != noErr) return false;
    SInt32 length = 0;
    bool ok = GetEOF(ref, &length) == noErr && length >= 1;
    if (ok) {
        Ptr data = NewPtrClear(length);
        if (data) {
            SInt32 count = length;
            ok = FSRead(ref, &count, data) == noErr && count == length;
            DisposePtr(data);
        } else {
            ok = false;
        }
    }
    if (FSClose(ref) != noErr) ok = false;
    return ok;
}

Stempel Stempelholen(const FSSpec& file) {
    Stempel s;
    char path[4096];
    if (PrvSpecToPosixPath(file.vRefNum, file.parID, file.name, path, sizeof path) != noErr) return s;
    struct stat st {};
    if (::stat(path, &st) != 0) return s;
    s.da = true;
    s.sekunden = st.st_mtim.tv_sec;
    s.nanosekunden = st.st_mtim.tv_nsec;
    s.groesse = st.st_size;
    s.knoten = st.st_ino;
    return s;
}

// The file changed since the hand-over.
bool Geaendert(const Watch& w) {
    if (FileModificationDate(w.file) != w.date) return true;
    const Stempel jetzt = Stempelholen(w.file);
    return w.stempel.da && jetzt.da && !(jetzt == w.stempel);
}

}  // namespace

UInt32 FileModificationDate(const FSSpec& file) {
    char path[4096];
    if (PrvSpecToPosixPath(file.vRefNum, file.parID, file.name, path, sizeof path) != noErr) return 0;
    struct stat st {};
    if (::stat(path, &st) != 0) return 0;
    return UInt32(st.st_mtime);
}

void WatchEditedFile(Bildrec* bild, const FSSpec& file, UInt32 modificationDate) {
    StopWatching(bild);
    if (!bild || modificationDate == 0) return;
    // The finer stamp counts only when it belongs to the date handed over.
    Stempel stempel = Stempelholen(file);
    if (stempel.da && UInt32(stempel.sekunden) != modificationDate) stempel = Stempel();
    g_watches.push_back({bild, file, modificationDate, stempel, kEditorWatchRetries});
}

UInt32 WatchedDate(const Bildrec* bild) {
    for (const Watch& w : g_watches)
        if (w.bild == bild) return w.date;
    return 0;
}

void StopWatching(const Bildrec* bild) {
    std::erase_if(g_watches, [bild](const Watch& w) { return w.bild == bild; });
}

void ResetEditorWatches() { g_watches.clear(); }

}  // namespace pv::shell

void Checkforupdates() {
    using namespace pv::shell;
    const bool verbose = G_origingParameterPtr && G_origingParameterPtr->Miscverboseconsole;
    for (std::size_t i = 0; i < g_watches.size();) {
        Watch& w = g_watches[i];
        Bildrec* bild = OpenImage(w.bild);
        if (!bild) {  // the window closed: nothing to reload into
            g_watches.erase(g_watches.begin() + std::ptrdiff_t(i));
            continue;
        }
        if (verbose) {
            std::fprintf(stderr, "Checking for changes: %s\n", w.file.name.str().c_str());
            std::fflush(stderr);
        }
        if (!Geaendert(w)) {
            ++i;
            continue;
        }
        if (!FileReadable(w.file)) {
            // Still held by the editor, or gone: bounded retries, then the
            // watch ends and the file is left where it is.
            if (--w.retriesLeft <= 0) g_watches.erase(g_watches.begin() + std::ptrdiff_t(i));
            else ++i;
            continue;
        }
        Bildrec* loaded = nullptr;
        // Format index 1: the reader is found by the file's content.
        if (Bildladen(1, loaded, true, w.file, false, 1, false, false, 0, 0, false, nullptr, nullptr) && loaded)
            Replacebildcontent(bild, loaded, 0);
        else if (loaded)
            Disposebildptr(loaded);
        const FSSpec file = w.file;
        g_watches.erase(g_watches.begin() + std::ptrdiff_t(i));
        PrvDeleteFile(file);
    }
}
