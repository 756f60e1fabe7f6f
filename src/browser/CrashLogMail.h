// Mailing the application's last crash log. No crash logs are kept on this
// system, so the start-up check finds none and the offer does not show; the
// routine stands ready for a log that is found.
#pragma once

#include "platform/text/PascalStrings.h"

// Offers the crash log (a POSIX path) to be sent by e-mail with the mail
// program chosen in the dialog (DLOG 4060), or, with no mail program, shows
// it in the file manager. Cancel sends nothing.
void Emailcrashlog(const char* logPath);

namespace pv::browserexport {
// The message's recipient (fixed), subject and text.
void Absturztexte(Str255& empfaenger, Str255& betreff, Str255& nachricht);
}  // namespace pv::browserexport
