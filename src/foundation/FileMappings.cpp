/*
 * Turns the records of resource 'mapp' 128 into MIME types and registers these with a freedesktop
 * desktop. Data runs one way: ReadMappings parses the bytes, MimeTypes reduces the records to
 * unique well-formed names, and Interneteinstellungen hands those names to the desktop entry and
 * to MergeMimeApps. Parsing and merging work purely in memory, while the dialogs, the file writes
 * and the child process belong to Interneteinstellungen and its small helpers. The steps there
 * have a fixed order, because mimeapps.list refers to the desktop entry by its file name and the
 * entry must therefore exist first.
 */
#include "foundation/FileMappings.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "foundation/DesktopFiles.h"
#include "foundation/Utilities.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Dialogs.h"

extern char** environ;

namespace pv::mappings {

namespace {

constexpr char kEntry[] = "pixvane.desktop";
constexpr char kDefaults[] = "[Default Applications]";
constexpr char kAdded[] = "[Added Associations]";

// A cursor over borrowed bytes with a sticky error: once ok is false no method sets it back, so a
// caller can read a whole record and test ok once at its end. Failed reads give 0 or an empty
// string and never touch bytes past the end.
struct Reader {
    const std::uint8_t* p;
    std::size_t left;
    bool ok = true;
    std::uint8_t Byte() {
        if (left < 1) return ok = false, 0;
        --left;
        return *p++;
    }
    std::string Text() {
        const std::size_t n = Byte();
        // A length byte of 5 with 3 bytes left fails here, before any of the text is read.
        if (!ok || left < n) return ok = false, std::string();
        std::string s(reinterpret_cast<const char*>(p), n);
        p += n;
        left -= n;
        return s;
    }
    void Skip(std::size_t n) {
        if (left < n) ok = false, left = 0;
        else p += n, left -= n;
    }
};

// Strips the carriage return too, so that group names and keys also match in a file with CR LF
// line ends.
std::string Trim(const std::string& s) {
    const std::size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// The value list of an entry line "type=a;b;" with `entry` put first
// (replace) or last (added), once.
std::string WithEntry(const std::string& values, const std::string& entry, bool first) {
    std::vector<std::string> items;
    std::stringstream in(values);
    std::string item;
    while (std::getline(in, item, ';')) {
        item = Trim(item);
        // Dropping the entry wherever it already stands keeps it from being listed twice. With
        // "a;b;" and the entry "b" the result is "b;a;" when first is set and "a;b;" otherwise;
        // the empty piece of a doubled semicolon also goes.
        if (!item.empty() && item != entry) items.push_back(item);
    }
    if (first) items.insert(items.begin(), entry);
    else items.push_back(entry);
    std::string out;
    for (const std::string& i : items) out += i + ";";
    return out;
}

// Runs a program and waits for its end; true means it exited by itself with status 0. No shell is
// involved and the PATH is not searched, so args[0] must be a full path and spaces in arguments
// need no quoting.
bool RunProgram(const std::vector<std::string>& args) {
    // The pointers borrow the strings of args, which outlive the call, and the list must end with
    // a null pointer.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    // A signal may interrupt the wait, which is then repeated; giving up would leave the ended
    // child uncollected.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool WriteText(const std::string& path, const std::string& text) {
    return pv::desktop::WriteFiles({pv::desktop::File{path, text, 0644}}, false);
}

}  // namespace

std::vector<Mapping> ReadMappings(const std::uint8_t* data, std::size_t size) {
    std::vector<Mapping> out;
    Reader r{data, size};
    while (r.left > 0 && out.size() < kMostMappings) {
        Mapping m;
        OSType type = 0;
        // The first byte becomes the highest: 'J', 'P', 'E', 'G' gives 0x4A504547.
        for (int i = 0; i < 4; ++i) type = (type << 8) | r.Byte();
        const std::string extension = r.Text();
        const std::string name = r.Text();
        const std::string mime = r.Text();
        // The remaining fields carry nothing that is kept, but they must be consumed in this
        // order, or the next record would start at the wrong byte.
        r.Skip(1);
        r.Text();
        r.Skip(4);
        r.Skip(1);
        // One test covers all reads above, so a truncated record is dropped whole and those before
        // it stay.
        if (!r.ok) break;
        m.fileType = type;
        m.extension = "." + pv::text::MacRomanToUtf8(extension);
        m.name = pv::text::MacRomanToUtf8(name);
        m.mimeType = mime;
        out.push_back(std::move(m));
    }
    return out;
}

std::vector<Mapping> ApplicationMappings() {
    Handle h = GetResource(FourCC("mapp"), 128);
    if (!h || !*h) return {};
    const Size size = GetHandleSize(h);
    // The parser gets a plain pointer into a relocatable block, so the block is locked meanwhile.
    // The mappings hold copies of the texts and stay valid after the unlock.
    HLock(h);
    std::vector<Mapping> out = ReadMappings(reinterpret_cast<const std::uint8_t*>(*h), std::size_t(size));
    HUnlock(h);
    return out;
}

// Accepts ASCII letters, digits and ". + - _" around exactly one slash, up to 127 characters.
// "image/x-psp" passes, "image/" fails for its empty subtype and "a/b/c" at the second slash.
// Because "=", ";", "[" and line breaks are refused, an accepted name can serve as a key in
// mimeapps.list without upsetting its line format.
bool ValidMimeType(const std::string& type) {
    const std::size_t slash = type.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 >= type.size() || type.size() > 127) return false;
    for (std::size_t i = 0; i < type.size(); ++i) {
        const char c = type[i];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '+' || c == '-' || c == '_' || (c == '/' && i == slash);
        if (!ok) return false;
    }
    return true;
}

std::vector<std::string> MimeTypes(const std::vector<Mapping>& mappings) {
    std::vector<std::string> out;
    for (const Mapping& m : mappings)
        if (ValidMimeType(m.mimeType) && std::find(out.begin(), out.end(), m.mimeType) == out.end())
            out.push_back(m.mimeType);
    return out;
}

std::string MimePackage() {
    // An XML declaration must be the very first thing in its file, so the literal starts right
    // behind the parenthesis. The weight 10 for *.pic lies below the default of 50, which lets
    // another type claiming that suffix win by name.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- Written by Pixvane: image types the shared database lacks. -->
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="image/vnd.radiance">
    <comment>Radiance HDR image</comment>
    <sub-class-of type="image/x-generic"/>
    <magic priority="50">
      <match type="string" value="#?RADIANCE" offset="0"/>
      <match type="string" value="#?RGBE" offset="0"/>
    </magic>
    <glob pattern="*.hdr"/>
    <glob pattern="*.pic" weight="10"/>
  </mime-type>
  <mime-type type="image/x-psp">
    <comment>Paint Shop Pro image</comment>
    <magic priority="50">
      <match type="string" value="Paint Shop Pro Image File" offset="0"/>
    </magic>
    <glob pattern="*.psp"/>
    <glob pattern="*.pspimage"/>
  </mime-type>
</mime-info>
)";
}

