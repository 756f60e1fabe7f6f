// The system's standard handling of the Quit and Preferences commands: an
// item carrying one of these command ids is not handed to the application as
// a menu choice; the matching core Apple event is posted to the application
// itself instead, so that its event handlers do the work.
#pragma once

#include "platform/MacTypes.h"

namespace pv::ui::detail {

// `choice` is a MenuSelect or MenuKey result, (menu id << 16) | item. When the
// item's command id is 'quit' or 'pref', posts the core event (quit without
// parameters, or show preferences) to this process, removes the menu bar
// highlight and answers 0; otherwise answers the choice unchanged.
long TakeStandardCommand(long choice);

}  // namespace pv::ui::detail
