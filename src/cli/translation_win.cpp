// The tool's words in the user's language on Windows (cli/translation.h),
// without gettext: the same compiled catalogue, read by the program itself
// from "locale\zh_CN\LC_MESSAGES\account-generator-cli.mo" beside it.
//
// The language is what LANGUAGE, LC_ALL, LC_MESSAGES or LANG ask for, the
// first that is set, as gettext has it; otherwise the user's Windows display
// language. Chinese in any of its forms gets the Chinese catalogue; the C and
// POSIX locales, English and every other language keep the English words.
//
// The reasons for failures are Windows' own (a file another program holds is
// "being used by another process"), in the same words as the system gives.

#include "cli/translation.h"

#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "export/write_failure.h"
#include "windows/wide_text.h"

namespace {

// A catalogue in GNU's .mo format: a table of the original strings, sorted,
// and one of their translations.
class Catalogue {
public:
    bool Load(const std::wstring& path) {
        const HANDLE file =
            CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        LARGE_INTEGER size{};
        bool read = GetFileSizeEx(file, &size) && size.QuadPart >= 28 && size.QuadPart < (1 << 26);
        if (read) {
            bytes_.resize(static_cast<std::size_t>(size.QuadPart));
            DWORD got = 0;
            read =
                ReadFile(file, bytes_.data(), static_cast<DWORD>(bytes_.size()), &got, nullptr) && got == bytes_.size();
        }
        CloseHandle(file);
        if (!read || Word(0) != 0x950412DEu) {
            bytes_.clear();
            return false;
        }
        count_ = Word(8);
        originals_ = Word(12);
        translations_ = Word(16);
        return true;
    }

    // The translation of `message` (the original's first form), or null.
    const char* Find(const char* message) const {
        std::uint32_t low = 0, high = count_;
        while (low < high) {
            const std::uint32_t middle = low + (high - low) / 2;
            const char* original = String(originals_, middle);
            if (!original) return nullptr;
            const int order = std::strcmp(message, original);
            if (order == 0) return String(translations_, middle);
            if (order < 0) {
                high = middle;
            } else {
                low = middle + 1;
            }
        }
        return nullptr;
    }

private:
    std::uint32_t Word(std::size_t at) const {
        if (at + 4 > bytes_.size()) return 0;
        std::uint32_t word = 0;
        std::memcpy(&word, bytes_.data() + at, 4);
        return word;
    }

    // The string of entry `index` in the table at `table`, checked to lie in
    // the file and to end there.
    const char* String(std::uint32_t table, std::uint32_t index) const {
        const std::size_t entry = static_cast<std::size_t>(table) + static_cast<std::size_t>(index) * 8;
        const std::size_t length = Word(entry), offset = Word(entry + 4);
        if (offset + length >= bytes_.size() || bytes_[offset + length] != '\0') return nullptr;
        return bytes_.data() + offset;
    }

    std::vector<char> bytes_;
    std::uint32_t count_ = 0, originals_ = 0, translations_ = 0;
};

Catalogue g_catalogue;

constexpr const char kTextDomain[] = "account-generator-cli";

// The language asked for: a locale name ("zh_CN.UTF-8", "C"), or the display
// language's, "zh" or nothing.
std::string LanguageAskedFor() {
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE ? "zh" : "";
}

std::wstring ProgramFolder() {
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

}  // namespace

void StartTranslations() {
    // LANGUAGE may list several; the first decides here.
    if (LanguageAskedFor().rfind("zh", 0) != 0) return;
    g_catalogue.Load(ProgramFolder() + L"locale\\zh_CN\\LC_MESSAGES\\" +
                     WideFromUtf8(kTextDomain).value_or(std::wstring()) + L".mo");
}

const char* Translate(const char* message) {
    const char* translation = g_catalogue.Find(message);
    return translation && *translation ? translation : message;
}

const char* TranslatePlural(const char* one, const char* many, unsigned long long n) {
    // The catalogues at hand have one form (Chinese); the English has two.
    const char* translation = g_catalogue.Find(one);
    if (translation && *translation) return translation;
    return n == 1 ? one : many;
}

std::string Reason(int error) {
    const FailureWords* words = WordsForFailure(error);
    return words && words->tool ? Translate(words->tool) : std::strerror(error);
}
