// Font families and strikes. The classic families are drawn with the DejaVu
// faces: the system font in bold sans, Geneva and the other sans families in
// DejaVu Sans, the serif families in DejaVu Serif and the fixed-pitch ones in
// DejaVu Sans Mono. One point is one pixel (72 dpi).
//
// FreeType objects are not thread-safe, and text is measured and drawn from
// background tasks too, so every FreeType call runs under one process-wide
// mutex. Glyphs are rendered once per strike and then read without locking.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/quickdraw/detail/Fonts.h"
#include "platform/text/TextEncoding.h"

#ifndef PV_FONT_DIR
#define PV_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace pv::qd::detail {

struct FontFace {
    const char* file = nullptr;
    FT_Face ft = nullptr;
    bool tried = false;
};

}  // namespace pv::qd::detail

using namespace pv::qd::detail;

namespace {

// ---- Families

enum class Design { System, Sans, Serif, Mono };

struct Family {
    short id;
    const char* name;
    Design design;
};

// The first row of an id gives its name. Families that the classic system
// did not number get ids from 1024 on.
constexpr Family kFamilies[] = {
    {systemFont, "Chicago", Design::System},
    {kFontIDNewYork, "New York", Design::Serif},
    {kFontIDGeneva, "Geneva", Design::Sans},
    {kFontIDMonaco, "Monaco", Design::Mono},
    {kFontIDVenice, "Venice", Design::Serif},
    {kFontIDLondon, "London", Design::Serif},
    {kFontIDAthens, "Athens", Design::Serif},
    {kFontIDSanFrancisco, "San Francisco", Design::Sans},
    {kFontIDToronto, "Toronto", Design::Sans},
    {kFontIDCairo, "Cairo", Design::Sans},
    {kFontIDLosAngeles, "Los Angeles", Design::Sans},
    {16, "Palatino", Design::Serif},
    {kFontIDTimes, "Times", Design::Serif},
    {kFontIDHelvetica, "Helvetica", Design::Sans},
    {kFontIDCourier, "Courier", Design::Mono},
    {kFontIDSymbol, "Symbol", Design::Sans},
    {kFontIDMobile, "Mobile", Design::Sans},
    {1024, "Charcoal", Design::System},
    {1025, "Arial", Design::Sans},
    {1026, "Lucida Grande", Design::Sans},
    {1027, "Times New Roman", Design::Serif},
    {1028, "Courier New", Design::Mono},
};

constexpr short kAppFontID = kFontIDGeneva;

const Family* FamilyByID(short id) {
    if (id == applFont) id = kAppFontID;
    for (const Family& f : kFamilies)
        if (f.id == id) return &f;
    return nullptr;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// ---- Font files

// Files of a design: regular, bold, italic, bold italic; then the condensed
// cut of each (nil when the design has none).
struct DesignFiles {
    const char* files[8];
};

constexpr DesignFiles kDesignFiles[] = {
    // System: bold sans in every style.
    {{"DejaVuSans-Bold.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-BoldOblique.ttf", "DejaVuSans-BoldOblique.ttf",
      "DejaVuSansCondensed-Bold.ttf", "DejaVuSansCondensed-Bold.ttf", "DejaVuSansCondensed-BoldOblique.ttf",
      "DejaVuSansCondensed-BoldOblique.ttf"}},
    {{"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf",
      "DejaVuSansCondensed.ttf", "DejaVuSansCondensed-Bold.ttf", "DejaVuSansCondensed-Oblique.ttf",
      "DejaVuSansCondensed-BoldOblique.ttf"}},
    {{"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSerif-Italic.ttf", "DejaVuSerif-BoldItalic.ttf",
      "DejaVuSerifCondensed.ttf", "DejaVuSerifCondensed-Bold.ttf", "DejaVuSerifCondensed-Italic.ttf",
      "DejaVuSerifCondensed-BoldItalic.ttf"}},
    {{"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf", "DejaVuSansMono-BoldOblique.ttf",
      nullptr, nullptr, nullptr, nullptr}},
};

std::mutex& FreeTypeMutex() {
    static std::mutex m;
    return m;
}

// The FreeType library, made on first use. The caller holds FreeTypeMutex.
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) return FT_Library(nullptr);
        // Fix the hinting engine so that the same text gives the same pixels
        // whatever FREETYPE_PROPERTIES says in the environment.
        FT_UInt interpreter = TT_INTERPRETER_VERSION_40;
        FT_Property_Set(l, "truetype", "interpreter-version", &interpreter);
        return l;
    }();
    return lib;
}

