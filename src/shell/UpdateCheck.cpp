/*
 * Runs the check for a newer version across two threads. UpdateCheckIdle, called repeatedly by the
 * loop, decides once per run whether a check is due, fills an Updateblock and starts a detached
 * thread on it. Updatepruefen does the slow work there and leaves its result in the block; a later
 * idle step finds the show flag and opens the dialog on the loop's own thread. The block and the
 * test hooks live in one static state.
 */
#include "shell/UpdateCheck.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "bridges/PrvBundle.h"
#include "bridges/PrvPrefs.h"
#include "foundation/ModalDialogs.h"
#include "foundation/SmallUtilities.h"
#include "platform/corefoundation/CFPreferences.h"
#include "platform/ui/Dialogs.h"
#include "prefs/Parameterrec.h"
#include "prefs/Prefs.h"
#include "prefs/SettingsRecords.h"
#include "shell/MoreMenuCommands.h"

namespace {

constexpr SInt16 kOfferDialog = 466;
constexpr SInt16 kOpenItem = 1;
constexpr SInt16 kNotNowItem = 2;
constexpr SInt32 kOfferPositionSlot = 187;

struct Zustand {
    bool considered = false;              // this run's check was started (or found not due)
    Updateblock* block = nullptr;         // kept for the rest of the run
    std::function<UInt32()> clock;        // test hook
    std::string address;                  // test hook
};

Zustand& Z() {
    static Zustand z;
    return z;
}

UInt32 Now() { return Z().clock ? Z().clock() : Prvcurrentseconds(); }

}  // namespace

SInt32 Updatepruefen(Updateblock* block) {
    const Str255 url(block->source);
    Str255 page;
    PrvCheckVersionURLForEdition(0, url, page, Str255(pv::shell::kVersionText), block->key);
    block->address = page;
    // An empty page means there is nothing to offer: show stays false, while done is set in either
    // case.
    if (!page.empty()) block->show.store(true, std::memory_order_release);
    block->done.store(true, std::memory_order_release);
    return 0;
}

void PrvDisplayURLDialog(const Str255& url) {
    ParamText(url, Str255(), Str255(), Str255());
    // A reference into the stored dialog positions; the same slot is handed to the drawing and the
    // closing call.
    SInt32& position = G_dialogposptr->pos[kOfferPositionSlot];
    DialogRef dialog = ModalZeichnen(kOfferDialog, position);
    if (!dialog) return;
    // Return or a dialog nobody answers leaves the page unopened.
    SetDialogDefaultItem(dialog, kNotNowItem);
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(dialog, item);
    } while (item != kOpenItem && item != kNotNowItem);
    ModalLoeschen(dialog, position);
    if (item == kOpenItem) Pvopenwebbrowserwithurl(url);
}

namespace pv::shell {

std::string VersionTextAddress() {
    // The test hook's address wins over the setting and the default.
    if (!Z().address.empty()) return Z().address;
    std::string address;
    if (CFStringRef app = CFStringCreateWithCString(nullptr, kPrefsApplicationID, kCFStringEncodingASCII)) {
        char text[256] = {};
        PrvPrefsGetCString(Str255(kVersionTextAddressKey), text, app);
        CFRelease(app);
        address = text;
    }
    return address.empty() ? std::string(kDefaultVersionTextAddress) : address;
}

void UpdateCheckIdle() {
    Zustand& z = Z();
    Parameterrec* p = G_origingParameterPtr;
    if (!z.considered && p && p->Updatecheckweekly != 0) {
        // Set before the interval is tested, so a check found not due is not looked at again in
        // this run.
        z.considered = true;
        const UInt32 now = Now();
        // The stored time is signed, but seconds since 1904 can exceed its positive range. Read
        // back through UInt32, -1294967296 becomes 3000000000; with now at 3000604801 the
        // difference is 604801, just over the week, so a check starts. At exactly 604800 none
        // does. A last check more than a week in the future also counts as due.
        const SInt64 since = SInt64(now) - SInt64(UInt32(p->Updatelastcheck));
        if (since > kUpdateInterval || since < -kUpdateInterval) {
            // Stored before the thread starts, so a check that fails also uses up the week.
            p->Updatelastcheck = SInt32(now);
            if (!z.block) z.block = new Updateblock;
            Updateblock* block = z.block;
            block->source = VersionTextAddress();
            block->key = PrvEditionKey();
            try {
                // The pointer is captured by value because the detached thread outlives this call.
                std::thread([block] { Updatepruefen(block); }).detach();
            } catch (...) {
                // A thread that cannot be made is not reported.
                block->done.store(true);
            }
        }
    }
    if (z.block && z.block->show.load(std::memory_order_acquire)) {
        // Cleared before the dialog opens, so another idle step meanwhile cannot offer the page
        // twice.
        z.block->show.store(false);
        PrvDisplayURLDialog(z.block->address);
    }
}

namespace detail {

void ResetUpdateCheck() {
    Zustand& z = Z();
    if (z.block) {
        // Waits at most 3000 times 10 ms, about 30 seconds.
        for (int i = 0; i < 3000 && !z.block->done.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // A thread still running keeps its block: it is left to it.
        if (z.block->done.load()) delete z.block;
    }
    z.block = nullptr;
    z.considered = false;
}

Updateblock* CurrentUpdateBlock() { return Z().block; }
void SetUpdateClock(std::function<UInt32()> clock) { Z().clock = std::move(clock); }
void SetVersionTextAddress(const std::string& address) { Z().address = address; }

}  // namespace detail

}  // namespace pv::shell
