// Reading the items of a folder under a folder scan: every call gives what it
// gives without one, and what this thread changes meanwhile is seen.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/Files.h"
#include "platform/files_test_util.h"

namespace {

using pvtest::TempHome;
using pvtest::WriteBytes;

// What the file layer reports of an item, as one comparable text.
std::string Report(const std::string& path) {
    // The text grows in stages: status, reference, catalog, spec, Finder info. Error codes go into
    // it too, so two reports also compare equal only where the calls fail in the same way.
    std::string out;
    // snprintf cuts a longer text at 159 characters instead of writing past the end.
    char buf[160];
    struct stat st {};
    if (pv::files::StatNoFollow(path, st) == 0) {
        // Inode and device show which item answered, and the nanoseconds catch a date that was
        // rounded on the way.
        std::snprintf(buf, sizeof buf, "stat ino=%llu mode=%o size=%lld mtime=%lld.%ld dev=%llu; ",
                      (unsigned long long)st.st_ino, unsigned(st.st_mode), (long long)st.st_size,
                      (long long)st.st_mtim.tv_sec, st.st_mtim.tv_nsec, (unsigned long long)st.st_dev);
        out += buf;
    } else {
        out += "no stat; ";
    }
    FSRef ref;
    const OSErr refErr = pv::files::PathToRef(path, ref);
    out += "ref " + std::to_string(refErr) + "; ";
    // The calls below need a valid reference, so the report ends here with the error code as its
    // last part.
    if (refErr != noErr) return out;
    // Zeroed first, because err is printed and not checked: after a failed call the fields still
    // give the same text each time.
    FSCatalogInfo cat{};
    FSSpec spec{};
    HFSUniStr255 name{};
    const OSErr err = FSGetCatalogInfo(&ref, kFSCatInfoGettableInfo, &cat, &name, &spec, nullptr);
    std::snprintf(buf, sizeof buf, "cat %d flags=%u size=%llu rsrc=%llu created=%u.%u mod=%u.%u perm=%o; ", err,
                  unsigned(cat.nodeFlags), (unsigned long long)cat.dataLogicalSize,
                  (unsigned long long)cat.rsrcLogicalSize, unsigned(cat.createDate.lowSeconds),
                  unsigned(cat.createDate.fraction), unsigned(cat.contentModDate.lowSeconds),
                  unsigned(cat.contentModDate.fraction), unsigned(cat.permissions[2]));
    out += buf;
    // Each byte is promoted to int, so it is written as a decimal number and not as a character.
    for (UInt8 b : cat.finderInfo) out += std::to_string(b) + ",";
    out += " spec " + std::to_string(spec.parID) + ":" + std::string(spec.name.view()) + "; ";
    FSSpec made{};
    out += "made " + std::to_string(FSMakeFSSpec(spec.vRefNum, spec.parID, Str255(spec.name), &made)) + " " +
           std::to_string(made.parID) + ":" + std::string(made.name.view()) + "; ";
    FSSpec own{};
    FInfo fi{};
    // The finfo part appears only if both calls succeed. A report without it is valid and differs
    // from one that has it.
    if (pv::files::PathToSpec(path, own) == noErr && FSpGetFInfo(&own, &fi) == noErr) {
        std::snprintf(buf, sizeof buf, "finfo %08X %08X %04X", unsigned(fi.fdType), unsigned(fi.fdCreator),
                      unsigned(fi.fdFlags));
        out += buf;
    }
    return out;
}

TEST(FolderScan, ItemsReportTheSameAsWithoutAScan) {
    TempHome home;
    WriteBytes(home.path("plain.jpg"), std::string(300, 'p'));
    WriteBytes(home.path("typed.dat"), std::string(20, 't'));
    WriteBytes(home.path("locked.png"), std::string(10, 'l'));
    chmod(home.path("locked.png").c_str(), 0444);
    mkdir(home.path("sub").c_str(), 0755);
    // The target is relative, so it is resolved from the link's own folder and leads to the
    // plain.jpg beside it.
    ASSERT_EQ(symlink("plain.jpg", home.path("link.jpg").c_str()), 0);
    ASSERT_EQ(symlink("missing.jpg", home.path("dangling.jpg").c_str()), 0);
    // A sidecar with Finder information (type, creator, a label).
    FSSpec typed{};
    ASSERT_EQ(pv::files::PathToSpec(home.path("typed.dat"), typed), noErr);
    FInfo info{};
    info.fdType = 0x54455854;     // 'TEXT'
    info.fdCreator = 0x74747874;  // 'ttxt'
    info.fdFlags = 0x000C;        // a colour label
    ASSERT_EQ(FSpSetFInfo(&typed, &info), noErr);
    // Without a sidecar on disk, the later check that the listing leaves it out would prove
    // nothing.
    ASSERT_TRUE(pvtest::Exists(pv::files::SidecarPath(home.path("typed.dat"))));

    // Kept in byte order, since the listing is compared with it element by element. Later lines
    // also rely on positions: plain.jpg is at index 3 and typed.dat is last.
    const std::vector<std::string> names = {"dangling.jpg", "link.jpg", "locked.png", "plain.jpg", "sub", "typed.dat"};
    std::vector<std::string> without;
    // The baseline has to be taken after all items are set up and before the first scan exists; a
    // later change to an item would make its stored report out of date.
    for (const std::string& n : names) without.push_back(Report(home.path(n)));
    // The folder named through a link to it: the same items.
    ASSERT_EQ(symlink(home.work().c_str(), (home.root() + "/through-link").c_str()), 0);
    for (const std::string& given : {home.work(), home.root() + "/through-link"}) {
        SCOPED_TRACE(given);
        // Lives for one pass of the loop, so the scan of the real folder has ended before the one
        // through the link begins. In the second pass the items are still asked for by their
        // home.path names, not by the path the scan was given.
        pv::files::FolderScan scan(given);
        ASSERT_TRUE(scan.ok());
        EXPECT_EQ(scan.names(), names);  // sorted, without the sidecar
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(Report(home.path(names[i])), without[i]) << names[i];
            // Asked a second time in a row, and through the path given.
            EXPECT_EQ(Report(home.path(names[i])), without[i]) << names[i];
        }
        // Only the text from "finfo" on is compared, which needs typed.dat to have Finder
        // information on both sides.
        EXPECT_EQ(Report(given + "/typed.dat").substr(Report(given + "/typed.dat").find("finfo")),
                  without.back().substr(without.back().find("finfo")));
    }
    // A missing folder: no scan, the calls work as ever.
    pv::files::FolderScan none(home.path("nowhere"));
    EXPECT_FALSE(none.ok());
    EXPECT_EQ(Report(home.path("plain.jpg")), without[3]);
    chmod(home.path("locked.png").c_str(), 0644);
}

