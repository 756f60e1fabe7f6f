/*
 * Builds the desktop integration files as texts in memory, then puts them on disk in a separate
 * step. Paths come from the XDG variables, program names from the application's folder, and the
 * command tables supply ids, titles and command words to both kinds of menu and to the scripts.
 * FileManagerFiles gives the complete wanted set; WriteFiles brings the disk up to it, and
 * RemoveStaleScripts, handed the same set, deletes what it lacks. Identical input must give
 * identical text, because WriteFiles compares texts to decide whether a file needs writing.
 */
#include "foundation/DesktopFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <set>

#include "bridges/PrvPackage.h"

// Handed to the spawned database tool, so that it runs with this process's environment.
extern char** environ;

namespace pv::desktop {

namespace {

constexpr char kEntryName[] = "pixvane.desktop";
constexpr char kScriptFolder[] = "Pixvane";
constexpr char kBatchTitle[] = "Batch";
// The Batch menu's one item when the Actions folder holds no action file:
// choosing it starts or finds the application and hands it nothing.
constexpr char kNoActionItemsTitle[] = "NoActionItems";

std::string Home() {
    // A missing or relative HOME becomes "/", so paths built on it stay absolute whatever the
    // current folder is.
    const char* home = std::getenv("HOME");
    return home && home[0] == '/' ? home : "/";
}

std::string BaseFolder(const char* variable, const char* fallback) {
    const char* v = std::getenv(variable);
    // An empty variable fails this test too and takes the fallback.
    if (v && v[0] == '/') return v;
    return Home() + fallback;
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// Without a slash, rfind gives npos, and npos + 1 wraps to 0: the whole string is returned.
std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// "sender" word -- : the start of every action's command.
std::string SendExec(const Programs& p, const std::string& word, const std::string& action = {}) {
    // The word goes in unquoted, so it must be a plain word as in the command tables. The action
    // has to stand before "--", since what follows is taken as files. %F stays outside any quotes;
    // the file manager replaces it with the selected files, one argument each.
    std::string line = ExecArgument(p.sender) + " " + word;
    if (!action.empty()) line += " --action " + ExecArgument(action);
    return line + " -- %F";
}

std::string SendScript(const Programs& p, const std::string& word, const std::string& action = {}) {
    // The second line doubles as the mark by which RemoveStaleScripts knows its own scripts. It
    // ends at byte 30, within the 63 bytes read there; with other wording, scripts already on disk
    // would no longer be recognised and would stay.
    std::string line = "#!/bin/sh\n# Written by Pixvane: hands the selected files to it.\nexec " + ShellWord(p.sender) +
                       " " + word;
    if (!action.empty()) line += " --action " + ShellWord(action);
    return line + " -- \"$@\"\n";
}

// The head of a KDE service menu. It is written as a hidden application
// entry (which the KDE file manager reads alike) so that it is a valid
// desktop file; its own Exec opens the selection.
std::string MenuHead(const Programs& p, const std::string& name) {
    // The text ends inside the [Desktop Entry] group, so callers can append further keys, but must
    // do so before their first action group. The name is inserted unescaped.
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nNoDisplay=true\nExec=" + SendExec(p, "open") +
           "\nX-KDE-ServiceTypes=KonqPopupMenu/Plugin\nMimeType=application/octet-stream;inode/directory;\n";
}

bool MakeFolders(const std::string& folder) {
    if (folder.empty()) return false;
    struct stat st {};
    // An existing path ends the recursion: true for a folder or a link to one, false for anything
    // else. Missing parents are made first, from the top down.
    if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const std::size_t slash = folder.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash))) return false;
    // EEXIST counts as success because another process may have made the folder since the stat
    // above.
    return ::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST;
}

bool SameFile(const File& f) {
    struct stat st {};
    // Permissions are part of the comparison: a script with the right text that lost its execute
    // bits is written again.
    if (::stat(f.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 07777) != f.mode) return false;
    if (std::size_t(st.st_size) != f.text.size()) return false;
    const int fd = ::open(f.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::string text(f.text.size(), '\0');
    std::size_t got = 0;
    // A read may return less than asked, hence the loop. An error or an early end leaves `got`
    // short, and the file counts as different.
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n <= 0) break;
        got += std::size_t(n);
    }
    ::close(fd);
    return got == text.size() && text == f.text;
}

