// Capture and file dates: the date arithmetic, the date texts of EXIF
// records and AVI chunks, and the dates written into files, judged by
// exiftool.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "browser/ExifDates.h"
#include "foundation/file_sandbox.h"
#include "metadata/Exif.h"
#include "prefs/Parameterrec.h"
#include "support/external_tools.h"

namespace {

using pvtest::FileSandbox;

constexpr const char* kExiftool = "/usr/bin/exiftool";

// The fields are taken as given, without a range check, so a test can pass hour 24, month 13 or
// minute -1 and leave the carrying to Datumzusekunden. A date given alone means midnight.
Datumzeit D(SInt64 j, SInt64 m, SInt64 t, SInt64 h = 0, SInt64 mi = 0, SInt64 s = 0) { return {j, m, t, h, mi, s}; }

// Turns seconds since 1904 back into EXIF text, so that the tests below compare dates in a
// readable form and a failure shows the wrong date, not a large number.
std::string Text(SInt64 sekunden) { return Exifdatumtext(Sekundenzudatum(sekunden)); }

TEST(ExifDateArithmetic, FieldsCarryAndDatesNeverWrap) {
    struct Fall {
        Datumzeit datum;
        const char* text;
    };
    const Fall faelle[] = {
        {D(1904, 1, 1), "1904:01:01 00:00:00"},
        {D(2008, 12, 31, 23 + 1, 30), "2009:01:01 00:30:00"},  // +1 hour across New Year
        {D(2008, 2, 28, 0, 0, 86400), "2008:02:29 00:00:00"},   // a leap day
        {D(2009, 13, 1), "2010:01:01 00:00:00"},                  // month 13
        {D(2010, 1, 1, 0, -1), "2009:12:31 23:59:00"},            // a negative minute borrows
        {D(2040, 2, 7, 6, 28, 16), "2040:02:07 06:28:16"},       // beyond 32 bits of seconds
        {D(2106, 2, 7), "2106:02:07 00:00:00"},
        {D(1900, 1, 1), "1900:01:01 00:00:00"},                   // before 1904
    };
    // Each date goes from fields to seconds and back before it is printed. The carry happens on
    // that way: 2008-12-31 with hour 24 and minute 30 becomes a plain count of seconds, which
    // reads back as 00:30 on 1 January 2009.
    for (const Fall& f : faelle) EXPECT_EQ(Text(Datumzusekunden(f.datum)), f.text);
    // 2^32 seconds after the start of 1904 is 6 February 2040, 06:28:16. This date lies one day
    // later, at 4,294,967,296 + 86,400 seconds; cut to 32 bits it would read back as 2 January
    // 1904.
    EXPECT_GT(Datumzusekunden(D(2040, 2, 7, 6, 28, 16)), SInt64(UINT32_MAX));
    // Fixes the zero point: 1 January 1904 at midnight is second 0, so the next day is 86,400, and
    // the date in 1900 above has to be a negative count.
    EXPECT_EQ(Datumzusekunden(D(1904, 1, 2)), 86400);
}

TEST(ExifDateArithmetic, DateTextsAreReadByPosition) {
    struct Fall {
        const char* text;
        Datumzeit datum;
    };
    // Year, month, day, hour, minute and second stand at the same offsets in the first two texts,
    // so dashes, the T and the trailing Z make no difference. A text that ends early leaves the
    // remaining fields at 0.
    const Fall faelle[] = {
        {"2008:05:17 12:34:56", D(2008, 5, 17, 12, 34, 56)},
        {"2008-05-17T12:34:56Z", D(2008, 5, 17, 12, 34, 56)},
        {"2008:05:17", D(2008, 5, 17, 0, 0, 0)},
        {"", D(0, 0, 0, 0, 0, 0)},
    };
    for (const Fall& f : faelle) {
        Datumzeit d;
        Exifdatumtextlesen(Str255(f.text), d);
        // Both sides are formatted, so two dates count as equal when all the fields that reach the
        // text agree. The expected side goes through the same formatter, which also covers the
        // all-zero date of the empty text.
        EXPECT_EQ(Exifdatumtext(d), Exifdatumtext(f.datum)) << f.text;
    }
}

TEST(ExifDateArithmetic, CaptureTagsAreTakenInOrderSkippingEmptyDates) {
    struct Fall {
        const char* original;  // nullptr: the tag is absent
        const char* digitized;
        const char* datetime;
        const char* erwartet;  // nullptr: no date
    };
    // The order is original, digitized, then plain date and time. Zeros, blanks, and blanks
    // between colons all count as no date and pass the turn to the next tag: in the first case the
    // zeroed original and the absent digitized tag lead to the 2007 date.
    const Fall faelle[] = {
        {"0000:00:00 00:00:00", nullptr, "2007:01:02 03:04:05", "2007:01:02 03:04:05"},
        {"2001:02:03 04:05:06", "2002:01:01 00:00:00", "2003:01:01 00:00:00", "2001:02:03 04:05:06"},
        {"                   ", "2002:01:01 00:00:00", nullptr, "2002:01:01 00:00:00"},
        {nullptr, nullptr, "    :  :     :  :  ", nullptr},
        {nullptr, nullptr, nullptr, nullptr},
    };
    for (const Fall& f : faelle) {
        ExifInfo* exif = nullptr;
        ExifAllocInfo(exif);
        ASSERT_NE(exif, nullptr);
        // Writes one text tag, or leaves it absent for a null pointer. Type 2 is EXIF's ASCII
        // type, whose count includes the closing zero byte, hence the + 1.
        auto setzen = [&](UInt16 ifd, UInt16 tag, const char* text) {
            if (text) ExifSetTagBytes(exif, ifd, tag, 2, text, SInt32(std::strlen(text) + 1));
        };
        // 36867, 36868 and 306 are DateTimeOriginal, DateTimeDigitized and DateTime. The first two
        // belong in the Exif directory and the last in IFD0.
        setzen(kExifIfdExif, 36867, f.original);
        setzen(kExifIfdExif, 36868, f.digitized);
        setzen(kExifIfd0, 306, f.datetime);
        Str255 text;
        // From here to the disposal there are only EXPECT checks: an ASSERT would leave the test
        // at once and leak the allocated record.
        EXPECT_EQ(Getexifdatefromexifptr(exif, text), f.erwartet != nullptr);
        if (f.erwartet) EXPECT_EQ(text.str(), f.erwartet);
        ExifDisposeInfo(exif);
    }
}

// The AVI date chunk: "IDIT", a little-endian size L, then L - 2 characters.
std::vector<UInt8> Avi(const std::string& text, UInt32 groesse, std::size_t vorlauf = 100) {
    // The filler sets the offset at which the chunk starts, which lets a case place it inside or
    // outside the part that is searched.
    std::vector<UInt8> daten(vorlauf, 'x');
    for (char c : std::string("IDIT")) daten.push_back(UInt8(c));
    // The size is written as the caller gives it, lowest byte first, and is not derived from the
    // text. That is how the cases below get sizes that are too large or too small.
    for (int i = 0; i < 4; ++i) daten.push_back(UInt8(groesse >> (8 * i)));
    daten.insert(daten.end(), text.begin(), text.end());
    return daten;
}

TEST(AviDateChunk, TextsAreReadInBothFormsAndNeverPastTheData) {
    struct Fall {
        std::vector<UInt8> daten;
        bool gefunden;
        const char* erwartet;
    };
    const std::string lang = "MON MAR 03 09:44:56 2008";
    // The weekday form has 24 characters, so a size of 26 gives 26 - 2 = 24 and stops just before
    // the newline. The numeric form has 17, and a size of 20 takes in its newline as well; its
    // missing seconds become 00. Month names are accepted in either case.
    const Fall faelle[] = {
        {Avi(lang + "\n", UInt32(lang.size() + 2)), true, "2008:03:03 09:44:56"},
        {Avi("Sun dec 25 23:59:01 2011\n", 26), true, "2011:12:25 23:59:01"},
        {Avi("2008:03:03  09:44\n", 20), true, "2008:03:03 09:44:00"},
        {Avi(lang, 2000), true, "2008:03:03 09:44:56"},  // size past the end: the text that is there
        {Avi(lang, 1), false, nullptr},                  // size below 2
        {Avi(lang, 26, 1100), false, nullptr},           // chunk beyond the first 1,024 bytes
        {std::vector<UInt8>(500, 'I'), false, nullptr},
        {{'I', 'D', 'I', 'T', 9}, false, nullptr},       // the size itself is cut off
    };
    for (const Fall& f : faelle) {
        Datumzeit d;
        // The result is asserted first because the date is only compared where one is expected;
        // for the refused chunks the content of d does not matter.
        ASSERT_EQ(Avidatumlesen(f.daten.data(), f.daten.size(), d), f.gefunden);
        if (f.erwartet) EXPECT_EQ(Exifdatumtext(d), f.erwartet);
    }
}

// Fixture for the tests on real files: each gets its own sandbox folder, and the settings it
// changes are put back afterwards. Without exiftool or ImageMagick the tests are skipped, since
// there would be nothing to make or judge the files with.
class ExifDates : public ::testing::Test {
protected:
    void SetUp() override {
        if (!pvtool::Vorhanden(kExiftool) || !pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "no exiftool";
        // The whole record is copied before anything is changed, so a test may set whichever
        // fields it needs without undoing them itself.
        prefs_ = *G_origingParameterPtr;
        gesichert_ = true;
        G_origingParameterPtr->Miscverboseconsole = 0;
        G_origingParameterPtr->Browserkeepfiledateaftermetadatachange = 0;
    }
    void TearDown() override {
        // TearDown also runs when SetUp has skipped the test. Without the flag it would then
        // overwrite the live settings with the zeroed prefs_.
        if (gesichert_) *G_origingParameterPtr = prefs_;
    }
    // A small JPEG, with the capture date set by exiftool when given.
    std::string Jpeg(const std::string& name, const std::string& datum = {}) {
        const std::string pfad = box_.Path("work/" + name);
        // The "jpeg:" prefix fixes the format regardless of the extension, which the .thm side
        // file further down depends on.
        EXPECT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "16x12", "xc:orange", "jpeg:" + pfad}));
        // Only DateTimeOriginal and ModifyDate are set, not CreateDate. Tests that later find a
        // CreateDate therefore show that the code under test added it.
        if (!datum.empty())
            EXPECT_TRUE(pvtool::Ausfuehren(
                {kExiftool, "-q", "-overwrite_original", "-DateTimeOriginal=" + datum, "-ModifyDate=" + datum, pfad}));
        return pfad;
    }
    // Asks exiftool for the bare value of one tag (-s3) and strips the line end so that it
    // compares equal to a literal. An absent tag prints nothing and gives an empty string, which
    // is how a missing ModifyDate is recognised below.
    std::string Tag(const std::string& pfad, const std::string& tag) {
        std::string text;
        pvtool::Ausfuehren({kExiftool, "-s3", "-" + tag, pfad}, &text);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        return text;
    }
    FileSandbox box_;
    Parameterrec prefs_{};
    bool gesichert_ = false;
};

