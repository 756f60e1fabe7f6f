/* The X screen as a binary PPM for the display tests: the root window's
 * pixels, read with one XGetImage, written as 8-bit RGB.
 *
 *   screen_grab file
 *   screen_grab count file rgb(R,G,B) [fuzz]
 *   screen_grab serve
 *
 * What xwd and an ImageMagick conversion of its dump give, at a fraction of
 * the time: the tests take a screenshot every few tenths of a second while
 * they wait for the program to draw. The second form prints how many pixels
 * of such a file are the colour, within a colour distance given as
 * ImageMagick's -fuzz takes it ("5%" of the channels' range, or a number of
 * 16-bit units; 0 by default): the tests count the same way in their
 * waiting loops without starting ImageMagick each time (the same counts as
 * ImageMagick's for the distances they use, up to 30 %). Exit status 0
 * written or counted, 2 any failure.
 *
 * The third form does both for as long as its standard input is open, one
 * request a line, fields separated by tabs, one answer line each:
 *
 *   grab<TAB>file                      ->  ok | error <why>
 *   count<TAB>file<TAB>rgb(R,G,B)<TAB>fuzz ->  <pixels> | error <why>
 *   count<TAB>file<TAB>rgb(R,G,B)<TAB>fuzz<TAB>x<TAB>y<TAB>w<TAB>h
 *                                      ->  <pixels> inside the rectangle
 *   box<TAB>file<TAB>rgb(R,G,B)<TAB>fuzz   ->  <x> <y> <w> <h> | none
 *   mean<TAB>file<TAB>x<TAB>y<TAB>w<TAB>h   ->  <r>,<g>,<b>
 *   colours<TAB>file                   ->  <distinct colours>
 *   differ<TAB>file<TAB>file[<TAB>x<TAB>y<TAB>w<TAB>h]
 *                                      ->  <pixels that differ> | -1
 *   sum<TAB>file<TAB>x<TAB>y<TAB>w<TAB>h    ->  <16 hex digits>
 *   cut<TAB>file<TAB>x<TAB>y<TAB>w<TAB>h<TAB>out ->  ok | error <why>
 *
 * The box is the bounding box of the pixels within the colour distance (what
 * ImageMagick's -opaque, -trim and '%X %Y %w %h' give for a colour that
 * does not reach the screen's corner); the mean is each channel's average
 * over the rectangle, rounded to 0..255 (its '%[fx:int(255*mean.r+0.5)]');
 * colours is its '%k'; differ counts the pixels of two pictures of one size
 * that differ in any channel (its -metric AE without -fuzz, over the
 * rectangle when given; -1 when the pictures cannot be compared); sum is a
 * 64-bit FNV-1a hash of the rectangle's RGB bytes, row by row (equal
 * rectangles, equal sums: a waiting loop tells a changed part of the screen
 * without keeping the picture before); cut writes the rectangle as a P6 file
 * (what pamcut or ImageMagick's -crop writes, without a start of either).
 * A rectangle is clipped to the screen; the files are read as for count. The waiting loops ask these of every shot: an
 * ImageMagick start and a read of the whole screen per question took more
 * of a display test's time than the program it tests.
 *
 * A display test starts it once beside its X server: a start of the
 * program, the screen sent through the X socket and a 6 MB buffer mapped
 * and unmapped for every shot cost about half a second on a loaded virtual
 * machine, where the server keeps its connection and its buffers, reads the
 * screen through shared memory where the server offers it, rewrites the
 * file in place and counts the last shot from memory. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* The 8-bit value of a channel given by its mask in the pixel. */
static unsigned channel(unsigned long pixel, unsigned long mask) {
    if (!mask) return 0;
    int shift = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    unsigned long value = (pixel >> shift) & mask;
    /* Scale a channel of any width to 8 bits. */
    int bits = 0;
    for (unsigned long m = mask; m; m >>= 1) ++bits;
    if (bits >= 8) return (unsigned)(value >> (bits - 8));
    return (unsigned)((value * 255 + mask / 2) / mask);
}

/* The colour distance limit of ImageMagick's -opaque with -fuzz for a colour
 * and a fuzz text: the squared differences of the 16-bit channels summed, at
 * most the square of the fuzz (at least one half, as there). 0 when the
 * colour or the fuzz cannot be read. */
