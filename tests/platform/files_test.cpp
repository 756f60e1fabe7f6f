// The File Manager over POSIX paths: FSSpecs, references, ids, forks,
// catalog calls, iteration, special folders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/files/AppleDouble.h"
#include "platform/files/Files.h"
#include "platform/files/Folders.h"
#include "platform/files_test_util.h"
#include "platform/text/TextEncoding.h"

using namespace pvtest;

namespace {

FSSpec MakeSpec(const std::string& folder, const std::string& macName) {
    SInt32 dirID = 0;
    EXPECT_EQ(pv::files::PathToDirID(folder, dirID), noErr);
    FSSpec spec;
    spec.vRefNum = kPVVolumeRefNum;
    spec.parID = dirID;
    spec.name.assign(macName);
    return spec;
}

SInt16 OpenOrFail(const FSSpec& spec, SInt8 perm) {
    SInt16 ref = 0;
    EXPECT_EQ(FSpOpenDF(&spec, perm, &ref), noErr);
    return ref;
}

}  // namespace

TEST(FilesTest, NamesConvertBetweenDiskAndMacForms) {
    TempHome home;
    struct Case {
        const char* disk;      // UTF-8 on disk
        const char* mac;       // Mac Roman in the FSSpec
    } cases[] = {
        {"photo.jpg", "photo.jpg"},
        {"Caf\xC3\xA9 cr\xC3\xA8me.tif", "Caf\x8E cr\x8Fme.tif"},  // é è
        {"a:b.png", "a/b.png"},                                    // ':' on disk is '/' in the Mac name
        {"\xCE\xA9 ohm", "\xBD ohm"},                               // Ω
        {"Stra\xC3\x9F" "e", "Stra\xA7" "e"},                       // ß
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disk);
        const std::string path = home.path(c.disk);
        WriteBytes(path, "x");
        FSSpec spec;
        ASSERT_EQ(pv::files::PathToSpec(path, spec), noErr);
        EXPECT_EQ(spec.vRefNum, kPVVolumeRefNum);
        EXPECT_EQ(spec.name.str(), c.mac);
        std::string back;
        ASSERT_EQ(pv::files::SpecToPath(spec, back), noErr);
        EXPECT_EQ(back, path);
    }
}

TEST(FilesTest, NamesWithoutAMacFormAreReachedThroughStandInNames) {
    TempHome home;
    const std::string name59(59, 'n');
    struct Case {
        std::string disk;
        bool standIn;           // the name has no 63-byte Mac Roman form
        const char* extension;  // kept at the end of the stand-in name
    } cases[] = {
        {name59 + ".jpg", false, ""},                                  // 63 bytes
        {name59 + "x.jpg", true, ".jpg"},                              // 64 bytes
        {std::string(200, 'a') + ".jpeg", true, ".jpeg"},              // 205 bytes
        {"\xCE\xBB-lambda.jpg", true, ".jpg"},                         // λ: not in Mac Roman
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.jpg", true, ".jpg"},   // 日本語
        {"\xF0\x9F\x93\xB7 camera", true, ""},                         // an emoji, no extension
        {"photo.\xE5\x86\x99", true, ""},                              // an extension Mac Roman lacks
        {std::string(20, 'e') + "\xC3\xA9", false, ""},                // 21 bytes of Mac Roman
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disk);
        const std::string path = home.path(c.disk);
        WriteBytes(path, c.disk);
        FSSpec spec;
        ASSERT_EQ(pv::files::PathToSpec(path, spec), noErr);
        const std::string mac = spec.name.str();
        ASSERT_FALSE(mac.empty());
        EXPECT_LE(mac.size(), 63u);
        EXPECT_EQ(mac.find('#') != std::string::npos, c.standIn);
        if (c.standIn) {
            EXPECT_EQ(mac.substr(mac.size() - std::strlen(c.extension)), c.extension);
            FSRef ref;
            ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
            FSCatalogInfo info;
            ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr), noErr);
            EXPECT_EQ(mac, pv::files::StandInMacName(c.disk, info.nodeID));
        }
        // Every call that takes the FSSpec reaches the file itself.
        std::string back;
        ASSERT_EQ(pv::files::SpecToPath(spec, back), noErr);
        EXPECT_EQ(back, path);
        FSSpec again;
        ASSERT_EQ(FSMakeFSSpec(spec.vRefNum, spec.parID, spec.name, &again), noErr);
        EXPECT_EQ(again.name.str(), mac);
        const SInt16 refNum = OpenOrFail(spec, fsRdPerm);
        char buffer[300] = {0};
        SInt32 count = SInt32(c.disk.size());
        EXPECT_EQ(FSRead(refNum, &count, buffer), noErr);
        EXPECT_EQ(std::string(buffer, std::size_t(count)), c.disk);
        FSClose(refNum);
        FInfo finfo;
        EXPECT_EQ(FSpGetFInfo(&spec, &finfo), noErr);
    }

    // A stand-in name names nothing in another folder, nor once the id
    // stands for an item of another name; a file that is really called like
    // a stand-in name keeps its own name.
    ASSERT_EQ(mkdir(home.path("other").c_str(), 0700), 0);
    FSSpec japanese;
    ASSERT_EQ(pv::files::PathToSpec(home.path("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.jpg"), japanese), noErr);
    FSSpec elsewhere = MakeSpec(home.path("other"), japanese.name.str());
    std::string path;
    FSSpec made;
    EXPECT_EQ(FSMakeFSSpec(elsewhere.vRefNum, elsewhere.parID, elsewhere.name, &made), fnfErr);
    WriteBytes(home.path("plain#1.jpg"), "x");
    FSSpec plain;
    ASSERT_EQ(pv::files::PathToSpec(home.path("plain#1.jpg"), plain), noErr);
    EXPECT_EQ(plain.name.str(), "plain#1.jpg");
    ASSERT_EQ(pv::files::SpecToPath(plain, path), noErr);
    EXPECT_EQ(path, home.path("plain#1.jpg"));

    // Renamed through the file calls, the item keeps its id and so its
    // stand-in name stays valid in the folder.
    FSRef ref;
    ASSERT_EQ(FSpMakeFSRef(&japanese, &ref), noErr);
    const std::u16string longer = u"\u65E5\u672C\u8A9E 2.jpg";
    FSRef renamed;
    ASSERT_EQ(FSRenameUnicode(&ref, longer.size(), reinterpret_cast<const UniChar*>(longer.data()),
                              kTextEncodingUnknown, &renamed),
              noErr);
    FSSpec after;
    ASSERT_EQ(FSGetCatalogInfo(&renamed, kFSCatInfoNone, nullptr, nullptr, &after, nullptr), noErr);
    ASSERT_EQ(pv::files::SpecToPath(after, path), noErr);
    EXPECT_EQ(path, home.path("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E 2.jpg"));

    // Names no FSSpec can carry.
    FSSpec spec;
    SInt32 dirID = 0;
    ASSERT_EQ(pv::files::PathToDirID(home.work(), dirID), noErr);
    for (const char* bad : {"..", ".", "a:b"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(FSMakeFSSpec(kPVVolumeRefNum, dirID, Str255(bad), &spec), bdNamErr);
    }
}

// Texts that carry stand-in names (messages, paths, logs) read as UTF-8
// with the real names in their place; what only looks like one is left.
TEST(FilesTest, StandInNamesInTextsGiveWayToTheRealNames) {
    TempHome home;
    std::string lang = "Aufnahme-";
    for (int i = 0; i < 37; ++i) lang += "\xC3\xBC\xE6\x97\xA5";  // "ü日"
    lang += "xx.xyz";
    ASSERT_EQ(lang.size(), 200u);
    const std::string japanisch = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.jpg";
    WriteBytes(home.path(lang), "x");
    WriteBytes(home.path(japanisch), "x");
    WriteBytes(home.path("plain#1.jpg"), "x");
    FSSpec a, b, plain;
    ASSERT_EQ(pv::files::PathToSpec(home.path(lang), a), noErr);
    ASSERT_EQ(pv::files::PathToSpec(home.path(japanisch), b), noErr);
    ASSERT_EQ(pv::files::PathToSpec(home.path("plain#1.jpg"), plain), noErr);
    const std::string sa = a.name.str(), sb = b.name.str();
    ASSERT_NE(sa.find('#'), std::string::npos);
    struct Case {
        std::string text;  // Mac Roman
        std::string utf8;
    } cases[] = {
        {sa, lang},
        {"The file \xD2" + sa + "\xD3 is locked.", "The file \xE2\x80\x9C" + lang + "\xE2\x80\x9D is locked."},
        {"/home/x/" + sa + "\t1\t/home/y/" + sb, "/home/x/" + lang + "\t1\t/home/y/" + japanisch},
        {sb + sb, japanisch + japanisch},
        {"error #12 in plain#1.jpg", "error #12 in plain#1.jpg"},
        {sa.substr(0, sa.size() - 1), pv::text::MacRomanToUtf8(sa.substr(0, sa.size() - 1))},  // cut short
        {"x" + sa.substr(1), pv::text::MacRomanToUtf8("x" + sa.substr(1))},                 // another start
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(pv::files::RealNamesInText(c.text), c.utf8);
    }
}

