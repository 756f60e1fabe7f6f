// Test seam of the note alerts: while a log lives, every note asked for is
// written into it (number, inserted text, origin) before it is routed.
#pragma once

#include <string>
#include <vector>

#include "platform/MacTypes.h"

namespace pv::browser::detail {

struct Notiz {
    SInt16 nr = 0;
    std::string text;  // the inserted text (Mac Roman)
    SInt32 kind = 0;
};

class ScopedNoteLog {
public:
    ScopedNoteLog();
    ~ScopedNoteLog();
    ScopedNoteLog(const ScopedNoteLog&) = delete;
    ScopedNoteLog& operator=(const ScopedNoteLog&) = delete;
    std::vector<Notiz> Notes() const;
    // How many notes of that number were asked for.
    int Count(SInt16 nr) const;
    void Clear();

private:
    ScopedNoteLog* outer_;
};

}  // namespace pv::browser::detail
