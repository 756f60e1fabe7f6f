// Searches by our own walk, Finder comments from the sidecar or the
// desktop's comment attribute, the movie type list and the crash-log query.
#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bridges/PrvFinderComments.h"
#include "bridges/PrvSpotlight.h"
#include "foundation/file_sandbox.h"
#include "platform/memory/MacMemory.h"

namespace {

// Runs file searches, Finder comments, the movie type list and the crash-log lookup against the
// real bridge functions. The fixture writes small files below work/ in a sandbox, and its search
// helper takes one query through create, scope, run and release, then hands back the paths. The
// search tests compare those paths in order, so both file names and expected lists depend on the
// sort order of the walk. The startup test needs no files and works on raw handles and byte
// arrays.
class Search : public ::testing::Test {
protected:
    std::string P(const std::string& rel) const { return box_.Path("work/" + rel); }
    void Make(const std::string& rel) { pvtest::FileSandbox::Write(P(rel), "x"); }
    // The text has to parse: a null query is recorded as a failure here, but the run still goes on
    // with it. Count and paths start with values no search returns, so a run that appended to the
    // list, or left the count alone, would show up. Release takes the pointer by reference and
    // must null it.
    std::vector<std::string> Run(const std::string& text, SInt32 maximum, const std::vector<std::string>& scope) {
        PrvSpotlightQuery* q = nullptr;
        PrvCreateSpotlightQuery(text.c_str(), q, false);
        EXPECT_NE(q, nullptr) << text;
        PrvSetSpotlightQueryScope(q, scope);
        SInt32 count = -1;
        std::vector<std::string> paths{"stale"};
        PrvRunSpotlightQuery(q, count, maximum, paths, false);
        EXPECT_EQ(count, SInt32(paths.size()));
        PrvReleaseSpotlightQuery(q);
        EXPECT_EQ(q, nullptr);
        return paths;
    }
    pvtest::FileSandbox box_;
};

TEST_F(Search, FiveHundredHitsWithAMaximumOfOneHundredGiveTheFirstHundredInOrder) {
    for (int i = 0; i < 500; ++i) {
        // Zero padding makes name order equal to number order, so the first hundred hits are
        // shot-000 to shot-099.
        char name[32];
        std::snprintf(name, sizeof name, "hits/shot-%03d.jpg", i);
        Make(name);
    }
    // Sorts before every shot file, so a false hit on it would take place 0 and shift the whole
    // list.
    Make("hits/other.png");
    const std::vector<std::string> found = Run("kMDItemDisplayName == \"shot-*\"cd", 100, {P("hits")});
    ASSERT_EQ(found.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "hits/shot-%03d.jpg", i);
        EXPECT_EQ(found[std::size_t(i)], P(name));
    }
    // With logging every hit is counted, and the stored paths are listed.
    PrvSpotlightQuery* q = nullptr;
    // A bare word matches inside names: "shot-4" hits shot-400 to shot-499, which is 100 files,
    // while shot-040 does not contain it. With a maximum of 3 the last stored path is shot-402.
    PrvCreateSpotlightQuery("shot-4", q, true);
    PrvSetSpotlightQueryScope(q, {P("hits")});
    SInt32 count = 0;
    std::vector<std::string> paths;
    testing::internal::CaptureStderr();
    PrvRunSpotlightQuery(q, count, 3, paths, true);
    const std::string out = testing::internal::GetCapturedStderr();
    PrvReleaseSpotlightQuery(q);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(out.rfind("Found: 100\n", 0), 0u) << out;
    EXPECT_NE(out.find(P("hits/shot-402.jpg") + "\n"), std::string::npos);
}

