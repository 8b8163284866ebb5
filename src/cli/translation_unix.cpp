#include "cli/translation.h"

#include <libintl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr const char kTextDomain[] = "account-generator-cli";

// The catalogues: in the build folder, a "locale" folder beside the program;
// installed, the system's (LOCALEDIR, set when building).
std::string CatalogueFolder() {
    char program[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length > 0) {
        std::string beside(program, static_cast<std::size_t>(length));
        beside = beside.substr(0, beside.rfind('/') + 1) + "locale";
        struct stat folder {};
        if (stat(beside.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode)) return beside;
    }
    return ACCOUNT_GENERATOR_LOCALEDIR;
}

}  // namespace

void StartTranslations() {
    bindtextdomain(kTextDomain, CatalogueFolder().c_str());
    bind_textdomain_codeset(kTextDomain, "UTF-8");
    // The C library's own messages (strerror) in UTF-8 too.
    bind_textdomain_codeset("libc", "UTF-8");
}

const char* Translate(const char* message) { return dgettext(kTextDomain, message); }

const char* TranslatePlural(const char* one, const char* many, unsigned long long n) {
    return dngettext(kTextDomain, one, many, static_cast<unsigned long>(n));
}

std::string Reason(int error) { return strerror(error); }