// Loaded faces by file name; they live as long as the process. The caller
// holds FreeTypeMutex.
const FontFace* LoadFace(const char* file) {
    static std::map<std::string, FontFace> faces;
    if (!file) return nullptr;
    FontFace& f = faces[file];
    if (!f.tried) {
        f.tried = true;
        f.file = file;
        FT_Library lib = Library();
        const std::string path = file[0] == '/' ? std::string(file) : std::string(PV_FONT_DIR) + "/" + file;
        if (lib && FT_New_Face(lib, path.c_str(), 0, &f.ft) == 0) {
            if (FT_Select_Charmap(f.ft, FT_ENCODING_UNICODE) != 0 || !FT_IS_SCALABLE(f.ft)) {
                FT_Done_Face(f.ft);
                f.ft = nullptr;
            }
        } else {
            f.ft = nullptr;
        }
    }
    return f.ft ? &f : nullptr;
}

// The face of last resort for characters that no DejaVu face has (Chinese,
// Japanese and Korean, mostly in file names); absent when its package is
// not installed. The caller holds FreeTypeMutex.
const FontFace* WideFallback() { return LoadFace("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"); }

// The character a byte stands for in our fonts: Mac Roman, plus the menu
// symbols that the system font kept at the control codes 0x11 to 0x14. Other
// control codes have no glyph and no width (0 is returned).
char32_t CharOf(UInt8 ch) {
    switch (ch) {
        case 0x11: return 0x2318;  // command key
        case 0x12: return 0x2713;  // check mark
        case 0x13: return 0x25C6;  // diamond
        case 0x14: return 0xF8FF;  // apple
        default: break;
    }
    if (ch < 0x20 || ch == 0x7F) return 0;
    return pv::text::MacRomanToUnicode(ch);
}

// A glyph grown by one pixel all round, in a (w + 2) x (h + 2) field.
std::vector<UInt8> Dilate(const Glyph& g) {
    const int w = g.width + 2, h = g.rows + 2;
    std::vector<UInt8> out(std::size_t(w) * h, 0);
    for (int y = 0; y < g.rows; ++y)
        for (int x = 0; x < g.width; ++x) {
            const UInt8 c = g.coverage[std::size_t(y) * g.width + x];
            if (!c) continue;
            for (int dy = 0; dy < 3; ++dy)
                for (int dx = 0; dx < 3; ++dx) {
                    UInt8& o = out[std::size_t(y + dy) * w + x + dx];
                    o = std::max(o, c);
                }
        }
    return out;
}

// Outline: the ring one pixel wide around the glyph's shape, its inside left
// empty. Shadow: the outline with a second ring one pixel right and down.
void Synthesize(Glyph& g, Style synthetic) {
    if (g.width == 0 || g.rows == 0) return;
    const bool shadowed = synthetic & shadow;
    const int grow = shadowed ? 3 : 2;
    const int w = g.width + grow, h = g.rows + grow;
    const std::vector<UInt8> ring = Dilate(g);
    const int rw = g.width + 2;
    std::vector<UInt8> out(std::size_t(w) * h, 0);
    for (int y = 0; y < g.rows + 2; ++y)
        for (int x = 0; x < rw; ++x) {
            const UInt8 c = ring[std::size_t(y) * rw + x];
            out[std::size_t(y) * w + x] = std::max(out[std::size_t(y) * w + x], c);
            if (shadowed) {
                UInt8& o = out[std::size_t(y + 1) * w + x + 1];
                o = std::max(o, c);
            }
        }
    // Cut the glyph itself out; it sits one pixel in from the field's corner.
    for (int y = 0; y < g.rows; ++y)
        for (int x = 0; x < g.width; ++x) {
            UInt8& o = out[std::size_t(y + 1) * w + x + 1];
            o = UInt8(std::max(0, int(o) - int(g.coverage[std::size_t(y) * g.width + x])));
        }
    g.coverage = std::move(out);
    g.width = w;
    g.rows = h;
    g.left -= 1;
    g.top += 1;
}

// ---- Strike cache

constexpr std::size_t kMaxStrikes = 64;
constexpr std::size_t kCacheBudgetBytes = 48u << 20;

struct CacheEntry {
    std::shared_ptr<const Strike> strike;
    UInt64 lastUse = 0;
};

struct StrikeCache {
    std::mutex mutex;
    std::map<std::tuple<int, int, int>, CacheEntry> entries;
    UInt64 clock = 0;
};

StrikeCache& Cache() {
    static StrikeCache c;
    return c;
}

// Drops the least recently used strikes while the cache is over its limits;
// `keep` stays. Strikes still in use elsewhere live on through their owners.
void Trim(StrikeCache& c, const Strike* keep) {
    for (;;) {
        std::size_t bytes = 0;
        for (const auto& [key, e] : c.entries) bytes += e.strike->CachedBytes();
        if (c.entries.size() <= kMaxStrikes && bytes <= kCacheBudgetBytes) return;
        auto victim = c.entries.end();
        for (auto it = c.entries.begin(); it != c.entries.end(); ++it) {
            if (it->second.strike.get() == keep) continue;
            if (victim == c.entries.end() || it->second.lastUse < victim->second.lastUse) victim = it;
        }
        if (victim == c.entries.end()) return;
        c.entries.erase(victim);
    }
}

}  // namespace

