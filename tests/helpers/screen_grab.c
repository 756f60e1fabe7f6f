/* The X screen as a binary PPM for the display tests: the root window's
 * pixels, read with one XGetImage, written as 8-bit RGB.
 *
 *   screen_grab file
 *   screen_grab count file rgb(R,G,B) [fuzz]
 *
 * What xwd and an ImageMagick conversion of its dump give, at a fraction of
 * the time: the tests take a screenshot every few tenths of a second while
 * they wait for the program to draw. The second form prints how many pixels
 * of such a file are the colour, within a colour distance given as
 * ImageMagick's -fuzz takes it ("5%" of the channels' range, or a number of
 * 16-bit units; 0 by default): the tests count the same way in their
 * waiting loops without starting ImageMagick each time (the same counts as
 * ImageMagick's for the distances they use, up to 30 %). Exit status 0
 * written or counted, 2 any failure. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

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

/* Counts the pixels of a P6 file within the colour distance of ImageMagick's
 * -opaque with -fuzz: the squared differences of the 16-bit channels summed,
 * at most the square of the fuzz (at least one half, as there). */
static int count(const char* file, const char* colour, const char* fuzzText) {
    unsigned r, g, b;
    char tail;
    if (sscanf(colour, "rgb(%u,%u,%u%c", &r, &g, &b, &tail) != 4 || tail != ')' || r > 255 || g > 255 || b > 255) {
        fprintf(stderr, "screen_grab: colour %s is not rgb(R,G,B)\n", colour);
        return 2;
    }
    char* end = NULL;
    double fuzz = strtod(fuzzText, &end);
    if (end == fuzzText || fuzz < 0) return 2;
    if (*end == '%') fuzz = fuzz * 65536.0 / 100.0;
    else if (*end) return 2;
    if (fuzz < 0.70710678118654752) fuzz = 0.70710678118654752;
    const double limit = 3.0 * fuzz * fuzz;
    FILE* f = fopen(file, "rb");
    if (!f) return 2;
    int w = 0, h = 0, max = 0;
    if (fscanf(f, "P6 %d %d %d", &w, &h, &max) != 3 || max != 255 || w <= 0 || h <= 0 || fgetc(f) == EOF) {
        fclose(f);
        return 2;
    }
    const size_t n = (size_t)w * h * 3;
    unsigned char* rgb = malloc(n);
    if (!rgb || fread(rgb, 1, n, f) != n) {
        fclose(f);
        free(rgb);
        return 2;
    }
    fclose(f);
    long found = 0;
    for (size_t i = 0; i < n; i += 3) {
        const double dr = 257.0 * ((int)rgb[i] - (int)r), dg = 257.0 * ((int)rgb[i + 1] - (int)g),
                     db = 257.0 * ((int)rgb[i + 2] - (int)b);
        if (dr * dr + dg * dg + db * db <= limit) ++found;
    }
    free(rgb);
    printf("%ld\n", found);
    return 0;
}

int main(int argc, char** argv) {
    if (argc >= 4 && argc <= 5 && strcmp(argv[1], "count") == 0) return count(argv[2], argv[3], argc == 5 ? argv[4] : "0");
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
    const int w = image->width, h = image->height;
    unsigned char* rgb = malloc((size_t)w * h * 3);
    if (!rgb) return 2;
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
                const unsigned long p = XGetPixel(image, x, y);
                out[0] = (unsigned char)channel(p, image->red_mask);
                out[1] = (unsigned char)channel(p, image->green_mask);
                out[2] = (unsigned char)channel(p, image->blue_mask);
            }
        }
    }
    XDestroyImage(image);
    XCloseDisplay(d);
    char* part = malloc(strlen(argv[1]) + 6);
    if (!part) return 2;
    sprintf(part, "%s.part", argv[1]);
    FILE* f = fopen(part, "wb");
    if (!f) return 2;
    fprintf(f, "P6\n%d %d\n255\n", w, h);
    const size_t n = (size_t)w * h * 3;
    const int ok = fwrite(rgb, 1, n, f) == n;
    if (fclose(f) != 0 || !ok || rename(part, argv[1]) != 0) {
        remove(part);
        fprintf(stderr, "screen_grab: %s could not be written\n", argv[1]);
        return 2;
    }
    free(rgb);
    free(part);
    return 0;
}
