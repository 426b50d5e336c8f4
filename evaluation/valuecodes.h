#pragma once

#include <QtGlobal>

// The code carried beside every computed value. 0: the value is valid. Any
// other value is one of the analyser's measure error codes (0 to 15, named by
// KelvraGen::geterrorstring); the calculators use these:
using ValueErrorCode = qint32;

namespace valuecode {
inline constexpr ValueErrorCode Valid = 0;
// The inputs of a calculated value are invalid or make it impossible.
inline constexpr ValueErrorCode CalcError = 1;
// The analyser's cell of the gas failed.
inline constexpr ValueErrorCode CellError = 2;
// The measured O2 is 20 % or more: nothing can be referred to a reference
// oxygen, no air index or efficiency computed ("--------").
inline constexpr ValueErrorCode O2Limit = 7;
// The O2 value a computation rests on is itself invalid.
inline constexpr ValueErrorCode O2Invalid = 13;
// A stored field the value needs is empty, an auxiliary input is out of
// range, or the computation failed (a division by zero, an overflow ...).
inline constexpr ValueErrorCode NoMeasure = 14;
// The analysis has no cell for the gas.
inline constexpr ValueErrorCode NotInstalled = 15;
} // namespace valuecode

// Sets the code only while it is still valid: the first error found is the
// one shown.
inline void setFirstError(ValueErrorCode &code, ValueErrorCode error)
{
    if (code == valuecode::Valid)
        code = error;
}
