/*
 * Passes each note's number and text to RecordCall, with the length from the Pascal string's first
 * byte, ignoring the kind.
 */
#include "browser/BrowserNotes.h"

#include <string_view>

#include "foundation/StandInCallLog.h"

void Notealrtausfuehren(SInt16 nr, ConstStr255Param text, SInt32 kind) {
    (void)kind;
    pv::standins::RecordCall("Notealrtausfuehren", nullptr, nullptr, nr,
                             text ? std::string_view(reinterpret_cast<const char*>(text + 1), text[0])
                                  : std::string_view());
}
