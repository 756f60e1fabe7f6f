// The catalog submenu's contact sheet: the folder it asks for is read in
// ascending order whatever sort direction the slide show was left with.
#include <gtest/gtest.h>

#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Navigation.h"
#include "records/Globals.h"
#include "records/SlideshowSettings.h"
#include "shell/MenuDispatch.h"
#include "shell/MoreMenuCommands.h"
#include "support/settings_state.h"

namespace {

class CatalogMenu : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;  // the slide show settings come back after the test
protected:
    void SetUp() override { pv::ui::driver::Reset(); }
    void TearDown() override { pv::ui::driver::Reset(); }
};

TEST_F(CatalogMenu, TheContactSheetSortsAscendingAlsoAfterADescendingSlideShow) {
    ASSERT_NE(G_slideshowsettingsptr, nullptr);
    Menuekontext k{};
    for (const SInt32 vorher : {0, 1}) {
        SCOPED_TRACE(vorher);
        G_slideshowsettingsptr->Aufsteigend = vorher;
        // The folder dialog is cancelled: the sort direction is set before it.
        pv::ui::driver::AnswerNextFileDialog(nullptr);
        Katalogmenuebehandlung(k, 1, 0);
        EXPECT_EQ(G_slideshowsettingsptr->Aufsteigend, 1);
        EXPECT_EQ(G_anfdateiptr, nullptr);  // the global file list was freed
    }
    // The HTML catalog items leave the direction alone.
    G_slideshowsettingsptr->Aufsteigend = 0;
    pv::ui::driver::AnswerNextFileDialog(nullptr);
    Katalogmenuebehandlung(k, 2, 0);
    EXPECT_EQ(G_slideshowsettingsptr->Aufsteigend, 0);
}

}  // namespace
