// The program's own table of code page 936 against Windows' (as wine has
// it): the same character for every code Windows maps, so that a list saved
// here reads back the same in any Windows program.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "text/cp936.h"

TEST(WindowsCodePage936, TheCompiledTableAgreesWithWindows) {
    int compared = 0;
    for (unsigned code = 0x80; code <= 0xFEFE; ++code) {
        const bool single = code <= 0xFF;
        if (!single && ((code >> 8) < 0x81 || (code & 0xFF) < 0x40 || (code & 0xFF) == 0x7F || (code & 0xFF) == 0xFF)) {
            continue;
        }
        const char bytes[2] = {static_cast<char>(single ? code : code >> 8), static_cast<char>(code & 0xFF)};
        const int length = single ? 1 : 2;
        if (single && code >= 0x81 && code <= 0xFE) continue;  // a lead byte alone is no character
        wchar_t theirs[4] = {};
        const int got = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes, length, theirs, 4);
        if (got != 1) continue;  // a code Windows does not map
        ++compared;
        const std::u16string ours = DecodeCp936(std::string_view(bytes, static_cast<std::size_t>(length)));
        EXPECT_EQ(ours, std::u16string(1, static_cast<char16_t>(theirs[0]))) << std::hex << code;
    }
    EXPECT_GT(compared, 21000);
}
