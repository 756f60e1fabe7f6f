#include "platform/corefoundation/CFNumber.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace pv::cf::detail {

struct NumberObject : TypeObject {
    NumberObject(CFNumberType t, bool f, std::int64_t i, double d)
        : TypeObject(kPVCFNumberTypeID), type(t), isFloat(f), integer(i), real(d) {}
    CFNumberType type;
    bool isFloat;
    std::int64_t integer;  // the value of an integer type
    double real;           // the value of a floating-point type
};

struct BooleanObject : TypeObject {
    explicit BooleanObject(bool v) : TypeObject(kPVCFBooleanTypeID), value(v) { immortal_ = true; }
    bool value;
};

}  // namespace pv::cf::detail

using pv::cf::detail::BooleanObject;
using pv::cf::detail::NumberObject;

namespace {

enum class Kind { none, i8, i16, i32, i64, f32, f64 };

Kind KindOf(CFNumberType t) {
    switch (t) {
    case kCFNumberSInt8Type:
    case kCFNumberCharType: return Kind::i8;
    case kCFNumberSInt16Type:
    case kCFNumberShortType: return Kind::i16;
    case kCFNumberSInt32Type:
    case kCFNumberIntType: return Kind::i32;
    case kCFNumberSInt64Type:
    case kCFNumberLongLongType: return Kind::i64;
    case kCFNumberLongType:
    case kCFNumberCFIndexType:
    case kCFNumberNSIntegerType: return sizeof(long) == 8 ? Kind::i64 : Kind::i32;
    case kCFNumberFloat32Type:
    case kCFNumberFloatType: return Kind::f32;
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
    case kCFNumberCGFloatType: return Kind::f64;
    default: return Kind::none;
    }
}

template <typename T>
T Load(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
void Store(void* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// An integer clamped into T; `exact` is cleared when clamping changed it.
template <typename T>
T ClampInt(std::int64_t v, bool& exact) {
    if (v < std::int64_t(std::numeric_limits<T>::min())) {
        exact = false;
        return std::numeric_limits<T>::min();
    }
    if (v > std::int64_t(std::numeric_limits<T>::max())) {
        exact = false;
        return std::numeric_limits<T>::max();
    }
    return T(v);
}

// A double as a 64-bit integer: cut toward zero, clamped, NaN as 0.
std::int64_t DoubleToInt64(double d, bool& exact) {
    if (std::isnan(d)) {
        exact = false;
        return 0;
    }
    constexpr double kTwo63 = 9223372036854775808.0;
    if (d >= kTwo63) {
        exact = false;
        return std::numeric_limits<std::int64_t>::max();
    }
    if (d < -kTwo63) {
        exact = false;
        return std::numeric_limits<std::int64_t>::min();
    }
    const double t = std::trunc(d);
    if (t != d) exact = false;
    return std::int64_t(t);
}

float DoubleToFloat(double d, bool& exact) {
    if (std::isnan(d)) return std::numeric_limits<float>::quiet_NaN();
    if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max())) {
        exact = false;
        return d < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    const float f = float(d);
    if (double(f) != d) exact = false;
    return f;
}

}  // namespace

CFTypeID CFNumberGetTypeID() { return kPVCFNumberTypeID; }

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType theType, const void* valuePtr) {
    if (!valuePtr) return nullptr;
    switch (KindOf(theType)) {
    case Kind::i8: return new NumberObject(theType, false, Load<std::int8_t>(valuePtr), 0);
    case Kind::i16: return new NumberObject(theType, false, Load<std::int16_t>(valuePtr), 0);
    case Kind::i32: return new NumberObject(theType, false, Load<std::int32_t>(valuePtr), 0);
    case Kind::i64: return new NumberObject(theType, false, Load<std::int64_t>(valuePtr), 0);
    case Kind::f32: return new NumberObject(theType, true, 0, Load<float>(valuePtr));
    case Kind::f64: return new NumberObject(theType, true, 0, Load<double>(valuePtr));
    case Kind::none: break;
    }
    return nullptr;
}

CFNumberType CFNumberGetType(CFNumberRef number) { return number ? number->type : 0; }

Boolean CFNumberIsFloatType(CFNumberRef number) { return number && number->isFloat; }

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr) {
    if (!number || !valuePtr) return false;
    const Kind target = KindOf(theType);
    if (target == Kind::none) return false;
    bool exact = true;
    if (target == Kind::f32 || target == Kind::f64) {
        double d;
        if (number->isFloat) {
            d = number->real;
        } else {
            d = double(number->integer);
            // Integers beyond 2^53 may round.
            bool back = true;
            if (DoubleToInt64(d, back) != number->integer || !back) exact = false;
        }
        if (target == Kind::f64) Store<double>(valuePtr, d);
        else Store<float>(valuePtr, DoubleToFloat(d, exact));
        return exact;
    }
    const std::int64_t i = number->isFloat ? DoubleToInt64(number->real, exact) : number->integer;
    switch (target) {
    case Kind::i8: Store<std::int8_t>(valuePtr, ClampInt<std::int8_t>(i, exact)); break;
    case Kind::i16: Store<std::int16_t>(valuePtr, ClampInt<std::int16_t>(i, exact)); break;
    case Kind::i32: Store<std::int32_t>(valuePtr, ClampInt<std::int32_t>(i, exact)); break;
    default: Store<std::int64_t>(valuePtr, i); break;
    }
    return exact;
}

Boolean pv::cf::NumberValueOf(bool isFloat, std::int64_t integer, double real, CFNumberType theType, void* valuePtr) {
    const NumberObject number(isFloat ? kCFNumberFloat64Type : kCFNumberSInt64Type, isFloat, isFloat ? 0 : integer,
                              isFloat ? real : 0);
    return CFNumberGetValue(&number, theType, valuePtr);
}

namespace {
BooleanObject gTrue(true);
BooleanObject gFalse(false);
}  // namespace

const CFBooleanRef kCFBooleanTrue = &gTrue;
const CFBooleanRef kCFBooleanFalse = &gFalse;

CFTypeID CFBooleanGetTypeID() { return kPVCFBooleanTypeID; }

Boolean CFBooleanGetValue(CFBooleanRef boolean) { return boolean && boolean->value; }
