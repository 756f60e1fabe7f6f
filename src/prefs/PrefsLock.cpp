/*
 * Keeps a password hash in a one-line lock file and runs the dialogs that set, replace and remove
 * it. Nothing is cached: LockIsSet and LockMatches read the file anew on every call.
 * PasswordDialog owns the typed text and stores its address in the window's reference value, where
 * the key filter and the drawing routine find it, so the object must outlive its window.
 * Sperresetzen and Sperreaufheben ask through it, then work on the file through LockMatches,
 * WriteLock and RemoveLock.
 */
#include "prefs/PrefsLock.h"

#include <crypt.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "platform/files/Files.h"
#include "platform/prefs/PropertyList.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/MacWindows.h"
#include "prefs/PreferencesDialog.h"
#include "prefs/Prefs.h"

namespace pv::prefs {
namespace {

constexpr SInt16 kPasswordDialog = 169;
constexpr SInt16 kPrompts = 1000;
constexpr SInt16 kPromptNew = 3;
constexpr SInt16 kPromptAgain = 4;
constexpr SInt16 kPromptCurrent = 5;
constexpr SInt16 kEntriesDiffer = 37;
constexpr SInt16 kWrongPassword = 38;
constexpr SInt16 kLockNotWritten = 31;
constexpr SInt16 kEntryItem = 4;
constexpr SInt16 kPromptItem = 3;
constexpr UInt8 kDeleteKey = 51;

std::string ReadHash() {
    const std::string path = LockPath();
    if (path.empty()) return {};
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    // A missing file, an empty one and a first line without the "$y$" prefix all give an empty
    // string, which the callers take as no lock set.
    return line.rfind("$y$", 0) == 0 ? line : std::string();
}

std::string Hash(const Str255& password, const char* setting) {
    auto data = std::make_unique<crypt_data>();
    std::memset(data.get(), 0, sizeof(crypt_data));
    const std::string text = password.str();
    const char* out = crypt_rn(text.c_str(), setting, data.get(), int(sizeof(crypt_data)));
    // Failure shows as a null pointer or a text starting with '*'; both become an empty string, so
    // that a failure token is never stored as a hash.
    std::string result = out && out[0] != '*' ? std::string(out) : std::string();
    std::memset(data.get(), 0, sizeof(crypt_data));
    return result;
}

// Constant-time comparison of two hashes.
bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

Str255* EnteredText(DialogRef dialog) {
    return dialog ? reinterpret_cast<Str255*>(GetWRefCon(GetDialogWindow(dialog))) : nullptr;
}

// The key filter calls this outside the window's own update, so the port is set to the dialog for
// the drawing and put back afterwards.
void RedrawEntry(DialogRef dialog) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortDialogPort(dialog);
    Maskedtextuseritem(dialog, kEntryItem);
    SetPort(saved);
}

void SetPrompt(DialogRef dialog, SInt16 prompt) {
    Str255 text;
    PVGetIndString(text, kPrompts, prompt);
    ItemTextSetzen(dialog, kPromptItem, text);
}

// Runs the password dialog until OK or Cancel; true for OK with the typed
// text in `entered`.
bool AskPassword(DialogRef dialog, Str255& entered, SInt16 prompt) {
    entered.clear();
    SetPrompt(dialog, prompt);
    RedrawEntry(dialog);
    Controlflagsetzen(dialog, 1, false);
    SInt16 item = 0;
    do Modalwartenauftaste(dialog, item, Passworttastenfilter, true, false);
    while (item != 1 && item != 2);
    return item == 1;
}

// The password dialog with its entry; closed when it goes.
class PasswordDialog {
public:
    PasswordDialog() {
        SInt32 position = 0;
        dialog_ = ModalZeichnen(kPasswordDialog, position);
        if (!dialog_) return;
        // Attached before the item gets its drawing routine, so the routine finds the entry from
        // its first call.
        SetWRefCon(GetDialogWindow(dialog_), reinterpret_cast<SRefCon>(&entered_));
        Useritemsetzen(dialog_, kEntryItem, Maskedtextuseritem);
    }
    ~PasswordDialog() {
        if (!dialog_) return;
        // Detached before the window closes, so that a late redraw or key event finds null instead
        // of a dying member.
        SetWRefCon(GetDialogWindow(dialog_), 0);
        SInt32 position = 0;
        ModalLoeschen(dialog_, position);
        entered_.clear();
    }
    // The window holds the address of entered_; a copy would leave it pointing at the other object
    // and close the dialog twice.
    PasswordDialog(const PasswordDialog&) = delete;
    PasswordDialog& operator=(const PasswordDialog&) = delete;

    explicit operator bool() const { return dialog_ != nullptr; }
    bool Ask(SInt16 prompt, Str255& text) {
        const bool ok = AskPassword(dialog_, entered_, prompt);
        text = entered_;
        entered_.clear();
        return ok;
    }

private:
    DialogRef dialog_ = nullptr;
    Str255 entered_;
};

void Message(SInt16 n) { ALRTOK(n, Str255(), Str255(), 0); }

}  // namespace