namespace pv::qd::detail {

Strike::Strike(const FontFace* face, const FontFace* fallback, int pixelSize, Style synthetic, int advanceAdjust)
    : face_(face), fallback_(fallback), pixelSize_(pixelSize), synthetic_(synthetic), advanceAdjust_(advanceAdjust) {
    for (auto& g : glyphs_) g.store(nullptr, std::memory_order_relaxed);
    const std::lock_guard<std::mutex> lock(FreeTypeMutex());
    FT_Face f = face_->ft;
    if (FT_Set_Pixel_Sizes(f, 0, FT_UInt(pixelSize_)) != 0) return;
    const FT_Size_Metrics& m = f->size->metrics;
    const int ascent = int((m.ascender + 63) >> 6);
    const int descent = int((-m.descender + 63) >> 6);
    const int height = int((m.height + 63) >> 6);
    // The widest character of the ones a Mac Roman text can hold, from the
    // unscaled advances (fast: no glyph is loaded).
    FT_Fixed widest = 0;
    for (int ch = 0; ch < 256; ++ch) {
        const char32_t u = CharOf(UInt8(ch));
        if (!u) continue;
        const FT_UInt idx = FT_Get_Char_Index(f, u);
        FT_Fixed adv = 0;
        if (idx && FT_Get_Advance(f, idx, FT_LOAD_NO_SCALE, &adv) == 0) widest = std::max(widest, adv);
    }
    const int widMax = int((FT_Long(widest) * pixelSize_ + f->units_per_EM - 1) / std::max<int>(1, f->units_per_EM));
    metrics_.ascent = short(ascent);
    metrics_.descent = short(descent);
    metrics_.widMax = short(std::max(0, widMax + advanceAdjust_));
    metrics_.leading = short(std::max(0, height - ascent - descent));
}

Strike::~Strike() {
    for (auto& g : glyphs_) delete g.load(std::memory_order_relaxed);
}

const Glyph& Strike::GlyphFor(UInt8 ch) const {
    if (const Glyph* g = glyphs_[ch].load(std::memory_order_acquire)) return *g;
    return *Render(ch);
}

const Glyph* Strike::Render(UInt8 ch) const {
    const std::lock_guard<std::mutex> lock(FreeTypeMutex());
    if (const Glyph* g = glyphs_[ch].load(std::memory_order_acquire)) return g;
    auto* glyph = new Glyph;
    RenderInto(*glyph, CharOf(ch));
    bytes_.fetch_add(sizeof(Glyph) + glyph->coverage.size(), std::memory_order_relaxed);
    glyphs_[ch].store(glyph, std::memory_order_release);
    return glyph;
}

const Glyph& Strike::GlyphForChar(char32_t ch) const {
    if (ch < 0x20 || ch == 0x7F) return GlyphFor(0);
    UInt8 byte = 0;
    if (ch < 0x110000 && pv::text::UnicodeToMacRoman(ch, &byte) && byte >= 0x20 && byte != 0x7F) return GlyphFor(byte);
    const std::lock_guard<std::mutex> lock(FreeTypeMutex());
    std::unique_ptr<Glyph>& slot = others_[ch];
    if (!slot) {
        slot = std::make_unique<Glyph>();
        RenderInto(*slot, ch);
        bytes_.fetch_add(sizeof(Glyph) + slot->coverage.size(), std::memory_order_relaxed);
    }
    return *slot;
}

void Strike::RenderInto(Glyph& out, char32_t u) const {
    Glyph* glyph = &out;
    if (u) {
        FT_Face f = face_->ft;
        FT_UInt idx = FT_Get_Char_Index(f, u);
        if (!idx && fallback_) {
            if (const FT_UInt alt = FT_Get_Char_Index(fallback_->ft, u)) {
                f = fallback_->ft;
                idx = alt;
            }
        }
        if (!idx) {
            if (const FontFace* wide = WideFallback()) {
                if (const FT_UInt alt = FT_Get_Char_Index(wide->ft, u)) {
                    f = wide->ft;
                    idx = alt;
                }
            }
        }
        // Fixed, hinted, anti-aliased rendering: the same text always gives
        // the same pixels, and advances are whole pixels.
        if (FT_Set_Pixel_Sizes(f, 0, FT_UInt(pixelSize_)) == 0 &&
            FT_Load_Glyph(f, idx, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) == 0 &&
            FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_GlyphSlot slot = f->glyph;
            const FT_Bitmap& bm = slot->bitmap;
            glyph->advance = int((slot->advance.x + 32) >> 6);
            if (bm.buffer && bm.width > 0 && bm.rows > 0 &&
                (bm.pixel_mode == FT_PIXEL_MODE_GRAY || bm.pixel_mode == FT_PIXEL_MODE_MONO)) {
                glyph->width = int(bm.width);
                glyph->rows = int(bm.rows);
                glyph->left = slot->bitmap_left;
                glyph->top = slot->bitmap_top;
                glyph->coverage.resize(std::size_t(glyph->width) * glyph->rows);
                for (int y = 0; y < glyph->rows; ++y) {
                    const unsigned char* src = bm.pitch >= 0 ? bm.buffer + std::ptrdiff_t(y) * bm.pitch
                                                             : bm.buffer + std::ptrdiff_t(glyph->rows - 1 - y) * -bm.pitch;
                    UInt8* dst = glyph->coverage.data() + std::size_t(y) * glyph->width;
                    for (int x = 0; x < glyph->width; ++x) {
                        if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                            const unsigned levels = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
                            dst[x] = UInt8(std::min(255u, src[x] * 255u / levels));
                        } else {
                            dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                        }
                    }
                }
            }
        }
        glyph->advance = std::max(0, glyph->advance + advanceAdjust_);
        if (synthetic_ & (outline | shadow)) Synthesize(*glyph, synthetic_);
    }
}