// Names that a shell would have taken apart pass unharmed.
const char* const kNamen[] = {"plain.jpg", "it's \"quoted\".JPG", "$(touch pwned).jpg", "-n dash.jpeg"};

TEST_F(ExifDates, CaptureDatesSetByExiftoolAreRead) {
    for (const char* name : kNamen) {
        const std::string pfad = Jpeg(name, "2004:06:07 08:09:10");
        SInt64 sekunden = 0;
        ASSERT_TRUE(Dogetfileexifdate(FileSandbox::Spec(pfad), sekunden)) << name;
        EXPECT_EQ(Text(sekunden), "2004:06:07 08:09:10") << name;
    }
    EXPECT_FALSE(FileSandbox::Exists(box_.Path("work/pwned")));
    SInt64 sekunden = 0;
    // A JPEG without a capture date must report failure, not a date of zero seconds, which would
    // be a valid day in 1904.
    EXPECT_FALSE(Dogetfileexifdate(FileSandbox::Spec(Jpeg("undated.jpg")), sekunden));
}

TEST_F(ExifDates, ShiftsAndSeriesWrittenByUsAreReadBackByExiftool) {
    Parameterrec& p = *G_origingParameterPtr;
    const std::string pfad = Jpeg(kNamen[2], "2008:12:31 23:30:00");
    // The shift fields run from year to second. All the others are cleared, since a value left in
    // the settings would be added to the shift as well.
    for (SInt32* f : {&p.Metadatachangeexifdate1, &p.Metadatachangeexifdate2, &p.Metadatachangeexifdate3,
                      &p.Metadatachangeexifdate5, &p.Metadatachangeexifdate6})
        *f = 0;
    // The fourth field is the hour: 23:30 on 31 December plus one hour has to carry through day,
    // month and year.
    p.Metadatachangeexifdate4 = 1;
    ASSERT_TRUE(Dochangeexifdate(FileSandbox::Spec(pfad)));
    EXPECT_EQ(Tag(pfad, "DateTimeOriginal"), "2009:01:01 00:30:00");
    EXPECT_EQ(Tag(pfad, "CreateDate"), "2009:01:01 00:30:00");
    EXPECT_EQ(Tag(pfad, "ModifyDate"), "2009:01:01 00:30:00");

    p.Browsersetexifdate1 = 2010;
    p.Browsersetexifdate2 = 1;
    p.Browsersetexifdate3 = 1;
    p.Browsersetexifdate4 = 10;
    p.Browsersetexifdate5 = 0;
    p.Browsersetexifdate6 = 0;
    p.Browserexifincrementsecs = 60;
    const char* const erwartet[] = {"2010:01:01 10:00:00", "2010:01:01 10:01:00", "2010:01:01 10:02:00"};
    // The second argument is the file's place in the series, counted from 0. With a step of 60
    // seconds, files 0, 1 and 2 get 10:00 plus 0, 60 and 120 seconds.
    for (SInt32 n = 0; n < 3; ++n) {
        const std::string datei = Jpeg("series " + std::to_string(n) + ".jpg");  // without EXIF: tags are added
        ASSERT_TRUE(Dosetexifdate(FileSandbox::Spec(datei), n));
        EXPECT_EQ(Tag(datei, "DateTimeOriginal"), erwartet[n]);
    }
}

