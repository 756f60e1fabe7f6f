// Small Windows and enhanced metafiles for the tests of whole and damaged
// files: 48 x 32 units of filled rectangles, each file ending with its end
// record. A cut anywhere after the header leaves records without their end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pvtest::metafiles {

using Bytes = std::vector<std::uint8_t>;

inline void Le16(Bytes& b, unsigned v) { b.push_back(std::uint8_t(v)), b.push_back(std::uint8_t(v >> 8)); }
inline void Le32(Bytes& b, unsigned v) { Le16(b, v & 0xFFFF), Le16(b, v >> 16); }

// A placeable Windows metafile of 48 x 32 units: its window, a pen, then
// rows of filled rectangles of a few colours and the end record.
inline Bytes SmallWmf() {
    Bytes records;
    auto record = [&](unsigned funktion, std::vector<unsigned> worte) {
        Le32(records, unsigned(3 + worte.size()));
        Le16(records, funktion);
        for (unsigned w : worte) Le16(records, w);
    };
    record(0x020B, {0, 0});                     // SetWindowOrg: y, x
    record(0x020C, {32, 48});                   // SetWindowExt: height, width
    record(0x02FA, {0, 1, 0, 0x0020, 0x0080});  // CreatePenIndirect
    record(0x012D, {0});                        // SelectObject
    for (unsigned y = 0; y < 32; y += 4)
        for (unsigned x = 0; x < 48; x += 6) {
            record(0x02FC, {0, (x * 5) | (y * 7) << 8, 200, 0});  // CreateBrushIndirect
            record(0x012D, {1});
            record(0x041B, {y + 4, x + 6, y, x});  // Rectangle: bottom, right, top, left
            record(0x01F0, {1});                   // DeleteObject
        }
    record(0x0000, {});
    Bytes b;
    Le32(b, 0x9AC6CDD7u);
    Le16(b, 0);
    for (unsigned v : {0u, 0u, 48u, 32u}) Le16(b, v);
    Le16(b, 72);
    Le32(b, 0);
    unsigned summe = 0;
    for (std::size_t i = 0; i < 20; i += 2) summe ^= unsigned(b[i]) | unsigned(b[i + 1]) << 8;
    Le16(b, summe);
    for (unsigned v : {1u, 9u, 0x300u}) Le16(b, v);
    Le32(b, unsigned(9 + records.size() / 2));
    Le16(b, 2);  // objects
    Le32(b, 7);  // the largest record, in words
    Le16(b, 0);
    b.insert(b.end(), records.begin(), records.end());
    return b;
}

// An enhanced metafile of 48 x 32 pixels (a reference device of one pixel a
// millimetre): rows of rectangles and the end record.
inline Bytes SmallEmf() {
    Bytes records;
    unsigned anzahl = 0;
    auto record = [&](unsigned typ, std::vector<unsigned> werte) {
        Le32(records, typ);
        Le32(records, unsigned(8 + 4 * werte.size()));
        for (unsigned v : werte) Le32(records, v);
        ++anzahl;
    };
    for (unsigned y = 0; y < 32; y += 4)
        for (unsigned x = 0; x < 48; x += 6) record(43, {x, y, x + 5, y + 3});  // EMR_RECTANGLE
    record(14, {0, 16, 20});  // EMR_EOF
    Bytes b;
    Le32(b, 1);   // EMR_HEADER
    Le32(b, 88);
    for (unsigned v : {0u, 0u, 47u, 31u}) Le32(b, v);        // bounds
    for (unsigned v : {0u, 0u, 4700u, 3100u}) Le32(b, v);    // frame, 0.01 mm
    Le32(b, 0x464D4520);  // " EMF"
    Le32(b, 0x10000);
    Le32(b, unsigned(88 + records.size()));
    Le32(b, anzahl + 1);
    Le16(b, 1);  // handles
    Le16(b, 0);
    for (unsigned v : {0u, 0u, 0u, 48u, 32u, 48u, 32u}) Le32(b, v);
    b.insert(b.end(), records.begin(), records.end());
    return b;
}

}  // namespace pvtest::metafiles
