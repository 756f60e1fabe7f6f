// The weekly check for a newer version. When the setting "update check
// weekly" is on and the last check ("update last check", seconds since 1904)
// lies more than a week away, the main loop starts one check per run on a
// thread of its own; the thread downloads the version text (HTTPS only, from
// the setting "update check address" or the default), compares it with this
// version and leaves a found page's address in the shared block; the loop
// then offers the page (dialog 466), which opens only when the user chooses
// it. With the setting off nothing touches the clock, the settings or the
// network.
#pragma once

#include "records/Globals.h"

#include <atomic>
#include <functional>
#include <string>

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

// The block the check's thread fills: the address first, then show (with
// release order), then done; the loop reads show (acquire) before the address.
struct Updateblock {
    std::string source;  // the version text's address, set before the thread starts
    std::string key;     // this edition's key in the version text, likewise
    std::atomic<bool> done{false};
    std::atomic<bool> show{false};
    Str255 address;
};

// The thread's work for one check; 0.
SInt32 Updatepruefen(Updateblock* block);
// Dialog 466: offers the page; item 1 opens it in the web browser.
void PrvDisplayURLDialog(const Str255& url);

namespace pv::shell {

// This version as the version text compares it (C_versionstr).
inline constexpr const char (&kVersionText)[sizeof(C_versionstr)] = C_versionstr;
inline constexpr char kDefaultVersionTextAddress[] = "https://www.pixvane.org/pvstandard_ub.txt";
inline constexpr char kVersionTextAddressKey[] = "update check address";
inline constexpr SInt64 kUpdateInterval = 604800;  // a week in seconds

// The address of the version text: the setting, else the default.
std::string VersionTextAddress();

// The loop's step at a moment without a pending event: starts the weekly
// check when due (at most once per run), and offers a page the check found
// (once).
void UpdateCheckIdle();

namespace detail {
// Forgets this run's check (a running thread is waited for first).
void ResetUpdateCheck();
// The block of this run's check, nil before it started.
Updateblock* CurrentUpdateBlock();
// Test hooks: the clock (seconds since 1904) and the address.
void SetUpdateClock(std::function<UInt32()> clock);
void SetVersionTextAddress(const std::string& address);
}  // namespace detail

}  // namespace pv::shell
