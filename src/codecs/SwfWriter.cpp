// The SWF file of one JPEG picture: header, background, the JPEG as bitmap
// character 1, a rectangle shape filled with it as character 2, placed at
// depth 1, two frames, end. Sizes are in twips (20 a pixel).
#include "codecs/SwfWriter.h"

#include <string>

#include "platform/files/Files.h"

namespace pv::swf {

int Bitzahl(UInt32 w, UInt32 h) {
    const UInt32 v = w | h;
    int hoechstes = 0;
    for (int b = 0; b < 32; ++b)
        if (v & (UInt32(1) << b)) hoechstes = b;
    return hoechstes + 2;
}

}  // namespace pv::swf

namespace {

// Bits collected most significant first and packed into bytes, the last
// one padded with 0 bits.
class SwfBits {
public:
    void Add(UInt32 wert, int n) {
        for (int i = n - 1; i >= 0; --i) bits_ += (wert >> i) & 1 ? '1' : '0';
    }
    std::vector<UInt8> Bytes() const {
        std::vector<UInt8> b((bits_.size() + 7) / 8, 0);
        for (std::size_t i = 0; i < bits_.size(); ++i)
            if (bits_[i] == '1') b[i / 8] |= UInt8(0x80 >> (i % 8));
        return b;
    }

private:
    std::string bits_;
};

void SwfWord(std::vector<UInt8>& b, UInt32 v) {
    b.push_back(UInt8(v));
    b.push_back(UInt8(v >> 8));
}
void SwfLong(std::vector<UInt8>& b, UInt32 v) {
    SwfWord(b, v & 0xFFFF);
    SwfWord(b, v >> 16);
}
void SwfAppend(std::vector<UInt8>& b, const std::vector<UInt8>& teil) { b.insert(b.end(), teil.begin(), teil.end()); }

std::vector<UInt8> SwfRect(int n, UInt32 w, UInt32 h) {
    SwfBits r;
    r.Add(UInt32(n), 5);
    r.Add(0, n);
    r.Add(w, n);
    r.Add(0, n);
    r.Add(h, n);
    return r.Bytes();
}

}  // namespace

std::vector<UInt8> SwfImageBytes(const UInt8* jpeg, SInt32 laenge, SInt32 breite, SInt32 hoehe) {
    const UInt32 w = UInt32(breite) * 20, h = UInt32(hoehe) * 20;
    const int n = pv::swf::Bitzahl(w, h);
    const std::vector<UInt8> rechteck = SwfRect(n, w, h);
    std::vector<UInt8> b = {'F', 'W', 'S', 4};
    SwfLong(b, 0);  // the length, set at the end
    SwfAppend(b, rechteck);
    SwfWord(b, 0x0100);  // 1.0 frame a second
    SwfWord(b, 2);
    // SetBackgroundColor: black.
    b.insert(b.end(), {0x43, 0x02, 0, 0, 0});
    // DefineBitsJPEG2, character 1.
    b.insert(b.end(), {0x7F, 0x05});
    SwfLong(b, UInt32(laenge) + 6);
    SwfWord(b, 1);
    b.insert(b.end(), {0xFF, 0xD9, 0xFF, 0xD8});
    b.insert(b.end(), jpeg, jpeg + laenge);
    // DefineShape, character 2: the rectangle drawn from its bottom-right
    // corner, filled with the bitmap at 20 twips a pixel.
    SwfBits s;
    s.Add(0b000101, 6);
    s.Add(UInt32(n), 5);
    s.Add(w, n);
    s.Add(h, n);
    s.Add(1, 1);
    const UInt32 maske = n >= 32 ? 0xFFFFFFFFu : (UInt32(1) << n) - 1;
    const struct {
        UInt32 vertikal;
        UInt32 delta;
    } kanten[4] = {{0, (0u - w) & maske}, {1, (0u - h) & maske}, {0, w}, {1, h}};
    for (const auto& k : kanten) {
        s.Add(0b11, 2);
        s.Add(UInt32(n - 2), 4);
        s.Add(0, 1);
        s.Add(k.vertikal, 1);
        s.Add(k.delta, n);
    }
    s.Add(0, 6);
    const std::vector<UInt8> kantenbytes = s.Bytes();
    b.insert(b.end(), {0xBF, 0x00});
    SwfLong(b, UInt32(rechteck.size() + kantenbytes.size() + 15));
    SwfWord(b, 2);
    SwfAppend(b, rechteck);
    b.insert(b.end(), {1, 0x41});
    SwfWord(b, 1);
    b.insert(b.end(), {0xD9, 0x40, 0x00, 0x05, 0x00, 0x00, 0x00});
    b.insert(b.end(), {0, 0x10});
    SwfAppend(b, kantenbytes);
    // PlaceObject2 of character 2 at depth 1; two frames; end.
    b.insert(b.end(), {0x86, 0x06, 0x06});
    SwfWord(b, 1);
    SwfWord(b, 2);
    b.push_back(0);
    b.insert(b.end(), {0x40, 0x00, 0x40, 0x00, 0x00, 0x00});
    const UInt32 gesamt = UInt32(b.size());
    for (int i = 0; i < 4; ++i) b[4 + std::size_t(i)] = UInt8(gesamt >> (8 * i));
    return b;
}

OSErr SwfWriteImage(SInt16 datei, const UInt8* jpeg, SInt32 laenge, SInt32 breite, SInt32 hoehe) {
    if (!jpeg || laenge <= 0 || breite <= 0 || hoehe <= 0) return paramErr;
    const std::vector<UInt8> b = SwfImageBytes(jpeg, laenge, breite, hoehe);
    SInt32 anzahl = SInt32(b.size());
    const OSErr err = FSWrite(datei, &anzahl, b.data());
    if (err != noErr) return err;
    return anzahl == SInt32(b.size()) ? noErr : ioErr;
}
