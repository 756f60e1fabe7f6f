/* A small XDND source for the display tests: it drags data of one type onto
 * the XDND-aware top-level window at a root point and drops it there, as a
 * file manager or a web browser would (following the window's XdndProxy).
 *
 *   xdnd_source x y type file
 *
 * The file's bytes are the data offered as `type` (for text/uri-list, the URI
 * list). Exit status: 0 dropped and taken, 3 refused by the target (its
 * XdndStatus did not accept), 4 dropped but not taken, 2 any other failure
 * (no display, no target, a timeout). */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static Display* d;
static Atom aAware, aProxy, aEnter, aPosition, aStatus, aLeave, aDrop, aFinished, aSelection, aCopy;

static void send_message(Window to, Window target, Atom type, long l1, long l2, long l3, long l4, Window src) {
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.display = d;
    e.xclient.window = target;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)src;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(d, to, False, NoEventMask, &e);
    XFlush(d);
}

static int window_property(Window w, Atom property, Atom type, long* value) {
    Atom got = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* v = NULL;
    int ok = XGetWindowProperty(d, w, property, 0, 1, False, type, &got, &format, &count, &after, &v) == Success &&
             v && count == 1 && format == 32;
    if (ok) *value = *(long*)v;
    if (v) XFree(v);
    return ok;
}

/* Waits up to `ms` for an event that `match` accepts, serving the selection
 * meanwhile. */
static const unsigned char* g_data;
static size_t g_size;
static Atom g_type;

static void serve(const XSelectionRequestEvent* r) {
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xselection.type = SelectionNotify;
    e.xselection.display = d;
    e.xselection.requestor = r->requestor;
    e.xselection.selection = r->selection;
    e.xselection.target = r->target;
    e.xselection.time = r->time;
    e.xselection.property = None;
    if (r->target == g_type && r->property != None) {
        XChangeProperty(d, r->requestor, r->property, g_type, 8, PropModeReplace, g_data, (int)g_size);
        e.xselection.property = r->property;
    }
    XSendEvent(d, r->requestor, False, NoEventMask, &e);
    XFlush(d);
}

static int wait_message(Window src, Atom type, XEvent* out, int ms) {
    struct timespec start, now;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        while (XPending(d)) {
            XNextEvent(d, out);
            if (out->type == SelectionRequest) serve(&out->xselectionrequest);
            else if (out->type == ClientMessage && out->xclient.window == src && out->xclient.message_type == type)
                return 1;
        }
        clock_gettime(CLOCK_MONOTONIC, &now);
        long left = ms - ((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000);
        if (left <= 0) return 0;
        struct pollfd fd = {ConnectionNumber(d), POLLIN, 0};
        poll(&fd, 1, (int)left);
    }
}

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: xdnd_source x y type file\n");
        return 2;
    }
    const int x = atoi(argv[1]), y = atoi(argv[2]);
    FILE* f = fopen(argv[4], "rb");
    if (!f) return 2;
    static unsigned char data[1 << 20];
    g_size = fread(data, 1, sizeof data, f);
    fclose(f);
    g_data = data;
    d = XOpenDisplay(NULL);
    if (!d) return 2;
    aAware = XInternAtom(d, "XdndAware", False);
    aProxy = XInternAtom(d, "XdndProxy", False);
    aEnter = XInternAtom(d, "XdndEnter", False);
    aPosition = XInternAtom(d, "XdndPosition", False);
    aStatus = XInternAtom(d, "XdndStatus", False);
    aLeave = XInternAtom(d, "XdndLeave", False);
    aDrop = XInternAtom(d, "XdndDrop", False);
    aFinished = XInternAtom(d, "XdndFinished", False);
    aSelection = XInternAtom(d, "XdndSelection", False);
    aCopy = XInternAtom(d, "XdndActionCopy", False);
    g_type = XInternAtom(d, argv[3], False);
    const Window root = DefaultRootWindow(d);
    const Window src = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(d, aSelection, src, CurrentTime);

    /* The XDND-aware window under the point, from the top level down. */
    Window target = 0, w = root, child = 0;
    int wx = 0, wy = 0;
    long version = 0;
    while (XTranslateCoordinates(d, root, w, x, y, &wx, &wy, &child) && child) {
        w = child;
        if (window_property(w, aAware, XA_ATOM, &version)) {
            target = w;
            break;
        }
    }
    if (!target) {
        fprintf(stderr, "xdnd_source: no XDND window at %d,%d\n", x, y);
        return 2;
    }
    long proxy = 0;
    const Window to = window_property(target, aProxy, XA_WINDOW, &proxy) ? (Window)proxy : target;

    send_message(to, target, aEnter, 5L << 24, (long)g_type, 0, 0, src);
    send_message(to, target, aPosition, 0, ((long)x << 16) | y, CurrentTime, (long)aCopy, src);
    XEvent e;
    if (!wait_message(src, aStatus, &e, 5000)) {
        fprintf(stderr, "xdnd_source: no status\n");
        return 2;
    }
    if (!(e.xclient.data.l[1] & 1)) {
        send_message(to, target, aLeave, 0, 0, 0, 0, src);
        printf("refused\n");
        return 3;
    }
    send_message(to, target, aDrop, 0, CurrentTime, 0, 0, src);
    if (!wait_message(src, aFinished, &e, 10000)) {
        fprintf(stderr, "xdnd_source: not finished\n");
        return 2;
    }
    const int taken = (int)(e.xclient.data.l[1] & 1);
    printf(taken ? "taken\n" : "not taken\n");
    XCloseDisplay(d);
    return taken ? 0 : 4;
}