TEST(FolderScan, ChangesMadeDuringTheScanAreSeen) {
    TempHome home;
    WriteBytes(home.path("a.jpg"), std::string(50, 'a'));
    WriteBytes(home.path("b.jpg"), std::string(60, 'b'));
    // Stays open to the end of the test, so all reads and writes below happen under the same scan.
    pv::files::FolderScan scan(home.work());
    ASSERT_TRUE(scan.ok());
    // Used again further down, where its volume and parent ID name the folder for c.jpg.
    FSSpec a{};
    ASSERT_EQ(pv::files::PathToSpec(home.path("a.jpg"), a), noErr);
    FInfo fi{};
    ASSERT_EQ(FSpGetFInfo(&a, &fi), noErr);
    // The mask 0x000E picks out the label bits. They have to start clear, or the 0x0004 read back
    // later could have been there before.
    EXPECT_EQ(fi.fdFlags & 0x000E, 0);
    // The listing had no sidecar of a.jpg; one written now is read.
    fi.fdFlags = UInt16(fi.fdFlags | 0x0004);
    ASSERT_EQ(FSpSetFInfo(&a, &fi), noErr);
    FInfo back{};
    ASSERT_EQ(FSpGetFInfo(&a, &back), noErr);
    EXPECT_EQ(back.fdFlags & 0x000E, 0x0004);
    // A new modification date is read, not the status read before.
    FSRef ref;
    ASSERT_EQ(pv::files::PathToRef(home.path("b.jpg"), ref), noErr);
    FSCatalogInfo cat{};
    // Asking once before the change gives the scan the chance to hold an old status, which the
    // read after the change must not return.
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoContentMod, &cat, nullptr, nullptr, nullptr), noErr);
    // A moment in January 2008, far from the time the file was written, so an old date cannot pass
    // for the new one.
    const std::time_t when = 1'200'000'000;
    cat.contentModDate = pv::files::UnixToUTCDateTime(when);
    ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoContentMod, &cat), noErr);
    FSCatalogInfo after{};
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoContentMod, &after, nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(pv::files::UTCDateTimeToUnix(after.contentModDate), when);
    // The same date is checked through the plain status call as well, as it is a separate way to
    // read the item.
    struct stat st {};
    ASSERT_EQ(pv::files::StatNoFollow(home.path("b.jpg"), st), 0);
    EXPECT_EQ(st.st_mtime, when);
    // An item missing when asked and made then is found.
    EXPECT_NE(pv::files::StatNoFollow(home.path("c.jpg"), st), 0);
    FSSpec c{};
    // Both ways of asking miss first, so the test would fail if a "not found" answer were kept
    // after the file is made.
    EXPECT_EQ(FSMakeFSSpec(a.vRefNum, a.parID, Str255("c.jpg"), &c), fnfErr);
    WriteBytes(home.path("c.jpg"), std::string(7, 'c'));
    EXPECT_EQ(FSMakeFSSpec(a.vRefNum, a.parID, Str255("c.jpg"), &c), noErr);
    ASSERT_EQ(pv::files::StatNoFollow(home.path("c.jpg"), st), 0);
    EXPECT_EQ(st.st_size, 7);
}

