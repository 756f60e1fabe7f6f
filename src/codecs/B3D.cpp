// The BodyPaint 3D reader: a file stream of typed values over the file in
// memory, a tree of chunk classes that each know a few identifiers, and an
// image sink that receives the decoded rows.
//
// Value encoding (big-endian): one type byte, then its payload:
//   1 chunk start (identifier, version: 4 bytes each), 2 chunk end,
//   11/12 one byte, 13/14 two, 15/16 four, 17/18 eight, 19 a real (4),
//   20 eight, 21 a boolean (1), 22 eight, 23 twelve, 24 24, 25 48, 26 96,
//   128 and above: a 4-byte length and that many bytes (128 a memory block,
//   130 a string of 16-bit code units); any other type below 128 is empty.
//
// Pixel records ('BdVx'): x, y, width, height, channels (type 15 each), then
// per row and channel a flag (type 12; 0 raw, 1 PackBits) and a block (128).
// Texture modes: 2 grey (1 channel), 4 RGB (3 channels). Layer modes 2..5
// carry 1..4 channels that reduce to one alpha byte per pixel.
#include "codecs/B3D.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "platform/graphics/ImageFiles.h"

namespace pv::b3d {

namespace {

constexpr UInt32 kB3DKennung(const char (&s)[5]) {
    return UInt32(UInt8(s[0])) << 24 | UInt32(UInt8(s[1])) << 16 | UInt32(UInt8(s[2])) << 8 | UInt32(UInt8(s[3]));
}

constexpr UInt32 kB3DMagic = kB3DKennung("AC4D");
constexpr UInt32 kB3DBody = kB3DKennung("Body");
constexpr UInt32 kB3DTextur = kB3DKennung("BdTx");
constexpr UInt32 kB3DPixel = kB3DKennung("BdVx");
constexpr UInt32 kB3DEbene = kB3DKennung("BdLy");
constexpr UInt32 kB3DFilterChunk = 502;
constexpr UInt32 kB3DAlphaChunk = 599;
constexpr UInt32 kB3DAlphaGruppe = 110100;
constexpr UInt32 kB3DEbenenliste = 501;

constexpr SInt32 kB3DErrIo = 1;
constexpr SInt32 kB3DErrBild = -7;
constexpr SInt32 kB3DErrFormat = -100;
constexpr SInt32 kB3DErrMarke = -103;

// A row longer than this (pixels times channels) is refused: no texture a
// pixel buffer can hold needs more.
constexpr SInt64 kB3DZeileGrenze = SInt64(kPrvMaxGWorldSide) * 4;

}  // namespace

class B3DImageFilter;

// The sink that receives the picture.
class B3DImage {
public:
    virtual ~B3DImage() = default;
    virtual bool Init(SInt32 width, SInt32 height, SInt32 mode) = 0;
    virtual bool InitAlpha(SInt32, SInt32, SInt32, SInt32) { return true; }
    virtual bool SetLine(SInt64, SInt64, SInt32, const UInt8*, SInt32) { return true; }
    virtual bool SetAlphaLine(SInt32, SInt64, SInt64, SInt32, const UInt8*) { return true; }
};

// The stream of typed values. Once an error code is set every read fails.
class B3DFile {
public:
    std::span<const UInt8> daten;
    std::size_t position = 0;
    bool ioFehler = false;
    SInt32 fehler = 0;
    SInt32 modus = 0;
    int tiefe = 0;  // chunk lists being read, one inside the other
    B3DImageFilter* filter = nullptr;

