// What the machine lets this process have: the memory the system reports as
// available, the process's address-space and data limits and the memory
// limit of its control group, whichever leaves least. Read afresh on every
// call (large requests only ask), so that the figures follow the machine.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "platform/memory/MacMemory.h"

namespace pv::memory {
namespace {

constexpr Size kUnlimited = std::numeric_limits<Size>::max();

thread_local Refusal t_refusal;

Size PageBytes() {
    const long p = sysconf(_SC_PAGESIZE);
    return p > 0 ? Size(p) : Size(4096);
}

// "MemAvailable:  1234 kB" of /proc/meminfo; the free physical pages when
// the line is missing.
Size AvailableMemory() {
    std::ifstream in("/proc/meminfo");
    for (std::string line; std::getline(in, line);) {
        long long kb = 0;
        if (std::sscanf(line.c_str(), "MemAvailable: %lld kB", &kb) == 1 && kb >= 0) return Size(kb) * 1024;
    }
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    return pages > 0 ? Size(pages) * PageBytes() : kUnlimited;
}

// The room a resource limit leaves above what the process uses of it (the
// fields of /proc/self/statm: 0 the whole address space, 5 data and stack).
Size RoomUnder(int resource, int statmField) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnlimited;
    std::ifstream in("/proc/self/statm");
    long long fields[7] = {0};
    for (long long& f : fields) in >> f;
    const Size used = in ? Size(fields[statmField]) * PageBytes() : 0;
    const Size cap = limit.rlim_cur > rlim_t(kUnlimited) ? kUnlimited : Size(limit.rlim_cur);
    return cap > used ? cap - used : 0;
}

// memory.max less memory.current of the process's control group (version 2).
Size ControlGroupRoom() {
    std::ifstream groups("/proc/self/cgroup");
    std::string line, path;
    while (std::getline(groups, line))
        if (line.rfind("0::", 0) == 0) path = line.substr(3);
    if (path.empty()) return kUnlimited;
    const std::string folder = "/sys/fs/cgroup" + (path == "/" ? std::string() : path);
    std::ifstream maxFile(folder + "/memory.max"), currentFile(folder + "/memory.current");
    std::string max;
    long long current = 0;
    if (!(maxFile >> max) || max == "max" || !(currentFile >> current)) return kUnlimited;
    const long long cap = std::atoll(max.c_str());
    return cap > current ? Size(cap - current) : 0;
}

std::string Megabytes(Size bytes) {
    const Size mb = (bytes + (Size(1) << 19)) >> 20;
    return std::to_string(mb) + " MB";
}

}  // namespace

MachineMemory CurrentMachineMemory() {
    MachineMemory m;
    const auto consider = [&m](Size room, MemoryLimit which) {
        if (room < m.bytes) {
            m.bytes = room;
            m.limit = which;
        }
    };
    m.bytes = AvailableMemory();
    m.limit = MemoryLimit::availableMemory;
    consider(RoomUnder(RLIMIT_AS, 0), MemoryLimit::addressSpace);
    consider(RoomUnder(RLIMIT_DATA, 5), MemoryLimit::dataSize);
    consider(ControlGroupRoom(), MemoryLimit::controlGroup);
    return m;
}

const char* LimitName(MemoryLimit limit) {
    switch (limit) {
        case MemoryLimit::availableMemory: return "the memory available (MemAvailable)";
        case MemoryLimit::addressSpace: return "the address-space limit (RLIMIT_AS, ulimit -v)";
        case MemoryLimit::dataSize: return "the data-size limit (RLIMIT_DATA, ulimit -d)";
        case MemoryLimit::controlGroup: return "the control group's memory limit (memory.max)";
        case MemoryLimit::blockLimit: return "the block-size limit set for this run";
        case MemoryLimit::system: return "the system, which refused the request";
        case MemoryLimit::fileData: return "what the file being read can code";
        case MemoryLimit::renderBudget:
            return "the memory a drawing's or document's page may take (512 MB)";
        case MemoryLimit::none: break;
    }
    return "no limit";
}

namespace {
thread_local Size t_dataBound = 0;
thread_local MemoryLimit t_dataBoundLimit = MemoryLimit::fileData;
}  // namespace

ScopedDataBound::ScopedDataBound(Size most, MemoryLimit which) : outer_(t_dataBound), outerLimit_(t_dataBoundLimit) {
    t_dataBound = most > 0 ? most : 0;
    t_dataBoundLimit = which;
}
ScopedDataBound::~ScopedDataBound() {
    t_dataBound = outer_;
    t_dataBoundLimit = outerLimit_;
}
Size ScopedDataBound::Current() { return t_dataBound; }
MemoryLimit ScopedDataBound::CurrentLimit() { return t_dataBoundLimit; }

void NoteRefusal(Size requested, Size room, MemoryLimit limit) { t_refusal = Refusal{requested, room, limit}; }

Refusal TakeRefusal() {
    const Refusal r = t_refusal;
    t_refusal = Refusal{};
    return r;
}

std::string RefusalText(const Refusal& refusal) {
    if (refusal.limit == MemoryLimit::none) {
        const MachineMemory m = CurrentMachineMemory();
        return std::string(LimitName(m.limit)) + " leaves " + Megabytes(m.bytes);
    }
    std::string text = Megabytes(refusal.requested) + " needed; " + LimitName(refusal.limit);
    if (refusal.limit != MemoryLimit::system) text += " leaves " + Megabytes(refusal.room);
    return text;
}

}  // namespace pv::memory
