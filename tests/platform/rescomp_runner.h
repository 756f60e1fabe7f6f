// Runs the resource compiler (pvrescomp) over a resources folder as the build
// does, for tests of the resource forms. Its standard error is kept.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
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
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!std::freopen(errFile.c_str(), "w", stderr)) ::_exit(126);
        ::execv(tool.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    CompileRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errFile);
    run.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

}  // namespace pvtest