std::string MergeMimeApps(const std::string& old, const std::vector<std::string>& types, const std::string& entry,
                          bool replace) {
    std::vector<std::string> lines;
    {
        std::stringstream in(old);
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
    }
    // Group by group: an entry line of one of our types is rewritten in
    // place; types not met are appended at the group's end (the group is
    // made when missing).
    auto merge = [&](const std::string& group, bool first) {
        std::vector<bool> done(types.size(), false);
        // A start equal to the number of lines stands for "group not found"; otherwise start is
        // the header's line and end is one past the group's last line.
        std::size_t start = lines.size(), end = lines.size();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (Trim(lines[i]) == group) {
                start = i;
                end = lines.size();
                for (std::size_t j = i + 1; j < lines.size(); ++j)
                    if (!Trim(lines[j]).empty() && Trim(lines[j])[0] == '[') {
                        end = j;
                        break;
                    }
                break;
            }
        }
        // A new group goes to the end of the file, set off by a blank line unless the text is
        // empty or already ends with one.
        if (start == lines.size()) {
            if (!lines.empty() && !Trim(lines.back()).empty()) lines.push_back("");
            lines.push_back(group);
            start = lines.size() - 1;
            end = lines.size();
        }
        for (std::size_t i = start + 1; i < end; ++i) {
            const std::size_t eq = lines[i].find('=');
            if (eq == std::string::npos) continue;
            const std::string key = Trim(lines[i].substr(0, eq));
            for (std::size_t t = 0; t < types.size(); ++t) {
                // The whole key must match, so a commented-out line is left alone. After the first
                // line for a type is rewritten, done keeps its later duplicates as they are.
                if (key != types[t] || done[t]) continue;
                // Defaults start from an empty list, which removes the earlier default;
                // associations keep their other programs. For "image/png=a.desktop;" the defaults
                // line becomes "image/png=pixvane.desktop;", and the associations line without
                // replace becomes "image/png=a.desktop;pixvane.desktop;".
                const std::string values = group == kDefaults ? std::string() : lines[i].substr(eq + 1);
                lines[i] = key + "=" + WithEntry(values, entry, first);
                done[t] = true;
            }
        }
        // Blank lines at the group's end stay after the new entries.
        std::size_t at = end;
        while (at > start + 1 && Trim(lines[at - 1]).empty()) --at;
        std::vector<std::string> added;
        for (std::size_t t = 0; t < types.size(); ++t)
            if (!done[t]) added.push_back(types[t] + "=" + entry + ";");
        lines.insert(lines.begin() + std::ptrdiff_t(at), added.begin(), added.end());
    };
    if (replace) merge(kDefaults, true);
    // Each merge looks up its group afresh, since the one before may have inserted lines. Merging
    // the result again with the same arguments changes nothing.
    merge(kAdded, replace);
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

}  // namespace pv::mappings

