// A HEIC file written by libheif as a phone writes one: the picture as it
// left the sensor (a colour ramp: red across, green down), a transform to
// view it ('irot'/'imir', from an EXIF orientation value) and an EXIF item
// (the TIFF structure, without "Exif\0\0") when one is given. libheif 1.15
// wraps the picture in a grid item, as its default asks.
#pragma once

#include <libheif/heif.h>

#include <cstdint>
#include <string>

namespace pvtest {

inline bool WriteOrientedHeic(const std::string& path, int width, int height, int orientation,
                              const std::string& exif = {}) {
    heif_context* ctx = heif_context_alloc();
    heif_encoder* enc = nullptr;
    heif_image* img = nullptr;
    heif_image_handle* handle = nullptr;
    heif_encoding_options* options = heif_encoding_options_alloc();
    options->image_orientation = heif_orientation(orientation);
    bool ok = ctx && options &&
              heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &enc).code == heif_error_Ok &&
              heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &img).code ==
                  heif_error_Ok &&
              heif_image_add_plane(img, heif_channel_interleaved, width, height, 8).code == heif_error_Ok;
    if (ok) {
        int stride = 0;
        uint8_t* p = heif_image_get_plane(img, heif_channel_interleaved, &stride);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t* q = p + y * stride + x * 3;
                q[0] = uint8_t(x * 255 / (width - 1)), q[1] = uint8_t(y * 255 / (height - 1)), q[2] = 128;
            }
        heif_encoder_set_lossy_quality(enc, 90);
        ok = heif_context_encode_image(ctx, img, enc, options, &handle).code == heif_error_Ok &&
             (exif.empty() ||
              heif_context_add_exif_metadata(ctx, handle, exif.data(), int(exif.size())).code == heif_error_Ok) &&
             heif_context_write_to_file(ctx, path.c_str()).code == heif_error_Ok;
    }
    if (handle) heif_image_handle_release(handle);
    if (img) heif_image_release(img);
    if (enc) heif_encoder_release(enc);
    if (options) heif_encoding_options_free(options);
    if (ctx) heif_context_free(ctx);
    return ok;
}

}  // namespace pvtest
