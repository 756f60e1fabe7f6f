// The desktop's files: the desktop entry and the file managers' actions
// judged by desktop-file-validate, run by GLib's launcher and by the file
// managers' argument rule with hostile file names; the Batch items; the
// MIME registration judged by xdg-mime; the 'mapp' records; and the
// companion checks and first-run dialogs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "file_sandbox.h"
#include "foundation/CompanionChecks.h"
#include "foundation/DesktopFiles.h"
#include "foundation/FileMappings.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"
#include "support/process.h"
#include "support/settings_state.h"

namespace {

using pvtest::FileSandbox;

const std::vector<std::string> kHostile = {"it's \"quoted\".jpg", "$(touch pwned).png", "two  spaces.tif", "-rf",
                                           "100% ü;&|`x`.gif", "back\\slash.png"};

// The program the actions run: it records its arguments, one per line,
// as NUL-terminated strings.
std::string MakeRecorder(const FileSandbox& box, const std::string& name) {
    const std::string folder = box.Path("work/bin dir $HOME 'q'");
    FileSandbox::Mkdir(folder);
    const std::string path = folder + "/" + name;
    FileSandbox::Write(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$RECORD_TO\"\n");
    chmod(path.c_str(), 0755);
    return path;
}

std::vector<std::string> Recorded(const std::string& file) {
    std::vector<std::string> out;
    const std::string bytes = FileSandbox::Read(file);
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find('\0', at);
        if (end == std::string::npos) break;
        out.push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// The Exec lines of a desktop file's groups, by group name.
std::vector<std::pair<std::string, std::string>> ExecLines(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> out;
    std::string group;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        if (!line.empty() && line[0] == '[') group = line;
        else if (line.rfind("Exec=", 0) == 0) out.emplace_back(group, line.substr(5));
        at = end + 1;
    }
    return out;
}

pvtest::ProcessResult RunWith(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    environment.insert(environment.end(), env.begin(), env.end());
    pvtest::ProcessOptions o;
    o.out = pvtest::Stream::Capture();
    o.err = pvtest::Stream::Capture();
    o.environment = &environment;
    return pvtest::detail::RunProcessUncached(args, o);
}

class DesktopFiles : public ::testing::Test {
protected:
    FileSandbox box;
    std::vector<std::string> HostilePaths() {
        std::vector<std::string> out;
        for (const std::string& n : kHostile) {
            out.push_back(box.Path("work/") + n);
            FileSandbox::Write(out.back(), "x");
        }
        return out;
    }
};

TEST_F(DesktopFiles, EveryDesktopFileValidates) {
    pv::desktop::Programs programs{MakeRecorder(box, "pixvane"), MakeRecorder(box, "pixvane-send")};
    FileSandbox::Mkdir(box.Path("data/pixvane/Actions"));
    FileSandbox::Write(box.Path("data/pixvane/Actions/Web \"Ready\" 100%"), "a");
    const auto actions = pv::desktop::ActionFiles(box.Path("data/pixvane/Actions"));
    std::vector<pv::desktop::File> files = pv::desktop::FileManagerFiles(programs, true, actions);
    files.push_back({pv::desktop::DesktopEntryPath(), pv::desktop::DesktopEntry(programs, {"image/jpeg", "image/png"})});
    ASSERT_TRUE(pv::desktop::WriteFiles(files, false));
    int desktopFiles = 0;
    for (const auto& f : files) {
        if (f.path.size() < 8 || f.path.substr(f.path.size() - 8) != ".desktop") continue;
        ++desktopFiles;
        const pvtest::ProcessResult r = RunWith({"/usr/bin/desktop-file-validate", f.path});
        EXPECT_TRUE(r.Ok()) << f.path << "\n" << r.out << r.err;
    }
    EXPECT_EQ(desktopFiles, 3);
    // The Batch menu of an empty Actions folder, with its one item.
    const auto empty = pv::desktop::FileManagerFiles(programs, false, {});
    ASSERT_TRUE(pv::desktop::WriteFiles(empty, true));
    const std::string batch = box.Path("data/kio/servicemenus/pixvane-batch.desktop");
    const pvtest::ProcessResult r = RunWith({"/usr/bin/desktop-file-validate", batch});
    EXPECT_TRUE(r.Ok()) << r.out << r.err;
}

// The Batch menus are there whenever the Actions folder can be read: with
// no action file in it they hold the one item "NoActionItems", which starts
// or finds the application and hands it nothing; with no folder there is no
// Batch menu.
TEST_F(DesktopFiles, AnEmptyActionsFolderGivesTheNoActionItemsItem) {
    pv::desktop::Programs programs{MakeRecorder(box, "pixvane"), MakeRecorder(box, "pixvane-send")};
    const std::string folder = box.Path("data/pixvane/Actions");
    bool read = true;
    EXPECT_TRUE(pv::desktop::ActionFiles(folder, &read).empty());
    EXPECT_FALSE(read) << "a folder that does not exist was read";
    const auto none = pv::desktop::FileManagerFiles(programs, false, {}, read);
    for (const auto& f : none) EXPECT_EQ(f.path.find("Batch"), std::string::npos) << f.path;
    for (const auto& f : none) EXPECT_EQ(f.path.find("pixvane-batch"), std::string::npos) << f.path;

    FileSandbox::Mkdir(folder + "/only a folder");
    EXPECT_TRUE(pv::desktop::ActionFiles(folder, &read).empty());
    EXPECT_TRUE(read);
    const std::vector<std::string> files = HostilePaths();
    const std::string record = box.Path("work/record");
    std::vector<std::string> want = {"front", "--"};
    want.insert(want.end(), files.begin(), files.end());
    int items = 0;
    for (const auto& f : pv::desktop::FileManagerFiles(programs, true, {}, read)) {
        if (f.path.find("/Batch/") != std::string::npos) {
            ++items;
            EXPECT_EQ(f.path.substr(f.path.rfind('/') + 1), "NoActionItems");
            FileSandbox::Mkdir(f.path.substr(0, f.path.rfind('/')));
            FileSandbox::Write(f.path, f.text);
            chmod(f.path.c_str(), 0755);
            std::vector<std::string> args = {f.path};
            args.insert(args.end(), files.begin(), files.end());
            ::unlink(record.c_str());
            ASSERT_TRUE(RunWith(args, {"RECORD_TO=" + record}).Ok()) << f.path;
            EXPECT_EQ(Recorded(record), want) << f.path;
        }
        if (f.path.find("pixvane-batch.desktop") == std::string::npos) continue;
        ++items;
        EXPECT_NE(f.text.find("X-KDE-Submenu=Batch\nActions=noactionitems;\n"), std::string::npos) << f.text;
        EXPECT_NE(f.text.find("\n[Desktop Action noactionitems]\nName=NoActionItems\n"), std::string::npos) << f.text;
        const auto lines = ExecLines(f.text);
        ASSERT_EQ(lines.size(), 2u);
        const std::string launcher = box.Path("work/launch.desktop");
        FileSandbox::Write(launcher, "[Desktop Entry]\nType=Application\nName=T\nExec=" + lines[1].second + "\n");
        std::vector<std::string> args = {"/usr/bin/gio", "launch", launcher};
        args.insert(args.end(), files.begin(), files.end());
        ::unlink(record.c_str());
        ASSERT_TRUE(RunWith(args, {"RECORD_TO=" + record}).Ok());
        for (int k = 0; k < 200 && !FileSandbox::Exists(record); ++k) usleep(10000);
        usleep(20000);
        EXPECT_EQ(Recorded(record), want);
    }
    EXPECT_EQ(items, 3);  // the KDE menu's item and the two scripts
    // One action file: the item goes, the action's comes.
    FileSandbox::Write(folder + "/Scale", "a");
    for (const auto& f : pv::desktop::FileManagerFiles(programs, false, pv::desktop::ActionFiles(folder)))
        EXPECT_EQ(f.text.find("NoActionItems"), std::string::npos) << f.path;
}

// Each action's Exec line, run by GLib's launcher with hostile names,
// hands the sender exactly its command, "--" and the names in order; the
// scripts do the same with the names as their arguments.
TEST_F(DesktopFiles, ActionsDeliverExactlyTheNamesInOrder) {
    pv::desktop::Programs programs{MakeRecorder(box, "pixvane"), MakeRecorder(box, "pixvane-send")};
    const std::vector<std::string> files = HostilePaths();
    const std::string record = box.Path("work/record");
    const std::string entry = pv::desktop::DesktopEntry(programs, {"image/jpeg"});
    const auto lines = ExecLines(entry);
    ASSERT_EQ(lines.size(), 1 + pv::desktop::EntryCommands().size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // One launcher file per action, its Exec that action's.
        const std::string launcher = box.Path("work/launch.desktop");
        FileSandbox::Write(launcher, "[Desktop Entry]\nType=Application\nName=T\nExec=" + lines[i].second + "\n");
        std::vector<std::string> args = {"/usr/bin/gio", "launch", launcher};
        args.insert(args.end(), files.begin(), files.end());
        ::unlink(record.c_str());
        const pvtest::ProcessResult r = RunWith(args, {"RECORD_TO=" + record});
        ASSERT_TRUE(r.Ok()) << lines[i].first << ": " << r.err;
        // gio returns once the program is started: wait for its record.
        for (int k = 0; k < 200 && !FileSandbox::Exists(record); ++k) usleep(10000);
        usleep(20000);
        // The entry itself opens the files in the running program.
        std::vector<std::string> want = {i > 0 ? pv::desktop::EntryCommands()[i - 1].word : "open", "--"};
        want.insert(want.end(), files.begin(), files.end());
        EXPECT_EQ(Recorded(record), want) << lines[i].first;
    }
    EXPECT_FALSE(FileSandbox::Exists(box.Path("work/pwned")));
    EXPECT_FALSE(FileSandbox::Exists(box.Path("pwned")));

    // The scripts of GNOME Files and Nemo get the selection as arguments,
    // the Batch ones with their action file.
    FileSandbox::Mkdir(box.Path("data/pixvane/Actions"));
    const std::string action = box.Path("data/pixvane/Actions/it's $(x) \"y\"");
    FileSandbox::Write(action, "a");
    const auto all = pv::desktop::FileManagerFiles(programs, false, {action});
    int scripts = 0;
    for (const auto& f : all) {
        if (f.path.find("/scripts/") == std::string::npos) continue;
        ++scripts;
        FileSandbox::Mkdir(f.path.substr(0, f.path.rfind('/')));
        FileSandbox::Write(f.path, f.text);
        chmod(f.path.c_str(), 0755);
        std::vector<std::string> args = {f.path};
        args.insert(args.end(), files.begin(), files.end());
        ::unlink(record.c_str());
        ASSERT_TRUE(RunWith(args, {"RECORD_TO=" + record}).Ok()) << f.path;
        const std::vector<std::string> got = Recorded(record);
        ASSERT_GE(got.size(), files.size() + 2) << f.path;
        EXPECT_EQ(std::vector<std::string>(got.end() - std::ptrdiff_t(files.size()), got.end()), files) << f.path;
        EXPECT_EQ(got[got.size() - files.size() - 1], "--");
        if (f.path.find("/Batch/") != std::string::npos)
            EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 3),
                      (std::vector<std::string>{"conv", "--action", action}));
    }
    EXPECT_EQ(scripts, 2 * 6);
    // The KDE Batch menu's Exec line, through GLib's rule as well.
    for (const auto& f : all) {
        if (f.path.find("pixvane-batch.desktop") == std::string::npos) continue;
        const auto batch = ExecLines(f.text);
        ASSERT_EQ(batch.size(), 2u);  // the menu's own line, then the action's
        EXPECT_EQ(batch[1].first, "[Desktop Action action0]");
        const std::string launcher = box.Path("work/launch.desktop");
        FileSandbox::Write(launcher, "[Desktop Entry]\nType=Application\nName=T\nExec=" + batch[1].second + "\n");
        ::unlink(record.c_str());
        ASSERT_TRUE(RunWith({"/usr/bin/gio", "launch", launcher, files[3]}, {"RECORD_TO=" + record}).Ok());
        for (int k = 0; k < 200 && !FileSandbox::Exists(record); ++k) usleep(10000);
        usleep(20000);
        EXPECT_EQ(Recorded(record), (std::vector<std::string>{"conv", "--action", action, "--", files[3]}));
    }
}

