// EXIF texts into the IPTC record: which tags count, the merge rules and the
// setting that adjusts them, the Windows tags' UTF-16 in both byte orders,
// the replace question, and a camera file made with exiftool.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/dialog_test_support.h"
#include "metadata/Exif.h"
#include "metadata/ExifToIptc.h"
#include "codecs/Iptc.h"
#include "platform/files/Files.h"
#include "prefs/Parameterrec.h"
#include "support/external_tools.h"

namespace {

namespace fs = std::filesystem;
using pv::iptc::Text;

// Owns one EXIF block for the length of a test. Pass it by reference, as Rec::From does, because a
// copy would hold the same pointer and dispose of it a second time.
struct Exif {
    ExifInfo* info = nullptr;
    explicit Exif(SInt32 intel = 1) {
        ExifAllocInfo(info);
        // Set before any tag is added, since Windows() reads it to choose its byte order: nonzero
        // puts the low byte first.
        info->byteOrder = intel;
    }
    ~Exif() { ExifDisposeInfo(info); }
    // The count is exactly the size of the string, so the terminating zero is part of the value
    // only when the caller puts it there. std::string("Sunset\0", 7) stores the zero, while a
    // plain "Jane Doe" stores eight bytes without one.
    void Ascii(UInt16 tag, const std::string& bytes) {
        ExifSetTagBytes(info, 0, tag, kExifTypeAscii, bytes.data(), SInt32(bytes.size()));
    }
    // UTF-16 with its terminating zero, in the record's byte order.
    void Windows(UInt16 tag, const std::u16string& text) {
        std::vector<UInt8> b;
        // Works on UTF-16 units, not characters, so a surrogate pair is written as two units, each
        // swapped by itself. U+1F600 is D83D DE00 and becomes 3D D8 00 DE in Intel order.
        for (char16_t c : text + u'\0') {
            const UInt8 hi = UInt8(c >> 8), lo = UInt8(c);
            if (info->byteOrder) b.insert(b.end(), {lo, hi});
            else b.insert(b.end(), {hi, lo});
        }
        // The type is byte, so the count is in bytes: u"a" with its zero counts 4, not 2.
        ExifSetTagBytes(info, 0, tag, kExifTypeByte, b.data(), SInt32(b.size()));
    }
};

// Holds the IPTC record that a merge fills. The handle starts null, and the merge makes the record
// itself when it has something to store; a test that needs earlier contents calls Initiptchdl
// first.
struct Rec {
    Handle h = nullptr;
    ~Rec() { Exitiptchdl(h); }
    // Dereferences at once, so the handle must already hold a record. Tests that leave the
    // creation to From and then read many fields assert on h beforehand.
    Iptcrec& r() { return *Iptcrecholen(h); }
    void From(Exif& e, SInt32 kind = 1, bool ask = false, bool replace = false) {
        EXIFtoANPAAuswerten(e.info, h, kind, ask, replace, Str255("photo.jpg"));
    }
};

class ExifToIptc : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings are global and outlive the test, so they are saved here and put back in
        // TearDown, which uses the same order: index 0 is the import conversion, index 1 the
        // overwrite setting. Zero for both gives each test the same start.
        saved_ = {P().Iptcimportconversion, P().Savealwaysconfirmoverwrite};
        P().Iptcimportconversion = 0;
        P().Savealwaysconfirmoverwrite = 0;
    }
    void TearDown() override {
        P().Iptcimportconversion = saved_[0];
        P().Savealwaysconfirmoverwrite = saved_[1];
    }
    Parameterrec& P() { return *G_origingParameterPtr; }
    std::vector<SInt32> saved_;
};

