// The groups a command-line batch spreads over processes: sources whose
// targets may meet (one stem; a counted name beside the source it could be
// made for; renumbering settings) stay in one group, in argument order;
// numbered camera files are groups of their own. Each process takes its
// equal part of the threads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/ParallelConversion.h"
#include "prefs/Parameterrec.h"

namespace {

using Groups = std::vector<std::vector<std::size_t>>;

class ParallelGroups : public testing::Test {
protected:
    void SetUp() override { saved_ = *G_origingParameterPtr; }
    void TearDown() override { *G_origingParameterPtr = saved_; }
    Parameterrec saved_{};
};

TEST_F(ParallelGroups, OnlySourcesWhoseTargetsMayMeetShareAGroup) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Batchcheckindex = 0;
    p.Batchautorename = 0;
    p.Batchchangestartindex = 0;
    struct Case {
        std::vector<std::string> names;
        Groups groups;
    };
    const Case cases[] = {
        // Numbered files of a camera or a benchmark: one each.
        {{"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG"}, {{0}, {1}, {2}}},
        {{"12mp-000.jpg", "12mp-001.jpg"}, {{0}, {1}}},
        // One stem, two formats: one target name.
        {{"a.jpg", "b.jpg", "A.tif"}, {{0, 1, 2}}},
        // "x_2" is the free name of x beside an existing "x.png", "x 1" and
        // "x-3" may be its pages: together, and the ones between them too.
        {{"x.jpg", "y.jpg", "x_2.jpg", "z.jpg"}, {{0, 1, 2}, {3}}},
        {{"x 1.tif", "x.tif", "q.jpg"}, {{0, 1}, {2}}},
        {{"x-3-1.png", "w.png", "x.png", "x-3.png"}, {{0, 1, 2, 3}}},
        // A counted name without its base in the run; a counter that is the
        // whole name.
        {{"x-3-1.png", "x.png"}, {{0}, {1}}},
        {{"-1.png", "1.png"}, {{0}, {1}}},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& n : c.names) shown += n + " ";
        EXPECT_EQ(pv::batch::SourceGroups(c.names), c.groups) << shown;
    }
}

TEST_F(ParallelGroups, RenumberingSettingsKeepCountedNamesTogether) {
    const std::vector<std::string> names = {"IMG_0001.JPG", "IMG_01.JPG", "other.jpg"};
    for (int setting = 0; setting < 3; ++setting) {
        Parameterrec& p = *G_origingParameterPtr;
        p.Batchcheckindex = setting == 0 ? 1 : 0;
        p.Batchautorename = setting == 1 ? 1 : 0;
        p.Batchchangestartindex = setting == 2 ? 1 : 0;
        EXPECT_EQ(pv::batch::SourceGroups(names), (Groups{{0, 1}, {2}})) << setting;
    }
}

// The threads of each process: a run that fills its width gives the first
// group started the part the last one gets (not one thread to the first and
// all of them to the last, which left the early ones running alone at the
// end); fewer groups than the width, or the last group of a tail, share all
// threads.
TEST(ParallelShare, EveryProcessOfAFullRunGetsAnEqualPart) {
    using pv::batch::detail::ParallelShare;
    // Eight groups on eight threads, started one after another.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(ParallelShare(8, 8, k, std::size_t(8 - k)), 1) << k;
    struct Case {
        int threads, width, running;
        std::size_t left;
        int share;
    } cases[] = {
        {8, 3, 0, 3, 2},    // three groups: a third each
        {8, 3, 2, 1, 2},    // the third of them
        {8, 8, 7, 5, 1},    // one ends, the next starts beside seven
        {8, 8, 0, 1, 8},    // one group alone
        {8, 8, 3, 1, 2},    // the last group beside three still running
        {16, 8, 0, 20, 2},  // the width, not the groups, divides
        {3, 8, 0, 8, 1},    // never less than one
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParallelShare(c.threads, c.width, c.running, c.left), c.share)
            << c.threads << " " << c.width << " " << c.running << " " << c.left;
}

}  // namespace
