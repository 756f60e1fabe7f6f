/*
 * Hands each note's number and text to RecordCall without showing anything; a null text leaves the
 * record's text untouched.
 */
#include "browser/BrowserNotes.h"

#include <string>
#include <utility>

#include "windows/WindowStandIns.h"

void Notealrtausfuehren(SInt16 nr, ConstStr255Param text, SInt32 kind) {
    pv::standins::Call call;
    call.routine = "Notealrtausfuehren";
    call.number = nr;
    if (text) call.text.assign(reinterpret_cast<const char*>(text + 1), text[0]);
    (void)kind;
    pv::standins::RecordCall(std::move(call));
}