static int colourLimit(const char* colour, const char* fuzzText, unsigned rgbOut[3], double* limit) {
    unsigned r, g, b;
    char tail;
    if (sscanf(colour, "rgb(%u,%u,%u%c", &r, &g, &b, &tail) != 4 || tail != ')' || r > 255 || g > 255 || b > 255) {
        fprintf(stderr, "screen_grab: colour %s is not rgb(R,G,B)\n", colour);
        return 0;
    }
    char* end = NULL;
    double fuzz = strtod(fuzzText, &end);
    if (end == fuzzText || fuzz < 0) return 0;
    if (*end == '%') fuzz = fuzz * 65536.0 / 100.0;
    else if (*end) return 0;
    if (fuzz < 0.70710678118654752) fuzz = 0.70710678118654752;
    *limit = 3.0 * fuzz * fuzz;
    rgbOut[0] = r;
    rgbOut[1] = g;
    rgbOut[2] = b;
    return 1;
}

/* The pixels of a P6 file (8-bit), in a buffer the caller frees; NULL when
 * it cannot be read. */
static unsigned char* readPpmSized(const char* file, size_t* n, int* pw, int* ph) {
    FILE* f = fopen(file, "rb");
    if (!f) return NULL;
    int w = 0, h = 0, max = 0;
    if (fscanf(f, "P6 %d %d %d", &w, &h, &max) != 3 || max != 255 || w <= 0 || h <= 0 || fgetc(f) == EOF) {
        fclose(f);
        return NULL;
    }
    *n = (size_t)w * h * 3;
    *pw = w;
    *ph = h;
    unsigned char* rgb = malloc(*n);
    if (!rgb || fread(rgb, 1, *n, f) != *n) {
        fclose(f);
        free(rgb);
        return NULL;
    }
    fclose(f);
    return rgb;
}


/* A rectangle given as four fields, clipped to the w x h picture; 0 when a
 * field is not a number. */
typedef struct {
    int x, y, w, h;
} Area;

static int areaOf(char** fields, int pw, int ph, Area* a) {
    long v[4];
    for (int i = 0; i < 4; ++i) {
        char* end = NULL;
        v[i] = strtol(fields[i], &end, 10);
        if (end == fields[i] || *end) return 0;
    }
    long x0 = v[0] < 0 ? 0 : v[0], y0 = v[1] < 0 ? 0 : v[1];
    long x1 = v[0] + v[2], y1 = v[1] + v[3];
    if (x1 > pw) x1 = pw;
    if (y1 > ph) y1 = ph;
    a->x = (int)x0;
    a->y = (int)y0;
    a->w = x1 > x0 ? (int)(x1 - x0) : 0;
    a->h = y1 > y0 ? (int)(y1 - y0) : 0;
    return 1;
}

static int within(const unsigned char* p, const unsigned c[3], double limit) {
    const double dr = 257.0 * ((int)p[0] - (int)c[0]), dg = 257.0 * ((int)p[1] - (int)c[1]),
                 db = 257.0 * ((int)p[2] - (int)c[2]);
    return dr * dr + dg * dg + db * db <= limit;
}

static long countArea(const unsigned char* rgb, int pw, Area a, const unsigned c[3], double limit) {
    long found = 0;
    for (int y = a.y; y < a.y + a.h; ++y) {
        const unsigned char* row = rgb + ((size_t)y * pw + a.x) * 3;
        for (int x = 0; x < a.w; ++x, row += 3)
            if (within(row, c, limit)) ++found;
    }
    return found;
}

static void printBox(const unsigned char* rgb, int pw, int ph, const unsigned c[3], double limit) {
    int l = pw, t = ph, r = -1, b = -1;
    for (int y = 0; y < ph; ++y) {
        const unsigned char* row = rgb + (size_t)y * pw * 3;
        for (int x = 0; x < pw; ++x, row += 3)
            if (within(row, c, limit)) {
                if (x < l) l = x;
                if (x > r) r = x;
                if (y < t) t = y;
                b = y;
            }
    }
    if (r < 0) printf("none\n");
    else printf("%d %d %d %d\n", l, t, r - l + 1, b - t + 1);
}

static void printMean(const unsigned char* rgb, int pw, Area a) {
    double sum[3] = {0, 0, 0};
    for (int y = a.y; y < a.y + a.h; ++y) {
        const unsigned char* row = rgb + ((size_t)y * pw + a.x) * 3;
        for (int x = 0; x < a.w; ++x, row += 3)
            for (int k = 0; k < 3; ++k) sum[k] += row[k];
    }
    const double n = (double)a.w * a.h;
    if (n <= 0) {
        printf("error empty rectangle\n");
        return;
    }
    printf("%d,%d,%d\n", (int)(sum[0] / n + 0.5), (int)(sum[1] / n + 0.5), (int)(sum[2] / n + 0.5));
}

