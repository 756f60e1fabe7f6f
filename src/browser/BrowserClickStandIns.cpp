/*
 * Looks up a folder's name and parent through Getparentdiridandcurname and logs the call first
 * through RecordCall, so a failed lookup is recorded too.
 */
#include "browser/BigPreview.h"
#include "browser/BrowserClicks.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserLayoutServices.h"
#include "browser/BrowserOpening.h"
#include "browser/BrowserWindow.h"
#include "browser/IptcPanel.h"

#include "records/BrowserRecords.h"
#include "foundation/Aliases.h"
#include "windows/WindowStandIns.h"

namespace {

void Record(const char* routine, WindowRef window, const void* record, SInt32 number = 0) {
    pv::standins::RecordCall(pv::standins::Call{routine, window, record, number, {}, false});
}

}  // namespace

bool Getparidandname(SInt16 volume, SInt32 dirID, Str31& name, SInt32& parentID) {
    Record("Getparidandname", nullptr, nullptr, dirID);
    // The helper takes the parent id before the name, the reverse of this function's order.
    return Getparentdiridandcurname(volume, dirID, parentID, name) == noErr;
}
