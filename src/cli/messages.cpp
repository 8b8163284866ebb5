#include "cli/messages.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "cli/locale_text.h"
#include "cli/translation.h"
#include "text/cp936.h"

std::string ComplaintLine(std::string_view message) {
    return std::string(kProgramName) + ": " + std::string(message) + "\n";
}

void Complain(std::string_view message) { WriteLocaleText(stderr, ComplaintLine(message)); }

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
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string out(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    std::vsnprintf(out.data(), out.size() + 1, format, again);
    va_end(again);
    return out;
}
