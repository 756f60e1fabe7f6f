/* Listens for the X server's bell (XKB bell notices) and prints "ready"
 * once it listens, then "bell" for each bell rung by any client, one line
 * each, until it is ended. Used by the display tests to hear the program's
 * system beep. */
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <stdio.h>

int main(void) {
    int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    Display* d = XkbOpenDisplay(NULL, &event, &error, &major, &minor, &opcode);
    if (!d) {
        fprintf(stderr, "bell_watch: no X display with XKB (%d)\n", opcode);
        return 2;
    }
    if (!XkbSelectEvents(d, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask)) {
        fprintf(stderr, "bell_watch: bell notices not available\n");
        return 2;
    }
    XSync(d, False);
    printf("ready\n");
    fflush(stdout);
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == event && ((XkbEvent*)&e)->any.xkb_type == XkbBellNotify) {
            printf("bell\n");
            fflush(stdout);
        }
    }
}
