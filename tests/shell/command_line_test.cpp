// The main program with command-line arguments, run in-process against a
// private settings folder: what it writes to standard output, its exit
// status, whether the settings were saved, and that the destination folder
// is never created. The batch settings file is the example action file
// "save as PNG" (examples/); the conversion itself is tested with the batch
// tests.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/TempFiles.h"
#include "platform/files/Files.h"
#include "platform/ui/Menus.h"
#include "prefs/PluginLists.h"
#include "prefs/ScriptsMenu.h"
#include "prefs/prefs_test_support.h"
#include "records/Globals.h"
#include "shell/CommandLine.h"
#include "shell/SmallDialogs.h"
#include "shell/Startup.h"
#include "support/test_paths.h"
#include "support/window_list.h"

namespace {

namespace fs = std::filesystem;
using pv::prefs::PlistDict;
using pv::prefs::PlistValue;

// Each expected line carries its own newline, because the cases join their lines without a
// separator and compare the result with the captured output.
constexpr char kLaunched[] = "Pixvane launched in commandline mode\n";
constexpr char kSyntax[] =
    "syntax: -c \"path to batch settings\" \"source file 1\" \"source file 2\" ... \"destination folder\"\n";
// The sidecar's name is derived from this path in SetUp, so the two files must stay side by side
// under matching names.
const std::filesystem::path kExampleActions =
    std::filesystem::path(PV_FIXTURES_DIR) / ".." / ".." / "examples" / "save-as-png.actions";

// Gives each test a folder of sources, settings and destination under root_, and runs the whole
// main program in-process on it. Arguments written as {name} become absolute paths, standard
// output and errors go to temporary streams, and both come back as strings with the program's
// result. The settings folder is the base class's config_, so a test that calls UseConfig also
// moves what SettingsFileExists looks at.
class CommandLineTest : public pv::prefs::testing::PrefsStoreTest {
protected:
    // The base SetUp comes first because files_ is built from root_. The sources are empty files:
    // they exist, so the argument checks pass, but they hold no image, so a conversion fails and
    // leaves dest empty. The names nosettings, gone.tif and newdest used by the cases are
    // deliberately not created. "-one.tif" begins with a dash to try a name that looks like an
    // option.
    void SetUp() override {
        PrefsStoreTest::SetUp();
        files_ = root_ + "/files";
        fs::create_directories(files_ + "/dest");
        fs::create_directories(files_ + "/afolder");
        for (const char* name : {"one.tif", "two.tif", "-one.tif"}) std::fclose(std::fopen(Path(name).c_str(), "w"));
        // An action file: its resource fork is in the sidecar beside it.
        fs::copy_file(kExampleActions, Path("settings.action"));
        // The sidecar is found by name, "._" plus the file's own name, so it has to be renamed
        // together with the file: "._save-as-png.actions" becomes "._settings.action".
        fs::copy_file(kExampleActions.parent_path() / ("._" + kExampleActions.filename().string()),
                      Path("._settings.action"));
    }

    std::string Path(const std::string& name) const { return files_ + "/" + name; }

    // Replaces {name} in an argument by the absolute path of files/name.
    std::string Expand(const std::string& arg) const {
        // Only an argument that is wholly in braces is expanded: "{one.tif}" becomes files_ +
        // "/one.tif", while "-c" and an empty "{}" pass unchanged.
        if (arg.size() > 2 && arg.front() == '{' && arg.back() == '}') return Path(arg.substr(1, arg.size() - 2));
        return arg;
    }

    // When the caller hands RunMain its own output stream, out stays empty, since nothing is
    // written to the capture.
    struct Run {
        pv::shell::MainResult result;
        std::string out;
        std::string err;
    };

