// The browser's numbered file commands that set dates, move metadata, edit
// EXIF and change resolutions and profiles, run through Jpegsubmenu on a
// browser record over a sandbox folder (headless: each dialog answers with
// its first item and keeps what the settings hold), judged by exiftool,
// ImageMagick and stat.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "../support/process.h"
#include "browser/BrowserEntries.h"
#include "browser/DateCommands.h"
#include "browser/ExifCommands.h"
#include "browser/ExifDates.h"
#include "browser/FileCommands.h"
#include "browser/Geotagging.h"
#include "browser/GpxImport.h"
#include "browser/IptcReplace.h"
#include "browser/KmlExport.h"
#include "browser/MetadataTransfer.h"
#include "browser/BrowserMetadataPaste.h"
#include "shell/BrowserContextCommands.h"
#include "shell/ContextMenuBuild.h"
#include "shell/ContextMenus.h"
#include "shell/ImageMenuCommands.h"
#include "shell/MenuDispatch.h"
#include "codecs/Iptc.h"
#include "foundation/Prvgrafik.h"
#include "metadata/FileMetadataReaders.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "fileio/FinderComments.h"
#include "foundation/Alerts.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Scrap.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/BrowserRecords.h"
#include "records/Globals.h"

namespace {

using pvtest::FileSandbox;
using Names = std::vector<std::string>;
using pv::alerts::LastReport;
using pv::alerts::ReportCount;

constexpr const char* kExiftool = "/usr/bin/exiftool";
constexpr const char* kConvert = "/usr/bin/convert";
constexpr const char* kCompare = "/usr/bin/compare";

bool Have(std::initializer_list<const char*> programs) {
    return std::all_of(programs.begin(), programs.end(), [](const char* p) { return access(p, X_OK) == 0; });
}

// The judge's standard output, without the final line end.
std::string Judge(const std::vector<std::string>& args) {
    pvtest::ProcessOptions o;
    o.out = pvtest::Stream::Capture();
    o.err = pvtest::Stream::Capture();
    std::string out = pvtest::RunProcess(args, o).out;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// One tag's value as exiftool prints it alone (-s3).
std::string Tag(const std::string& tag, const std::string& path) { return Judge({kExiftool, "-s3", tag, path}); }

std::string StatTime(const std::string& path) { return Judge({"/usr/bin/stat", "-c", "%y", path}).substr(0, 19); }

class FileCommands : public ::testing::Test {
protected:
    FileSandbox box_;
    std::string dir_ = box_.Path("work/pics");
    Parameterrec saved_{};
    Prefstrrec savedStrings_{};
    Dialogposrec savedPositions_{};
    Browserrec browser_{};

    void SetUp() override {
        FileSandbox::Mkdir(dir_);
        saved_ = *G_origingParameterPtr;
        savedStrings_ = *G_prefstrptr;
        savedPositions_ = *G_dialogposptr;
        G_origingParameterPtr->Browserkeepfiledateaftermetadatachange = 1;
    }
    void TearDown() override {
        Browserlisteloeschen(browser_.Dateieintraege, browser_.Eintraganzahl);
        *G_origingParameterPtr = saved_;
        *G_prefstrptr = savedStrings_;
        *G_dialogposptr = savedPositions_;
    }
    std::string At(const std::string& name) const { return dir_ + "/" + name; }
    Parameterrec& P() { return *G_origingParameterPtr; }
    void Read() {
        Browserlisteloeschen(browser_.Dateieintraege, browser_.Eintraganzahl);
        browser_.Ordnervol = FileSandbox::Spec(At("x")).vRefNum;
        browser_.Ordnerid = FileSandbox::DirID(dir_);
        Browsercatalog(browser_.Ordnervol, browser_.Ordnerid, &browser_, false);
    }
    void Run(SInt16 command, const Names& names) {
        Read();
        for (Browserdateirec* e = browser_.Dateieintraege; e; e = e->Naechster)
            e->Markiert = std::find(names.begin(), names.end(), e->Dateiname.str()) != names.end();
        Jpegsubmenu(&browser_, command, 0, nullptr);
    }
    void Jpeg(const std::string& name, const std::vector<std::string>& exiftoolArgs = {}) {
        ASSERT_TRUE(pvtest::RunProcess({kConvert, "-size", "48x32", "gradient:red-blue", "-quality", "90", At(name)})
                        .Ok());
        if (exiftoolArgs.empty()) return;
        std::vector<std::string> args = {kExiftool, "-q", "-overwrite_original"};
        args.insert(args.end(), exiftoolArgs.begin(), exiftoolArgs.end());
        args.push_back(At(name));
        ASSERT_TRUE(pvtest::RunProcess(args).Ok());
    }
};

// Command 4: the numbered series starts at the chosen moment and adds the
// step for each further file; a start past 2040 does not wrap.
TEST_F(FileCommands, ExifDateSeriesStepsThroughTheSelection) {
    if (!Have({kConvert, kExiftool})) GTEST_SKIP() << "judges missing";
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg"}) Jpeg(n, {"-DateTimeOriginal=2001:01:01 00:00:00"});
    const SInt32 start[6] = {2041, 12, 31, 23, 59, 45};
    SInt32* fields[6] = {&P().Browsersetexifdate1, &P().Browsersetexifdate2, &P().Browsersetexifdate3,
                         &P().Browsersetexifdate4, &P().Browsersetexifdate5, &P().Browsersetexifdate6};
    for (int i = 0; i < 6; ++i) *fields[i] = start[i];
    P().Browserexifincrementsecs = 10;
    P().Browserexifchangesetsfiledate = 0;
    Run(4, {"a.jpg", "b.jpg", "c.jpg"});
    EXPECT_EQ(Tag("-DateTimeOriginal", At("a.jpg")), "2041:12:31 23:59:45");
    EXPECT_EQ(Tag("-DateTimeOriginal", At("b.jpg")), "2041:12:31 23:59:55");
    EXPECT_EQ(Tag("-DateTimeOriginal", At("c.jpg")), "2042:01:01 00:00:05");
}

// A selected folder is walked with its subfolders: every file inside
// counts once, a sidecar that keeps a file's Finder comment is no file of
// its own, and the closing message names the number handled.
TEST_F(FileCommands, AFolderWalkCountsItsFilesNotTheirSidecars) {
    FileSandbox::Mkdir(At("trip"));
    FileSandbox::Mkdir(At("trip/day two"));
    FileSandbox::Write(At("trip/a.txt"), "a");
    FileSandbox::Write(At("trip/day two/b.txt"), "b");
    const FSSpec a = FileSandbox::Spec(At("trip/a.txt"));
    ASSERT_EQ(DTCommentSichern(a.vRefNum, a.parID, Str255(a.name), "kept", 4), noErr);
    ASSERT_TRUE(std::filesystem::exists(At("trip/._a.txt"))) << "the comment lives in a sidecar";
    pv::alerts::AnswerAlertsWith(1);
    Run(10, {"trip"});
    pv::alerts::AnswerAlertsWith(0);
    EXPECT_EQ(LastReport().message, 201);
    EXPECT_NE(LastReport().text.find("2 files"), std::string::npos) << LastReport().text;
}

// Command 63: the pattern reads both file dates out of the names; a name
// that gives month 13 is reported and keeps its dates.
TEST_F(FileCommands, FileDatesFromNames) {
    if (!Have({"/usr/bin/stat"})) GTEST_SKIP() << "stat missing";
    FileSandbox::Write(At("20090415_123456.txt"), "a");
    FileSandbox::Write(At("20450102_030405 long name.txt"), "b");
    FileSandbox::Write(At("20091315_000000.txt"), "c");
    const std::string before = StatTime(At("20091315_000000.txt"));
    G_prefstrptr->str[kPrefstrDatumsmuster] = Str255("YYYYMMDD_hhmmss");
    const UInt64 reports = ReportCount();
    Run(63, {"20090415_123456.txt", "20450102_030405 long name.txt", "20091315_000000.txt"});
    EXPECT_EQ(StatTime(At("20090415_123456.txt")), "2009-04-15 12:34:56");
    EXPECT_EQ(StatTime(At("20450102_030405 long name.txt")), "2045-01-02 03:04:05");
    EXPECT_EQ(StatTime(At("20091315_000000.txt")), before);
    EXPECT_GT(ReportCount(), reports);
    EXPECT_EQ(LastReport().alert, 31160);
}

// The pattern's parts: a letter that is absent keeps the base's value, and
// dates that do not exist are refused.
TEST_F(FileCommands, NamePatternParts) {
    struct Case {
        const char* name;
        const char* pattern;
        bool valid;
        Datumzeit result;
    };
    const Datumzeit base{1999, 6, 7, 8, 9, 10};
    const Case cases[] = {
        {"2012.jpg", "YYYY", true, {2012, 6, 7, 8, 9, 10}},
        {"IMG_20090415.jpg", "____YYYYMMDD", true, {2009, 4, 15, 8, 9, 10}},
        {"20090015.jpg", "YYYYMMDD", false, base},
        {"20090230.jpg", "YYYYMMDD", false, base},
        {"20080229_246000.jpg", "YYYYMMDD_hhmmss", false, base},
        {"20080229.jpg", "YYYYMMDD", true, {2008, 2, 29, 8, 9, 10}},
        {"short", "YYYYMMDD", false, base},
    };
    for (const Case& c : cases) {
        Datumzeit d = base;
        EXPECT_EQ(Datumausname(c.name, c.pattern, d), c.valid) << c.name;
        EXPECT_EQ(Exifdatumtext(d), Exifdatumtext(c.result)) << c.name;
    }
}

// Command 54: a file whose metadata lives only in XMP keeps it; a file with
// an IPTC caption gets it into XMP.
TEST_F(FileCommands, IptcToXmpMergesIntoTheExistingPacket) {
    if (!Have({kConvert, kExiftool})) GTEST_SKIP() << "judges missing";
    Jpeg("xmp.jpg", {"-XMP-dc:Description=Only in XMP", "-XMP-xmp:Label=Red", "-XMP-dc:Subject=harbour"});
    Jpeg("iptc.jpg", {"-IPTC:Caption-Abstract=From IPTC", "-IPTC:City=Kiel"});
    Run(54, {"xmp.jpg", "iptc.jpg"});
    EXPECT_EQ(Tag("-XMP-dc:Description", At("xmp.jpg")), "Only in XMP");
    EXPECT_EQ(Tag("-XMP-xmp:Label", At("xmp.jpg")), "Red");
    EXPECT_EQ(Tag("-XMP-dc:Subject", At("xmp.jpg")), "harbour");
    EXPECT_EQ(Tag("-XMP-dc:Description", At("iptc.jpg")), "From IPTC");
    EXPECT_EQ(Tag("-XMP-photoshop:City", At("iptc.jpg")), "Kiel");
    EXPECT_EQ(Tag("-IPTC:Caption-Abstract", At("iptc.jpg")), "From IPTC");
}

// Commands 36, 50, 53, 56 and 57: the EXIF date into IPTC (and XMP), the
// EXIF texts into IPTC, EXIF into XMP, the Finder comment into the caption
// and into the keywords.
TEST_F(FileCommands, ExifAndFinderCommentsIntoIptcAndXmp) {
    if (!Have({kConvert, kExiftool})) GTEST_SKIP() << "judges missing";
    Jpeg("date.jpg", {"-EXIF:DateTimeOriginal=2009:04:05 12:34:56"});
    Run(36, {"date.jpg"});
    EXPECT_EQ(Tag("-IPTC:DateCreated", At("date.jpg")), "2009:04:05");
    EXPECT_EQ(Tag("-XMP-exif:DateTimeOriginal", At("date.jpg")).substr(0, 19), "2009:04:05 12:34:56");

    Jpeg("texts.jpg", {"-EXIF:ImageDescription=Harbour at dusk", "-EXIF:Artist=Ann Lee",
                       "-EXIF:Copyright=(c) 2009 Ann Lee", "-EXIF:XPTitle=Boats", "-EXIF:XPKeywords=harbour"});
    Run(50, {"texts.jpg"});
    EXPECT_EQ(Tag("-IPTC:Caption-Abstract", At("texts.jpg")), "Harbour at dusk");
    EXPECT_EQ(Tag("-IPTC:By-line", At("texts.jpg")), "Ann Lee");
    EXPECT_EQ(Tag("-IPTC:CopyrightNotice", At("texts.jpg")), "(c) 2009 Ann Lee");
    EXPECT_EQ(Tag("-IPTC:ObjectName", At("texts.jpg")), "Boats");
    EXPECT_EQ(Tag("-IPTC:Keywords", At("texts.jpg")), "harbour");

    Jpeg("xmp.jpg", {"-EXIF:DateTimeOriginal=2010:11:12 01:02:03", "-EXIF:Make=Pixmaker", "-EXIF:FNumber=5.6"});
    Run(53, {"xmp.jpg"});
    EXPECT_EQ(Tag("-XMP-exif:DateTimeOriginal", At("xmp.jpg")).substr(0, 19), "2010:11:12 01:02:03");
    EXPECT_EQ(Tag("-XMP-tiff:Make", At("xmp.jpg")), "Pixmaker");
    EXPECT_EQ(Tag("-XMP-exif:FNumber", At("xmp.jpg")), "5.6");

    P().Iptcseparator = ';';
    for (const char* n : {"caption.jpg", "keywords.jpg"}) {
        Jpeg(n);
        const FSSpec s = FileSandbox::Spec(At(n));
        const std::string comment = "boats; sea ;quay";
        DTCommentSichern(s.vRefNum, s.parID, Str255(s.name), comment.data(), SInt32(comment.size()));
    }
    Run(56, {"caption.jpg"});
    Run(57, {"keywords.jpg"});
    EXPECT_EQ(Tag("-IPTC:Caption-Abstract", At("caption.jpg")), "boats; sea ;quay");
    EXPECT_EQ(Tag("-IPTC:Keywords", At("keywords.jpg")), "boats, sea, quay");
}

// Commands 25, 60, 8 and 9: the file name, the caption and the JPEG comment
// moved into each other.
TEST_F(FileCommands, NamesCaptionsAndComments) {
    if (!Have({kConvert, kExiftool})) GTEST_SKIP() << "judges missing";
    Jpeg("Holiday.2009.jpg");
    Run(25, {"Holiday.2009.jpg"});
    EXPECT_EQ(Tag("-IPTC:Caption-Abstract", At("Holiday.2009.jpg")), "Holiday.2009");
    Jpeg("twice.jpg");
    Run(60, {"twice.jpg"});
    Run(60, {"twice.jpg"});
    EXPECT_EQ(Judge({kExiftool, "-b", "-IPTC:Caption-Abstract", At("twice.jpg")}), "twice\rtwice");
    // A comment of 5000 bytes gives a caption of its first 2000.
    Jpeg("comment.jpg", {"-Comment=" + std::string(5000, 'c')});
    Run(8, {"comment.jpg"});
    EXPECT_EQ(Tag("-IPTC:Caption-Abstract", At("comment.jpg")).size(), 2000u);
    Jpeg("caption.jpg", {"-IPTC:Caption-Abstract=Caption to comment"});
    Run(9, {"caption.jpg"});
    EXPECT_EQ(Tag("-Comment", At("caption.jpg")), "Caption to comment");
    // Not a JPEG or TIFF: nothing happens.
    FileSandbox::Write(At("notes.png"), "not an image");
    Run(23, {"notes.png"});
    EXPECT_EQ(FileSandbox::Read(At("notes.png")), "not an image");
}

// Command 2: the JFIF density at 240 dpi, the pixels as they were; with
// the change kind 1 the EXIF resolution tags the file has follow.
TEST_F(FileCommands, JpegResolutionWithoutRecompression) {
    if (!Have({kConvert, kExiftool, kCompare})) GTEST_SKIP() << "judges missing";
    Jpeg("r.jpg", {"-EXIF:XResolution=72", "-EXIF:YResolution=72", "-EXIF:ResolutionUnit=inches"});
    std::filesystem::copy_file(At("r.jpg"), box_.Path("original.jpg"));
    FileSandbox::Write(At("other.txt"), "text");
    P().Browserjpegresolution = 240 << 16;
    P().Browserjpegresolutionchangekind = 0;
    Run(2, {"r.jpg", "other.txt"});  // two entries: the stored resolution is not preset from the file
    EXPECT_EQ(Tag("-JFIF:XResolution", At("r.jpg")), "240");
    EXPECT_EQ(Tag("-EXIF:XResolution", At("r.jpg")), "72");
    pvtest::ProcessOptions o;
    o.err = pvtest::Stream::Capture();
    o.out = pvtest::Stream::Capture();
    EXPECT_EQ(pvtest::RunProcess({kCompare, "-metric", "AE", At("r.jpg"), box_.Path("original.jpg"), "null:"}, o).err,
              "0");
    P().Browserjpegresolution = 300 << 16;
    P().Browserjpegresolutionchangekind = 1;
    Run(2, {"r.jpg", "other.txt"});
    EXPECT_EQ(Tag("-JFIF:XResolution", At("r.jpg")), "300");
    EXPECT_EQ(Tag("-EXIF:XResolution", At("r.jpg")), "300");
    EXPECT_EQ(pvtest::RunProcess({kCompare, "-metric", "AE", At("r.jpg"), box_.Path("original.jpg"), "null:"}, o).err,
              "0");

    // A file with XMP resolutions and an EXIF thumbnail: the XMP follows as
    // whole dots per inch, the thumbnail stays; a file without XMP gets none.
    ASSERT_TRUE(pvtest::RunProcess({kConvert, "-size", "16x12", "xc:green", box_.Path("thumb.jpg")}).Ok());
    Jpeg("x.jpg", {"-EXIF:XResolution=72", "-EXIF:YResolution=72", "-EXIF:ResolutionUnit=inches",
                   "-XMP-tiff:XResolution=72", "-XMP-tiff:YResolution=72", "-XMP-tiff:ResolutionUnit=cm",
                   "-ThumbnailImage<=" + box_.Path("thumb.jpg")});
    const std::string daumen = Judge({kExiftool, "-s3", "-b", "-ThumbnailImage", At("x.jpg")});
    ASSERT_FALSE(daumen.empty());
    P().Browserjpegresolution = 150 << 16;
    Run(2, {"x.jpg", "r.jpg"});
    EXPECT_EQ(Tag("-JFIF:XResolution", At("x.jpg")), "150");
    EXPECT_EQ(Tag("-EXIF:YResolution", At("x.jpg")), "150");
    EXPECT_EQ(Tag("-XMP-tiff:XResolution", At("x.jpg")), "150");
    EXPECT_EQ(Tag("-XMP-tiff:YResolution", At("x.jpg")), "150");
    EXPECT_EQ(Tag("-XMP-tiff:ResolutionUnit", At("x.jpg")), "inches");
    EXPECT_EQ(Judge({kExiftool, "-s3", "-b", "-ThumbnailImage", At("x.jpg")}), daumen);
    EXPECT_EQ(Tag("-XMP:all", At("r.jpg")), "");
}

// Command 48: the profile goes into JPEG files, their dates stay; other
// files are left alone.
TEST_F(FileCommands, ProfileEmbeddingKeepsTheDates) {
    const std::string icc = "/usr/share/color/icc/ghostscript/srgb.icc";
    if (!Have({kConvert, kExiftool}) || !FileSandbox::Exists(icc)) GTEST_SKIP() << "judges or profile missing";
    const std::string profile = FileSandbox::Read(icc);
    Jpeg("photo.jpeg");
    FileSandbox::Write(At("picture.png"), "png bytes");
    ASSERT_EQ(std::system(("touch -d '2044-05-06 07:08:09' '" + At("photo.jpeg") + "'").c_str()), 0);
    Read();
    for (Browserdateirec* e = browser_.Dateieintraege; e; e = e->Naechster) e->Markiert = true;
    Jpegsubmenu(&browser_, 48, profile.data(), SInt32(profile.size()));
    EXPECT_EQ(Tag("-ICC_Profile:ProfileDescription", At("photo.jpeg")), Tag("-ICC_Profile:ProfileDescription", icc));
    EXPECT_EQ(StatTime(At("photo.jpeg")), "2044-05-06 07:08:09");
    EXPECT_EQ(FileSandbox::Read(At("picture.png")), "png bytes");
}

// Command 47: only the listed tags stay; a file that is no JPEG is never
// handed to the JPEG writer; an exclude list of any length is cut at 64.
TEST_F(FileCommands, ExifCleanKeepsTheListedTags) {
    if (!Have({kConvert, kExiftool})) GTEST_SKIP() << "judges missing";
    Jpeg("c.jpg", {"-EXIF:Make=Maker", "-EXIF:Model=Model", "-EXIF:Artist=Someone", "-EXIF:Software=Soft"});
    ASSERT_TRUE(pvtest::RunProcess({kConvert, "-size", "8x8", "xc:gray", At("t.tif")}).Ok());
    ASSERT_TRUE(pvtest::RunProcess({kExiftool, "-q", "-overwrite_original", "-EXIF:Artist=Someone", At("t.tif")}).Ok());
    FileSandbox::Write(At("fake.jpg"), "no jpeg here");
    const std::string tiff = FileSandbox::Read(At("t.tif"));
    P().Exifdeleteexcludelist = Str255("10f;110");
    pv::ui::driver::AnswerNextModal(2);  // dialog 4026: item 2 goes on
    Run(47, {"c.jpg", "t.tif", "fake.jpg"});
    EXPECT_EQ(Tag("-EXIF:Make", At("c.jpg")), "Maker");
    EXPECT_EQ(Tag("-EXIF:Model", At("c.jpg")), "Model");
    EXPECT_EQ(Tag("-EXIF:Artist", At("c.jpg")), "");
    EXPECT_EQ(Tag("-EXIF:Software", At("c.jpg")), "");
    EXPECT_EQ(FileSandbox::Read(At("t.tif")), tiff);
    EXPECT_EQ(FileSandbox::Read(At("fake.jpg")), "no jpeg here");
    // The dialog's default button cancels: nothing changes.
    Run(47, {"c.jpg"});
    EXPECT_EQ(Tag("-EXIF:Make", At("c.jpg")), "Maker");

    std::string longList;
    for (int i = 1; i <= 200; ++i) longList += std::to_string(i) + " ";
    SInt32 tags[kExifausschlussmax + 1] = {};
    tags[kExifausschlussmax] = -7;
    EXPECT_EQ(Exifausschlussliste(longList, tags, kExifausschlussmax), kExifausschlussmax);
    EXPECT_EQ(tags[kExifausschlussmax], -7);
    const SInt32 n = Exifausschlussliste("0x10F, 0110 9003", tags, kExifausschlussmax);
    EXPECT_EQ(std::vector<SInt32>(tags, tags + n), (std::vector<SInt32>{0, 0x10F, 0x110, 0x9003}));
}

// Command 46: one header line, then a line per file; a second run appends
// without a header.
TEST_F(FileCommands, ExifExportAppendsLines) {
    if (!Have({kConvert, kExiftool})) GTEST_SKIP() << "judges missing";
    Jpeg("a.jpg", {"-EXIF:Make=One"});
    Jpeg("b.jpg", {"-EXIF:Make=Two", "-EXIF:Model=M"});
    Jpeg("plain.jpg");
    Run(46, {"a.jpg", "b.jpg", "plain.jpg"});
    auto lines = [this] {
        std::vector<std::string> out;
        const std::string text = FileSandbox::Read(At(kExifexportname));
        std::size_t start = 0;
        for (std::size_t cr; (cr = text.find('\r', start)) != std::string::npos; start = cr + 1)
            out.push_back(text.substr(start, cr - start));
        return out;
    };
    auto first = lines();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].rfind("Filename\t", 0), 0u);
    EXPECT_EQ(first[1].rfind("a.jpg\t", 0), 0u);
    EXPECT_NE(first[1].find("One"), std::string::npos);
    EXPECT_EQ(first[2].rfind("b.jpg\t", 0), 0u);
    Run(46, {"a.jpg", "b.jpg"});
    EXPECT_EQ(lines().size(), 5u);
}

