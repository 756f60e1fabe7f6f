// Stand-ins for the desktop's programs (xdg-email, xdg-open): shell scripts
// in a folder that is put first on PATH while the object lives. Each run
// writes its argument vector (without argv[0]) into <name>.args, every
// argument followed by a zero byte, and adds a line to <name>.runs.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"

namespace pvtest {

class FakeDesktopPrograms {
public:
    FakeDesktopPrograms(const std::string& folder, std::initializer_list<const char*> names) : folder_(folder) {
        FileSandbox::Mkdir(folder_);
        for (const char* name : names) {
            const std::string script = "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + folder_ + "/" + name +
                                       ".args'\necho run >> '" + folder_ + "/" + name + ".runs'\nexit 0\n";
            FileSandbox::Write(folder_ + "/" + name, script);
            chmod((folder_ + "/" + name).c_str(), 0755);
        }
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
        setenv("PATH", (folder_ + ":" + oldPath_).c_str(), 1);
    }
    ~FakeDesktopPrograms() { setenv("PATH", oldPath_.c_str(), 1); }
    FakeDesktopPrograms(const FakeDesktopPrograms&) = delete;
    FakeDesktopPrograms& operator=(const FakeDesktopPrograms&) = delete;

    // How often the program ran.
    int Runs(const std::string& name) const {
        std::ifstream f(folder_ + "/" + name + ".runs");
        int n = 0;
        for (std::string line; std::getline(f, line);) ++n;
        return n;
    }
    // The arguments of its last run.
    std::vector<std::string> Args(const std::string& name) const {
        std::ifstream f(folder_ + "/" + name + ".args", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        std::vector<std::string> args;
        std::size_t start = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] == '\0') {
                args.push_back(bytes.substr(start, i - start));
                start = i + 1;
            }
        return args;
    }

private:
    std::string folder_;
    std::string oldPath_;
};

}  // namespace pvtest
