// Runs the resource compiler (pvrescomp) over a resources folder as the build
// does, for tests of the resource forms. Its standard error is kept.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/test_paths.h"

namespace pvtest {

struct CompileRun {
    int status = -1;
    std::string errors;
};

// pvrescomp <resources> <out> [<cpp>]; errors are read back from <out>.err.
inline CompileRun RunRescomp(const std::filesystem::path& resources, const std::filesystem::path& out,
                             const std::filesystem::path& cpp = {}) {
    const std::string tool = std::string(PV_BINARY_DIR) + "/pvrescomp";
    const std::string errFile = out.string() + ".err";
    std::vector<std::string> args = {tool, resources.string(), out.string()};
    if (!cpp.empty()) args.push_back(cpp.string());
    ProcessOptions options;
    options.in = Stream::Inherit();
    options.err = Stream::File(errFile);
    CompileRun run;
    run.status = RunProcess(args, options).ExitCode();
    std::ifstream in(errFile);
    run.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

}  // namespace pvtest