// Commands 11 and 55 and dialog 469: running dates with a step, shifted
// dates, and a date before 1970 refused.
TEST_F(FileCommands, FileDateCommands) {
    if (!Have({"/usr/bin/stat"})) GTEST_SKIP() << "stat missing";
    for (const char* n : {"1.txt", "2.txt"}) FileSandbox::Write(At(n), n);
    ASSERT_EQ(std::system(("touch -d '2030-01-01 10:00:00' '" + At("1.txt") + "' '" + At("2.txt") + "'").c_str()), 0);
    // Both boxes off: each selected file's dates move by the step.
    P().Browsersetcreationdate = 0;
    P().Browsersetmodificationdate = 0;
    P().Browserdatesettings = 0;
    P().Browsersetdateoffset = 60;
    Run(11, {"1.txt", "2.txt"});
    EXPECT_EQ(StatTime(At("1.txt")), "2030-01-01 10:01:00");
    EXPECT_EQ(StatTime(At("2.txt")), "2030-01-01 10:01:00");
    // Modification date set: the first selected entry's date (shown in the
    // dialog), then one step further for the next file.
    P().Browsersetmodificationdate = 1;
    Run(11, {"1.txt", "2.txt"});
    EXPECT_EQ(StatTime(At("1.txt")), "2030-01-01 10:01:00");
    EXPECT_EQ(StatTime(At("2.txt")), "2030-01-01 10:02:00");
    // Command 55: years and hours added, past 2040.
    P().Browserchangecreationdate = 1;
    P().Browserchangemoddate = 1;
    const SInt32 shift[6] = {15, 0, 0, 2, 0, 0};
    std::copy(shift, shift + 6, P().Browserchangefiledate);
    Run(55, {"1.txt"});
    EXPECT_EQ(StatTime(At("1.txt")), "2045-01-01 12:01:00");
    // A date before 1970 is refused with message 273; headless, the dialog
    // then ends as cancelled and no file changes.
    SInt64 erstellt = 0, geaendert = Datumzusekunden(Datumzeit{1960, 1, 1, 0, 0, 0});
    P().Browsersetcreationdate = 0;
    EXPECT_FALSE(Dateidatumdialog(erstellt, geaendert));
    EXPECT_EQ(LastReport().message, 273);
}

}  // namespace

