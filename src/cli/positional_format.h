#pragma once
// printf's formatting where a translation takes the arguments in its own
// order ("%2$s 的%1$s无效"): every C runtime's printf does not (Windows'
// prints "%2$s" as it stands), so the arguments are read here, by the types
// that the format gives them, and each conversion is formatted alone.

#include <cstdarg>
#include <string>

// `format` with `arguments`; a format without numbered conversions goes to
// vsnprintf as it is. A numbered format must number every conversion, as
// printf asks, and may use no '*'; one that does not is written as it stands.
std::string FormatArguments(const char* format, va_list arguments);
