// Printing through a CUPS queue: the test starts its own print server (a
// private configuration folder and socket, no root needed) with a queue whose
// backend writes what it receives into a file, lists it among the
// destinations and sends it a job. The PDF queue of printer-driver-cups-pdf
// cannot serve here: its backend runs only as root and writes to a folder
// fixed by the system's configuration. The test's own backend ("pvsink",
// in a private copy of the server's program folder) receives the job's PDF
// unchanged through a raw queue.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <cups/cups.h>

#include "platform/printing/PrintService.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "support/external_tools.h"
#include "support/pdf_judge.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using namespace pv::print;

class PrintQueue : public ::testing::Test {
protected:
    void SetUp() override {
        if (!pvtool::AlleVorhanden({"/usr/sbin/cupsd", "/usr/sbin/lpadmin"}))
            GTEST_SKIP() << "cups-daemon and cups-client missing (the tests' own print server)";
        if (!pvpdf::ToolsThere()) GTEST_SKIP() << "poppler-utils missing";
        ASSERT_TRUE(dir_.Made());
        const std::string d = dir_.String();
        for (const char* sub : {"spool", "cache", "state", "log", "run"}) std::filesystem::create_directory(d + "/" + sub);
        // A server run as root hands jobs to an unprivileged user.
        if (geteuid() == 0)
            for (const char* sub : {"", "/spool", "/out"}) {
                std::filesystem::create_directories(d + sub);
                chmod((d + sub).c_str(), 0777);
            }
        std::filesystem::create_directories(d + "/out");
        socket_ = d + "/run/cups.sock";
        std::ofstream(d + "/cupsd.conf") << "Listen " << socket_ << "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                         << "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n"
                                         << "</Location>\n<Policy default>\n  <Limit All>\n    Order allow,deny\n"
                                         << "    Allow all\n  </Limit>\n</Policy>\n";
        std::ofstream files(d + "/cups-files.conf");
        files << "ServerRoot " << d << "\nRequestRoot " << d << "/spool\nCacheDir " << d
              << "/cache\nStateDir " << d << "/state\nTempDir " << d << "/spool\nAccessLog " << d
              << "/log/access_log\nErrorLog " << d << "/log/error_log\nPageLog " << d
              << "/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n";
        if (geteuid() != 0) files << "User " << getuid() << "\n";
        files.close();
        // The server's programs, with the sink backend beside the system's.
        const std::string bin = d + "/bin";
        std::filesystem::create_directories(bin + "/backend");
        for (const char* sub : {"cgi-bin", "daemon", "driver", "filter", "monitor", "notifier"})
            std::filesystem::create_directory_symlink(std::string("/usr/lib/cups/") + sub, bin + "/" + sub);
        {
            std::ofstream b(bin + "/backend/pvsink");
            b << "#!/bin/sh\n"
                 "# No arguments: the device list. Else copy the job (file $6 or standard input)\n"
                 "# into the path of the device URI pvsink:/path.\n"
                 "[ $# -eq 0 ] && { echo 'direct pvsink \"Unknown\" \"File sink\"'; exit 0; }\n"
                 "out=\"${DEVICE_URI#pvsink:}\"\n"
                 "printf '%s\\n' \"$5\" > \"$out.options\"\n"
                 "if [ -n \"$6\" ]; then cat -- \"$6\" > \"$out.part\"; else cat > \"$out.part\"; fi\n"
                 "mv -- \"$out.part\" \"$out\"\n";
        }
        chmod((bin + "/backend/pvsink").c_str(), 0755);
        {
            std::ifstream in(d + "/cups-files.conf");
            std::string conf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const std::string from = "ServerBin /usr/lib/cups";
            conf.replace(conf.find(from), from.size(), "ServerBin " + bin);
            std::ofstream(d + "/cups-files.conf") << conf;
        }
        pvtest::ProcessOptions o;
        o.out = pvtest::Stream::Null();
        o.err = pvtest::Stream::Null();
        ASSERT_TRUE(server_.Start({"/usr/sbin/cupsd", "-f", "-c", d + "/cupsd.conf", "-s", d + "/cups-files.conf"}, o));
        for (auto end = std::chrono::steady_clock::now() + 10s;
             !std::filesystem::exists(socket_) && std::chrono::steady_clock::now() < end;)
            std::this_thread::sleep_for(50ms);
        ASSERT_TRUE(std::filesystem::exists(socket_)) << "the print server did not start";
        env_ = {"CUPS_SERVER=" + socket_, "PATH=/usr/bin:/bin:/usr/sbin:/sbin", "HOME=" + d};
        pvtest::ProcessOptions a;
        a.environment = &env_;
        a.out = pvtest::Stream::Null();
        a.err = pvtest::Stream::Null();
        out_ = d + "/out/job.pdf";
        ASSERT_TRUE(pvtest::RunProcess({"/usr/sbin/lpadmin", "-p", "pvqueue", "-E", "-v", "pvsink:" + out_, "-m", "raw"}, a)
                        .Ok());
        cupsSetServer(socket_.c_str());
    }
    void TearDown() override { cupsSetServer(nullptr); }

