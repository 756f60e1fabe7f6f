#include "foundation/StandInCallLog.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "platform/quickdraw/QuickDraw.h"

namespace pv::standins {

namespace {
std::mutex& LogMutex() {
    static std::mutex mutex;
    return mutex;
}
// The installed log; changed only under the mutex.
std::atomic<ScopedCallLog*> g_log{nullptr};
}  // namespace

ScopedCallLog::ScopedCallLog() {
    std::lock_guard<std::mutex> lock(LogMutex());
    previous_ = g_log.load(std::memory_order_relaxed);
    g_log.store(this, std::memory_order_release);
}

ScopedCallLog::~ScopedCallLog() {
    std::lock_guard<std::mutex> lock(LogMutex());
    ScopedCallLog* top = g_log.load(std::memory_order_relaxed);
    if (top == this) {
        g_log.store(previous_, std::memory_order_release);
        return;
    }
    // Ended out of order: unlink it from the logs made after it.
    for (ScopedCallLog* log = top; log; log = log->previous_)
        if (log->previous_ == this) {
            log->previous_ = previous_;
            break;
        }
}

void ScopedCallLog::Clear() {
    std::lock_guard<std::mutex> lock(LogMutex());
    calls_.clear();
}

bool Recording() { return g_log.load(std::memory_order_acquire) != nullptr; }

void RecordCall(Call call) {
    if (!Recording()) return;
    std::lock_guard<std::mutex> lock(LogMutex());
    if (ScopedCallLog* log = g_log.load(std::memory_order_relaxed)) log->calls_.push_back(std::move(call));
}

void RecordCall(const char* routine, WindowRef window, const void* record, SInt32 number, std::string_view text,
                bool inUpdate) {
    if (!Recording()) return;
    RecordCall(Call{routine, window, record, number, std::string(text), inUpdate});
}

const std::vector<Call>& Calls() {
    static const std::vector<Call> none;
    ScopedCallLog* log = g_log.load(std::memory_order_acquire);
    return log ? log->Calls() : none;
}

void ClearCalls() {
    if (ScopedCallLog* log = g_log.load(std::memory_order_acquire)) log->Clear();
}

void EraseAndValidate(WindowRef window, bool inUpdate) {
    if (!window || !IsValidWindowPtr(window)) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    Rect content;
    GetWindowPortBounds(window, &content);
    if (inUpdate) {
        BeginUpdate(window);  // the visible region is now the update region
        EraseRect(&content);
        EndUpdate(window);
    } else {
        EraseRect(&content);
        ValidWindowRect(window, &content);
    }
    SetPort(saved);
}

}  // namespace pv::standins
