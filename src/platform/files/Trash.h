// Moving items to the Trash, as the freedesktop Trash layout lays it
// out: $XDG_DATA_HOME/Trash/files/<name> holds the item and
// $XDG_DATA_HOME/Trash/info/<name>.trashinfo (written first, exclusively)
// says where it came from and when it was deleted:
//
//   [Trash Info]
//   Path=/home/user/Pictures/Photo%201.jpg
//   DeletionDate=2024-05-01T12:34:56
//
// A name already in the Trash gets a numbered name built from the item's
// name cut to 28 characters, a blank and 2, 3, ... 21 (Photo.jpg becomes
// Photo.jpg 2, then Photo.jpg 3); the item keeps its place and name until
// the move succeeds, and Path= names where it was. The item's sidecar goes
// along. Items on another file system are copied into the Trash and then
// deleted. When the Trash cannot be used, the item stays where it was and
// an error is returned: nothing is deleted.
#pragma once

#include <string>

#include "platform/files/Files.h"

namespace pv::files {

constexpr int kTrashNameCut = 28;     // characters kept of a clashing name
constexpr int kTrashFirstNumber = 2;  // first number of a clashing name
constexpr int kTrashLastNumber = 21;  // last number tried (20 numbered names)

// Moves the item at path to the Trash. trashedName (may be nil) receives the
// name it has there. fnfErr for a missing item, dupFNErr when the name and
// all its numbered forms are taken, the error of the failing step otherwise.
OSErr MoveToTrash(const std::string& path, std::string* trashedName = nullptr);

// The same for an FSSpec.
OSErr MoveToTrash(const FSSpec& spec, std::string* trashedName = nullptr);

// The numbered name for try n (n >= 2) of a name clashing in the Trash.
std::string NumberedTrashName(const std::string& name, int n);

}  // namespace pv::files