std::string LockPath() {
    const std::string folder = PreferencesFolder();
    if (folder.empty()) return {};
    return folder + "/" + kPrefsApplicationID + ".lock";
}

bool LockIsSet() { return !ReadHash().empty(); }

bool WriteLock(const Str255& password) {
    const std::string path = LockPath();
    if (path.empty()) return false;
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    // With no random bytes and a cost of 0 given, the library draws the salt itself and takes its
    // default cost, so the same password gives a different hash each time.
    if (!crypt_gensalt_rn("$y$", 0, nullptr, 0, setting, int(sizeof setting))) return false;
    const std::string hash = Hash(password, setting);
    if (hash.empty()) return false;
    const std::string line = hash + "\n";
    if (pv::files::WriteFileAtomically(path, line.data(), line.size(), 0600) != noErr) return false;
    // A file that was loosened by hand is narrowed again.
    chmod(path.c_str(), S_IRUSR | S_IWUSR);
    // Success means that the file gives back this very hash; a completed write alone does not
    // count.
    return ReadHash() == hash;
}

bool LockMatches(const Str255& password) {
    const std::string stored = ReadHash();
    if (stored.empty()) return false;
    // The stored hash doubles as the setting: crypt takes method, cost and salt from its front, so
    // an equal password yields the same text. A failed Hash is empty and cannot match, since
    // stored is not.
    return SameText(Hash(password, stored.c_str()), stored);
}

bool RemoveLock() {
    const std::string path = LockPath();
    if (path.empty()) return false;
    // A file that is already gone counts as removed.
    if (unlink(path.c_str()) != 0 && errno != ENOENT) return false;
    return !LockIsSet();
}

void Maskedtextuseritem(DialogRef dialog, DialogItemIndex item) {
    Rect r = Itemrechteck(dialog, item);
    FrameRect(&r);
    InsetRect(&r, 1, 1);
    EraseRect(&r);
    const Str255* text = EnteredText(dialog);
    if (!text || text->empty()) return;
    Str255 stars;
    stars.assign(std::string(std::size_t(text->length()), '*'));
    MoveTo(SInt16(r.left + 1), SInt16(r.top + 13));
    DrawString(stars.data);
}

}  // namespace pv::prefs

using namespace pv::prefs;

bool Vorlocked() { return LockIsSet(); }

Boolean Passworttastenfilter(DialogRef dialog, EventRecord* event, DialogItemIndex* item) {
    if (!dialog || !event) return false;
    Boolean decided = false;
    if (event->what == keyDown || event->what == autoKey) {
        const auto ch = static_cast<unsigned char>(event->message & charCodeMask);
        const auto code = UInt8((event->message & keyCodeMask) >> 8);
        Str255* text = EnteredText(dialog);
        if (Returntaste(ch) || Entertaste(ch)) {
            *item = 1;
            Buttoninvertieren(dialog, 1);
            decided = true;
        } else if (Canceltaste(ch, event->modifiers)) {
            *item = 2;
            Buttoninvertieren(dialog, 2);
            decided = true;
        } else {
            if (text && code == kDeleteKey) {
                // Delete empties the whole entry, not just the last letter.
                text->clear();
                RedrawEntry(dialog);
            } else if (text && ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) && !(event->modifiers & cmdKey)) {
                // 255 is the most a Str255 can hold; further letters are dropped.
                if (text->length() < 255) text->append(char(ch));
                RedrawEntry(dialog);
            }
            // Keys handled or refused here become null events, so the dialog does not act on them
            // a second time; digits and punctuation thus vanish without entering the text.
            event->what = nullEvent;
        }
    }
    const Str255* text = EnteredText(dialog);
    Controlflagsetzen(dialog, 1, text && !text->empty());
    return decided;
}

bool Sperresetzen() {
    PasswordDialog dialog;
    if (!dialog) return false;
    Str255 current, first, second;
    // Replacing a lock needs the password it was set with.
    if (LockIsSet()) {
        if (!dialog.Ask(kPromptCurrent, current)) return false;
        const bool right = LockMatches(current);
        current.clear();
        if (!right) {
            Message(kWrongPassword);
            return false;
        }
    }
    if (!dialog.Ask(kPromptNew, first)) return false;
    if (!dialog.Ask(kPromptAgain, second)) {
        first.clear();
        return false;
    }
    const bool same = first == second;
    second.clear();
    if (!same) {
        first.clear();
        Message(kEntriesDiffer);
        return false;
    }
    const bool written = WriteLock(first);
    first.clear();
    if (!written) {
        Message(kLockNotWritten);
        return false;
    }
    return true;
}

// Without a lock, LockMatches is false for any entry, so OK then ends with the wrong-password
// message and not with success.
bool Sperreaufheben() {
    PasswordDialog dialog;
    if (!dialog) return false;
    Str255 entered;
    if (!dialog.Ask(kPromptCurrent, entered)) return false;
    const bool right = LockMatches(entered);
    entered.clear();
    if (!right) {
        Message(kWrongPassword);
        return false;
    }
    if (!RemoveLock()) {
        Message(kLockNotWritten);
        return false;
    }
    return true;
}
