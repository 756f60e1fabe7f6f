// The file-system reference library and the temporary copies and POSIX paths
// built on it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/FSRefLibrary.h"
#include "foundation/TempCopies.h"
#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/AppleDouble.h"
#include "platform/files_test_util.h"
#include "platform/text/TextEncoding.h"

using namespace pvtest;

namespace {

std::vector<UniChar> U(const std::u16string& s) { return Units(s); }

struct Visit {
    ItemCount level;
    std::string name;
    bool folder;
    bool hadSpec;
};

struct WalkLog {
    std::vector<Visit> visits;
    std::size_t stopAfter = 0;  // 0: never
};

Boolean Record(Boolean, ItemCount level, const FSCatalogInfo* info, const FSRef*, const FSSpec* spec,
               const HFSUniStr255* name, void* data) {
    auto* log = static_cast<WalkLog*>(data);
    std::string n;
    if (name) n = pv::text::Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(name->unicode), name->length));
    log->visits.push_back({level, n, (info->nodeFlags & kFSNodeIsDirectoryMask) != 0, spec != nullptr});
    return log->stopAfter != 0 && log->visits.size() >= log->stopAfter;
}

// The names in a folder, sorted.
std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The modification times of two folders, in nanoseconds.
std::pair<long long, long long> FolderTimes(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    stat(a.c_str(), &sa);
    stat(b.c_str(), &sb);
    return {sa.st_mtim.tv_sec * 1000000000LL + sa.st_mtim.tv_nsec, sb.st_mtim.tv_sec * 1000000000LL + sb.st_mtim.tv_nsec};
}

}  // namespace

TEST(FSRefLibraryTest, SpecsRefsAndPaths) {
    TempHome home;
    WriteBytes(home.path("pic.jpg"), "x");
    FSSpec spec;
    Boolean isFolder = true;
    ASSERT_EQ(PrvPathToSpec(home.path("pic.jpg").c_str(), &spec, &isFolder), noErr);
    EXPECT_FALSE(isFolder);
    EXPECT_EQ(spec.name.str(), "pic.jpg");
    char path[1024];
    ASSERT_EQ(PrvSpecToPosixPath(spec.vRefNum, spec.parID, spec.name, path, sizeof path), noErr);
    EXPECT_EQ(std::string(path), home.path("pic.jpg"));
    EXPECT_EQ(PrvSpecToPosixPath(spec.vRefNum, spec.parID, spec.name, path, 4), pathTooLongErr);
    EXPECT_EQ(path[0], 0);
    EXPECT_EQ(PrvSpecToPosixPath(spec.vRefNum, spec.parID, Str255("missing"), path, sizeof path), fnfErr);
    ASSERT_EQ(PrvPathToSpec(home.work().c_str(), &spec, &isFolder), noErr);
    EXPECT_TRUE(isFolder);

    FSRef ref;
    ASSERT_EQ(PrvSpecToRef(spec.vRefNum, spec.parID, spec.name, &ref), noErr);
    FSSpec back;
    ASSERT_EQ(PrvRefToSpec(&ref, &back), noErr);
    EXPECT_EQ(back.parID, spec.parID);
    EXPECT_EQ(back.name.str(), spec.name.str());

    // Missing output variables.
    EXPECT_EQ(PrvPathToSpec(home.path("pic.jpg").c_str(), nullptr, nullptr), paramErr);
    EXPECT_EQ(PrvRefToSpec(&ref, nullptr), paramErr);
    EXPECT_EQ(PrvSpecToRef(spec.vRefNum, spec.parID, spec.name, nullptr), paramErr);
    EXPECT_EQ(PrvGetParentRef(&ref, nullptr), paramErr);
    EXPECT_EQ(PrvGetRefName(&ref, nullptr), paramErr);
    EXPECT_EQ(PrvIterateFolder(&ref, 0, 0, false, false, nullptr, nullptr), paramErr);
    EXPECT_EQ(PrvMoveRenameObject(&ref, &ref, 0, nullptr, 0, nullptr), paramErr);
    EXPECT_EQ(PrvExchangeObjects(&ref, &ref, nullptr, &ref), paramErr);

    // A name with no Mac Roman form has an FSSpec under its stand-in
    // name, which leads back to the same file.
    WriteBytes(home.path("\xCE\xBB.jpg"), "x");
    FSRef lambda = RefOf(home.path("\xCE\xBB.jpg"));
    ASSERT_EQ(PrvRefToSpec(&lambda, &back), noErr);
    char lambdaPath[1024];
    ASSERT_EQ(PrvSpecToPosixPath(back.vRefNum, back.parID, back.name, lambdaPath, sizeof lambdaPath), noErr);
    EXPECT_EQ(std::string(lambdaPath), home.path("\xCE\xBB.jpg"));
}