TEST(FilesTest, DecomposedDiskNamesAreFoundByTheirMacName) {
    TempHome home;
    const std::string nfd = "Cafe\xCC\x81.txt";  // e + combining acute
    WriteBytes(home.path(nfd), "data");
    FSSpec spec = MakeSpec(home.work(), "Caf\x8E.txt");
    std::string path;
    ASSERT_EQ(pv::files::SpecToPath(spec, path), noErr);
    EXPECT_EQ(path, home.path(nfd));
    EXPECT_EQ(FSMakeFSSpec(spec.vRefNum, spec.parID, spec.name, &spec), noErr);
}

// The calls that find an item by its Mac name read the item's status and
// birth time with the look-up itself: what each reports must be what the
// item is (a file, a folder, a link to a folder, a dangling link, a missing
// name, a name stored in another composition), whichever call asks.
TEST(FilesTest, LookupsByNameReportWhatTheItemIs) {
    TempHome home;
    WriteBytes(home.path("file.txt"), "data");
    ASSERT_EQ(mkdir(home.path("folder").c_str(), 0700), 0);
    ASSERT_EQ(symlink("folder", home.path("to-folder").c_str()), 0);
    ASSERT_EQ(symlink("gone", home.path("dangling").c_str()), 0);
    WriteBytes(home.path("Cafe\xCC\x81.txt"), "nfd");  // e + combining acute
    // Modified long before they were made: the birth time is not the
    // modification time.
    const struct timespec past[2] = {{978307200, 0}, {978307200, 0}};
    for (const char* n : {"file.txt", "folder", "dangling", "Cafe\xCC\x81.txt"})
        ASSERT_EQ(utimensat(AT_FDCWD, home.path(n).c_str(), past, AT_SYMLINK_NOFOLLOW), 0);
    SInt32 folderID = 0;
    ASSERT_EQ(pv::files::PathToDirID(home.path("folder"), folderID), noErr);
    struct Case {
        const char* mac;
        const char* disk;   // what it names on the disk
        OSErr err;          // of each look-up
        bool folder;
    } cases[] = {
        {"file.txt", "file.txt", noErr, false},
        {"folder", "folder", noErr, true},
        {"to-folder", "to-folder", noErr, true},
        {"dangling", "dangling", noErr, false},
        {"missing", "missing", fnfErr, false},
        {"Caf\x8E.txt", "Cafe\xCC\x81.txt", noErr, false},
    };
    const FSSpec work = SpecOf(home.work());
    SInt32 workID = 0;
    ASSERT_EQ(pv::files::PathToDirID(home.work(), workID), noErr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mac);
        FSSpec spec;
        EXPECT_EQ(FSMakeFSSpec(work.vRefNum, workID, Str255(c.mac), &spec), c.err);
        FSRef ref;
        EXPECT_EQ(FSpMakeFSRef(&spec, &ref), c.err);
        if (c.err == noErr) EXPECT_EQ(PathOfRef(ref), home.path(c.disk));
        FInfo finfo;
        EXPECT_EQ(FSpGetFInfo(&spec, &finfo), c.err == noErr && c.folder ? OSErr(notAFileErr) : c.err);
        Boolean isDirectory = !c.folder;
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(home.path(c.disk).c_str()), &ref, &isDirectory),
                  c.err);
        EXPECT_EQ(isDirectory != 0, c.folder);

        Str255 name(c.mac);
        CInfoPBRec pb {};
        pb.hFileInfo.ioVRefNum = kPVVolumeRefNum;
        pb.hFileInfo.ioDirID = workID;
        pb.hFileInfo.ioNamePtr = name;
        ASSERT_EQ(PBGetCatInfoSync(&pb), c.err);
        if (c.err != noErr) continue;
        EXPECT_EQ((pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask) != 0, c.folder);
        // A folder's id is its resolved folder's; a file's parent is ours.
        if (c.folder) EXPECT_EQ(pb.dirInfo.ioDrDirID, folderID);
        else EXPECT_EQ(pb.hFileInfo.ioFlParID, workID);
        // The creation date is the item's birth time (of the link itself
        // when it dangles), or its modification time without one.
        const std::string disk = home.path(c.disk);
        struct statx sx {};
        ASSERT_EQ(statx(AT_FDCWD, disk.c_str(), AT_SYMLINK_NOFOLLOW * (c.disk == std::string("dangling")),
                        STATX_BTIME | STATX_MTIME, &sx),
                  0);
        const std::time_t born = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
        const UInt32 created = c.folder ? pb.dirInfo.ioDrCrDat : pb.hFileInfo.ioFlCrDat;
        EXPECT_EQ(created, pv::files::UnixToMacLocalSeconds(born));
    }
    // A folder gone by other means: whatever the name, the folder is missing.
    ASSERT_EQ(rmdir(home.path("folder").c_str()), 0);
    for (const std::string& name : {std::string("file.txt"), std::string("a:b"), std::string(64, 'n')}) {
        SCOPED_TRACE(name);
        FSSpec spec;
        EXPECT_EQ(FSMakeFSSpec(work.vRefNum, folderID, Str255(name.c_str()), &spec), dirNFErr);
    }
}

TEST(FilesTest, FolderIdsAreStableAndFollowRenames) {
    TempHome home;
    SInt32 root = 0;
    ASSERT_EQ(pv::files::PathToDirID("/", root), noErr);
    EXPECT_EQ(root, fsRtDirID);
    FSSpec rootSpec;
    ASSERT_EQ(pv::files::PathToSpec("/", rootSpec), noErr);
    EXPECT_EQ(rootSpec.parID, fsRtParID);
    EXPECT_EQ(rootSpec.name.str(), kPVVolumeName);

    ASSERT_EQ(mkdir(home.path("folder").c_str(), 0700), 0);
    WriteBytes(home.path("folder/inside.txt"), "x");
    SInt32 id1 = 0, id2 = 0;
    ASSERT_EQ(pv::files::PathToDirID(home.path("folder"), id1), noErr);
    ASSERT_EQ(pv::files::PathToDirID(home.path("folder/"), id2), noErr);
    EXPECT_EQ(id1, id2);
    EXPECT_GE(id1, 16);

    // Renamed through our calls the folder keeps its id; its contents stay
    // reachable through it.
    FSSpec folder = SpecOf(home.path("folder"));
    ASSERT_EQ(FSpRename(&folder, Str255("renamed")), noErr);
    FSSpec inside;
    EXPECT_EQ(FSMakeFSSpec(kPVVolumeRefNum, id1, Str255("inside.txt"), &inside), noErr);
    std::string path;
    ASSERT_EQ(pv::files::SpecToPath(inside, path), noErr);
    EXPECT_EQ(path, home.path("renamed/inside.txt"));

    // The folder spec by id and empty name; unknown ids and volumes.
    FSSpec self;
    ASSERT_EQ(FSMakeFSSpec(kPVVolumeRefNum, id1, Str255(""), &self), noErr);
    EXPECT_EQ(self.name.str(), "renamed");
    EXPECT_EQ(FSMakeFSSpec(kPVVolumeRefNum, 0x7FFFFFF0, Str255("x"), &self), dirNFErr);
    EXPECT_EQ(FSMakeFSSpec(-7, id1, Str255("inside.txt"), &self), nsvErr);
    EXPECT_EQ(FSMakeFSSpec(kPVVolumeRefNum, id1, Str255("missing"), &self), fnfErr);
    // An FSSpec never filled in names nothing (not the working folder).
    const FSSpec zero;
    std::string nowhere;
    EXPECT_EQ(pv::files::SpecToPath(zero, nowhere), dirNFErr);
    EXPECT_EQ(FSpDelete(&zero), dirNFErr);
    EXPECT_EQ(self.name.str(), "missing");
    EXPECT_EQ(self.parID, id1);
    // The id of a file is no folder id.
    FSCatalogInfo info;
    FSRef fileRef = RefOf(home.path("renamed/inside.txt"));
    ASSERT_EQ(FSGetCatalogInfo(&fileRef, kFSCatInfoNodeID | kFSCatInfoParentDirID, &info, nullptr, nullptr, nullptr),
              noErr);
    EXPECT_EQ(static_cast<SInt32>(info.parentDirID), id1);
    EXPECT_EQ(FSMakeFSSpec(kPVVolumeRefNum, static_cast<SInt32>(info.nodeID), Str255("x"), &self), dirNFErr);
}

