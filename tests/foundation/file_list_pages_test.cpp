// The pages of the file list drawn through a recording port: which entries
// a page shows, how a long name is made to fit, where the columns and the
// footer go.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/FileListDrawing.h"
#include "foundation/Messages.h"
#include "foundation/RealNumbers.h"
#include "foundation/UpperServices.h"
#include "prefs/Parameterrec.h"
#include "records/WindowRecords.h"
#include "support/recording_port.h"

namespace {

using pvtest::RecordingPort;

// Entries are numbered from 1, and at 40 rows a page 85 of them fill pages 1 and 2 and leave
// entries 81 to 85 for page 3. The row counts expected below and the page count given in SetUp
// depend on this number.
constexpr SInt32 kEntries = 85;  // 40 + 40 + 5
// Must lie between 41 and 80, since the long name is looked up among the rows of page 2.
constexpr SInt32 kLongEntry = 42;

std::string Name(SInt32 n) {
    return n == kLongEntry ? "A photograph with a remarkably long file name from the holidays.jpg"
                           : "entry " + std::to_string(n);
}

// Stands in for the service that supplies the columns of entry n. Only the name and the last
// column vary with n, so "410 K" identifies entry 41 alone. A number outside 1 to 85 returns false
// and leaves the texts untouched.
bool Texts(Str255 (&texte)[7], SInt32 n) {
    if (n < 1 || n > kEntries) return false;
    texte[0] = Str255(Name(n));
    texte[1] = Str255("JPEG");
    texte[2] = Str255("640 x 480");
    texte[3] = Str255("RGB");
    texte[4] = Str255("72 dpi");
    texte[5] = Str255("900 K");
    texte[6] = Str255(std::to_string(n * 10) + " K");
    return true;
}
SInt32 Count() { return kEntries; }

class FileListPages : public testing::Test {
protected:
    // The services, the parameter record and the list record are globals, so whole copies are
    // taken before anything is changed, and TearDown puts them back.
    void SetUp() override {
        savedServices_ = pv::services::Windows();
        savedParams_ = *G_origingParameterPtr;
        savedList_ = G_listerec;
        pv::services::Windows().Listealsstrauslesen = &Texts;
        pv::services::Windows().Dateilisteanzahl = &Count;
        Parameterrec& p = *G_origingParameterPtr;
        // Zero margins let the first test expect plain distances from the paper's edges.
        p.Listmarginleft = p.Listmargintop = p.Listmarginright = p.Listmarginbottom = 0;
        for (Textrec& t : p.Listtextformatting) t = Textrec{kFontIDGeneva, 10, 0, 0, 0, 0, 0};
        // The title gets a larger size than the entries, so a baseline computed with the wrong
        // style's line height would show.
        p.Listtextformatting[0].size = 14;
        G_listerec.Listenart = 0;
        G_listerec.Listentitel = Str255("Holidays");
        G_listerec.Papierbreite = 600;
        G_listerec.Papierhoehe = 800;
        G_listerec.Zeilenproseite = 40;
        G_listerec.Seitenanzahl = 3;
    }
    void TearDown() override {
        pv::services::Windows() = savedServices_;
        *G_origingParameterPtr = savedParams_;
        G_listerec = savedList_;
    }
    // The rows of a page: texts drawn at the name column's edge below the
    // headings.
    static std::vector<pvtest::RecordedText> Rows(const RecordingPort& port, SInt32 x) {
        // A match needs the pen exactly at x and one of the two name prefixes, which keeps out the
        // title, the headings and the footer. Rows keep the order in which they were drawn.
        std::vector<pvtest::RecordedText> rows;
        for (const auto& t : port.texts)
            if (t.pen.h == x && (t.text.rfind("entry", 0) == 0 || t.text.rfind("A photo", 0) == 0)) rows.push_back(t);
        return rows;
    }

private:
    pv::services::WindowServices savedServices_;
    Parameterrec savedParams_{};
    Listefensterrec savedList_;
};

TEST_F(FileListPages, PagesColumnsNamesAndFooter) {
    // An origin away from zero shows up positions that forget to add it. The 600 by 800 paper then
    // reaches to (630, 820), inside the 700 by 900 port.
    const SInt32 x = 30, y = 20;
    // The drawing call is not handed a port, so the recorder has to exist before it.
    RecordingPort full(700, 900);
    Listeninhaltzeichnen(x, y, 2);
    const auto rows = Rows(full, x);
    ASSERT_EQ(rows.size(), 40u);
    EXPECT_EQ(rows.front().text, "entry 41");
    EXPECT_EQ(rows.back().text, "entry 80");

    // The long name: condensed, then cut in the middle to 22 "O" widths.
    Textrec entry = G_origingParameterPtr->Listtextformatting[1];
    // Works on a copy of the style. widthO, ascent and lineHeight are read only after this call,
    // as SetUp gives just the font and the size.
    Textrecsetzen(entry);
    // Entry 42 minus 41 gives index 1, the second row of page 2.
    const auto& lang = rows[kLongEntry - 41];
    EXPECT_EQ(lang.face, condense);
    EXPECT_NE(lang.text.find(char(0xC9)), std::string::npos);
    EXPECT_EQ(lang.text.rfind("A photo", 0), 0u);
    EXPECT_LE(lang.end - lang.pen.h, 22 * entry.widthO);
    EXPECT_EQ(rows[0].face, normal) << "a short name is drawn in full, plain";

    // The value columns end where their headings end; the title, the
    // separator and the rows' baselines follow the text styles.
    Str255 heading;
    Stringholen(135, heading);
    const auto* header = full.Find(heading.str());
    ASSERT_NE(header, nullptr);
    // Row 41 carries 41 * 10 in its last column. Comparing the ends, not the starts, checks that
    // the value is flush right under its heading.
    const auto* size = full.Find("410 K");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->end, header->end);
    EXPECT_EQ(header->pen.h, x + 100 * entry.widthO);
    Textrec title = G_origingParameterPtr->Listtextformatting[0];
    Textrecsetzen(title);
    // The title takes one line of its own style from y, then the headings sit one entry ascent
    // lower. The first row follows a further 4 plus one entry line down.
    const SInt32 yh = y + title.lineHeight + entry.ascent;
    EXPECT_EQ(header->pen.v, yh);
    EXPECT_EQ(rows[0].pen.v, yh + 4 + entry.lineHeight);
    EXPECT_EQ(rows[1].pen.v - rows[0].pen.v, entry.lineHeight);
    ASSERT_EQ(full.lines.size(), 1u);
    EXPECT_EQ(full.lines[0].from.h, x);
    EXPECT_EQ(full.lines[0].to.h, x + 600) << "no margins: the separator spans the page";
    ASSERT_NE(full.Find("Files of Holidays"), nullptr);
    const auto* footer = full.Find("page 2 of 3");
    ASSERT_NE(footer, nullptr);
    // Half of the 600 wide paper is 300. The tolerance of 1 leaves room for whole-pixel text
    // positions.
    EXPECT_NEAR((footer->pen.h + footer->end) / 2.0, x + 300, 1.0) << "centred on the page";