TEST(FSRefLibraryTest, ParentsAndNames) {
    TempHome home;
    WriteBytes(home.path("a.txt"), "x");
    FSRef ref = RefOf(home.path("a.txt"));
    FSRef parent;
    ASSERT_EQ(PrvGetParentRef(&ref, &parent), noErr);
    EXPECT_EQ(PathOfRef(parent), home.work());
    // The same variable for both is allowed.
    FSRef walk = ref;
    ASSERT_EQ(PrvGetParentRef(&walk, &walk), noErr);
    EXPECT_EQ(PathOfRef(walk), home.work());

    FSRef root = RefOf("/");
    ASSERT_EQ(PrvGetParentRef(&root, &parent), noErr);
    EXPECT_EQ(std::count(std::begin(parent.hidden), std::end(parent.hidden), 0), 80);

    HFSUniStr255 name;
    ASSERT_EQ(PrvGetRefName(&ref, &name), noErr);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(name.unicode), name.length), u"a.txt");
}

TEST(FSRefLibraryTest, UnicodeNamesToText) {
    struct Case {
        std::u16string name;
        TextEncoding hint;
        bool volume;
        OSStatus expected;
        std::string text;
    } cases[] = {
        {u"", kTextEncodingUnknown, false, noErr, ""},
        {u"photo.jpg", kTextEncodingUnknown, false, noErr, "photo.jpg"},
        {u"Caf\u00E9", kTextEncodingMacRoman, false, noErr, "Caf\x8E"},
        {u"Cafe\u0301", kTextEncodingUnknown, false, noErr, "Caf\x8E"},  // decomposed, as HFS keeps names
        {std::u16string(31, u'a'), kTextEncodingUnknown, false, noErr, std::string(31, 'a')},
        {std::u16string(32, u'a'), kTextEncodingUnknown, false, kTECOutputBufferFullStatus, ""},
        {std::u16string(27, u'v'), kTextEncodingUnknown, true, noErr, std::string(27, 'v')},
        {std::u16string(28, u'v'), kTextEncodingUnknown, true, kTECOutputBufferFullStatus, ""},
        {u"\u03BB", kTextEncodingUnknown, false, kTECUnmappableElementErr, ""},
        {u"abc", 1 /* Mac Japanese */, false, kTECNoConversionPathErr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + "/" + std::to_string(c.name.size()));
        Str31 out("junk");
        EXPECT_EQ(PrvUnicodeNameToText(c.name.size(), reinterpret_cast<const UniChar*>(c.name.data()), c.hint, c.volume,
                                       out),
                  c.expected);
        EXPECT_EQ(out.str(), c.text);
    }
    EXPECT_EQ(PrvUnicodeNameToText(3, reinterpret_cast<const UniChar*>(u"abc"), 0, false, nullptr), paramErr);
}

TEST(FSRefLibraryTest, IteratesFolderTrees) {
    TempHome home;
    mkdir(home.path("tree").c_str(), 0700);
    mkdir(home.path("tree/a").c_str(), 0700);
    mkdir(home.path("tree/a/deep").c_str(), 0700);
    WriteBytes(home.path("tree/a/deep/z.jpg"), "x");
    WriteBytes(home.path("tree/a/y.jpg"), "x");
    WriteBytes(home.path("tree/b.jpg"), "x");
    WriteBytes(home.path("tree/._b.jpg"), "sidecar bytes");  // not an item
    FSRef tree = RefOf(home.path("tree"));

    WalkLog all;
    ASSERT_EQ(PrvIterateFolder(&tree, 0, kFSCatInfoNone, false, true, Record, &all), noErr);
    std::vector<std::string> seen;
    for (const Visit& v : all.visits) seen.push_back(std::to_string(v.level) + ":" + v.name);
    // Each folder is walked right after it was handed to the callback.
    EXPECT_EQ(seen, (std::vector<std::string>{"1:a", "2:deep", "3:z.jpg", "2:y.jpg", "1:b.jpg"}));
    EXPECT_TRUE(all.visits[0].folder);
    EXPECT_FALSE(all.visits[0].hadSpec);

    WalkLog flat;
    ASSERT_EQ(PrvIterateFolder(&tree, 1, kFSCatInfoNone, true, true, Record, &flat), noErr);
    ASSERT_EQ(flat.visits.size(), 2u);
    EXPECT_EQ(flat.visits[0].name, "a");
    EXPECT_EQ(flat.visits[1].name, "b.jpg");
    EXPECT_TRUE(flat.visits[0].hadSpec);

    WalkLog stopped;
    stopped.stopAfter = 2;
    ASSERT_EQ(PrvIterateFolder(&tree, 0, kFSCatInfoNone, false, true, Record, &stopped), noErr);
    EXPECT_EQ(stopped.visits.size(), 2u);

    // A symbolic link back up the tree does not make the walk endless.
    ASSERT_EQ(symlink(home.path("tree").c_str(), home.path("tree/a/loop").c_str()), 0);
    WalkLog looped;
    ASSERT_EQ(PrvIterateFolder(&tree, 0, kFSCatInfoNone, false, true, Record, &looped), noErr);
    EXPECT_EQ(looped.visits.size(), 6u);  // the link is handed over but not entered
}

