#pragma once
#include <QString>

// The text of a double: the shortest decimal text that reads back as the same
// double. From 1e-6 up to below 1e21 in magnitude it is plain with at least
// one fraction digit (12.0, 0.000021); outside that range a mantissa and a
// signed exponent (1e-7, 1.5e+21). Non-finite values give "NaN", "Infinity"
// and "-Infinity".
QString doubleText(double value);
