// Every suite leaves the process as it found it: the settings records
// (support/settings_state.h), the working folder, the environment, the
// file mode mask, the alerts' preset answer, the upper layers' service
// tables, the application's registered icons, the memory and image-size
// limits, the process's resource limits, the current resource file, the
// camera download's file list, the outside tools' places, the scanner
// session's registration and service, the folder readings' ignore lists,
// the run's flags and queued open requests, the event waits' test mode,
// the records of the windows the program keeps one of, the Window menu's
// window list and the folders made once a run are compared before and
// after each suite; what a suite left changed is named ("[ STATE    ]" on
// standard error) and put back (a removed folder cannot be), so that no
// suite sees what another left and
// suites pass in any order and in one process (`pixvane_tests
// --gtest_shuffle`). A suite's own tests share the process and clean up
// after themselves (their fixtures' TearDown).
// PV_STATE_GUARD=fail also fails the suite that left something changed (the
// shuffled CTest run of the suites that share state, `suites_shuffled`,
// sets it); =off leaves the check out.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bridges/PrvAppIcons.h"
#include "formats/tiffjpeg/CameraDownload.h"
#include "foundation/Alerts.h"
#include "foundation/RecordLink.h"
#include "foundation/RunState.h"
#include "foundation/UpperServices.h"
#include "metadata/OutsideTools.h"
#include "platform/acquire/Scanners.h"
#include "platform/acquire/ServiceSlot.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Events.h"
#include "printing/Acquisition.h"
#include "records/BatchRecords.h"
#include "records/Bildrec.h"
#include "records/BrowserRecords.h"
#include "records/SlideshowRecords.h"
#include "records/WindowRecords.h"
#include "support/private_home.h"
#include "support/settings_state.h"
#include "platform/ui/Screen.h"
#include "support/window_list.h"
#include "windows/FileListWindow.h"