TEST(FSRefLibraryTest, MoveAndRename) {
    TempHome home;
    mkdir(home.path("from").c_str(), 0700);
    mkdir(home.path("to").c_str(), 0700);
    WriteBytes(home.path("from/pic.jpg"), "pic");
    ASSERT_EQ(pv::files::WriteFinderComment(home.path("from/pic.jpg"), "c"), noErr);
    FSRef pic = RefOf(home.path("from/pic.jpg"));
    FSRef to = RefOf(home.path("to"));
    FSRef newRef;

    // Destination must be a folder.
    WriteBytes(home.path("file"), "x");
    FSRef file = RefOf(home.path("file"));
    EXPECT_EQ(PrvMoveRenameObject(&pic, &file, 0, nullptr, kTextEncodingUnknown, &newRef), dirNFErr);

    // Rename in place.
    std::vector<UniChar> name = U(u"renamed.jpg");
    const FSRef fromFolder = RefOf(home.path("from"));
    ASSERT_EQ(PrvMoveRenameObject(&pic, &fromFolder, name.size(), name.data(), kTextEncodingUnknown, &newRef), noErr);
    EXPECT_EQ(PathOfRef(newRef), home.path("from/renamed.jpg"));

    // Move and rename; a file named like the first temporary name is left
    // alone and the next name is used.
    WriteBytes(home.path("to/50560000"), "in the way");
    name = U(u"final.jpg");
    ASSERT_EQ(PrvMoveRenameObject(&newRef, &to, name.size(), name.data(), kTextEncodingUnknown, &newRef), noErr);
    EXPECT_EQ(PathOfRef(newRef), home.path("to/final.jpg"));
    EXPECT_EQ(ReadBytes(home.path("to/final.jpg")), "pic");
    EXPECT_EQ(ReadBytes(home.path("to/50560000")), "in the way");
    EXPECT_TRUE(Exists(home.path("to/._final.jpg")));
    EXPECT_FALSE(Exists(home.path("to/50560001")));

    // A clash at the destination: the object goes back where it was, under
    // its own name.
    WriteBytes(home.path("from/taken.jpg"), "other");
    FSRef from = RefOf(home.path("from"));
    name = U(u"taken.jpg");
    FSRef back;
    EXPECT_EQ(PrvMoveRenameObject(&newRef, &from, name.size(), name.data(), kTextEncodingUnknown, &back), dupFNErr);
    EXPECT_EQ(ReadBytes(home.path("to/final.jpg")), "pic");
    EXPECT_EQ(ReadBytes(home.path("from/taken.jpg")), "other");

    // Without a name: a move only.
    ASSERT_EQ(PrvMoveRenameObject(&newRef, &from, 0, nullptr, kTextEncodingUnknown, &back), noErr);
    EXPECT_EQ(PathOfRef(back), home.path("from/final.jpg"));

    // Names that only begin like the temporary names are other names: left
    // alone on both sides.
    WriteBytes(home.path("from/5056000"), "seven");
    WriteBytes(home.path("to/5056000"), "seven too");
    name = U(u"again.jpg");
    ASSERT_EQ(PrvMoveRenameObject(&back, &to, name.size(), name.data(), kTextEncodingUnknown, &newRef), noErr);
    EXPECT_EQ(PathOfRef(newRef), home.path("to/again.jpg"));
    EXPECT_EQ(ReadBytes(home.path("to/again.jpg")), "pic");
    EXPECT_EQ(ReadBytes(home.path("from/5056000")), "seven");
    EXPECT_EQ(ReadBytes(home.path("to/5056000")), "seven too");
}