TEST_F(ExifDates, DateTextsGoOnlyIntoJpegFiles) {
    const std::string jpeg = Jpeg(kNamen[3], "2001:01:01 00:00:00");
    ASSERT_TRUE(Dosetexifdatefromstr(FileSandbox::Spec(jpeg), Str255("2012:03:04 05:06:07")));
    EXPECT_EQ(Tag(jpeg, "DateTimeOriginal"), "2012:03:04 05:06:07");
    EXPECT_EQ(Tag(jpeg, "CreateDate"), "2012:03:04 05:06:07");
    EXPECT_EQ(Tag(jpeg, "ModifyDate"), "2012:03:04 05:06:07");  // it had one

    const std::string ohne = Jpeg("no modify.jpg", "");
    // Gives the file an EXIF record that has a capture date but no ModifyDate, the one condition
    // that differs from the first file.
    ASSERT_TRUE(pvtool::Ausfuehren({kExiftool, "-q", "-overwrite_original", "-DateTimeOriginal=2001:01:01 00:00:00", ohne}));
    ASSERT_TRUE(Dosetexifdatefromstr(FileSandbox::Spec(ohne), Str255("2012:03:04 05:06:07")));
    EXPECT_EQ(Tag(ohne, "ModifyDate"), "");  // DateTime only where it stood

    const std::string png = box_.Path("work/picture.png");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "4x4", "xc:red", png}));
    const std::string vorher = FileSandbox::Read(png);
    EXPECT_FALSE(Dosetexifdatefromstr(FileSandbox::Spec(png), Str255("2012:03:04 05:06:07")));
    // Comparing the whole content shows that the refusal comes before anything is written, not
    // merely that no date was set.
    EXPECT_EQ(FileSandbox::Read(png), vorher);
}

