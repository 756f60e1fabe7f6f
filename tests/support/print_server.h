// A private print server for tests: cupsd with its own configuration folder
// and socket (no root needed) and one raw queue, "pvqueue", whose backend
// ("pvsink", in a private copy of the server's program folder) writes each
// job's PDF unchanged into a file. The process's CUPS calls talk to it while
// the server object lives.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <cups/cups.h>

#include "support/external_tools.h"
#include "support/pdf_judge.h"
#include "support/process.h"

namespace pvtest {

class PrintServer {
public:
    // Why the server cannot run here (empty when it can).
    static std::string Missing() {
        if (!pvtool::AlleVorhanden({"/usr/sbin/cupsd", "/usr/sbin/lpadmin"}))
            return "cups-daemon and cups-client missing (the tests' own print server)";
        if (!pvpdf::ToolsThere()) return "poppler-utils missing";
        return {};
    }

    // Starts the server and adds the queue; false when either failed.
    bool Start() {
        if (!dir_.Made()) return false;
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
        const std::string bin = d + "/bin";
        {
            std::ofstream files(d + "/cups-files.conf");
            files << "ServerRoot " << d << "\nRequestRoot " << d << "/spool\nCacheDir " << d << "/cache\nStateDir "
                  << d << "/state\nTempDir " << d << "/spool\nAccessLog " << d << "/log/access_log\nErrorLog " << d
                  << "/log/error_log\nPageLog " << d << "/log/page_log\nServerBin " << bin
                  << "\nDataDir /usr/share/cups\n";
            if (geteuid() != 0) files << "User " << getuid() << "\n";
        }
        // The server's programs, with the sink backend beside the system's.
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
                 "if [ -n \"$6\" ]; then cat -- \"$6\" > \"$out.part\"; else cat > \"$out.part\"; fi\n"
                 "mv -- \"$out.part\" \"$out\"\n";
        }
        chmod((bin + "/backend/pvsink").c_str(), 0755);
        ProcessOptions o;
        o.out = Stream::Null();
        o.err = Stream::Null();
        if (!server_.Start({"/usr/sbin/cupsd", "-f", "-c", d + "/cupsd.conf", "-s", d + "/cups-files.conf"}, o))
            return false;
        using namespace std::chrono_literals;
        for (auto end = std::chrono::steady_clock::now() + 10s;
             !std::filesystem::exists(socket_) && std::chrono::steady_clock::now() < end;)
            std::this_thread::sleep_for(50ms);
        if (!std::filesystem::exists(socket_)) return false;
        env_ = {"CUPS_SERVER=" + socket_, "PATH=/usr/bin:/bin:/usr/sbin:/sbin", "HOME=" + d};
        ProcessOptions a;
        a.environment = &env_;
        a.out = Stream::Null();
        a.err = Stream::Null();
        out_ = d + "/out/job.pdf";
        if (!RunProcess({"/usr/sbin/lpadmin", "-p", "pvqueue", "-E", "-v", "pvsink:" + out_, "-m", "raw"}, a).Ok())
            return false;
        cupsSetServer(socket_.c_str());
        started_ = true;
        return true;
    }
    ~PrintServer() {
        if (started_) cupsSetServer(nullptr);
    }

    // The file the queue's last job was written to.
    const std::string& Output() const { return out_; }
    // Waits until the job's file has `pages` pages (at most 15 seconds) and
    // answers the pages it has.
    int WaitForPages(int pages) const {
        using namespace std::chrono_literals;
        for (auto end = std::chrono::steady_clock::now() + 15s;
             pvpdf::Pages(out_) != pages && std::chrono::steady_clock::now() < end;)
            std::this_thread::sleep_for(100ms);
        return pvpdf::Pages(out_);
    }

private:
    // The server's folder lies in /tmp whatever TMPDIR says: the user the
    // server runs its backend as must reach it.
    struct Ordner {
        std::string pfad;
        Ordner() {
            std::string muster = "/tmp/pv-cups-XXXXXX";
            if (mkdtemp(muster.data())) pfad = muster;
        }
        ~Ordner() {
            std::error_code ec;
            if (!pfad.empty()) std::filesystem::remove_all(pfad, ec);
        }
        bool Made() const { return !pfad.empty(); }
        const std::string& String() const { return pfad; }
    };
    Ordner dir_;
    ChildProcess server_;
    std::vector<std::string> env_;
    std::string socket_, out_;
    bool started_ = false;
};

}  // namespace pvtest
