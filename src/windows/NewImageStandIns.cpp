/*
 * Logs each request to append a frame, with the target's window or nil when there is no target,
 * and returns false, so the caller still owns `neu`.
 */
#include "foundation/Geometry.h"
#include "metadata/IptcStorage.h"
#include "metadata/IptcUtilities.h"
#include "windows/FilmFrameCommands.h"

#include <cmath>

#include "bridges/PrvGWorld.h"
#include "foundation/Prvgrafik.h"
#include "platform/appleevents/Processes.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "windows/WindowStandIns.h"

using pv::standins::Call;
using pv::standins::RecordCall;





bool Frameeinfuegen(Bildrec* neu, Bildrec* bild) {
    RecordCall(Call{"Frameeinfuegen", bild ? bild->Bildfenster : nullptr, neu, 0, {}, false});
    return false;
}

