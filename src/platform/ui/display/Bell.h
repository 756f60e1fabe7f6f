// The system beep in a window on the desktop: the X server's bell, rung as
// any X program rings it (the desktop plays its alert sound, or flashes).
#pragma once

namespace pv::ui::bell {

// Rings the bell of the display that shows the SDL window `sdlWindow` (an
// SDL_Window*); nothing without X11.
void Ring(void* sdlWindow);

}  // namespace pv::ui::bell