namespace {

struct SuiteState {
    pvtest::SettingsState settings;
    std::string ordner;
    std::vector<std::string> umgebung;
    mode_t maske = 0;
    SInt16 antwort = 0;  // the alerts' preset answer
    std::string echtesheim;  // what lies in the user's own settings folders (private_home.h)
    // The tables through which lower layers reach the upper ones: all
    // function pointers, so compared byte for byte.
    pv::services::WindowServices fenster{};
    pv::services::ToolServices werkzeuge{};
    pv::services::FileServices dateien{};
    pv::services::DocumentServices dokumente{};
    pv::services::ShellServices shell{};
    int symbole = 0;  // tool icons registered (a start that failed halfway leaves fewer)
    Size blockgrenze = 0;
    SInt64 bildpunkte = 0;
    rlimit adressraum{}, daten{}, dateigroesse{};
    ResFileRefNum resdatei = 0;
    std::vector<FSSpec> geladene;  // the camera download's list of written files
    std::string exiftool, bfconvert, inkfold;  // the outside tools' places
    bool ohneschlaf = false;  // the event waits' test mode (return at once)
    Rect bildschirm{};        // the main screen's size (windows are placed and sized by it)
    // What lies in the run's own folder (private_home.h): the fixture
    // folders made once a run, which later suites still read.
    std::vector<std::string> laufordner;
    // The windows the program keeps one of: the file list, the clipboard,
    // the keyword palette, the slide show and its tools. A record left
    // pointing at a window makes the next open bring that one forward
    // instead of making its own.
    std::array<WindowRef, 5> einzelfenster{};
    // The scanner session: the registration the main loop makes (a scan
    // without it says there is no scanner, with it asks the scanner
    // service) and a test's scanner service in place of the system's.
    bool scannerangemeldet = false;
    const pv::acquire::ScanManager* scandienst = nullptr;
    // The ignore lists of the folder readings (the extensions a reading
    // skips), as the last reading that set them up left them: a later
    // reading that sets up none skips what they name.
    std::array<Ignorelistrec, 3> ignorierlisten{};
    // The run's flags: a cancel asked for (the next batch or loop stops at
    // once), a script command running (alerts become script results), the
    // queued open requests and the modal dialogs counted open.
    bool abbrechen = false, scriptaktiv = false;
    SInt32 eingereiht = 0, dialoge = 0;
    // The records of the document windows (images, browsers, layouts,
    // storyboards, batches) and the file list's entries. A record left
    // behind points at a window the next reset disposes, and the window
    // menu and the arrangement still count it; what a suite added fails it
    // but stays (records cannot be freed without their windows).
    std::array<int, 5> dokumentlisten{};
    SInt32 dateiliste = 0;
    // The Window menu's window list, which a start makes: where it is left
    // made, the Window menu counts windows and enables its commands as in a
    // started program, where it is not, as in none.
    Utilfensterrec** fensterliste = nullptr;
};

std::string Ignorierliste(const Ignorelistrec& l) {
    std::string t;
    for (SInt32 i = 0; i < std::clamp<SInt32>(l.anz, 0, kIgnorelistMax); ++i) t += (i ? " " : "") + l.wort[i].str();
    return t;
}

template <typename Rec>
int Listenlaenge(Rec* kopf) {
    int n = 0;
    for (Rec* r = kopf ? Naechsterverweis(*kopf) : nullptr; r; r = Naechsterverweis(*r)) ++n;
    return n;
}

template <typename T>
bool Gleich(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool Gleich(const rlimit& a, const rlimit& b) { return a.rlim_cur == b.rlim_cur && a.rlim_max == b.rlim_max; }

SuiteState SuiteStateTake() {
    SuiteState s;
    s.settings = pvtest::SettingsState::Take();
    char pfad[4096];
    if (getcwd(pfad, sizeof pfad)) s.ordner = pfad;
    for (char** e = environ; e && *e; ++e) s.umgebung.emplace_back(*e);
    std::sort(s.umgebung.begin(), s.umgebung.end());
    s.maske = umask(022);
    umask(s.maske);
    s.antwort = pv::alerts::PresetAnswer();
    s.echtesheim = pvtest::RealHomeFingerprint();
    s.fenster = pv::services::Windows();
    s.werkzeuge = pv::services::Tools();
    s.dateien = pv::services::Files();
    s.dokumente = pv::services::Documents();
    s.shell = pv::services::Shell();
    for (SInt16 n = 0; n < kPrvToolIconCount; ++n) s.symbole += PrvGetToolIcon(n) != nullptr;
    s.blockgrenze = pv::memory::AllocationLimit();
    // The ceiling as set (0: it follows the machine's memory).
    s.bildpunkte = pv::graphics::SetMaxImagePixels(0);
    pv::graphics::SetMaxImagePixels(s.bildpunkte);
    getrlimit(RLIMIT_AS, &s.adressraum);
    getrlimit(RLIMIT_DATA, &s.daten);
    getrlimit(RLIMIT_FSIZE, &s.dateigroesse);
    s.resdatei = CurResFile();
    s.geladene = G_filearr;
    LocateOutsideTools();  // found once a run, by the first suite to ask: not a change
    s.exiftool = ExiftoolPath();
    s.bfconvert = BfconvertPath();
    s.inkfold = InkfoldPath();
    s.ohneschlaf = pv::ui::SleepDisabled();
    s.bildschirm = pv::ui::ScreenBounds();
    s.einzelfenster = {G_listerec.Listefenster, G_clipboardrec.Clipfenster, G_keywordwindowrec.Keywordfenster,
                       G_slideshowrec.Showfenster, G_slideshowrec.Toolfenster};
    s.dokumentlisten = {Listenlaenge(G_anfbildptr), Listenlaenge(G_anfbrowserptr), Listenlaenge(G_anflayoutptr),
                         Listenlaenge(G_anfstoryboardptr), Listenlaenge(G_anfmfptr)};
    s.dateiliste = Dateilisteanzahl();
    s.fensterliste = G_utilfensterhdl;
    s.ignorierlisten = {G_ignorelistrec, G_ignorelist2rec, G_ignorelist3rec};
    s.abbrechen = G_abbrechen;
    s.scriptaktiv = G_scriptaktiv;
    s.eingereiht = G_inanz;
    s.dialoge = G_dialoganz;
    s.scannerangemeldet = TwainRegistered();
    s.scandienst = pv::acquire::detail::InstalledService<pv::acquire::ScanManager>().get();
    if (!pvtest::PrivateHomeRoot().empty()) {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(pvtest::PrivateHomeRoot(), ec))
            s.laufordner.push_back(e.path().filename().string());
        std::sort(s.laufordner.begin(), s.laufordner.end());
    }
    return s;
}

// What differs, one line each; empty when nothing does.
std::string SuiteStateDifferences(const SuiteState& a, const SuiteState& b) {
    std::string d = a.settings.Differences(b.settings);
    if (a.ordner != b.ordner) d += "  working folder " + a.ordner + " became " + b.ordner + "\n";
    std::vector<std::string> weg, neu;
    std::set_difference(a.umgebung.begin(), a.umgebung.end(), b.umgebung.begin(), b.umgebung.end(),
                        std::back_inserter(weg));
    std::set_difference(b.umgebung.begin(), b.umgebung.end(), a.umgebung.begin(), a.umgebung.end(),
                        std::back_inserter(neu));
    for (const std::string& e : weg) d += "  environment lost " + e + "\n";
    for (const std::string& e : neu) d += "  environment gained " + e + "\n";
    if (a.maske != b.maske) d += "  file mode mask changed\n";
    if (a.antwort != b.antwort)
        d += "  the alerts' preset answer " + std::to_string(a.antwort) + " became " + std::to_string(b.antwort) + "\n";
    const auto tabelle = [&d](bool gleich, const char* name) {
        if (!gleich) d += std::string("  the service table ") + name + " changed\n";
    };
    tabelle(Gleich(a.fenster, b.fenster), "Windows()");
    tabelle(Gleich(a.werkzeuge, b.werkzeuge), "Tools()");
    tabelle(Gleich(a.dateien, b.dateien), "Files()");
    tabelle(Gleich(a.dokumente, b.dokumente), "Documents()");
    tabelle(Gleich(a.shell, b.shell), "Shell()");
    if (a.symbole != b.symbole)
        d += "  tool icons registered: " + std::to_string(a.symbole) + " became " + std::to_string(b.symbole) + "\n";
    if (a.blockgrenze != b.blockgrenze)
        d += "  the allocation limit " + std::to_string(a.blockgrenze) + " became " + std::to_string(b.blockgrenze) + "\n";
    if (a.bildpunkte != b.bildpunkte)
        d += "  the image pixel ceiling " + std::to_string(a.bildpunkte) + " became " + std::to_string(b.bildpunkte) + "\n";
    if (!Gleich(a.adressraum, b.adressraum)) d += "  the address-space limit changed\n";
    if (!Gleich(a.daten, b.daten)) d += "  the data-size limit changed\n";
    if (!Gleich(a.dateigroesse, b.dateigroesse)) d += "  the file-size limit changed\n";
    if (a.resdatei != b.resdatei)
        d += "  the current resource file " + std::to_string(a.resdatei) + " became " + std::to_string(b.resdatei) + "\n";
    if (a.geladene.size() != b.geladene.size())
        d += "  the camera download's file list: " + std::to_string(a.geladene.size()) + " files became " +
             std::to_string(b.geladene.size()) + "\n";
    const auto werkzeug = [&d](const std::string& vorher, const std::string& nachher, const char* name) {
        if (vorher != nachher) d += std::string("  the outside tool ") + name + " " + vorher + " became " + nachher + "\n";
    };
    werkzeug(a.exiftool, b.exiftool, "exiftool");
    werkzeug(a.bfconvert, b.bfconvert, "bfconvert");
    werkzeug(a.inkfold, b.inkfold, "inkfold");
    static constexpr const char* kEinzelfenster[] = {"the file list", "the clipboard", "the keyword palette",
                                                     "the slide show", "the slide show's tools"};
    for (std::size_t n = 0; n < a.einzelfenster.size(); ++n)
        if (a.einzelfenster[n] != b.einzelfenster[n])
            d += std::string("  the window record of ") + kEinzelfenster[n] +
                 (b.einzelfenster[n] ? " points at a window" : " lost its window") + "\n";
    if (a.scannerangemeldet != b.scannerangemeldet)
        d += std::string("  the scanner registration was ") + (b.scannerangemeldet ? "left made" : "ended") + "\n";
    if (a.scandienst != b.scandienst)
        d += std::string("  the scanner service ") + (b.scandienst ? "was left replaced" : "lost its replacement") + "\n";
    for (std::size_t n = 0; n < a.ignorierlisten.size(); ++n) {
        const std::string vorher = Ignorierliste(a.ignorierlisten[n]), nachher = Ignorierliste(b.ignorierlisten[n]);
        if (vorher != nachher)
            d += "  the folder readings' ignore list " + std::to_string(n + 1) + " \"" + vorher.substr(0, 40) +
                 "\" became \"" + nachher.substr(0, 40) + "\"\n";
    }
    if (a.abbrechen != b.abbrechen) d += std::string("  the cancel flag was left ") + (b.abbrechen ? "set" : "clear") + "\n";
    if (a.scriptaktiv != b.scriptaktiv)
        d += std::string("  the running-script flag was left ") + (b.scriptaktiv ? "set" : "clear") + "\n";
    if (a.eingereiht != b.eingereiht)
        d += "  the queued open requests: " + std::to_string(a.eingereiht) + " became " + std::to_string(b.eingereiht) + "\n";
    if (a.dialoge != b.dialoge)
        d += "  the modal dialogs counted open: " + std::to_string(a.dialoge) + " became " + std::to_string(b.dialoge) + "\n";
    static constexpr const char* kDokumente[] = {"images", "browsers", "layouts", "storyboards", "batches"};
    // Only what a suite added: the next suite that clears the lists is not at fault.
    for (std::size_t n = 0; n < a.dokumentlisten.size(); ++n)
        if (b.dokumentlisten[n] > a.dokumentlisten[n])
            d += std::string("  ") + kDokumente[n] + " listed: " + std::to_string(a.dokumentlisten[n]) + " became " +
                 std::to_string(b.dokumentlisten[n]) + "\n";
    if (a.fensterliste != b.fensterliste)
        d += std::string("  the Window menu's window list was ") +
             (b.fensterliste ? (a.fensterliste ? "replaced" : "left made") : "disposed") + "\n";
    if (b.dateiliste > a.dateiliste)
        d += "  the file list's entries: " + std::to_string(a.dateiliste) + " became " + std::to_string(b.dateiliste) + "\n";
    // A folder may appear (the first suite to need it makes it); one that
    // goes is lost to every later suite.
    std::vector<std::string> verloren;
    std::set_difference(a.laufordner.begin(), a.laufordner.end(), b.laufordner.begin(), b.laufordner.end(),
                        std::back_inserter(verloren));
    for (const std::string& n : verloren) d += "  the run's folder " + n + " was removed\n";
    return d;
}

// The user's own settings folders: another process of the machine may write
// them (the program itself, another test run from before the private
// home), so a change is told, not failed, and nothing is put back.
std::string RealHomeDifferences(const SuiteState& a, const SuiteState& b) {
    if (a.echtesheim == b.echtesheim) return {};
    return "  the user's own settings folders under " + pvtest::RealHome() + " changed:\n" + a.echtesheim +
           "  became\n" + b.echtesheim;
}

// The event waits' test mode: dozens of suites switch the waits off for
// speed and leave them so; a test that needs real waits switches them on
// itself. Put back and told, not failed.
// The screen's size likewise: suites set the size their windows need; a
// later suite's windows would be placed and sized on it.
std::string ToldDifferences(const SuiteState& a, const SuiteState& b) {
    std::string d;
    if (a.ohneschlaf != b.ohneschlaf)
        d += std::string("  the event waits ") + (b.ohneschlaf ? "return at once" : "sleep again") + "\n";
    if (!Gleich(a.bildschirm, b.bildschirm))
        d += "  the screen of " + std::to_string(b.bildschirm.right - b.bildschirm.left) + " x " +
             std::to_string(b.bildschirm.bottom - b.bildschirm.top) + " pixels\n";
    return d;
}

// Puts back what differs from `a`.
void SuiteStateRestore(const SuiteState& a, const SuiteState& b) {
    a.settings.Restore(false);
    if (a.ordner != b.ordner && !a.ordner.empty() && chdir(a.ordner.c_str()) != 0)
        std::fprintf(stderr, "[ STATE    ] cannot return to %s\n", a.ordner.c_str());
    auto name = [](const std::string& e) { return e.substr(0, e.find('=')); };
    std::vector<std::string> neu;
    std::set_difference(b.umgebung.begin(), b.umgebung.end(), a.umgebung.begin(), a.umgebung.end(),
                        std::back_inserter(neu));
    for (const std::string& e : neu) unsetenv(name(e).c_str());
    for (const std::string& e : a.umgebung) {
        const std::string n = name(e);
        const char* jetzt = std::getenv(n.c_str());
        const std::string wert = e.size() > n.size() ? e.substr(n.size() + 1) : std::string();
        if (!jetzt || wert != jetzt) setenv(n.c_str(), wert.c_str(), 1);
    }
    umask(a.maske);
    pv::alerts::AnswerAlertsWith(a.antwort);
    pv::services::Windows() = a.fenster;
    pv::services::Tools() = a.werkzeuge;
    pv::services::Files() = a.dateien;
    pv::services::Documents() = a.dokumente;
    pv::services::Shell() = a.shell;
    if (b.symbole != a.symbole) PrvRegisterIcons();
    if (b.blockgrenze != a.blockgrenze) pv::memory::SetAllocationLimit(a.blockgrenze);
    if (b.bildpunkte != a.bildpunkte) pv::graphics::SetMaxImagePixels(a.bildpunkte);
    if (!Gleich(a.adressraum, b.adressraum)) setrlimit(RLIMIT_AS, &a.adressraum);
    if (!Gleich(a.daten, b.daten)) setrlimit(RLIMIT_DATA, &a.daten);
    if (!Gleich(a.dateigroesse, b.dateigroesse)) setrlimit(RLIMIT_FSIZE, &a.dateigroesse);
    if (b.resdatei != a.resdatei) UseResFile(a.resdatei);
    if (b.geladene.size() != a.geladene.size()) G_filearr = a.geladene;
    if (b.exiftool != a.exiftool) SetExiftoolPath(a.exiftool);
    if (b.bfconvert != a.bfconvert) SetBfconvertPath(a.bfconvert);
    if (b.inkfold != a.inkfold) SetInkfoldPath(a.inkfold);
    if (b.ohneschlaf != a.ohneschlaf) pv::ui::SetSleepDisabled(a.ohneschlaf);
    if (!Gleich(a.bildschirm, b.bildschirm))
        pv::ui::SetScreenSize(short(a.bildschirm.right - a.bildschirm.left), short(a.bildschirm.bottom - a.bildschirm.top));
    G_listerec.Listefenster = a.einzelfenster[0];
    G_clipboardrec.Clipfenster = a.einzelfenster[1];
    G_keywordwindowrec.Keywordfenster = a.einzelfenster[2];
    G_slideshowrec.Showfenster = a.einzelfenster[3];
    G_slideshowrec.Toolfenster = a.einzelfenster[4];
    if (b.dateiliste > a.dateiliste && a.dateiliste == 0) Dateilisteloeschen();
    // A list left made goes (one disposed cannot come back).
    if (!a.fensterliste) pvtest::FreeWindowListMadeSince(nullptr);
    G_abbrechen = a.abbrechen;
    G_scriptaktiv = a.scriptaktiv;
    G_dialoganz = a.dialoge;
    if (a.eingereiht == 0) G_inanz = 0;  // the requests left queued go
    G_ignorelistrec = a.ignorierlisten[0];
    G_ignorelist2rec = a.ignorierlisten[1];
    G_ignorelist3rec = a.ignorierlisten[2];
    if (b.scannerangemeldet != a.scannerangemeldet) {
        TwainCloseSource();
        if (a.scannerangemeldet) TwainInitIdentity();
    }
    // A replacement left behind goes (the one from before cannot come back).
    if (b.scandienst != a.scandienst && !a.scandienst) pv::acquire::SetScanManager(nullptr);
}

class SuiteStateGuard : public testing::EmptyTestEventListener {
public:
    explicit SuiteStateGuard(bool nurmelden) : nurmelden_(nurmelden) {}
    void OnTestSuiteStart(const testing::TestSuite&) override { vorher_ = SuiteStateTake(); }
    void OnTestSuiteEnd(const testing::TestSuite& suite) override {
        const SuiteState nachher = SuiteStateTake();
        if (const std::string h = RealHomeDifferences(vorher_, nachher); !h.empty())
            std::fprintf(stderr, "[ STATE    ] during suite %s\n%s", suite.name(), h.c_str());
        if (const std::string t = ToldDifferences(vorher_, nachher); !t.empty()) {
            std::fprintf(stderr, "[ STATE    ] suite %s left\n%s", suite.name(), t.c_str());
            pv::ui::SetSleepDisabled(vorher_.ohneschlaf);
            if (!Gleich(vorher_.bildschirm, nachher.bildschirm))
                pv::ui::SetScreenSize(short(vorher_.bildschirm.right - vorher_.bildschirm.left),
                                      short(vorher_.bildschirm.bottom - vorher_.bildschirm.top));
        }
        const std::string d = SuiteStateDifferences(vorher_, nachher);
        if (d.empty()) return;
        const std::string text = std::string("suite ") + suite.name() + " left the process changed:\n" + d;
        if (nurmelden_)
            std::fprintf(stderr, "[ STATE    ] %s", text.c_str());
        else
            ADD_FAILURE() << text;
        SuiteStateRestore(vorher_, nachher);
    }

private:
    bool nurmelden_;
    SuiteState vorher_;
};

const bool kSuiteStateGuardInstalled = [] {
    const char* art = std::getenv("PV_STATE_GUARD");
    const std::string a = art ? art : "";
    if (a == "off") return false;
    testing::UnitTest::GetInstance()->listeners().Append(new SuiteStateGuard(a != "fail"));
    return true;
}();

}  // namespace
