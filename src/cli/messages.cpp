/*
 * Builds the tool's messages on standard error: ComplaintLine puts the program's name and ": "
 * before a UTF-8 message and a line break after it, and WriteLocaleText writes the result. Format
 * wraps FormatArguments for printf-style callers.
 */
#include "cli/messages.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "cli/locale_text.h"
#include "cli/positional_format.h"
#include "cli/translation.h"
#include "text/cp936.h"

std::string ComplaintLine(std::string_view message) {
    return std::string(kProgramName) + ": " + std::string(message) + "\n";
}

void Complain(std::string_view message) { WriteLocaleText(stderr, ComplaintLine(message)); }

// Lets a caller complain and end in one statement, such as return Fail(message, kBadUse).
int Fail(std::string_view message, int status) {
    Complain(message);
    return status;
}

void TryHelp() { WriteLocaleText(stderr, Format(_("Try '%s --help' for more information.\n"), kProgramName)); }

std::string Quoted(const std::string& utf8) {
    // TRANSLATORS: the quotes around a file's name.
    return Format(_("'%s'"), ShowableInMessages(utf8).c_str());
}

std::string Format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string out = FormatArguments(format, arguments);
    va_end(arguments);
    return out;
}