    bool Offen(std::span<const UInt8> d, UInt32 kennung) {
        daten = d;
        modus = 1;
        if (d.empty()) return Setzen(kB3DErrFormat), false;
        UInt32 magic = 0, id = 0;
        if (!Lang(magic) || !Lang(id) || magic != kB3DMagic || id != kennung) {
            fehler = kB3DErrFormat;
            return false;
        }
        return true;
    }
    bool AmEnde() const { return position >= daten.size(); }
    void Setzen(SInt32 code) {
        if (fehler == 0) fehler = code;
    }
    bool Roh(void* ziel, std::size_t n) {
        if (fehler != 0) return false;
        if (n > daten.size() - position) {
            ioFehler = true;
            return false;
        }
        std::memcpy(ziel, daten.data() + position, n);
        position += n;
        return true;
    }
    bool Byte(UInt8& v) { return Roh(&v, 1); }
    bool Lang(UInt32& v) {
        UInt8 b[4];
        if (!Roh(b, 4)) return false;
        v = UInt32(b[0]) << 24 | UInt32(b[1]) << 16 | UInt32(b[2]) << 8 | b[3];
        return true;
    }
    void Ueberspringen(UInt64 n) { position += std::size_t(std::min<UInt64>(n, daten.size() - position)); }
    // One value of the given type, payload and all (reads that fail here set
    // no code: the caller sees the end of the file).
    void WertUeberspringen(UInt8 typ) {
        static constexpr UInt8 kGroesse[27] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2,
                                                2, 4, 4, 8, 8, 4, 8, 1, 8, 12, 24, 48, 96};
        if (typ >= 128) {
            UInt8 b[4];
            if (4 > daten.size() - position) return Ueberspringen(4);
            std::memcpy(b, daten.data() + position, 4);
            position += 4;
            Ueberspringen(UInt32(b[0]) << 24 | UInt32(b[1]) << 16 | UInt32(b[2]) << 8 | b[3]);
        } else if (typ < 27) {
            Ueberspringen(kGroesse[typ]);
        }
    }
    // A value whose type byte must be `typ`.
    bool Typ(UInt8 typ) {
        UInt8 t = 0;
        if (!Byte(t)) return Setzen(kB3DErrIo), false;
        if (t != typ) return Setzen(kB3DErrFormat), false;
        return true;
    }
    bool Wert(UInt8 typ, void* ziel, std::size_t n) {
        if (!Typ(typ)) return false;
        if (!Roh(ziel, n)) return Setzen(kB3DErrIo), false;
        return true;
    }
    bool Long(SInt32& v) {
        UInt8 b[4];
        if (!Wert(15, b, 4)) return false;
        v = SInt32(UInt32(b[0]) << 24 | UInt32(b[1]) << 16 | UInt32(b[2]) << 8 | b[3]);
        return true;
    }
    bool UByte(UInt8& v) { return Wert(12, &v, 1); }
    bool Bool() {
        UInt8 v;
        return Wert(21, &v, 1);
    }
    bool Real() {
        UInt8 b[4];
        return Wert(19, b, 4);
    }
    // A memory block (128) or string (130) as a view into the file.
    bool Block(UInt8 typ, std::span<const UInt8>& block) {
        UInt32 n = 0;
        if (!Typ(typ)) return false;
        if (!Lang(n)) return Setzen(kB3DErrIo), false;
        if (n > daten.size() - position) {
            ioFehler = true;
            return Setzen(kB3DErrIo), false;
        }
        block = daten.subspan(position, n);
        position += n;
        return true;
    }
};

// An element of the chunk tree: true when it handled the chunk, false to
// have the caller skip it.
class Chunk {
public:
    virtual ~Chunk() = default;
    virtual bool Read(B3DFile&, UInt32, SInt32) { return false; }
    virtual void Write(B3DFile&) {}
};