// A folder large enough for its statuses to be read ahead when the scan
// begins (on several threads): every item reports what it reports without a
// scan, asked in order, against the order and again.
TEST(FolderScan, ReadAheadReportsTheSameAsWithoutAScan) {
    TempHome home;
    std::vector<std::string> names;
    // Sizes run from 0 to 299 bytes, so no two of these files share one and a status handed to the
    // wrong item shows up. f000.jpg is the empty file.
    for (int i = 0; i < 300; ++i) {
        char name[16];
        // Three padded digits make text order equal number order; "f299.jpg" with its end mark
        // takes 9 of the 16 bytes.
        std::snprintf(name, sizeof name, "f%03d.jpg", i);
        names.push_back(name);
        WriteBytes(home.path(name), std::string(std::size_t(i), 'x'));
    }
    mkdir(home.path("sub").c_str(), 0755);
    ASSERT_EQ(symlink("f001.jpg", home.path("link.jpg").c_str()), 0);
    ASSERT_EQ(symlink("missing.jpg", home.path("dangling.jpg").c_str()), 0);
    chmod(home.path("f002.jpg").c_str(), 0444);
    FSSpec typed{};
    ASSERT_EQ(pv::files::PathToSpec(home.path("f003.jpg"), typed), noErr);
    FInfo info{};
    info.fdType = 0x54455854;  // 'TEXT'
    info.fdFlags = 0x000C;
    ASSERT_EQ(FSpSetFInfo(&typed, &info), noErr);
    for (const char* n : {"dangling.jpg", "link.jpg", "sub"}) names.push_back(n);
    // The listing is compared in sorted order: dangling.jpg moves to index 0, f000.jpg to 1, and
    // link.jpg and sub end up at 301 and 302.
    std::sort(names.begin(), names.end());
    std::vector<std::string> without;
    for (const std::string& n : names) without.push_back(Report(home.path(n)));
    // In order; then a scan asked from the middle, backwards, each twice.
    {
        pv::files::FolderScan scan(home.work(), true);
        ASSERT_EQ(scan.names(), names);
        for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(Report(home.path(names[i])), without[i]) << names[i];
        // The test comes before the decrement, so the body sees 302 down to 0 and the unsigned
        // index is never used after it wraps.
        for (std::size_t i = names.size(); i-- > 0;) EXPECT_EQ(Report(home.path(names[i])), without[i]) << names[i];
    }
    {
        // A new scan, so the jumping order below starts with no item asked for yet.
        pv::files::FolderScan scan(home.work(), true);
        for (std::size_t k = 0; k < names.size(); ++k) {
            // There are 303 names and 7 shares no factor with 303, so each index comes up exactly
            // once: 150, 157, and so on to 297 at k = 21, then 304 % 303 = 1.
            const std::size_t i = (k * 7 + 150) % names.size();
            EXPECT_EQ(Report(home.path(names[i])), without[i]) << names[i];
            EXPECT_EQ(Report(home.path(names[i])), without[i]) << names[i];
        }
    }
    chmod(home.path("f002.jpg").c_str(), 0644);
}

