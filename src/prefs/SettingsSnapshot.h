// The preference record as a decode or a write sees it. Readers and writers
// never read the global record (G_origingParameterPtr) themselves: they ask
// Settings(), which gives the snapshot that the open or save routine took
// when it began (SettingsSnapshot), so that a change of the settings while an
// image is decoded or written (from the main thread, while a background task
// decodes) never reaches it half-way. A value forced for one operation (the
// batch run's choices, appended pages without metadata) is an override on
// this thread (SettingsOverride), never a write into the global record that
// is undone afterwards.
//
// Snapshots and overrides belong to the thread that makes them and nest:
// Settings() gives the innermost snapshot with the overrides made inside it;
// on a thread without a snapshot it gives the global record with the
// thread's overrides. A snapshot is taken from what Settings() gives at the
// moment it is made. The global record is changed on the main thread only; a
// background task takes its snapshot there and hands it over
// (SettingsSnapshot from a record).
#pragma once

#include <functional>
#include <memory>

#include "prefs/Parameterrec.h"

namespace pv::prefs {

// The settings as a decode or a write on this thread sees them (above). The
// reference stays valid while the innermost snapshot or override lives.
const Parameterrec& Settings();

// A copy of the settings, installed as what Settings() gives on this thread
// for the life of the object.
class SettingsSnapshot {
public:
    // A copy of Settings() as it is now.
    SettingsSnapshot();
    // A copy of the given record (a snapshot taken on another thread).
    explicit SettingsSnapshot(const Parameterrec& record);
    ~SettingsSnapshot();
    SettingsSnapshot(const SettingsSnapshot&) = delete;
    SettingsSnapshot& operator=(const SettingsSnapshot&) = delete;

    const Parameterrec& Record() const { return *record_; }

private:
    std::unique_ptr<Parameterrec> record_;
};

// Fields forced for the life of the object on this thread: Settings() and
// every snapshot taken meanwhile on this thread see the record as `change`
// leaves it. Inside a snapshot the change applies to a copy of it; without
// one it applies to the global record as it is at each Settings() call. The
// global record itself is never written.
class SettingsOverride {
public:
    using Change = std::function<void(Parameterrec&)>;
    explicit SettingsOverride(Change change);
    ~SettingsOverride();
    SettingsOverride(const SettingsOverride&) = delete;
    SettingsOverride& operator=(const SettingsOverride&) = delete;

private:
    Change change_;
    std::unique_ptr<Parameterrec> record_;  // the settings as seen under this override
};

}  // namespace pv::prefs