namespace {

// Commands 45, 32, 59 and 35 through the outside metadata tool, and 26 on
// the file's type and creator.
TEST_F(FileCommands, ExifCameraDatesAndTypes) {
    if (!Have({kConvert, kExiftool})) GTEST_SKIP() << "judges missing";
    Jpeg("f.jpg", {"-EXIF:Make=Old", "-EXIF:Software=Editor", "-EXIF:HostComputer=Box",
                   "-EXIF:DateTimeOriginal=2010:10:10 10:10:10"});
    // 45: the EXIF dates from the file's creation date (what the file
    // system keeps of it); the camera texts stay as they were.
    SInt64 erstellt = 0, geaendert = 0;
    ASSERT_EQ(Dogetfiledate(FileSandbox::Spec(At("f.jpg")), erstellt, geaendert), noErr);
    const std::string expected = Exifdatumtext(Sekundenzudatum(erstellt != 0 ? erstellt : geaendert));
    G_prefstrptr->str[kPrefstrKamerahersteller] = Str255("Kept");
    Run(45, {"f.jpg"});
    EXPECT_EQ(Tag("-EXIF:DateTimeOriginal", At("f.jpg")), expected);
    EXPECT_EQ(Tag("-EXIF:ModifyDate", At("f.jpg")), expected);
    EXPECT_EQ(Tag("-EXIF:Make", At("f.jpg")), "Old");
    EXPECT_EQ(G_prefstrptr->str[kPrefstrKamerahersteller].str(), "Kept");
    // 32: dialog 4001 shows the first file's Make, which then is stored and
    // written back; an empty text leaves its tag alone.
    G_prefstrptr->str[kPrefstrKameramodell] = Str255("Model X");
    Run(32, {"f.jpg"});
    EXPECT_EQ(G_prefstrptr->str[kPrefstrKamerahersteller].str(), "Old");
    EXPECT_EQ(Tag("-EXIF:Model", At("f.jpg")), "Model X");
    EXPECT_EQ(Tag("-EXIF:Software", At("f.jpg")), "Editor");
    // 35: the software tags go, ModifyDate becomes the capture date.
    Run(35, {"f.jpg"});
    EXPECT_EQ(Tag("-EXIF:Software", At("f.jpg")), "");
    EXPECT_EQ(Tag("-EXIF:HostComputer", At("f.jpg")), "");
    // 59: the IPTC date created at noon.
    ASSERT_TRUE(pvtest::RunProcess({kExiftool, "-q", "-overwrite_original", "-IPTC:DateCreated=2011:12:13",
                                    At("f.jpg")})
                    .Ok());
    Run(59, {"f.jpg"});
    EXPECT_EQ(Tag("-EXIF:DateTimeOriginal", At("f.jpg")), "2011:12:13 12:00:00");
    // 26: only the creator changes when only the creator is chosen.
    FileSandbox::Write(At("doc.bin"), "x");
    P().Browserchangetype = 0;
    P().Browserchangecreator = 1;
    P().Browserchangetypeval = FourCC("TEXT");
    P().Browserchangecreatorval = FourCC("ABCD");
    const FSSpec doc = FileSandbox::Spec(At("doc.bin"));
    FInfo before{};
    ASSERT_EQ(FSpGetFInfo(&doc, &before), noErr);
    Run(26, {"doc.bin"});
    FInfo after{};
    ASSERT_EQ(FSpGetFInfo(&doc, &after), noErr);
    EXPECT_EQ(after.fdCreator, FourCC("ABCD"));
    EXPECT_EQ(after.fdType, before.fdType);
}


// ---- IPTC find and replace, GPS tracks and KML

constexpr const char* kGpsbabel = "/usr/bin/gpsbabel";
constexpr const char* kXmllint = "/usr/bin/xmllint";

// UTC seconds since 1904 of a GPX time.
SInt64 Utc(const char* text) {
    SInt64 t = 0;
    EXPECT_TRUE(pv::gpx::Gpxzeitlesen(text, t)) << text;
    return t;
}

// The commands that select first and then run dialogs of their own.
class SelectedFiles : public FileCommands {
protected:
    void SetUp() override {
        FileCommands::SetUp();
        pv::gpx::Trackleeren();
    }
    void TearDown() override {
        pv::gpx::Trackleeren();
        pv::alerts::AnswerAlertsWith(0);
        FileCommands::TearDown();
    }
    void Select(const Names& names) {
        Read();
        for (Browserdateirec* e = browser_.Dateieintraege; e; e = e->Naechster)
            e->Markiert = std::find(names.begin(), names.end(), e->Dateiname.str()) != names.end();
    }
    Browserdateirec* Entry(const std::string& name) {
        for (Browserdateirec* e = browser_.Dateieintraege; e; e = e->Naechster)
            if (e->Dateiname.str() == name) return e;
        return nullptr;
    }
    // A picture with UTF-8 IPTC texts.
    void Image(const std::string& name, std::vector<std::string> tags) {
        tags.insert(tags.begin(), {"-charset", "iptc=UTF8", "-IPTC:CodedCharacterSet=UTF8"});
        Jpeg(name, tags);
    }
    std::string Iptctag(const std::string& tag, const std::string& name) { return Tag(tag, At(name)); }
    // Several tags of one file as exiftool prints them alone, in one run
    // (-T: tab-separated, in the order asked).
    Names Iptctags(const Names& tags, const std::string& name) {
        std::vector<std::string> args = {kExiftool, "-T"};
        args.insert(args.end(), tags.begin(), tags.end());
        args.push_back(At(name));
        Names values;
        std::istringstream in(Judge(args));
        for (std::string v; std::getline(in, v, '\t');) values.push_back(v);
        return values;
    }
    // Latitude and longitude as exiftool reads them (signed degrees); false
    // without a position.
    bool Position(const std::string& path, double& lat, double& lon) {
        std::istringstream in(Judge({kExiftool, "-n", "-s3", "-Composite:GPSLatitude", "-Composite:GPSLongitude", path}));
        return bool(in >> lat >> lon);
    }
    // The positions of the JPEG files of the folders, by folder and name, in
    // one run.
    std::map<std::string, std::map<std::string, std::pair<double, double>>> Positions(const Names& ordner) {
        std::map<std::string, std::map<std::string, std::pair<double, double>>> m;
        std::vector<std::string> args = {kExiftool, "-n", "-T", "-ext", "jpg", "-Directory", "-FileName",
                                         "-Composite:GPSLatitude", "-Composite:GPSLongitude"};
        args.insert(args.end(), ordner.begin(), ordner.end());
        std::istringstream in(Judge(args));
        for (std::string zeile; std::getline(in, zeile);) {
            std::istringstream z(zeile);
            std::string folder, name, lat, lon;
            if (!std::getline(z, folder, '\t') || !std::getline(z, name, '\t') || !std::getline(z, lat, '\t') ||
                !std::getline(z, lon, '\t'))
                continue;
            if (lat == "-" || lon == "-") continue;
            m[folder][name] = {std::stod(lat), std::stod(lon)};
        }
        return m;
    }
    void Load(const std::string& path) {
        FSSpec spec = FileSandbox::Spec(path);
        Opengpxfile(&spec, 1);
    }
};

// The single pair through its dialog: captions, headlines and keywords of
// JPEG and TIFF files change; a PNG file and a file without a match stay as
// they were; "x" to "ax" ends.
TEST_F(SelectedFiles, SinglePairThroughTheDialog) {
    if (!Have({kExiftool, kConvert})) GTEST_SKIP() << "judges missing";
    Image("a.jpg", {"-IPTC:Caption-Abstract=Berlin, Berlin", "-IPTC:Headline=BERLIN", "-IPTC:Keywords=Berlin",
                    "-IPTC:Keywords=Spree"});
    Image("b.tif", {"-IPTC:Caption-Abstract=x marks Berlin"});
    Image("c.png", {"-XMP-dc:Description=Berlin"});
    Image("d.jpg", {"-IPTC:Caption-Abstract=Hamburg"});
    const std::string unberuehrt = FileSandbox::Read(At("d.jpg"));
    G_prefstrptr->str[pv::iptcreplace::kSuchslot] = Str255("Berlin");
    G_prefstrptr->str[pv::iptcreplace::kErsatzslot] = Str255("M\xC3\xBCnchen");  // UTF-8
    Select({"a.jpg", "b.tif", "c.png", "d.jpg"});
    pv::ui::driver::AnswerNextModal(1);
    Browseriptcfindandreplace(&browser_);
    EXPECT_EQ(Iptctags({"-IPTC:Caption-Abstract", "-IPTC:Headline", "-IPTC:Keywords", "-XMP-dc:Description"}, "a.jpg"),
              (Names{"M\xC3\xBCnchen, M\xC3\xBCnchen", "BERLIN", "M\xC3\xBCnchen, Spree", "M\xC3\xBCnchen, M\xC3\xBCnchen"}));
    EXPECT_EQ(Iptctag("-IPTC:Caption-Abstract", "b.tif"), "x marks M\xC3\xBCnchen");
    EXPECT_EQ(Iptctag("-XMP-dc:Description", "c.png"), "Berlin");
    EXPECT_EQ(FileSandbox::Read(At("d.jpg")), unberuehrt);
    G_prefstrptr->str[pv::iptcreplace::kSuchslot] = Str255("x");
    G_prefstrptr->str[pv::iptcreplace::kErsatzslot] = Str255("ax");
    Select({"b.tif"});
    Jpegsubmenu(&browser_, 34, 0, nullptr);
    EXPECT_EQ(Iptctag("-IPTC:Caption-Abstract", "b.tif"), "ax marks M\xC3\xBCnchen");
    // The run ends by saying how many texts were replaced; none is said too.
    EXPECT_EQ(pv::alerts::LastReport().message, 257);
    EXPECT_EQ(pv::alerts::LastReport().text, "Replacements made in the IPTC fields: 1.");
    G_prefstrptr->str[pv::iptcreplace::kSuchslot] = Str255("nowhere");
    Jpegsubmenu(&browser_, 34, 0, nullptr);
    EXPECT_EQ(pv::alerts::LastReport().text, "Replacements made in the IPTC fields: 0.");
    // Cancel: nothing runs, the stored texts stay.
    G_prefstrptr->str[pv::iptcreplace::kSuchslot] = Str255("marks");
    pv::ui::driver::AnswerNextModal(2);
    Browseriptcfindandreplace(&browser_);
    EXPECT_EQ(Iptctag("-IPTC:Caption-Abstract", "b.tif"), "ax marks M\xC3\xBCnchen");
}

// Several pairs in order; a pair without a find text is passed over.
TEST_F(SelectedFiles, SeveralPairsInOrder) {
    if (!Have({kExiftool, kConvert})) GTEST_SKIP() << "judges missing";
    Image("a.jpg", {"-IPTC:Caption-Abstract=red green blue", "-IPTC:City=Rome"});
    for (SInt16 s = 0; s < 2 * pv::iptcreplace::kPaare; ++s) G_prefstrptr->str[pv::iptcreplace::kPaarslot + s] = Str255();
    G_prefstrptr->str[96] = Str255("red");
    G_prefstrptr->str[97] = Str255("green");
    G_prefstrptr->str[99] = Str255("ignored");
    G_prefstrptr->str[100] = Str255("green");
    G_prefstrptr->str[101] = Str255("cyan");
    G_prefstrptr->str[114] = Str255("Rome");
    G_prefstrptr->str[115] = Str255("Roma");
    Select({"a.jpg"});
    pv::ui::driver::AnswerNextModal(1);
    Browseriptcmultiplefindandreplace(&browser_);
    EXPECT_EQ(Iptctag("-IPTC:Caption-Abstract", "a.jpg"), "cyan cyan blue");
    EXPECT_EQ(Iptctag("-IPTC:City", "a.jpg"), "Roma");
}

// A file that is no JPEG in a JPEG's name: the resolution change says so.
TEST_F(SelectedFiles, FailedResolutionChangeIsReported) {
    FileSandbox::Write(At("broken.jpg"), "not a jpeg at all");
    G_origingParameterPtr->Browserjpegresolution = 300 << 16;
    G_origingParameterPtr->Browserjpegresolutionchangekind = 0;
    Select({"broken.jpg", "x.txt"});
    FileSandbox::Write(At("x.txt"), "x");
    Select({"broken.jpg", "x.txt"});
    const UInt64 vorher = pv::alerts::ReportCount();
    Jpegsubmenu(&browser_, 2, 0, nullptr);
    EXPECT_EQ(pv::alerts::ReportCount(), vorher + 1);
    EXPECT_EQ(FileSandbox::Read(At("broken.jpg")), "not a jpeg at all");
}

// Photos taken at 12:00 to 12:08 by a camera set to UTC+2 get the positions
// that exiftool's own geotagging computes from the same track, read as GPX,
// as NMEA made by gpsbabel, and as comma-separated lines made by gpsbabel.
TEST_F(SelectedFiles, GeotaggingMatchesExiftool) {
    if (!Have({kExiftool, kConvert, kGpsbabel})) GTEST_SKIP() << "judges missing";
    std::string gpx =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"t\" "
        "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>\n";
    const double lats[] = {47.3769, 47.3781, 47.3795, 47.3811, 47.3828, 47.3840};
    const double lons[] = {8.5417, 8.5433, 8.5452, 8.5470, -8.5489, -8.5511};
    const char* zeiten[] = {"10:00:00", "10:01:00", "10:02:30", "10:04:00", "10:06:00", "10:08:00"};
    for (int i = 0; i < 6; ++i) {
        char zeile[256];
        std::snprintf(zeile, sizeof zeile,
                      "<trkpt lat=\"%.7f\" lon=\"%.7f\"><ele>%d</ele><fix>3d</fix><time>2024-05-17T%sZ</time></trkpt>\n",
                      lats[i], lons[i], 400 + i * 3, zeiten[i]);
        gpx += zeile;
    }
    gpx += "</trkseg></trk></gpx>\n";
    const std::string tracks = box_.Path("work/tracks");
    FileSandbox::Mkdir(tracks);
    FileSandbox::Write(tracks + "/walk.gpx", gpx);
    const std::string style = tracks + "/logger.style";
    FileSandbox::Write(style,
                       "FIELD_DELIMITER COMMA\nRECORD_DELIMITER NEWLINE\nBADCHARS COMMA\n"
                       "PROLOGUE INDEX,TAG,DATE,TIME,LATITUDE N/S,LONGITUDE E/W,HEIGHT\n"
                       "OFIELD INDEX,\"1\",\"%d\"\nOFIELD CONSTANT,\"T\",\"%s\"\nOFIELD GMT_TIME,\"\",\"%y%m%d\"\n"
                       "OFIELD GMT_TIME,\"\",\"%H%M%S\"\nOFIELD LAT_DIRDECIMAL,\"\",\"%.8f%c\"\n"
                       "OFIELD LON_DIRDECIMAL,\"\",\"%.8f%c\"\nOFIELD ALT_METERS,\"\",\"%.1f\"\n");
    ASSERT_TRUE(pvtest::RunProcess({kGpsbabel, "-t", "-i", "gpx", "-f", tracks + "/walk.gpx", "-o", "nmea", "-F", tracks + "/walk.log"}).Ok());
    ASSERT_TRUE(pvtest::RunProcess({kGpsbabel, "-t", "-i", "gpx", "-f", tracks + "/walk.gpx", "-o", "xcsv,style=" + style, "-F",
                       tracks + "/walk.csv"})
                    .Ok());
    // Camera times (UTC+2); the last one lies past the track. One base
    // picture, dated six times in one exiftool run; each track gets copies
    // of the six in the browser's folder and in the judged one.
    const std::vector<std::string> aufnahmen = {"12:00:00", "12:00:30", "12:02:10", "12:05:01", "12:07:59", "12:09:00"};
    const std::string basis = box_.Path("work/base.jpg");
    ASSERT_TRUE(pvtest::RunProcess({kConvert, "-size", "16x16", "xc:gray", basis}).Ok());
    const std::string datiert = box_.Path("work/dated");
    FileSandbox::Mkdir(datiert);
    // (The commands stand on the command line, so that the judge cache knows
    // the files.)
    std::vector<std::string> datieren = {kExiftool};
    for (std::size_t i = 0; i < aufnahmen.size(); ++i) {
        const std::string bild = datiert + "/" + std::to_string(i) + ".jpg";
        std::filesystem::copy_file(basis, bild);
        datieren.insert(datieren.end(),
                        {"-q", "-overwrite_original", "-DateTimeOriginal=2024:05:17 " + aufnahmen[i], bild, "-execute"});
    }
    ASSERT_TRUE(pvtest::RunProcess(datieren).Ok());
    const std::string judged = box_.Path("work/judged");
    FileSandbox::Mkdir(judged);
    const char* spuren[] = {"walk.gpx", "walk.log", "walk.csv"};
    std::map<std::string, Names> namen;
    // exiftool's answer, one run for the three: from the same file, except
    // the CSV lines it cannot read, which carry the GPX's values.
    std::vector<std::string> urteil = {kExiftool};
    for (const char* spur : spuren) {
        const std::string quelle = std::string(spur) == "walk.log" ? "walk.log" : "walk.gpx";
        urteil.insert(urteil.end(), {"-q", "-overwrite_original", "-api", "GeoMaxExtSecs=0", "-geotag",
                                     tracks + "/" + quelle, "-geotime<${DateTimeOriginal}+02:00"});
        for (std::size_t i = 0; i < aufnahmen.size(); ++i) {
            const std::string name = std::string(spur).substr(5) + "-" + std::to_string(i) + ".jpg";
            namen[spur].push_back(name);
            std::filesystem::copy_file(datiert + "/" + std::to_string(i) + ".jpg", At(name));
            std::filesystem::copy_file(datiert + "/" + std::to_string(i) + ".jpg", judged + "/" + name);
            urteil.push_back(judged + "/" + name);
        }
        urteil.push_back("-execute");
    }
    Judge(urteil);
    // Ours: each track applied to its own six; the positions of all are
    // read at the end (a later track leaves the earlier files as they were).
    std::map<std::string, int> hatgps;
    for (const char* spur : spuren) {
        SCOPED_TRACE(spur);
        Load(tracks + "/" + spur);
        ASSERT_EQ(G_gpxcount, 6);
        G_origingParameterPtr->Defaulttimezone = 18;  // "UTC+2"
        Select(namen[spur]);
        Applygpx(&browser_);
        EXPECT_EQ(G_origingParameterPtr->Timezoneoffset, 7200);
        for (const std::string& n : namen[spur]) {
            ASSERT_NE(Entry(n), nullptr) << n;
            hatgps[n] = Entry(n)->Hatgps;
        }
    }
    auto positionen = Positions({dir_, judged});
    const auto& unsere = positionen[dir_];
    const auto& erwartet = positionen[judged];
    for (const char* spur : spuren) {
        SCOPED_TRACE(spur);
        for (std::size_t i = 0; i < namen[spur].size(); ++i) {
            const std::string& name = namen[spur][i];
            SCOPED_TRACE(name);
            const auto a = unsere.find(name), b = erwartet.find(name);
            const bool ours = a != unsere.end(), theirs = b != erwartet.end();
            ASSERT_EQ(ours, i + 1 < namen[spur].size());
            EXPECT_EQ(ours, theirs);
            EXPECT_EQ(hatgps[name], ours ? 1 : 0);
            if (!ours || !theirs) continue;
            EXPECT_NEAR(a->second.first, b->second.first, 1e-6);
            EXPECT_NEAR(a->second.second, b->second.second, 1e-6);
        }
    }
}

// A kept old position leaves the entry unmarked; Cancel in the time-zone
// dialog changes nothing.
TEST_F(SelectedFiles, DeclinedReplacementAndCancel) {
    if (!Have({kExiftool, kConvert})) GTEST_SKIP() << "judges missing";
    Jpeg("old.jpg", {"-DateTimeOriginal=2024:05:17 10:00:30", "-GPSLatitude=1", "-GPSLatitudeRef=N",
                         "-GPSLongitude=2", "-GPSLongitudeRef=E"});
    Gpxpunkteinfuegen(Utc("2024-05-17T10:00:00Z"), 47, 8, 0, Str255());
    Gpxpunkteinfuegen(Utc("2024-05-17T10:01:00Z"), 48, 9, 0, Str255());
    G_origingParameterPtr->Defaulttimezone = 16;  // "UTC"
    Select({"old.jpg"});
    pv::ui::driver::AnswerNextModal(2);  // the time-zone dialog: Cancel
    Applygpx(&browser_);
    double lat = 0, lon = 0;
    ASSERT_TRUE(Position(At("old.jpg"), lat, lon));
    EXPECT_DOUBLE_EQ(lat, 1);
    pv::alerts::AnswerAlertsWith(1);  // keep the old position
    Applygpx(&browser_);
    ASSERT_TRUE(Position(At("old.jpg"), lat, lon));
    EXPECT_DOUBLE_EQ(lat, 1);
    EXPECT_EQ(Entry("old.jpg")->Hatgps, 0);
    pv::alerts::AnswerAlertsWith(2);  // replace
    Applygpx(&browser_);
    ASSERT_TRUE(Position(At("old.jpg"), lat, lon));
    EXPECT_NEAR(lat, 47.5, 1e-6);
    EXPECT_EQ(Entry("old.jpg")->Hatgps, 1);
}

// Photos that keep their EXIF in a PNG, WebP or HEIF file are geotagged by
// their capture date as a JPEG is (the position as exiftool reads it back).
TEST_F(SelectedFiles, PngWebpAndHeifPhotosAreGeotagged) {
    if (!Have({kExiftool, kConvert})) GTEST_SKIP() << "judges missing";
    const Names namen = {"shot.png", "shot.webp", "shot.heic"};
    for (const std::string& n : namen) Jpeg(n, {"-q", "-EXIF:DateTimeOriginal=2024:05:17 10:00:30"});
    Gpxpunkteinfuegen(Utc("2024-05-17T10:00:00Z"), 47, 8, 0, Str255());
    Gpxpunkteinfuegen(Utc("2024-05-17T10:01:00Z"), 48, 9, 0, Str255());
    G_origingParameterPtr->Defaulttimezone = 16;  // "UTC"
    Select(namen);
    Applygpx(&browser_);
    for (const std::string& n : namen) {
        SCOPED_TRACE(n);
        double lat = 0, lon = 0;
        ASSERT_TRUE(Position(At(n), lat, lon));
        EXPECT_NEAR(lat, 47.5, 1e-6);
        EXPECT_NEAR(lon, 8.5, 1e-6);
        ASSERT_NE(Entry(n), nullptr);
        EXPECT_EQ(Entry(n)->Hatgps, 1);
    }
}

// KML beside the images with a position: valid XML with escaped names and
// captions, replaced by a second run; a failed rename is reported and
// leaves no hidden file.
TEST_F(SelectedFiles, KmlDocumentsBesideGeotaggedImages) {
    if (!Have({kExiftool, kConvert, kXmllint})) GTEST_SKIP() << "judges missing";
    Jpeg("Fish & Chips.jpg", {"-GPSLatitude=33.5", "-GPSLatitudeRef=S", "-GPSLongitude=70.25",
                                  "-GPSLongitudeRef=W", "-IPTC:Caption-Abstract=Harbour & <pier>"});
    Jpeg("plain.jpeg", {"-GPSLatitude=47.369897", "-GPSLatitudeRef=N", "-GPSLongitude=8.543517",
                            "-GPSLongitudeRef=E"});
    Jpeg("none.jpg", {"-Artist=x"});
    Select({"Fish & Chips.jpg", "plain.jpeg", "none.jpg"});
    testing::internal::CaptureStderr();
    Createkml(&browser_);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("2 KML files were written"), std::string::npos) << "what was written is said: " << said;
    Createkml(&browser_);
    std::vector<std::string> namen;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) namen.push_back(e.path().filename());
    std::sort(namen.begin(), namen.end());
    EXPECT_EQ(namen, (std::vector<std::string>{"Fish & Chips.jpg", "Fish & Chips.kml", "none.jpg", "plain.jpeg",
                                               "plain.kml"}));
    for (const char* kml : {"Fish & Chips.kml", "plain.kml"}) {
        pvtest::ProcessOptions o;
        o.err = pvtest::Stream::Capture();
        const pvtest::ProcessResult r = pvtest::RunProcess({kXmllint, "--noout", At(kml)}, o);
        EXPECT_TRUE(r.Ok()) << kml << ": " << r.err;
    }
    const std::string fish = FileSandbox::Read(At("Fish & Chips.kml"));
    EXPECT_NE(fish.find("<name>Fish &amp; Chips.jpg</name>"), std::string::npos);
    EXPECT_NE(fish.find("<description>Harbour &amp; &lt;pier></description>"), std::string::npos);
    EXPECT_NE(fish.find("<coordinates>-70.2500000000,-33.5000000000,0.0000000000</coordinates>"), std::string::npos);
    const std::string plain = FileSandbox::Read(At("plain.kml"));
    EXPECT_NE(plain.find("<description>plain.jpeg</description>"), std::string::npos);
    // A folder in the document's place: the rename fails and is reported.
    std::filesystem::remove(At("plain.kml"));
    FileSandbox::Mkdir(At("plain.kml"));
    FileSandbox::Write(At("plain.kml/inside"), "x");
    Select({"plain.jpeg"});
    const UInt64 vorher = pv::alerts::ReportCount();
    testing::internal::CaptureStderr();
    Createkml(&browser_);
    const std::string failed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(pv::alerts::ReportCount(), vorher + 1);
    EXPECT_EQ(failed.find("was written"), std::string::npos) << failed;
    // One document: its name and folder.
    std::filesystem::remove_all(At("plain.kml"));
    testing::internal::CaptureStderr();
    Createkml(&browser_);
    const std::string one = testing::internal::GetCapturedStderr();
    EXPECT_NE(one.find("plain.kml"), std::string::npos) << one;
    EXPECT_NE(one.find("pics"), std::string::npos) << one;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
        EXPECT_NE(e.path().filename().string().rfind(".pv-kml", 0), 0u) << e.path();
}

