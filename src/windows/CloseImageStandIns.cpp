/*
 * Wraps RecordCall for use within the file: a routine name, an image record and a window become
 * one Call.
 */
#include "windows/CloseImage.h"
#include "bridges/PrvMemory.h"
#include "fileio/BackgroundLoading.h"
#include "formats/vector/ExternalEditors.h"
#include "windows/DragHandlers.h"
#include "windows/LayoutEditing.h"
#include "windows/SelectionEnd.h"

#include <set>

#include "bridges/PrvGWorld.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "records/Bildrec.h"
#include "windows/WindowStandIns.h"

using pv::standins::Call;
using pv::standins::RecordCall;

namespace {
void CloseImageStandInsRecord(const char* routine, const Bildrec* bild, WindowRef window = nullptr) {
    // A given window wins; without one the image's own Bildfenster is used, and without an image
    // nil.
    RecordCall(Call{routine, window ? window : (bild ? bild->Bildfenster : nullptr), bild, 0, {}, false});
}
}  // namespace