namespace {

// The rest of the current chunk, sub-chunks and all, up to its stop byte.
bool B3DSkipChunk(B3DFile& f) {
    SInt64 tiefe = 0;
    for (;;) {
        if (f.fehler != 0 || f.AmEnde()) return false;
        UInt8 t = 0;
        if (!f.Byte(t)) return f.Setzen(kB3DErrIo), false;
        if (t == 1) {
            ++tiefe;
            f.Ueberspringen(8);
        } else if (t == 2) {
            if (--tiefe < 0) return true;
        } else {
            f.WertUeberspringen(t);
        }
        if (f.AmEnde()) return false;
    }
}

bool B3DReadChunkList(Chunk& chunk, B3DFile& f) {
    if (f.fehler != 0) return false;
    if (f.tiefe >= kB3DMaxNesting) return f.Setzen(kB3DErrFormat), false;
    struct Ebene {
        B3DFile& f;
        explicit Ebene(B3DFile& d) : f(d) { ++f.tiefe; }
        ~Ebene() { --f.tiefe; }
    } ebene(f);
    for (;;) {
        UInt8 t = 0;
        if (!f.Byte(t)) return f.Setzen(kB3DErrIo), false;
        if (t == 2) return true;
        if (t != 1) return f.Setzen(kB3DErrMarke), false;
        UInt32 id = 0, version = 0;
        if (!f.Lang(id) || !f.Lang(version)) return f.Setzen(kB3DErrIo), false;
        if (!chunk.Read(f, id, SInt32(version))) B3DSkipChunk(f);
        if (f.fehler != 0 || f.AmEnde()) return false;
    }
}

// One channel of one row: the block's bytes, raw or PackBits, into every
// `kanaele`-th byte of the row from `k` on. A PackBits block that does not
// fill the row exactly gives zeros; a raw block short of the row gives zeros
// for the bytes it lacks.
void B3DKanalFuellen(UInt8 flag, std::span<const UInt8> block, std::vector<UInt8>& zeile, SInt32 k, SInt32 kanaele,
                     SInt32 breite, std::vector<UInt8>& hilfe) {
    const std::size_t w = std::size_t(breite);
    if (flag == 0) {
        for (std::size_t i = 0; i < w; ++i)
            zeile[i * std::size_t(kanaele) + std::size_t(k)] = i < block.size() ? block[i] : 0;
        return;
    }
    if (flag != 1) return;
    std::size_t ein = 0, aus = 0;
    const std::size_t n = block.size();
    while (aus < w && ein < n) {
        const UInt8 c = block[ein++];
        if (c < 128) {
            for (int m = c + 1; m > 0 && aus < w && ein < n; --m) hilfe[aus++] = block[ein++];
        } else if (c > 128) {
            if (ein >= n) break;
            const UInt8 v = block[ein++];
            for (int m = 257 - c; m > 0 && aus < w; --m) hilfe[aus++] = v;
        }
    }
    const bool ganz = aus == w && ein == n;
    for (std::size_t i = 0; i < w; ++i) zeile[i * std::size_t(kanaele) + std::size_t(k)] = ganz ? hilfe[i] : 0;
}

// The rows of a pixel record after its five numbers, each finished row
// handed to `ablegen` (row number, row bytes); then the rest of the chunk.
template <typename F>
bool B3DZeilenLesen(B3DFile& f, SInt32 y, SInt32 breite, SInt32 hoehe, SInt32 kanaele, F ablegen) {
    if (kanaele < 1 || SInt64(breite) * kanaele > kB3DZeileGrenze) return f.Setzen(kB3DErrBild), false;
    std::vector<UInt8> zeile, hilfe;
    try {
        zeile.assign(std::size_t(breite) * std::size_t(kanaele), 0);
        hilfe.assign(std::size_t(breite) * 2, 0);
    } catch (const std::bad_alloc&) {
        return f.Setzen(kB3DErrBild), false;
    }
    for (SInt64 r = 0; r < hoehe; ++r) {
        for (SInt32 k = 0; k < kanaele; ++k) {
            UInt8 flag = 0;
            std::span<const UInt8> block;
            if (!f.UByte(flag) || !f.Block(128, block)) return false;
            B3DKanalFuellen(flag, block, zeile, k, kanaele, breite, hilfe);
        }
        ablegen(SInt64(y) + r, zeile.data());
    }
    B3DSkipChunk(f);
    return true;
}

}  // namespace

