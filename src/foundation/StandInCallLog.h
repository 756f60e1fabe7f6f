// The call log of the stand-ins: a stand-in (a routine of a subsystem that
// is not built yet, in a `…StandIns.cpp` file) notes each call here so that
// tests can see which routine ran, with what, and in which order.
//
// Nothing is kept unless a test has installed a log (`ScopedCallLog`):
// without one, recording a call does nothing and allocates nothing, so the
// program itself never collects calls. Routines that are built never record.
// Installing, removing and recording are thread-safe; read a log's calls
// when no other thread is still recording into it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/ui/MacWindows.h"

namespace pv::standins {

struct Call {
    std::string routine;          // the stand-in's routine name
    WindowRef window = nullptr;   // the window it was given (or worked on)
    const void* record = nullptr; // the record it was given (image, browser)
    SInt32 number = 0;            // a note number or a kind
    std::string text;             // a note's text (Mac Roman)
    bool inUpdate = false;        // the in-update flag
};

// A log that collects every recorded call while it exists. Logs nest: the
// newest one collects, and its predecessor collects again once it is gone.
class ScopedCallLog {
public:
    ScopedCallLog();
    ~ScopedCallLog();
    ScopedCallLog(const ScopedCallLog&) = delete;
    ScopedCallLog& operator=(const ScopedCallLog&) = delete;

    // The calls since the log was made or last cleared, oldest first.
    const std::vector<Call>& Calls() const { return calls_; }
    void Clear();

private:
    friend void RecordCall(Call call);
    std::vector<Call> calls_;
    ScopedCallLog* previous_ = nullptr;
};

// True while a log is installed: a stand-in that must do work to describe
// its call (format a text) may skip that otherwise.
bool Recording();

// Adds a call to the installed log; nothing without one. The second form
// builds the record only when a log is installed.
void RecordCall(Call call);
void RecordCall(const char* routine, WindowRef window = nullptr, const void* record = nullptr, SInt32 number = 0,
                std::string_view text = {}, bool inUpdate = false);

// The installed log's calls (none without a log) and clearing them.
const std::vector<Call>& Calls();
void ClearCalls();

// What a redraw stand-in does to its window: with inUpdate, erases the
// update region between BeginUpdate and EndUpdate; otherwise erases the whole
// content and validates it. Nothing for nil or a disposed window.
void EraseAndValidate(WindowRef window, bool inUpdate);

}  // namespace pv::standins