// Removing positions after alert 2026: Cancel keeps them, Remove takes them
// from the files that have one.
TEST_F(SelectedFiles, RemovingPositions) {
    if (!Have({kExiftool, kConvert})) GTEST_SKIP() << "judges missing";
    Jpeg("a.jpg", {"-GPSLatitude=10", "-GPSLatitudeRef=N", "-GPSLongitude=20", "-GPSLongitudeRef=E"});
    Jpeg("b.jpg", {"-Artist=x"});
    Select({"a.jpg", "b.jpg"});
    Entry("a.jpg")->Hatgps = 1;
    double lat = 0, lon = 0;
    pv::alerts::AnswerAlertsWith(1);
    Deletegps(&browser_);
    EXPECT_TRUE(Position(At("a.jpg"), lat, lon));
    // Escape is Cancel; Return presses the question's default, Remove.
    pv::alerts::AnswerAlertsWith(0);
    pv::ui::driver::TypeKey(27);
    Deletegps(&browser_);
    EXPECT_TRUE(Position(At("a.jpg"), lat, lon));
    pv::ui::driver::TypeKey(13);
    Deletegps(&browser_);
    EXPECT_FALSE(Position(At("a.jpg"), lat, lon));
    EXPECT_EQ(Entry("a.jpg")->Hatgps, 0);
    EXPECT_EQ(Tag("-Artist", At("b.jpg")), "x");
}