TEST(FSRefLibraryTest, ExchangesContents) {
    TempHome home;
    mkdir(home.path("other").c_str(), 0700);
    for (bool native : {true, false}) {
        SCOPED_TRACE(native);
        pv::files::SetNativeExchangeReported(native);
        WriteBytes(home.path("one.txt"), "first");
        WriteBytes(home.path("other/two.txt"), "second");
        ASSERT_EQ(pv::files::WriteFinderComment(home.path("one.txt"), "one's comment"), noErr);
        FSRef one = RefOf(home.path("one.txt"));
        FSRef two = RefOf(home.path("other/two.txt"));
        FSRef new1, new2;
        ASSERT_EQ(PrvExchangeObjects(&one, &two, &new1, &new2), noErr);
        EXPECT_EQ(ReadBytes(home.path("one.txt")), "second");
        EXPECT_EQ(ReadBytes(home.path("other/two.txt")), "first");
        EXPECT_EQ(PathOfRef(new1), home.path("one.txt"));
        EXPECT_EQ(PathOfRef(new2), home.path("other/two.txt"));
        // The comment lives in the sidecar: the native exchange keeps it with
        // the name, the exchange of catalog information leaves it with the
        // contents (it is no catalog information).
        std::string comment;
        ASSERT_EQ(pv::files::ReadFinderComment(home.path(native ? "one.txt" : "other/two.txt"), comment), noErr);
        EXPECT_EQ(comment, "one's comment");
        EXPECT_FALSE(Exists(home.path("50560000")));
        EXPECT_FALSE(Exists(home.path("other/50560001")));
        for (const char* n : {"one.txt", "._one.txt", "other/two.txt", "other/._two.txt"}) unlink(home.path(n).c_str());
    }
    // Without native exchange a folder cannot take part.
    WriteBytes(home.path("f.txt"), "x");
    FSRef f = RefOf(home.path("f.txt"));
    FSRef folder = RefOf(home.path("other"));
    FSRef n1, n2;
    EXPECT_EQ(PrvExchangeObjects(&f, &folder, &n1, &n2), notAFileErr);
    pv::files::SetNativeExchangeReported(true);
    EXPECT_EQ(PrvExchangeObjects(&f, &folder, &n1, &n2), notAFileErr);
}

