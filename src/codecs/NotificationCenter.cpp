#include "codecs/NotificationCenter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr std::uint32_t kFirstCapacity = 63;  // 64 slots, the last one terminating

std::mutex g_defaultLock;
NotificationCenter* g_defaultCenter = nullptr;

// A broken precondition is a programming error: named, then the process stops.
void CenterCheck(bool condition, const char* expression, int line) {
    if (condition) return;
    std::fprintf(stderr, "%s:%d: failed assertion `%s'\n", __FILE__, line, expression);
    std::abort();
}

// Delivery: a given name or object selects registrations stored with the same
// one; a registration stored without one hears them all.
bool CenterMatches(const NotificationObserverEntry& e, const char* name, const void* object) {
    return (!name || !e.name || std::strcmp(name, e.name) == 0) && (!object || !e.object || e.object == object);
}

// Removal: a given name, object or observer selects only registrations
// stored with exactly that one.
bool CenterRemovalMatches(const NotificationObserverEntry& e, void* observer, const char* name, const void* object) {
    return (!name || (e.name && std::strcmp(name, e.name) == 0)) && (!object || e.object == object) &&
           (!observer || e.observer == observer);
}

char* CopyObserverName(const char* name) {
    if (!name) return nullptr;
    const std::size_t n = std::strlen(name) + 1;
    auto* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, name, n);
    return copy;
}

}  // namespace

NotificationCenter* NotificationCenterNew() {
    auto* center = new (std::nothrow) NotificationCenter{};
    if (!center) return nullptr;
    center->entries =
        static_cast<NotificationObserverEntry*>(std::calloc(kFirstCapacity + 1, sizeof(NotificationObserverEntry)));
    if (!center->entries) {
        delete center;
        return nullptr;
    }
    center->capacity = kFirstCapacity;
    center->numberOfObservers = 0;
    center->nextSerial = 1;
    return center;
}

void NotificationCenterDispose(NotificationCenter* center) {
    if (!center || center == g_defaultCenter) return;
    for (std::uint32_t i = 0; i < center->numberOfObservers; ++i) std::free(center->entries[i].name);
    std::free(center->entries);
    delete center;
}

NotificationCenter* NotificationCenterGetDefault() {
    std::lock_guard<std::mutex> guard(g_defaultLock);
    if (!g_defaultCenter) g_defaultCenter = NotificationCenterNew();
    return g_defaultCenter;
}

void NotificationCenterAddObserver(NotificationCenter* center, void* observer, NotificationCallback callback,
                                   const char* name, const void* object) {
    // A registration without a callback would end every walk at its slot.
    if (!center || !callback) return;
    std::lock_guard<std::recursive_mutex> guard(center->lock);
    const std::uint32_t count = center->numberOfObservers + 1;
    if (count > center->capacity) {
        const std::uint64_t grown = std::uint64_t(center->capacity) * 2 + 1;
        if (grown >= UINT32_MAX) return;
        auto* entries = static_cast<NotificationObserverEntry*>(
            std::realloc(center->entries, std::size_t(grown + 1) * sizeof(NotificationObserverEntry)));
        if (!entries) return;  // nothing changed: the registration is not made
        std::memset(entries + center->capacity + 1, 0,
                    std::size_t(grown - center->capacity) * sizeof(NotificationObserverEntry));
        center->entries = entries;
        center->capacity = std::uint32_t(grown);
    }
    NotificationObserverEntry& slot = center->entries[count - 1];
    slot.observer = observer;
    slot.name = CopyObserverName(name);
    slot.object = object;
    slot.callback = callback;
    slot.serial = center->nextSerial++;
    center->entries[count].callback = nullptr;
    center->numberOfObservers = count;
    // Standard output carries the command line's own output (a picture
    // converted to "-"): the centre's lines go to standard error.
    std::fprintf(stderr, "added observer 0x%p. Now %u observers total.\n", observer, unsigned(count));
}

int NotificationCenterRemoveObserver(NotificationCenter* center, void* observer, const char* name,
                                     const void* object) {
    if (!center) return 0;
    std::lock_guard<std::recursive_mutex> guard(center->lock);
    std::uint32_t i = 0;
    while (center->entries[i].callback) {
        NotificationObserverEntry& slot = center->entries[i];
        if (!CenterRemovalMatches(slot, observer, name, object)) {
            ++i;
            continue;
        }
        CenterCheck(center->numberOfObservers != 0, "center->numberOfObservers", __LINE__);
        void* removed = slot.observer;
        std::free(slot.name);
        const std::uint32_t last = center->numberOfObservers - 1;
        slot = center->entries[last];
        center->entries[last] = NotificationObserverEntry{};
        center->numberOfObservers = last;
        ++center->removals;
        std::fprintf(stderr, "removed observer 0x%p. Now %u observers total.\n", removed, unsigned(last));
        // The same slot is looked at again: it now holds the moved registration.
    }
    return 0;
}

void NotificationCenterPost(NotificationCenter* center, const char* name, const void* object, const void* userInfo,
                            bool deliverImmediately) {
    CenterCheck(deliverImmediately, "deliverImmediately", __LINE__);
    if (!center) return;
    std::lock_guard<std::recursive_mutex> guard(center->lock);
    // The registrations to call are chosen before the first call: a callback
    // may change the centre, and one it adds waits for the next post.
    struct Hit {
        std::uint32_t slot;
        std::uint64_t serial;
    };
    std::vector<Hit> hits;
    try {
        for (std::uint32_t i = 0; center->entries[i].callback; ++i)
            if (CenterMatches(center->entries[i], name, object)) hits.push_back({i, center->entries[i].serial});
    } catch (const std::bad_alloc&) {
        return;
    }
    const std::uint64_t removalsBefore = center->removals;
    for (const Hit& hit : hits) {
        std::uint32_t i = hit.slot;
        if (center->removals != removalsBefore &&
            (i >= center->numberOfObservers || center->entries[i].serial != hit.serial)) {
            // Removals moved registrations: find this one again, if it is still there.
            i = 0;
            while (center->entries[i].callback && center->entries[i].serial != hit.serial) ++i;
            if (!center->entries[i].callback) continue;
        }
        const NotificationObserverEntry e = center->entries[i];
        e.callback(center, e.observer, name, object, userInfo);
    }
}
