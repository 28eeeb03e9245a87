#pragma once

#include <algorithm>
#include <cmath>

// The equality of two REALs as the machine's compare instructions that write a bit test it: equal
// within max(|a|, |b|, 1) x 4 x 2^-23, so that a value computed in single precision still equals
// the literal it was meant to be. Where either is no finite number they compare exactly: an infinity
// equals itself alone, lest its infinite tolerance take in every value. The compiler folds constants by the
// same rule.
namespace CodeWord {

inline double realEqualityTolerance(float a, float b)
{
    return std::max({std::fabs(double(a)), std::fabs(double(b)), 1.0}) * 1.1920928955078125e-07 * 4.0;
}

// False where either is a NaN.
inline bool realsEqual(float a, float b)
{
    if (!std::isfinite(a) || !std::isfinite(b))
        return a == b;
    return realEqualityTolerance(a, b) >= std::fabs(double(a) - double(b));
}

// False where either is a NaN as well: a NaN neither equals nor differs.
inline bool realsDiffer(float a, float b)
{
    return !std::isnan(a) && !std::isnan(b) && !realsEqual(a, b);
}

} // namespace CodeWord