    // The main program as the process runs it (argv[0] the program path).
    Run RunMain(const std::vector<std::string>& args, std::FILE* out = nullptr) {
        std::vector<std::string> expanded{"pixvane"};
        for (const std::string& a : args) expanded.push_back(Expand(a));
        // The pointers refer into the strings of expanded, so they are taken only after its last
        // push_back; a later growth would move the strings and leave the pointers dangling. The
        // closing null follows the convention for argv and is not part of the count passed on.
        std::vector<const char*> argv;
        for (const std::string& a : expanded) argv.push_back(a.c_str());
        argv.push_back(nullptr);

        std::FILE* capture = std::tmpfile();
        std::FILE* errors = std::tmpfile();
        Run run;
        // The head of the window list before the run marks where the run's own entries begin, so
        // that only those are freed afterwards and do not reach the next run.
        Utilfensterrec** const list = G_utilfensterhdl;
        run.result = pv::shell::RunMainProgram(int(expanded.size()), argv.data(), out ? out : capture, errors, true);
        pvtest::FreeWindowListMadeSince(list);
        run.out = ReadBack(capture);
        run.err = ReadBack(errors);
        return run;
    }

    // Closes the stream as well, which deletes a tmpfile, so a stream can be read back only once.
    static std::string ReadBack(std::FILE* f) {
        std::string text;
        std::rewind(f);
        char buffer[4096];
        // Appending by count keeps zero bytes in the output, which a C string would cut off.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
        std::fclose(f);
        return text;
    }

    bool SettingsFileExists() const { return fs::exists(PlistPath(config_)); }

    std::string files_;
};

// More than the 4,096 bytes a path may have (below files/).
const std::string kOverlongPath = [] {
    // Each folder adds 201 characters, so the loop stops after 21 of them at 4221, and the file
    // name makes 4229. Every single name stays below the usual limit of 255, so it is the whole
    // path that is too long.
    std::string p;
    while (p.size() <= 4200) p += std::string(200, 'd') + "/";
    return p + "gone.tif";
}();

// In args a {name} must be the whole argument; in lines it may stand anywhere in the text. The
// field saved is checked twice, against the returned flag and against the file on disk.
struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> lines;  // expected standard output, {name} expanded
    int exitStatus;
    bool saved;
    bool headOnly = false;  // the output begins with the lines (the conversion's own lines follow)
};