TEST_F(DesktopFiles, BatchListsTheFirstHundredSortedWithoutFoldersOrHiddenFiles) {
    const std::string folder = box.Path("data/pixvane/Actions");
    FileSandbox::Mkdir(folder + "/sub folder");
    for (const char* n : {"b", "A", "c", ".hidden"}) FileSandbox::Write(folder + "/" + n, "x");
    std::vector<std::string> names;
    for (const std::string& p : pv::desktop::ActionFiles(folder)) names.push_back(p.substr(folder.size() + 1));
    EXPECT_EQ(names, (std::vector<std::string>{"A", "b", "c"}));
    for (int i = 0; i < 150; ++i) FileSandbox::Write(folder + "/x" + std::to_string(1000 + i), "x");
    EXPECT_EQ(pv::desktop::ActionFiles(folder).size(), pv::desktop::kMostActionFiles);
}

TEST(FileMappings, RecordsReadUntilTheDataEnds) {
    auto rec = [](const std::string& type, const std::string& ext, const std::string& name, const std::string& mime) {
        std::string b = type;
        for (const std::string& s : {ext, name, mime}) b += char(s.size()) + s;
        b += std::string(1, '\1') + char(3) + "abc" + std::string(4, '\0') + '\0';
        return b;
    };
    const std::string two = rec("JPEG", "jpg", "JPEG", "image/jpeg") + rec("PNGf", "png", "PNG \x8A", "image/png");
    const auto read = [](const std::string& s) {
        return pv::mappings::ReadMappings(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    };
    const auto m = read(two);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].fileType, FourCC("JPEG"));
    EXPECT_EQ(m[0].extension, ".jpg");
    EXPECT_EQ(m[1].name, "PNG ä");
    EXPECT_EQ(m[1].mimeType, "image/png");
    // A record cut short ends the list; nothing is read past the data.
    for (std::size_t cut = 0; cut < two.size(); ++cut) EXPECT_LE(read(two.substr(0, cut)).size(), 1u) << cut;
    EXPECT_EQ(read(two + "JP").size(), 2u);
    // The application's own list names only well-formed types, each once.
    const auto app = pv::mappings::ApplicationMappings();
    ASSERT_GE(app.size(), 20u);
    const auto types = pv::mappings::MimeTypes(app);
    EXPECT_NE(std::find(types.begin(), types.end(), "image/jpeg"), types.end());
    EXPECT_EQ(std::count(types.begin(), types.end(), "image/jpeg"), 1);
    EXPECT_FALSE(pv::mappings::ValidMimeType("image/jpeg;x"));
    EXPECT_FALSE(pv::mappings::ValidMimeType("image"));
}

