// Every suite leaves the process as it found it: the settings records
// (support/settings_state.h), the working folder, the environment and the
// file mode mask are compared before and after each suite, and a
// difference is named. Suites then pass
// in any order and in one process (`pixvane_tests --gtest_shuffle`).
// PV_STATE_GUARD=fail fails the suite (the shuffled CTest run of the suites
// that share state, `suites_shuffled`, sets it); otherwise the differences
// are printed ("[ STATE    ]"); =off skips the check.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/settings_state.h"

namespace {

struct SuiteState {
    pvtest::SettingsState settings;
    std::string ordner;
    std::vector<std::string> umgebung;
    mode_t maske = 0;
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
    return d;
}

class SuiteStateGuard : public testing::EmptyTestEventListener {
public:
    explicit SuiteStateGuard(bool nurmelden) : nurmelden_(nurmelden) {}
    void OnTestSuiteStart(const testing::TestSuite&) override { vorher_ = SuiteStateTake(); }
    void OnTestSuiteEnd(const testing::TestSuite& suite) override {
        const std::string d = SuiteStateDifferences(vorher_, SuiteStateTake());
        if (d.empty()) return;
        const std::string text = std::string("suite ") + suite.name() + " left the process changed:\n" + d;
        if (nurmelden_)
            std::fprintf(stderr, "[ STATE    ] %s", text.c_str());
        else
            ADD_FAILURE() << text;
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
