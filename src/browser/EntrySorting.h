// Sorting of browser entries: every entry is put in its place in the
// browser's list when it is made, by the browser's three sort settings (key
// 0..11, descending, folders first).
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "records/BrowserRecords.h"

// Negative when a belongs before b, positive when after, 0 when equal in the
// key.
SInt32 Browsersortvgl(Browserrec* browser, const Browserdateirec* a, const Browserdateirec* b);

// Inserts the entry into the browser's list and returns the new count. With
// keepDuplicates false an entry whose name equals that of the entry in front
// of which it would go replaces that entry (the new record is freed).
SInt32 Einsortieren(Browserrec* browser, Browserdateirec* entry, bool keepDuplicates);

namespace pv::browser {

// Many insertions in a row, each with exactly the result of Einsortieren,
// found by binary search over an array instead of a walk of the list. The
// list is in an array while the inserter lives; Abschliessen links it again
// and sets the browser's head and count.
class Einsortierer {
public:
    explicit Einsortierer(Browserrec* browser);
    ~Einsortierer();
    Einsortierer(const Einsortierer&) = delete;
    Einsortierer& operator=(const Einsortierer&) = delete;
    void Einfuegen(Browserdateirec* entry, bool keepDuplicates);
    void Abschliessen();

private:
    Browserrec* browser_;
    std::vector<Browserdateirec*> entries_;
    bool done_ = false;
};

// The name part of keys 9 and 10: the `position`-th character (from 1) up to
// one character before the end; empty when the name is not longer than the
// position or the position is 0 or negative.
std::string Namensteil(std::string_view name, SInt32 position);

// Rank of a label 0..7 in the label menu's order (1, 9, 6, 8, 7, 5, 3, 4);
// other values 0.
SInt32 Etikettrang(SInt32 label);

}  // namespace pv::browser
