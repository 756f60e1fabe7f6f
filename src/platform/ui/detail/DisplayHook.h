// The seam between the event queue and a display back end. While a back end
// is installed, the queue asks it (on the thread that pumps it) to show
// the screen and to move the host's input into the queue, and waits for input
// through it; with none installed the queue works headless.
#pragma once

namespace pv::ui::detail {

struct DisplayBackEnd {
    // Shows what changed on the screen and moves the host's pending input into
    // the queue; with nothing pending, waits at most waitMs milliseconds (0:
    // not at all) for host input or a wake-up.
    void (*pump)(int waitMs);
    // The host's mouse button as it is now, not as the queue has consumed it.
    bool (*buttonDown)();
    // Wakes a pump that waits. Any thread; nothing on the pumping thread.
    void (*wake)();
    // Rings the desktop's bell (the system beep).
    void (*bell)();
};

// Installs the back end, pumped by the calling thread (nil: removes it).
void SetDisplayBackEnd(const DisplayBackEnd* backEnd);
// The installed back end when the calling thread pumps it; nil otherwise.
const DisplayBackEnd* DisplayHere();

}  // namespace pv::ui::detail
