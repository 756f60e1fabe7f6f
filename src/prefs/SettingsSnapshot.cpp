#include "prefs/SettingsSnapshot.h"

#include <cassert>
#include <vector>

namespace pv::prefs {

namespace {

// One snapshot or override of this thread and the record seen from it on:
// a snapshot's copy, an override's changed copy of the snapshot below it,
// or (`live`, an override without a snapshot below) the override's own
// record, made again from the global record at each Settings() call.
struct Entry {
    Parameterrec* record;
    const SettingsOverride::Change* change;  // nil for a snapshot
    bool live;
};

std::vector<Entry>& Stack() {
    thread_local std::vector<Entry> stack;
    return stack;
}

const Parameterrec& GlobalRecord() {
    static const Parameterrec empty{};
    return G_origingParameterPtr ? *G_origingParameterPtr : empty;
}

void Pop(const Parameterrec* record) {
    std::vector<Entry>& stack = Stack();
    assert(!stack.empty() && stack.back().record == record);
    (void)record;
    stack.pop_back();
}

}  // namespace

const Parameterrec& Settings() {
    const std::vector<Entry>& stack = Stack();
    if (stack.empty()) return GlobalRecord();
    const Entry& top = stack.back();
    if (!top.live) return *top.record;
    // Only overrides and no snapshot: the global record as it is now, with
    // the overrides applied in the order they were made. Each override has
    // a record of its own, so that a reference taken under an outer one
    // never shows an inner one's changes.
    *top.record = GlobalRecord();
    for (const Entry& e : stack) (*e.change)(*top.record);
    return *top.record;
}

SettingsSnapshot::SettingsSnapshot() : SettingsSnapshot(Settings()) {}

SettingsSnapshot::SettingsSnapshot(const Parameterrec& record) : record_(std::make_unique<Parameterrec>(record)) {
    Stack().push_back({record_.get(), nullptr, false});
}

SettingsSnapshot::~SettingsSnapshot() { Pop(record_.get()); }

SettingsOverride::SettingsOverride(Change change)
    : change_(std::move(change)), record_(std::make_unique<Parameterrec>()) {
    std::vector<Entry>& stack = Stack();
    const bool live = stack.empty() || stack.back().live;
    if (!live) {
        *record_ = *stack.back().record;
        change_(*record_);
    }
    stack.push_back({record_.get(), &change_, live});
}

SettingsOverride::~SettingsOverride() { Pop(record_.get()); }

}  // namespace pv::prefs
