// Test support for the dialogs that change a picture: the dialog engine reset
// as in DialogEngineTest, the program's parameters kept and given back after
// each test, undo on with every level allowed (no free-space check), and the
// full-screen preview off. A fixture sets the further parameters it needs in
// its own SetUp after this one's.
#pragma once

#include <gtest/gtest.h>

#include "effects/Undo.h"
#include "foundation/dialog_test_support.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"

namespace pvtest {

inline bool DialogEnvironmentEnoughSpace(SInt16) { return true; }

class DialogEnvironmentTest : public DialogEngineTest {
protected:
    void SetUp() override {
        DialogEngineTest::SetUp();
        saved_ = *G_origingParameterPtr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Undomode = 1;
        p.Editfullscreenpreview = 0;
        pv::undo::SetFreeSpaceCheckForTesting(&DialogEnvironmentEnoughSpace);
    }
    void TearDown() override {
        pv::undo::SetFreeSpaceCheckForTesting(nullptr);
        *G_origingParameterPtr = saved_;
        DialogEngineTest::TearDown();
    }

    Parameterrec saved_{};
};

}  // namespace pvtest