TEST(FilesTest, PathsAndReferences) {
    TempHome home;
    WriteBytes(home.path("file.bin"), "12345");
    FSRef ref;
    Boolean isDir = true;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(home.path("file.bin").c_str()), &ref, &isDir), noErr);
    EXPECT_FALSE(isDir);
    UInt8 buffer[4096];
    ASSERT_EQ(FSRefMakePath(&ref, buffer, sizeof buffer), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), home.path("file.bin"));
    EXPECT_EQ(FSRefMakePath(&ref, buffer, 5), pathTooLongErr);

    const FSRef fileRef = ref;
    FSRef same = RefOf(home.work() + "/./file.bin");
    EXPECT_EQ(FSCompareFSRefs(&ref, &same), noErr);
    FSRef folder = RefOf(home.work());
    EXPECT_EQ(FSCompareFSRefs(&ref, &folder), errFSRefsDifferent);

    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(home.path("missing").c_str()), &ref, nullptr), fnfErr);
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(home.path("no/such/thing").c_str()), &ref, nullptr),
              fnfErr);
    FSRef zero;
    EXPECT_EQ(FSRefMakePath(&zero, buffer, sizeof buffer), errFSBadFSRef);

    // Children by Unicode name.
    FSRef child;
    const std::vector<UniChar> name = Units(u"file.bin");
    EXPECT_EQ(FSMakeFSRefUnicode(&folder, name.size(), name.data(), kTextEncodingUnknown, &child), noErr);
    EXPECT_EQ(FSCompareFSRefs(&child, &fileRef), noErr);
    const std::vector<UniChar> missing = Units(u"nothing");
    EXPECT_EQ(FSMakeFSRefUnicode(&folder, missing.size(), missing.data(), kTextEncodingUnknown, &child), fnfErr);
}

TEST(FilesTest, DataForkReadWriteAndPositioning) {
    TempHome home;
    FSSpec spec = MakeSpec(home.work(), "data.bin");
    ASSERT_EQ(FSpCreate(&spec, FourCC("????"), FourCC("????"), 0), noErr);
    EXPECT_EQ(FSpCreate(&spec, FourCC("????"), FourCC("????"), 0), dupFNErr);

    SInt16 ref = OpenOrFail(spec, fsRdWrPerm);
    SInt32 count = 10;
    ASSERT_EQ(FSWrite(ref, &count, "0123456789"), noErr);
    EXPECT_EQ(count, 10);
    SInt32 eof = 0;
    ASSERT_EQ(GetEOF(ref, &eof), noErr);
    EXPECT_EQ(eof, 10);

    struct Case {
        SInt16 mode;
        SInt32 offset;
        OSErr expected;
        SInt32 mark;
    } cases[] = {
        {fsFromStart, 3, noErr, 3},  {fsFromMark, 2, noErr, 5},    {fsFromLEOF, -1, noErr, 9},
        {fsAtMark, 99, noErr, 9},    {fsFromStart, -1, posErr, 9}, {fsFromStart, 12, eofErr, 10},
        {fsFromLEOF, 0, noErr, 10},  {fsFromMark, -20, posErr, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 1000 + c.offset);
        EXPECT_EQ(SetFPos(ref, c.mode, c.offset), c.expected);
        SInt32 mark = -1;
        ASSERT_EQ(GetFPos(ref, &mark), noErr);
        EXPECT_EQ(mark, c.mark);
    }

    // Reading past the end gives what there is and eofErr.
    ASSERT_EQ(SetFPos(ref, fsFromStart, 6), noErr);
    char buffer[16] = {0};
    count = 8;
    EXPECT_EQ(FSRead(ref, &count, buffer), eofErr);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(std::string(buffer, 4), "6789");

    ASSERT_EQ(SetEOF(ref, 4), noErr);
    ASSERT_EQ(GetEOF(ref, &eof), noErr);
    EXPECT_EQ(eof, 4);
    EXPECT_EQ(SetEOF(ref, -1), paramErr);
    ASSERT_EQ(FSClose(ref), noErr);
    EXPECT_EQ(FSClose(ref), rfNumErr);
    EXPECT_EQ(ReadBytes(home.path("data.bin")), "0123");

    // Permissions.
    SInt16 reader = OpenOrFail(spec, fsRdPerm);
    count = 1;
    EXPECT_EQ(FSWrite(reader, &count, "x"), wrPermErr);
    EXPECT_EQ(SetEOF(reader, 0), wrPermErr);
    SInt16 writer = OpenOrFail(spec, fsRdWrPerm);
    SInt16 second = 0;
    EXPECT_EQ(FSpOpenDF(&spec, fsWrPerm, &second), opWrErr);
    EXPECT_EQ(second, 0);
    // An open file is busy.
    EXPECT_EQ(FSpDelete(&spec), fBsyErr);
    FSClose(writer);
    FSClose(reader);
    EXPECT_EQ(FSpDelete(&spec), noErr);
    EXPECT_FALSE(Exists(home.path("data.bin")));

    // Opening what is no file.
    FSSpec folder = SpecOf(home.work());
    EXPECT_EQ(FSpOpenDF(&folder, fsRdPerm, &ref), notAFileErr);
    EXPECT_EQ(FSpOpenDF(&spec, fsRdPerm, &ref), fnfErr);
    EXPECT_EQ(FSpOpenDF(&spec, 9, &ref), paramErr);
    ASSERT_EQ(mkfifo(home.path("pipe").c_str(), 0600), 0);
    FSSpec pipe = SpecOf(home.path("pipe"));
    EXPECT_EQ(FSpOpenDF(&pipe, fsRdPerm, &ref), notAFileErr);
}

TEST(FilesTest, ForkCallsOnReferences) {
    TempHome home;
    WriteBytes(home.path("f"), "abcdef");
    FSRef ref = RefOf(home.path("f"));
    HFSUniStr255 dataFork;
    ASSERT_EQ(FSGetDataForkName(&dataFork), noErr);
    SInt16 fork = 0;
    ASSERT_EQ(FSOpenFork(&ref, dataFork.length, dataFork.unicode, fsRdWrPerm, &fork), noErr);
    SInt64 size = 0;
    ASSERT_EQ(FSGetForkSize(fork, &size), noErr);
    EXPECT_EQ(size, 6);
    char buffer[8] = {0};
    ByteCount got = 0;
    ASSERT_EQ(FSReadFork(fork, fsFromStart, 2, 3, buffer, &got), noErr);
    EXPECT_EQ(std::string(buffer, got), "cde");
    ASSERT_EQ(FSWriteFork(fork, fsFromLEOF, 0, 2, "gh", &got), noErr);
    ASSERT_EQ(FSSetForkSize(fork, fsFromStart, 7), noErr);
    ASSERT_EQ(FSCloseFork(fork), noErr);
    EXPECT_EQ(ReadBytes(home.path("f")), "abcdefg");
    const UniChar rsrc[] = {'R', 'E', 'S', 'O', 'U', 'R', 'C', 'E', '_', 'F', 'O', 'R', 'K'};
    EXPECT_EQ(FSOpenFork(&ref, 13, rsrc, fsRdPerm, &fork), errFSBadForkName);
}

// A file written under a name without an extension keeps its type in a
// sidecar; renamed to a name whose extension implies that type, it needs the
// sidecar no more and none is left beside it. What the new name cannot say
// (another type, a comment) keeps the sidecar, under the new name.
TEST(FilesTest, RenamingDropsASidecarTheNewNameMakesNeedless) {
    TempHome home;
    const struct {
        const char* newName;
        OSType type;
        bool comment;
        bool sidecarAfter;
    } cases[] = {
        {"photo.jpg", FourCC("JPEG"), false, false},
        {"photo", FourCC("JPEG"), false, true},
        {"photo.png", FourCC("JPEG"), false, true},
        {"photo.jpg", FourCC("JPEG"), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.newName) + (c.comment ? " with a comment" : ""));
        WriteBytes(home.path("tmp unicode"), "data");
        FSSpec spec = SpecOf(home.path("tmp unicode"));
        FInfo info{};
        ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
        info.fdType = c.type;
        ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
        if (c.comment) {
            pv::files::SidecarData data;
            ASSERT_EQ(pv::files::ReadSidecar(home.path("tmp unicode"), data), noErr);
            data.comment = "kept";
            ASSERT_EQ(pv::files::WriteSidecar(home.path("tmp unicode"), data), noErr);
        }
        ASSERT_TRUE(Exists(pv::files::SidecarPath(home.path("tmp unicode"))));
        ASSERT_EQ(FSpRename(&spec, Str255(c.newName)), noErr);
        EXPECT_FALSE(Exists(pv::files::SidecarPath(home.path("tmp unicode"))));
        EXPECT_EQ(Exists(pv::files::SidecarPath(home.path(c.newName))), c.sidecarAfter);
        FSSpec renamed = SpecOf(home.path(c.newName));
        ASSERT_EQ(FSpGetFInfo(&renamed, &info), noErr);
        EXPECT_EQ(info.fdType, c.type);
        ASSERT_EQ(FSpDelete(&renamed), noErr);
    }
}

