// Internal state of the Resource Manager: the chain of open resource files,
// each with its map in memory, and the table from handles to resources. All
// of it is guarded by one mutex; a Session holds it for the length of a call
// and makes sure the application's own file has been opened.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/resources/Resources.h"
#include "platform/resources/detail/ForkFormat.h"

namespace pv::res::detail {

enum class FileKind {
    ResourceFork,  // the fork in the file's AppleDouble sidecar
    DataFork,      // a plain resource file
    Memory,        // bytes handed in, rendered back into memory
    Application,   // the embedded application resources
};

struct ResFile;

struct Entry {
    ResFile* file = nullptr;
    ResType type = 0;
    SInt16 id = 0;
    UInt8 attrs = 0;
    bool hasName = false;
    std::string name;           // Mac Roman
    bool onDisk = false;        // diskOffset/diskLength describe bytes of file->image
    std::size_t diskOffset = 0;
    UInt32 diskLength = 0;
    Handle handle = nullptr;    // nil until the resource is first asked for
};

struct TypeGroup {
    ResType type = 0;
    std::vector<std::unique_ptr<Entry>> entries;  // never empty while in a map
    // Reference lists of the fork not read into entries yet (offset from the
    // map's start, count): the application's file reads a type's entries
    // when the type is first asked for (ResFile::Group).
    std::vector<std::pair<std::size_t, std::size_t>> unread;
};

struct ResFile {
    ResFileRefNum refNum = kResFileNotOpened;
    FileKind kind = FileKind::Memory;
    std::string path;       // POSIX path of the file (empty for memory and the application)
    std::string identity;   // what makes two opens the same file
    bool writable = false;
    std::vector<UInt8> owned;          // the fork's bytes when this file holds them
    std::span<const UInt8> image;      // the fork's bytes as last read or written
    std::array<UInt8, kReservedHeaderSize> reserved{};
    UInt16 mapAttrs = 0;
    std::vector<TypeGroup> types;
    // The entry Find found last (lists are read item by item, one call
    // each); forgotten when an entry leaves the map or changes its id.
    Entry* lastFound = nullptr;

    std::span<const UInt8> DiskBytes(const Entry& e) const {
        return e.onDisk ? image.subspan(e.diskOffset, e.diskLength) : std::span<const UInt8>();
    }
    bool Dirty() const;
    Entry* Find(ResType type, SInt16 id);
    // The type's group with its entries read (nil when the file has none).
    TypeGroup* Group(ResType type);
    void ReadEntries(TypeGroup& group);
};

struct State {
    std::recursive_mutex mutex;
    std::vector<std::unique_ptr<ResFile>> chain;  // [0] is the bottom
    ResFileRefNum current = 0;                    // 0: nothing open
    bool resLoad = true;
    std::unordered_map<Handle, Entry*> handles;
    ResFileRefNum lastRefNum = 0;
    bool applicationTried = false;
    ResFileRefNum applicationRef = kResFileNotOpened;
};

State& GetState();
void SetResError(OSErr err);

// Holds the Resource Manager's lock for one call and opens the application's
// resource file on first use.
class Session {
public:
    Session();
    State& state;

private:
    std::unique_lock<std::recursive_mutex> lock_;
};

// Lookups (the lock held).
ResFile* FileByRef(State& st, ResFileRefNum refNum);
// Index in the chain of the current file, or -1.
int CurrentIndex(State& st);
Entry* EntryOf(State& st, Handle h);

// Makes the handle of a resource, reading its data when loading is on (or
// when `forceLoad`); nil with ResError memFullErr when memory is short.
Handle MaterializeHandle(State& st, Entry& e, bool forceLoad);

// Renders a file's map into a new fork and stores it. noErr when there was
// nothing to write.
OSErr WriteResFile(State& st, ResFile& file);

// The embedded application resources (generated at build time).
std::span<const UInt8> ApplicationResourceBytes();

}  // namespace pv::res::detail