class B3DAlpha;

class B3DPaintLayer : public Chunk {
public:
    SInt32 layerMode = 0;
    UInt8 layerData[8] = {};
    B3DAlpha* owner = nullptr;

    bool Read(B3DFile& f, UInt32 id, SInt32 version) override;
    bool BeginLayer(B3DFile& f, SInt32 w, SInt32 h, SInt32 mode);
    bool PutLayerLine(B3DFile& f, SInt32 x, SInt64 y, SInt32 count, UInt8* data, SInt32 step);
};

class B3DAlpha : public Chunk {
public:
    B3DPaintLayer layer;
    SInt32 alphaIndex = 0;
    SInt32 layerMode = 0;

    B3DAlpha() { layer.owner = this; }
    bool Read(B3DFile& f, UInt32 id, SInt32 version) override;
    bool BeginLayer(B3DFile& f, SInt32 w, SInt32 h, SInt32 mode);
    bool PutLayerLine(B3DFile& f, SInt32 x, SInt64 y, SInt32 count, UInt8* data, SInt32 step);
};

class B3DTexture : public Chunk {
public:
    bool Read(B3DFile& f, UInt32 id, SInt32 version) override;
};

class B3DImageFilter : public Chunk {
public:
    B3DFile file;
    B3DImage* image = nullptr;
    B3DTexture texture;
    B3DAlpha alpha;
    SInt32 textureWidth = 0, textureHeight = 0, textureMode = 0;
    bool textureSeen = false;

    bool Read(B3DFile& f, UInt32 id, SInt32) override {
        if (id != kB3DFilterChunk) return false;
        return B3DReadChunkList(texture, f);
    }
    bool Load(std::span<const UInt8> bytes, B3DImage* img) {
        image = img;
        file.filter = this;
        if (!file.Offen(bytes, kB3DBody)) return false;
        B3DReadChunkList(*this, file);
        return file.fehler == 0;
    }
};

bool B3DTexture::Read(B3DFile& f, UInt32 id, SInt32 version) {
    B3DImageFilter* t = f.filter;
    if (!t) return false;
    if (id == kB3DTextur) {
        if (version >= 0 && (!f.Long(t->textureWidth) || !f.Long(t->textureHeight))) return false;
        if (version >= 1 && !f.Long(t->textureMode)) return false;
        if (!t->image->Init(t->textureWidth, t->textureHeight, t->textureMode)) return f.Setzen(kB3DErrBild), false;
        t->textureSeen = true;
        B3DSkipChunk(f);
        return true;
    }
    if (id == kB3DPixel) {
        if (version < 2) return f.Setzen(kB3DErrBild), false;
        SInt32 x = 0, y = 0, w = 0, h = 0, kanaele = 0;
        if (!f.Long(x) || !f.Long(y) || !f.Long(w) || !f.Long(h) || !f.Long(kanaele)) return false;
        if (!((t->textureMode == 2 && kanaele == 1) || (t->textureMode == 4 && kanaele == 3)))
            return f.Setzen(kB3DErrBild), false;
        if (t->textureWidth <= 0 || t->textureHeight <= 0 || w <= 0 || h <= 0) {
            B3DSkipChunk(f);
            return true;
        }
        return B3DZeilenLesen(f, y, w, h, kanaele,
                              [&](SInt64 zeile, UInt8* d) { t->image->SetLine(x, zeile, w, d, kanaele); });
    }
    if (id == kB3DAlphaChunk) return B3DReadChunkList(t->alpha, f);
    return false;
}

bool B3DAlpha::Read(B3DFile& f, UInt32 id, SInt32) {
    if (!f.filter) return false;
    if (id == kB3DAlphaGruppe) return B3DReadChunkList(*this, f);
    if (id == kB3DEbenenliste) return B3DReadChunkList(layer, f);
    return false;
}