TEST(FilesTest, RenameMoveAndDelete) {
    TempHome home;
    ASSERT_EQ(mkdir(home.path("dest").c_str(), 0700), 0);
    WriteBytes(home.path("a.txt"), "A");
    WriteBytes(home.path("b.txt"), "B");
    FSSpec a = SpecOf(home.path("a.txt"));

    // Renaming onto an existing name changes nothing.
    EXPECT_EQ(FSpRename(&a, Str255("b.txt")), dupFNErr);
    EXPECT_EQ(ReadBytes(home.path("a.txt")), "A");
    EXPECT_EQ(ReadBytes(home.path("b.txt")), "B");
    ASSERT_EQ(FSpRename(&a, Str255("c.txt")), noErr);
    EXPECT_EQ(ReadBytes(home.path("c.txt")), "A");

    FSSpec c = SpecOf(home.path("c.txt"));
    FSSpec dest = SpecOf(home.path("dest"));
    ASSERT_EQ(FSpCatMove(&c, &dest), noErr);
    EXPECT_EQ(ReadBytes(home.path("dest/c.txt")), "A");
    WriteBytes(home.path("c.txt"), "other");
    FSSpec c2 = SpecOf(home.path("c.txt"));
    EXPECT_EQ(FSpCatMove(&c2, &dest), dupFNErr);
    EXPECT_EQ(ReadBytes(home.path("dest/c.txt")), "A");
    FSSpec notFolder = SpecOf(home.path("b.txt"));
    EXPECT_EQ(FSpCatMove(&c2, &notFolder), dirNFErr);

    // A folder cannot go into itself; a folder with contents is busy.
    ASSERT_EQ(mkdir(home.path("dest/sub").c_str(), 0700), 0);
    FSSpec sub = SpecOf(home.path("dest/sub"));
    EXPECT_EQ(FSpCatMove(&dest, &sub), badMovErr);
    EXPECT_EQ(FSpDelete(&dest), fBsyErr);
    EXPECT_EQ(FSpDelete(&sub), noErr);
    FSSpec moved = SpecOf(home.path("dest/c.txt"));
    EXPECT_EQ(FSpDelete(&moved), noErr);
    EXPECT_EQ(FSpDelete(&dest), noErr);
    EXPECT_EQ(FSpDelete(&dest), fnfErr);

    // The FSRef forms.
    FSRef b = RefOf(home.path("b.txt"));
    const std::vector<UniChar> name = Units(u"\u00E9t\u00E9.txt");
    FSRef renamed;
    ASSERT_EQ(FSRenameUnicode(&b, name.size(), name.data(), kTextEncodingUnknown, &renamed), noErr);
    EXPECT_EQ(PathOfRef(renamed), home.path("\xC3\xA9t\xC3\xA9.txt"));
    FSRef work = RefOf(home.work());
    ASSERT_EQ(mkdir(home.path("other").c_str(), 0700), 0);
    FSRef other = RefOf(home.path("other"));
    FSRef movedRef;
    ASSERT_EQ(FSMoveObject(&renamed, &other, &movedRef), noErr);
    EXPECT_EQ(PathOfRef(movedRef), home.path("other/\xC3\xA9t\xC3\xA9.txt"));
    FSRef unused;
    EXPECT_EQ(FSMoveObject(&movedRef, &movedRef, &unused), errFSNotAFolder);
    ASSERT_EQ(FSDeleteObject(&movedRef), noErr);
    EXPECT_FALSE(Exists(home.path("other/\xC3\xA9t\xC3\xA9.txt")));
    (void)work;
}

// A hidden temporary file that gets a label before it is renamed into place
// (what the writers do) arrives with the label and visible.
TEST(FilesTest, AHiddenFileRenamedIntoPlaceIsVisible) {
    TempHome home;
    WriteBytes(home.path(".pv-tmp-result.png"), "PNG");
    FSSpec tmp = SpecOf(home.path(".pv-tmp-result.png"));
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&tmp, &info), noErr);
    EXPECT_NE(info.fdFlags & kIsInvisible, 0) << "invisible by its name";
    info.fdFlags = UInt16(info.fdFlags | (2 << 1));  // label 2
    ASSERT_EQ(FSpSetFInfo(&tmp, &info), noErr);
    ASSERT_EQ(FSpRename(&tmp, Str255("result.png")), noErr);
    FSSpec result = SpecOf(home.path("result.png"));
    ASSERT_EQ(FSpGetFInfo(&result, &info), noErr);
    EXPECT_EQ(info.fdFlags & kIsInvisible, 0);
    EXPECT_EQ((info.fdFlags >> 1) & 7, 2);
}

TEST(FilesTest, CreateWithUnicodeNamesAndCatalogInfo) {
    TempHome home;
    FSRef work = RefOf(home.work());
    const std::vector<UniChar> name = Units(u"\u65E5\u672C.png");  // no Mac Roman form: a stand-in name
    FSCatalogInfo info;
    FileInfo fi;
    fi.fileType = FourCC("PNGf");
    fi.fileCreator = FourCC("ogle");
    SetCatalogFileInfo(info, fi);
    FSRef ref;
    FSSpec spec;
    ASSERT_EQ(FSCreateFileUnicode(&work, name.size(), name.data(), kFSCatInfoFinderInfo, &info, &ref, &spec), noErr);
    EXPECT_EQ(spec.vRefNum, kPVVolumeRefNum);
    EXPECT_NE(spec.name.str().find('#'), std::string::npos);
    std::string created;
    ASSERT_EQ(pv::files::SpecToPath(spec, created), noErr);
    EXPECT_EQ(created, home.path("\xE6\x97\xA5\xE6\x9C\xAC.png"));
    FSCatalogInfo back;
    HFSUniStr255 outName;
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo | kFSCatInfoNodeFlags, &back, &outName, nullptr, nullptr),
              noErr);
    EXPECT_EQ(GetCatalogFileInfo(back).fileCreator, FourCC("ogle"));
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(outName.unicode), outName.length), u"\u65E5\u672C.png");
    EXPECT_EQ(FSCreateFileUnicode(&work, name.size(), name.data(), 0, nullptr, &ref, nullptr), dupFNErr);

    const std::vector<UniChar> folderName = Units(u"Sub");
    UInt32 dirID = 0;
    ASSERT_EQ(FSCreateDirectoryUnicode(&work, folderName.size(), folderName.data(), 0, nullptr, &ref, &spec, &dirID),
              noErr);
    EXPECT_EQ(spec.name.str(), "Sub");
    FSSpec inside;
    EXPECT_EQ(FSMakeFSSpec(kPVVolumeRefNum, static_cast<SInt32>(dirID), Str255("x"), &inside), fnfErr);
    FSCatalogInfo folderInfo;
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags | kFSCatInfoNodeID | kFSCatInfoValence, &folderInfo, nullptr,
                               nullptr, nullptr),
              noErr);
    EXPECT_TRUE(folderInfo.nodeFlags & kFSNodeIsDirectoryMask);
    EXPECT_EQ(folderInfo.nodeID, dirID);
    EXPECT_EQ(folderInfo.valence, 0u);

    const std::vector<UniChar> slash = Units(u"x:y");
    EXPECT_EQ(FSCreateFileUnicode(&work, slash.size(), slash.data(), 0, nullptr, &ref, nullptr), bdNamErr);
}

