#pragma once

#include <cfloat>
#include <cmath>

// Arithmetic of the calculators that notices what must never reach a cell:
// a division by zero, the logarithm of a number that is not positive, the
// root of a negative number, and a result that is no finite 32-bit float.
// Each operation gives 0 after a failure; the caller tests failed() once and
// shows the value's error instead of a number.
class Guarded {
public:
    bool failed() const { return failed_; }

    double div(double a, double b) { return b == 0.0 ? fail() : check(a / b); }
    double log10(double x) { return x > 0.0 ? check(std::log10(x)) : fail(); }
    double sqrt(double x) { return x >= 0.0 ? check(std::sqrt(x)) : fail(); }
    double exp(double x) { return check(std::exp(x)); }
    double check(double x) { return std::isfinite(x) ? x : fail(); }
    // The value stored in a 32-bit float: a magnitude beyond its range fails.
    float single(double x)
    {
        if (!std::isfinite(x) || std::fabs(x) > double(FLT_MAX))
            return float(fail());
        return float(x);
    }

private:
    double fail()
    {
        failed_ = true;
        return 0.0;
    }

    bool failed_ = false;
};
