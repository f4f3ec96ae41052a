#pragma once
// Math errors as exceptions. The C library here reports domain and range errors only through errno
// and NaN or infinite results, so the checked functions below test their arguments and results
// themselves and pass a failure to HandleMathError, which throws X_EMathError.
#include <stdexcept>
#include <string>

namespace Utils {

class EMathError : public std::runtime_error {
public:
    explicit EMathError(const std::string& message) : std::runtime_error(message) {}
};

class X_EMathError : public EMathError {
public:
    explicit X_EMathError(const std::string& message) : EMathError(message) {}
};

enum MathErrorType : int {
    MATH_DOMAIN = 1,
    MATH_SING = 2,
    MATH_OVERFLOW = 3,
    MATH_UNDERFLOW = 4,
    MATH_TLOSS = 5,
    MATH_PLOSS = 6,
};

struct MathErrorRecord {
    int Type = 0;
    const char* Name = "";
    double Arg1 = 0.0;
    double Arg2 = 0.0;
    double RetVal = 0.0;
};

// Throws X_EMathError "Math error type DOMAIN: log; -1, 0" for types 1 to 5; returns 0 for any
// other type, whose proposed value then stands.
int HandleMathError(MathErrorRecord& error);

// Hands an error to HandleMathError; the proposed value when the hook lets it pass.
double ReportMathError(int type, const char* name, double arg1, double arg2, double proposed);

// The C library's functions with their domain and range errors reported through the hook.
double CheckedLog(double x);
double CheckedFmod(double x, double y);

}  // namespace Utils
