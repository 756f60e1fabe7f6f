/*
 * Runs the application's bridge calls for package folders, resource files, version checks, URL
 * launching, desktop pictures, file dates and MrSID images against a throwaway package on disk.
 * The fixture points the executable path at that package and swaps PATH for a folder of shell
 * scripts, so a launched tool is a script that writes its arguments to a file, which the test
 * reads back. Executable path, PATH and XDG_CURRENT_DESKTOP are process-wide: set-up changes the
 * first two and tear-down puts them back, while the desktop tests save and restore the third
 * themselves. Output variables are often filled with odd values beforehand, so that a call which
 * leaves them alone shows up as a failure.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "bridges/PrvBundle.h"
#include "bridges/PrvMrSID.h"
#include "bridges/PrvPackage.h"
#include "platform/memory/MacMemory.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A package in a private folder (Pkg/Contents/MacOS/pixvane is the
// executable) and a PATH holding only a recording stand-in for xdg-open.
class PrvBundle : public ::testing::Test {
protected:
    // A fatal ASSERT here makes gtest skip the test body, so no test works in a folder that was
    // not made.
    void SetUp() override {
        ASSERT_TRUE(tempDir_.Made());
        root_ = tempDir_.String();
        contents_ = root_ + "/Pkg/Contents";
        fs::create_directories(contents_ + "/MacOS");
        fs::create_directories(contents_ + "/Resources");
        // An empty file will do, since nothing runs it. The temporary stream closes at the end of
        // the statement, so the file is on disk before its path is registered.
        std::ofstream(contents_ + "/MacOS/pixvane") << "";
        pv::bridges::SetApplicationExecutablePathForTesting(contents_ + "/MacOS/pixvane");

        fs::create_directories(root_ + "/bin");
        const std::string script = root_ + "/bin/xdg-open";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << root_ << "/args.tmp\"\n/bin/mv \"" << root_
                              << "/args.tmp\" \"" << root_ << "/args\"\n";
        // Without the execute bit a PATH search would pass over the script.
        chmod(script.c_str(), 0755);
        const char* path = std::getenv("PATH");
        // The text is copied before setenv runs, because setenv may invalidate the pointer that
        // getenv returned.
        savedPath_ = path ? path : "";
        setenv("PATH", (root_ + "/bin").c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", savedPath_.c_str(), 1);
        pv::bridges::SetApplicationExecutablePathForTesting("");
    }
    // Turns the spec's parID back into a path. For a spec that names a file this is the folder
    // around it; for the folder specs these tests get back, parID is the folder's own id, so the
    // result is the folder itself.
    static std::string FolderOf(const FSSpec& spec) {
        std::string path;
        EXPECT_EQ(pv::files::DirIDToPath(spec.parID, path), noErr);
        return path;
    }
    // The spec of the executable, which is what the folder lookups hand back when their folder
    // does not exist.
    FSSpec OwnSpec() const {
        FSSpec spec;
        EXPECT_EQ(pv::files::PathToSpec(contents_ + "/MacOS/pixvane", spec), noErr);
        return spec;
    }
    // What the xdg-open stand-in received, one argument a line ("" when it
    // did not run within two seconds).
    std::string OpenedWith() const {
        for (int i = 0; i < 200 && !fs::exists(root_ + "/args"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return ReadFile(root_ + "/args");
    }

    pvtest::TempDir tempDir_{"pv-bundle"};
    std::string root_;
    std::string contents_;
    std::string savedPath_;
};

// Two specs are the same item when volume, folder id and name all agree; the name alone would also
// match a file of that name elsewhere.
bool SameSpec(const FSSpec& a, const FSSpec& b) {
    return a.vRefNum == b.vRefNum && a.parID == b.parID && a.name == b.name;
}

// With neither folder there, both lookups still return noErr and give the executable's spec, so
// the status does not tell a caller whether the folder was found. Once the folders exist the same
// calls find them, so the earlier fallback is not remembered. Add-ons is looked for inside
// Resources, Edges and Frames directly inside Contents.
TEST_F(PrvBundle, AddOnsAndEdgesFallBackToTheApplicationsOwnSpec) {
    FSSpec spec;
    EXPECT_EQ(PrvGetAddOnsFolderSpec(spec), noErr);
    EXPECT_TRUE(SameSpec(spec, OwnSpec()));
    EXPECT_EQ(PrvGetEdgesAndFramesFolderSpec(spec), noErr);
    EXPECT_TRUE(SameSpec(spec, OwnSpec()));

    fs::create_directory(contents_ + "/Resources/Add-ons");
    fs::create_directory(contents_ + "/Edges and Frames");
    EXPECT_EQ(PrvGetAddOnsFolderSpec(spec), noErr);
    // parID is the found folder's own id and not that of its parent, while the name is still the
    // folder's name. Code that joins parID and name as for a file would look for Add-ons/Add-ons.
    EXPECT_EQ(FolderOf(spec), contents_ + "/Resources/Add-ons");
    EXPECT_EQ(spec.name, "Add-ons");
    EXPECT_EQ(PrvGetEdgesAndFramesFolderSpec(spec), noErr);
    EXPECT_EQ(FolderOf(spec), contents_ + "/Edges and Frames");
    EXPECT_EQ(spec.name, "Edges and Frames");
}

// A lookup that fails still fills the spec: it then points to the Resources folder and carries the
// requested name. Only a folder that exists gives noErr and its own id in parID.
TEST_F(PrvBundle, NamedItemsInsideResources) {
    fs::create_directory(contents_ + "/Resources/Help");
    std::ofstream(contents_ + "/Resources/data.txt") << "abc";
    const struct { const char* name; OSErr status; const char* folder; } rows[] = {
        {"Help", noErr, "/Resources/Help"},
        {"data.txt", dirNFErr, "/Resources"},  // the item is there but is no folder
        {"missing", fnfErr, "/Resources"},
        {"a/b", fnfErr, "/Resources"},  // a Mac name: "/" is ":" on disk, never a path separator
    };
    for (const auto& r : rows) {
        FSSpec spec;
        // The streamed row name tells which row failed, as the loop runs on after a failed EXPECT.
        EXPECT_EQ(PrvGetResourcesItemSpec(spec, Str31(r.name)), r.status) << r.name;
        EXPECT_EQ(FolderOf(spec), contents_ + r.folder) << r.name;
        EXPECT_EQ(spec.name, r.name) << r.name;
    }
    FSSpec spec;
    // ".." would lead out of Resources into Contents, so it is refused as a bad name before it can
    // count as an existing folder.
    EXPECT_EQ(PrvGetResourcesItemSpec(spec, Str31("..")), bdNamErr);
    // With Resources itself gone, Help gives the same status as a missing item, although it was
    // found a moment ago.
    fs::remove_all(contents_ + "/Resources");
    EXPECT_EQ(PrvGetResourcesItemSpec(spec, Str31("Help")), fnfErr);
}

TEST_F(PrvBundle, LoadsAWholeFileFromResources) {
    std::string bytes(5000, '\0');
    // The pattern repeats every 251 bytes, which divides no power-of-two block size, so a block
    // read twice or put in the wrong place changes the data: byte 0 is 0, but byte 256 is 256 %
    // 251 = 5. It also contains zero bytes and values above 127, which a text-style read could cut
    // off or alter.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i % 251);
    std::ofstream(contents_ + "/Resources/table.bin", std::ios::binary) << bytes;
    std::ofstream(contents_ + "/Resources/empty.bin") << "";
    fs::create_directory(contents_ + "/Resources/folder");

    // A made-up non-null value: the call has to overwrite it, and using it as a handle would
    // crash.
    Handle h = reinterpret_cast<Handle>(1);
    ASSERT_EQ(PrvLoadResourcesFile(Str31("table.bin"), h), noErr);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(GetHandleSize(h), 5000);
    EXPECT_EQ(std::memcmp(*h, bytes.data(), bytes.size()), 0);
    // The caller owns the loaded handle and has to dispose of it.
    DisposeHandle(h);

    // An empty file is a success with a handle of size 0, not an error, and that handle is
    // disposed of like the others.
    ASSERT_EQ(PrvLoadResourcesFile(Str31("empty.bin"), h), noErr);
    EXPECT_EQ(GetHandleSize(h), 0);
    DisposeHandle(h);

    const struct { const char* name; OSErr status; } failures[] = {
        {"missing.bin", fnfErr}, {"folder", notAFileErr}, {"..", bdNamErr}, {"", bdNamErr}};
    for (const auto& f : failures) {
        // Reset for each row, so every failure has to set the handle to null by itself and cannot
        // profit from the row before.
        h = reinterpret_cast<Handle>(1);
        EXPECT_EQ(PrvLoadResourcesFile(Str31(f.name), h), f.status) << f.name;
        EXPECT_EQ(h, nullptr) << f.name;
    }

    // With a count of 0 the very next allocation of the memory layer fails. The status is stored
    // and the injection switched off before the checks, so nothing after the call runs with
    // failing memory.
    pv::memory::InjectAllocationFailureAfter(0);
    const OSErr err = PrvLoadResourcesFile(Str31("table.bin"), h);
    pv::memory::ClearFailureInjection();
    EXPECT_EQ(err, memFullErr);
    EXPECT_EQ(h, nullptr);
}

// Result 0 with a value means that the text starts with a newer version and the key was found;
// result 1 means nothing to offer, be it for an equal or older version, a missing key or a text
// too short to compare. For "6.5.2" against "6.5.1" the last digit decides, the search for
// "Pixvane" starts behind the version, the byte after the key is skipped, and the value runs up to
// the \x01. An empty text or an empty key also gives 0, but without a value.
TEST(PrvVersionText, ComparesVersionsAndFindsTheKey) {
    const std::string text = "6.5.2\nother:ignored\nPixvane:https://example.invalid/get\x01tail\n";
    const struct { const char* name; std::string text; const char* current; const char* key; SInt32 result; const char* value; } rows[] = {
        {"patch newer", text, "6.5.1", "Pixvane", 0, "https://example.invalid/get"},
        {"same", text, "6.5.2", "Pixvane", 1, ""},
        {"current newer", "6.4.9 Pixvane:x\n", "6.5.1", "Pixvane", 1, ""},
        {"minor newer", "6.6.0 Pixvane:y\n", "6.5.9", "Pixvane", 0, "y"},
        {"major newer", "7.0.0 Pixvane:z\n", "6.9.9", "Pixvane", 0, "z"},
        {"key missing", "6.5.2 Other:x\n", "6.5.1", "Pixvane", 1, ""},
        {"key needs a byte after it", "6.5.2 Pixvane:", "6.5.1", "Pixvane", 1, ""},
        {"key inside the version is not searched", "Pix:v\nabc", "0.0.0", "Pix", 1, ""},
        {"empty text", "", "6.5.1", "Pixvane", 0, ""},
        {"empty key", text, "6.5.1", "", 0, ""},
        {"short text", "6.5", "6.5.1", "Pixvane", 1, ""},
        {"short current version", "6.5.2 K:v\n", "6", "K", 0, "v"},
        {"long key cut at 16", "6.5.2 ABCDEFGHIJKLMNOP:v\n", "6.5.1", "ABCDEFGHIJKLMNOPQRS", 0, "v"},
        {"digits compare as digits", "2.1.0 K:new\n", "2.0.9", "K", 0, "new"},
        {"a letter is no newer version", "2.a.0 K:x\n", "2.0.9", "K", 1, ""},
        {"the address ends before a byte above 127", "3.0.0 K:https://a.invalid/\xC3\xA9x", "2.9.9", "K", 0,
         "https://a.invalid/"},
        {"the key's line may end the text", "3.0.0\nK:https://a.invalid/p", "2.9.9", "K", 0, "https://a.invalid/p"},
        {"older server", "2.0.3 K:x\n", "2.0.4", "K", 1, ""},
    };
    for (const auto& r : rows) {
        Str255 value("unchanged");
        // Rows that expect a value start from an empty one, so the text compared below can only
        // come from the call. An empty string in the value column means that only the result is
        // checked.
        if (r.result == 0 && *r.value) value.clear();
        const SInt32 result = pv::bridges::detail::EvaluateVersionText(r.text, Str255(r.current), r.key, value);
        EXPECT_EQ(result, r.result) << r.name;
        if (*r.value) {
            EXPECT_EQ(value, r.value) << r.name;
        }
    }
    // A value runs to the first control character, at most 255 characters.
    Str255 value;
    // 400 characters are offered and 255 kept, the most that the length byte of a Str255 can
    // express.
    EXPECT_EQ(pv::bridges::detail::EvaluateVersionText("9.9.9 K:" + std::string(400, 'v'), Str255("1.0.0"), "K", value), 0);
    EXPECT_EQ(value.length(), 255);
}

TEST_F(PrvBundle, NetworkServicesReportThatTheyAreMissing) {
    // The version check fetches over HTTPS only: any other address is
    // refused before the network is touched.
    for (const char* url : {"http://example.invalid/v.txt", "ftp://example.invalid/v.txt", "file:///etc/hostname",
                            "https://", "https://a b/"}) {
        // The old text must be gone after a refusal, so a caller that ignores the status does not
        // take it for a fetched answer.
        Str255 result("old");
        EXPECT_EQ(PrvCheckVersionURL(0, Str255(url), result, Str255("6.5.1")), paramErr) << url;
        EXPECT_EQ(result.length(), 0);
    }

    // A non-null start value shows that the failed call sets the reference to null itself.
    URLReference ref = reinterpret_cast<URLReference>(1);
    EXPECT_EQ(PrvURLNewReferenceWithLogin("ftp://example.invalid/", Str255("user"), Str255("secret"), ref), unimpErr);
    EXPECT_EQ(ref, nullptr);
    FSSpec file;
    EXPECT_EQ(PrvURLUploadFile(ref, file, 0, true, false), unimpErr);
    // The value 1 points to nothing. Disposing has to succeed and clear the variable without
    // looking behind the pointer.
    ref = reinterpret_cast<URLReference>(1);
    EXPECT_EQ(PrvURLDisposeReference(ref), noErr);
    EXPECT_EQ(ref, nullptr);

    EXPECT_TRUE(PrvIsMacOS105OrLater());
    EXPECT_TRUE(PrvIsMacOS106OrLater());
}

// The refused texts cover a missing or foreign scheme, a leading "-" that a tool would read as an
// option, a space or line break inside, and a scheme with nothing after it. Each gives paramErr.
TEST_F(PrvBundle, OnlyWebAndMailURLsAreOpened) {
    for (const char* bad : {"", "javascript:alert(1)", "file:///etc/passwd", "-x http://a", "http://a b",
                            "http://a\nb", "https:", "relative/path"}) {
        EXPECT_EQ(PrvLaunchURL(nullptr, bad, SInt32(std::strlen(bad))), paramErr) << bad;
    }
    EXPECT_FALSE(fs::exists(root_ + "/args"));
    // A null text with a positive length is refused by its pointer; the length must not lead to a
    // read.
    EXPECT_EQ(PrvLaunchURL(nullptr, nullptr, 5), paramErr);

    const std::string url = "https://example.invalid/a?b=1&c=$(touch%20x);d";
    // Only the given length counts: the rest of the text is not part of the URL.
    const std::string longer = url + " trailing";
    EXPECT_EQ(PrvLaunchURL(nullptr, longer.c_str(), SInt32(url.size())), noErr);
    EXPECT_EQ(OpenedWith(), url + "\n");
}

TEST_F(PrvBundle, DesktopPictureGoesThroughTheDesktopSettings) {
    // The space and the comma are there for the escaping checked below.
    const std::string picture = root_ + "/sunset, 1.jpg";
    std::ofstream(picture) << "x";
    FSSpec spec;
    ASSERT_EQ(pv::files::PathToSpec(picture, spec), noErr);
    AliasHandle alias = nullptr;
    ASSERT_EQ(Newaliasfuerfile(spec, alias), noErr);

    const char* before = std::getenv("XDG_CURRENT_DESKTOP");
    // Copied because the setenv calls below may invalidate the text; afterwards the pointer only
    // tells whether the variable was set at all.
    const std::string saved = before ? before : "";
    setenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME", 1);
    EXPECT_EQ(PrvSetDesktopPicture(alias), unimpErr);  // no settings tool on PATH

    const std::string log = root_ + "/gsettings.log";
    const std::string tool = root_ + "/bin/gsettings";
    // Each argument is followed by "|" and each call ends with a line break, so an argument with a
    // space in it stays recognisable. The log is appended to because one picture takes two calls.
    std::ofstream(tool) << "#!/bin/sh\nprintf '%s|' \"$@\" >> \"" << log << "\"\necho >> \"" << log << "\"\n";
    chmod(tool.c_str(), 0755);
    // A plain window manager (no desktop named, or another one): GNOME's
    // settings would take the picture and nothing would show it.
    std::string bericht;
    for (const char* other : {"", "openbox"}) {
        // The empty entry stands for a variable that is not set at all, which is different from
        // one set to "".
        if (*other) setenv("XDG_CURRENT_DESKTOP", other, 1); else unsetenv("XDG_CURRENT_DESKTOP");
        EXPECT_EQ(PrvSetDesktopPicture(alias, &bericht), unimpErr) << other;
        EXPECT_NE(bericht.find("GNOME, KDE Plasma and Xfce are supported"), std::string::npos) << bericht;
        // gsettings is on PATH by now, so the missing log shows that the desktop's name decided
        // and not the lack of a tool.
        EXPECT_FALSE(fs::exists(log)) << other;
    }
    // The variable is a list separated by colons; GNOME counts although it is the second entry.
    setenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME", 1);
    ASSERT_EQ(PrvSetDesktopPicture(alias), noErr);
    // The comma becomes %2C and the space %20, while the slashes stay: "sunset, 1.jpg" turns into
    // "sunset%2C%201.jpg". The same URI is expected for the light and the dark setting, in that
    // order.
    const std::string uri = "file://" + root_ + "/sunset%2C%201.jpg";
    EXPECT_EQ(ReadFile(log), "set|org.gnome.desktop.background|picture-uri|" + uri + "|\n" +
                                 "set|org.gnome.desktop.background|picture-uri-dark|" + uri + "|\n");

    // Rewriting an existing file keeps its mode, so the script stays executable without another
    // chmod. The tool's exit code 1 is reported as unimpErr, not passed on.
    std::ofstream(tool) << "#!/bin/sh\nexit 1\n";
    EXPECT_EQ(PrvSetDesktopPicture(alias), unimpErr);
    DisposeHandle(alias);
    EXPECT_NE(PrvSetDesktopPicture(nullptr), noErr);
    if (before) setenv("XDG_CURRENT_DESKTOP", saved.c_str(), 1);
    else unsetenv("XDG_CURRENT_DESKTOP");
}

// KDE Plasma and Xfce through their own tools, the running desktop's
// first; the reason in words when none can set the picture.
TEST_F(PrvBundle, DesktopPictureOnPlasmaAndXfce) {
    const std::string picture = root_ + "/dunes 2.png";
    std::ofstream(picture) << "x";
    FSSpec spec;
    ASSERT_EQ(pv::files::PathToSpec(picture, spec), noErr);
    AliasHandle alias = nullptr;
    ASSERT_EQ(Newaliasfuerfile(spec, alias), noErr);
    const char* before = std::getenv("XDG_CURRENT_DESKTOP");
    const std::string saved = before ? before : "";
    const std::string log = root_ + "/tools.log";
    auto tool = [&](const std::string& name, const std::string& body) {
        const std::string path = root_ + "/bin/" + name;
        std::ofstream(path) << "#!/bin/sh\nprintf '" << name << "' >> \"" << log << "\"\nprintf '|%s' \"$@\" >> \""
                            << log << "\"\necho >> \"" << log << "\"\n"
                            << body;
        chmod(path.c_str(), 0755);
    };
    std::string bericht;
    setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
    // Here the desktop is a supported one but its tool is not on PATH, so the reason differs from
    // the one for an unknown desktop.
    EXPECT_EQ(PrvSetDesktopPicture(alias, &bericht), unimpErr);
    EXPECT_NE(bericht.find("settings tool was not found"), std::string::npos) << bericht;

    // Were gsettings tried under KDE, it would leave a line in the log and break the comparison
    // below.
    tool("gsettings", "exit 1\n");
    tool("plasma-apply-wallpaperimage", "");
    setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
    ASSERT_EQ(PrvSetDesktopPicture(alias), noErr);
    // Plasma's tool gets the plain path as one argument, space included, and not the escaped file
    // URI that GNOME's settings take.
    EXPECT_EQ(ReadFile(log), "plasma-apply-wallpaperimage|" + picture + "\n") << "Plasma's tool first, and alone";

    // Xfce: every monitor's and workspace's picture property the listing names.
    fs::remove(log);
    // The listing call is "-c xfce4-desktop -l", which makes "-l" the third argument; in a setting
    // call that place holds "-p", so nothing is printed and the script succeeds. The doubled
    // backslash reaches the script as \n, which printf turns into a line break. Of the three
    // listed properties the one ending in image-style must be left alone.
    tool("xfconf-query",
         "case \"$3\" in -l) printf '/backdrop/screen0/monitorHDMI-1/workspace0/last-image\\n"
         "/backdrop/screen0/monitorHDMI-1/workspace0/image-style\\n"
         "/backdrop/screen0/monitor0/workspace1/last-image\\n';; esac\n");
    setenv("XDG_CURRENT_DESKTOP", "XFCE", 1);
    ASSERT_EQ(PrvSetDesktopPicture(alias), noErr);
    // One listing, then one setting call for each last-image property in the order listed.
    // Plasma's tool is still on PATH but does not appear, since the desktop is Xfce.
    EXPECT_EQ(ReadFile(log), "xfconf-query|-c|xfce4-desktop|-l\n"
                             "xfconf-query|-c|xfce4-desktop|-p|/backdrop/screen0/monitorHDMI-1/workspace0/last-image|-s|" +
                                 picture + "\n" +
                                 "xfconf-query|-c|xfce4-desktop|-p|/backdrop/screen0/monitor0/workspace1/last-image|-s|" +
                                 picture + "\n");

    // Every tool failing: which ones, in words, in the order they were tried.
    tool("plasma-apply-wallpaperimage", "exit 3\n");
    tool("xfconf-query", "exit 2\n");
    // The desktop is still Xfce here, so only its own tool is tried and named.
    EXPECT_EQ(PrvSetDesktopPicture(alias, &bericht), unimpErr);
    EXPECT_EQ(bericht, "xfconf-query could not set it");
    // With two desktops in the list both tools are tried in the list's order and their names
    // joined with a comma. gsettings would fail as well, but is not named because GNOME is not in
    // the list.
    setenv("XDG_CURRENT_DESKTOP", "KDE:XFCE", 1);
    EXPECT_EQ(PrvSetDesktopPicture(alias, &bericht), unimpErr);
    EXPECT_EQ(bericht, "plasma-apply-wallpaperimage, xfconf-query could not set it");
    if (before) setenv("XDG_CURRENT_DESKTOP", saved.c_str(), 1);
    else unsetenv("XDG_CURRENT_DESKTOP");
    DisposeHandle(alias);
}

TEST_F(PrvBundle, SetsFileDates) {
    const std::string path = root_ + "/dated.txt";
    std::ofstream(path) << "x";
    FSSpec spec;
    ASSERT_EQ(pv::files::PathToSpec(path, spec), noErr);

    // PrvSetFileDates takes Mac seconds in local time while stat reports Unix seconds, so both
    // dates are converted first. The creation date is the earlier of the two.
    const UInt32 created = pv::files::UnixToMacLocalSeconds(1000000000);   // 2001
    const UInt32 modified = pv::files::UnixToMacLocalSeconds(1300000000);  // 2011
    ASSERT_EQ(PrvSetFileDates(spec, created, modified, 1), noErr);
    struct stat sb;
    ASSERT_EQ(stat(path.c_str(), &sb), 0);
    EXPECT_EQ(sb.st_mtime, 1300000000);

    CInfoPBRec pb;
    // The parameter block holds only a pointer to the name, so the copy has to live until the call
    // is over.
    Str255 name(spec.name);
    pb.hFileInfo.ioNamePtr = name;
    pb.hFileInfo.ioVRefNum = spec.vRefNum;
    pb.hFileInfo.ioDirID = spec.parID;
    ASSERT_EQ(PBGetCatInfoSync(&pb), noErr);
    // The catalog gives the date in Mac local seconds, so it is compared with the converted value
    // and not with 1300000000.
    EXPECT_EQ(pb.hFileInfo.ioFlMdDat, modified);

    // Without the flag the modification date stays.
    ASSERT_EQ(PrvSetFileDates(spec, created, pv::files::UnixToMacLocalSeconds(5), 0), noErr);
    ASSERT_EQ(stat(path.c_str(), &sb), 0);
    EXPECT_EQ(sb.st_mtime, 1300000000);

    FSSpec missing;
    // The spec is filled although the file does not exist, as folder and name are enough for it.
    // Setting dates must then report fnfErr and not create the file.
    pv::files::PathToSpec(root_ + "/missing.txt", missing);
    EXPECT_EQ(PrvSetFileDates(missing, created, modified, 1), fnfErr);
    EXPECT_FALSE(fs::exists(root_ + "/missing.txt"));
}

TEST_F(PrvBundle, MrSIDImagesCannotBeDecodedHere) {
    // The outputs start at 1, so the zeros below can only come from the call.
    SInt32 width = 1, height = 1, colorSpace = 1;
    double minMag = 1, maxMag = 1;
    EXPECT_EQ(PrvGetMrSIDInfo("/nonexistent.sid", width, height, colorSpace, minMag, maxMag),
              kPrvMrSIDUnavailableErr);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(colorSpace, 0);
    EXPECT_EQ(minMag, 0.0);
    EXPECT_EQ(maxMag, 0.0);

    UInt8 pixels[16];
    // The pattern shows whether a single byte of the buffer is written. A decode that is not
    // available must leave the caller's pixels as they were, but does set decodeStatus to 0.
    std::memset(pixels, 0xAB, sizeof pixels);
    SInt32 decodeStatus = 99;
    EXPECT_EQ(PrvDecodeMrSID("/nonexistent.sid", pixels, 16, 4, 1, 32, 0, 0, 2000, 500, decodeStatus),
              kPrvMrSIDUnavailableErr);
    EXPECT_EQ(decodeStatus, 0);
    for (UInt8 b : pixels) EXPECT_EQ(b, 0xAB);
    // A rectangle of no width is no problem either: nothing is divided.
    EXPECT_EQ(PrvDecodeMrSID(nullptr, nullptr, 0, 0, 0, 8, 5, 5, 5, 5, decodeStatus), kPrvMrSIDUnavailableErr);

    // The kit's folder is found but cannot be used on this system.
    fs::create_directories(root_ + "/two/mrSIDv12.framework");
    fs::create_directories(root_ + "/one");
    FSSpec one, two;
    ASSERT_EQ(pv::bridges::FolderSpecOfPath(root_ + "/one", one), noErr);
    ASSERT_EQ(pv::bridges::FolderSpecOfPath(root_ + "/two", two), noErr);
    // The check without the kit comes first, so that "not found" is seen before a later call finds
    // it. In the second call only the second folder contains the kit, so both folders have to be
    // searched.
    PrvCheckMrSIDFramework(one, one);
    EXPECT_FALSE(pv::bridges::detail::MrSIDFrameworkFound());
    PrvCheckMrSIDFramework(one, two);
    EXPECT_TRUE(pv::bridges::detail::MrSIDFrameworkFound());
    // Finding the folder and being able to decode are separate answers; callers must ask this one
    // before they count on an image.
    EXPECT_FALSE(PrvMrSIDAvailable());
}

}  // namespace
