/*
 * Keeps one state per thread, so opens on different threads do not disturb each other; a noted
 * part outranks a whole, whichever comes first.
 */
#include "foundation/WholePicture.h"

namespace pv::reading {

namespace {
enum class Stand { unbekannt, ganz, teilweise };
thread_local Stand g_stand = Stand::unbekannt;
}  // namespace

void BeginPictureRead() { g_stand = Stand::unbekannt; }

void NoteWholePicture() {
    if (g_stand == Stand::unbekannt) g_stand = Stand::ganz;
}

void NotePartPicture() { g_stand = Stand::teilweise; }

bool WholePictureNoted() { return g_stand == Stand::ganz; }

}  // namespace pv::reading