bool B3DAlpha::BeginLayer(B3DFile& f, SInt32 w, SInt32 h, SInt32 mode) {
    if (!f.filter) return false;
    layerMode = mode;
    return f.filter->image->InitAlpha(alphaIndex, w, h, mode);
}

bool B3DAlpha::PutLayerLine(B3DFile& f, SInt32 x, SInt64 y, SInt32 count, UInt8* data, SInt32) {
    if (!f.filter) return false;
    const std::size_t n = std::size_t(count);
    switch (layerMode) {
        case 2: break;
        case 3:
            for (std::size_t i = 0; i < n; ++i) data[i] = data[2 * i + 1];
            break;
        case 4:
            for (std::size_t i = 0; i < n; ++i)
                data[i] = UInt8((data[3 * i] + data[3 * i + 1] + data[3 * i + 2]) / 3);
            break;
        case 5:
            for (std::size_t i = 0; i < n; ++i)
                data[i] = UInt8((data[4 * i + 1] + data[4 * i + 2] + data[4 * i + 3]) / 3);
            break;
        default: return true;
    }
    f.filter->image->SetAlphaLine(alphaIndex, x, y, count, data);
    return true;
}

bool B3DPaintLayer::BeginLayer(B3DFile& f, SInt32 w, SInt32 h, SInt32 mode) {
    return owner ? owner->BeginLayer(f, w, h, mode) : false;
}

bool B3DPaintLayer::PutLayerLine(B3DFile& f, SInt32 x, SInt64 y, SInt32 count, UInt8* data, SInt32 step) {
    return owner ? owner->PutLayerLine(f, x, y, count, data, step) : false;
}

bool B3DPaintLayer::Read(B3DFile& f, UInt32 id, SInt32 version) {
    B3DImageFilter* t = f.filter;
    if (!t) return false;
    if (id == kB3DEbene) {
        if (version < 0) {
            B3DSkipChunk(f);
            return true;
        }
        SInt32 wert = 0;
        std::span<const UInt8> block;
        if (!f.Long(layerMode) || !f.Block(128, block) || !f.Long(wert) || !f.Real() || !f.Bool() ||
            !f.Long(wert) || !f.Long(wert) || !f.Block(130, block) || !f.Long(wert) || !f.Long(wert) || !f.Bool())
            return false;
        if (!BeginLayer(f, t->textureWidth, t->textureHeight, layerMode)) return false;
        B3DSkipChunk(f);
        return true;
    }
    if (id == kB3DPixel) {
        if (version < 1) return false;
        SInt32 x = 0, y = 0, w = 0, h = 0, kanaele = 0;
        if (!f.Long(x) || !f.Long(y) || !f.Long(w) || !f.Long(h) || !f.Long(kanaele)) return false;
        // Rows whose channels do not match the layer's mode would be reduced
        // beyond their bytes: they are passed over, as are modes without
        // alpha.
        const SInt32 modus = owner ? owner->layerMode : 0;
        if (w <= 0 || h <= 0 || modus < 2 || modus > 5 || kanaele != modus - 1) {
            B3DSkipChunk(f);
            return true;
        }
        return B3DZeilenLesen(f, y, w, h, kanaele, [&](SInt64 zeile, UInt8* d) {
            PutLayerLine(f, x, zeile, w, d, kanaele);
        });
    }
    return false;
}