TEST_F(Search, NamesAndCommentsFromSidecarOrAttribute) {
    Make("a/Harbour.jpg");
    Make("a/sub/boat.jpg");
    Make("a/sub/net.jpg");
    // Its name contains the search word, yet no expected list below names it: the walk leaves out
    // dot files.
    Make("a/.hidden-harbour.jpg");
    ASSERT_EQ(PrvSetFinderComment(P("a/sub/boat.jpg").c_str(), "Fish & chips", 12), noErr);
    const std::string xdg = "Harbour at night";
    // Setting a user attribute can fail, depending on the file system, so the expected lists below
    // follow the result instead of requiring it.
    const bool attribute =
        setxattr(P("a/sub/net.jpg").c_str(), "user.xdg.comment", xdg.data(), xdg.size(), 0) == 0;

    // A plain word: names and comments, without regard to case.
    std::vector<std::string> expected{P("a/Harbour.jpg")};
    if (attribute) expected.push_back(P("a/sub/net.jpg"));
    EXPECT_EQ(Run("harbour", 10, {P("a")}), expected);
    EXPECT_EQ(Run("kMDItemFinderComment == \"*chips*\"", 10, {P("a")}),
              std::vector<std::string>{P("a/sub/boat.jpg")});
    EXPECT_EQ(Run("kMDItemFSName == \"*.jpg\" && kMDItemFinderComment == \"\"", 10, {P("a")}),
              std::vector<std::string>(attribute ? std::vector<std::string>{P("a/Harbour.jpg")}
                                                 : std::vector<std::string>{P("a/Harbour.jpg"), P("a/sub/net.jpg")}));
    // Case counts without the c flag; a folder is found and walked.
    EXPECT_TRUE(Run("kMDItemDisplayName == \"harbour.jpg\"", 10, {P("a")}).empty());
    EXPECT_EQ(Run("kMDItemDisplayName == \"su?\"", 10, {P("a")}), std::vector<std::string>{P("a/sub")});

    // Texts that make no query, and a nil query.
    PrvSpotlightQuery* q = reinterpret_cast<PrvSpotlightQuery*>(1);
    testing::internal::CaptureStderr();
    PrvCreateSpotlightQuery(nullptr, q, true);
    EXPECT_EQ(q, nullptr);
    PrvCreateSpotlightQuery("kMDItemDisplayName == \"x", q, true);
    EXPECT_EQ(q, nullptr);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Query failed: search ref empty\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Query failed: kMDItemDisplayName == \"x\n"), std::string::npos) << out;
    SInt32 count = 7;
    std::vector<std::string> paths{"x"};
    PrvRunSpotlightQuery(nullptr, count, 10, paths, false);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(paths.empty());

    // The comment itself: cut before a character that would not fit; none
    // leaves the buffer alone.
    char buffer[16];
    // The fill shows that a file without a comment gets noErr and length 0, with not even a
    // terminator written.
    std::memset(buffer, '#', sizeof buffer);
    SInt32 length = -1;
    EXPECT_EQ(PrvGetSpotlightComment(P("a/Harbour.jpg").c_str(), buffer, length, sizeof buffer), noErr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(buffer[0], '#');
    ASSERT_EQ(PrvSetFinderComment(P("a/Harbour.jpg").c_str(), "Quai \xC3\xA9t\xC3\xA9", 11), noErr);
    // The maximum counts bytes, and the accented letter takes two. Five plain characters and that
    // letter fill 7 exactly; with 6 only half of it would fit, so 5 bytes come back. No room is
    // kept for a terminator, which is why the text is built from the length.
    EXPECT_EQ(PrvGetSpotlightComment(P("a/Harbour.jpg").c_str(), buffer, length, 7), noErr);
    EXPECT_EQ(std::string(buffer, std::size_t(length)), "Quai \xC3\xA9");
    EXPECT_EQ(PrvGetSpotlightComment(P("a/Harbour.jpg").c_str(), buffer, length, 6), noErr);
    EXPECT_EQ(std::string(buffer, std::size_t(length)), "Quai ");
    if (attribute) {
        EXPECT_EQ(PrvGetSpotlightComment(P("a/sub/net.jpg").c_str(), buffer, length, sizeof buffer), noErr);
        EXPECT_EQ(std::string(buffer, std::size_t(length)), xdg);
    }
    EXPECT_EQ(PrvGetSpotlightComment(P("a/missing.jpg").c_str(), buffer, length, sizeof buffer), fnfErr);
    EXPECT_EQ(length, 0);
}

