// What windows show, as a user reads them, and a button pressed as a user
// presses it, through what Windows tells of its windows (no keyboard or
// mouse involved, so nothing depends on which window has the focus).
//   window_texts TITLE          for each visible top-level window whose
//                               title starts with TITLE (a program's window
//                               and a message box it shows, say; an
//                               installer adds its page's name): its title, then
//                               the text of each visible child window, one a
//                               line in UTF-8
//   window_texts TITLE BUTTON   presses the first visible button of such a
//                               window whose text, without its "&", starts
//                               with BUTTON
// Status 1 when there is no such window, or no such button.

#include <windows.h>

#include <string>

namespace {

void Print(const std::wstring& text) {
    if (text.empty()) return;
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
    utf8 += '\n';
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

std::wstring TextOf(HWND window) {
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT got =
        SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(got));
    return text;
}

struct Search {
    std::wstring title;
    std::wstring button;  // empty: print
    int found = 0;
    bool pressed = false;
};

BOOL CALLBACK Visit(HWND child, LPARAM context) {
    auto* search = reinterpret_cast<Search*>(context);
    if (!IsWindowVisible(child)) return TRUE;
    std::wstring text = TextOf(child);
    if (search->button.empty()) {
        Print(text);
        return TRUE;
    }
    wchar_t kind[32] = {};
    GetClassNameW(child, kind, 32);
    std::wstring plain;
    for (wchar_t c : text) {
        if (c != L'&') plain += c;
    }
    if (search->pressed || lstrcmpiW(kind, L"Button") != 0 || plain.rfind(search->button, 0) != 0) return TRUE;
    PostMessageW(child, BM_CLICK, 0, 0);
    search->pressed = true;
    return FALSE;
}

BOOL CALLBACK VisitTopLevel(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<Search*>(context);
    const std::wstring title = TextOf(window);
    if (!IsWindowVisible(window) || title.rfind(search->title, 0) != 0) return TRUE;
    ++search->found;
    if (search->button.empty()) Print(title);
    EnumChildWindows(window, Visit, context);
    return !search->pressed;
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (count != 2 && count != 3) return 2;
    Search search;
    search.title = arguments[1];
    if (count == 3) search.button = arguments[2];
    EnumWindows(VisitTopLevel, reinterpret_cast<LPARAM>(&search));
    if (count == 3) return search.pressed ? 0 : 1;
    return search.found ? 0 : 1;
}
