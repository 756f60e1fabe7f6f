// A small notification centre for the codec modules: observers register a
// callback for a notification name and an object; a post calls every
// matching registration's callback at once, on the poster's thread. One
// default centre exists per process. The image buffer object posts
// PVImageDidChangeNotification through it after every change.
//
// Matching of a post: a given name selects registrations stored with exactly
// that name (byte for byte), a given object those stored with the same
// pointer; an absent one selects every registration, and a registration
// stored without a name or object hears every name or object. Removal: a
// given observer, name or object selects only registrations stored with
// exactly that one; an absent one matches all.
//
// The centre takes a lock: registrations and removals from other threads
// wait for a post under way; a callback may register or remove observers of
// the centre delivering to it (a registration it removes is not called
// afterwards; one it adds is called from the next post on).
#pragma once

#include <cstdint>
#include <mutex>

struct NotificationCenter;

using NotificationCallback = void (*)(NotificationCenter* center, void* observer, const char* name,
                                      const void* object, const void* userInfo);

struct NotificationObserverEntry {
    void* observer;
    char* name;  // the centre's own copy, or nil
    const void* object;
    NotificationCallback callback;  // nil marks the terminating slot
    std::uint64_t serial;           // tells a registration from a later one in the same slot
};

struct NotificationCenter {
    NotificationObserverEntry* entries;  // capacity + 1 slots
    std::uint32_t numberOfObservers;
    std::uint32_t capacity;
    std::recursive_mutex lock;
    std::uint64_t nextSerial;
    std::uint64_t removals;  // counts removals, so a post knows when to look again
};

inline constexpr const char* kPVImageDidChangeNotification = "PVImageDidChangeNotification";

// The default centre, made on first use (64 slots); nil when memory runs out.
NotificationCenter* NotificationCenterGetDefault();
// A centre of its own (for tests and modules that keep one); free with
// NotificationCenterDispose. Nil when memory runs out.
NotificationCenter* NotificationCenterNew();
void NotificationCenterDispose(NotificationCenter* center);

// Appends a registration; a nil callback is refused (nothing is stored).
void NotificationCenterAddObserver(NotificationCenter* center, void* observer, NotificationCallback callback,
                                   const char* name, const void* object);
// Removes every matching registration; 0.
int NotificationCenterRemoveObserver(NotificationCenter* center, void* observer, const char* name,
                                     const void* object);
// Calls every matching registration's callback before returning. Only
// immediate delivery exists: deliverImmediately must be true.
void NotificationCenterPost(NotificationCenter* center, const char* name, const void* object, const void* userInfo,
                            bool deliverImmediately);