TEST_F(ExifDates, FileDatesFollowTheCaptureDate) {
    // A file dated 1980 whose EXIF says 2004.
    const std::string pfad = Jpeg("old camera.jpg", "2004:05:06 07:08:09");
    const FSSpec datei = FileSandbox::Spec(pfad);
    const SInt64 alt = Datumzusekunden(D(1980, 1, 1, 12));
    // The last argument says whether to keep the modification date; false lets the third argument
    // replace it.
    ASSERT_EQ(Dosetfiledatefromsecs(datei, alt, alt, false), noErr);
    SInt64 e = 0, g = 0;
    ASSERT_EQ(Dogetfiledate(datei, e, g), noErr);
    EXPECT_EQ(Text(g), "1980:01:01 12:00:00");
    // Dosetfiledate takes the date from the EXIF record and hands back what it set in e and g. The
    // file is then asked again, so that the date on disk is checked and not just the returned
    // value.
    ASSERT_EQ(Dosetfiledate(datei, e, g, false), noErr);
    EXPECT_EQ(Text(g), "2004:05:06 07:08:09");
    SInt64 e2 = 0, g2 = 0;
    ASSERT_EQ(Dogetfiledate(datei, e2, g2), noErr);
    EXPECT_EQ(Text(g2), "2004:05:06 07:08:09");

    // Keeping the modification date leaves it alone.
    const SInt64 spaeter = Datumzusekunden(D(2050, 7, 8, 9, 10, 11));  // past 32 bits
    ASSERT_EQ(Dosetfiledatefromsecs(datei, spaeter, spaeter, false), noErr);
    ASSERT_EQ(Dogetfiledate(datei, e2, g2), noErr);
    EXPECT_EQ(Text(g2), "2050:07:08 09:10:11");
    // The call still succeeds when the modification date is kept; the 1980 value is passed in but
    // must not replace 2050.
    ASSERT_EQ(Dosetfiledatefromsecs(datei, alt, alt, true), noErr);
    ASSERT_EQ(Dogetfiledate(datei, e2, g2), noErr);
    EXPECT_EQ(Text(g2), "2050:07:08 09:10:11");
}

