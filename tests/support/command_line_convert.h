// The command-line converter run inside the test process: `pixvane -c
// <actions> <sources…> <destination>` through the main program, with what it
// writes to standard output and standard error caught. The destination
// folder is made when missing; the action list the run loaded is cleared
// afterwards, so the next test starts without one. A command-line run ends
// at once, without the shutdown, as the process would end: the Window
// menu's window list its start made is freed after it here, so that later
// tests see no list, as before the run.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "records/Aktionen.h"
#include "shell/Startup.h"
#include "support/window_list.h"

namespace pvtest {

struct ConverterRun {
    int status = -1;             // the exit status the program would end with
    bool settingsSaved = false;  // the shutdown ran and the settings reached the disk
    std::string out;             // standard output: the progress and "error:" lines
    std::string err;             // standard error
};

// The main program on these arguments (argv[0] included), its two streams caught.
inline ConverterRun RunMainProgramCaught(const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ConverterRun run;
    Utilfensterrec** const list = G_utilfensterhdl;
    const pv::shell::MainResult result = pv::shell::RunMainProgram(int(args.size()), argv.data(), out, err, true);
    FreeWindowListMadeSince(list);
    run.status = result.exitStatus;
    run.settingsSaved = result.settingsSaved;
    for (auto [file, text] : {std::pair{out, &run.out}, std::pair{err, &run.err}}) {
        if (!file) continue;
        std::rewind(file);
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text->append(buffer, n);
        std::fclose(file);
    }
    return run;
}

inline ConverterRun RunConverter(const std::filesystem::path& actions, const std::vector<std::string>& sources,
                                 const std::filesystem::path& destination) {
    std::filesystem::create_directories(destination);
    std::vector<std::string> args{"pixvane", "-c", actions.string()};
    args.insert(args.end(), sources.begin(), sources.end());
    args.push_back(destination.string());
    ConverterRun run = RunMainProgramCaught(args);
    Aktionenloeschen();
    return run;
}

}  // namespace pvtest