// Besides the texts, the table fixes the order of the checks: number of arguments, settings file,
// destination, then sources. A run stopped by one check must not print the lines of a later one;
// with the settings missing, for example, no destination line appears.
TEST_F(CommandLineTest, ArgumentCasesGiveTheirLinesStatusAndSaving) {
    const std::vector<Case> cases = {
        {"unknown command, normal shutdown", {"-C", "a", "b"}, {kLaunched, "unknown Command: -C\n"}, 1, true},
        {"command is case-sensitive and exact", {"-cc", "{settings.action}", "{one.tif}", "{dest}"},
         {kLaunched, "unknown Command: -cc\n"}, 1, true},
        {"three arguments are not enough", {"-c", "s", "d"},
         {kLaunched, "error: not enough parameters\n", kSyntax}, 1, false},
        // "-c" names the converter however few arguments follow: no window
        // opens on a file named "-c".
        {"\"-c\" alone is the converter, short of its arguments", {"-c"},
         {kLaunched, "error: not enough parameters\n", kSyntax}, 1, false},
        {"\"-c\" with the settings only", {"-c", "{settings.action}"},
         {kLaunched, "error: not enough parameters\n", kSyntax}, 1, false},
        {"missing settings file",
         {"-c", "{nosettings}", "{one.tif}", "{dest}"},
         {kLaunched, "files to process: 1\n", "use batch settings: {nosettings}\n", "error: batch file not found\n"},
         1, false},
        {"settings path names a folder",
         {"-c", "{afolder}", "{one.tif}", "{dest}"},
         {kLaunched, "files to process: 1\n", "use batch settings: {afolder}\n", "error: batch file not found\n"},
         1, false},
        {"missing destination",
         {"-c", "{settings.action}", "{one.tif}", "{newdest}"},
         {kLaunched, "files to process: 1\n", "use batch settings: {settings.action}\n",
          "destination folder: {newdest}\n", "error: destination folder not found\n"},
         1, false},
        {"destination is a file",
         {"-c", "{settings.action}", "{one.tif}", "{two.tif}"},
         {kLaunched, "files to process: 1\n", "use batch settings: {settings.action}\n",
          "destination folder: {two.tif}\n", "error: destination folder not found\n"},
         1, false},
        {"one missing source stops the whole run",
         {"-c", "{settings.action}", "{one.tif}", "{gone.tif}", "{two.tif}", "{dest}"},
         {kLaunched, "files to process: 3\n", "use batch settings: {settings.action}\n",
          "destination folder: {dest}\n", "file not found: {gone.tif}\n"},
         1, false},
        {"a folder as a source stops the run before anything is converted",
         {"-c", "{settings.action}", "{one.tif}", "{afolder}", "{dest}"},
         {kLaunched, "files to process: 2\n", "use batch settings: {settings.action}\n",
          "destination folder: {dest}\n", "error: a folder is not a file to convert: {afolder}\n"},
         1, false},
        {"a path longer than the system takes is a source not found",
         {"-c", "{settings.action}", "{one.tif}", "{" + kOverlongPath + "}", "{dest}"},
         {kLaunched, "files to process: 2\n", "use batch settings: {settings.action}\n",
          "destination folder: {dest}\n", "file not found: {" + kOverlongPath + "}\n"},
         1, false},
        {"\"--\" after the command ends the options and is no name",
         {"-c", "--", "{settings.action}", "{-one.tif}", "{dest}"},
         {kLaunched, "files to process: 1\n", "use batch settings: {settings.action}\n",
          "destination folder: {dest}\n"},
         1, true, true},
        {"\"--\" does not count towards the arguments", {"-c", "--", "{settings.action}", "{dest}"},
         {kLaunched, "error: not enough parameters\n", kSyntax}, 1, false},
        {"complete arguments reach the conversion (an empty, unreadable source fails)",
         {"-c", "{settings.action}", "{one.tif}", "{dest}"},
         {kLaunched, "files to process: 1\n", "use batch settings: {settings.action}\n",
          "destination folder: {dest}\n"},
         1, true, true},
        {"two arguments start the application, not this mode", {"{one.tif}", "{two.tif}"}, {}, 0, true},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A settings folder for each case ("cfg-0", "cfg-1" and so on) keeps a file saved by one
        // case from counting for the next. The index comes from the element's address, so c must
        // stay a reference into cases.
        UseConfig(std::string("cfg-") + std::to_string(&c - cases.data()));
        std::string expected;
        for (const std::string& line : c.lines) {
            std::string l = line;
            // The braces are passed along to Expand, which recognises a name by them. Each opening
            // brace in a line needs its closing one, and the path put in must contain no "{", or
            // the loop would find it again.
            for (std::size_t open; (open = l.find('{')) != std::string::npos;) {
                const std::size_t close = l.find('}', open);
                l.replace(open, close - open + 1, Expand(l.substr(open, close - open + 1)));
            }
            expected += l;
        }
        const Run run = RunMain(c.args);
        // If the output is shorter than expected, substr returns what there is and the comparison
        // fails normally.
        if (c.headOnly)
            EXPECT_EQ(run.out.substr(0, expected.size()), expected);
        else
            EXPECT_EQ(run.out, expected);
        EXPECT_EQ(run.result.exitStatus, c.exitStatus);
        EXPECT_EQ(run.result.settingsSaved, c.saved);
        EXPECT_EQ(SettingsFileExists(), c.saved);
        EXPECT_FALSE(fs::exists(Path("newdest")));
        EXPECT_TRUE(fs::is_empty(Path("dest")));
    }
}

TEST_F(CommandLineTest, LongUnknownCommandsAreShownCutAt1024Characters) {
    // The dash counts towards the limit: of 2001 characters, the dash and 1023 of the x's are
    // shown.
    const std::string command = "-" + std::string(2000, 'x');
    const Run run = RunMain({command, "a", "b"});
    EXPECT_EQ(run.out, std::string(kLaunched) + "unknown Command: " + command.substr(0, 1024) + "\n");
    EXPECT_EQ(pv::shell::kCommandLineArgumentMax, 1024u);
}

