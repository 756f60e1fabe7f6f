// The weekly version check against a small HTTPS server started here, with
// a certificate made for the test and trusted only by it: a newer version
// is offered once and its page opens only when the user chooses it; an
// unreachable or untrusted server offers nothing; with the setting off
// neither the clock nor the settings are touched; the week's boundary.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "bridges/PrvDownload.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"
#include "shell/MoreMenuCommands.h"
#include "shell/UpdateCheck.h"
#include "support/external_tools.h"
#include "support/https_server.h"
#include "support/settings_state.h"

namespace {

using namespace std::chrono_literals;

constexpr UInt32 kNow = 3'900'000'000u;  // seconds since 1904 (in 2027)

// The handler of the server (pvtest::Httpsserverskript).
constexpr char kHandler[] = R"(body = open(sys.argv[3], 'rb').read()
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path != '/pvstandard_ub.txt':
            self.send_response(404)
            self.end_headers()
            return
        self.send_response(200)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
)";

class UpdateCheck : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void SetUp() override {
        if (!pvtool::Vorhanden("/usr/bin/openssl") || !pvtool::Vorhanden("/usr/bin/python3"))
            GTEST_SKIP() << "openssl or python3 is missing";
        pv::ui::driver::Reset();
        saved_ = *G_origingParameterPtr;
        pv::shell::detail::ResetUpdateCheck();
        pv::shell::detail::SetUpdateClock([this] {
            ++clockReads_;
            return kNow;
        });
        pv::shell::detail::SetDesktopOpener([this](const std::string&, const std::string& target) {
            opened_.push_back(target);
            return OSErr(noErr);
        });
        cert_ = sandbox_.Path("work/cert.pem");
        key_ = sandbox_.Path("work/key.pem");
        ASSERT_TRUE(pvtest::Testzertifikat(cert_, key_));
        pvtest::FileSandbox::Write(sandbox_.Path("work/server.py"), pvtest::Httpsserverskript(kHandler));
    }
    void TearDown() override {
        StopServer();
        pv::shell::detail::ResetUpdateCheck();
        pv::shell::detail::SetUpdateClock(nullptr);
        pv::shell::detail::SetVersionTextAddress("");
        pv::shell::detail::SetDesktopOpener(nullptr);
        pv::bridges::detail::SetTrustedCertificates("");
        *G_origingParameterPtr = saved_;
        pv::ui::driver::Reset();
    }

    // Serves `text` as /pvstandard_ub.txt; the address of the version text.
    std::string Serve(const std::string& text) {
        const std::string body = sandbox_.Path("work/version.txt");
        pvtest::FileSandbox::Write(body, text);
        const std::string address = server_.Start(sandbox_.Path("work/server.py"), {cert_, key_, body});
        if (address.empty()) return {};
        return address + "/pvstandard_ub.txt";
    }
    void StopServer() { server_.Stop(); }

    // One idle moment after another until the check is done (or 10 s).
    Updateblock* RunCheck() {
        pv::shell::UpdateCheckIdle();
        Updateblock* block = pv::shell::detail::CurrentUpdateBlock();
        for (auto end = std::chrono::steady_clock::now() + 10s; block && !block->done.load();) {
            if (std::chrono::steady_clock::now() > end) break;
            std::this_thread::sleep_for(5ms);
        }
        return block;
    }

    void WeeklyOn(SInt64 lastCheck) {
        G_origingParameterPtr->Updatecheckweekly = 1;
        G_origingParameterPtr->Updatelastcheck = SInt32(UInt32(lastCheck));
    }

    pvtest::FileSandbox sandbox_;
    Parameterrec saved_{};
    std::string cert_, key_;
    pvtest::Httpsserver server_;
    int clockReads_ = 0;
    std::vector<std::string> opened_;
};

TEST_F(UpdateCheck, ANewerVersionIsOfferedOnceAndOpensOnlyWhenChosen) {
    const std::string address = Serve("9.9.9\nother:https://other.invalid/\nstandard:https://www.pixvane.org/get");
    ASSERT_FALSE(address.empty());
    pv::shell::detail::SetVersionTextAddress(address);
    pv::bridges::detail::SetTrustedCertificates(cert_);
    WeeklyOn(SInt64(kNow) - pv::shell::kUpdateInterval - 1);

    Updateblock* block = RunCheck();
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(block->done.load());
    EXPECT_EQ(UInt32(G_origingParameterPtr->Updatelastcheck), kNow);
    EXPECT_EQ(block->address.str(), "https://www.pixvane.org/get");

    // The offer: "Not Now" opens nothing; the page is offered only once.
    pv::ui::driver::AnswerNextModal(2);
    pv::shell::UpdateCheckIdle();
    EXPECT_TRUE(opened_.empty());
    EXPECT_FALSE(block->show.load());
    // Nobody answers the next one: its default leaves the page unopened.
    pv::shell::UpdateCheckIdle();
    EXPECT_TRUE(opened_.empty());
    block->show.store(true);
    ::testing::internal::CaptureStderr();
    pv::shell::UpdateCheckIdle();
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Dialog 466: no input, item 2"), std::string::npos);
    EXPECT_TRUE(opened_.empty());

    // A second run (a new start) whose user chooses to open the page.
    pv::shell::detail::ResetUpdateCheck();
    WeeklyOn(0);
    ASSERT_NE(RunCheck(), nullptr);
    pv::ui::driver::AnswerNextModal(1);
    pv::shell::UpdateCheckIdle();
    EXPECT_EQ(opened_, std::vector<std::string>{"https://www.pixvane.org/get"});
}

