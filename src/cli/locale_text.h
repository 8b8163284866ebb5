#pragma once
// The character set that the user's terminal and shell speak, for what the
// tool reads from its command line and writes as messages.
//
// The locale's set (nl_langinfo(CODESET)) is used both ways: arguments typed
// in a zh_CN.GBK or GB18030 terminal are read as such, and messages are
// written so that it shows them. The C and POSIX locales count as UTF-8, as
// in Python's UTF-8 mode: their ASCII cannot show a Chinese character at all.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Reads the locale's character set; after setlocale.
void ReadLocaleCharacterSet();
// The set's name, as nl_langinfo gives it; "UTF-8" for the C and POSIX locales.
const std::string& LocaleCharacterSet();

// An argument in UTF-8, or nothing when it is not text of the locale's set.
std::optional<std::string> ArgumentToUtf8(std::string_view typed);
// A file name back in the locale's own bytes, as the system stores it; the
// bytes of ArgumentToUtf8's input for its output.
std::string FileNameFromUtf8(std::string_view utf8);
// Text for the terminal, a message: each character the set cannot hold is
// shown by its code ("<U+00A5>"), never by a look-alike or "?", so that what
// the message quotes is what the file holds.
std::string Utf8ToLocale(std::string_view utf8);
// The text in the set exactly; nothing when the set lacks any of it.
std::optional<std::string> Utf8ToLocaleExactly(std::string_view utf8);

// Converts UTF-8 into one character set, for a terminal's reader: what the
// set cannot show becomes "?".
class Utf8Converter {
public:
    explicit Utf8Converter(const std::string& characterSet);
    ~Utf8Converter();
    Utf8Converter(const Utf8Converter&) = delete;
    Utf8Converter& operator=(const Utf8Converter&) = delete;

    // Whether the system knows the set.
    bool Valid() const;
    // `utf8` into `out`. With `incompleteTail`, a character cut off at the
    // end of `utf8` is kept there, for the text that goes on, instead of
    // being shown as "?". 0, or the errno of another failure.
    int Convert(std::string_view utf8, std::string& out, std::string* incompleteTail = nullptr);

private:
    struct System;
    std::unique_ptr<System> system_;
};

// Writes UTF-8 text to `to` in the locale's set; on Windows, a console
// gets it in Unicode, and a file or a pipe with CR LF line ends.
void WriteLocaleText(std::FILE* to, std::string_view utf8);