// Paste IPTC and Paste EXIF and GPS from the clipboard into the selection:
// the IPTC record goes into JPEG and (as XMP) PNG files, the EXIF segment only
// into the JPEG file (its own IPTC stays), the position into every file.
TEST_F(SelectedFiles, PastingMetadataIntoTheSelection) {
    if (!Have({kExiftool, kConvert})) GTEST_SKIP() << "judges missing";
    Image("source.jpg", {"-IPTC:Caption-Abstract=Pasted caption", "-IPTC:Keywords=pier", "-Make=Pastemaker",
                         "-GPSLatitude=33.5", "-GPSLatitudeRef=S", "-GPSLongitude=70.25", "-GPSLongitudeRef=W"});
    Image("a.jpg", {"-IPTC:Caption-Abstract=Own caption", "-Make=Oldmaker"});
    ASSERT_TRUE(pvtest::RunProcess({kConvert, "-size", "16x16", "xc:green", At("b.png")}).Ok());
    const FSSpec quelle = FileSandbox::Spec(At("source.jpg"));
    auto Legen = [](OSType flavour, Handle h) {
        ASSERT_NE(h, nullptr);
        HLock(h);
        Prvputscrap(SInt32(GetHandleSize(h)), flavour, *h);
        DisposeHandle(h);
    };
    // Nothing on the clipboard: nothing written.
    Prvzeroscrap();
    Select({"a.jpg", "b.png"});
    EXPECT_EQ(Browseriptceinsetzen(&browser_), 0);
    EXPECT_EQ(Browserexifeinsetzen(&browser_), 0);
    {
        FileMetadata m(quelle);
        Legen(FourCC("ANPA"), Iptcrecorderzeugen(m.iptc));
    }
    EXPECT_EQ(Browseriptceinsetzen(&browser_), 2);
    EXPECT_EQ(Iptctag("-IPTC:Caption-Abstract", "a.jpg"), "Pasted caption");
    // A PNG file carries it in its XMP packet.
    EXPECT_EQ(Iptctag("-XMP:Description", "b.png"), "Pasted caption");
    EXPECT_EQ(Iptctag("-XMP:Subject", "b.png"), "pier");
    Prvzeroscrap();
    Handle segment = nullptr;
    ReadEXIFSegmentHandle(quelle, segment);
    Legen(FourCC("EXIF"), segment);
    const UInt64 meldungen = ReportCount();
    EXPECT_EQ(Browserexifeinsetzen(&browser_), 1);
    EXPECT_EQ(ReportCount(), meldungen) << "the PNG file is passed over, not refused";
    EXPECT_EQ(Tag("-Make", At("a.jpg")), "Pastemaker");
    EXPECT_EQ(Iptctag("-IPTC:Caption-Abstract", "a.jpg"), "Pasted caption");
    EXPECT_EQ(Tag("-Make", At("b.png")), "");
    double lat = 0, lon = 0;
    EXPECT_FALSE(Position(At("b.png"), lat, lon));
    // The position flavour reaches every selected file.
    Prvzeroscrap();
    segment = nullptr;
    ReadEXIFSegmentHandle(quelle, segment);
    Legen(FourCC("GPS "), segment);
    pv::alerts::AnswerAlertsWith(2);
    EXPECT_EQ(Browserexifeinsetzen(&browser_), 2);
    for (const char* n : {"a.jpg", "b.png"}) {
        ASSERT_TRUE(Position(At(n), lat, lon)) << n;
        EXPECT_NEAR(lat, -33.5, 1e-6) << n;
        EXPECT_NEAR(lon, -70.25, 1e-6) << n;
        EXPECT_EQ(Entry(n)->Hatgps, 1) << n;
    }
    Prvzeroscrap();
}