TEST(FilesTest, CatalogDatesSizesAndPermissions) {
    TempHome home;
    WriteBytes(home.path("f.dat"), std::string(1000, 'x'));
    FSRef ref = RefOf(home.path("f.dat"));
    FSCatalogInfo info;
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoGettableInfo, &info, nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(info.dataLogicalSize, 1000u);
    EXPECT_EQ(info.rsrcLogicalSize, 0u);
    EXPECT_EQ(info.volume, kPVVolumeRefNum);
    EXPECT_EQ(info.nodeFlags & kFSNodeIsDirectoryMask, 0);

    // Content modification and access dates go to the file system.
    const std::time_t when = 1'000'000'000;  // 2001-09-09
    info.contentModDate = pv::files::UnixToUTCDateTime(when);
    info.accessDate = pv::files::UnixToUTCDateTime(when + 60);
    info.permissions[2] = 0640;
    ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoContentMod | kFSCatInfoAccessDate | kFSCatInfoPermissions, &info),
              noErr);
    struct stat st {};
    ASSERT_EQ(stat(home.path("f.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, when);
    EXPECT_EQ(st.st_atime, when + 60);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    FSCatalogInfo back;
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoContentMod, &back, nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(pv::files::UTCDateTimeToUnix(back.contentModDate), when);
    EXPECT_FALSE(pv::files::SidecarPath(home.path("f.dat")).empty());
    EXPECT_FALSE(Exists(pv::files::SidecarPath(home.path("f.dat"))));

    // The parameter-block view of the same file (local seconds since 1904).
    Str63 name("f.dat");
    CInfoPBRec pb;
    pb.hFileInfo.ioNamePtr = name;
    pb.hFileInfo.ioVRefNum = kPVVolumeRefNum;
    pb.hFileInfo.ioFDirIndex = 0;
    ASSERT_EQ(pv::files::PathToDirID(home.work(), pb.hFileInfo.ioDirID), noErr);
    const SInt32 folderID = pb.hFileInfo.ioDirID;
    ASSERT_EQ(PBGetCatInfoSync(&pb), noErr);
    EXPECT_EQ(pb.hFileInfo.ioFlLgLen, 1000);
    EXPECT_EQ(pb.hFileInfo.ioFlParID, folderID);
    EXPECT_EQ(pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask, 0);
    EXPECT_EQ(pb.hFileInfo.ioFlMdDat, pv::files::UnixToMacLocalSeconds(when));
    EXPECT_EQ(pv::files::MacLocalSecondsToUnix(pb.hFileInfo.ioFlMdDat), when);

    // Setting the modification date through the block; the directory id is
    // put back to the parent first, as callers of the block do.
    pb.hFileInfo.ioFlMdDat = pv::files::UnixToMacLocalSeconds(when + 3600);
    pb.hFileInfo.ioDirID = folderID;
    ASSERT_EQ(PBSetCatInfoSync(&pb), noErr);
    ASSERT_EQ(stat(home.path("f.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, when + 3600);
    EXPECT_FALSE(Exists(pv::files::SidecarPath(home.path("f.dat"))));  // nothing else to keep
}

TEST(FilesTest, ParameterBlockWalksByIndex) {
    TempHome home;
    ASSERT_EQ(mkdir(home.path("dir").c_str(), 0700), 0);
    // "._a.txt" holds no sidecar: the walk goes on and shows a.txt as its
    // name implies.
    for (const char* n : {"b.txt", "a.txt", "c", "._a.txt", ".hidden"}) WriteBytes(home.path(std::string("dir/") + n), "x");
    ASSERT_EQ(mkdir(home.path("dir/sub").c_str(), 0700), 0);
    WriteBytes(home.path("dir/\xCE\xBB.txt"), "no Mac name");  // walked under its stand-in name
    SInt32 dirID = 0;
    ASSERT_EQ(pv::files::PathToDirID(home.path("dir"), dirID), noErr);

    std::vector<std::string> names;
    std::vector<bool> folders;
    Str63 name;
    for (SInt16 index = 1;; ++index) {
        CInfoPBRec pb;
        pb.hFileInfo.ioNamePtr = name;
        pb.hFileInfo.ioVRefNum = kPVVolumeRefNum;
        pb.hFileInfo.ioFDirIndex = index;
        pb.hFileInfo.ioDirID = dirID;
        const OSErr err = PBGetCatInfoSync(&pb);
        if (err != noErr) {
            EXPECT_EQ(err, fnfErr);
            break;
        }
        names.push_back(name.str());
        folders.push_back((pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask) != 0);
        if (names.back() == ".hidden") {
            EXPECT_TRUE(pb.hFileInfo.ioFlFndrInfo.fdFlags & kIsInvisible);
        } else if (names.back() == "a.txt") {
            EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdType, FourCC("TEXT"));
        } else if (names.back() == "sub") {
            EXPECT_EQ(pb.dirInfo.ioDrParID, dirID);
        }
    }
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.end() - 1),
              (std::vector<std::string>{".hidden", "a.txt", "b.txt", "c", "sub"}));
    EXPECT_EQ(names.back().substr(0, 2), "_#");  // λ.txt, after the others in disk-name order
    EXPECT_EQ(names.back().substr(names.back().size() - 4), ".txt");
    EXPECT_EQ(folders, (std::vector<bool>{false, false, false, false, true, false}));

    // Index -1: the folder itself, its name and parent.
    CInfoPBRec pb;
    pb.dirInfo.ioNamePtr = name;
    pb.dirInfo.ioFDirIndex = -1;
    pb.dirInfo.ioDrDirID = dirID;
    ASSERT_EQ(PBGetCatInfoSync(&pb), noErr);
    EXPECT_EQ(name.str(), "dir");
    SInt32 workID = 0;
    ASSERT_EQ(pv::files::PathToDirID(home.work(), workID), noErr);
    EXPECT_EQ(pb.dirInfo.ioDrParID, workID);
    EXPECT_EQ(pb.dirInfo.ioDrDirID, dirID);
    EXPECT_EQ(pb.dirInfo.ioDrNmFls, 6);  // every item but the sidecar

    // The lookup without the count gives the same record, the count 0.
    CInfoPBRec ohne;
    Str63 ohnename;
    ohne.dirInfo.ioNamePtr = ohnename;
    ohne.dirInfo.ioFDirIndex = -1;
    ohne.dirInfo.ioDrDirID = dirID;
    ASSERT_EQ(PBGetCatInfoUncountedSync(&ohne), noErr);
    EXPECT_EQ(ohnename.str(), "dir");
    EXPECT_EQ(ohne.dirInfo.ioDrParID, workID);
    EXPECT_EQ(ohne.dirInfo.ioDrDirID, dirID);
    EXPECT_EQ(ohne.dirInfo.ioDrMdDat, pb.dirInfo.ioDrMdDat);
    EXPECT_EQ(ohne.dirInfo.ioFlAttrib, pb.dirInfo.ioFlAttrib);
    EXPECT_EQ(ohne.dirInfo.ioDrNmFls, 0);
}

TEST(FilesTest, BulkIterationHidesSidecars) {
    TempHome home;
    for (const char* n : {"z.jpg", "a.jpg", "._a.jpg", "\xCE\xBB.jpg"}) WriteBytes(home.path(n), "x");
    FSRef folder = RefOf(home.work());
    FSIterator it = nullptr;
    ASSERT_EQ(FSOpenIterator(&folder, kFSIterateFlat, &it), noErr);
    std::vector<std::u16string> names;
    std::vector<SInt16> specVolumes;
    OSErr err = noErr;
    while (err == noErr) {
        FSCatalogInfo infos[2];
        FSRef refs[2];
        FSSpec specs[2];
        HFSUniStr255 uni[2];
        ItemCount n = 0;
        err = FSGetCatalogInfoBulk(it, 2, &n, nullptr, kFSCatInfoNodeFlags, infos, refs, specs, uni);
        for (ItemCount i = 0; i < n; ++i) {
            names.emplace_back(reinterpret_cast<char16_t*>(uni[i].unicode), uni[i].length);
            specVolumes.push_back(specs[i].vRefNum);
        }
    }
    EXPECT_EQ(err, errFSNoMoreItems);
    EXPECT_EQ(FSCloseIterator(it), noErr);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"a.jpg", u"z.jpg", u"\u03BB.jpg"}));
    EXPECT_EQ(specVolumes, (std::vector<SInt16>{kPVVolumeRefNum, kPVVolumeRefNum, kPVVolumeRefNum}));

    FSRef file = RefOf(home.path("a.jpg"));
    EXPECT_EQ(FSOpenIterator(&file, kFSIterateFlat, &it), errFSNotAFolder);
    EXPECT_EQ(FSOpenIterator(&folder, kFSIterateSubtree, &it), errFSIteratorNotSupported);
}

