// Pattern lists ('PAT#' resources): a big-endian item count, then eight
// bytes per pattern.

#include <cstring>

#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/resources/Resources.h"

void GetIndPattern(Pattern* thePattern, short patternListID, short index) {
    if (!thePattern) return;
    std::memset(thePattern->pat, 0xFF, sizeof thePattern->pat);
    Handle list = GetResource(FourCC("PAT#"), patternListID);
    if (!list || !*list || index < 1) return;
    const Size size = GetHandleSize(list);
    if (size < 2) return;
    const auto* bytes = reinterpret_cast<const UInt8*>(*list);
    const int count = (bytes[0] << 8) | bytes[1];
    if (index > count || 2 + Size(index) * 8 > size) return;
    std::memcpy(thePattern->pat, bytes + 2 + (index - 1) * 8, 8);
}