TEST_F(ExifDates, FileDateShiftsCarry) {
    Parameterrec& p = *G_origingParameterPtr;
    const FSSpec datei = FileSandbox::Spec(Jpeg("shift.jpg"));
    ASSERT_EQ(Dosetfiledatefromsecs(datei, 0, Datumzusekunden(D(2008, 12, 31, 23, 30)), false), noErr);
    // Year, month, day, hour, minute, second: only one hour is added.
    const SInt32 um[6] = {0, 0, 0, 1, 0, 0};
    std::copy(um, um + 6, p.Browserchangefiledate);
    // Creation and modification dates have separate switches. Only the modification date is
    // shifted here, so only g is checked.
    p.Browserchangecreationdate = 0;
    p.Browserchangemoddate = 1;
    SInt64 e = 0, g = 0;
    ASSERT_EQ(Shiftfiledate(datei, e, g), noErr);
    EXPECT_EQ(Text(g), "2009:01:01 00:30:00");
    SInt64 e2 = 0, g2 = 0;
    ASSERT_EQ(Dogetfiledate(datei, e2, g2), noErr);
    EXPECT_EQ(g2, g);
}

TEST_F(ExifDates, MoviesTakeTheirSideFilesDateOrTheirAviChunk) {
    const std::string thm = box_.Path("work/MVI_0001.thm");
    Jpeg("MVI_0001.thm", "2007:07:07 07:07:07");
    // These twelve bytes hold no date chunk, so the date can only come from the .thm file of the
    // same base name.
    FileSandbox::Write(box_.Path("work/MVI_0001.AVI"), "RIFF....AVI ");
    SInt64 sekunden = 0;
    ASSERT_TRUE(Dogetfileexifdate(FileSandbox::Spec(box_.Path("work/MVI_0001.AVI")), sekunden));
    EXPECT_EQ(Text(sekunden), "2007:07:07 07:07:07");
    // The side file's dates are the ones changed.
    ASSERT_TRUE(Dosetexifdatefromstr(FileSandbox::Spec(box_.Path("work/MVI_0001.AVI")), Str255("2011:11:11 11:11:11")));
    EXPECT_EQ(Tag(thm, "DateTimeOriginal"), "2011:11:11 11:11:11");

    // This clip has no side file, so the reader has to find the chunk itself, which starts at
    // offset 200 and thus within the first 1,024 bytes.
    const std::vector<UInt8> avi = Avi("MON MAR 03 09:44:56 2008\n", 26, 200);
    FileSandbox::Write(box_.Path("work/clip.avi"), std::string(avi.begin(), avi.end()));
    ASSERT_TRUE(Dogetfileexifdate(FileSandbox::Spec(box_.Path("work/clip.avi")), sekunden));
    EXPECT_EQ(Text(sekunden), "2008:03:03 09:44:56");
}


