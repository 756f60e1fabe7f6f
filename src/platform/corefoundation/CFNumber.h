// Core Foundation stand-in: numbers and booleans. A number keeps the value it
// was made with, either as a 64-bit integer (the integer types) or as a
// double (the floating-point types), and converts on reading.
#pragma once

#include <cstdint>

#include "platform/MacTypes.h"
#include "platform/corefoundation/CFBase.h"

namespace pv::cf::detail {
struct NumberObject;
struct BooleanObject;
}  // namespace pv::cf::detail
using CFNumberRef = const pv::cf::detail::NumberObject*;
using CFBooleanRef = const pv::cf::detail::BooleanObject*;

// Type identifiers of the object types declared here.
enum : CFTypeID {
    kPVCFBooleanTypeID = 21,
    kPVCFNumberTypeID = 22,
};

using CFNumberType = CFIndex;
enum : CFNumberType {
    kCFNumberSInt8Type = 1,
    kCFNumberSInt16Type = 2,
    kCFNumberSInt32Type = 3,
    kCFNumberSInt64Type = 4,
    kCFNumberFloat32Type = 5,
    kCFNumberFloat64Type = 6,
    kCFNumberCharType = 7,
    kCFNumberShortType = 8,
    kCFNumberIntType = 9,
    kCFNumberLongType = 10,
    kCFNumberLongLongType = 11,
    kCFNumberFloatType = 12,
    kCFNumberDoubleType = 13,
    kCFNumberCFIndexType = 14,
    kCFNumberNSIntegerType = 15,
    kCFNumberCGFloatType = 16,
    kCFNumberMaxType = 16,
};

CFTypeID CFNumberGetTypeID();

// A number of `theType` read from *valuePtr; nil for a nil pointer or an
// unknown type. The caller releases it.
CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType theType, const void* valuePtr);
// The type the number was made with (0 for nil).
CFNumberType CFNumberGetType(CFNumberRef number);
Boolean CFNumberIsFloatType(CFNumberRef number);
// Stores the value converted to `theType` at *valuePtr. Integers that do not
// fit and floating-point values outside the integer's range are clamped to
// the nearest value of the type (NaN gives 0), fractions are cut toward
// zero. Returns false when the conversion lost anything (and for a nil
// number, pointer or unknown type, when nothing is stored).
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr);

namespace pv::cf {
// What CFNumberGetValue stores from a number made of a 64-bit integer
// (`isFloat` false) or a double, without making the number.
Boolean NumberValueOf(bool isFloat, std::int64_t integer, double real, CFNumberType theType, void* valuePtr);
}  // namespace pv::cf

CFTypeID CFBooleanGetTypeID();
extern const CFBooleanRef kCFBooleanTrue;
extern const CFBooleanRef kCFBooleanFalse;
Boolean CFBooleanGetValue(CFBooleanRef boolean);
