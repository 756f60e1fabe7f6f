// The duplicate search: candidates of a folder tree, identical contents
// judged against fdupes, 64-bit sizes read as streams, and the grouping of
// similar images by their fingerprints.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "browser/DuplicateSearch.h"
#include "prefs/SettingsRecords.h"
#include "support/process.h"
#include "support/settings_state.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Gruppen = std::set<std::set<std::string>>;

void Schreiben(const fs::path& p, const std::string& inhalt) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << inhalt;
}

Gruppen UnsereGruppen(const Duplikatliste& liste, SInt32 n) {
    Gruppen g;
    for (SInt32 j = 1; j <= n; ++j) {
        std::set<std::string> menge;
        for (std::size_t i : ::pv::browser::duplicates::Gruppenmitglieder(liste, j)) menge.insert(liste[i].Pfad);
        g.insert(menge);
    }
    return g;
}

Gruppen FdupesGruppen(const std::string& ordner) {
    pvtest::ProcessOptions o;
    o.out = pvtest::Stream::Capture();
    o.err = pvtest::Stream::Null();
    const pvtest::ProcessResult r = pvtest::RunProcess({"/usr/bin/fdupes", "-r", ordner}, o);
    EXPECT_TRUE(r.Ok());
    Gruppen g;
    std::set<std::string> menge;
    std::istringstream zeilen(r.out);
    std::string zeile;
    while (std::getline(zeilen, zeile)) {
        if (zeile.empty()) {
            if (!menge.empty()) g.insert(menge);
            menge.clear();
        } else {
            menge.insert(zeile);
        }
    }
    if (!menge.empty()) g.insert(menge);
    return g;
}

SInt32 Suchen(const std::string& ordner, Duplikatliste& liste) {
    // No ignore lists: every file counts, as for fdupes.
    for (SInt16 slot : {27, 59, 62}) G_prefstrptr->str[slot].clear();
    Duplikatbeobachter still;
    EXPECT_TRUE(Kandidatensammeln(ordner, liste, still));
    bool abgebrochen = true;
    const SInt32 n = ::pv::browser::duplicates::Identischesuchen(liste, still, abgebrochen);
    EXPECT_FALSE(abgebrochen);
    return n;
}

// Every settings record comes back after each test: what the readers and
// dialogs store (the recent files, the dialogs' places) stays out of the
// suites that run later.
class DuplicateSearch : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;
};

TEST_F(DuplicateSearch, IdenticalGroupsEqualFdupes) {
    if (access("/usr/bin/fdupes", X_OK) != 0) GTEST_SKIP() << "fdupes is not installed";
    pvtest::TempDir t("pv-dups");
    const std::string big(300000, 'x');
    std::string bigOther = big;
    bigOther[299999] = 'y';
    std::string bigHead = big;
    bigHead[10] = 'z';
    // A triple in three folders, a pair with the same head as a third file
    // that differs at its end, a file of the same size with another head,
    // small same-sized files of other contents, names with blanks and
    // quotes, and single files.
    Schreiben(t / "a/one.jpg", big);
    Schreiben(t / "b/deep/two copy.jpg", big);
    Schreiben(t / "c/three \"q\" & 'x'.jpg", big);
    Schreiben(t / "a/other.jpg", bigOther);
    Schreiben(t / "b/head.jpg", bigHead);
    Schreiben(t / "a/s1.txt", "hello");
    Schreiben(t / "b/s2.txt", "hello");
    Schreiben(t / "c/s3.txt", "jello");
    Schreiben(t / "c/s4.txt", "hellp");
    Schreiben(t / "d/u.bin", "unique contents");
    Schreiben(t / "d/e/f/g/p1", std::string(5000, '\1'));
    Schreiben(t / "d/p2", std::string(5000, '\1'));
    Schreiben(t / "d/p3", std::string(5000, '\2'));
    Schreiben(t / "d/p4", std::string(5000, '\2'));
    Duplikatliste liste;
    const SInt32 n = Suchen(t.String(), liste);
    const Gruppen unsere = UnsereGruppen(liste, n);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(unsere, FdupesGruppen(t.String()));
}

TEST_F(DuplicateSearch, EmptyHiddenLinkedAndSpecialFilesAreNoCandidates) {
    pvtest::TempDir t("pv-dups");
    Schreiben(t / "e1", "");
    Schreiben(t / "e2", "");
    Schreiben(t / ".hidden1", "same");
    Schreiben(t / "shown", "same");
    fs::create_symlink(t / "shown", t / "link to shown");
    fs::create_directory_symlink(t.Path(), t / "loop");  // a folder that contains itself
    ASSERT_EQ(mkfifo((t / "fifo").c_str(), 0600), 0);    // would block a reader
    Duplikatliste liste;
    EXPECT_EQ(Suchen(t.String(), liste), 0);
    Duplikatliste alle;
    Duplikatbeobachter still;
    ASSERT_TRUE(Kandidatensammeln(t.String(), alle, still));
    ASSERT_EQ(alle.size(), 1u);
    EXPECT_EQ(fs::path(alle[0].Pfad).filename(), "shown");
}