TEST_F(CommandLineTest, RunStoresBatchActiveAndNotOriginalFormat) {
    // A previous start left "batch use original format" on and "batch active" off.
    Start();
    // Both values are the opposite of what the run must store, so a run that left them alone would
    // fail the checks below.
    G_origingParameterPtr->Batchuseoriginalformat = 1;
    G_origingParameterPtr->Batchactive = 0;
    ASSERT_TRUE(Prefssichern());
    // Released after saving, so that the run starts from the file and not from records still in
    // memory.
    pv::prefs::ReleaseSettings();

    const Run run = RunMain({"-c", "{settings.action}", "{one.tif}", "{dest}"});
    ASSERT_TRUE(run.result.settingsSaved);
    const PlistDict store = ReadStore(config_);
    // Asserted first, because at() throws on a missing key.
    ASSERT_TRUE(store.count("batch use original format"));
    EXPECT_EQ(store.at("batch use original format"), PlistValue::Integer(0));
    EXPECT_EQ(store.at("batch active"), PlistValue::Integer(1));

    // A run that ends at once stores nothing: the values on disk stay.
    UseConfig("untouched");
    Start();
    G_origingParameterPtr->Batchuseoriginalformat = 1;
    ASSERT_TRUE(Prefssichern());
    pv::prefs::ReleaseSettings();
    // The whole file is compared, so a rewrite that changed any other setting would show too.
    const std::string before = ReadFile(PlistPath("untouched"));
    RunMain({"-c", "{settings.action}", "{gone.tif}", "{dest}"});
    EXPECT_EQ(ReadFile(PlistPath("untouched")), before);
}

TEST_F(CommandLineTest, FailedOutputEndsAtOnceWithAnIoStatus) {
    // Opening /dev/full succeeds and writing to it fails. As stdio buffers the text, the failure
    // may only show when the stream is flushed.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    // Calls the command-line part directly, without the start and shutdown around it. The
    // temporary vector lives until the end of this statement, which covers the call.
    const pv::shell::CommandLineResult r = pv::shell::RunCommandLine(
        4, std::vector<const char*>{"pixvane", "-C", "a", "b"}.data(), full);
    std::fclose(full);
    EXPECT_EQ(r.end, pv::shell::CommandLineEnd::ExitNow);
    EXPECT_EQ(r.exitStatus, 5);
}

TEST(ModusnormalTest, OnlyZeroIsInteractive) {
    // The values 2 and 0x80000000 have a clear lowest bit, and the latter becomes the most
    // negative number, so neither a test of one bit nor of the sign would pass.
    for (SInt32 mode : {0, 1, -1, 2, 0x7fffffff, SInt32(0x80000000)}) EXPECT_EQ(Modusnormal(mode), mode == 0) << mode;
}

}  // namespace