bool WriteOne(const File& f) {
    const std::string folder = f.path.substr(0, f.path.rfind('/'));
    if (!MakeFolders(folder)) return false;
    // The temporary file lies in the target's own folder because rename cannot cross file systems.
    // Readers therefore see either the old file or the complete new one.
    std::string temp = folder + "/.pixvane-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < f.text.size()) {
        const ssize_t n = ::write(fd, f.text.data() + done, f.text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure; otherwise the loop could run forever without
        // progress.
        ok = n > 0;
        if (ok) done += std::size_t(n);
    }
    // mkstemp creates the file with mode 0600, so the wanted mode is set here, unaffected by the
    // umask. Mode and contents must be in place before the rename makes the file visible under its
    // final name.
    ok = ok && ::fchmod(fd, f.mode) == 0 && ::fsync(fd) == 0;
    // close stands first so that it also runs after an earlier failure; its own error still spoils
    // the result.
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(temp.c_str(), f.path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace

Programs InstalledPrograms() {
    Programs p;
    std::string folder;
    // When the folder cannot be found out, the usual system folder is assumed. Whether the
    // programs exist there is not tested here.
    if (pv::bridges::ApplicationFolderPath(folder) != 0) folder = "/usr/bin";
    p.application = folder + "/pixvane";
    p.sender = folder + "/pixvane-send";
    return p;
}

const std::vector<Command>& EntryCommands() {
    // The id is used both in the Actions list and in the group name, so it must hold no ';' or
    // ']'. Titles are copied into Name lines without escaping.
    static const std::vector<Command> commands = {
        {"open", "open", "Open in Pixvane"},
        {"brow", "browse", "Show in Pixvane Browser"},
        {"slid", "slideshow", "Show in Pixvane Slideshow"},
        {"icon", "icon", "Create Icon and Preview"},
        {"meta", "metadata", "Remove Metadata…"},
        {"rsrc", "resourcefork", "Remove Resource Fork…"},
    };
    return commands;
}

const std::vector<Command>& FileManagerCommands() {
    // These titles also become the file names of the scripts, so a title must not contain a slash.
    // Renaming one leaves the script of the old name behind, as RemoveStaleScripts looks into the
    // Batch folders alone.
    static const std::vector<Command> commands = {
        {"open", "open", "Open"},
        {"brow", "browse", "Show in Browser"},
        {"slid", "slideshow", "Show in Slideshow"},
        {"icon", "icon", "Create Icon and Preview"},
        {"meta", "metadata", "Remove Metadata…"},
    };
    return commands;
}

std::string ExecArgument(const std::string& argument) {
    // One of these characters, or an empty argument, puts the whole argument in quotes. '%' is not
    // among them: 100% becomes 100%% without quotes.
    static const std::string kReserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string quoted;
    const bool quote = argument.empty() || argument.find_first_of(kReserved) != std::string::npos;
    if (quote) quoted += '"';
    for (char c : argument) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    if (quote) quoted += '"';
    // The Exec value is a string: its own backslashes and line ends escaped.
    std::string value;
    // The two passes must keep this order, as a reader undoes the string escapes first and the
    // quoting second. For a$b the first pass gives "a\$b" with its quotes, and this one doubles
    // the backslash: "a\\$b".
    for (char c : quoted) {
        if (c == '\\') value += "\\\\";
        else if (c == '\n') value += "\\n";
        else if (c == '\t') value += "\\t";
        else if (c == '\r') value += "\\r";
        else value += c;
    }
    return value;
}

std::string StringValue(const std::string& text) {
    std::string value;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') value += "\\\\";
        else if (c == '\n') value += "\\n";
        else if (c == '\t') value += "\\t";
        else if (c == '\r') value += "\\r";
        else if (c == ' ' && i == 0) value += "\\s";
        else value += c;
    }
    return value;
}

bool UpdateDesktopDatabase() {
    const char* const program = "/usr/bin/update-desktop-database";
    if (::access(program, X_OK) != 0) return false;
    const std::string folder = DataHome() + "/applications";
    // The list must end with a null pointer, and `folder` must outlive the spawn call because the
    // list merely points into it. The casts satisfy the signature; the strings are not changed.
    std::vector<char*> argv = {const_cast<char*>(program), const_cast<char*>(folder.c_str()), nullptr};
    pid_t pid = 0;
    // Its complaints about other programs' entries are not ours to show.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    // posix_spawn returns the error number itself instead of setting errno; zero means the child
    // was started.
    const int started = posix_spawn(&pid, program, &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (started != 0) return false;
    int status = 0;
    // Blocks until the tool has ended, which also reaps the child. An interrupted wait is
    // repeated. Ending by a signal counts as failure below.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ShellWord(const std::string& word) {
    std::string out = "'";
    for (char c : word) {
        // Nothing can be escaped inside single quotes, so a quote closes the word, adds an escaped
        // quote and opens it again: a'b becomes 'a'\''b'. An empty word gives '', still one
        // argument.
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

std::vector<std::string> ActionFiles(const std::string& folder, bool* read) {
    std::vector<std::string> names;
    if (read) *read = false;
    DIR* dir = folder.empty() ? nullptr : ::opendir(folder.c_str());
    if (!dir) return {};
    if (read) *read = true;
    // The limit applies before sorting, so in a fuller folder the order of readdir decides which
    // files are listed.
    while (names.size() < kMostActionFiles) {
        const dirent* e = ::readdir(dir);
        if (!e) break;
        const std::string name = e->d_name;
        if (name.empty() || name[0] == '.') continue;
        struct stat st {};
        // stat follows links, so a link to a plain file is listed as well.
        if (::stat((folder + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        names.push_back(name);
    }
    ::closedir(dir);
    // Names differing just in case are ordered by their bytes, "Blur" before "blur". Without this
    // tie-break their order could vary between runs, and the menu would be rewritten for no
    // reason.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string la = Lower(a), lb = Lower(b);
        return la != lb ? la < lb : a < b;
    });
    for (std::string& n : names) n = folder + "/" + n;
    return names;
}

std::string DataHome() { return BaseFolder("XDG_DATA_HOME", "/.local/share"); }
std::string ConfigHome() { return BaseFolder("XDG_CONFIG_HOME", "/.config"); }
std::string DesktopEntryPath() { return DataHome() + "/applications/" + kEntryName; }

std::string DesktopEntry(const Programs& p, const std::vector<std::string>& mimeTypes) {
    std::string t = "[Desktop Entry]\n"
                    "Type=Application\n"
                    "Name=Pixvane\n"
                    "GenericName=Image Viewer and Converter\n"
                    "Comment=View, browse, convert and print images\n"
                    "Icon=image-x-generic\n"
                    // Files go to the running program (started when none
                    // runs), so that any number of them opens.
                    "Exec=" + SendExec(p, "open") + "\n"
                    // TryExec is a path, not a command line: never quoted.
                    "TryExec=" + StringValue(p.sender) + "\n"
                    "Terminal=false\n"
                    "Categories=Graphics;2DGraphics;RasterGraphics;Viewer;\n";
    // With no types the key is left out altogether. Otherwise each type, the last included, ends
    // with ';'.
    if (!mimeTypes.empty()) {
        t += "MimeType=";
        for (const std::string& m : mimeTypes) t += m + ";";
        t += "\n";
    }
    t += "Actions=";
    for (const Command& c : EntryCommands()) t += std::string(c.id) + ";";
    t += "\n";
    // Action groups come last because a group header ends the main entry: a key added after this
    // loop would belong to the last action.
    for (const Command& c : EntryCommands())
        t += std::string("\n[Desktop Action ") + c.id + "]\nName=" + c.title + "\nExec=" + SendExec(p, c.word) + "\n";
    return t;
}

std::vector<File> FileManagerFiles(const Programs& p, bool submenu, const std::vector<std::string>& actions,
                                   bool actionsFolderRead) {
    // Nothing is written here. With the folder read and three action files the set has 18 files:
    // two menus and, for each of the two managers, five commands and three actions. With no action
    // file it has 14, and with an unreadable folder 11.
    std::vector<File> files;
    const std::string data = DataHome();
    // The KDE file manager's service menus (executable, as it wants them).
    std::string menu = MenuHead(p, "Pixvane") + "Actions=";
    for (const Command& c : FileManagerCommands()) menu += std::string(c.id) + ";";
    menu += "\n";
    // Has to come before the action groups, or the key would belong to one of them.
    if (submenu) menu += "X-KDE-Submenu=Pixvane\n";
    for (const Command& c : FileManagerCommands())
        menu += std::string("\n[Desktop Action ") + c.id + "]\nName=" + c.title + "\nExec=" + SendExec(p, c.word) + "\n";
    files.push_back({data + "/kio/servicemenus/pixvane.desktop", menu, 0755});
    // Without a readable folder the Batch menu is missing from the set, which makes
    // RemoveStaleScripts delete an earlier one.
    if (actionsFolderRead) {
        std::string batch = MenuHead(p, "Pixvane Batch") + "X-KDE-Submenu=" + std::string(kBatchTitle) + "\nActions=";
        // Ids are numbered (action0, action1) because a file name may hold characters such as ';'
        // that an id cannot. The loop below must count the same way.
        for (std::size_t i = 0; i < actions.size(); ++i) batch += "action" + std::to_string(i) + ";";
        if (actions.empty()) batch += "noactionitems;";
        batch += "\n";
        for (std::size_t i = 0; i < actions.size(); ++i) {
            std::string title;
            // A line end in a file name would end the Name line and start a new key, so it becomes
            // a blank.
            for (char c : BaseName(actions[i])) title += c == '\n' ? ' ' : c;
            batch += "\n[Desktop Action action" + std::to_string(i) + "]\nName=" + title +
                     "\nExec=" + SendExec(p, "conv", actions[i]) + "\n";
        }
        if (actions.empty())
            batch += std::string("\n[Desktop Action noactionitems]\nName=") + kNoActionItemsTitle +
                     "\nExec=" + SendExec(p, kNoActionWord) + "\n";
        files.push_back({data + "/kio/servicemenus/pixvane-batch.desktop", batch, 0755});
    }
    // GNOME Files and Nemo hand a script the selected files as arguments.
    for (const char* manager : {"nautilus", "nemo"}) {
        const std::string folder = data + "/" + manager + "/scripts/" + kScriptFolder;
        for (const Command& c : FileManagerCommands())
            files.push_back({folder + "/" + c.title, SendScript(p, c.word), 0755});
        // Action files come from one folder, so their base names are distinct and no two scripts
        // share a path.
        for (const std::string& a : actions)
            files.push_back({folder + "/" + kBatchTitle + "/" + BaseName(a), SendScript(p, "conv", a), 0755});
        if (actionsFolderRead && actions.empty())
            files.push_back({folder + "/" + kBatchTitle + "/" + kNoActionItemsTitle, SendScript(p, kNoActionWord), 0755});
    }
    return files;
}

bool WriteFiles(const std::vector<File>& files, bool force, int* changed) {
    bool ok = true;
    int count = 0;
    for (const File& f : files) {
        // A failed file does not stop the others; it makes the result false and is not counted in
        // `changed`.
        if (!force && SameFile(f)) continue;
        if (WriteOne(f)) ++count;
        else ok = false;
    }
    if (changed) *changed = count;
    return ok;
}

void RemoveStaleScripts(const std::vector<File>& keep) {
    std::set<std::string> kept;
    // Expects the complete set from FileManagerFiles: a partial list would have the missing Batch
    // files deleted. Paths are compared as text, so the folders below must be spelled exactly as
    // they are there.
    for (const File& f : keep) kept.insert(f.path);
    const std::string data = DataHome();
    const std::string batchMenu = data + "/kio/servicemenus/pixvane-batch.desktop";
    // The menu goes by its name alone, without a look at its contents; a menu that does not exist
    // is no error.
    if (!kept.count(batchMenu)) ::unlink(batchMenu.c_str());
    for (const char* manager : {"nautilus", "nemo"}) {
        const std::string folder = data + "/" + manager + "/scripts/" + kScriptFolder + "/" + kBatchTitle;
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) continue;
        // Paths are gathered first and deleted after closedir, so the folder does not change while
        // it is being read.
        std::vector<std::string> gone;
        while (const dirent* e = ::readdir(dir)) {
            const std::string path = folder + "/" + e->d_name;
            struct stat st {};
            // lstat does not follow links, so links in the folder are left alone, as are
            // subfolders and hidden names.
            if (e->d_name[0] == '.' || ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            if (!kept.count(path)) gone.push_back(path);
        }
        ::closedir(dir);
        // Only scripts we wrote go.
        for (const std::string& g : gone) {
            const int fd = ::open(g.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            // One byte less than the zeroed buffer is read, so the text always ends with a zero.
            char head[64] = {};
            const ssize_t n = ::read(fd, head, sizeof head - 1);
            ::close(fd);
            // A user's own script in this folder lacks the mark and stays. A file that cannot be
            // opened or read stays too.
            if (n > 0 && std::string(head).find("# Written by Pixvane") != std::string::npos) ::unlink(g.c_str());
        }
    }
}

}  // namespace pv::desktop