static void printSum(const unsigned char* rgb, int pw, Area a) {
    unsigned long long h = 1469598103934665603ULL;
    for (int y = a.y; y < a.y + a.h; ++y) {
        const unsigned char* row = rgb + ((size_t)y * pw + a.x) * 3;
        for (size_t i = 0; i < (size_t)a.w * 3; ++i) {
            h ^= row[i];
            h *= 1099511628211ULL;
        }
    }
    printf("%016llx\n", h);
}

static int writePpm(const char* file, const unsigned char* rgb, int w, int h);

/* The rectangle of the picture as a P6 file. */
static void printCut(const unsigned char* rgb, int pw, Area a, const char* out) {
    unsigned char* part = malloc((size_t)a.w * a.h * 3 + 1);
    if (!part || a.w <= 0 || a.h <= 0) {
        free(part);
        printf("error empty rectangle\n");
        return;
    }
    for (int y = 0; y < a.h; ++y)
        memcpy(part + (size_t)y * a.w * 3, rgb + ((size_t)(a.y + y) * pw + a.x) * 3, (size_t)a.w * 3);
    if (writePpm(out, part, a.w, a.h)) printf("ok\n");
    else printf("error %s could not be written\n", out);
    free(part);
}

static void printColours(const unsigned char* rgb, size_t n) {
    unsigned char* seen = calloc(1u << 21, 1);
    if (!seen) {
        printf("error no memory\n");
        return;
    }
    long distinct = 0;
    for (size_t i = 0; i < n; i += 3) {
        const unsigned v = ((unsigned)rgb[i] << 16) | ((unsigned)rgb[i + 1] << 8) | rgb[i + 2];
        if (!(seen[v >> 3] & (1u << (v & 7)))) {
            seen[v >> 3] |= (unsigned char)(1u << (v & 7));
            ++distinct;
        }
    }
    free(seen);
    printf("%ld\n", distinct);
}

/* Counts the pixels of a P6 file within the colour distance. */
static int count(const char* file, const char* colour, const char* fuzzText) {
    unsigned c[3];
    double limit;
    if (!colourLimit(colour, fuzzText, c, &limit)) return 2;
    size_t n = 0;
    int w = 0, h = 0;
    unsigned char* rgb = readPpmSized(file, &n, &w, &h);
    if (!rgb) return 2;
    const Area whole = {0, 0, w, h};
    printf("%ld\n", countArea(rgb, w, whole, c, limit));
    free(rgb);
    return 0;
}

/* The screen's pixels as 8-bit RGB rows in `rgb` (w * h * 3 bytes). */
static void toRgb(const XImage* image, unsigned char* rgb) {
    const int w = image->width, h = image->height;
    const int direct = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                       image->blue_mask == 0xFF && image->byte_order == LSBFirst;
    unsigned char* out = rgb;
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = (const unsigned char*)image->data + (size_t)y * image->bytes_per_line;
        for (int x = 0; x < w; ++x, out += 3) {
            if (direct) {
                out[0] = row[x * 4 + 2];
                out[1] = row[x * 4 + 1];
                out[2] = row[x * 4 + 0];
            } else {
                const unsigned long p = XGetPixel((XImage*)image, x, y);
                out[0] = (unsigned char)channel(p, image->red_mask);
                out[1] = (unsigned char)channel(p, image->green_mask);
                out[2] = (unsigned char)channel(p, image->blue_mask);
            }
        }
    }
}

/* Writes the pixels as a P6 file through a part file renamed into place
 * (a reader never sees half a picture). */
static int writePpm(const char* file, const unsigned char* rgb, int w, int h) {
    char* part = malloc(strlen(file) + 6);
    if (!part) return 0;
    sprintf(part, "%s.part", file);
    FILE* f = fopen(part, "wb");
    if (!f) {
        free(part);
        return 0;
    }
    fprintf(f, "P6\n%d %d\n255\n", w, h);
    const size_t n = (size_t)w * h * 3;
    const int ok = fwrite(rgb, 1, n, f) == n;
    const int done = fclose(f) == 0 && ok && rename(part, file) == 0;
    if (!done) remove(part);
    free(part);
    return done;
}

