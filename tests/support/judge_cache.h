// A cache of the outside judges' answers (ImageMagick, exiftool, GIMP).
//
// The tests start these programs some two thousand times per suite run, and
// both trees run the same suite over the same inputs: about half the suite's
// CPU time went into the judges. Their answer is a function of the program,
// its arguments and the bytes of the files it reads, so a call is keyed by
// exactly those (files by their contents, not their names, since every test
// works in a fresh temporary folder) and its answer stored: exit status,
// standard output and error, and every file it wrote that its arguments
// name. A later identical call gets the stored answer back.
//
// On only when PV_JUDGE_CACHE names a folder (the Makefile's test targets
// set it; "off" or empty turns it off). A call is stored only when all it
// did is known:
// - every argument that names a file names a regular file (a folder, a
//   name pattern with %, a name the program wrote without being told, or
//   a picture split into numbered files leaves the call uncached);
// - files the program changed in place are stored as outputs;
// - it ended normally (not killed), and its input came from a file or
//   from nowhere;
// - file names in its output texts are stored as placeholders and put
//   back with the names of the call that gets the answer.
// Programs not in the list of judges are cached only when the caller names
// the files they read and write (`ProcessOptions::judgeInputs` etc.).
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace pvtest::judge {

inline std::string Folder() {
    const char* d = std::getenv("PV_JUDGE_CACHE");
    if (!d || !*d || std::strcmp(d, "off") == 0) return {};
    return d;
}

// 64 bits of a simple multiply-mix hash over 8-byte words (the tests run
// unoptimised: a byte loop would be slow over large pictures).
inline std::uint64_t Mix(std::string_view data, std::uint64_t seed) {
    std::uint64_t h = seed ^ (data.size() * 0x9E3779B97F4A7C15ull);
    std::size_t i = 0;
    for (; i + 8 <= data.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, data.data() + i, 8);
        h ^= w * 0xBF58476D1CE4E5B9ull;
        h = (h << 31 | h >> 33) * 0x94D049BB133111EBull;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, data.data() + i, data.size() - i);
    h ^= tail * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 32;
    return h;
}

inline std::string Hex(std::string_view data) {
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(Mix(data, 0x243F6A8885A308D3ull)),
                  static_cast<unsigned long long>(Mix(data, 0x13198A2E03707344ull)));
    return text;
}

inline std::optional<std::string> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string s;
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    if (size < 0) return std::nullopt;
    s.resize(std::size_t(size));
    in.seekg(0);
    in.read(s.data(), std::streamsize(s.size()));
    if (!in) return std::nullopt;
    return s;
}

inline bool WriteAll(const std::string& path, std::string_view data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), std::streamsize(data.size()));
    return bool(out);
}

struct Stamp {
    bool exists = false, regular = false, folder = false;
    off_t size = 0;
    ino_t inode = 0;
    std::int64_t mtime = 0;
    bool operator==(const Stamp&) const = default;
};
inline Stamp StampOf(const std::string& path) {
    Stamp s;
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return s;
    s.exists = true;
    s.regular = S_ISREG(st.st_mode);
    s.folder = S_ISDIR(st.st_mode);
    s.size = st.st_size;
    s.inode = st.st_ino;
    s.mtime = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

// The programs whose answers are cached without being asked.
inline bool IsJudge(const std::string& program) {
    static const char* const kJudges[] = {"/usr/bin/convert", "/usr/bin/identify", "/usr/bin/compare",
                                          "/usr/bin/exiftool"};
    for (const char* j : kJudges)
        if (program == j) return true;
    return false;
}

// One argument seen as a file: an optional "format:" before the name and a
// "[frames]" after it, as ImageMagick writes them.
struct Arg {
    enum Kind { kLiteral, kInput, kOutput } kind = kLiteral;
    std::string whole, prefix, path, suffix;
    Stamp before;
};

inline Arg Classify(const std::string& a) {
    Arg r;
    r.whole = a;
    if (a.empty() || a[0] == '-') return r;
    std::string rest = a;
    const auto colon = rest.find(':');
    if (colon != std::string::npos && colon > 0 && colon <= 12 && colon + 1 < rest.size() &&
        std::all_of(rest.begin(), rest.begin() + std::ptrdiff_t(colon), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }) &&
        rest.find('/') != std::string::npos) {
        r.prefix = rest.substr(0, colon + 1);
        rest = rest.substr(colon + 1);
    }
    if (!rest.empty() && rest.back() == ']') {
        const auto open = rest.rfind('[');
        if (open != std::string::npos && open > 0) {
            r.suffix = rest.substr(open);
            rest = rest.substr(0, open);
        }
    }
    r.path = rest;
    r.before = StampOf(rest);
    if (r.before.exists) {
        r.kind = Arg::kInput;
    } else if (rest.find('/') != std::string::npos) {
        const std::filesystem::path parent = std::filesystem::path(rest).parent_path();
        std::error_code ec;
        if (!parent.empty() && std::filesystem::is_directory(parent, ec)) r.kind = Arg::kOutput;
    }
    return r;
}