// Two sparse files of 5 GiB that differ only past 4 GiB: a search that kept
// 32 bits of the size, or read files whole, would call them equal or fail.
TEST_F(DuplicateSearch, SparseFilesDifferingPastFourGibAreNotGrouped) {
    pvtest::TempDir t("pv-dups");
    const off_t groesse = off_t(5) << 30;
    for (const char* name : {"big1.raw", "big2.raw"}) {
        const int fd = ::open((t / name).c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, groesse), 0);
        if (std::string(name) == "big2.raw") {
            const char b = 1;
            ASSERT_EQ(::pwrite(fd, &b, 1, (off_t(4) << 30) + 4096), 1);
        }
        ::close(fd);
    }
    Duplikatliste liste;
    EXPECT_EQ(Suchen(t.String(), liste), 0);
    ASSERT_EQ(liste.size(), 2u);  // both kept as same-sized candidates
    EXPECT_EQ(liste[0].Groesse, UInt64(groesse));
    EXPECT_EQ(liste[0].Gruppe, -1);
    EXPECT_EQ(liste[1].Gruppe, -1);
}

TEST_F(DuplicateSearch, CancelStopsWithoutGroups) {
    pvtest::TempDir t("pv-dups");
    Schreiben(t / "x1", "abc");
    Schreiben(t / "x2", "abc");
    struct Abbruch : Duplikatbeobachter {
        bool Abgebrochen() override { return true; }
    } abbruch;
    Duplikatliste liste;
    EXPECT_FALSE(Kandidatensammeln(t.String(), liste, abbruch));
}

Duplikateintrag MitFingerabdruck(std::vector<UInt8> f) {
    Duplikateintrag e;
    e.Inhalt = std::move(f);
    return e;
}

TEST_F(DuplicateSearch, HistogramToleranceAndGroupMoves) {
    using namespace ::pv::browser::duplicates;
    // All black and all white pictures: their histograms differ by 510.
    std::vector<UInt8> schwarz(std::size_t(kFingerseite) * kFingerseite * 4, 0), weiss(schwarz.size(), 255);
    const std::vector<UInt8> hs = Histogrammaus32bit(schwarz.data(), kFingerseite * 4);
    const std::vector<UInt8> hw = Histogrammaus32bit(weiss.data(), kFingerseite * 4);
    EXPECT_EQ(hs[0], 255);
    EXPECT_EQ(hw[511], 255);
    EXPECT_DOUBLE_EQ(Histogrammabstand(hs, hw), 10.2);
    Duplikatbeobachter still;
    bool abgebrochen = false;
    for (const auto& [toleranz, gruppen] : std::vector<std::pair<double, SInt32>>{{10, 0}, {11, 1}}) {
        Duplikatliste l{MitFingerabdruck(hs), MitFingerabdruck(hw)};
        EXPECT_EQ(Aehnlichegruppieren(l, false, toleranz, still, abgebrochen), gruppen) << toleranz;
    }
    // Differences of 50 and 51 at tolerance 1.
    std::vector<UInt8> a(kHistogrammbins, 0), b50 = a, b51 = a;
    b50[3] = 50;
    b51[3] = 51;
    Duplikatliste l{MitFingerabdruck(a), MitFingerabdruck(b50), MitFingerabdruck(b51)};
    EXPECT_EQ(Aehnlichegruppieren(l, false, 1, still, abgebrochen), 2);
    // a and b50 form group 1; b50 then pairs with b51 (distance 0.02) and
    // moves into group 2, leaving group 1 with one member.
    EXPECT_EQ(Gruppenmitglieder(l, 1).size(), 1u);
    EXPECT_EQ(Gruppenmitglieder(l, 2).size(), 2u);
    // Grey thumbnails: 24,000 in total is distance 1.
    std::vector<UInt8> t1(kThumbnailbytes, 0), t2 = t1;
    std::fill(t2.begin(), t2.begin() + 240, 100);
    EXPECT_DOUBLE_EQ(Thumbnailabstand(t1, t2), 1.0);
}

}  // namespace

namespace {
// Two nearly equal pictures and a different one, opened through the
// readers: only the first two are grouped.
TEST_F(DuplicateSearch, SimilarImagesFromRealFiles) {
    if (access("/usr/bin/convert", X_OK) != 0) GTEST_SKIP();
    pvtest::TempDir t("pv-dups");
    pvtest::ProcessOptions q;
    q.out = pvtest::Stream::Null();
    q.err = pvtest::Stream::Null();
    for (const auto& [name, farbe] : std::vector<std::pair<std::string, std::string>>{
             {"a.png", "gradient:red-blue"}, {"b.png", "gradient:red-blue"}, {"c.png", "gradient:green-yellow"}})
        ASSERT_TRUE(pvtest::RunProcess({"/usr/bin/convert", "-size", "120x80", farbe, (t / name).string()}, q).Ok());
    // b differs from a in a few pixels.
    ASSERT_TRUE(pvtest::RunProcess({"/usr/bin/convert", (t / "b.png").string(), "-fill", "white", "-draw",
                                    "rectangle 0,0 3,3", (t / "b.png").string()},
                                   q)
                    .Ok());
    for (bool thumbnails : {false, true}) {
        Duplikatliste liste;
        Duplikatbeobachter still;
        ASSERT_TRUE(Kandidatensammeln(t.String(), liste, still));
        bool abgebrochen = false, mangel = false;
        EXPECT_EQ(::pv::browser::duplicates::Aehnlichesuchen(liste, thumbnails, false, 1, still, abgebrochen, mangel), 1);
        ASSERT_EQ(liste.size(), 3u);
        const auto g = ::pv::browser::duplicates::Gruppenmitglieder(liste, 1);
        ASSERT_EQ(g.size(), 2u);
        EXPECT_EQ(fs::path(liste[g[0]].Pfad).filename(), "a.png");
        EXPECT_EQ(fs::path(liste[g[1]].Pfad).filename(), "b.png");
    }
}
}  // namespace