TEST(FileMappings, MimeAppsKeepsOtherLinesAndReplacesOnlyOnReplace) {
    const std::string old = "# mine\n[Default Applications]\nimage/jpeg=viewer.desktop;\ntext/plain=ed.desktop;\n\n"
                            "[Added Associations]\nimage/jpeg=viewer.desktop;\n";
    const std::string replaced = pv::mappings::MergeMimeApps(old, {"image/jpeg", "image/png"}, "pixvane.desktop", true);
    EXPECT_EQ(replaced, "# mine\n[Default Applications]\nimage/jpeg=pixvane.desktop;\ntext/plain=ed.desktop;\n"
                        "image/png=pixvane.desktop;\n\n[Added Associations]\nimage/jpeg=pixvane.desktop;viewer.desktop;\n"
                        "image/png=pixvane.desktop;\n");
    const std::string added = pv::mappings::MergeMimeApps(old, {"image/jpeg"}, "pixvane.desktop", false);
    EXPECT_EQ(added, "# mine\n[Default Applications]\nimage/jpeg=viewer.desktop;\ntext/plain=ed.desktop;\n\n"
                     "[Added Associations]\nimage/jpeg=viewer.desktop;pixvane.desktop;\n");
    // Merging twice changes nothing more.
    EXPECT_EQ(pv::mappings::MergeMimeApps(replaced, {"image/jpeg", "image/png"}, "pixvane.desktop", true), replaced);
    EXPECT_EQ(pv::mappings::MergeMimeApps("", {"image/png"}, "pixvane.desktop", false),
              "[Added Associations]\nimage/png=pixvane.desktop;\n");
}