// True when a word of an option names a file or a place for one
// ("-ThumbnailImage<=/tmp/t.jpg", "-draw 'image over 0,0 0,0 /tmp/x.png'"):
// such a call is not cached, as the cache cannot know the file's part.
inline bool NamesAFile(const std::string& a) {
    if (a.find('/') == std::string::npos) return false;
    std::string word;
    auto check = [&] {
        bool hit = false;
        if (word.find('/') != std::string::npos) {
            std::error_code ec;
            const std::filesystem::path p(word);
            hit = StampOf(word).exists || (!p.parent_path().empty() && std::filesystem::is_directory(p.parent_path(), ec));
        }
        word.clear();
        return hit;
    };
    for (char c : a) {
        if (std::strchr(" \t'\"=<>,;@", c)) {
            if (check()) return true;
        } else {
            word += c;
        }
    }
    return check();
}

// Replaces every occurrence of `from` in `s` by `to`.
inline void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

// One call to be answered from the cache or stored in it.
class Call {
public:
    // `inputs`, `outputs`: files the caller names for a program that is not
    // a judge (their names may stand inside arguments); `scratch`: folders
    // whose names stand in arguments or the environment but whose contents
    // the answer does not depend on.
    Call(const std::vector<std::string>& args, const std::vector<std::string>* environment, const std::string& stdinFile,
         bool stdinInherited, const std::vector<std::string>& inputs, const std::vector<std::string>& outputs,
         const std::vector<std::string>& scratch) {
        folder_ = Folder();
        if (folder_.empty() || args.empty()) return;
        const bool declared = !inputs.empty() || !outputs.empty();
        if (!declared && !IsJudge(args[0])) return;
        std::string key = "pixvane judge cache 1\n";
        const Stamp tool = StampOf(args[0]);
        if (!tool.regular) return;
        key += args[0] + " " + std::to_string(tool.size) + " " + std::to_string(tool.mtime) + "\n";
        if (declared) {
            // Named files: their names inside the arguments become tokens.
            for (const auto& in : inputs) {
                Arg a;
                a.kind = Arg::kInput;
                a.path = in;
                a.before = StampOf(in);
                if (!a.before.regular) return;
                args_.push_back(a);
            }
            for (const auto& out : outputs) {
                Arg a;
                a.kind = Arg::kOutput;
                a.path = out;
                a.before = StampOf(out);
                if (a.before.exists) return;
                args_.push_back(a);
            }
            for (std::size_t i = 0; i < args_.size(); ++i) {
                if (args_[i].kind == Arg::kInput) {
                    const auto data = ReadAll(args_[i].path);
                    if (!data) return;
                    key += "named input " + std::filesystem::path(args_[i].path).extension().string() + " " + Hex(*data) + "\n";
                } else {
                    key += "named output " + std::filesystem::path(args_[i].path).extension().string() + "\n";
                }
            }
            auto tokens = [&](std::string s) {
                // Longest names first, so that a name inside another is not split.
                std::vector<std::pair<std::string, std::string>> names;
                for (std::size_t i = 0; i < args_.size(); ++i) names.emplace_back(args_[i].path, Token('F', i));
                for (std::size_t i = 0; i < scratch.size(); ++i) names.emplace_back(scratch[i], Token('S', i));
                std::sort(names.begin(), names.end(), [](const auto& x, const auto& y) { return x.first.size() > y.first.size(); });
                for (const auto& [from, to] : names) ReplaceAll(s, from, to);
                return s;
            };
            for (std::size_t i = 1; i < args.size(); ++i) {
                key += "arg " + tokens(args[i]) + "\n";
                // A program named in the arguments (env's) counts by its version.
                const Stamp program = StampOf(args[i]);
                if (program.regular && (::access(args[i].c_str(), X_OK) == 0))
                    key += "program " + std::to_string(program.size) + " " + std::to_string(program.mtime) + "\n";
            }
            if (environment)
                for (const auto& e : *environment) key += "env " + tokens(e) + "\n";
        } else {
            if (environment) return;
            for (std::size_t i = 1; i < args.size(); ++i) {
                Arg a = Classify(args[i]);
                if (a.kind == Arg::kInput) {
                    if (!a.before.regular) return;
                    const auto data = ReadAll(a.path);
                    if (!data) return;
                    // A bare name (no folder) may stand in the texts as it is.
                    const std::string name = a.path.find('/') == std::string::npos
                                                 ? a.path
                                                 : std::filesystem::path(a.path).extension().string();
                    key += "input " + a.prefix + " " + name + " " + Hex(*data) + " " + a.suffix + "\n";
                } else if (a.kind == Arg::kOutput) {
                    if (a.path.find('%') != std::string::npos) return;
                    key += "output " + a.prefix + " " + std::filesystem::path(a.path).extension().string() + " " + a.suffix + "\n";
                } else {
                    if (NamesAFile(args[i])) return;
                    key += "arg " + args[i] + "\n";
                }
                args_.push_back(a);
            }
        }
        // A program told to read its standard input ("-", "png:-") while it
        // is the test's own is not cached; otherwise it reads nothing there.
        // (ImageMagick's convert and compare write their last argument.)
        const bool lastWritten = args[0] == "/usr/bin/convert" || args[0] == "/usr/bin/compare";
        if (stdinInherited)
            for (std::size_t i = 1; i < args.size(); ++i)
                if ((args[i] == "-" || (args[i].size() > 2 && args[i].ends_with(":-"))) &&
                    !(lastWritten && i + 1 == args.size()))
                    return;
        if (!stdinFile.empty()) {
            const auto data = ReadAll(stdinFile);
            if (!data) return;
            key += "stdin " + Hex(*data) + "\n";
        }
        declared_ = declared;
        entry_ = folder_ + "/" + Hex(key);
        usable_ = true;
    }

