// --help's words for Windows: consoles, code pages, Ctrl+C and Ctrl+Break
// (cli/system_help.h).

#include "cli/system_help.h"

#include "cli/messages.h"
#include "cli/translation.h"
#include "text/number.h"

// This is the Windows wording of the same catalogue entry as the POSIX one, so it has a different
// message id and a separate translation. Columns and line breaks are kept by whoever translates
// it.
std::string OutputOptionsHelp() {
    return _(
        "  -o, --output FILE   write to FILE instead of standard output (\"-\" is\n"
        "                      standard output). An existing FILE is replaced only\n"
        "                      once every line is written, and stays as it was if\n"
        "                      anything fails or Ctrl+C or Ctrl+Break ends the\n"
        "                      tool, except where a replacement would not give the\n"
        "                      same file (hard links, a folder you cannot write, a\n"
        "                      file another program holds open but lets be\n"
        "                      written): there it is written in place, and a\n"
        "                      failure leaves it cut short, as the message then\n"
        "                      says. A read-only file is refused; a device such as\n"
        "                      NUL is written as it is\n"
        "  -e, --encoding E    gbk (also cp936, windows-936): code page 936 as the\n"
        "                      window exports it; or utf-8 (utf8). Without it, a file\n"
        "                      or a pipe gets code page 936, and a console gets its\n"
        "                      own code page, so that it shows the characters\n");
}

// The count limit is formatted in after translation, so the translated text carries "%s" and does
// not need retranslating when kLargestCount changes. The temporary from std::to_string stays alive
// for the whole Format call. This text speaks of the console's code page and CR LF line ends,
// where the POSIX text speaks of the locale.
std::string NumbersAndCharacterSetHelp() {
    return Format(_("Counts, seeds, offsets and shards are whole numbers in ASCII or full-width\n"
                    "digits; blanks around them are allowed. Counts go from 0 to %s. A\n"
                    "format of three zero counts is refused. Arguments are read as Windows\n"
                    "passes them, in Unicode. Messages reach a console in Unicode, and a file or\n"
                    "a pipe in the console's code page (without a console, the system's ANSI\n"
                    "code page: 936 on Chinese Windows), their lines ended by CR LF.\n"
                    "\n"),
                  std::to_string(kLargestCount).c_str());
}

// The two paragraphs are separate catalogue entries, joined through std::string because adding two
// const char* results directly would not compile. The statuses listed equal 128 plus SIGINT (2),
// SIGQUIT (3), SIGHUP (1) and SIGTERM (15). Example: Ctrl+Break gives 128 + 3 = 131.
std::string ProgressAndExitHelp() {
    return std::string(_("A progress bar is shown on standard error when it is a console and the\n"
                         "output is not.\n"
                         "\n")) +
           _("Exit status (ERRORLEVEL): 0 done; 1 the output could not be written (a\n"
             "message names it and the reason), or with --verify the file is not the\n"
             "list; 2 bad use; 255 out of memory; 130 after Ctrl+C, 131 after\n"
             "Ctrl+Break, 129 when the console window is closed, 143 at logoff or\n"
             "shutdown.\n");
}