/* The grabbing server: one connection, one image in shared memory where the
 * X server offers it, one RGB buffer, all kept between requests. */
typedef struct {
    Display* d;
    Window root;
    int w, h;
    XImage* image;
    XShmSegmentInfo shm;
    int useShm;
    unsigned char* rgb;
    char* lastFile;
} Grabber;

static int grabberOpen(Grabber* g) {
    memset(g, 0, sizeof *g);
    /* Started as soon as the X server has named its display: give it a few
     * seconds to take connections on a loaded machine. */
    for (int tries = 0; tries < 100 && !(g->d = XOpenDisplay(NULL)); ++tries) usleep(50000);
    if (!g->d) return 0;
    g->root = DefaultRootWindow(g->d);
    XWindowAttributes wa;
    if (!XGetWindowAttributes(g->d, g->root, &wa)) return 0;
    g->w = wa.width;
    g->h = wa.height;
    g->rgb = malloc((size_t)g->w * g->h * 3);
    if (!g->rgb) return 0;
    if (XShmQueryExtension(g->d)) {
        g->image = XShmCreateImage(g->d, wa.visual, (unsigned)wa.depth, ZPixmap, NULL, &g->shm, (unsigned)g->w,
                                   (unsigned)g->h);
        if (g->image) {
            g->shm.shmid = shmget(IPC_PRIVATE, (size_t)g->image->bytes_per_line * g->image->height, IPC_CREAT | 0600);
            if (g->shm.shmid >= 0) {
                g->shm.shmaddr = g->image->data = shmat(g->shm.shmid, NULL, 0);
                g->shm.readOnly = False;
                if (g->shm.shmaddr != (char*)-1 && XShmAttach(g->d, &g->shm)) {
                    XSync(g->d, False);
                    /* Marked for removal now: it goes when both sides let go. */
                    shmctl(g->shm.shmid, IPC_RMID, NULL);
                    g->useShm = 1;
                } else {
                    shmctl(g->shm.shmid, IPC_RMID, NULL);
                }
            }
            if (!g->useShm) {
                g->image->data = NULL;
                XDestroyImage(g->image);
                g->image = NULL;
            }
        }
    }
    return 1;
}

static int grabberGrab(Grabber* g, const char* file) {
    if (g->useShm) {
        if (!XShmGetImage(g->d, g->root, g->image, 0, 0, AllPlanes)) return 0;
        toRgb(g->image, g->rgb);
    } else {
        XImage* image = XGetImage(g->d, g->root, 0, 0, (unsigned)g->w, (unsigned)g->h, AllPlanes, ZPixmap);
        if (!image) return 0;
        toRgb(image, g->rgb);
        XDestroyImage(image);
    }
    free(g->lastFile);
    g->lastFile = NULL;
    if (!writePpm(file, g->rgb, g->w, g->h)) return 0;
    g->lastFile = strdup(file);
    return 1;
}

/* The pixels of a file for a request: the last shot from memory, else the
 * file read (into *owned, which the caller frees). */
static const unsigned char* picture(const Grabber* g, const char* file, unsigned char** owned, int* pw, int* ph) {
    *owned = NULL;
    if (g->lastFile && strcmp(g->lastFile, file) == 0) {
        *pw = g->w;
        *ph = g->h;
        return g->rgb;
    }
    size_t n = 0;
    *owned = readPpmSized(file, &n, pw, ph);
    return *owned;
}

/* The pixels in which two pictures of one size differ (over the rectangle
 * of fields 2 to 5 when given), -1 when they cannot be compared. */
static long differing(const Grabber* g, char** fields, int nf) {
    unsigned char *ownedA = NULL, *ownedB = NULL;
    int wa = 0, ha = 0, wb = 0, hb = 0;
    const unsigned char* a = picture(g, fields[0], &ownedA, &wa, &ha);
    const unsigned char* b = picture(g, fields[1], &ownedB, &wb, &hb);
    long found = -1;
    Area r = {0, 0, wa, ha};
    if (a && b && wa == wb && ha == hb && (nf == 2 || areaOf(fields + 2, wa, ha, &r))) {
        found = 0;
        for (int y = r.y; y < r.y + r.h; ++y) {
            const size_t at = ((size_t)y * wa + r.x) * 3;
            for (int x = 0; x < r.w; ++x)
                if (memcmp(a + at + x * 3, b + at + x * 3, 3) != 0) ++found;
        }
    }
    free(ownedA);
    free(ownedB);
    return found;
}

