#pragma once
// The tool's words in the user's language, through gettext: the catalogue of
// the text domain "account-generator-cli" (po/), found beside the program in
// the build folder, or where it is installed. LANGUAGE, LC_ALL, LC_MESSAGES
// and LANG choose as gettext has them choose; the C and POSIX locales keep
// the English words as they stand in the code. The words come back in UTF-8,
// the character set the tool composes its messages in (locale_text.h writes
// them in the terminal's own); so do the system's reasons for failures.
//
// _("...") marks a message and gives its translation; N_("...") marks one
// that is translated later, where it is used; P_(one, many, n) picks the
// form for a number.

#include <string>

void StartTranslations();  // after setlocale

const char* Translate(const char* message);
const char* TranslatePlural(const char* one, const char* many, unsigned long long n);

#define _(message) Translate(message)
#define N_(message) message
#define P_(one, many, n) TranslatePlural(one, many, n)

// The system's reason for errno `error`, in the user's language.
std::string Reason(int error);