    bool Usable() const { return usable_; }

    // The stored answer, with its files written; false when there is none.
    bool Answer(int& status, std::string& out, std::string& err) {
        if (!usable_) return false;
        const auto meta = ReadAll(entry_ + "/meta");
        if (!meta) return false;
        std::vector<std::size_t> written;
        int st = 0;
        {
            const char* p = meta->c_str();
            char* end = nullptr;
            st = int(std::strtol(p, &end, 10));
            if (end == p) return false;
            p = end;
            while (true) {
                long i = std::strtol(p, &end, 10);
                if (end == p) break;
                if (i < 0 || std::size_t(i) >= args_.size()) return false;
                written.push_back(std::size_t(i));
                p = end;
            }
        }
        const auto o = ReadAll(entry_ + "/out"), e = ReadAll(entry_ + "/err");
        if (!o || !e) return false;
        for (std::size_t i : written) {
            const auto data = ReadAll(entry_ + "/file" + std::to_string(i));
            if (!data || !WriteAll(args_[i].path, *data)) return false;
        }
        status = st;
        out = Restore(*o);
        err = Restore(*e);
        ::utimensat(AT_FDCWD, (entry_ + "/meta").c_str(), nullptr, 0);
        return true;
    }

    // Stores the answer of a call that ran; leaves nothing when the call
    // did something the cache cannot give back.
    void Store(int status, const std::string& out, const std::string& err) {
        if (!usable_ || !WIFEXITED(status)) return;
        std::vector<std::size_t> written;
        for (std::size_t i = 0; i < args_.size(); ++i) {
            const Arg& a = args_[i];
            const Stamp now = StampOf(a.path);
            if (a.kind == Arg::kInput) {
                if (!(now == a.before)) {
                    if (!now.regular) return;
                    written.push_back(i);
                }
            } else if (a.kind == Arg::kOutput) {
                if (now.exists) {
                    if (!now.regular) return;
                    written.push_back(i);
                } else if (!declared_) {
                    // ImageMagick writes a picture of several frames as
                    // name-0.ext, name-1.ext, ...: not stored.
                    const std::filesystem::path p(a.path);
                    const std::filesystem::path first =
                        p.parent_path() / (p.stem().string() + "-0" + p.extension().string());
                    if (StampOf(first.string()).exists) return;
                }
            } else if (!declared_ && StampOf(a.whole).exists) {
                return;  // a file named by a bare argument appeared
            }
        }
        const std::string temp = entry_ + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}());
        std::error_code ec;
        std::filesystem::create_directories(temp, ec);
        if (ec) return;
        bool ok = WriteAll(temp + "/out", Placeholders(out)) && WriteAll(temp + "/err", Placeholders(err));
        std::string meta = std::to_string(status);
        for (std::size_t i : written) {
            const auto data = ReadAll(args_[i].path);
            ok = ok && data && WriteAll(temp + "/file" + std::to_string(i), *data);
            meta += " " + std::to_string(i);
        }
        ok = ok && WriteAll(temp + "/meta", meta + "\n");
        if (!ok || ::rename(temp.c_str(), entry_.c_str()) != 0) std::filesystem::remove_all(temp, ec);
    }

private:
    // The names this call's texts may hold, longest first.
    std::vector<std::pair<std::string, std::string>> Names() const {
        std::vector<std::pair<std::string, std::string>> names;
        for (std::size_t i = 0; i < args_.size(); ++i) {
            if (args_[i].kind == Arg::kLiteral || args_[i].path.find('/') == std::string::npos) continue;
            if (!declared_ && args_[i].whole != args_[i].path)
                names.emplace_back(args_[i].whole, Token('A', i));
            names.emplace_back(args_[i].path, Token('P', i));
        }
        std::stable_sort(names.begin(), names.end(), [](const auto& x, const auto& y) { return x.first.size() > y.first.size(); });
        return names;
    }
    // Long enough that no picture written to the standard output holds it.
    static std::string Token(char kind, std::size_t i) {
        return std::string("\x1e\x1fjudge-cache-name-") + kind + std::to_string(i) + "\x1f\x1e";
    }
    std::string Placeholders(std::string s) const {
        for (const auto& [name, token] : Names()) ReplaceAll(s, name, token);
        return s;
    }
    std::string Restore(std::string s) const {
        for (const auto& [name, token] : Names()) ReplaceAll(s, token, name);
        return s;
    }

    std::string folder_, entry_;
    std::vector<Arg> args_;
    bool usable_ = false, declared_ = false;
};

}  // namespace pvtest::judge
