/*
 * Checks how support folders are named, created on demand and found again, in the user's domain
 * and in the machine-wide one. The tests ask for a folder and compare the directory ids that come
 * back with ids read from a sandboxed directory tree, so a folder made in the wrong place shows as
 * a different id. Failures are provoked by plain files lying where a folder belongs, by unknown
 * indices and domains, and by a missing parent directory.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <string>

#include "foundation/file_sandbox.h"
#include "prefs/SupportFolders.h"

namespace {

using pvtest::FileSandbox;

class SupportFoldersTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so every test starts with its own sandbox
    // object.
    FileSandbox box;
};

TEST(SupportFolderNames, TheTable) {
    const char* expected[] = {"undefined SU string", "Pixvane", "Application Support", "Library", "Plug-ins",
                              "Scripts", "Rename", "Helpers", "Actions", "Profiles", "Contextual Menu Items",
                              "Documentation", "Automator", "HTML", "Environment", "Edges and Frames",
                              "ColorPickers", "Temp Items", "IPTC", "Services", "undefined SU string"};
    // Both ends are included because 0 and 20 lie just outside the named entries 1 to 19 and must
    // give the placeholder text.
    for (SInt16 i = 0; i <= 20; ++i) {
        Str255 name;
        Supportordnername(i, name);
        EXPECT_EQ(name, expected[i]) << i;
    }
    Str255 name;
    Supportordnername(-1, name);
    EXPECT_EQ(name, "undefined SU string");
}

TEST_F(SupportFoldersTest, AFreshAccountGetsEveryLevel) {
    // Without this precondition the test would not show that the missing support folder itself is
    // made along with Scripts inside it.
    ASSERT_FALSE(FileSandbox::Exists(box.Support()));
    FSSpec spec;
    ASSERT_TRUE(Supportordnerda(kSupportUserDomain, spec, kSupportScripts, true));
    const std::string scripts = box.Support() + "/Scripts";
    EXPECT_TRUE(std::filesystem::is_directory(scripts));
    // wantDir: the folder's own id, its name kept.
    EXPECT_EQ(spec.vRefNum, kPVVolumeRefNum);
    EXPECT_EQ(spec.parID, FileSandbox::DirID(scripts));
    EXPECT_EQ(spec.name, "Scripts");
    // Without wantDir: the folder's own FSSpec.
    FSSpec own;
    ASSERT_TRUE(Supportordnerda(kSupportUserDomain, own, kSupportScripts, false));
    // Here parID is the id of the enclosing support folder, so parID and name together address
    // Scripts itself.
    EXPECT_EQ(own.parID, FileSandbox::DirID(box.Support()));
    EXPECT_EQ(own.name, "Scripts");

    SInt16 volume = 0;
    SInt32 dirID = 0;
    ASSERT_TRUE(Getprofilesfolder(volume, dirID));
    EXPECT_EQ(dirID, FileSandbox::DirID(box.Support() + "/Profiles"));

    // An index outside the table names no folder: nothing is made.
    for (SInt16 odd : {0, 20, -3}) {
        // The copy shows that a refused index leaves the directory id from the earlier successful
        // call in place.
        const FSSpec before = spec;
        EXPECT_FALSE(Supportordnerda(kSupportUserDomain, spec, odd, true)) << odd;
        EXPECT_EQ(spec.parID, before.parID);
    }
    // An odd index yields the placeholder as its name, so a lookup that went ahead anyway would
    // have left a folder called that.
    EXPECT_FALSE(std::filesystem::exists(box.Support() + "/undefined SU string"));

    // The documentation folders and both Actions folders.
    ASSERT_TRUE(Getuserdocumentationfolder(spec));
    EXPECT_EQ(spec.parID, FileSandbox::DirID(box.Support() + "/Documentation"));
    Actionsinitialisieren();
    EXPECT_TRUE(std::filesystem::is_directory(box.Support() + "/Actions"));

    // A folder's own FSSpec from its directory id, and the test for a
    // folder: a file is none, and the lookup's id comes back either way.
    FSSpec actions;
    const SInt32 actionsID = FileSandbox::DirID(box.Support() + "/Actions");
    ASSERT_EQ(Ordnerspecholen(spec.vRefNum, actionsID, actions), noErr);
    EXPECT_EQ(actions.name, "Actions");
    EXPECT_EQ(actions.parID, FileSandbox::DirID(box.Support()));
    SInt32 id = 0;
    EXPECT_TRUE(Ordnervorhanden(actions, id));
    EXPECT_EQ(id, actionsID);
    FileSandbox::Write(box.Support() + "/Actions/a.txt", "x");
    // The copy keeps the volume; the folder's own id as parID plus the file name then address
    // a.txt inside Actions.
    FSSpec file = actions;
    file.parID = actionsID;
    file.name = Str63("a.txt");
    EXPECT_FALSE(Ordnervorhanden(file, id));
    FSSpec untouched = actions;
    // The lookup of an unknown id must fail without touching the output, which still holds the
    // name Actions from the copy.
    EXPECT_NE(Ordnerspecholen(spec.vRefNum, 987654321, untouched), noErr);
    EXPECT_EQ(untouched.name, "Actions");
}

TEST_F(SupportFoldersTest, FailuresLeaveThingsAlone) {
    // A file in the place of the folder.
    FileSandbox::Write(box.Support() + "/Plug-ins", "a file");
    FSSpec spec;
    EXPECT_FALSE(Supportordnerda(kSupportUserDomain, spec, kSupportPlugins, true));
    // The unchanged content proves that the file was neither deleted nor replaced to make room for
    // the folder.
    EXPECT_EQ(FileSandbox::Read(box.Support() + "/Plug-ins"), "a file");

    // Another domain: false, nothing made, spec untouched.
    FSSpec untouched{kPVVolumeRefNum, 4242, Str63("mine")};
    EXPECT_FALSE(Supportordnerda(2, untouched, kSupportActions, true));
    EXPECT_EQ(untouched.parID, 4242);
    EXPECT_EQ(untouched.name, "mine");
    EXPECT_FALSE(FileSandbox::Exists(box.Support() + "/Actions"));

    // Both outputs start at 3 so that a write on the failing path would be noticed.
    SInt16 volume = 3;
    SInt32 dirID = 3;
    FileSandbox::Write(box.Support() + "/Profiles", "a file");
    EXPECT_FALSE(Getprofilesfolder(volume, dirID));
    EXPECT_EQ(volume, 3);
    EXPECT_EQ(dirID, 3);
}

TEST_F(SupportFoldersTest, TheLocalDomain) {
    EXPECT_EQ(pv::support::LocalDomainParentPath(), box.Path("local"));
    FSSpec spec;
    ASSERT_TRUE(Supportordnerda(kSupportLocalDomain, spec, kSupportActions, true));
    // Below the local parent the folder level is spelled pixvane in lower case, with Actions
    // inside it.
    EXPECT_EQ(spec.parID, FileSandbox::DirID(box.Path("local/pixvane/Actions")));
    // The user's folder is another one.
    FSSpec user;
    ASSERT_TRUE(Supportordnerda(kSupportUserDomain, user, kSupportActions, true));
    EXPECT_NE(user.parID, spec.parID);

    // The first absolute entry of the list counts; without a list the
    // machine-wide default.
    setenv("XDG_DATA_DIRS", ("relative:" + box.Path("second") + "/:" + box.Path("third")).c_str(), 1);
    // The relative entry is skipped, the trailing slash is dropped from the second, and the third
    // is not reached.
    EXPECT_EQ(pv::support::LocalDomainParentPath(), box.Path("second"));
    unsetenv("XDG_DATA_DIRS");
    EXPECT_EQ(pv::support::LocalDomainParentPath(), "/usr/local/share");
    // A missing parent folder is not made: false.
    setenv("XDG_DATA_DIRS", box.Path("absent").c_str(), 1);
    // Only the levels below the parent are created on demand, so an absent parent ends the call
    // before anything is made.
    EXPECT_FALSE(Supportordnerda(kSupportLocalDomain, spec, kSupportActions, true));
    EXPECT_FALSE(FileSandbox::Exists(box.Path("absent")));
}

TEST_F(SupportFoldersTest, CompanionFolders) {
    struct Case {
        // The four getters share one signature, so a single loop can check them through this
        // pointer.
        OSErr (*get)(FSSpec&, SInt32&);
        const char* name;
    };
    const Case cases[] = {
        {Getcontextualmenuitemsfolder, "Contextual Menu Items"},
        {Getautomatorfolder, "Automator"},
        {Getcolorpickersfolder, "ColorPickers"},
        {Getservicesfolder, "Services"},
    };
    for (const Case& c : cases) {
        FSSpec spec;
        SInt32 dirID = 0;
        ASSERT_EQ(c.get(spec, dirID), noErr) << c.name;
        const std::string path = box.Support() + "/" + c.name;
        EXPECT_TRUE(std::filesystem::is_directory(path)) << c.name;
        EXPECT_EQ(dirID, FileSandbox::DirID(path));
        // The two outputs differ: dirID is the folder itself, while spec names it through its
        // parent.
        EXPECT_EQ(spec.parID, FileSandbox::DirID(box.Support()));
        EXPECT_EQ(spec.name, c.name);
        // Already there: the same answer.
        SInt32 again = 0;
        EXPECT_EQ(c.get(spec, again), noErr);
        EXPECT_EQ(again, dirID);
    }
    // This removal works only on an empty directory, which Services still is, and frees the name
    // for the file that follows.
    std::filesystem::remove(box.Support() + "/Services");
    FileSandbox::Write(box.Support() + "/Services", "in the way");
    FSSpec spec;
    SInt32 dirID = 0;
    EXPECT_EQ(Getservicesfolder(spec, dirID), -1);
}

}  // namespace