// PNG files keep their EXIF in an eXIf chunk (before or after the pixels),
// WebP files in an EXIF chunk, HEIF files in an Exif item: the capture date that exiftool reads there is
// read and becomes the file dates; a PNG without one has none.
TEST_F(ExifDates, PngWebpAndHeifFilesCarryTheirCaptureDate) {
    const std::string datum = "2004:06:07 08:09:10";
    struct Fall {
        const char* name;
        // An empty list means that the picture is converted from the dated JPEG instead of being
        // drawn and then dated by exiftool.
        std::vector<std::string> machen;  // ImageMagick's arguments after the size
    };
    const std::string jpeg = Jpeg("camera.jpg", datum);
    const Fall faelle[] = {
        {"exiftool.png", {"xc:orange"}},  // exiftool puts eXIf after IDAT
        {"exiftool.webp", {"xc:orange"}},
        {"exiftool.heic", {"xc:orange"}},
        {"from jpeg.png", {}},            // ImageMagick carries the JPEG's EXIF over
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const std::string pfad = box_.Path(std::string("work/") + f.name);
        if (f.machen.empty()) {
            ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, jpeg, pfad}));
        } else {
            std::vector<std::string> a = {pvtool::kConvert, "-size", "16x12"};
            a.insert(a.end(), f.machen.begin(), f.machen.end());
            a.push_back(pfad);
            ASSERT_TRUE(pvtool::Ausfuehren(a));
            ASSERT_TRUE(pvtool::Ausfuehren({kExiftool, "-q", "-q", "-overwrite_original",
                                            "-EXIF:DateTimeOriginal=" + datum, pfad}));
        }
        // Confirms with exiftool that the date really is in the file, so that a failure in the
        // following steps points to the reader and not to the preparation.
        ASSERT_EQ(Tag(pfad, "DateTimeOriginal"), datum);
        SInt64 sekunden = 0;
        ASSERT_TRUE(Dogetfileexifdate(FileSandbox::Spec(pfad), sekunden));
        EXPECT_EQ(Text(sekunden), datum);
        SInt64 e = 0, g = 0;
        ASSERT_EQ(Dosetfiledate(FileSandbox::Spec(pfad), e, g, false), noErr);
        SInt64 e2 = 0, g2 = 0;
        ASSERT_EQ(Dogetfiledate(FileSandbox::Spec(pfad), e2, g2), noErr);
        EXPECT_EQ(Text(g2), datum);
    }
    const std::string ohne = box_.Path("work/plain.png");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "4x4", "xc:red", ohne}));
    SInt64 sekunden = 0;
    EXPECT_FALSE(Dogetfileexifdate(FileSandbox::Spec(ohne), sekunden));
    // A chunk that claims more than the file holds is no EXIF.
    std::string kaputt = FileSandbox::Read(box_.Path("work/exiftool.png"));
    const std::size_t at = kaputt.find("eXIf");
    ASSERT_NE(at, std::string::npos);
    // A PNG chunk stores its length in the four bytes before its type, highest byte first. Setting
    // the top one to 0x7F claims at least 2,130,706,432 bytes, far more than this small file has.
    kaputt[at - 4] = char(0x7F);
    FileSandbox::Write(box_.Path("work/cut.png"), kaputt);
    EXPECT_FALSE(Dogetfileexifdate(FileSandbox::Spec(box_.Path("work/cut.png")), sekunden));
}

