// The hand-off of files to the mail program (see MailFiles.h).
#include "scripting/MailFiles.h"

#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "bridges/PrvFinder.h"
#include "foundation/Alerts.h"
#include "platform/text/TextEncoding.h"

namespace {

std::mutex g_mailsperre;
std::condition_variable g_mailfertig;
// Mail programs started whose watcher thread has not finished; guarded by g_mailsperre.
int g_mailoffen = 0;
std::string g_mailprogramm;  // guarded by g_mailsperre
constexpr SInt16 kMailprogrammfehltalert = 31830;  // the mail program cannot be started

}  // namespace

namespace pv::mail {

std::vector<std::string> Argumente(const std::vector<std::string>& pfade, const std::string& empfaenger,
                                   const std::string& betreff, const std::string& nachricht) {
    // Each value is an element of its own, so spaces need no quoting. Subject "Hi" and one file
    // give: xdg-email --utf8 --subject Hi --attach path.
    std::vector<std::string> a{"xdg-email", "--utf8"};
    if (!betreff.empty()) {
        a.push_back("--subject");
        a.push_back(betreff);
    }
    if (!nachricht.empty()) {
        a.push_back("--body");
        a.push_back(nachricht);
    }
    for (const std::string& p : pfade) {
        a.push_back("--attach");
        a.push_back(p);
    }
    // The recipient is the last argument; one that looks like an option is
    // not passed on.
    if (!empfaenger.empty() && empfaenger.front() != '-') a.push_back(empfaenger);
    return a;
}

void Warten() {
    std::unique_lock<std::mutex> lock(g_mailsperre);
    // Returns at once when nothing is open. The count drops only after the folder removal, so that
    // is finished too.
    g_mailfertig.wait(lock, [] { return g_mailoffen == 0; });
}

namespace detail {
void SetMailProgram(const std::string& programm) {
    std::lock_guard<std::mutex> lock(g_mailsperre);
    g_mailprogramm = programm;
}
}  // namespace detail

}  // namespace pv::mail

OSErr MailFilesWithScript(const FSSpec* dateien, SInt32 anzahl, const Str255& empfaenger, const Str255& betreff,
                          const Str255& nachricht, SInt32 programm, const std::string& aufraeumen) {
    // The call takes over the folder aufraeumen: each early return removes it here, and after a
    // successful start the watcher thread does. Removal errors are ignored.
    auto ordnerweg = [&aufraeumen] {
        std::error_code fehler;
        if (!aufraeumen.empty()) std::filesystem::remove_all(aufraeumen, fehler);
    };
    if (programm < 1 || programm > 10) {
        ordnerweg();
        return noErr;
    }
    // A null list or negative count becomes 0, and files beyond the maximum are dropped without an
    // error.
    anzahl = std::clamp<SInt32>(dateien ? anzahl : 0, 0, pv::mail::kMailhoechstzahl);
    std::vector<std::string> pfade;
    for (SInt32 i = 0; i < anzahl; ++i) {
        std::string p;
        OSErr status = pv::files::SpecToPath(dateien[i], p);
        std::error_code fehler;
        // One missing file, or a directory, ends the call before anything is started.
        if (status == noErr && !std::filesystem::is_regular_file(p, fehler)) status = fnfErr;
        if (status != noErr) {
            ordnerweg();
            return status;
        }
        pfade.push_back(p);
    }
    auto text = [](const Str255& s) {
        std::string t = pv::text::MacRomanToUtf8(s.view());
        for (char& c : t)
            if (c == '\r') c = '\n';
        return t;
    };
    const std::vector<std::string> a = pv::mail::Argumente(pfade, text(empfaenger), text(betreff), text(nachricht));
    std::string name;
    {
        // The name is copied so that the lock is not held while the program is looked up and
        // started.
        std::lock_guard<std::mutex> lock(g_mailsperre);
        name = g_mailprogramm.empty() ? std::string("xdg-email") : g_mailprogramm;
    }
    const std::string programmpfad = pv::bridges::FindProgram(name);
    pv::bridges::SpawnOptions optionen;
    // The child is left for the watcher thread's waitpid to collect.
    optionen.reap = false;
    pid_t pid = 0;
    const OSErr status =
        programmpfad.empty() ? OSErr(fnfErr) : pv::bridges::SpawnProgram(programmpfad, a, optionen, &pid);
    if (status != noErr) {
        ordnerweg();
        Alrtausfuehrenmitrueckgabe(kMailprogrammfehltalert, 0, Str255(name), Str255());
        return status;
    }
    {
        // Counted before the thread exists, so its decrement cannot come first and Warten cannot
        // miss this program.
        std::lock_guard<std::mutex> lock(g_mailsperre);
        ++g_mailoffen;
    }
    // The mail program may take its time: the folder goes once it has ended,
    // without holding up the window.
    std::thread([pid, aufraeumen] {
        // Pid and folder path are captured by value, because this function returns while the
        // thread still runs.
        int ende = 0;
        // A wait interrupted by a signal is repeated; otherwise the folder could vanish while the
        // mail program still reads the attachments.
        while (::waitpid(pid, &ende, 0) < 0 && errno == EINTR) {
        }
        std::error_code fehler;
        if (!aufraeumen.empty()) std::filesystem::remove_all(aufraeumen, fehler);
        std::lock_guard<std::mutex> lock(g_mailsperre);
        --g_mailoffen;
        g_mailfertig.notify_all();
    }).detach();
    return noErr;
}
