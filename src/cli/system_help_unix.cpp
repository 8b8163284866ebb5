// --help's words for Linux and other POSIX systems: terminals, locales,
// signals (cli/system_help.h).

#include "cli/system_help.h"

#include "cli/messages.h"
#include "cli/translation.h"
#include "text/number.h"

// The whole block is one catalogue entry, so a translation replaces every line at once and must
// keep the two-column layout itself. The padding before each description is part of the translated
// text.
std::string OutputOptionsHelp() {
    return _(
        "  -o, --output FILE   write to FILE instead of standard output (\"-\" is\n"
        "                      standard output). An existing FILE is replaced only\n"
        "                      once every line is written, and stays as it was if\n"
        "                      anything fails or a signal ends the tool, except\n"
        "                      where a replacement would not give the same file\n"
        "                      (hard links, an access control list or extended\n"
        "                      attributes, an owner or group a new file cannot\n"
        "                      get, a folder you cannot write, /dev/fd/N): there\n"
        "                      it is written in place, and a failure leaves it\n"
        "                      cut short, as the message then says. A file you may\n"
        "                      not write is refused; a named pipe is waited on\n"
        "                      until a reader opens it\n"
        "  -e, --encoding E    gbk (also cp936, windows-936): code page 936 as the\n"
        "                      window exports it; or utf-8 (utf8). Without it, a file\n"
        "                      or a pipe gets code page 936, and a terminal gets the\n"
        "                      character set of the locale, so that it shows the\n"
        "                      characters\n");
}

// The message is looked up with "%s" still in it, and the number is put in after translation. So
// the catalogue entry stays the same when kLargestCount changes. The temporary string from
// std::to_string lives until the end of the full expression, so its c_str() pointer is still valid
// while Format runs.
std::string NumbersAndCharacterSetHelp() {
    return Format(_("Counts, seeds, offsets and shards are whole numbers in ASCII or full-width\n"
                    "digits; blanks around them are allowed. Counts go from 0 to %s. A\n"
                    "format of three zero counts is refused. Arguments are read, and messages\n"
                    "written, in the locale's character set (UTF-8 in the C locale).\n"
                    "\n"),
                  std::to_string(kLargestCount).c_str());
}

// The std::string around the first message lets the two const char* results of _ be joined with +.
// The two paragraphs are translated as separate catalogue entries. Example of the last status: a
// process ended by SIGTERM (15) exits with 143.
std::string ProgressAndExitHelp() {
    return std::string(_("A progress bar is shown on standard error when it is a terminal and the\n"
                         "output is not.\n"
                         "\n")) +
           _("Exit status: 0 done; 1 the output could not be written (a message names it\n"
             "and the reason), or with --verify the file is not the list; 2 bad use; 255\n"
             "out of memory; 128+N after signal N.\n");
}