std::vector<std::string> AllFiles(const std::string& root) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (!e.is_directory()) out.push_back(e.path().string().substr(root.size()));
    std::sort(out.begin(), out.end());
    return out;
}

// The file-mapping button with "replace": xdg-mime then names our entry as
// the default, and nothing outside the user's data and config folders
// changed.
TEST_F(DesktopFiles, ReplaceMakesUsTheDefaultOfOurTypes) {
    FileSandbox::Write(box.Path("config/mimeapps.list"), "[Default Applications]\nimage/png=other.desktop;\n");
    const auto before = AllFiles(box.Path(""));
    pv::ui::driver::Reset();
    pv::ui::driver::AnswerNextModal(2);  // alert 532: replace
    Interneteinstellungen(true);
    pv::ui::driver::Reset();
    std::vector<std::string> env = {"HOME=" + box.Path("home"), "XDG_DATA_HOME=" + box.Path("data"),
                                    "XDG_CONFIG_HOME=" + box.Path("config"), "XDG_DATA_DIRS=" + box.Path("local"),
                                    "XDG_CURRENT_DESKTOP=", "DE=generic"};
    for (const char* type : {"image/png", "image/jpeg", "image/vnd.radiance"}) {
        const pvtest::ProcessResult r = RunWith({"/usr/bin/xdg-mime", "query", "default", type}, env);
        EXPECT_EQ(r.out, "pixvane.desktop\n") << type << ": " << r.err;
    }
    // Our own type is known to the user's database.
    EXPECT_TRUE(FileSandbox::Exists(box.Path("data/mime/image/vnd.radiance.xml")));
    for (const std::string& f : AllFiles(box.Path(""))) {
        if (std::find(before.begin(), before.end(), f) != before.end()) continue;
        EXPECT_TRUE(f.rfind("data/", 0) == 0 || f.rfind("config/", 0) == 0) << f;
    }
    // "Add only" leaves the default it found.
    FileSandbox::Write(box.Path("config/mimeapps.list"), "[Default Applications]\nimage/png=other.desktop;\n");
    pv::ui::driver::AnswerNextModal(1);
    Interneteinstellungen(true);
    pv::ui::driver::Reset();
    EXPECT_NE(FileSandbox::Read(box.Path("config/mimeapps.list")).find("image/png=other.desktop;"), std::string::npos);
}

