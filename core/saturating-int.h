#pragma once

#include <climits>
#include <cmath>

// A double truncated toward zero and clamped to the int range; NaN gives 0. Every conversion of
// a record value (or a value computed from one) to int goes through here, so a value from an
// unchecked source never makes an out-of-range cast.
inline int saturatingInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (value <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// An integer computed in a wider type, clamped to the int range.
inline int clampedInt(long long value) {
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}
