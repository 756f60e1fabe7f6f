// Handing files to the desktop's mail program: a new message with the
// files attached and the recipient, subject and message texts filled in.
// Here that is xdg-email, started with an argument vector (never through a
// shell), one --attach per file.
#pragma once

#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

// Makes the message for the files (`anzahl` of them, at most the first
// kMailhoechstzahl). The texts are Mac Roman; `programm` is the mail
// program's number, 1 to 10 (every one is the desktop's mail program); any
// other number makes no message and answers 0. Every file must exist: the
// first that does not ends it with its status before anything is started.
// When `aufraeumen` is not empty, that folder is removed with its contents
// once the mail program has taken the files (the xdg-email process has
// ended), or at once when no message is made. noErr when xdg-email was
// started; a program that cannot be started is said in an alert and
// answered with its status.
OSErr MailFilesWithScript(const FSSpec* dateien, SInt32 anzahl, const Str255& empfaenger, const Str255& betreff,
                          const Str255& nachricht, SInt32 programm, const std::string& aufraeumen = {});

namespace pv::mail {
// The most files one message takes.
inline constexpr SInt32 kMailhoechstzahl = 1000;
// The argument vector given to xdg-email (UTF-8 texts and paths).
std::vector<std::string> Argumente(const std::vector<std::string>& pfade, const std::string& empfaenger,
                                   const std::string& betreff, const std::string& nachricht);
// Waits until every started mail hand-off has ended and its folder is removed.
void Warten();
namespace detail {
// Test hook: the program started instead of xdg-email (looked up on PATH;
// empty: xdg-email).
void SetMailProgram(const std::string& programm);
}  // namespace detail
}  // namespace pv::mail
