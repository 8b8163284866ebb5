// The terminal's character set on Linux and other POSIX systems: the
// locale's, through nl_langinfo and iconv.

#include "cli/locale_text.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>

#include "cli/engine/encoding.h"
#include "text/cp936.h"

namespace {

// The set that arguments, file names and messages are converted from and to; it is "UTF-8" until
// ReadLocaleCharacterSet runs, and while g_utf8 holds, every conversion passes the text through
// unchanged.
std::string g_set = "UTF-8";
bool g_utf8 = true;

// `text` converted with iconv from one set to another, exactly; nothing when
// any of it cannot be.
std::optional<std::string> Convert(std::string_view text, const char* to, const char* from) {
    const iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // Four output bytes for each input byte, plus a margin; where the output needs more, iconv
    // fails and the whole conversion gives nothing, so output is never cut short.
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t left = text.size();
    char* at = out.data();
    std::size_t room = out.size();
    // The second call, with no input, writes out any pending shift state; a failure of either
    // call, such as a character the set lacks, gives nothing.
    const bool whole = iconv(converter, &in, &left, &at, &room) != static_cast<std::size_t>(-1) &&
                       iconv(converter, nullptr, nullptr, &at, &room) != static_cast<std::size_t>(-1);
    iconv_close(converter);
    if (!whole) return std::nullopt;
    // `room` is what iconv left unused, so this keeps just the bytes written.
    out.resize(out.size() - room);
    return out;
}

}  // namespace

struct Utf8Converter::System {
    iconv_t converter;
};

Utf8Converter::Utf8Converter(const std::string& characterSet) {
    // The //TRANSLIT form is tried first and the plain set after it; where neither opens, system_
    // stays null and Valid is false.
    iconv_t converter = iconv_open((characterSet + "//TRANSLIT").c_str(), "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) converter = iconv_open(characterSet.c_str(), "UTF-8");
    if (converter != reinterpret_cast<iconv_t>(-1)) system_.reset(new System{converter});
}

Utf8Converter::~Utf8Converter() {
    if (system_) iconv_close(system_->converter);
}

bool Utf8Converter::Valid() const { return system_ != nullptr; }

int Utf8Converter::Convert(std::string_view utf8, std::string& out, std::string* incompleteTail) {
    if (incompleteTail) incompleteTail->clear();
    // Callers check Valid first: system_ is used here without a check.
    const iconv_t converter = system_->converter;
    out.resize(utf8.size() * 4 + 16);
    char* in = const_cast<char*>(utf8.data());
    std::size_t left = utf8.size();
    char* at = out.data();
    std::size_t room = out.size();
    while (left > 0) {
        if (iconv(converter, &in, &left, &at, &room) != static_cast<std::size_t>(-1)) break;
        // EILSEQ is a character the set lacks, EINVAL one cut off at the end; any other failure,
        // such as E2BIG when `out` is full, is returned as its errno.
        if (errno != EILSEQ && errno != EINVAL) return errno;
        if (errno == EINVAL && incompleteTail) {
            incompleteTail->assign(in, left);  // its other bytes come later
            break;
        }
        // Step over the character that has no place in the set.
        const std::size_t length = 1 + Utf8ContinuationBytes(std::string_view(in + 1, left - 1));
        in += length;
        left -= length;
        *at++ = '?';
        --room;
    }
    out.resize(out.size() - room);
    return 0;
}

void ReadLocaleCharacterSet() {
    const char* set = nl_langinfo(CODESET);
    // A null or empty name counts as UTF-8.
    const std::string name = set && *set ? set : "UTF-8";
    // The C and POSIX locales name plain ASCII.
    g_utf8 = ParseEncoding(name) == Encoding::Utf8 || name == "ANSI_X3.4-1968" || name == "ASCII";
    g_set = g_utf8 ? "UTF-8" : name;
}

const std::string& LocaleCharacterSet() { return g_set; }

std::optional<std::string> ArgumentToUtf8(std::string_view typed) {
    if (g_utf8) return std::string(typed);
    return Convert(typed, "UTF-8", g_set.c_str());
}

std::string FileNameFromUtf8(std::string_view utf8) {
    if (g_utf8) return std::string(utf8);
    // A name the set cannot hold keeps its UTF-8 bytes.
    return Convert(utf8, g_set.c_str(), "UTF-8").value_or(std::string(utf8));
}

std::optional<std::string> Utf8ToLocaleExactly(std::string_view utf8) {
    if (g_utf8) return std::string(utf8);
    return Convert(utf8, g_set.c_str(), "UTF-8");
}

void WriteLocaleText(std::FILE* to, std::string_view utf8) {
    const std::string text = Utf8ToLocale(utf8);
    std::fwrite(text.data(), 1, text.size(), to);
}