namespace {
constexpr SInt16 kRegisterAlert = 528;  // register now? button 2: not now
constexpr SInt16 kReplaceAlert = 532;   // button 2: replace the defaults
bool g_registered = false;              // ran since the program started
}  // namespace

void Interneteinstellungen(bool force) {
    using namespace pv::mappings;
    if (g_registered && !force) return;
    // Set before the question, so that a "not now" also counts and the user is not asked again in
    // this run.
    g_registered = true;
    if (!force && CautionAlert(kRegisterAlert, nullptr) == 2) return;
    // Button 2 declines in the first alert but chooses replacement in this one.
    const bool replace = CautionAlert(kReplaceAlert, nullptr) == 2;
    // From here on the watch cursor shows, so each way out has to set the arrow again.
    Mausformsetzen(kMausformUhr);
    const std::vector<Mapping> mappings = ApplicationMappings();
    const std::vector<std::string> types = MimeTypes(mappings);
    const std::string data = pv::desktop::DataHome();
    // Our types first, so that the database knows them before they are
    // associated.
    if (WriteText(data + "/mime/packages/pixvane.xml", MimePackage()))
        RunProgram({"/usr/bin/update-mime-database", data + "/mime"});
    const pv::desktop::Programs programs = pv::desktop::InstalledPrograms();
    // Without a desktop entry the associations would name a program the desktop cannot find, so
    // mimeapps.list is left untouched.
    if (!WriteText(pv::desktop::DesktopEntryPath(), pv::desktop::DesktopEntry(programs, types))) {
        Mausformsetzen(kMausformPfeil);
        return;
    }
    pv::desktop::UpdateDesktopDatabase();
    const std::string list = pv::desktop::ConfigHome() + "/mimeapps.list";
    // A list that does not exist yet reads as empty text, from which the merge builds the groups
    // it needs.
    std::string old;
    {
        std::ifstream in(list, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        old = s.str();
    }
    WriteText(list, MergeMimeApps(old, types, kEntry, replace));
    Mausformsetzen(kMausformPfeil);
}
