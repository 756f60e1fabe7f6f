/*
 * Records a request to mail a crash log, with a null path kept as an empty string, and sends
 * nothing.
 */
#include "browser/CrashLogMail.h"

#include <string>

#include "windows/WindowStandIns.h"

void Emailcrashlog(const char* logPath) {
    pv::standins::Call call{"Emailcrashlog", nullptr, nullptr, 0, logPath ? std::string(logPath) : std::string(), false};
    pv::standins::RecordCall(std::move(call));
}
