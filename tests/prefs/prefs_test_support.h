// Shared set-up of the settings store tests: a private home and preferences
// folder per test, "starts" of the application against a given folder, and
// reading the property list as it lies on disk.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/corefoundation/CFString.h"
#include "platform/prefs/PropertyList.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/Prefs.h"
#include "support/settings_state.h"

namespace pv::prefs::testing {

class SavedEnv {
public:
    explicit SavedEnv(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) value_ = v;
    }
    ~SavedEnv() {
        if (value_) setenv(name_, value_->c_str(), 1);
        else unsetenv(name_);
    }
    SavedEnv(const SavedEnv&) = delete;
    SavedEnv& operator=(const SavedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> value_;
};

class PrefsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        before_ = pvtest::SettingsState::Take();
        char tmpl[] = "/tmp/pv-prefstore-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        std::filesystem::create_directories(root_ + "/home");
        setenv("HOME", (root_ + "/home").c_str(), 1);
        setenv("XDG_DATA_HOME", (root_ + "/home/.local/share").c_str(), 1);
        for (const char* v : {"XDG_PICTURES_DIR", "XDG_VIDEOS_DIR", "XDG_DOCUMENTS_DIR"}) unsetenv(v);
        UseConfig("first");
        app_ = CFStringCreateWithCString(nullptr, kPrefsApplicationID, kCFStringEncodingASCII);
    }

    // The settings records go back to what the test found: suites that run
    // after it in the same process start from the program's defaults, not
    // zeros, nor from what this test loaded.
    void TearDown() override {
        ReleaseSettings();
        before_.Restore();
        if (app_) CFRelease(app_);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    // Points the preferences folder at <root>/<name>: a store that this
    // process has not read yet, as after a restart of the application.
    void UseConfig(const std::string& name) {
        config_ = name;
        setenv("XDG_CONFIG_HOME", (root_ + "/" + name).c_str(), 1);
    }

    // A restart on what the last start saved: the saved folder is copied to a
    // new one and the settings are read from there.
    void RestartFrom(const std::string& savedConfig, const std::string& newConfig) {
        std::filesystem::copy(root_ + "/" + savedConfig, root_ + "/" + newConfig,
                              std::filesystem::copy_options::recursive);
        UseConfig(newConfig);
    }

    // The start of the application: a zero-filled record, the defaults, the load.
    void Start() {
        ReleaseSettings();
        *G_origingParameterPtr = Parameterrec{};
        Standardsetzen();
        Prefsladen();
    }

    std::string PlistPath(const std::string& config) const {
        return root_ + "/" + config + "/pixvane/" + kPrefsApplicationID + ".plist";
    }
    std::string SecretsFile(const std::string& config) const {
        return root_ + "/" + config + "/pixvane/" + kPrefsApplicationID + ".secrets";
    }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    PlistDict ReadStore(const std::string& config) const {
        PlistDict d;
        EXPECT_EQ(ParsePlist(ReadFile(PlistPath(config)), d), PlistStatus::ok) << PlistPath(config);
        return d;
    }

    std::string root_;
    std::string config_;
    CFStringRef app_ = nullptr;

private:
    pvtest::SettingsState before_{};
    SavedEnv home_{"HOME"};
    SavedEnv config_home_{"XDG_CONFIG_HOME"};
    SavedEnv data_home_{"XDG_DATA_HOME"};
    SavedEnv pictures_{"XDG_PICTURES_DIR"};
    SavedEnv videos_{"XDG_VIDEOS_DIR"};
    SavedEnv documents_{"XDG_DOCUMENTS_DIR"};
};

// The same with the settings loaded and the window server reset, for the
// tests of the preferences dialog and its pages.
class PrefsDialogStoreTest : public PrefsStoreTest {
protected:
    void SetUp() override {
        PrefsStoreTest::SetUp();
        pv::ui::driver::Reset();
        Start();
    }
    void TearDown() override {
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        pv::ui::driver::Reset();
        PrefsStoreTest::TearDown();
    }
};

}  // namespace pv::prefs::testing
