#include "platform/ui/display/Bell.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

namespace pv::ui::bell {

void Ring(void* sdlWindow) {
    if (!sdlWindow) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) || info.subsystem != SDL_SYSWM_X11) return;
    ::Display* display = info.info.x11.display;
    if (!display) return;
    // The user's own bell volume (0: as set on the desktop).
    XBell(display, 0);
    XFlush(display);
}

}  // namespace pv::ui::bell