TEST(FilesTest, SymbolicLinksAreFollowedForReading) {
    TempHome home;
    WriteBytes(home.path("target.txt"), "target");
    ASSERT_EQ(symlink(home.path("target.txt").c_str(), home.path("link.txt").c_str()), 0);
    ASSERT_EQ(symlink(home.path("gone").c_str(), home.path("dangling").c_str()), 0);
    FSSpec link = SpecOf(home.path("link.txt"));
    SInt16 ref = 0;
    ASSERT_EQ(FSpOpenDF(&link, fsRdPerm, &ref), noErr);
    char buffer[6];
    SInt32 count = 6;
    EXPECT_EQ(FSRead(ref, &count, buffer), noErr);
    EXPECT_EQ(std::string(buffer, 6), "target");
    FSClose(ref);
    FSSpec dangling = SpecOf(home.path("dangling"));
    EXPECT_EQ(FSpOpenDF(&dangling, fsRdPerm, &ref), fnfErr);
    // Deleting a link deletes the link, not its target.
    EXPECT_EQ(FSpDelete(&link), noErr);
    EXPECT_TRUE(Exists(home.path("target.txt")));
    EXPECT_EQ(FSpDelete(&dangling), noErr);
}

TEST(FilesTest, ExchangeSwapsContentsOnly) {
    TempHome home;
    FSSpec a = MakeSpec(home.work(), "a.txt");
    FSSpec b = MakeSpec(home.work(), "b.txt");
    ASSERT_EQ(FSpCreate(&a, FourCC("ttxt"), FourCC("TEXT"), 0), noErr);
    ASSERT_EQ(FSpCreate(&b, FourCC("R*ch"), FourCC("TEXT"), 0), noErr);
    WriteBytes(home.path("a.txt"), "content A");
    WriteBytes(home.path("b.txt"), "content B");
    const std::vector<UInt8> forkA = {0, 0, 0, 16, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0};  // bytes that are no map
    ASSERT_EQ(pv::files::WriteResourceFork(home.path("a.txt"), forkA), noErr);
    chmod(home.path("a.txt").c_str(), 0600);
    chmod(home.path("b.txt").c_str(), 0644);

    for (bool native : {true, false}) {
        SCOPED_TRACE(native);
        if (!native) {
            // FSpExchangeFiles itself always exchanges; the flag only changes
            // what the volume reports.
            pv::files::SetNativeExchangeReported(false);
        }
        ASSERT_EQ(FSpExchangeFiles(&a, &b), noErr);
        pv::files::SetNativeExchangeReported(true);
        std::swap(a, b);  // swap back on the second round
    }
    // After two exchanges all is as before; one more for the checks.
    ASSERT_EQ(FSpExchangeFiles(&a, &b), noErr);
    EXPECT_EQ(ReadBytes(home.path("a.txt")), "content B");
    EXPECT_EQ(ReadBytes(home.path("b.txt")), "content A");
    FInfo fa, fb;
    ASSERT_EQ(FSpGetFInfo(&a, &fa), noErr);
    ASSERT_EQ(FSpGetFInfo(&b, &fb), noErr);
    EXPECT_EQ(fa.fdCreator, FourCC("ttxt"));  // the Finder information stays with the name
    EXPECT_EQ(fb.fdCreator, FourCC("R*ch"));
    std::vector<UInt8> fork;
    ASSERT_EQ(pv::files::ReadResourceFork(home.path("b.txt"), fork), noErr);
    EXPECT_EQ(fork, forkA);  // the resource fork goes with the contents
    ASSERT_EQ(pv::files::ReadResourceFork(home.path("a.txt"), fork), noErr);
    EXPECT_TRUE(fork.empty());
    struct stat st {};
    stat(home.path("a.txt").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    FSSpec folder = SpecOf(home.work());
    EXPECT_EQ(FSpExchangeFiles(&a, &folder), notAFileErr);
}

TEST(FilesTest, LockedFilesRefuseChanges) {
    TempHome home;
    WriteBytes(home.path("locked.jpg"), "x");
    FSSpec spec = SpecOf(home.path("locked.jpg"));
    ASSERT_EQ(FSpSetFLock(&spec), noErr);
    EXPECT_TRUE(Exists(home.path("._locked.jpg")));
    SInt16 ref = 0;
    EXPECT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), permErr);
    EXPECT_EQ(FSpDelete(&spec), fLckdErr);
    EXPECT_EQ(FSpRename(&spec, Str255("other.jpg")), fLckdErr);
    EXPECT_EQ(pv::files::WriteResourceFork(home.path("locked.jpg"), {1, 2, 3}), fLckdErr);
    ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &ref), noErr);
    FSClose(ref);
    FSRef fsref = RefOf(home.path("locked.jpg"));
    FSCatalogInfo info;
    ASSERT_EQ(FSGetCatalogInfo(&fsref, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr), noErr);
    EXPECT_TRUE(info.nodeFlags & kFSNodeLockedMask);

    ASSERT_EQ(FSpRstFLock(&spec), noErr);
    EXPECT_FALSE(Exists(home.path("._locked.jpg")));  // nothing left to keep
    EXPECT_EQ(FSpDelete(&spec), noErr);
}

