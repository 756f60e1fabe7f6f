/* GIMP C-Source image dump */

static const struct {
} gimp_image = {
  2, 1, 3, 
  0xFF, 0x00, 0x10, 0x20, 0x30, 0x40
};