// Copy EXIF and Copy GPS of the Copy submenu (EditMenuCommands) with a
// browser in front: each puts the first selected file's segment on the
// clipboard under its own flavour, and pasting it gives the whole EXIF, or
// only the position.
TEST_F(SelectedFiles, CopyingExifAndPositionPutTheirOwnFlavours) {
    if (!Have({kExiftool, kConvert})) GTEST_SKIP() << "judges missing";
    Image("source.jpg", {"-Make=Copymaker", "-GPSLatitude=12.5", "-GPSLatitudeRef=N", "-GPSLongitude=3.25",
                         "-GPSLongitudeRef=E"});
    Image("a.jpg", {"-Make=Oldmaker"});
    Image("b.jpg", {"-Make=Keptmaker"});
    Menuekontext k;
    k.browser = &browser_;
    k.istbrowser = true;
    auto hat = [](OSType flavour) {
        Size n = 0;
        return GetScrapFlavorSize(kScrapRefNone, flavour, &n) == noErr && n > 0;
    };
    Prvzeroscrap();
    Select({"source.jpg"});
    Kopierenmenuebehandlung(k, 10, 0);
    EXPECT_TRUE(hat(FourCC("EXIF")));
    EXPECT_FALSE(hat(FourCC("GPS ")));
    Select({"a.jpg"});
    pv::alerts::AnswerAlertsWith(2);
    EXPECT_EQ(Browserexifeinsetzen(&browser_), 1);
    EXPECT_EQ(Tag("-Make", At("a.jpg")), "Copymaker");

    Prvzeroscrap();
    Select({"source.jpg"});
    Kopierenmenuebehandlung(k, 11, 0);
    EXPECT_TRUE(hat(FourCC("GPS ")));
    EXPECT_FALSE(hat(FourCC("EXIF")));
    Select({"b.jpg"});
    EXPECT_EQ(Browserexifeinsetzen(&browser_), 1);
    double lat = 0, lon = 0;
    ASSERT_TRUE(Position(At("b.jpg"), lat, lon));
    EXPECT_NEAR(lat, 12.5, 1e-6);
    EXPECT_NEAR(lon, 3.25, 1e-6);
    EXPECT_EQ(Tag("-Make", At("b.jpg")), "Keptmaker");
    Prvzeroscrap();
}