TEST(StartupQueries, MovieTypesAndCrashLogs) {
    SInt32 extensions = 0, types = 0;
    Handle ext = nullptr, typ = nullptr;
    ASSERT_EQ(PrvGetMovieFileTypes(extensions, ext, types, typ), noErr);
    ASSERT_NE(ext, nullptr);
    ASSERT_NE(typ, nullptr);
    EXPECT_GT(extensions, 5);
    EXPECT_LE(extensions, 199);
    EXPECT_LE(types, 199);
    // An entry is six bytes: a length byte, then characters padded with zeros.
    auto entry = [](Handle h, SInt32 i) { return std::string(*h + 6 * i, 6); };
    bool mov = false;
    for (SInt32 i = 0; i < extensions; ++i) {
        const std::string e = entry(ext, i);
        EXPECT_NE(e, std::string("\3gif\0\0\0", 6));
        EXPECT_NE(e, std::string("\3pdf\0\0\0", 6));
        mov |= e == std::string("\3mov\0\0\0", 6);
    }
    EXPECT_TRUE(mov);
    EXPECT_EQ(entry(typ, 0), std::string("\4MooV\0", 6));
    DisposeHandle(ext);
    DisposeHandle(typ);

    // The entry rules, and the limit of 199 entries a list.
    std::vector<UInt8> e(6 * 200, 0xEE), t(6 * 200, 0xEE);
    SInt32 ne = 0, nt = 0;
    EXPECT_TRUE(PrvAddMovieFileType("jpeg", ne, e.data(), nt, t.data()));
    EXPECT_TRUE(PrvAddMovieFileType("jp", ne, e.data(), nt, t.data()));
    EXPECT_TRUE(PrvAddMovieFileType("mpeg4video", ne, e.data(), nt, t.data()));
    // The leading tab sends the entry to the type list and is not stored.
    EXPECT_TRUE(PrvAddMovieFileType("\tdvc!", ne, e.data(), nt, t.data()));
    EXPECT_FALSE(PrvAddMovieFileType("gif", ne, e.data(), nt, t.data()));
    EXPECT_FALSE(PrvAddMovieFileType("pdf", ne, e.data(), nt, t.data()));
    // The refusal of gif and pdf is by exact case, so capitals pass.
    EXPECT_TRUE(PrvAddMovieFileType("GIF", ne, e.data(), nt, t.data()));
    // The length byte keeps the full length even when the characters are cut: octal 12 is the 10
    // of "mpeg4video", followed by just "mpeg".
    EXPECT_EQ(std::string(reinterpret_cast<char*>(e.data()), 18), std::string("\4jpeg\0\2jp\0\0\0\12mpeg\0", 18));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(t.data()), 6), std::string("\4dvc!\0", 6));
    // Repeats are accepted, so the four entries already there and 195 more reach 199, where the
    // refusal ends the loop.
    while (PrvAddMovieFileType("avi", ne, e.data(), nt, t.data())) {}
    EXPECT_EQ(ne, 199);
    EXPECT_EQ(e[6 * 199], 0xEE);

    // No crash logs are collected: both texts empty, whatever their size.
    char date[4] = "abc", path[1] = {'x'};
    EXPECT_EQ(PrvFindCrashLog(date, sizeof date, path, sizeof path), fnfErr);
    EXPECT_EQ(date[0], 0);
    EXPECT_EQ(path[0], 0);
    EXPECT_EQ(PrvFindCrashLog(nullptr, 0, nullptr, 0), fnfErr);
}

}  // namespace
