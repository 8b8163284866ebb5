#include "cli/messages.h"

#include <cstdio>
#include <string>

#include "cli/locale_text.h"
#include "cli/options.h"
#include "cli/translation.h"

void Complain(std::string_view message) {
    WriteText(stderr, std::string(kProgramName) + ": " + std::string(message) + "\n");
}

int Fail(std::string_view message, int status) {
    Complain(message);
    return status;
}

void TryHelp() { WriteText(stderr, Format(_("Try '%s --help' for more information.\n"), kProgramName)); }
