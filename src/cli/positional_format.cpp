/*
 * Formats printf-style strings whose conversions may number their arguments, as in "%2$s %1$d", so
 * a translation can reorder them. With no '$', or when Parse cannot read every conversion, the
 * format goes straight to vsnprintf. Otherwise Parse records each numbered conversion and the kind
 * of argument it reads, FormatArguments takes the arguments from the list in number order by those
 * kinds, then rebuilds the text, formatting each conversion alone through FormatOne with its
 * number removed. Every number from 1 to the highest must appear in some conversion, because
 * va_arg needs each argument's type.
 */
#include "cli/positional_format.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// What an argument is read as.
enum class Kind : std::uint8_t { None, Int, Long, LongLong, Size, Pointer, Double, LongDouble };

struct Conversion {
    std::size_t begin, end;  // the conversion in the format, '%' to its letter
    int number;              // which argument, from 1
    std::string directive;   // the conversion without its "N$"
    Kind kind;
};

// One argument taken from the list; only the member that its kind selects is set.
struct Argument {
    Kind kind = Kind::None;
    long long integer = 0;
    std::size_t size = 0;
    const void* pointer = nullptr;
    double real = 0;
    long double longReal = 0;
};

// length is the modifier before the letter: "ll" with 'd' gives LongLong, while "h" or "hh" give
// Int, as shorter integers are passed as int.
Kind KindOf(const std::string& length, char letter) {
    switch (letter) {
    case 's':
    case 'p': return Kind::Pointer;
    // A char argument is passed as int.
    case 'c': return Kind::Int;
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    // A float is passed as double, so only the L modifier needs long double.
    case 'A': return length == "L" ? Kind::LongDouble : Kind::Double;
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X':
        if (length == "ll" || length == "j") return Kind::LongLong;
        if (length == "l") return Kind::Long;
        if (length == "z" || length == "t") return Kind::Size;
        return Kind::Int;
    default: return Kind::None;
    }
}

// The numbered conversions of `format`; nothing when it has none, or any
// that this cannot read.
bool Parse(const char* format, std::vector<Conversion>& conversions) {
    const std::size_t length = std::strlen(format);
    for (std::size_t at = 0; at < length; ++at) {
        if (format[at] != '%') continue;
        // format[at + 1] is at most the ending NUL, so this read stays inside the string.
        if (format[at + 1] == '%') {
            ++at;
            continue;
        }
        Conversion c{at, 0, 0, "%", Kind::None};
        std::size_t p = at + 1;
        while (format[p] >= '0' && format[p] <= '9') c.number = c.number * 10 + (format[p++] - '0');
        // A conversion with no "N$", or numbered 0, makes the whole format unreadable, and the
        // caller falls back to vsnprintf.
        if (format[p] != '$' || c.number == 0) return false;
        ++p;
        const std::size_t flags = p;
        while (std::strchr("-+ #0'", format[p]) && format[p]) ++p;
        while ((format[p] >= '0' && format[p] <= '9') || format[p] == '.') ++p;
        // A '*' width or precision would take an argument of its own, which this does not read.
        if (format[p] == '*') return false;
        const std::size_t lengthAt = p;
        while (format[p] && std::strchr("hlLzjt", format[p])) ++p;
        const std::string modifier(format + lengthAt, p - lengthAt);
        // format[p] is now the conversion letter.
        c.kind = KindOf(modifier, format[p]);
        if (c.kind == Kind::None) return false;
        // The directive is '%' and what follows the '$' up to the letter: "%2$-5d" gives "%-5d".
        c.directive.append(format + flags, p + 1 - flags);
        c.end = p + 1;
        conversions.push_back(c);
        // The loop's ++at resumes just after the letter.
        at = p;
    }
    return !conversions.empty();
}

std::string FormatOne(const std::string& directive, const Argument& a) {
    char buffer[512];
    int written = 0;
    switch (a.kind) {
    case Kind::Pointer:
        if (directive.back() == 's') return std::string(static_cast<const char*>(a.pointer));  // whole, however long
        written = std::snprintf(buffer, sizeof buffer, directive.c_str(), a.pointer);
        break;
    case Kind::Int:
        written = std::snprintf(buffer, sizeof buffer, directive.c_str(), static_cast<int>(a.integer));
        break;
    case Kind::Long:
        written = std::snprintf(buffer, sizeof buffer, directive.c_str(), static_cast<long>(a.integer));
        break;
    case Kind::LongLong: written = std::snprintf(buffer, sizeof buffer, directive.c_str(), a.integer); break;
    case Kind::Size: written = std::snprintf(buffer, sizeof buffer, directive.c_str(), a.size); break;
    case Kind::Double: written = std::snprintf(buffer, sizeof buffer, directive.c_str(), a.real); break;
    case Kind::LongDouble: written = std::snprintf(buffer, sizeof buffer, directive.c_str(), a.longReal); break;
    case Kind::None: break;
    }
    // snprintf returns the length it wanted; a longer result is cut to the 511 bytes the buffer
    // holds, and a negative one gives nothing.
    return std::string(buffer, written > 0 ? std::min<std::size_t>(written, sizeof buffer - 1) : 0);
}

}  // namespace

std::string FormatArguments(const char* format, va_list arguments) {
    std::vector<Conversion> conversions;
    // Looking for '$' first spares the parse for plain formats.
    if (!std::strchr(format, '$') || !Parse(format, conversions)) {
        va_list again;
        // vsnprintf uses up the list, so the second call needs a copy.
        va_copy(again, arguments);
        const int length = std::vsnprintf(nullptr, 0, format, arguments);
        std::string out(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
        // The size plus one lets vsnprintf put its ending NUL in the string's own terminator.
        std::vsnprintf(out.data(), out.size() + 1, format, again);
        va_end(again);
        return out;
    }
    // The arguments in their order, each read as the format says.
    int count = 0;
    for (const Conversion& c : conversions) count = std::max(count, c.number);
    // Index 0 is left unused so that argument numbers index directly.
    std::vector<Argument> values(static_cast<std::size_t>(count) + 1);
    // A number used twice keeps the kind of its last conversion.
    for (const Conversion& c : conversions) values[static_cast<std::size_t>(c.number)].kind = c.kind;
    for (int n = 1; n <= count; ++n) {
        Argument& a = values[static_cast<std::size_t>(n)];
        switch (a.kind) {
        case Kind::Int: a.integer = va_arg(arguments, int); break;
        case Kind::Long: a.integer = va_arg(arguments, long); break;
        case Kind::LongLong: a.integer = va_arg(arguments, long long); break;
        case Kind::Size: a.size = va_arg(arguments, std::size_t); break;
        case Kind::Pointer: a.pointer = va_arg(arguments, const void*); break;
        case Kind::Double: a.real = va_arg(arguments, double); break;
        case Kind::LongDouble: a.longReal = va_arg(arguments, long double); break;
        // The format is returned unformatted rather than reading an argument of unknown type.
        case Kind::None: return format;  // an argument no conversion names: its type is unknown
        }
    }
    std::string out;
    std::size_t at = 0;
    for (const Conversion& c : conversions) {
        // The text before each conversion is copied, with "%%" becoming one '%'.
        for (; at < c.begin; ++at) {
            out += format[at];
            if (format[at] == '%') ++at;  // "%%" is one '%'
        }
        out += FormatOne(c.directive, values[static_cast<std::size_t>(c.number)]);
        // at moves past the conversion's letter.
        at = c.end;
    }
    // The text after the last conversion is copied the same way.
    for (; format[at]; ++at) {
        out += format[at];
        if (format[at] == '%' && format[at + 1] == '%') ++at;
    }
    return out;
}