TEST(FilesTest, SpecialFoldersFollowTheXdgVariables) {
    TempHome home;
    const std::string h = home.root() + "/home";
    struct Case {
        OSType type;
        std::string path;
    } cases[] = {
        {kPreferencesFolderType, h + "/.config/pixvane"},
        {kApplicationSupportFolderType, h + "/.local/share/pixvane"},
        {kTemporaryFolderType, home.root() + "/run/pixvane"},
        {kUserSpecificTmpFolderType, home.root() + "/run/pixvane"},
        {kTrashFolderType, h + "/.local/share/Trash/files"},
        {kDesktopFolderType, h + "/Desktop"},
        {kPictureDocumentsFolderType, h + "/Pictures"},
        {kCurrentUserFolderType, h},
        {kVolumeRootFolderType, "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        SInt16 v = 0;
        SInt32 dirID = 0;
        if (!Exists(c.path)) {
            EXPECT_EQ(FindFolder(kOnSystemDisk, c.type, kDontCreateFolder, &v, &dirID), fnfErr);
            EXPECT_EQ(dirID, 0);
        }
        ASSERT_EQ(FindFolder(kUserDomain, c.type, kCreateFolder, &v, &dirID), noErr);
        EXPECT_EQ(v, kPVVolumeRefNum);
        std::string path;
        ASSERT_EQ(pv::files::DirIDToPath(dirID, path), noErr);
        EXPECT_EQ(path, c.path);
    }
    EXPECT_TRUE(Exists(h + "/.local/share/Trash/info"));
    struct stat st {};
    ASSERT_EQ(stat((home.root() + "/run/pixvane").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    SInt16 v = 0;
    SInt32 dirID = 0;
    EXPECT_EQ(FindFolder(kOnSystemDisk, FourCC("zzzz"), kCreateFolder, &v, &dirID), fnfErr);

    // The desktop named in user-dirs.dirs, and by the variable.
    WriteBytes(h + "/.config/user-dirs.dirs", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    std::string path;
    ASSERT_EQ(pv::files::FindFolderPath(kDesktopFolderType, true, path), noErr);
    EXPECT_EQ(path, h + "/Schreibtisch");
    setenv("XDG_DESKTOP_DIR", (home.root() + "/desk").c_str(), 1);
    ASSERT_EQ(pv::files::FindFolderPath(kDesktopFolderType, true, path), noErr);
    EXPECT_EQ(path, home.root() + "/desk");
}

TEST(FilesTest, TemporaryFolderMustBePrivate) {
    TempHome home;
    unsetenv("XDG_RUNTIME_DIR");
    const std::string expected = home.root() + "/tmp/pixvane-" + std::to_string(getuid());
    std::string path;
    // An existing folder of ours that others can enter is closed.
    ASSERT_EQ(mkdir(expected.c_str(), 0777), 0);
    chmod(expected.c_str(), 0777);
    ASSERT_EQ(pv::files::FindFolderPath(kTemporaryFolderType, true, path), noErr);
    EXPECT_EQ(path, expected);
    struct stat st {};
    ASSERT_EQ(stat(expected.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A symbolic link planted in its place is refused.
    rmdir(expected.c_str());
    ASSERT_EQ(mkdir((home.root() + "/elsewhere").c_str(), 0700), 0);
    ASSERT_EQ(symlink((home.root() + "/elsewhere").c_str(), expected.c_str()), 0);
    EXPECT_EQ(pv::files::FindFolderPath(kTemporaryFolderType, true, path), afpAccessDenied);
    unlink(expected.c_str());
    // A folder that belongs to someone else is refused (needs the right to
    // give it away).
    ASSERT_EQ(mkdir(expected.c_str(), 0700), 0);
    if (getuid() == 0 && chown(expected.c_str(), 65534, 65534) == 0) {
        EXPECT_EQ(pv::files::FindFolderPath(kTemporaryFolderType, true, path), afpAccessDenied);
    }
}

TEST(FilesTest, ErrnoMapping) {
    struct Case {
        int err;
        OSErr expected;
    } cases[] = {
        {0, noErr},           {ENOENT, fnfErr},     {ENOTDIR, dirNFErr},      {EEXIST, dupFNErr},
        {EACCES, afpAccessDenied}, {EPERM, afpAccessDenied}, {EROFS, wPrErr}, {ENOSPC, dskFulErr},
        {EDQUOT, dskFulErr},  {EMFILE, tmfoErr},    {ENAMETOOLONG, bdNamErr}, {EBUSY, fBsyErr},
        {EXDEV, diffVolErr},  {EISDIR, notAFileErr}, {EIO, ioErr},            {ENOTEMPTY, fBsyErr},
    };
    for (const Case& c : cases) EXPECT_EQ(pv::files::ErrnoToOSErr(c.err), c.expected) << c.err;
}

// The one volume is the file system of the home folder: its size and free
// space are that file system's, also where it is not the root's.
TEST(FilesTest, TheVolumeIsTheHomeFoldersFileSystem) {
    TempHome home;
    char tmpl[] = "/dev/shm/pvvolume-XXXXXX";
    const char* shm = mkdtemp(tmpl);
    std::vector<std::string> homes{home.root() + "/home"};
    struct stat rootStat {}, shmStat {};
    if (shm && stat("/", &rootStat) == 0 && stat(shm, &shmStat) == 0 && rootStat.st_dev != shmStat.st_dev)
        homes.push_back(shm);
    for (const std::string& folder : homes) {
        SCOPED_TRACE(folder);
        setenv("HOME", folder.c_str(), 1);
        struct statvfs vfs {};
        ASSERT_EQ(statvfs(folder.c_str(), &vfs), 0);
        const UInt64 unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
        FSVolumeInfo info;
        FSVolumeRefNum actual = 0;
        ASSERT_EQ(FSGetVolumeInfo(kPVVolumeRefNum, 0, &actual, ~0u, &info, nullptr, nullptr), noErr);
        EXPECT_EQ(actual, kPVVolumeRefNum);
        EXPECT_EQ(info.totalBytes, UInt64(vfs.f_blocks) * unit);
        EXPECT_EQ(info.blockSize, UInt32(unit));
        EXPECT_EQ(info.totalBlocks, UInt32(std::min<UInt64>(vfs.f_blocks, UINT32_MAX)));
    }
    if (shm) rmdir(shm);
    if (homes.size() == 1) GTEST_SKIP() << "no second file system under /dev/shm";
}

TEST(FilesTest, DateConversions) {
    for (std::time_t t : {std::time_t(0), std::time_t(946684800), std::time_t(1700000000), std::time_t(1719835200)}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(pv::files::MacLocalSecondsToUnix(pv::files::UnixToMacLocalSeconds(t)), t);
        const UTCDateTime d = pv::files::UnixToUTCDateTime(t, 500000000);
        EXPECT_EQ(pv::files::UTCDateTimeToUnix(d), t);
        EXPECT_EQ(d.fraction, 0x8000);
    }
    // 1 January 1904 UTC is the start of both counts.
    const UTCDateTime epoch = pv::files::UnixToUTCDateTime(-2082844800);
    EXPECT_EQ(epoch.highSeconds, 0);
    EXPECT_EQ(epoch.lowSeconds, 0u);
}

TEST(FilesTest, AtomicWritesReplaceWholeFiles) {
    TempHome home;
    const std::string path = home.path("settings.bin");
    WriteBytes(path, "old contents");
    chmod(path.c_str(), 0600);
    ASSERT_EQ(pv::files::WriteFileAtomically(path, "new", 3), noErr);
    EXPECT_EQ(ReadBytes(path), "new");
    struct stat st {};
    stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // an existing file keeps its permissions
    // No temporary file stays behind.
    FSRef folder = RefOf(home.work());
    FSCatalogInfo info;
    ASSERT_EQ(FSGetCatalogInfo(&folder, kFSCatInfoValence, &info, nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(info.valence, 1u);
    EXPECT_EQ(pv::files::WriteFileAtomically(home.path("no/such/folder/file"), "x", 1), fnfErr);
    // A folder in the way: the write fails (the data were written, the last
    // step refused) and says so; the folder and its file stay, no temporary.
    ASSERT_EQ(mkdir(home.path("taken").c_str(), 0700), 0);
    WriteBytes(home.path("taken/inside"), "kept");
    EXPECT_NE(pv::files::WriteFileAtomically(home.path("taken"), "new", 3), noErr);
    EXPECT_EQ(ReadBytes(home.path("taken/inside")), "kept");
    ASSERT_EQ(FSGetCatalogInfo(&folder, kFSCatInfoValence, &info, nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(info.valence, 2u);
    RemoveAll(home.path("taken"));

    // Copies of folders: whole trees, never into themselves.
    ASSERT_EQ(mkdir(home.path("tree").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(home.path("tree/sub").c_str(), 0700), 0);
    WriteBytes(home.path("tree/sub/f"), "deep");
    ASSERT_EQ(symlink("sub/f", home.path("tree/link").c_str()), 0);
    ASSERT_EQ(pv::files::CopyItem(home.path("tree"), home.path("copy")), noErr);
    EXPECT_EQ(ReadBytes(home.path("copy/sub/f")), "deep");
    char target[64] = {0};
    ASSERT_GT(readlink(home.path("copy/link").c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "sub/f");
    EXPECT_EQ(pv::files::CopyItem(home.path("tree"), home.path("tree/sub/inside")), badMovErr);
    EXPECT_FALSE(Exists(home.path("tree/sub/inside")));
}

// While a canonical-path run lives, a folder named through a link is resolved
// once; a rename through this layer (here: the link replaced by another that
// names another folder) or a folder gone by other means is not answered from
// what was kept, and after the run a change made by other means is seen.
TEST(FilesTest, ACanonicalPathRunKeepsFoldersUntilTheyChange) {
    TempHome home;
    ASSERT_EQ(mkdir(home.path("a").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(home.path("b").c_str(), 0700), 0);
    ASSERT_EQ(symlink("a", home.path("link").c_str()), 0);
    ASSERT_EQ(symlink("b", home.path("other").c_str()), 0);
    SInt32 a = 0, b = 0, id = 0;
    ASSERT_EQ(pv::files::PathToDirID(home.path("a"), a), noErr);
    ASSERT_EQ(pv::files::PathToDirID(home.path("b"), b), noErr);
    ASSERT_NE(a, b);
    {
        pv::files::CanonicalPathRun run;
        ASSERT_EQ(pv::files::PathToDirID(home.path("link"), id), noErr);
        EXPECT_EQ(id, a);
        FSSpec link = SpecOf(home.path("link"));
        ASSERT_EQ(FSpRename(&link, Str255("old")), noErr);
        FSSpec other = SpecOf(home.path("other"));
        ASSERT_EQ(FSpRename(&other, Str255("link")), noErr);
        ASSERT_EQ(pv::files::PathToDirID(home.path("link"), id), noErr);
        EXPECT_EQ(id, b);
        ASSERT_EQ(rmdir(home.path("b").c_str()), 0);
        EXPECT_NE(pv::files::PathToDirID(home.path("link"), id), noErr);
        ASSERT_EQ(mkdir(home.path("b").c_str(), 0700), 0);
        ASSERT_EQ(pv::files::PathToDirID(home.path("link"), id), noErr);
    }
    ASSERT_EQ(unlink(home.path("link").c_str()), 0);
    ASSERT_EQ(symlink("a", home.path("link").c_str()), 0);
    ASSERT_EQ(pv::files::PathToDirID(home.path("link"), id), noErr);
    EXPECT_EQ(id, a);
}

// While a run keeps what it resolves, an item found without a sidecar is
// not looked for again until a change made through this layer: every such
// change (the item's Finder information, a comment, another item renamed to
// its name) is seen at the next look. A sidecar made by other means is seen
// after the run, and at once without a run.
TEST(FilesTest, ARunRemembersMissingSidecarsUntilAChange) {
    TempHome home;
    const std::string item = home.path("b.txt"), other = home.path("c.txt");
    const auto invisible = [&] {
        FInfo f;
        FSSpec spec = SpecOf(item);
        EXPECT_EQ(FSpGetFInfo(&spec, &f), noErr);
        return (f.fdFlags & kIsInvisible) != 0;
    };
    const auto comment = [&] {
        std::string text;
        EXPECT_EQ(pv::files::ReadFinderComment(item, text), noErr);
        return text;
    };
    const std::vector<UInt8> madeElsewhere = [&] {
        WriteBytes(other, "c");
        EXPECT_EQ(pv::files::WriteFinderComment(other, "from elsewhere"), noErr);
        std::vector<UInt8> bytes = ReadVector(home.path("._c.txt"));
        RemoveAll(other);
        RemoveAll(home.path("._c.txt"));
        return bytes;
    }();
    {
        pv::files::CanonicalPathRun run;
        WriteBytes(item, "b");
        EXPECT_FALSE(invisible());
        EXPECT_EQ(comment(), "");
        // Its own Finder information.
        FSSpec spec = SpecOf(item);
        FInfo f;
        ASSERT_EQ(FSpGetFInfo(&spec, &f), noErr);
        f.fdFlags |= kIsInvisible;
        ASSERT_EQ(FSpSetFInfo(&spec, &f), noErr);
        EXPECT_TRUE(invisible());
        // Gone, looked for, and another item with a comment renamed to its name.
        ASSERT_EQ(FSpDelete(&spec), noErr);
        WriteBytes(other, "c");
        ASSERT_EQ(pv::files::WriteFinderComment(other, "moved here"), noErr);
        WriteBytes(item, "b");
        EXPECT_EQ(comment(), "");
        RemoveAll(item);
        FSSpec moved = SpecOf(other);
        ASSERT_EQ(FSpRename(&moved, Str255("b.txt")), noErr);
        EXPECT_EQ(comment(), "moved here");
        FSSpec gone = SpecOf(item);
        ASSERT_EQ(FSpDelete(&gone), noErr);
        // A sidecar made by other means is the run's to miss.
        WriteBytes(item, "b");
        EXPECT_EQ(comment(), "");
        WriteBytes(home.path("._b.txt"), madeElsewhere);
    }
    EXPECT_EQ(comment(), "from elsewhere");
    RemoveAll(home.path("._b.txt"));
    EXPECT_EQ(comment(), "");
    WriteBytes(home.path("._b.txt"), madeElsewhere);
    EXPECT_EQ(comment(), "from elsewhere");
}

// A run takes an FSSpec's folder as it was resolved: the references
// and FSSpecs made in it are those made without it, for every kind
// of item, and a missing item is missing in both.
TEST(FilesTest, ARunMakesTheSameReferencesAndFSSpecs) {
    TempHome home;
    WriteBytes(home.path("file.txt"), "data");
    ASSERT_EQ(mkdir(home.path("folder").c_str(), 0700), 0);
    WriteBytes(home.path("folder/inner.txt"), "in");
    ASSERT_EQ(symlink("folder", home.path("to-folder").c_str()), 0);
    ASSERT_EQ(symlink("gone", home.path("dangling").c_str()), 0);
    WriteBytes(home.path("\xCE\xBB-lambda.jpg"), "stand-in");
    struct Made {
        OSErr refErr = noErr, infoErr = noErr;
        std::string path;
        FSSpec spec;
    };
    const auto make = [](const FSSpec& spec) {
        Made m;
        FSRef ref;
        m.refErr = FSpMakeFSRef(&spec, &ref);
        if (m.refErr != noErr) return m;
        m.path = PathOfRef(ref);
        m.infoErr = FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &m.spec, nullptr);
        return m;
    };
    const std::string items[] = {"file.txt", "folder", "to-folder", "dangling", "\xCE\xBB-lambda.jpg",
                                 "folder/inner.txt", "to-folder/inner.txt", "missing", ""};
    for (const std::string& item : items) {
        SCOPED_TRACE(item);
        const std::string path = item.empty() ? std::string("/") : home.path(item);
        const FSSpec spec = SpecOf(path);
        const Made outside = make(spec);
        Made inside;
        {
            pv::files::CanonicalPathRun run;
            inside = make(spec);
        }
        EXPECT_EQ(inside.refErr, outside.refErr);
        EXPECT_EQ(outside.refErr, item == "missing" ? OSErr(fnfErr) : OSErr(noErr));
        EXPECT_EQ(inside.infoErr, outside.infoErr);
        EXPECT_EQ(inside.path, outside.path);
        EXPECT_EQ(inside.spec.vRefNum, outside.spec.vRefNum);
        EXPECT_EQ(inside.spec.parID, outside.spec.parID);
        EXPECT_EQ(inside.spec.name.str(), outside.spec.name.str());
        if (outside.refErr == noErr) EXPECT_EQ(outside.spec.name.str(), spec.name.str());
    }
}

// A run resolves a folder from its parent's resolved path and one look at
// its name: every kind of path (through links, to a link, with "." and
// "..", relative, to a file, to nothing) names the folder, or fails, as it
// does without a run.
TEST(FilesTest, ARunResolvesFoldersAsAWholeResolvingDoes) {
    TempHome home;
    ASSERT_EQ(mkdir(home.path("a").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(home.path("a/b").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(home.path("a/b/c").c_str(), 0700), 0);
    ASSERT_EQ(symlink("a/b", home.path("to-b").c_str()), 0);
    ASSERT_EQ(symlink("../a", home.path("a/b/up").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", home.path("dangling").c_str()), 0);
    WriteBytes(home.path("a/file"), "x");
    // The working folder is given back however the test ends.
    struct Back {
        char cwd[4096] = {};
        ~Back() {
            if (cwd[0]) EXPECT_EQ(chdir(cwd), 0);
        }
    } back;
    ASSERT_NE(getcwd(back.cwd, sizeof back.cwd), nullptr);
    ASSERT_EQ(chdir(home.path("a").c_str()), 0);
    const std::string paths[] = {
        home.path("a/b/c"), home.path("to-b/c"), home.path("to-b"), home.path("a/b/up/b/up/b"),
        home.path("a/b/../b/./c"), home.path("a/b/c/"), "b/c", home.path("a/file"),
        home.path("a/file/c"), home.path("a/missing"), home.path("dangling"), home.path("dangling/c"), "/",
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        SInt32 outside = 0, inside = 0, again = 0;
        const OSErr err = pv::files::PathToDirID(path, outside);
        {
            pv::files::CanonicalPathRun run;
            // Its parents resolved first (and kept), as a run meets them.
            std::string parent = path;
            while (parent.size() > 1 && parent.rfind('/') != std::string::npos && parent.rfind('/') > 0) {
                parent.resize(parent.rfind('/'));
                SInt32 ignored = 0;
                pv::files::PathToDirID(parent, ignored);
            }
            EXPECT_EQ(pv::files::PathToDirID(path, inside), err);
            EXPECT_EQ(pv::files::PathToDirID(path, again), err);
        }
        EXPECT_EQ(inside, outside);
        EXPECT_EQ(again, outside);
    }
}

// A rename or delete through this layer forgets what it can alter of a
// run's folders: a folder that a link moved there now stands in the way of
// (its old folder gone by other means), and a path
// resolved through a chain of links one of which was moved away.
TEST(FilesTest, ARunForgetsTheFoldersAChangeAlters) {
    TempHome home;
    for (const char* d : {"p", "p/q", "other", "other/q", "z"}) ASSERT_EQ(mkdir(home.path(d).c_str(), 0700), 0);
    ASSERT_EQ(symlink(home.path("other").c_str(), home.path("lnk").c_str()), 0);
    ASSERT_EQ(mkdir(home.path("m").c_str(), 0700), 0);
    ASSERT_EQ(symlink(home.path("z").c_str(), home.path("m/K").c_str()), 0);
    ASSERT_EQ(symlink(home.path("m/K").c_str(), home.path("L").c_str()), 0);
    SInt32 q = 0, otherQ = 0, z = 0, id = 0;
    ASSERT_EQ(pv::files::PathToDirID(home.path("p/q"), q), noErr);
    ASSERT_EQ(pv::files::PathToDirID(home.path("other/q"), otherQ), noErr);
    ASSERT_EQ(pv::files::PathToDirID(home.path("z"), z), noErr);
    pv::files::CanonicalPathRun run;
    ASSERT_EQ(pv::files::PathToDirID(home.path("p/q"), id), noErr);
    EXPECT_EQ(id, q);
    ASSERT_EQ(pv::files::PathToDirID(home.path("L"), id), noErr);
    EXPECT_EQ(id, z);
    // "p" moved aside by other means, and the link put in its place.
    ASSERT_EQ(rename(home.path("p").c_str(), home.path("p-old").c_str()), 0);
    FSSpec lnk = SpecOf(home.path("lnk"));
    ASSERT_EQ(FSpRename(&lnk, Str255("p")), noErr);
    ASSERT_EQ(pv::files::PathToDirID(home.path("p/q"), id), noErr);
    EXPECT_EQ(id, otherQ);
    // The middle link of a chain moved away: the chain leads nowhere.
    FSSpec k = SpecOf(home.path("m/K"));
    ASSERT_EQ(FSpRename(&k, Str255("K2")), noErr);
    EXPECT_EQ(pv::files::PathToDirID(home.path("L"), id), dirNFErr);
}
