// Internal font machinery behind the text calls: the classic font families
// mapped onto the DejaVu faces, and strikes (one face at one pixel size in one
// style) with their metrics and cached glyph renderings.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/quickdraw/QuickDraw.h"

namespace pv::qd::detail {

// Size used for a text size of 0 (and for nonsensical negative sizes).
constexpr int kDefaultFontSize = 12;
// Largest pixel size rendered; larger requests are drawn at this size so that
// one glyph never needs more than about a megabyte.
constexpr int kMaxFontSize = 1024;

// One rendered character. The coverage bitmap (0 = empty, 255 = fully
// covered) has its top-left pixel at (pen.h + left, baseline - top).
struct Glyph {
    int advance = 0;  // whole pixels the pen moves, style extras included
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<UInt8> coverage;  // rows * width bytes
};

struct StrikeMetrics {
    short ascent = 0;
    short descent = 0;
    short widMax = 0;
    short leading = 0;
};

struct FontFace;  // a loaded font file (Fonts.cpp)

// A face at one pixel size and style. Metrics are fixed when the strike is
// made; glyphs are rendered on first use and then kept, so a strike may be
// shared by several threads.
class Strike {
public:
    Strike(const FontFace* face, const FontFace* fallback, int pixelSize, Style synthetic, int advanceAdjust);
    ~Strike();
    Strike(const Strike&) = delete;
    Strike& operator=(const Strike&) = delete;

    const StrikeMetrics& Metrics() const { return metrics_; }
    int PixelSize() const { return pixelSize_; }
    // The glyph of a Mac Roman character byte.
    const Glyph& GlyphFor(UInt8 ch) const;
    // The glyph of any Unicode character: the Mac Roman glyph when Mac Roman
    // has the character, else drawn from the face or its fallback; a
    // character neither face has shows as the face's missing-glyph box.
    // Control characters have no glyph and no width.
    const Glyph& GlyphForChar(char32_t ch) const;
    // Bytes held by rendered glyphs so far.
    std::size_t CachedBytes() const { return bytes_.load(std::memory_order_relaxed); }

private:
    const Glyph* Render(UInt8 ch) const;
    // Renders the character into glyph; the caller holds the FreeType lock.
    void RenderInto(Glyph& glyph, char32_t u) const;

    const FontFace* face_;
    const FontFace* fallback_;  // used for characters the face lacks
    int pixelSize_;
    Style synthetic_;    // outline and shadow, drawn from the plain glyph
    int advanceAdjust_;  // whole pixels added to every advance (condense, extend)
    StrikeMetrics metrics_;
    mutable std::array<std::atomic<const Glyph*>, 256> glyphs_{};
    mutable std::atomic<std::size_t> bytes_{0};
    // Glyphs of characters outside Mac Roman, under the FreeType lock.
    mutable std::unordered_map<char32_t, std::unique_ptr<Glyph>> others_;
};

// The strike for a font family id, text size and face bits. Unknown family ids
// use the application font, a size of 0 means 12. Returns nil only when no
// font file at all could be loaded.
std::shared_ptr<const Strike> StrikeFor(short familyID, short size, Style face);

// Number of strikes held by the cache (for tests).
std::size_t CachedStrikeCount();

}  // namespace pv::qd::detail