// A QuickTime movie of one movie atom: its header's creation time (seconds
// since 1904) and, when given, a user-data date item.
std::string Film(UInt32 erstellt, const std::string& datum = {}) {
    auto atom = [](const char* typ, const std::string& inhalt) {
        // An atom's size counts its own eight header bytes, four of size and four of type, and is
        // stored highest byte first.
        const UInt32 n = UInt32(8 + inhalt.size());
        std::string a{char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
        return a + typ + inhalt;
    };
    std::string mvhd(100, '\0');
    // The body starts with one version byte and three flag bytes, all zero; version 0 has the
    // 32-bit creation time right after them, at offset 4.
    for (int i = 0; i < 4; ++i) mvhd[4 + i] = char(erstellt >> (24 - 8 * i));
    std::string moov = atom("mvhd", mvhd);
    if (!datum.empty()) {
        // The item's text is preceded by a 16-bit length and a 16-bit language code; the 24
        // characters of the date used below give the length bytes 0 and 24.
        const std::string text{char(datum.size() >> 8), char(datum.size()), 0x55, char(0xC4)};
        // The literal is split because "d" and "a" are hexadecimal digits too and would otherwise
        // be read as part of the \xA9 escape.
        moov += atom("udta", atom("\xA9" "day", text + datum));
    }
    return atom("ftyp", "qt  \0\0\0\0qt  ") + atom("moov", moov);
}

TEST_F(ExifDates, MoviesTakeTheirDateItemElseTheirCreationTime) {
    const SInt64 erstellt = Datumzusekunden(D(2012, 3, 4, 5, 6, 7));
    // The header field has 32 bits, which is enough here: a date in 2012 lies well before the
    // limit in 2040.
    FileSandbox::Write(box_.Path("work/header.mov"), Film(UInt32(erstellt)));
    FileSandbox::Write(box_.Path("work/item.MOV"), Film(UInt32(erstellt), "2015-06-07T08:09:10+0200"));
    SInt64 sekunden = 0;
    ASSERT_TRUE(Dogetfileexifdate(FileSandbox::Spec(box_.Path("work/header.mov")), sekunden));
    EXPECT_EQ(Text(sekunden), "2012:03:04 05:06:07");
    ASSERT_TRUE(Dogetfileexifdate(FileSandbox::Spec(box_.Path("work/item.MOV")), sekunden));
    // The date item wins over the header's 2012. Its time is taken as written: the +0200 is
    // dropped, not converted to 06:09:10.
    EXPECT_EQ(Text(sekunden), "2015:06:07 08:09:10");
    // The file dates follow the movie's date.
    SInt64 e = 0, g = 0;
    const FSSpec datei = FileSandbox::Spec(box_.Path("work/header.mov"));
    ASSERT_EQ(Dosetfiledate(datei, e, g, false), noErr);
    EXPECT_EQ(Text(g), "2012:03:04 05:06:07");
    SInt64 e2 = 0, g2 = 0;
    ASSERT_EQ(Dogetfiledate(datei, e2, g2), noErr);
    EXPECT_EQ(g2, g);
    // A damaged movie gives no date and leaves the file dates alone.
    FileSandbox::Write(box_.Path("work/broken.mov"), std::string("\0\0\0\xFFmoov", 8));
    // The only atom claims 255 bytes in a file of eight, so its size has to be checked against the
    // data before its content is read.
    EXPECT_FALSE(Dogetfileexifdate(FileSandbox::Spec(box_.Path("work/broken.mov")), sekunden));
}

}  // namespace