    // The short last page: five rows, the footer where it was.
    RecordingPort last(700, 900);
    Listeninhaltzeichnen(x, y, 3);
    const auto lastRows = Rows(last, x);
    ASSERT_EQ(lastRows.size(), 5u);
    EXPECT_EQ(lastRows.front().text, "entry 81");
    const auto* lastFooter = last.Find("page 3 of 3");
    ASSERT_NE(lastFooter, nullptr);
    EXPECT_EQ(lastFooter->pen.v, footer->pen.v);
    Textrec foot = G_origingParameterPtr->Listtextformatting[2];
    Textrecsetzen(foot);
    // With no bottom margin the footer's line ends at the paper's edge, 20 + 800 = 820, and its
    // baseline lies above that by the part of the line below the ascent. It therefore does not
    // move with the number of rows.
    EXPECT_EQ(lastFooter->pen.v, y + 800 - (foot.lineHeight - foot.ascent));
}

TEST_F(FileListPages, StringListsAndMargins) {
    G_listerec.Listenart = 1;
    G_origingParameterPtr->Listmarginleft = 1.0;
    G_origingParameterPtr->Listmarginright = 1.0;
    RecordingPort port(700, 900);
    Listeninhaltzeichnen(0, 0, 1);
    ASSERT_NE(port.Find("Holidays"), nullptr) << "a string list's title is the title alone";
    Textrec entry = G_origingParameterPtr->Listtextformatting[1];
    Textrecsetzen(entry);
    const auto* second = port.Find("JPEG");
    ASSERT_NE(second, nullptr);
    // The second column is measured from the x passed in, here 0. The left margin of 1.0 does not
    // shift it.
    EXPECT_EQ(second->pen.h, 5 * entry.widthO);
    ASSERT_EQ(port.lines.size(), 1u);
    // Both margins are summed before rounding. If Incmholen(1.0) gave 1.0, 56.69 would round to 57
    // and the line would end at 543, while rounding each margin separately would give 544.
    EXPECT_EQ(port.lines[0].to.h, 600 - std::lround(2 * Incmholen(1.0) * 28.34645));
}

}  // namespace