    pvtest::TempDir dir_{"pv-cups"};
    pvtest::ChildProcess server_;
    std::vector<std::string> env_;
    std::string socket_, out_;
};

TEST_F(PrintQueue, QueueIsListedAndReceivesTheJobAsPdf) {
    const std::vector<std::string> names = Destinations();
    ASSERT_GE(names.size(), 2u);
    EXPECT_NE(std::find(names.begin(), names.end(), "pvqueue"), names.end());
    EXPECT_EQ(names.back(), kPdfFileDestination);
    const PrinterInfo info = QueryPrinter("pvqueue");
    EXPECT_FALSE(info.isFile);
    EXPECT_FALSE(info.papers.empty());

    Session* s = nullptr;
    ASSERT_EQ(CreateSession(&s), noErr);
    ASSERT_EQ(SetCurrentPrinter(s, "pvqueue"), noErr);
    PageFormat format;
    DefaultPageFormat(s, format);
    format.paper = Paper{"iso_a4_210x297mm", 595.276, 841.89, 0, 0, 0, 0};
    format.resolution = {72, 72};
    PrintSettings settings;
    DefaultPrintSettings(s, settings);
    settings.jobName = "two pages";
    ASSERT_EQ(BeginDocument(s, settings, format), noErr);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(BeginPage(s, format), noErr);
        ASSERT_EQ(EndPage(s), noErr);
    }
    ASSERT_EQ(EndDocument(s), noErr);
    ReleaseSession(s);
    // The server writes the file when the job has run.
    for (auto end = std::chrono::steady_clock::now() + 15s;
         pvpdf::Pages(out_) != 2 && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(pvpdf::Pages(out_), 2);
    EXPECT_EQ(pvpdf::Info(out_, "Page size"), "595.276 x 841.89 pts (A4)");
    // The job names the sheet its pages were laid out for.
    std::string options;
    std::getline(std::ifstream(out_ + ".options"), options);
    EXPECT_NE((" " + options + " ").find(" media=iso_a4_210x297mm "), std::string::npos) << options;
}

// A fresh page format takes the queue's paper: the queue's default (set
// with the queue's PPD option), else the system's paper of /etc/papersize.
TEST_F(PrintQueue, AFreshPageFormatTakesTheQueuesPaper) {
    const std::string ppd = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";
    if (!std::filesystem::exists(ppd)) GTEST_SKIP() << "cups-filters' generic PPD is not installed";
    std::string system;
    std::ifstream("/etc/papersize") >> system;
    struct Row {
        const char* queue;
        std::vector<std::string> options;
        std::string paper;  // the media name's start
    };
    const Row rows[] = {
        {"a4queue", {"-P", ppd, "-o", "PageSize=A4"}, "iso_a4_"},
        {"letterqueue", {"-P", ppd, "-o", "PageSize=Letter"}, "na_letter_"},
        {"pvqueue", {}, system == "letter" || system == "Letter" ? "na_letter_" : "iso_a4_"},
    };
    pvtest::ProcessOptions a;
    a.environment = &env_;
    a.out = pvtest::Stream::Null();
    a.err = pvtest::Stream::Null();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.queue);
        if (!row.options.empty()) {
            std::vector<std::string> args{"/usr/sbin/lpadmin", "-p", row.queue, "-E", "-v", "pvsink:" + out_};
            args.insert(args.end(), row.options.begin(), row.options.end());
            ASSERT_TRUE(pvtest::RunProcess(args, a).Ok());
        }
        Session* s = nullptr;
        ASSERT_EQ(CreateSession(&s), noErr);
        ASSERT_EQ(SetCurrentPrinter(s, row.queue), noErr);
        PageFormat format;
        DefaultPageFormat(s, format);
        EXPECT_EQ(format.paper.name.rfind(row.paper, 0), 0u) << format.paper.name;
        // Validating keeps it, and a paper the user chose stays chosen.
        ValidatePageFormat(s, format);
        EXPECT_EQ(format.paper.name.rfind(row.paper, 0), 0u) << format.paper.name;
        for (const Paper& p : CurrentPrinter(s).papers)
            if (p.name.rfind("iso_a5_", 0) == 0) format.paper = p;
        ValidatePageFormat(s, format);
        if (row.options.size()) EXPECT_EQ(format.paper.name.rfind("iso_a5_", 0), 0u) << format.paper.name;
        ReleaseSession(s);
    }
}

TEST_F(PrintQueue, UnknownQueueFallsBackToTheFileDestination) {
    Session* s = nullptr;
    ASSERT_EQ(CreateSession(&s), noErr);
    EXPECT_NE(SetCurrentPrinter(s, "no such queue"), noErr);
    EXPECT_TRUE(CurrentPrinter(s).isFile);
    ReleaseSession(s);
}

}  // namespace
