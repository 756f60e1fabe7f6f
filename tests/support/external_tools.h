// Running the independent tools that judge our results in the tests
// (ImageMagick, netpbm, pngcheck): argument vectors, never a shell.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/MacTypes.h"

extern char** environ;

namespace pvtool {

inline const char* const kConvert = "/usr/bin/convert";

inline bool Vorhanden(const char* programm) { return access(programm, X_OK) == 0; }

namespace detail {
// Runs the program; its standard output goes to the file `datei` when
// given, else into `text` when given. Standard error is dropped.
inline bool Starten(const std::vector<std::string>& argumente, const std::string& datei, std::string* text) {
    if (argumente.empty()) return false;
    std::vector<char*> argv;
    for (const auto& a : argumente) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int rohr[2] = {-1, -1};
    const bool einfangen = datei.empty() && text;
    if (einfangen && pipe(rohr) != 0) return false;
    posix_spawn_file_actions_t aktionen;
    posix_spawn_file_actions_init(&aktionen);
    if (!datei.empty()) posix_spawn_file_actions_addopen(&aktionen, 1, datei.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (einfangen) {
        posix_spawn_file_actions_adddup2(&aktionen, rohr[1], 1);
        posix_spawn_file_actions_addclose(&aktionen, rohr[0]);
    }
    posix_spawn_file_actions_addopen(&aktionen, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int fehler = posix_spawn(&pid, argv[0], &aktionen, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&aktionen);
    if (einfangen) {
        close(rohr[1]);
        text->clear();
        char puffer[65536];
        for (ssize_t n; fehler == 0 && (n = read(rohr[0], puffer, sizeof puffer)) > 0;)
            text->append(puffer, std::size_t(n));
        close(rohr[0]);
    }
    if (fehler != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
}  // namespace detail

// Runs a program; its standard output goes to the file `ausgabe` when
// given. True when it exited with 0.
inline bool Ausfuehren(const std::vector<std::string>& argumente, const std::string& ausgabe = {}) {
    return detail::Starten(argumente, ausgabe, nullptr);
}
// The same with the standard output returned as text.
inline bool Ausfuehren(const std::vector<std::string>& argumente, std::string* ausgabe) {
    std::string verworfen;
    return detail::Starten(argumente, {}, ausgabe ? ausgabe : &verworfen);
}
inline bool Programm(const std::vector<std::string>& argumente, std::string& ausgabe) {
    return detail::Starten(argumente, {}, &ausgabe);
}

inline std::vector<UInt8> Lesen(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<UInt8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void Schreiben(const std::filesystem::path& p, const std::vector<UInt8>& b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

}  // namespace pvtool