std::shared_ptr<const Strike> StrikeFor(short familyID, short size, Style face) {
    const Family* family = FamilyByID(familyID);
    if (!family) family = FamilyByID(kAppFontID);
    const int pixelSize = size <= 0 ? kDefaultFontSize : std::min<int>(size, kMaxFontSize);
    // Underline is drawn by the caller and does not change the glyphs.
    const Style glyphStyle = Style(face & ~underline);
    const auto key = std::make_tuple(int(family->design), int(glyphStyle), pixelSize);

    StrikeCache& c = Cache();
    const std::lock_guard<std::mutex> lock(c.mutex);
    auto it = c.entries.find(key);
    if (it != c.entries.end()) {
        it->second.lastUse = ++c.clock;
        return it->second.strike;
    }

    const DesignFiles& files = kDesignFiles[int(family->design)];
    const int cut = ((glyphStyle & bold) ? 1 : 0) | ((glyphStyle & italic) ? 2 : 0);
    const FontFace* chosen = nullptr;
    const FontFace* fallback = nullptr;
    int adjust = 0;
    {
        const std::lock_guard<std::mutex> ftLock(FreeTypeMutex());
        bool condensed = false;
        if (glyphStyle & condense) {
            chosen = LoadFace(files.files[4 + cut]);
            condensed = chosen != nullptr;
        }
        if (!chosen) chosen = LoadFace(files.files[cut]);
        if (!chosen) chosen = LoadFace(files.files[0]);
        // Characters the face lacks come from DejaVu Sans of the same cut.
        fallback = LoadFace(kDesignFiles[int(Design::Sans)].files[cut]);
        if (!fallback) fallback = LoadFace(kDesignFiles[int(Design::Sans)].files[0]);
        if (!chosen) chosen = fallback;
        if (!chosen) return nullptr;
        if (fallback == chosen) fallback = nullptr;
        // Condense without a condensed cut and extend change the spacing by
        // one pixel per character, outline and shadow widen the glyphs.
        if ((glyphStyle & condense) && !condensed) adjust -= 1;
        if (glyphStyle & extend) adjust += 1;
        if (glyphStyle & shadow) adjust += 2;
        else if (glyphStyle & outline) adjust += 1;
    }
    auto strike = std::make_shared<const Strike>(chosen, fallback, pixelSize, Style(glyphStyle & (outline | shadow)), adjust);
    c.entries[key] = CacheEntry{strike, ++c.clock};
    Trim(c, strike.get());
    return strike;
}

std::size_t CachedStrikeCount() {
    StrikeCache& c = Cache();
    const std::lock_guard<std::mutex> lock(c.mutex);
    return c.entries.size();
}

}  // namespace pv::qd::detail

// ---- Font Manager calls

void GetFNum(ConstStr255Param name, short* familyID) {
    if (!familyID) return;
    *familyID = 0;
    const std::string_view wanted = PStringView(name);
    for (const Family& f : kFamilies)
        if (SameNameIgnoringCase(wanted, f.name)) {
            *familyID = f.id;
            return;
        }
}

void GetFontName(short familyID, Str255& name) {
    const Family* f = FamilyByID(familyID);
    name.assign(f ? f->name : "");
}

short GetAppFont() { return kAppFontID; }
short GetSysFont() { return systemFont; }
short GetDefFontSize() { return pv::qd::detail::kDefaultFontSize; }
