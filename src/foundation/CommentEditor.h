// The comment editor: a comment's UTF-8 text edited in a modal dialog
// (dialog 4057 at the remembered position of slot 91); and the list of a
// file's string-list resources.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Dialogs.h"

inline constexpr SInt16 kKommentardialog = 4057;
inline constexpr SInt16 kKommentardialogposslot = 91;

// Shows the comment (a handle of UTF-8 bytes without terminator; nil or
// empty for none) for editing. True when the user chose OK: only then is the
// variable replaced by a new handle of the text (empty when the text is),
// the old one disposed of. Cancel leaves it as it was.
bool Kommentarebearbeiten(Handle& kommentar);

struct FSSpec;

inline constexpr SInt16 kStringlistendialog = 144;
inline constexpr SInt16 kStringlistenmenue = 300;

// Lets the user pick one 'STR#' resource of the file (dialog 144, a popup of
// the lists by id, each shown as its id and " - " and its name when it has
// one) and, on OK, shows its strings one per line in the file list (as a
// list of strings, titled with the list's id and the file's name). A file
// without resource fork reports the status; one without string lists shows
// message 11. Strings that would run past the resource's end are not read.
void Strresourceinlisteoeffnen(FSSpec datei);

namespace pv::strlist {
// The strings of a 'STR#' resource's data: its count, then that many
// length-prefixed strings; the list ends early where the data does.
std::vector<Str255> Stringliste(std::span<const UInt8> daten);
}  // namespace pv::strlist

namespace pv::strlist::detail {
// Tests see the string-list dialog once it is ready to run (its popup item
// 3 filled), while the guard lives.
class ScopedDialogbeobachter {
public:
    explicit ScopedDialogbeobachter(std::function<void(DialogRef)> beobachter);
    ~ScopedDialogbeobachter();
    ScopedDialogbeobachter(const ScopedDialogbeobachter&) = delete;
    ScopedDialogbeobachter& operator=(const ScopedDialogbeobachter&) = delete;

private:
    std::function<void(DialogRef)> vorher_;
};
}  // namespace pv::strlist::detail
