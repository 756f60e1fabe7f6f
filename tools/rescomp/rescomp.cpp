// pvrescomp: compiles the application's resources, authored as one small text
// file per resource under resources/, into a resource fork (the standard
// format) and, on request, into a C++ source that embeds the fork as a byte
// array. The text format is described in resources/README.md.
//
//   pvrescomp <resources-folder> <output.rsrc> [<output.cpp>]
//
// Outputs are rewritten only when their contents change, so an unchanged
// resource folder does not make the program relink. Any error names the file
// (and line) and ends the run with status 1, leaving the old outputs alone.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Common.h"
#include "platform/resources/detail/ForkFormat.h"
#include "platform/text/TextEncoding.h"

namespace fs = std::filesystem;
using pv::res::detail::ForkResourceOut;
using pv::res::detail::ForkTypeOut;

namespace {

using namespace pv::rescomp;

std::vector<UInt8> CompileStringList(const std::string& file, const std::string& text) {
    const std::vector<std::string> lines = SplitLines(text);
    if (lines.size() > 32767) Fail(file, "more than 32,767 strings in one list");
    std::vector<UInt8> out;
    out.push_back(UInt8(lines.size() >> 8));
    out.push_back(UInt8(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string where = file + ":" + std::to_string(i + 1);
        const std::string s = DecodeText(where, lines[i]);
        if (s.size() > 255) Fail(where, "a string longer than 255 bytes");
        out.push_back(UInt8(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    return out;
}

// 'STR#' written sparsely (.items): each line is "<index> <text>"; items not
// named are empty strings and the list holds as many items as its highest
// index. A list may be split over several .items files (a folder named like
// the resource, see Collect); an index may be named only once.
struct NumberedItem {
    long index = 0;
    std::string text;
    std::string where;
};

void ReadNumberedItems(const std::string& file, const std::string& text, std::vector<NumberedItem>& items) {
    const std::vector<std::string> lines = SplitLines(text);
    long last = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string where = file + ":" + std::to_string(i + 1);
        const std::string& line = lines[i];
        if (line.empty()) continue;
        std::size_t digits = 0;
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
        if (digits == 0 || digits > 5) Fail(where, "a line must begin with the item's index (1 to 32767)");
        const long index = std::stol(line.substr(0, digits));
        if (index < 1 || index > 32767) Fail(where, "an index must lie from 1 to 32767");
        if (index <= last) Fail(where, "indexes must ascend");
        last = index;
        if (digits < line.size() && line[digits] != ' ') Fail(where, "a single blank separates index and text");
        const std::string s = DecodeText(where, digits < line.size() ? line.substr(digits + 1) : std::string());
        if (s.size() > 255) Fail(where, "a string longer than 255 bytes");
        items.push_back(NumberedItem{index, s, where});
    }
}

std::vector<UInt8> CompileNumberedItems(std::vector<NumberedItem> items) {
    std::stable_sort(items.begin(), items.end(),
                     [](const NumberedItem& a, const NumberedItem& b) { return a.index < b.index; });
    for (std::size_t i = 1; i < items.size(); ++i)
        if (items[i].index == items[i - 1].index)
            Fail(items[i].where, "index " + std::to_string(items[i].index) + " is also named at " + items[i - 1].where);
    const std::size_t count = items.empty() ? 0 : static_cast<std::size_t>(items.back().index);
    std::vector<std::string> texts(count);
    for (const NumberedItem& it : items) texts[static_cast<std::size_t>(it.index) - 1] = it.text;
    std::vector<UInt8> out;
    out.push_back(UInt8(count >> 8));
    out.push_back(UInt8(count));
    for (const std::string& s : texts) {
        out.push_back(UInt8(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    return out;
}

std::vector<UInt8> CompileNumberedStringList(const std::string& file, const std::string& text) {
    std::vector<NumberedItem> items;
    ReadNumberedItems(file, text, items);
    return CompileNumberedItems(std::move(items));
}

// Length-prefixed strings packed one after another without a count, one per
// line (the form of 'Errs': the error's name, then its explanation).
std::vector<UInt8> CompilePackedStrings(const std::string& file, const std::string& text) {
    const std::vector<std::string> lines = SplitLines(text);
    std::vector<UInt8> out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string where = file + ":" + std::to_string(i + 1);
        const std::string s = DecodeText(where, lines[i]);
        if (s.size() > 255) Fail(where, "a string longer than 255 bytes");
        out.push_back(UInt8(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    return out;
}

std::vector<UInt8> CompileString(const std::string& file, std::string text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const std::string s = DecodeText(file, text);
    if (s.size() > 255) Fail(file, "a string longer than 255 bytes");
    std::vector<UInt8> out{UInt8(s.size())};
    out.insert(out.end(), s.begin(), s.end());
    return out;
}

// 'TEXT': the text with classic line ends (CR); a final line end is kept.
std::vector<UInt8> CompileText(const std::string& file, const std::string& text) {
    std::string s = DecodeText(file, text);
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
        out += s[i] == '\n' ? '\r' : s[i];
    }
    return Bytes(out);
}

// Hexadecimal bytes; blanks and line ends are ignored, '#' starts a comment.
std::vector<UInt8> CompileHex(const std::string& file, const std::string& text) {
    std::vector<UInt8> out;
    int line = 1;
    int high = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            continue;
        }
        if (c == '#') {
            while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') continue;
        const int v = HexValue(c);
        if (v < 0) Fail(file + ":" + std::to_string(line), std::string("not a hexadecimal digit: '") + c + "'");
        if (high < 0) {
            high = v;
        } else {
            out.push_back(UInt8(high * 16 + v));
            high = -1;
        }
    }
    if (high >= 0) Fail(file, "an odd number of hexadecimal digits");
    return out;
}

OSType ParseType(const std::string& where, const std::string& folder) {
    const std::string mac = ToMacRoman(where, Unescape(where, folder));
    if (mac.empty() || mac.size() > 4) Fail(where, "a resource type needs one to four characters");
    std::string padded = mac;
    padded.resize(4, ' ');
    return (OSType(UInt8(padded[0])) << 24) | (OSType(UInt8(padded[1])) << 16) | (OSType(UInt8(padded[2])) << 8) |
           OSType(UInt8(padded[3]));
}

std::string TypeText(OSType t) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) s += char((t >> shift) & 0xFF);
    return s;
}

const Form* FindForm(OSType type, const std::string& ext) {
    for (const Form& f : Forms())
        if (f.type == type && f.extension == ext) return &f;
    return nullptr;
}

struct Resource {
    OSType type = 0;
    SInt16 id = 0;
    bool hasName = false;
    std::string name;
    std::vector<UInt8> data;
    std::string file;
};

// "<id>[-<name>].<ext>": a signed decimal id, then an optional name.
Resource ParseFileName(const std::string& where, const std::string& fileName, std::string& ext) {
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || dot == 0) Fail(where, "a file name needs the form <id>[-<name>].<ext>");
    ext = fileName.substr(dot + 1);
    const std::string stem = fileName.substr(0, dot);
    std::size_t i = 0;
    if (i < stem.size() && stem[i] == '-') ++i;
    const std::size_t digits = i;
    while (i < stem.size() && stem[i] >= '0' && stem[i] <= '9') ++i;
    if (i == digits || i - digits > 6) Fail(where, "a file name must begin with the resource id");
    const long id = std::stol(stem.substr(0, i));
    if (id < -32768 || id > 32767) Fail(where, "resource id out of range -32768..32767");
    Resource r;
    r.id = SInt16(id);
    if (i < stem.size()) {
        if (stem[i] != '-' || i + 1 >= stem.size()) Fail(where, "the id must be followed by '-' and a name, or nothing");
        r.name = ToMacRoman(where, Unescape(where, stem.substr(i + 1)));
        if (r.name.size() > 255) Fail(where, "a resource name longer than 255 bytes");
        r.hasName = true;
    }
    return r;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) Fail(p.string(), "cannot be read");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<Resource> Collect(const fs::path& root) {
    std::vector<Resource> all;
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(root))
        if (entry.is_directory() && entry.path().filename().string()[0] != '.') folders.push_back(entry.path());
    std::sort(folders.begin(), folders.end());
    for (const fs::path& folder : folders) {
        const OSType type = ParseType(folder.string(), folder.filename().string());
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name[0] == '.') continue;
            if (entry.is_directory() && type == Code("STR#")) {
                files.push_back(entry.path());
                continue;
            }
            if (!entry.is_regular_file()) Fail(entry.path().string(), "only files belong in a type folder");
            files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& p : files) {
            const std::string where = p.string();
            std::string ext;
            if (fs::is_directory(p)) {
                // A string list split over several .items files: the folder is
                // named "<id>[-<name>]" and its files are merged by index.
                Resource r = ParseFileName(where, p.filename().string() + ".items", ext);
                r.type = type;
                r.file = where;
                std::vector<fs::path> parts;
                for (const auto& part : fs::directory_iterator(p)) {
                    const std::string name = part.path().filename().string();
                    if (name[0] == '.') continue;
                    if (!part.is_regular_file() || part.path().extension() != ".items")
                        Fail(part.path().string(), "a string-list folder holds only .items files");
                    parts.push_back(part.path());
                }
                std::sort(parts.begin(), parts.end());
                std::vector<NumberedItem> items;
                for (const fs::path& part : parts) ReadNumberedItems(part.string(), ReadFile(part), items);
                r.data = CompileNumberedItems(std::move(items));
                all.push_back(std::move(r));
                continue;
            }
            Resource r = ParseFileName(where, p.filename().string(), ext);
            r.type = type;
            r.file = where;
            const std::string text = ReadFile(p);
            if (ext == "hex") {
                r.data = CompileHex(where, text);
            } else if (ext == "txt" && type == Code("STR#")) {
                r.data = CompileStringList(where, text);
            } else if (ext == "items" && type == Code("STR#")) {
                r.data = CompileNumberedStringList(where, text);
            } else if (ext == "txt" && type == Code("Errs")) {
                r.data = CompilePackedStrings(where, text);
            } else if (ext == "txt" && type == Code("STR ")) {
                r.data = CompileString(where, text);
            } else if (ext == "txt" && type == Code("TEXT")) {
                r.data = CompileText(where, text);
            } else if (const Form* form = FindForm(type, ext)) {
                r.data = form->compile(where, text);
            } else {
                Fail(where, "no form '." + ext + "' for type '" + TypeText(type) + "' (see resources/README.md)");
            }
            all.push_back(std::move(r));
        }
    }
    return all;
}

std::string CppSource(const std::vector<UInt8>& fork) {
    std::ostringstream s;
    s << "// Generated by pvrescomp from resources/; do not edit.\n"
         "#include <span>\n\n"
         "#include \"platform/MacTypes.h\"\n\n"
         "namespace pv::res::detail {\n\n"
         "namespace {\n"
         "alignas(4) const UInt8 kApplicationResources["
      << fork.size() << "] = {";
    for (std::size_t i = 0; i < fork.size(); ++i) {
        if (i % 16 == 0) s << "\n   ";
        char buf[8];
        std::snprintf(buf, sizeof buf, " %u,", unsigned(fork[i]));
        s << buf;
    }
    s << "\n};\n}  // namespace\n\n"
         "std::span<const UInt8> ApplicationResourceBytes() { return kApplicationResources; }\n\n"
         "}  // namespace pv::res::detail\n";
    return s.str();
}

// Writes `content` to `path` unless the file already holds exactly it.
void WriteIfChanged(const fs::path& path, const std::string& content) {
    std::error_code ec;
    if (fs::exists(path, ec)) {
        std::ifstream in(path, std::ios::binary);
        const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (old == content) return;
    }
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    const fs::path tmp = path.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(content.data(), std::streamsize(content.size()));
        if (!out) Fail(path.string(), "cannot be written");
    }
    fs::rename(tmp, path, ec);
    if (ec) Fail(path.string(), "cannot be written: " + ec.message());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: pvrescomp <resources-folder> <output.rsrc> [<output.cpp>]\n");
        return 2;
    }
    try {
        const fs::path root(argv[1]);
        if (!fs::is_directory(root)) Fail(root.string(), "is not a folder");
        std::vector<Resource> all = Collect(root);

        std::map<std::pair<OSType, SInt16>, std::string> seen;
        std::vector<ForkTypeOut> types;
        for (const Resource& r : all) {
            auto [it, fresh] = seen.emplace(std::make_pair(r.type, r.id), r.file);
            if (!fresh) Fail(r.file, "the same type and id as " + it->second);
            auto t = std::find_if(types.begin(), types.end(), [&](const ForkTypeOut& x) { return x.type == r.type; });
            if (t == types.end()) {
                types.push_back(ForkTypeOut{r.type, {}});
                t = types.end() - 1;
            }
            ForkResourceOut out;
            out.id = r.id;
            out.attrs = 0;
            out.hasName = r.hasName;
            out.name = r.name;
            out.data = r.data;
            t->resources.push_back(std::move(out));
        }
        // Within a type, resources are stored by ascending id.
        for (ForkTypeOut& t : types)
            std::stable_sort(t.resources.begin(), t.resources.end(),
                             [](const ForkResourceOut& a, const ForkResourceOut& b) { return a.id < b.id; });

        std::vector<UInt8> fork;
        if (pv::res::detail::WriteFork(types, 0, {}, fork) != noErr)
            Fail(root.string(), "the resources do not fit in one resource fork");
        WriteIfChanged(argv[2], std::string(fork.begin(), fork.end()));
        if (argc == 4) WriteIfChanged(argv[3], CppSource(fork));
    } catch (const CompileError& e) {
        std::fprintf(stderr, "pvrescomp: %s: %s\n", e.where.c_str(), e.what.c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pvrescomp: %s\n", e.what());
        return 1;
    }
    return 0;
}
