/* GIMP C-Source image dump */

static const struct {
  unsigned int 	 width;
  unsigned int 	 height;
  unsigned int 	 bytes_per_pixel;
  /* 16 bytes of pixels plus the string's closing zero; escapes count as one byte. */
  unsigned char	 pixel_data[2 * 2 * 4 + 1];
} gimp_image = {
  2, 2, 4,
  "\377\000\000\377\000\377\000\200"
  "\000\000\377\377\"\\a\377",
};