// The contextual menu's file commands, chosen as the menu dispatches them,
// judged by what they leave in the files (exiftool and stat).
TEST_F(SelectedFiles, ContextMenuFileCommandsChangeTheFiles) {
    if (!Have({kExiftool, kConvert})) GTEST_SKIP() << "judges missing";
    struct Case {
        SInt16 menu, item, code;  // a submenu item, or a code of the main menu (menu 0)
        const char* what;
        std::function<bool()> done;
    };
    auto Mode = [&](const char* n) {
        struct stat st {};
        return stat(At(n).c_str(), &st) == 0 ? st.st_mode : mode_t(0);
    };
    auto Aliase = [&] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir_)) {
            const std::string name = e.path().filename();
            n += name.rfind("a.jpg", 0) == 0 && name != "a.jpg";
        }
        return n;
    };
    const Case cases[] = {
        {0, 0, 72, "Lock", [&] { return (Mode("a.jpg") & S_IWUSR) == 0; }},
        {0, 0, 73, "Unlock", [&] { return (Mode("a.jpg") & S_IWUSR) != 0; }},
        {0, 0, 134, "Make Aliases", [&] { return Aliase() == 1; }},
        {156, 11, 0, "Remove EXIF Thumbnails", [&] { return Tag("-ThumbnailImage", At("a.jpg")).empty(); }},
        {156, 24, 0, "File Name into IPTC Caption",
         [&] { return Iptctag("-IPTC:Caption-Abstract", "a.jpg").find("a") != std::string::npos; }},
        {156, 31, 0, "Write XMP Sidecar Files", [&] { return std::filesystem::exists(At("a.xmp")); }},
        {156, 4, 0, "Set EXIF Date from File Date",
         [&] { return Tag("-DateTimeOriginal", At("a.jpg")) == StatTime(At("a.jpg")).substr(0, 19).replace(4, 1, ":").replace(7, 1, ":"); }},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(dir_);
        FileSandbox::Mkdir(dir_);
        Jpeg("a.jpg", {"-Artist=x", "-IPTC:Keywords=harbour"});
        ASSERT_TRUE(pvtest::RunProcess({kConvert, "-size", "16x12", "xc:red", At("t.jpg")}).Ok());
        ASSERT_TRUE(pvtest::RunProcess({kExiftool, "-q", "-overwrite_original", "-ThumbnailImage<=" + At("t.jpg"),
                                        At("a.jpg")}).Ok());
        std::filesystem::remove(At("t.jpg"));
        if (c.code == 73) ASSERT_EQ(chmod(At("a.jpg").c_str(), 0444), 0);
        Select({"a.jpg"});
        ASSERT_FALSE(c.done()) << c.what << " before";
        Kontexttabelle tabelle;
        if (c.code) tabelle.Setzen(1).code = c.code;
        if (c.menu)
            pv::shell::context::Browserauswahlauswerten(&browser_, c.item, c.menu, tabelle, tabelle);
        else
            pv::shell::context::Browserauswahlauswerten(&browser_, 1, 512, tabelle, tabelle);
        EXPECT_TRUE(c.done()) << c.what;
        chmod(At("a.jpg").c_str(), 0644);
    }
}

}  // namespace

