// The preferences lock. While it is set, some controls of the preferences
// pages are locked (Vorlocked). The password is never kept: only a salted
// one-way hash of it (yescrypt), in a file of its own in the preferences
// folder that only the user can read, written atomically. Setting a lock
// while one is set asks for the current password first.
//
// The password dialog (DLOG 169) shows one "*" per typed letter; only the
// letters a-z and A-Z are taken, Delete clears the whole entry.
#pragma once

#include <string>

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Dialogs.h"

// Sets (or replaces) the lock; true when the new lock was written.
bool Sperresetzen();
// Removes the lock; true when it was removed.
bool Sperreaufheben();
// The key filter of the password dialog.
Boolean Passworttastenfilter(DialogRef dialog, EventRecord* event, DialogItemIndex* item);

namespace pv::prefs {

// "<preferences folder>/<application identifier>.lock"; empty without a folder.
std::string LockPath();
// Whether a lock file holds a hash.
bool LockIsSet();
// Writes the hash of the password as the lock (mode 0600); false on failure.
bool WriteLock(const Str255& password);
// Whether the password is the one the lock was set with (false without a lock).
bool LockMatches(const Str255& password);
// Removes the lock file; true when no lock remains.
bool RemoveLock();

// The masked entry box of the password dialog: the item framed and erased,
// one "*" per character of the window's reference string.
void Maskedtextuseritem(DialogRef dialog, DialogItemIndex item);

}  // namespace pv::prefs
