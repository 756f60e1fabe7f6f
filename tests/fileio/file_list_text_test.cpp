// The file list as a text file: the save dialog names the file (a long UTF-8
// name too); the file holds the header line and one line of ten tab-separated
// columns per entry, each line ended by a carriage return; a file that could
// not be read has only its name, format and size; cancelling writes nothing.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fileio/FileListText.h"
#include "foundation/Messages.h"
#include "foundation/file_sandbox.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Navigation.h"
#include "prefs/Parameterrec.h"
#include "windows/FileListWindow.h"
#include "records/WindowRecords.h"

namespace {

using pvtest::FileSandbox;

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep)) parts.push_back(part);
    return parts;
}

class FileListText : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        saved_ = *G_origingParameterPtr;
        G_origingParameterPtr->ListwithKBasunit = 0;
        G_listerec.Listenart = 0;
        Dateilisteloeschen();
    }
    void TearDown() override {
        Dateilisteloeschen();
        *G_origingParameterPtr = saved_;
        pv::ui::driver::Reset();
    }
    FileSandbox box_;
    Parameterrec saved_{};
};

TEST_F(FileListText, TheFileHoldsTheHeaderAndOneLinePerFile) {
    const std::string photo = box_.Path("work/photo.png");
    const std::string other = box_.Path("work/notes.bin");
    FileSandbox::Write(photo, "x");
    FileSandbox::Write(other, "y");
    Einelementeinfuegen(FileSandbox::Spec(photo), 1234, Str255("PNG"), 300, 200, 32, 72.0, 144.0, 0, 0);
    Einelementeinfuegen(FileSandbox::Spec(photo), 99, Str255("TIFF"), 10, 10, 32, 300.0, 300.0, 1, 0);
    Str255 unreadable;
    Stringholen(238, unreadable);
    Einelementeinfuegen(FileSandbox::Spec(other), 77, unreadable, 0, 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(Dateilisteanzahl(), 3);

    const std::string target = box_.Path("work/") + "Liste der Dateien – " + std::string(120, 'x') + ".txt";
    pv::ui::driver::AnswerNextFileDialog(target.c_str());
    testing::internal::CaptureStderr();
    Listespeichern();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(FileSandbox::Exists(target)) << log << ::testing::PrintToString(FileSandbox::List(box_.Path("work")));
    const std::string text = FileSandbox::Read(target);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\r');
    const std::vector<std::string> lines = Split(text, '\r');
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0],
              "name\tformat\twidth*height\tmode\tresolution\tmemorysize\tfilesize\twidth(mm)\theight(mm)\tx-resolution");
    for (const std::string& line : lines) EXPECT_EQ(Split(line, '\t').size(), 10u) << line;
    const auto first = Split(lines[1], '\t');
    EXPECT_EQ(first[0], "photo.png");
    EXPECT_EQ(first[1], "PNG");
    EXPECT_EQ(first[2], "300*200");
    EXPECT_EQ(first[3].substr(first[3].size() - 4), " RGB");
    EXPECT_NE(first[4].find("dpi"), std::string::npos);
    EXPECT_EQ(first[5], "240000 bytes");
    EXPECT_EQ(first[6], "1234 bytes");
    EXPECT_EQ(first[7], "105.8");  // 300 / 72 inches
    EXPECT_EQ(first[8], "35.3");   // 200 / 144 inches
    EXPECT_EQ(first[9], "72.0");
    EXPECT_EQ(Split(lines[2], '\t')[3].substr(Split(lines[2], '\t')[3].size() - 5), " CMYK");
    const auto third = Split(lines[3], '\t');
    EXPECT_EQ(third[0], "notes.bin");
    EXPECT_EQ(third[2], "");
    EXPECT_EQ(third[6], "77 bytes");

    // Cancelling the dialog writes nothing.
    const auto before = FileSandbox::List(box_.Path("work"));
    pv::ui::driver::AnswerNextFileDialog(nullptr);
    Listespeichern();
    EXPECT_EQ(FileSandbox::List(box_.Path("work")), before);
}

// A name without a short form is written under a stand-in short name and
// renamed; a file of the user's that has that short name stays as it was.
TEST_F(FileListText, AFileNamedLikeTheShortFormIsLeftAlone) {
    const std::string photo = box_.Path("work/photo.png");
    FileSandbox::Write(photo, "x");
    Einelementeinfuegen(FileSandbox::Spec(photo), 1234, Str255("PNG"), 300, 200, 32, 72.0, 72.0, 0, 0);
    const std::string mine = box_.Path("work/tmp unicode");
    FileSandbox::Write(mine, "the user's own file");
    const std::string target = box_.Path("work/\xE5\x86\x99\xE7\x9C\x9F list.txt");
    pv::ui::driver::AnswerNextFileDialog(target.c_str());
    testing::internal::CaptureStderr();
    Listespeichern();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(FileSandbox::Exists(target)) << ::testing::PrintToString(FileSandbox::List(box_.Path("work")));
    EXPECT_EQ(FileSandbox::Read(target).substr(0, 5), "name\t");
    EXPECT_EQ(FileSandbox::Read(mine), "the user's own file");
    EXPECT_FALSE(FileSandbox::Exists(box_.Path("work/tmp unicode 2")));  // renamed to the whole name
}

}  // namespace