namespace {

// Remove All Metadata (context command 180, after its question): the EXIF,
// IPTC and XMP inside the file and its resource fork go, the picture stays;
// a locked file is left whole and said so; Cancel changes nothing.
TEST_F(SelectedFiles, RemoveAllMetadataEmptiesTheFileButLockedOnesStay) {
    if (!Have({kExiftool, kConvert})) GTEST_SKIP() << "judges missing";
    struct Case {
        const char* what;
        DialogItemIndex answer;
        bool locked;
        bool removed;
    };
    const Case cases[] = {{"removed", 2, false, true}, {"cancelled", 1, false, false}, {"locked", 2, true, false}};
    for (const Case& c : cases) {
        std::filesystem::remove_all(dir_);
        FileSandbox::Mkdir(dir_);
        Jpeg("a.jpg", {"-EXIF:Make=TestCam", "-IPTC:Keywords=harbour", "-XMP:Title=Quay"});
        const std::string before = FileSandbox::Read(At("a.jpg"));
        const FSSpec spec = FileSandbox::Spec(At("a.jpg"));
        FSpCreateResFile(&spec, FourCC("PXVN"), FourCC("JPEG"), 0);
        const ResFileRefNum fork = FSpOpenResFile(&spec, fsRdWrPerm);
        ASSERT_NE(fork, -1);
        Handle note = NewHandle(4);
        std::memcpy(*note, "note", 4);
        AddResource(note, FourCC("TEXT"), 128, Str255());
        CloseResFile(fork);
        ASSERT_TRUE(FileSandbox::Exists(dir_ + "/._a.jpg"));
        if (c.locked) ASSERT_EQ(FSpSetFLock(&spec), noErr);
        Select({"a.jpg"});
        Kontexttabelle tabelle;
        tabelle.Setzen(1).code = 180;
        pv::ui::driver::AnswerNextModal(c.answer);
        testing::internal::CaptureStderr();
        pv::shell::context::Browserauswahlauswerten(&browser_, 1, 512, tabelle, tabelle);
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.locked) FSpRstFLock(&spec);
        if (c.removed) {
            EXPECT_EQ(Tag("-EXIF:Make", At("a.jpg")), "") << c.what;
            EXPECT_EQ(Tag("-IPTC:Keywords", At("a.jpg")), "") << c.what;
            EXPECT_EQ(Tag("-XMP:Title", At("a.jpg")), "") << c.what;
            EXPECT_EQ(Judge({kConvert, At("a.jpg"), "-format", "%wx%h", "info:"}), "48x32") << c.what;
            EXPECT_FALSE(FileSandbox::Exists(dir_ + "/._a.jpg")) << "the resource fork goes";
        } else {
            EXPECT_EQ(FileSandbox::Read(At("a.jpg")), before) << c.what;
        }
        if (c.locked) EXPECT_NE(said.find("[PV] Alert"), std::string::npos) << said;
    }
}

}  // namespace