TEST_F(ExifToIptc, FieldsOfEachTag) {
    Exif e;
    e.Ascii(270, std::string("Sunset\0", 7));
    e.Ascii(315, "Jane Doe");  // without its zero
    e.Ascii(33432, std::string("(c) 2024\0", 9));
    e.Windows(40091, u"Title \u00e9t\u00e9");
    e.Windows(40093, u"Writer");
    // The semicolon does not split the text: the record ends up with one keyword, "one;two".
    e.Windows(40094, u"one;two");
    // A character beyond U+FFFF checks that the surrogate pair is joined into one four-byte UTF-8
    // sequence, F0 9F 98 80, instead of two separate three-byte ones.
    e.Windows(40095, u"Head \U0001F600");
    Rec rec;
    rec.From(e);
    ASSERT_NE(rec.h, nullptr);
    EXPECT_EQ(Text(rec.r().Caption), "Sunset");  // six bytes, no zero
    EXPECT_EQ(Text(rec.r().Byline), "Jane Doe");
    EXPECT_EQ(Text(rec.r().Copyright), "(c) 2024");
    EXPECT_EQ(Text(rec.r().Objectname), "Title \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(Text(rec.r().Captionwriter), "Writer");
    EXPECT_EQ(Text(rec.r().Headline), "Head \xF0\x9F\x98\x80");
    ASSERT_EQ(rec.r().Keywordanzahl, 1);
    EXPECT_EQ(pv::iptc::Listitem(rec.r().Keywords, 1, 0), "one;two");
    // No tag above supplies an urgency, so this is the value a record made by the merge itself
    // starts with.
    EXPECT_EQ(rec.r().Urgency, -1);

    // Only values with a copy count: three letters and their zero stay inline.
    Exif small;
    small.Ascii(270, std::string("abc\0", 4));
    // One letter and its zero make 61 00 00 00, again four bytes, the most a TIFF entry holds in
    // place of an offset. With both values inline, not even an empty record may appear.
    small.Windows(40091, u"a");
    Rec none;
    none.From(small);
    EXPECT_EQ(none.h, nullptr);
    // Nothing for no record at all.
    EXIFtoANPAAuswerten(nullptr, none.h, 1, false, false, Str255());
    EXPECT_EQ(none.h, nullptr);
}

TEST_F(ExifToIptc, MergeRules) {
    // An empty caption, description or comment means that the field or tag is not set at all. The
    // setting goes into Savealwaysconfirmoverwrite; the other columns are the arguments of the
    // merge.
    struct Case {
        const char* what;
        std::string caption;     // before
        std::string description, comment;
        SInt32 setting;
        bool ask, replace;
        SInt32 kind;
        std::string want;
    };
    // The length rule belongs to the description: 20 held characters survive a text of 10 even
    // with replace, while "old" gives way to 8. The comment is not held to it, since "from
    // comment" (12) replaces "from description" (16). The rows with ask set must be decided
    // without a prompt, because this fixture queues no dialog answer.
    const std::vector<Case> cases = {
        {"empty field takes the description", "", "short text", "", 0, false, false, 1, "short text"},
        {"a longer caption stays even with replace", std::string(20, 'c'), "0123456789", "", 0, false, true, 1,
         std::string(20, 'c')},
        {"replace takes a shorter text only when not longer", "old", "new text", "", 0, false, true, 1, "new text"},
        {"filled field kept without replace", "old", "new text", "", 0, false, false, 1, "old"},
        {"the comment follows the description", "", "from description", "from comment", 0, false, true, 1,
         "from comment"},
        {"the comment meets the caption just filled", "", "from description", "from comment", 0, false, false, 1,
         "from description"},
        {"setting 1 replaces without a prompt", "old", "", "differs", 1, true, false, 0, "differs"},
        {"setting 2 never replaces", "old", "", "differs", 2, true, false, 0, "old"},
        {"the browser never asks", "old", "", "differs", 0, true, false, 4, "old"},
        {"the browser replaces when told", "old", "", "differs", 0, true, true, 4, "differs"},
    };
    for (const Case& c : cases) {
        P().Savealwaysconfirmoverwrite = c.setting;
        Exif e;
        if (!c.description.empty()) e.Ascii(270, c.description + '\0');
        // Widens char by char, which is right only while the comments in the table are plain
        // ASCII.
        if (!c.comment.empty()) e.Windows(40092, std::u16string(c.comment.begin(), c.comment.end()));
        Rec rec;
        // The record has to exist before the merge here, so that the caption can be filled first
        // and the merge meets a held text.
        Initiptchdl(rec.h);
        if (!c.caption.empty()) pv::iptc::Textsetzen(rec.r().Caption, c.caption);
        rec.From(e, c.kind, c.ask, c.replace);
        EXPECT_EQ(Text(rec.r().Caption), c.want) << c.what;
    }
}

TEST_F(ExifToIptc, EncodingsAndByteOrders) {
    // The Windows tags read the same from a Motorola and an Intel block.
    for (SInt32 intel : {0, 1}) {
        Exif e(intel);
        e.Windows(40091, u"\u00c5ngstr\u00f6m");
        Rec rec;
        rec.From(e);
        EXPECT_EQ(Text(rec.r().Objectname), "\xC3\x85ngstr\xC3\xB6m") << intel;
    }
    // The TIFF texts are Windows Latin-1 when the import conversion is on,
    // and also with it off when their bytes are no UTF-8 (the record holds
    // UTF-8 for all that shows and writes it); UTF-8 texts stay then.
    for (SInt32 convert : {0, 1}) {
        P().Iptcimportconversion = convert;
        Exif e;
        // The 13 bytes are twelve characters and the zero. Byte 80 tells the code pages apart:
        // Windows Latin-1 has the euro sign there, E2 82 AC in UTF-8, where ISO Latin-1 would give
        // C2 80.
        e.Ascii(315, std::string("Andr\xE9 M\x80ller\0", 13));
        Rec rec;
        rec.From(e);
        EXPECT_EQ(Text(rec.r().Byline), "Andr\xC3\xA9 M\xE2\x82\xAC" "ller");
    }
    P().Iptcimportconversion = 0;
    {
        Exif e;
        e.Ascii(315, std::string("Andr\xC3\xA9\0", 7));
        Rec rec;
        rec.From(e);
        EXPECT_EQ(Text(rec.r().Byline), "Andr\xC3\xA9");
    }
    // The same keyword is not added twice.
    Exif k;
    k.Windows(40094, u"tree");
    Rec rec;
    Initiptchdl(rec.h);
    // The held keyword is plain bytes and the tag is UTF-16, so the duplicate can only be found
    // after conversion.
    pv::iptc::Listeanhaengen(rec.r().Keywords, rec.r().Keywordanzahl, "tree");
    rec.From(k);
    EXPECT_EQ(rec.r().Keywordanzahl, 1);
}

class ExifToIptcDialog : public pvtest::DialogEngineTest {};

TEST_F(ExifToIptcDialog, AskedInteractively) {
    // This fixture does not share the SetUp of ExifToIptc, so the setting is saved and restored by
    // hand. It must be 0 for the question to come up, as 1 and 2 decide without asking.
    const SInt32 saved = G_origingParameterPtr->Savealwaysconfirmoverwrite;
    G_origingParameterPtr->Savealwaysconfirmoverwrite = 0;
    for (DialogItemIndex answer : {DialogItemIndex(1), DialogItemIndex(2)}) {
        Exif e;
        e.Ascii(270, std::string("from EXIF\0", 10));
        Rec rec;
        Initiptchdl(rec.h);
        pv::iptc::Textsetzen(rec.r().Caption, "held");
        // Queued before the merge, because the question is asked and answered inside that call.
        // The new text is longer than "held", so the length rule cannot be what keeps the old
        // caption on answer 2.
        pv::ui::driver::AnswerNextModal(answer);
        rec.From(e, 0, true, false);
        EXPECT_EQ(Text(rec.r().Caption), answer == 1 ? "from EXIF" : "held");
    }
    G_origingParameterPtr->Savealwaysconfirmoverwrite = saved;
}

TEST_F(ExifToIptc, CameraFileFromExiftool) {
    const char* const exiftool = "/usr/bin/exiftool";
    if (!pvtool::Vorhanden(exiftool) || !pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "tools missing";
    // The process id keeps test runs at the same time out of each other's files.
    const fs::path dir = fs::path(testing::TempDir()) / ("exif_iptc_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const char* order : {"Little-endian", "Big-endian"}) {
        SCOPED_TRACE(order);
        const fs::path file = dir / "camera.jpg";
        // Made anew in each round, so the second one starts without an EXIF block and exiftool
        // creates it in the order asked for.
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "8x8", "xc:gray", file.string()}));
        ASSERT_TRUE(pvtool::Ausfuehren({exiftool, "-q", "-overwrite_original", std::string("-ExifByteOrder=") + order,
                                        "-ImageDescription=A quiet lake", "-Artist=Jane Doe",
                                        "-Copyright=(c) 2024 Jane", "-XPTitle=Lake \xC3\xA9t\xC3\xA9",
                                        "-XPKeywords=lake;morning", "-XPSubject=Lakes", file.string()}));
        std::string out;
        // The order of the tags here fixes the columns, so tool[0] to tool[5] below depend on it.
        ASSERT_TRUE(pvtool::Ausfuehren({exiftool, "-T", "-ImageDescription", "-Artist", "-Copyright", "-XPTitle",
                                        "-XPKeywords", "-XPSubject", file.string()},
                                       &out));
        const std::vector<std::string> tool = pvtool::Tabfelder(out);
        ASSERT_EQ(tool.size(), 6u) << out;
        FSSpec spec{};
        pv::files::PathToSpec(file.string(), spec);
        ExifInfo* info = nullptr;
        ExifReadFromFile(spec, info);
        ASSERT_NE(info, nullptr);
        Rec rec;
        EXIFtoANPAAuswerten(info, rec.h, 1, false, false, Str255("camera.jpg"));
        // Disposed of before the record is read, so the record's texts must not point into the
        // EXIF block.
        ExifDisposeInfo(info);
        ASSERT_NE(rec.h, nullptr);
        EXPECT_EQ(Text(rec.r().Caption), tool[0]);
        EXPECT_EQ(Text(rec.r().Byline), tool[1]);
        EXPECT_EQ(Text(rec.r().Copyright), tool[2]);
        EXPECT_EQ(Text(rec.r().Objectname), tool[3]);
        ASSERT_EQ(rec.r().Keywordanzahl, 1);
        EXPECT_EQ(pv::iptc::Listitem(rec.r().Keywords, 1, 0), tool[4]);
        EXPECT_EQ(Text(rec.r().Headline), tool[5]);
    }
    // The error_code form keeps a failed cleanup from throwing out of the test.
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