// Files on two disks cannot swap places: diffVolErr, as the File Manager
// answered for two volumes, with both files, their names and their
// folders as they were (every disk is the one volume here, so the disks
// themselves must be told apart). The same for a move to another disk.
TEST(FSRefLibraryTest, FilesOnTwoDisksAreNotExchanged) {
    TempHome home;
    struct stat work {}, shm {};
    if (stat(home.work().c_str(), &work) != 0 || stat("/dev/shm", &shm) != 0 || work.st_dev == shm.st_dev)
        GTEST_SKIP() << "no second file system: /dev/shm is missing or on the disk of " << home.work();
    char pattern[] = "/dev/shm/pv-exchange-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string other = pattern;
    struct Gone {
        std::string folder;
        ~Gone() {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
    } gone{other};
    for (bool native : {true, false}) {
        SCOPED_TRACE(native);
        pv::files::SetNativeExchangeReported(native);
        WriteBytes(home.path("one.txt"), "first");
        WriteBytes(other + "/two.txt", "second");
        FSRef one = RefOf(home.path("one.txt"));
        FSRef two = RefOf(other + "/two.txt");
        FSRef new1, new2;
        // Neither folder changes, not even for a moment: no file was renamed
        // there and back (the folders' times would tell; their clock is
        // coarse, hence the wait).
        usleep(30000);
        const auto before = FolderTimes(home.work(), other);
        EXPECT_EQ(PrvExchangeObjects(&one, &two, &new1, &new2), diffVolErr);
        EXPECT_EQ(FolderTimes(home.work(), other), before);
        EXPECT_EQ(ReadBytes(home.path("one.txt")), "first");
        EXPECT_EQ(ReadBytes(other + "/two.txt"), "second");
        EXPECT_EQ(PathOfRef(new1), home.path("one.txt"));
        EXPECT_EQ(PathOfRef(new2), other + "/two.txt");
        // Nothing else in either folder: no temporary names left behind.
        EXPECT_EQ(FolderNames(home.work()), std::vector<std::string>{"one.txt"});
        EXPECT_EQ(FolderNames(other), std::vector<std::string>{"two.txt"});
    }
    pv::files::SetNativeExchangeReported(true);

    FSRef one = RefOf(home.path("one.txt"));
    FSRef there = RefOf(other);
    const std::vector<UniChar> name = U(u"moved.txt");
    FSRef moved;
    usleep(30000);
    const auto before = FolderTimes(home.work(), other);
    EXPECT_EQ(PrvMoveRenameObject(&one, &there, name.size(), name.data(), kTextEncodingUnknown, &moved), diffVolErr);
    EXPECT_EQ(PrvMoveRenameObject(&one, &there, 0, nullptr, kTextEncodingUnknown, &moved), diffVolErr);
    EXPECT_EQ(FolderTimes(home.work(), other), before);
    EXPECT_EQ(FolderNames(home.work()), std::vector<std::string>{"one.txt"});
    EXPECT_EQ(FolderNames(other), std::vector<std::string>{"two.txt"});
}

TEST(TempCopiesTest, PosixPathsAndExistence) {
    TempHome home;
    Prvfile_init();
    FSSpec spec;
    SInt32 dirID = 0;
    ASSERT_EQ(pv::files::PathToDirID(home.work(), dirID), noErr);
    ASSERT_EQ(FSMakeFSSpec(kPVVolumeRefNum, dirID, Str255("later.tif"), &spec), fnfErr);
    char path[1024];
    ASSERT_EQ(Pvgetposixpath(spec, path, sizeof path), noErr);
    EXPECT_EQ(std::string(path), home.path("later.tif"));
    EXPECT_FALSE(Exists(home.path("later.tif")));  // no file left behind
    EXPECT_FALSE(Pvfileexists(spec));

    WriteBytes(home.path("later.tif"), "x");
    EXPECT_TRUE(Pvfileexists(spec));
    ASSERT_EQ(Pvgetposixpath(spec, path, sizeof path), noErr);
    EXPECT_EQ(std::string(path), home.path("later.tif"));
    EXPECT_TRUE(Exists(home.path("later.tif")));  // an existing file stays
    FSSpec folder = SpecOf(home.work());
    EXPECT_FALSE(Pvfileexists(folder));

    FSRef ref;
    ASSERT_EQ(Prvmakefsrefforfolder(kPVVolumeRefNum, dirID, &ref), noErr);
    EXPECT_EQ(PathOfRef(ref), home.work());
    ASSERT_EQ(Prvmakefsrefforfolder(kPVVolumeRefNum, fsRtDirID, &ref), noErr);
    EXPECT_EQ(PathOfRef(ref), "/");
    EXPECT_EQ(Prvmakefsrefforfolder(kPVVolumeRefNum, 0x7FFFFFF0, &ref), dirNFErr);
}

TEST(TempCopiesTest, TemporaryCopiesHoldTheData) {
    TempHome home;
    FSSpec spec;
    ASSERT_EQ(Pvcreatetemporarycopy("hello", 5, Str255("x.tif"), &spec, 0), noErr);
    std::string path;
    ASSERT_EQ(pv::files::SpecToPath(spec, path), noErr);
    EXPECT_EQ(ReadBytes(path), "hello");
    EXPECT_NE(spec.name.str().find("_tmp.x.tif"), std::string::npos);
    EXPECT_EQ(path.rfind(home.root(), 0), 0u);  // inside the private folders of this test
    // Type '????' says nothing a sidecar would have to keep: the file reports
    // the type its name implies.
    FInfo fi;
    ASSERT_EQ(FSpGetFInfo(&spec, &fi), noErr);
    EXPECT_EQ(fi.fdType, FourCC("TIFF"));
    EXPECT_FALSE(Exists(pv::files::SidecarPath(path)));

    FSSpec empty;
    ASSERT_EQ(Pvcreatetemporarycopy(nullptr, 0, Str255("empty.bin"), &empty, 0), noErr);
    ASSERT_EQ(pv::files::SpecToPath(empty, path), noErr);
    EXPECT_TRUE(Exists(path));
    EXPECT_EQ(ReadBytes(path), "");
    EXPECT_NE(empty.name.str(), spec.name.str());
    EXPECT_EQ(Pvcreatetemporarycopy("x", 1, Str255("a"), nullptr, 0), paramErr);
}