// The first-run dialogs remember their positions: every settings record is
// put back.
class CompanionChecks : public DesktopFiles {
protected:
    void SetUp() override {
        saved_ = pvtest::SettingsState::Take();
        pv::ui::driver::Reset();
    }
    void TearDown() override {
        saved_.Restore();
        pv::ui::driver::Reset();
    }
    pvtest::SettingsState saved_;
};

TEST_F(CompanionChecks, FlagsDecideWhatIsWrittenAndReinstallRewrites) {
    Parameterrec& p = *G_origingParameterPtr;
    const std::string script = box.Path("data/nautilus/scripts/Pixvane/Open");
    const std::string menu = box.Path("data/kio/servicemenus/pixvane.desktop");
    p.Installcmi = 0;
    p.Installservices = 0;
    Checkcmi(0);
    Checkservices();
    EXPECT_FALSE(FileSandbox::Exists(script));
    EXPECT_FALSE(FileSandbox::Exists(pv::desktop::DesktopEntryPath()));
    p.Installcmi = 1;
    p.Installcmiassubmenu = 1;
    p.Installservices = 1;
    // Not before the first-run dialog was answered.
    p.Installasked = 0;
    Checkcmi(0);
    Checkservices();
    EXPECT_FALSE(FileSandbox::Exists(script));
    EXPECT_FALSE(FileSandbox::Exists(pv::desktop::DesktopEntryPath()));
    p.Installasked = 1;
    Checkcmi(0);
    Checkservices();
    ASSERT_TRUE(FileSandbox::Exists(script));
    // The Actions folder is made where it was missing; empty, its Batch
    // menus hold "NoActionItems".
    EXPECT_TRUE(FileSandbox::Exists(box.Path("data/nemo/scripts/Pixvane/Batch/NoActionItems")));
    EXPECT_NE(FileSandbox::Read(menu).find("X-KDE-Submenu=Pixvane"), std::string::npos);
    // The file managers show only scripts and service menus they may run.
    for (const std::string& f : {script, box.Path("data/nemo/scripts/Pixvane/Open"), menu})
        EXPECT_EQ(::access(f.c_str(), X_OK), 0) << f << " is not executable";
    EXPECT_TRUE(FileSandbox::Exists(pv::desktop::DesktopEntryPath()));
    // An edited script is put right at the next start only when forced.
    FileSandbox::Write(script, "edited");
    chmod(script.c_str(), 0755);
    Checkcmi(0);
    EXPECT_NE(FileSandbox::Read(script), "edited");
    // Batch items follow the Actions folder: one that went away goes.
    FileSandbox::Write(box.Path("data/pixvane/Actions/Scale"), "a");
    Checkcmi(1);
    const std::string batch = box.Path("data/nemo/scripts/Pixvane/Batch/Scale");
    EXPECT_TRUE(FileSandbox::Exists(batch));
    EXPECT_EQ(::access(batch.c_str(), X_OK), 0) << batch << " is not executable";
    // A script of the user's own beside ours stays when ours go.
    const std::string own = box.Path("data/nemo/scripts/Pixvane/Batch/My own");
    FileSandbox::Write(own, "#!/bin/sh\n# mine\n");
    ::unlink(box.Path("data/pixvane/Actions/Scale").c_str());
    Checkcmi(0);
    EXPECT_FALSE(FileSandbox::Exists(batch));
    EXPECT_EQ(FileSandbox::Read(own), "#!/bin/sh\n# mine\n") << "the user's own script was removed";
    // The emptied folder's Batch menus hold "NoActionItems" alone.
    const std::string kdeBatch = FileSandbox::Read(box.Path("data/kio/servicemenus/pixvane-batch.desktop"));
    EXPECT_NE(kdeBatch.find("Name=NoActionItems\n"), std::string::npos) << kdeBatch;
    EXPECT_EQ(kdeBatch.find("Name=Scale"), std::string::npos) << kdeBatch;
    EXPECT_TRUE(FileSandbox::Exists(box.Path("data/nemo/scripts/Pixvane/Batch/NoActionItems")));
    // An action file again: the item goes.
    FileSandbox::Write(box.Path("data/pixvane/Actions/Scale"), "a");
    Checkcmi(0);
    EXPECT_FALSE(FileSandbox::Exists(box.Path("data/nemo/scripts/Pixvane/Batch/NoActionItems")));
    EXPECT_TRUE(FileSandbox::Exists(batch));
    // The workflow and colour-picker checks have nothing to copy.
    Checkautomator();
    Checkcolorpickers();
}

