// A bounds-checked reader over a span of bytes: the one way every parser of
// outside data reads its input. It keeps a position and a sticky failure flag;
// a read that does not fit in the remaining bytes yields zero (or an empty
// result), leaves the position where it was and sets the flag, and every read
// after a failure yields zero too. A parser reads a record or block and then
// tests ok() once.
//
// Formats whose byte order the file itself states (TIFF and EXIF directories)
// set it once with setLittleEndian and read with u16(), u32() and f64();
// random access goes through at(offset) (a reader positioned there) or
// slice(offset, n) (a bounded view), so a bad offset fails the reader that
// was made for it, and fits(offset, n) asks first without reading.
#pragma once

#include <cstddef>
#include <cstring>
#include <span>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"

namespace pv::bytes {

class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const void* data, std::size_t size)
        : data_(static_cast<const UInt8*>(data)), size_(data ? size : 0) {}
    explicit ByteReader(std::span<const UInt8> bytes) : ByteReader(bytes.data(), bytes.size()) {}
    ByteReader(const void* data, std::size_t size, bool littleEndian) : ByteReader(data, size) {
        little_ = littleEndian;
    }

    // State
    bool ok() const { return ok_; }
    bool failed() const { return !ok_; }
    void fail() { ok_ = false; }
    std::size_t size() const { return size_; }
    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return size_ - pos_; }
    bool atEnd() const { return pos_ == size_; }
    // Whether n more bytes can be read (and no read has failed).
    bool has(std::size_t n) const { return ok_ && n <= size_ - pos_; }
    // The whole span this reader covers.
    std::span<const UInt8> span() const { return {data_, size_}; }
    // Whether [offset, offset + n) lies inside the span (whatever the state).
    bool fits(UInt64 offset, UInt64 n) const { return offset <= size_ && n <= size_ - offset; }

    // The byte order of u16(), u32(), u64() and f64(); sub-readers, slices
    // and at() inherit it.
    bool littleEndian() const { return little_; }
    void setLittleEndian(bool little) { little_ = little; }

    // Moves to an absolute position; a position past the end fails.
    bool seek(std::size_t pos) {
        if (!ok_ || pos > size_) return failHere();
        pos_ = pos;
        return true;
    }
    bool skip(std::size_t n) {
        if (!has(n)) return failHere();
        pos_ += n;
        return true;
    }

    // Unsigned and signed integers in both byte orders.
    UInt8 u8() { return has(1) ? data_[pos_++] : failZero<UInt8>(); }
    SInt8 s8() { return SInt8(u8()); }
    UInt16 u16be() { return UInt16(readBE(2)); }
    UInt16 u16le() { return UInt16(readLE(2)); }
    UInt32 u24be() { return UInt32(readBE(3)); }
    UInt32 u32be() { return UInt32(readBE(4)); }
    UInt32 u32le() { return UInt32(readLE(4)); }
    UInt64 u64be() { return readBE(8); }
    UInt64 u64le() { return readLE(8); }
    SInt16 s16be() { return SInt16(u16be()); }
    SInt16 s16le() { return SInt16(u16le()); }
    SInt32 s32be() { return SInt32(u32be()); }
    SInt32 s32le() { return SInt32(u32le()); }
    SInt64 s64be() { return SInt64(u64be()); }
    SInt64 s64le() { return SInt64(u64le()); }

    // Integers and IEEE doubles in the reader's own byte order.
    UInt16 u16() { return little_ ? u16le() : u16be(); }
    UInt32 u32() { return little_ ? u32le() : u32be(); }
    UInt64 u64() { return little_ ? u64le() : u64be(); }
    SInt16 s16() { return SInt16(u16()); }
    SInt32 s32() { return SInt32(u32()); }
    double f64() {
        const UInt64 bits = u64();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }

    // 16.16 fixed point, big-endian.
    Fixed fixed() { return s32be(); }
    // A four-character code as stored (big-endian).
    OSType fourcc() { return u32be(); }

    // Copies n bytes to dst; on failure dst is zero-filled.
    bool bytes(void* dst, std::size_t n) {
        if (!has(n)) {
            if (n) std::memset(dst, 0, n);
            return failHere();
        }
        if (n) std::memcpy(dst, data_ + pos_, n);
        pos_ += n;
        return true;
    }
    // A view of the next n bytes without moving (empty and failed when they
    // do not fit).
    std::span<const UInt8> peek(std::size_t n) {
        if (!has(n)) {
            failHere();
            return {};
        }
        return {data_ + pos_, n};
    }
    // A view of the next n bytes (empty on failure); valid while the
    // underlying bytes live.
    std::span<const UInt8> view(std::size_t n) {
        if (!has(n)) {
            failHere();
            return {};
        }
        std::span<const UInt8> v(data_ + pos_, n);
        pos_ += n;
        return v;
    }

    // A length-prefixed string: one length byte and that many bytes. The whole
    // string is consumed; the result is cut at the capacity N. A string whose
    // bytes run past the end fails and yields an empty string.
    template <int N>
    PString<N> pstring() {
        PString<N> s;
        if (!has(1)) {
            failHere();
            return s;
        }
        const std::size_t len = data_[pos_];
        if (!has(1 + len)) {
            failHere();
            return s;
        }
        s.assign(std::string_view(reinterpret_cast<const char*>(data_ + pos_ + 1), len));
        pos_ += 1 + len;
        return s;
    }
    Str255 pstring255() { return pstring<255>(); }

    // A QuickDraw rectangle: top, left, bottom, right, big-endian.
    Rect rect() {
        Rect r;
        if (!has(8)) {
            failHere();
            return r;
        }
        r.top = s16be();
        r.left = s16be();
        r.bottom = s16be();
        r.right = s16be();
        return r;
    }

    // A bounded reader over the next n bytes (a chunk, a resource, an
    // opcode's data); this reader moves past them. When they do not fit both
    // readers fail and the sub-reader is empty.
    ByteReader sub(std::size_t n) {
        if (!has(n)) {
            failHere();
            return failedReader();
        }
        ByteReader r(data_ + pos_, n, little_);
        pos_ += n;
        return r;
    }
    // A bounded reader over [offset, offset + n) of this reader's span,
    // without moving. Out of range gives a failed empty reader (and leaves
    // this reader as it is: looking at an offset is not a read of this one).
    ByteReader slice(std::size_t offset, std::size_t n) const {
        if (!ok_ || !fits(offset, n)) return failedReader();
        return ByteReader(data_ + offset, n, little_);
    }
    // A reader over this reader's whole span positioned at `offset` (random
    // access to an offset read from the data), this one left as it is. An
    // offset past the end gives a failed reader.
    ByteReader at(UInt64 offset) const {
        if (!ok_ || offset > size_) return failedReader();
        ByteReader r(data_, size_, little_);
        r.pos_ = std::size_t(offset);
        return r;
    }

private:
    static ByteReader failedReader() {
        ByteReader r;
        r.ok_ = false;
        return r;
    }
    bool failHere() {
        ok_ = false;
        return false;
    }
    template <typename T>
    T failZero() {
        ok_ = false;
        return T(0);
    }
    UInt64 readBE(std::size_t n) {
        if (!has(n)) return failZero<UInt64>();
        UInt64 v = 0;
        for (std::size_t i = 0; i < n; ++i) v = (v << 8) | data_[pos_ + i];
        pos_ += n;
        return v;
    }
    UInt64 readLE(std::size_t n) {
        if (!has(n)) return failZero<UInt64>();
        UInt64 v = 0;
        for (std::size_t i = n; i-- > 0;) v = (v << 8) | data_[pos_ + i];
        pos_ += n;
        return v;
    }

    const UInt8* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
    bool ok_ = true;
    bool little_ = false;
};

}  // namespace pv::bytes
