// Why an open refused its file, in words: the reason the command-line
// conversion's line for a file that was not converted names, and the alert
// shown when a reader refused the file without saying why.
#pragma once

#include <string>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

namespace pv::fileio {

// The reason the last open of this thread (Bildladen) refused its file, as
// the end of a sentence ("it is not in a format Pixvane reads", or the
// message the reader reported); empty when that open succeeded, was stopped
// by the user, or never reached a file.
const std::string& LastRefusalReason();

// Kept by Bildladen: cleared when an open begins, worked out when it fails.
// `reportsBefore` is pv::alerts::ReportCount() at the start of the open.
void ClearRefusalReason();
void NoteRefusal(const FSSpec& file, UInt64 reportsBefore);
// When nothing was reported while the last refused file was read, reports
// its reason as a message of its own (ALRTOK in `context`: the batch run, or
// the interactive open) and returns true; `onlyDamaged` reports a damaged
// file only (the raw-data question has already shown an unknown one).
bool ReportRefusal(SInt32 context, bool onlyDamaged = false);

// This thread's state of the last open's refusal, to hand to another thread
// (an open run on a worker for the thread that reports its file).
struct RefusalState {
    std::string reason;
    SInt16 message = 0;
    Str255 name, format;
};
RefusalState CurrentRefusal();
void AdoptRefusal(const RefusalState& state);

// The kind of image the first bytes of a file announce ("PNG", "JPEG", …),
// empty when they announce none that Pixvane knows by its signature.
std::string SignatureFormat(const UInt8* head, std::size_t length);

}  // namespace pv::fileio