// The entry the first windowed run writes names the types of the files the
// program reads, as GLib's content-type guess names them, and it is put in
// the desktop's database of the user's entries, where file managers look
// for the applications of a type.
TEST_F(CompanionChecks, TheEntryCoversWhatWeReadAndIsInTheDesktopDatabase) {
    if (!FileSandbox::Exists("/usr/bin/update-desktop-database") || !FileSandbox::Exists("/usr/bin/gio")) GTEST_SKIP();
    Parameterrec& p = *G_origingParameterPtr;
    p.Installservices = 1;
    p.Installasked = 1;
    Checkservices();
    const std::string cache = FileSandbox::Read(box.Path("data/applications/mimeinfo.cache"));
    ASSERT_FALSE(cache.empty()) << "no desktop database was made";
    const std::vector<std::string> names = {"a.jpg",  "a.png", "a.svg", "a.pdf", "a.eps", "a.ps",   "a.xcf",
                                            "a.crw",  "a.cr2", "a.nef", "a.orf", "a.raf", "a.arw",  "a.pef",
                                            "a.dng",  "a.djvu", "a.dcm"};
    for (const std::string& n : names) {
        const std::string file = box.Path("work/") + n;
        FileSandbox::Write(file, std::string("\0\1\2", 3));
        // The system's MIME database names the type.
        const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + box.Path("home"),
                                              "XDG_DATA_DIRS=/usr/share", "XDG_DATA_HOME=" + box.Path("local")};
        pvtest::ProcessOptions o;
        o.out = pvtest::Stream::Capture();
        o.err = pvtest::Stream::Capture();
        o.environment = &env;
        const pvtest::ProcessResult r =
            pvtest::detail::RunProcessUncached({"/usr/bin/gio", "info", "-a", "standard::content-type", file}, o);
        const std::size_t at = r.out.find("content-type: ");
        ASSERT_NE(at, std::string::npos) << n << ": " << r.out << r.err;
        std::string type = r.out.substr(at + 14);
        type = type.substr(0, type.find('\n'));
        const std::size_t line = cache.find("\n" + type + "=");
        ASSERT_NE(line, std::string::npos) << n << " (" << type << ") is not in the entry";
        const std::string entry = cache.substr(line + 1, cache.find('\n', line + 1) - line - 1);
        EXPECT_NE(entry.find("pixvane.desktop;"), std::string::npos) << entry;
    }
    // An entry written earlier without the database gets it at the next start.
    ::unlink(box.Path("data/applications/mimeinfo.cache").c_str());
    Checkservices();
    EXPECT_TRUE(FileSandbox::Exists(box.Path("data/applications/mimeinfo.cache")));
}