// What this thread changes through the file layer after the statuses were
// read ahead is seen, whichever way it changes an item.
TEST(FolderScan, ReadAheadSeesChangesMadeThroughTheLayer) {
    TempHome home;
    for (int i = 0; i < 300; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%03d.jpg", i);
        // Each file starts at 10 bytes; the sizes expected in the rows below count from that.
        WriteBytes(home.path(name), std::string(10, 'x'));
    }
    const std::time_t when = 1'200'000'000;
    // One way of changing an item and the check that goes with it. An ASSERT that fails inside
    // either function leaves only that function, so the loop goes on to the next step.
    struct Row {
        const char* what;
        const char* item;
        std::function<void(const std::string&)> change;
        std::function<void(const std::string&)> check;
    };
    // Gives -1 when the status call fails, which lets a row tell a missing item from an empty one.
    const auto size = [](const std::string& p) {
        struct stat st {};
        return pv::files::StatNoFollow(p, st) == 0 ? long(st.st_size) : -1L;
    };
    const Row rows[] = {
        {"modification date", "f010.jpg",
         [&](const std::string& p) {
             FSRef ref;
             ASSERT_EQ(pv::files::PathToRef(p, ref), noErr);
             FSCatalogInfo cat{};
             cat.contentModDate = pv::files::UnixToUTCDateTime(when);
             ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoContentMod, &cat), noErr);
         },
         [&](const std::string& p) {
             struct stat st {};
             ASSERT_EQ(pv::files::StatNoFollow(p, st), 0);
             EXPECT_EQ(st.st_mtime, when);
         }},
        {"written through a fork", "f020.jpg",
         [&](const std::string& p) {
             const FSSpec spec = pvtest::SpecOf(p);
             SInt16 ref = 0;
             ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
             SInt32 count = 25;
             // Moves to the end of the file so that the 25 bytes are added: 10 + 25 = 35. Written
             // from the start they would cover the old 10 and leave 25.
             ASSERT_EQ(SetFPos(ref, fsFromLEOF, 0), noErr);
             ASSERT_EQ(FSWrite(ref, &count, std::string(25, 'y').data()), noErr);
             ASSERT_EQ(FSClose(ref), noErr);
         },
         [&](const std::string& p) { EXPECT_EQ(size(p), 35); }},
        {"deleted", "f030.jpg",
         [&](const std::string& p) {
             const FSSpec spec = pvtest::SpecOf(p);
             ASSERT_EQ(FSpDelete(&spec), noErr);
         },
         [&](const std::string& p) { EXPECT_EQ(size(p), -1); }},
        {"renamed", "f040.jpg",
         [&](const std::string& p) {
             const FSSpec spec = pvtest::SpecOf(p);
             ASSERT_EQ(FSpRename(&spec, Str255("f040.png")), noErr);
         },
         [&](const std::string& p) {
             // A rename has two sides: the old name has to be gone and the new one found with its
             // 10 bytes, though it was not there when the scan began.
             EXPECT_EQ(size(p), -1);
             // Cuts the last three letters, so f040.jpg becomes f040.png.
             EXPECT_EQ(size(p.substr(0, p.size() - 3) + "png"), 10);
         }},
        {"replaced whole", "f050.jpg",
         [&](const std::string& p) { ASSERT_EQ(pv::files::WriteFileAtomically(p, "abc", 3, 0644), noErr); },
         [&](const std::string& p) { EXPECT_EQ(size(p), 3); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row gets its own scan, begun before its change. Earlier changes stay on disk, which
        // does no harm because each row works on a different item.
        pv::files::FolderScan scan(home.work(), true);
        ASSERT_TRUE(scan.ok());
        r.change(home.path(r.item));
        r.check(home.path(r.item));
    }
}

}  // namespace