static void answer(const Grabber* g, char** fields, int nf) {
    const char* what = fields[0];
    if (nf == 2 && strcmp(what, "grab") == 0) {
        if (grabberGrab((Grabber*)g, fields[1])) printf("ok\n");
        else printf("error the screen could not be read or %s written\n", fields[1]);
        return;
    }
    const int isCount = strcmp(what, "count") == 0 && (nf == 4 || nf == 8);
    const int isBox = strcmp(what, "box") == 0 && nf == 4;
    const int isMean = strcmp(what, "mean") == 0 && nf == 6;
    const int isColours = strcmp(what, "colours") == 0 && nf == 2;
    const int isSum = strcmp(what, "sum") == 0 && nf == 6;
    const int isCut = strcmp(what, "cut") == 0 && nf == 7;
    if (strcmp(what, "differ") == 0 && (nf == 3 || nf == 7)) {
        printf("%ld\n", differing(g, fields + 1, nf - 1));
        return;
    }
    if (!isCount && !isBox && !isMean && !isColours && !isSum && !isCut) {
        printf("error unknown request\n");
        return;
    }
    unsigned c[3];
    double limit = 0;
    if ((isCount || isBox) && !colourLimit(fields[2], fields[3], c, &limit)) {
        printf("error colour or fuzz\n");
        return;
    }
    unsigned char* owned = NULL;
    int pw = 0, ph = 0;
    const unsigned char* rgb = picture(g, fields[1], &owned, &pw, &ph);
    if (!rgb) {
        printf("error %s cannot be read\n", fields[1]);
        return;
    }
    Area whole = {0, 0, pw, ph}, a = whole;
    if ((isCount && nf == 8 && !areaOf(fields + 4, pw, ph, &a)) ||
        ((isMean || isSum || isCut) && !areaOf(fields + 2, pw, ph, &a))) {
        printf("error rectangle\n");
    } else if (isCount) {
        printf("%ld\n", countArea(rgb, pw, a, c, limit));
    } else if (isBox) {
        printBox(rgb, pw, ph, c, limit);
    } else if (isMean) {
        printMean(rgb, pw, a);
    } else if (isSum) {
        printSum(rgb, pw, a);
    } else if (isCut) {
        printCut(rgb, pw, a, fields[6]);
    } else {
        printColours(rgb, (size_t)pw * ph * 3);
    }
    free(owned);
}

static int serve(void) {
    Grabber g;
    if (!grabberOpen(&g)) {
        fprintf(stderr, "screen_grab: no display\n");
        return 2;
    }
    char line[8192];
    while (fgets(line, sizeof line, stdin)) {
        line[strcspn(line, "\n")] = 0;
        char* fields[9] = {0};
        int nf = 0;
        for (char* p = line; nf < 9;) {
            fields[nf++] = p;
            char* tab = strchr(p, '\t');
            if (!tab) break;
            *tab = 0;
            p = tab + 1;
        }
        answer(&g, fields, nf);
        fflush(stdout);
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc >= 4 && argc <= 5 && strcmp(argv[1], "count") == 0) return count(argv[2], argv[3], argc == 5 ? argv[4] : "0");
    if (argc == 2 && strcmp(argv[1], "serve") == 0) return serve();
    if (argc != 2) {
        fprintf(stderr, "usage: screen_grab file\n");
        return 2;
    }
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "screen_grab: no display\n");
        return 2;
    }
    Window root = DefaultRootWindow(d);
    XWindowAttributes wa;
    if (!XGetWindowAttributes(d, root, &wa)) return 2;
    XImage* image = XGetImage(d, root, 0, 0, (unsigned)wa.width, (unsigned)wa.height, AllPlanes, ZPixmap);
    if (!image) {
        fprintf(stderr, "screen_grab: the screen could not be read\n");
        return 2;
    }
    unsigned char* rgb = malloc((size_t)image->width * image->height * 3);
    if (!rgb) return 2;
    toRgb(image, rgb);
    const int w = image->width, h = image->height;
    XDestroyImage(image);
    XCloseDisplay(d);
    if (!writePpm(argv[1], rgb, w, h)) {
        fprintf(stderr, "screen_grab: %s could not be written\n", argv[1]);
        return 2;
    }
    free(rgb);
    return 0;
}