namespace {
// The main program initialises the globals and the menu module (with the
// modules it uses) once, however often it runs.
// A conversion from the command line shows no menu and makes no undo level:
// it leaves the Scripts menu's folders unread, makes no Actions folders and
// leaves other programs' scratch files; a start with a window does all three.
TEST_F(CommandLineTest, OnlyAStartWithAWindowReadsTheMenuFoldersAndClearsScratchFiles) {
    const std::string support = root_ + "/home/.local/share/pixvane";
    fs::create_directories(support + "/Scripts");
    std::fclose(std::fopen((support + "/Scripts/hello.txt").c_str(), "w"));
    // Yields a process number that belonged to a program now ended, for the name of a leftover
    // scratch file. The child leaves by _exit so that it neither flushes copied stdio buffers nor
    // runs the test program's exit handlers.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    int status = 0;
    // Until it is waited for, an ended child still occupies its number and would look like a
    // living process.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    SInt16 volume = 0;
    SInt32 dirID = 0;
    std::string temp;
    ASSERT_EQ(pv::temp::PrivateTempItemsFolder(volume, dirID), noErr);
    ASSERT_EQ(pv::files::DirIDToPath(dirID, temp), noErr);
    const std::string scratch = temp + "/temp pv " + std::to_string(child) + ".9";
    std::fclose(std::fopen(scratch.c_str(), "w"));
    // Drops a script list left by an earlier start, so that the null check after the conversion
    // speaks for that run alone.
    Filterlistefreigeben(G_anfscripthdl);
    // A saved environment: its tag, then what a save writes after it.
    fs::create_directories(support + "/Environment");
    {
        std::FILE* f = std::fopen((support + "/Environment/Studio").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // The length is given as 14 because the text contains zero bytes: five bytes up to the end
        // of "i386", then nine zeros.
        std::fwrite("\x04i386\0\0\0\0\0\0\0\0\0", 1, 14, f);
        std::fclose(f);
    }
    // Looks the menu up anew at each call and returns an empty list when there is none. Menu items
    // count from 1.
    const auto environments = [] {
        std::vector<std::string> names;
        MenuRef menu = GetMenuHandle(202);
        for (UInt16 i = 1; menu && i <= CountMenuItems(menu); ++i) {
            Str255 t;
            GetMenuItemText(menu, MenuItemIndex(i), t.data);
            names.push_back(t.str());
        }
        return names;
    };

    // The conversion must run first: the start with a window reads the folders and removes the
    // scratch file, after which nothing would be left to show that the conversion leaves them
    // alone.
    RunMain({"-c", "{settings.action}", "{one.tif}", "{dest}"});
    EXPECT_EQ(G_anfscripthdl, nullptr);
    EXPECT_FALSE(fs::exists(support + "/Actions"));
    EXPECT_TRUE(fs::exists(scratch));
    const std::vector<std::string> listed = environments();
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "Studio"), 0);

    RunMain({"{one.tif}"});
    const std::vector<std::string> shown = environments();
    // Exactly one, so an entry listed twice fails as well.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Studio"), 1) << shown.size();
    FSSpec file;
    OSType type = 0;
    ASSERT_TRUE(Scripteintragholen(0, file, type));
    EXPECT_EQ(Str255(file.name).str(), "hello.txt");
    EXPECT_TRUE(fs::is_directory(support + "/Actions"));
    EXPECT_FALSE(fs::exists(scratch));
    Filterlistefreigeben(G_anfscripthdl);
    std::error_code ec;
    fs::remove(scratch, ec);
}

// The desktop's opener of web links is looked for on PATH by a start with a
// window only.
TEST_F(CommandLineTest, OnlyAStartWithAWindowLooksForTheLinkOpener) {
    const std::string bin = root_ + "/bin";
    fs::create_directories(bin);
    std::fclose(std::fopen((bin + "/xdg-open").c_str(), "w"));
    fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
    const char* before = std::getenv("PATH");
    // A copy, since setenv may invalidate the pointer from getenv; afterwards before only tells
    // whether PATH was set at all.
    const std::string saved = before ? before : "";
    // PATH holds nothing but this folder, so an opener installed on the machine cannot influence
    // the result.
    setenv("PATH", bin.c_str(), 1);
    // Starts as true, so that false after the conversion shows that the run reset it.
    G_icinitialized = true;
    RunMain({"-c", "{settings.action}", "{one.tif}", "{dest}"});
    EXPECT_FALSE(G_icinitialized);
    RunMain({"{one.tif}"});
    EXPECT_TRUE(G_icinitialized);
    fs::remove(bin + "/xdg-open");
    RunMain({"{one.tif}"});
    EXPECT_FALSE(G_icinitialized) << "no opener on PATH";
    // A PATH that was unset is removed again, not left empty. The checks above are EXPECTs, so a
    // failed one still gets here.
    if (before)
        setenv("PATH", saved.c_str(), 1);
    else
        unsetenv("PATH");
    G_icinitialized = false;
}

// The count belongs to the process, so it is 1 whether this test runs alone or after others that
// already started the main program.
TEST_F(CommandLineTest, MainProgramRunsTheModuleInitialisersOnce) {
    RunMain({"-C", "a", "b"});
    const SInt32 runs = pv::shell::detail::MenuesInitRuns();
    EXPECT_EQ(runs, 1);
    RunMain({"-C", "a", "b"});
    EXPECT_EQ(pv::shell::detail::MenuesInitRuns(), runs);
}
}  // namespace
