// The comment editor: OK replaces the comment with the edited text (an empty
// one too), Cancel keeps it; UTF-8 survives the round through the field.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/settings_state.h"
#include "foundation/CommentEditor.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"

namespace {

Handle Text(const std::string& s) {
    Handle h = NewHandle(Size(s.size()));
    if (!s.empty()) std::memcpy(*h, s.data(), s.size());
    return h;
}

std::string Inhalt(Handle h) { return h ? std::string(*h, std::size_t(GetHandleSize(h))) : "<nil>"; }

class CommentEditor : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        ASSERT_EQ(pv::res::OpenApplicationResources(), noErr);
    }
    // The dialog's place as the user left it stays the test's own.
    void TearDown() override { before_.Restore(false); }
    pvtest::SettingsState before_ = pvtest::SettingsState::Take();
};

TEST_F(CommentEditor, OkReplacesCancelKeeps) {
    struct Fall {
        const char* alt;
        const char* getippt;  // typed over the selected text (nullptr: nothing)
        DialogItemIndex antwort;
        bool ergebnis;
        const char* neu;
    };
    const Fall faelle[] = {
        {"Caf\xC3\xA9 au lait", nullptr, 1, true, "Caf\xC3\xA9 au lait"},  // UTF-8 kept
        {"old", "new", 1, true, "new"},
        {"old", "new", 2, false, "old"},
        {"old", "\b", 1, true, ""},  // emptied: an empty comment
        {"", "first", 1, true, "first"},
        // Characters Mac Roman lacks (the field shows '?'): kept by an OK
        // without an edit, and by an edit of the text's end.
        {"\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 \xE2\x98\x83", nullptr, 1, true,
         "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 \xE2\x98\x83"},
        {"\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", "\x1D!", 1, true,
         "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0!"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.alt) + " / " + (f.getippt ? f.getippt : "-"));
        Handle h = Text(f.alt);
        const Handle vorher = h;
        if (f.getippt) pv::ui::driver::TypeText(f.getippt);
        pv::ui::driver::AnswerNextModal(f.antwort);
        testing::internal::CaptureStderr();
        EXPECT_EQ(Kommentarebearbeiten(h), f.ergebnis);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(Inhalt(h), f.neu);
        if (!f.ergebnis) {
            EXPECT_EQ(h, vorher);
        }
        DisposeHandle(h);
    }
}

}  // namespace
