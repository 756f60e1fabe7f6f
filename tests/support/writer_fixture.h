// The frame the writers' tests share: a private folder with a "work"
// folder for the files written, the settings restored after each test (a
// test sets the ones its writer reads), alerts answered with their default,
// the creator kind and the verbose console off, write-failure injection
// cleared, and the images a test made freed at its end.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "foundation/Alerts.h"
#include "platform/files/WriteFailure.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace pvtest {

class WriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        gespeichert_ = *G_origingParameterPtr;
        G_origingParameterPtr->Savecreatorkind = 0;
        G_origingParameterPtr->Miscverboseconsole = 0;
        antwort_ = pv::alerts::PresetAnswer();
        pv::alerts::AnswerAlertsWith(0);
        FileSandbox::Mkdir(box_.Path("work"));
    }
    void TearDown() override {
        pv::files::ClearWriteFailureInjection();
        for (Bildrec*& b : bilder_) Fensterinhaltloeschen(b);
        bilder_.clear();
        *G_origingParameterPtr = gespeichert_;
        pv::alerts::AnswerAlertsWith(antwort_);  // a test may have preset another
    }

    // Keeps an image the test made, to be freed at its end.
    Bildrec* Behalten(Bildrec* b) {
        bilder_.push_back(b);
        return b;
    }
    std::string Pfad(const std::string& name) const { return box_.Path("work/" + name); }
    FSSpec Spec(const std::string& name) const { return FileSandbox::Spec(Pfad(name)); }

    FileSandbox box_;

private:
    Parameterrec gespeichert_;
    SInt16 antwort_ = 0;
    std::vector<Bildrec*> bilder_;
};

}  // namespace pvtest
