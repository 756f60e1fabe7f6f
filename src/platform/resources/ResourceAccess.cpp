// Resources by type and id, name or index; their handles, information and
// attributes; adding, changing, removing and writing them.

#include <algorithm>
#include <cstring>

#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/resources/detail/ResourceState.h"

namespace pv::res::detail {

Handle MaterializeHandle(State& st, Entry& e, bool forceLoad) {
    const bool load = forceLoad || st.resLoad;
    if (e.handle) {
        if (!load || *e.handle) return e.handle;
        // An empty (never loaded) handle gets its data now.
        const std::span<const UInt8> bytes = e.file->DiskBytes(e);
        ReallocateHandle(e.handle, Size(bytes.size()));
        if (MemError() != noErr) {
            SetResError(memFullErr);
            return nullptr;
        }
        if (!bytes.empty()) std::memcpy(*e.handle, bytes.data(), bytes.size());
        return e.handle;
    }
    Handle h = nullptr;
    if (load) {
        const std::span<const UInt8> bytes = e.file->DiskBytes(e);
        h = NewHandle(Size(bytes.size()));
        if (h && !bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    } else {
        h = NewEmptyHandle();
    }
    if (!h) {
        SetResError(memFullErr);
        return nullptr;
    }
    pv::memory::SetHandleResourceFlag(h, true);
    e.handle = h;
    st.handles[h] = &e;
    return h;
}

}  // namespace pv::res::detail

using namespace pv::res::detail;

namespace {

// Files searched by the calls without "1": the current one and those below.
template <typename F>
void ForEachSearchedFile(State& st, bool currentOnly, F&& f) {
    const int top = CurrentIndex(st);
    for (int i = top; i >= 0; --i) {
        if (f(*st.chain[std::size_t(i)])) return;
        if (currentOnly) return;
    }
}

Handle GetOne(ResType type, ResID id, bool currentOnly) {
    Session s;
    Entry* found = nullptr;
    ForEachSearchedFile(s.state, currentOnly, [&](ResFile& file) { return (found = file.Find(type, id)) != nullptr; });
    if (!found) {
        SetResError(resNotFound);
        return nullptr;
    }
    SetResError(noErr);
    return MaterializeHandle(s.state, *found, false);
}

bool SameName(const std::string& a, ConstStr255Param b) {
    const std::string_view bv = PStringView(b);
    if (a.size() != bv.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = UInt8(a[i]), y = UInt8(bv[i]);
        if (x >= 'a' && x <= 'z') x = UInt8(x - 32);
        if (y >= 'a' && y <= 'z') y = UInt8(y - 32);
        if (x != y) return false;
    }
    return true;
}

Handle GetNamed(ResType type, ConstStr255Param name, bool currentOnly) {
    Session s;
    Entry* found = nullptr;
    if (name) {
        ForEachSearchedFile(s.state, currentOnly, [&](ResFile& file) {
            if (TypeGroup* g = file.Group(type))
                for (auto& e : g->entries)
                    if (e->hasName && SameName(e->name, name)) {
                        found = e.get();
                        return true;
                    }
            return false;
        });
    }
    if (!found) {
        SetResError(resNotFound);
        return nullptr;
    }
    SetResError(noErr);
    return MaterializeHandle(s.state, *found, false);
}

Handle GetIndexed(ResType type, ResourceIndex index, bool currentOnly) {
    Session s;
    Entry* found = nullptr;
    int remaining = index;
    if (index >= 1) {
        ForEachSearchedFile(s.state, currentOnly, [&](ResFile& file) {
            TypeGroup* g = file.Group(type);
            if (!g) return false;
            if (remaining <= int(g->entries.size())) {
                found = g->entries[std::size_t(remaining - 1)].get();
                return true;
            }
            remaining -= int(g->entries.size());
            return false;
        });
    }
    if (!found) {
        SetResError(resNotFound);
        return nullptr;
    }
    SetResError(noErr);
    return MaterializeHandle(s.state, *found, false);
}

ResourceCount Count(ResType type, bool currentOnly) {
    Session s;
    long n = 0;
    ForEachSearchedFile(s.state, currentOnly, [&](ResFile& file) {
        if (TypeGroup* g = file.Group(type)) n += long(g->entries.size());
        return false;
    });
    SetResError(noErr);
    return ResourceCount(std::min(n, 32767L));
}

std::vector<ResType> Types(State& st, bool currentOnly) {
    std::vector<ResType> types;
    ForEachSearchedFile(st, currentOnly, [&](ResFile& file) {
        for (const TypeGroup& g : file.types)
            if (std::find(types.begin(), types.end(), g.type) == types.end()) types.push_back(g.type);
        return false;
    });
    return types;
}

void IndType(ResType* theType, ResourceIndex index, bool currentOnly) {
    Session s;
    const std::vector<ResType> types = Types(s.state, currentOnly);
    const bool ok = index >= 1 && std::size_t(index) <= types.size();
    if (theType) *theType = ok ? types[std::size_t(index - 1)] : 0;
    SetResError(ok ? noErr : OSErr(resNotFound));
}

// The entry behind a handle for a change, or nil with ResError set: `missing`
// when the handle is no resource, resAttrErr when its file is read-only.
Entry* EntryForChange(State& st, Handle h, OSErr missing, OSErr readOnly) {
    Entry* e = EntryOf(st, h);
    if (!e) {
        SetResError(missing);
        return nullptr;
    }
    if (!e->file->writable) {
        SetResError(readOnly);
        return nullptr;
    }
    return e;
}

// Takes an entry out of its map (the handle stays with the caller).
void Unlink(State& st, Entry* e) {
    ResFile& file = *e->file;
    file.lastFound = nullptr;
    TypeGroup* g = file.Group(e->type);
    if (e->handle) {
        st.handles.erase(e->handle);
        pv::memory::SetHandleResourceFlag(e->handle, false);
    }
    auto it = std::find_if(g->entries.begin(), g->entries.end(), [&](auto& p) { return p.get() == e; });
    g->entries.erase(it);
    if (g->entries.empty())
        file.types.erase(std::find_if(file.types.begin(), file.types.end(), [&](TypeGroup& t) { return &t == g; }));
    file.mapAttrs |= UInt16(mapChanged);
}

}  // namespace

void SetResLoad(Boolean load) {
    Session s;
    s.state.resLoad = load;
    SetResError(noErr);
}

Handle GetResource(ResType theType, ResID theID) { return GetOne(theType, theID, false); }
Handle Get1Resource(ResType theType, ResID theID) { return GetOne(theType, theID, true); }
Handle GetNamedResource(ResType theType, ConstStr255Param name) { return GetNamed(theType, name, false); }
Handle Get1NamedResource(ResType theType, ConstStr255Param name) { return GetNamed(theType, name, true); }
Handle GetIndResource(ResType theType, ResourceIndex index) { return GetIndexed(theType, index, false); }
Handle Get1IndResource(ResType theType, ResourceIndex index) { return GetIndexed(theType, index, true); }
ResourceCount CountResources(ResType theType) { return Count(theType, false); }
ResourceCount Count1Resources(ResType theType) { return Count(theType, true); }

ResourceCount CountTypes() {
    Session s;
    SetResError(noErr);
    return ResourceCount(std::min<std::size_t>(Types(s.state, false).size(), 32767));
}

ResourceCount Count1Types() {
    Session s;
    SetResError(noErr);
    return ResourceCount(std::min<std::size_t>(Types(s.state, true).size(), 32767));
}

void GetIndType(ResType* theType, ResourceIndex index) { IndType(theType, index, false); }
void Get1IndType(ResType* theType, ResourceIndex index) { IndType(theType, index, true); }

void LoadResource(Handle theResource) {
    Session s;
    Entry* e = EntryOf(s.state, theResource);
    if (!e) {
        SetResError(resNotFound);
        return;
    }
    SetResError(noErr);
    MaterializeHandle(s.state, *e, true);
}

namespace {
// Cuts a resource's handle loose from its entry (refused while the resource
// has unwritten changes); the handle is disposed of when asked.
void UnhookResource(Handle theResource, bool dispose) {
    Session s;
    Entry* e = EntryOf(s.state, theResource);
    if (!e) {
        SetResError(resNotFound);
        return;
    }
    if (e->attrs & resChanged) {
        SetResError(resAttrErr);
        return;
    }
    s.state.handles.erase(theResource);
    pv::memory::SetHandleResourceFlag(theResource, false);
    if (dispose) DisposeHandle(theResource);
    e->handle = nullptr;
    SetResError(noErr);
}
}  // namespace

void ReleaseResource(Handle theResource) { UnhookResource(theResource, true); }

void DetachResource(Handle theResource) { UnhookResource(theResource, false); }

long GetResourceSizeOnDisk(Handle theResource) {
    Session s;
    Entry* e = EntryOf(s.state, theResource);
    if (!e) {
        SetResError(resNotFound);
        return -1;
    }
    SetResError(noErr);
    if (e->onDisk) return long(e->diskLength);
    return *theResource ? long(GetHandleSize(theResource)) : 0;
}

long GetMaxResourceSize(Handle theResource) {
    Session s;
    Entry* e = EntryOf(s.state, theResource);
    if (!e) {
        SetResError(resNotFound);
        return -1;
    }
    SetResError(noErr);
    const long inMemory = *theResource ? long(GetHandleSize(theResource)) : 0;
    return std::max(inMemory, e->onDisk ? long(e->diskLength) : 0L);
}

void GetResInfo(Handle theResource, ResID* theID, ResType* theType, StringPtr name) {
    Session s;
    Entry* e = EntryOf(s.state, theResource);
    if (theID) *theID = e ? e->id : 0;
    if (theType) *theType = e ? e->type : 0;
    if (name) {
        const std::size_t n = e && e->hasName ? std::min<std::size_t>(e->name.size(), 255) : 0;
        name[0] = UInt8(n);
        if (n) std::memcpy(name + 1, e->name.data(), n);
    }
    SetResError(e ? noErr : OSErr(resNotFound));
}

void SetResInfo(Handle theResource, ResID theID, ConstStr255Param name) {
    Session s;
    Entry* e = EntryForChange(s.state, theResource, resNotFound, resAttrErr);
    if (!e) return;
    if (e->attrs & resProtected) {
        SetResError(resAttrErr);
        return;
    }
    e->id = theID;
    e->file->lastFound = nullptr;  // another entry may now be the first of its id
    if (name) {
        e->name = std::string(PStringView(name));
        e->hasName = !e->name.empty();
    }
    e->file->mapAttrs |= UInt16(mapChanged);
    SetResError(noErr);
}

ResAttributes GetResAttrs(Handle theResource) {
    Session s;
    Entry* e = EntryOf(s.state, theResource);
    SetResError(e ? noErr : OSErr(resNotFound));
    return e ? ResAttributes(e->attrs) : 0;
}

void SetResAttrs(Handle theResource, ResAttributes attrs) {
    Session s;
    Entry* e = EntryForChange(s.state, theResource, resNotFound, resAttrErr);
    if (!e) return;
    e->attrs = UInt8((UInt8(attrs) & ~kAttrChanged) | (e->attrs & kAttrChanged));
    e->file->mapAttrs |= UInt16(mapChanged);
    SetResError(noErr);
}

void AddResource(Handle theData, ResType theType, ResID theID, ConstStr255Param name) {
    Session s;
    ResFile* file = FileByRef(s.state, s.state.current);
    if (!theData || !file || !file->writable || EntryOf(s.state, theData)) {
        SetResError(addResFailed);
        return;
    }
    TypeGroup* g = file->Group(theType);
    if (!g) {
        file->types.push_back(TypeGroup{theType, {}});
        g = &file->types.back();
    }
    auto e = std::make_unique<Entry>();
    e->file = file;
    e->type = theType;
    e->id = theID;
    e->attrs = kAttrChanged;
    e->name = std::string(PStringView(name));
    e->hasName = !e->name.empty();
    e->handle = theData;
    s.state.handles[theData] = e.get();
    pv::memory::SetHandleResourceFlag(theData, true);
    g->entries.push_back(std::move(e));
    file->mapAttrs |= UInt16(mapChanged);
    SetResError(noErr);
}

void ChangedResource(Handle theResource) {
    Session s;
    Entry* e = EntryForChange(s.state, theResource, resNotFound, resAttrErr);
    if (!e) return;
    if (e->attrs & resProtected) {
        SetResError(resAttrErr);
        return;
    }
    e->attrs |= kAttrChanged;
    e->file->mapAttrs |= UInt16(mapChanged);
    SetResError(noErr);
}

void RemoveResource(Handle theResource) {
    Session s;
    Entry* e = EntryForChange(s.state, theResource, rmvResFailed, rmvResFailed);
    if (!e) return;
    if (e->attrs & resProtected) {
        SetResError(rmvResFailed);
        return;
    }
    Unlink(s.state, e);
    SetResError(noErr);
}

void WriteResource(Handle theResource) {
    Session s;
    Entry* e = EntryOf(s.state, theResource);
    if (!e) {
        SetResError(resNotFound);
        return;
    }
    if (!(e->attrs & kAttrChanged)) {
        SetResError(noErr);
        return;
    }
    SetResError(WriteResFile(s.state, *e->file));
}
