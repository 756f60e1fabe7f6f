// The quick search: the query built from the search text (terms, quoted
// phrases, escaping) and our own walk that answers it from names, comments
// and IPTC texts.
#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/process.h"
#include "../support/temp_dir.h"
#include "browser/SpotlightSearch.h"

namespace {

namespace fs = std::filesystem;
using namespace ::pv::browser::quicksearch;

// Runs the splitter and the query builder in one go. The expectations compare the whole string, so
// they also fix the order of the two alternatives and the spacing between the terms.
std::string Query(const std::u16string& text) { return Abfrage(Begriffe(text)); }

TEST(QuickSearchQuery, TermsPhrasesAndEscaping) {
    EXPECT_EQ(Query(u"beach sunset"),
              "(* = \"beach\"wcd || kMDItemTextContent = \"beach\"wcd) && "
              "(* = \"sunset\"wcd || kMDItemTextContent = \"sunset\"wcd)");
    EXPECT_EQ(Query(u"\"red car\""), "(* = \"red car\"wcd || kMDItemTextContent = \"red car\"wcd)");
    EXPECT_EQ(Begriffe(u"a \"b c"), (std::vector<std::u16string>{u"a", u"b c"}));  // an open quote runs to the end
    EXPECT_EQ(Query(u"   "), "");                                                  // no term: no query
    // A quotation mark with nothing after it is kept as a term of its own and escaped in the
    // pattern, so it does not count as an empty phrase.
    EXPECT_EQ(Query(u"\""), "(* = \"\\\"\"wcd || kMDItemTextContent = \"\\\"\"wcd)");
    // Likewise a pair of marks with nothing between them stays a term of two marks.
    EXPECT_EQ(Query(u"\"\""), "(* = \"\\\"\\\"\"wcd || kMDItemTextContent = \"\\\"\\\"\"wcd)");
    // Quotation marks and backslashes inside a term cannot end its pattern.
    EXPECT_EQ(Query(u"a\\\"b"), "(* = \"a\\\\\\\"b\"wcd || kMDItemTextContent = \"a\\\\\\\"b\"wcd)");
    // The accented letters reach the query unchanged; ignoring case and marks is left to the
    // modifiers behind the pattern.
    EXPECT_EQ(Query(u"Été"), "(* = \"Été\"wcd || kMDItemTextContent = \"Été\"wcd)");
}

TEST(QuickSearchQuery, TermsMatchAsWordsIgnoringCaseAndMarks) {
    // The texts and terms given here are already in capitals without marks. The terms need not
    // share a text: PLAGE is found in the second, after the hyphen, and SUM at the start of the
    // first.
    const std::vector<std::string> texte{"SUMMER AT THE BEACH", "ETE-PLAGE.JPG"};
    EXPECT_TRUE(Begriffepassen({"BEACH"}, texte));
    EXPECT_TRUE(Begriffepassen({"PLAGE", "SUM"}, texte));  // words may be begun
    EXPECT_FALSE(Begriffepassen({"EACH"}, texte));         // not inside a word
    EXPECT_FALSE(Begriffepassen({"BEACH", "WINTER"}, texte));
    EXPECT_FALSE(Begriffepassen({}, texte));
}

void Put(const fs::path& p, const std::string& text = "x") {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

TEST(QuickSearchWalk, NamesCommentsAndIptcTexts) {
    pvtest::TempDir t("pv-quick");
    Put(t / "photos/Beach day.txt");
    Put(t / "photos/deep/er/beaches.txt");
    Put(t / "photos/nothing.txt");
    Put(t / ".hidden/beach.txt");
    Put(t / "notes/commented.txt");
    const std::string kommentar = "Sunset at the beach";
    // The comment is the only place where this file mentions the beach. On a file system without
    // user attributes the test ends here.
    ASSERT_EQ(setxattr((t / "notes/commented.txt").c_str(), "user.xdg.comment", kommentar.data(), kommentar.size(), 0),
              0);
    // The link leads back to the root of the walk. Following it would list the same files again,
    // but the expected list holds each one once.
    fs::create_directory_symlink(t.Path(), t / "photos/loop");
    bool iptc = access("/usr/bin/exiftool", X_OK) == 0 && access("/usr/bin/convert", X_OK) == 0;
    if (iptc) {
        pvtest::ProcessOptions q;
        q.out = pvtest::Stream::Null();
        q.err = pvtest::Stream::Null();
        const std::string bild = (t / "photos/img0001.jpg").string();
        // The keyword is written only once the picture exists. If either program fails, the
        // picture is not expected among the results, since its name does not match.
        iptc = pvtest::RunProcess({"/usr/bin/convert", "-size", "4x4", "xc:red", bild}, q).Ok() &&
               pvtest::RunProcess({"/usr/bin/exiftool", "-q", "-overwrite_original", "-Keywords=Beach", bild}, q).Ok();
    }
    std::vector<std::string> pfade;
    auto weiter = [](SInt32, SInt32) { return true; };
    ASSERT_TRUE(Suchen({t.String()}, Begriffe(u"beach"), kTrefferhoechstens, pfade, weiter));
    std::vector<std::string> namen;
    for (const std::string& p : pfade) namen.push_back(fs::path(p).filename().string());
    // The comparison includes the order: notes before photos, and the nested folder between the
    // two files of photos. The file in the hidden folder must be absent.
    std::vector<std::string> erwartet{"commented.txt", "Beach day.txt", "beaches.txt"};
    if (iptc) erwartet.push_back("img0001.jpg");
    EXPECT_EQ(namen, erwartet);
    // Every term must hold; at most the limit; Stop keeps the walk short.
    pfade.clear();
    ASSERT_TRUE(Suchen({t.String()}, Begriffe(u"beach sunset"), kTrefferhoechstens, pfade, weiter));
    EXPECT_EQ(pfade.size(), 1u);
    pfade.clear();
    ASSERT_TRUE(Suchen({t.String()}, Begriffe(u"beach"), 2, pfade, weiter));
    EXPECT_EQ(pfade.size(), 2u);
    for (int i = 0; i < 40; ++i) Put(t / "many" / ("beach" + std::to_string(i)));
    pfade.clear();
    EXPECT_FALSE(Suchen({(t / "many").string()}, Begriffe(u"beach"), kTrefferhoechstens, pfade,
                        [](SInt32, SInt32) { return false; }));
    // All 40 files match, yet only 19 are listed: the callback is not asked before the first file,
    // and the paths found before the stop stay in the list although the call returns false.
    EXPECT_EQ(pfade.size(), 19u);
}

}  // namespace
