/*
 * Forwards each tool path to the shared call recorder under its setter's name.
 */
#include "metadata/OutsideTools.h"

#include "windows/WindowStandIns.h"

namespace {
void Record(const char* routine, const std::string& path) {
    pv::standins::RecordCall({routine, nullptr, nullptr, 0, path, false});
}
}  // namespace

// An empty path is recorded like any other; no default is restored.
void SetExiftoolPath(const std::string& path) { Record("SetExiftoolPath", path); }
void SetBfconvertPath(const std::string& path) { Record("SetBfconvertPath", path); }
void SetInkfoldPath(const std::string& path) { Record("SetInkfoldPath", path); }