// The Batch items follow the Actions folder while the program runs: an
// action file added later gets its item at the next look.
TEST_F(CompanionChecks, BatchItemsFollowTheActionsFolderWhileRunning) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Installcmi = 1;
    p.Installasked = 1;
    p.Cmiasked = 1;
    FileSandbox::Mkdir(box.Path("data/pixvane/Actions"));
    FileSandbox::Write(box.Path("data/pixvane/Actions/First"), "a");
    Checkbatchitems();
    usleep(2100 * 1000);  // the folder is looked at every two seconds
    Checkbatchitems();
    EXPECT_TRUE(FileSandbox::Exists(box.Path("data/nautilus/scripts/Pixvane/Batch/First")));
    FileSandbox::Write(box.Path("data/pixvane/Actions/Added later"), "a");
    usleep(2100 * 1000);
    Checkbatchitems();
    EXPECT_TRUE(FileSandbox::Exists(box.Path("data/nautilus/scripts/Pixvane/Batch/Added later")));
    EXPECT_NE(FileSandbox::Read(box.Path("data/kio/servicemenus/pixvane-batch.desktop")).find("Name=Added later"),
              std::string::npos);
}

TEST_F(CompanionChecks, FirstRunDialogsWriteTheirChoicesOrComeAgain) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Installasked = 0;
    p.Installcmi = 1;
    p.Installservices = 1;
    p.Browserdoublescreenkind = 0;
    // Later (item 11): nothing changes, the dialog comes again.
    pv::ui::driver::AnswerNextModal(2);
    pv::ui::driver::AnswerNextModal(11);
    Additionsdialog();
    EXPECT_EQ(p.Installcmi, 1);
    EXPECT_EQ(p.Installasked, 0);
    // OK after unticking the file managers, then the second dialog.
    pv::ui::driver::AnswerNextModal(2);
    pv::ui::driver::AnswerNextModal(12);
    pv::ui::driver::AnswerNextModal(1);
    pv::ui::driver::AnswerNextModal(11);
    pv::ui::driver::AnswerNextModal(4);
    pv::ui::driver::AnswerNextModal(1);
    Additionsdialog();
    EXPECT_EQ(p.Installcmi, 0);
    EXPECT_EQ(p.Installservices, 0);
    EXPECT_EQ(p.Browserdoublescreenkind, 2);
    EXPECT_EQ(p.Browserusecustomcolor, 1);
    EXPECT_EQ(p.Installasked, 1);
    // Answered: not shown again.
    pv::ui::driver::AnswerNextModal(1);
    Additionsdialog();
    EXPECT_EQ(p.Installasked, 1);
}

}  // namespace
