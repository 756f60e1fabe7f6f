// The one harness of every fuzz target. Linked with libFuzzer it is the
// fuzzer of all targets, `fuzzer`, which fuzzes the target its name says:
// the build makes a link `fuzz_<target>` to it for each (or the environment
// names it, PV_FUZZ_TARGET=<target>), so one program is linked instead of
// one per target. Built with PV_FUZZ_REPLAY it is the replay program of all
// targets, `fuzz_replay <target> <folders or files>...`, which runs the named
// target once over every file of the folders and files (the seed corpus and
// the saved crash files); CTest runs it on every build, so the plain build
// exercises every target on hostile bytes too. `fuzz_replay --list` names
// the targets, one a line.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "FuzzTargetTable.h"
#include "targets/Targets.h"

namespace {

const pv::fuzz::FuzzTarget* FindTarget(const char* name) {
    for (std::size_t i = 0; i < pv::fuzz::kFuzzTargetCount; ++i)
        if (std::strcmp(pv::fuzz::kFuzzTargets[i].name, name) == 0) return &pv::fuzz::kFuzzTargets[i];
    return nullptr;
}

}  // namespace

#ifndef PV_FUZZ_REPLAY
namespace {
const pv::fuzz::FuzzTarget* gFuzzTarget = nullptr;
}

// The target: PV_FUZZ_TARGET, or the program's name after "fuzz_".
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const char* name = std::getenv("PV_FUZZ_TARGET");
    if (!name || !*name) {
        const char* program = (*argc > 0 && (*argv)[0]) ? (*argv)[0] : "";
        const char* base = std::strrchr(program, '/');
        base = base ? base + 1 : program;
        name = std::strncmp(base, "fuzz_", 5) == 0 ? base + 5 : "";
    }
    gFuzzTarget = FindTarget(name);
    if (!gFuzzTarget) {
        std::fprintf(stderr, "fuzzer: no fuzz target named \"%s\"; run it as fuzz_<target> or with PV_FUZZ_TARGET\n",
                     name);
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return gFuzzTarget->entry(data, size);
}
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "targets/TempFolders.h"

namespace {

void Usage() {
    std::fprintf(stderr,
                 "usage: fuzz_replay <target> <folder or file>... [-- <target> <folder or file>...]... | "
                 "fuzz_replay --list\ntargets:");
    for (std::size_t i = 0; i < pv::fuzz::kFuzzTargetCount; ++i)
        std::fprintf(stderr, " %s", pv::fuzz::kFuzzTargets[i].name);
    std::fprintf(stderr, "\n");
}

// Replays the inputs of one target: every file of the folders (recursively)
// and the files named, in sorted order. Answers 0, or 1 for a missing path.
int Replay(const pv::fuzz::FuzzTarget& target, const std::vector<const char*>& paths) {
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;
    for (const char* name : paths) {
        const fs::path arg(name);
        std::error_code ec;
        if (fs::is_directory(arg, ec)) {
            for (const auto& entry : fs::recursive_directory_iterator(arg))
                if (entry.is_regular_file()) inputs.push_back(entry.path());
        } else if (fs::is_regular_file(arg, ec)) {
            inputs.push_back(arg);
        } else {
            std::fprintf(stderr, "replay: %s does not exist\n", name);
            return 1;
        }
    }
    std::sort(inputs.begin(), inputs.end());
    for (const fs::path& p : inputs) {
        std::ifstream in(p, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "replay: %s (%zu bytes)\n", p.string().c_str(), bytes.size());
        // Copied into a block of exactly its size, so that a read past the end
        // is caught by the sanitizers.
        std::vector<std::uint8_t> exact(bytes.begin(), bytes.end());
        target.entry(exact.empty() ? nullptr : exact.data(), exact.size());
    }
    std::printf("replayed %zu inputs of %s\n", inputs.size(), target.name);
    return 0;
}

volatile pid_t gReplayChild = 0;
void PassOnToChild(int number) {
    if (gReplayChild > 0) kill(gReplayChild, number);
}

// Replays the runs of the command line, "--" between them.
int ReplayAll(int argc, char** argv) {
    for (int i = 1; i < argc;) {
        const pv::fuzz::FuzzTarget* target = FindTarget(argv[i]);
        if (!target) {
            std::fprintf(stderr, "replay: no fuzz target named %s\n", argv[i]);
            Usage();
            return 2;
        }
        std::vector<const char*> paths;
        for (++i; i < argc && std::strcmp(argv[i], "--") != 0; ++i) paths.push_back(argv[i]);
        if (i < argc) ++i;  // the separator
        if (const int status = Replay(*target, paths)) return status;
    }
    return 0;
}

}  // namespace

// Several targets in one run are separated by "--": a start of the
// instrumented program costs more than most targets' seeds, so CTest
// replays them in groups.
//
// The targets run in a child process with a temporary folder of this run
// ($TMPDIR for the child), which this process removes however the child
// ends: normally, on a finding (a sanitizer's report, a failed check) or
// killed. A crash of the child is passed on as the same signal.
int main(int argc, char** argv) {
    if (argc < 2) {
        Usage();
        return 2;
    }
    if (std::strcmp(argv[1], "--list") == 0) {
        for (std::size_t i = 0; i < pv::fuzz::kFuzzTargetCount; ++i)
            std::printf("%s\n", pv::fuzz::kFuzzTargets[i].name);
        return 0;
    }
    const std::string folder = pv::fuzz::MakeFuzzFolder("replay");
    if (folder.empty()) {
        std::fprintf(stderr, "replay: no temporary folder could be made in %s\n", pv::fuzz::TemporaryFolder().c_str());
        return 1;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        setenv("TMPDIR", folder.c_str(), 1);
        std::exit(ReplayAll(argc, argv));
    }
    int status = 0;
    pid_t waited = -1;
    if (child > 0) {
        // Stopping the replay stops the child, and the folder still goes.
        gReplayChild = child;
        for (const int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, PassOnToChild);
        do {
            waited = waitpid(child, &status, 0);
        } while (waited < 0 && errno == EINTR);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (child < 0 || waited != child) {
        std::fprintf(stderr, "replay: the replaying process could not be %s\n", child < 0 ? "started" : "waited for");
        return 1;
    }
    if (WIFSIGNALED(status)) {
        const int number = WTERMSIG(status);
        std::fprintf(stderr, "replay: ended by signal %d\n", number);
        std::signal(number, SIG_DFL);
        raise(number);
        return 128 + number;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
#endif