namespace {

// The application's sink: a 32-bit pixel buffer with red, green and blue in
// bytes 1 to 3 and the layers' alpha in byte 0.
class ExampleB3DImage final : public B3DImage {
public:
    ExampleB3DImage(GWorldPtr* gw, CTabHandle* ctab, SInt32* alpha) : gw_(gw), ctab_(ctab), alpha_(alpha) {
        *alpha_ = 0;
    }
    bool Init(SInt32 width, SInt32 height, SInt32 mode) override {
        // A second texture header replaces the first buffer.
        PrvDisposeGWorld(gw_);
        PrvDisposeCTab(ctab_);
        mode_ = mode;
        if (width < 1 || height < 1 || pv::graphics::PictureTooLarge(width, height)) return false;
        if (PrvNewCTab(nullptr, ctab_, 32) != noErr) return false;
        if (PrvNewGWorld(gw_, width, height, 32, *ctab_) != noErr) {
            PrvDisposeCTab(ctab_);
            return false;
        }
        PrvLockGWorld(*gw_);
        basis_ = reinterpret_cast<UInt8*>(PrvGetBaseAddr(*gw_));
        zeilenbytes_ = std::size_t(PrvGetRowBytes(*gw_));
        breite_ = width;
        hoehe_ = height;
        for (SInt32 y = 0; y < height; ++y) std::memset(basis_ + std::size_t(y) * zeilenbytes_, 0, 4 * std::size_t(width));
        return true;
    }
    bool InitAlpha(SInt32, SInt32, SInt32, SInt32) override {
        *alpha_ = 1;
        return true;
    }
    bool SetLine(SInt64 x, SInt64 y, SInt32 count, const UInt8* data, SInt32 step) override {
        if (mode_ != 2 && mode_ != 4) return true;
        Zeile(x, y, count, [&](UInt8* p, std::size_t i) {
            const UInt8* s = data + i * std::size_t(step);
            p[1] = s[0];
            p[2] = mode_ == 4 ? s[1] : s[0];
            p[3] = mode_ == 4 ? s[2] : s[0];
        });
        return true;
    }
    bool SetAlphaLine(SInt32, SInt64 x, SInt64 y, SInt32 count, const UInt8* data) override {
        Zeile(x, y, count, [&](UInt8* p, std::size_t i) { p[0] = data[i]; });
        return true;
    }

private:
    // The pixels of the row that lie inside the buffer.
    template <typename F>
    void Zeile(SInt64 x, SInt64 y, SInt32 count, F f) {
        if (!basis_ || y < 0 || y >= hoehe_) return;
        const SInt64 von = std::max<SInt64>(0, -x), bis = std::min<SInt64>(count, SInt64(breite_) - x);
        UInt8* z = basis_ + std::size_t(y) * zeilenbytes_;
        for (SInt64 i = von; i < bis; ++i) f(z + 4 * std::size_t(x + i), std::size_t(i));
    }

    GWorldPtr* gw_;
    CTabHandle* ctab_;
    SInt32* alpha_;
    SInt32 mode_ = 0;
    UInt8* basis_ = nullptr;
    std::size_t zeilenbytes_ = 0;
    SInt32 breite_ = 0, hoehe_ = 0;
};

}  // namespace

SInt32 B3DReadMemory(std::span<const UInt8> bytes, GWorldPtr* gw, CTabHandle* ctab, SInt32* alpha) {
    if (!gw || !ctab || !alpha) return 0;
    *gw = nullptr;
    *ctab = nullptr;
    ExampleB3DImage bild(gw, ctab, alpha);
    B3DImageFilter filter;
    const bool ok = filter.Load(bytes, &bild) && filter.textureSeen && *gw;
    if (!ok) {
        PrvDisposeGWorld(gw);
        PrvDisposeCTab(ctab);
        *alpha = 0;
        return 0;
    }
    return 1;
}

}  // namespace pv::b3d

SInt32 B3DReadImage(const char* path, GWorldPtr* gw, CTabHandle* ctab, SInt32* alpha) {
    if (gw) *gw = nullptr;
    if (ctab) *ctab = nullptr;
    if (alpha) *alpha = 0;
    if (!path || !gw || !ctab || !alpha) return 0;
    std::vector<UInt8> bytes;
    if (pv::graphics::ReadWholeFile(path, bytes) != noErr) return 0;
    return pv::b3d::B3DReadMemory(bytes, gw, ctab, alpha);
}
