// What the command-line mode adds to the message and progress paths: while
// it runs, every reported message reaches its output once as "error: <text>"
// (also when the message becomes a batch alert), and the batch progress
// title of each file is one line.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include "foundation/Alerts.h"
#include "foundation/ProgressDialog.h"
#include "platform/text/PascalStrings.h"

namespace {

class Capture {
public:
    Capture() : file_(std::tmpfile()) {}
    ~Capture() {
        if (file_) std::fclose(file_);
    }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    std::FILE* File() const { return file_; }
    std::string Text() const {
        std::string text;
        std::rewind(file_);
        char buffer[1024];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) text.append(buffer, n);
        return text;
    }

private:
    std::FILE* file_;
};

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(CommandLineEchoTest, EveryReportedMessageReachesTheOutputOnce) {
    Capture out;
    pv::alerts::SetEchoStream(out.File());
    // An operating-system error during a batch (context 1): a message that
    // is then shown through the batch alert.
    Systemalrtausfuehren(-39, Str255("holiday.png"), 1);
    // An alert shown by number: its words, with its text put in.
    Alrtausfuehrenmitrueckgabe(2002, 0, Str255("first"), Str255("second"));
    pv::alerts::SetEchoStream(nullptr);
    Systemalrtausfuehren(-39, Str255("after.png"), 1);

    const std::string text = out.Text();
    EXPECT_EQ(Count(text, "error: "), 2u) << text;
    EXPECT_EQ(Count(text, "\n"), 2u) << text;
    EXPECT_EQ(text.rfind("error: ", 0), 0u) << text;
    EXPECT_NE(text.find("holiday.png"), std::string::npos) << text;
    EXPECT_NE(text.find("error: first Click Cancel to stop the batch conversion.\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("alert 2002"), std::string::npos) << text;
    EXPECT_EQ(text.find("after.png"), std::string::npos) << text;
}

TEST(CommandLineEchoTest, ProgressTitlesOfTheChosenStringBecomeLines) {
    Capture out;
    pv::progress::EchoTitlesOf(899, out.File());
    Infotitelausgebennrplus(nullptr, 899, Str255("harbour.png"));
    Infotitelausgebennrplus(nullptr, 898, Str255("other title"));
    Infotitelausgeben(nullptr, Str255("plain title"));
    pv::progress::EchoTitlesOf(899, nullptr);
    Infotitelausgebennrplus(nullptr, 899, Str255("later.png"));

    const std::string text = out.Text();
    EXPECT_EQ(Count(text, "\n"), 1u) << text;
    EXPECT_NE(text.find(" harbour.png\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("later.png"), std::string::npos) << text;
}

// A load on a worker keeps what it reports and shows: nothing reaches the
// output from the worker; the thread that delivers the kept list writes the
// lines in order and counts the reports as its own.
TEST(CommandLineEchoTest, KeptReportsAndProgressReachTheOutputOnlyWhenDelivered) {
    Capture out;
    pv::alerts::SetEchoStream(out.File());
    pv::progress::EchoTitlesOf(899, out.File());
    pv::alerts::KeptDeliveries kept;
    pv::progress::WorkerNotes notes;
    UInt64 workerReports = 0;
    std::thread worker([&] {
        pv::alerts::ScopedKeptDeliveries keeping(kept);
        pv::progress::ScopedWorkerProgress progress(notes);
        Systemalrtausfuehren(-39, Str255("first.png"), 1);
        Alrtausfuehrenmitrueckgabe(2002, 1, Str255("second.png"), Str255());
        Prozentdialogrec* rec = Infodialogzeichnen(0, Str255("Reading"), Str255(), kProzentmodusnormal);
        ProzentZahlSetzen(rec, 40);
        ProzentZahlSetzen(rec, 70);
        Infotitelausgebennrplus(rec, 899, Str255("third.png"));
        Infodialogloeschen(rec);
        workerReports = pv::alerts::ReportCount();
    });
    worker.join();
    EXPECT_EQ(workerReports, 2u);
    EXPECT_EQ(out.Text(), "") << "nothing is written from the worker";
    const std::vector<pv::progress::WorkerNotes::Note> shown = notes.Take();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_FALSE(shown[0].percent);
    EXPECT_TRUE(shown[1].percent);
    EXPECT_EQ(shown[1].value, 70) << "percentages in a row: the last one";
    EXPECT_NE(shown[2].text.view().find("third.png"), std::string_view::npos);

    const UInt64 before = pv::alerts::ReportCount();
    pv::alerts::DeliverKept(kept);
    EXPECT_TRUE(kept.empty());
    EXPECT_EQ(pv::alerts::ReportCount(), before + 2);
    pv::alerts::SetEchoStream(nullptr);
    pv::progress::EchoTitlesOf(899, nullptr);
    const std::string text = out.Text();
    EXPECT_EQ(Count(text, "\n"), 2u) << text;
    EXPECT_LT(text.find("first.png"), text.find("error: second.png Click Cancel to stop the batch conversion.")) << text;
}

}  // namespace