TEST_F(UpdateCheck, NoNewerVersionUnreachableOrUntrustedServersOfferNothing) {
    const std::string same = Serve("0.1.0\nstandard:https://www.pixvane.org/get\n");
    ASSERT_FALSE(same.empty());
    struct Case {
        const char* name;
        std::string address;
        bool trusted;
    };
    const Case cases[] = {
        {"same version", same, true},
        {"untrusted certificate", same, false},
        {"no such file", same.substr(0, same.rfind('/')) + "/missing.txt", true},
        {"plain http", "http" + same.substr(5), true},
    };
    for (const Case& c : cases) {
        pv::shell::detail::ResetUpdateCheck();
        pv::shell::detail::SetVersionTextAddress(c.address);
        pv::bridges::detail::SetTrustedCertificates(c.trusted ? cert_ : std::string());
        WeeklyOn(0);
        Updateblock* block = RunCheck();
        ASSERT_NE(block, nullptr) << c.name;
        EXPECT_TRUE(block->done.load()) << c.name;
        EXPECT_FALSE(block->show.load()) << c.name;
        EXPECT_TRUE(block->address.empty()) << c.name;
    }
    // The server gone: the check ends without an offer.
    StopServer();
    pv::shell::detail::ResetUpdateCheck();
    pv::shell::detail::SetVersionTextAddress(same);
    pv::bridges::detail::SetTrustedCertificates(cert_);
    WeeklyOn(0);
    Updateblock* block = RunCheck();
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(block->done.load());
    EXPECT_FALSE(block->show.load());
    ::testing::internal::CaptureStderr();
    pv::shell::UpdateCheckIdle();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(opened_.empty());
}

TEST_F(UpdateCheck, TheSettingOffTouchesNothingAndAWeekMustHavePassed) {
    pv::shell::detail::SetVersionTextAddress("https://127.0.0.1:9/pvstandard_ub.txt");
    G_origingParameterPtr->Updatecheckweekly = 0;
    G_origingParameterPtr->Updatelastcheck = 1234;
    for (int i = 0; i < 3; ++i) pv::shell::UpdateCheckIdle();
    EXPECT_EQ(clockReads_, 0);
    EXPECT_EQ(G_origingParameterPtr->Updatelastcheck, 1234);
    EXPECT_EQ(pv::shell::detail::CurrentUpdateBlock(), nullptr);

    // Exactly a week ago: not yet; a second more: the check starts.
    WeeklyOn(SInt64(kNow) - pv::shell::kUpdateInterval);
    pv::shell::UpdateCheckIdle();
    EXPECT_EQ(pv::shell::detail::CurrentUpdateBlock(), nullptr);
    EXPECT_EQ(UInt32(G_origingParameterPtr->Updatelastcheck), kNow - UInt32(pv::shell::kUpdateInterval));
    pv::shell::detail::ResetUpdateCheck();
    WeeklyOn(SInt64(kNow) - pv::shell::kUpdateInterval - 1);
    EXPECT_NE(RunCheck(), nullptr);
    EXPECT_EQ(UInt32(G_origingParameterPtr->Updatelastcheck), kNow);
    // A clock set back by more than a week checks too.
    pv::shell::detail::ResetUpdateCheck();
    WeeklyOn(SInt64(kNow) + pv::shell::kUpdateInterval + 1);
    EXPECT_NE(RunCheck(), nullptr);
}

TEST_F(UpdateCheck, CheckingFromTheHelpMenuSaysWhatItFound) {
    const std::string address = Serve("0.1.0\nstandard:https://www.pixvane.org/get\n");
    ASSERT_FALSE(address.empty());
    pv::bridges::detail::SetTrustedCertificates(cert_);
    pv::shell::detail::SetVersionTextAddress(address);
    ::testing::internal::CaptureStderr();
    Helpmenueauswerten(16);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("newest"), std::string::npos);

    StopServer();
    ::testing::internal::CaptureStderr();
    Helpmenueauswerten(16);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("could not be fetched"), std::string::npos);
    EXPECT_TRUE(opened_.empty());

    // A server that answers with an empty text: the check says so, it does
    // not end in silence.
    const std::string leer = Serve("");
    ASSERT_FALSE(leer.empty());
    pv::shell::detail::SetVersionTextAddress(leer);
    ::testing::internal::CaptureStderr();
    Helpmenueauswerten(16);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("could not be fetched"), std::string::npos);
    EXPECT_TRUE(opened_.empty());
}

}  // namespace
