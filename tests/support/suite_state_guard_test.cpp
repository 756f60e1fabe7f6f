// Every suite leaves the process as it found it: the settings records
// (support/settings_state.h), the working folder, the environment, the
// file mode mask and the alerts' preset answer are compared before and after each suite; what a suite
// left changed is named ("[ STATE    ]" on standard error) and put back, so
// that no suite sees what another left and suites pass in any order and in
// one process (`pixvane_tests --gtest_shuffle`). A suite's own tests share
// the process and clean up after themselves (their fixtures' TearDown).
// PV_STATE_GUARD=fail also fails the suite that left something changed (the
// shuffled CTest run of the suites that share state, `suites_shuffled`,
// sets it); =off leaves the check out.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/Alerts.h"
#include "support/settings_state.h"

namespace {

struct SuiteState {
    pvtest::SettingsState settings;
    std::string ordner;
    std::vector<std::string> umgebung;
    mode_t maske = 0;
    SInt16 antwort = 0;  // the alerts' preset answer
};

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
}

class SuiteStateGuard : public testing::EmptyTestEventListener {
public:
    explicit SuiteStateGuard(bool nurmelden) : nurmelden_(nurmelden) {}
    void OnTestSuiteStart(const testing::TestSuite&) override { vorher_ = SuiteStateTake(); }
    void OnTestSuiteEnd(const testing::TestSuite& suite) override {
        const SuiteState nachher = SuiteStateTake();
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
