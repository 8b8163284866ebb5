// The character set of the user's console on Windows (cli/locale_text.h):
// the console's output code page, or, with no console, the system's ANSI code
// page (936 on Chinese Windows). Code page 936 is named "CP936", so that the
// lines for a console in it are made in it directly; 65001 is "UTF-8".
//
// Arguments come from the wide command line (cli/system.h), in UTF-8 already,
// and file names stay UTF-8 until the file writer opens them by their wide
// names. Messages for a console go through WriteConsoleW, so that Chinese
// shows whatever its code page.

#include "cli/locale_text.h"

#include <io.h>
#include <windows.h>

#include <cerrno>

#include "text/cp936.h"
#include "windows/wide_text.h"

namespace {

std::string g_set = "UTF-8";
UINT g_codePage = CP_UTF8;

std::string NameOfCodePage(UINT codePage) {
    if (codePage == CP_UTF8) return "UTF-8";
    return "CP" + std::to_string(codePage);
}

// The code page a character set names: "CP936", "UTF-8", or 0.
UINT CodePageOf(const std::string& characterSet) {
    if (characterSet == "UTF-8") return CP_UTF8;
    if (characterSet.rfind("CP", 0) != 0) return 0;
    try {
        return static_cast<UINT>(std::stoul(characterSet.substr(2)));
    } catch (...) {
        return 0;
    }
}

// Whether `to` is a console, and its handle.
HANDLE ConsoleOf(std::FILE* to) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(to)));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

}  // namespace

struct Utf8Converter::System {
    UINT codePage;
};

Utf8Converter::Utf8Converter(const std::string& characterSet) {
    const UINT codePage = CodePageOf(characterSet);
    CPINFO information{};
    if (codePage && GetCPInfo(codePage, &information)) system_.reset(new System{codePage});
}

Utf8Converter::~Utf8Converter() = default;

bool Utf8Converter::Valid() const { return system_ != nullptr; }

int Utf8Converter::Convert(std::string_view utf8, std::string& out, std::string* incompleteTail) {
    if (incompleteTail) incompleteTail->clear();
    // A character cut off at the end waits for the rest of its bytes.
    std::size_t whole = utf8.size();
    if (incompleteTail) {
        whole -= Utf8CutTail(utf8);
        incompleteTail->assign(utf8.substr(whole));
    }
    // Invalid UTF-8 and characters the code page lacks become "?".
    std::wstring wide;
    if (whole > 0) {
        const int size = static_cast<int>(whole);
        const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
        wide.resize(static_cast<std::size_t>(length));
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
        for (wchar_t& c : wide) {
            if (c == 0xFFFD) c = L'?';
        }
    }
    out.clear();
    if (wide.empty()) return 0;
    const int size = static_cast<int>(wide.size());
    const bool utf8Page = system_->codePage == CP_UTF8;
    BOOL lossy = FALSE;
    const char question = '?';
    const int length = WideCharToMultiByte(system_->codePage, 0, wide.data(), size, nullptr, 0,
                                           utf8Page ? nullptr : &question, utf8Page ? nullptr : &lossy);
    if (length <= 0) return EILSEQ;
    out.resize(static_cast<std::size_t>(length));
    WideCharToMultiByte(system_->codePage, 0, wide.data(), size, out.data(), length, utf8Page ? nullptr : &question,
                        utf8Page ? nullptr : &lossy);
    return 0;
}

void ReadLocaleCharacterSet() {
    g_codePage = GetConsoleOutputCP();
    if (g_codePage == 0) g_codePage = GetACP();
    g_set = NameOfCodePage(g_codePage);
}

const std::string& LocaleCharacterSet() { return g_set; }

std::optional<std::string> ArgumentToUtf8(std::string_view typed) { return std::string(typed); }

std::string FileNameFromUtf8(std::string_view utf8) { return std::string(utf8); }

std::optional<std::string> Utf8ToLocaleExactly(std::string_view utf8) {
    if (g_codePage == CP_UTF8) return std::string(utf8);
    const std::optional<std::wstring> wide = WideFromUtf8(utf8);
    if (!wide) return std::nullopt;
    if (wide->empty()) return std::string();
    // Exactly: no best-fit look-alike ("¥" as "\\"), and nothing the code
    // page lacks.
    const int size = static_cast<int>(wide->size());
    BOOL lossy = FALSE;
    const int length =
        WideCharToMultiByte(g_codePage, WC_NO_BEST_FIT_CHARS, wide->data(), size, nullptr, 0, nullptr, &lossy);
    if (length <= 0 || lossy) return std::nullopt;
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(g_codePage, WC_NO_BEST_FIT_CHARS, wide->data(), size, out.data(), length, nullptr, &lossy);
    if (lossy) return std::nullopt;
    return out;
}

void WriteLocaleText(std::FILE* to, std::string_view utf8) {
    if (const HANDLE console = ConsoleOf(to)) {
        std::fflush(to);
        const std::wstring wide = WideFromUtf8(utf8).value_or(std::wstring());
        DWORD written = 0;
        if (!wide.empty() && WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr)) {
            return;
        }
    }
    // A file or a pipe: in the set, with Windows' line ends (standard
    // streams are binary, for the lists' own CR LF).
    const std::string text = Utf8ToLocale(utf8);
    std::string lines;
    lines.reserve(text.size() + text.size() / 32);
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\n' && (at == 0 || text[at - 1] != '\r')) lines += '\r';
        lines += text[at];
    }
    std::fwrite(lines.data(), 1, lines.size(), to);
}
