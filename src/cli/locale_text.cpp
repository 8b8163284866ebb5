#include "cli/locale_text.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>

namespace {

std::string g_set = "UTF-8";
bool g_utf8 = true;

bool IsUtf8Name(std::string_view name) {
    std::string lower;
    for (char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == "utf-8" || lower == "utf8";
}

// `text` converted with iconv from one set to another; `lossy` puts "?" for
// what cannot be converted, otherwise that gives nothing.
std::optional<std::string> Convert(std::string_view text, const char* to, const char* from, bool lossy) {
    const iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t left = text.size();
    char* at = out.data();
    std::size_t room = out.size();
    bool whole = true;
    while (left > 0) {
        if (iconv(converter, &in, &left, &at, &room) != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG || !lossy) {
            whole = false;
            break;
        }
        // Step over one character that has no place in the set.
        std::size_t length = 1;
        if (std::string_view(from) == "UTF-8") {
            while (length < left && (static_cast<unsigned char>(in[length]) & 0xC0) == 0x80) ++length;
        }
        in += length;
        left -= length;
        *at++ = '?';
        --room;
    }
    if (whole && iconv(converter, nullptr, nullptr, &at, &room) == static_cast<std::size_t>(-1)) whole = false;
    iconv_close(converter);
    if (!whole) return std::nullopt;
    out.resize(out.size() - room);
    return out;
}

}  // namespace

void ReadLocaleCharacterSet() {
    const char* set = nl_langinfo(CODESET);
    const std::string name = set && *set ? set : "UTF-8";
    // The C and POSIX locales name plain ASCII.
    g_utf8 = IsUtf8Name(name) || name == "ANSI_X3.4-1968" || name == "ASCII";
    g_set = g_utf8 ? "UTF-8" : name;
}

const std::string& LocaleCharacterSet() { return g_set; }
bool LocaleIsUtf8() { return g_utf8; }

std::optional<std::string> ArgumentToUtf8(std::string_view typed) {
    if (g_utf8) return std::string(typed);
    return Convert(typed, "UTF-8", g_set.c_str(), false);
}

std::string FileNameFromUtf8(std::string_view utf8) {
    if (g_utf8) return std::string(utf8);
    return Convert(utf8, g_set.c_str(), "UTF-8", false).value_or(std::string(utf8));
}

std::string Utf8ToLocale(std::string_view utf8) {
    if (g_utf8) return std::string(utf8);
    return Convert(utf8, g_set.c_str(), "UTF-8", true).value_or(std::string(utf8));
}

void WriteText(std::FILE* to, std::string_view utf8) {
    const std::string text = Utf8ToLocale(utf8);
    std::fwrite(text.data(), 1, text.size(), to);
}
