// The one harness of every fuzz target. Linked with libFuzzer it is a
// fuzzer of one target: the build compiles it once per target with
// PV_FUZZ_ENTRY naming the target's function (fuzz/targets/). Built with
// PV_FUZZ_REPLAY it is the replay program of all targets,
// `fuzz_replay <target> <folders or files>...`, which runs the named target
// once over every file of the folders and files (the seed corpus and the
// saved crash files); CTest runs it on every build, so the gcc build
// exercises every target on hostile bytes too. `fuzz_replay --list` names
// the targets, one a line.

#include <cstddef>
#include <cstdint>

#include "targets/Targets.h"

#ifndef PV_FUZZ_REPLAY
// The fuzzer's harness is compiled once per target and includes nothing
// else, so that every further target costs little.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return PV_FUZZ_ENTRY(data, size);
}
#else
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzTargetTable.h"

namespace {

void Usage() {
    std::fprintf(stderr, "usage: fuzz_replay <target> <folder or file>... | fuzz_replay --list\ntargets:");
    for (std::size_t i = 0; i < pv::fuzz::kFuzzTargetCount; ++i)
        std::fprintf(stderr, " %s", pv::fuzz::kFuzzTargets[i].name);
    std::fprintf(stderr, "\n");
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc < 2) {
        Usage();
        return 2;
    }
    if (std::strcmp(argv[1], "--list") == 0) {
        for (std::size_t i = 0; i < pv::fuzz::kFuzzTargetCount; ++i)
            std::printf("%s\n", pv::fuzz::kFuzzTargets[i].name);
        return 0;
    }
    const pv::fuzz::FuzzTarget* target = nullptr;
    for (std::size_t i = 0; i < pv::fuzz::kFuzzTargetCount; ++i)
        if (std::strcmp(pv::fuzz::kFuzzTargets[i].name, argv[1]) == 0) target = &pv::fuzz::kFuzzTargets[i];
    if (!target) {
        std::fprintf(stderr, "replay: no fuzz target named %s\n", argv[1]);
        Usage();
        return 2;
    }
    std::vector<fs::path> inputs;
    for (int i = 2; i < argc; ++i) {
        const fs::path arg(argv[i]);
        std::error_code ec;
        if (fs::is_directory(arg, ec)) {
            for (const auto& entry : fs::recursive_directory_iterator(arg))
                if (entry.is_regular_file()) inputs.push_back(entry.path());
        } else if (fs::is_regular_file(arg, ec)) {
            inputs.push_back(arg);
        } else {
            std::fprintf(stderr, "replay: %s does not exist\n", argv[i]);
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
        target->entry(exact.empty() ? nullptr : exact.data(), exact.size());
    }
    std::printf("replayed %zu inputs of %s\n", inputs.size(), target->name);
    return 0;
}
#endif
