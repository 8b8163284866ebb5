// Feeds arbitrary bytes to the conversions that read what users type.

#include <unicode/ustring.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "text/cp936.h"
#include "text/number.h"
#include "text/text.h"

namespace {

// ICU's own judgement of well-formed UTF-8, as an independent oracle.
bool IcuTakesUtf8(std::string_view bytes) {
    UErrorCode error = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, bytes.data(), static_cast<int32_t>(bytes.size()), &error);
    return error == U_BUFFER_OVERFLOW_ERROR || error == U_STRING_NOT_TERMINATED_WARNING || U_SUCCESS(error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t half = size / 2;
    const Text a = Text::FromBytes(bytes.substr(0, half));
    const Text b = Text::FromBytes(bytes.substr(half));

    // TextToInt must agree with folding first and then parsing the ASCII.
    const std::int32_t value = TextToInt(a);
    if (TextToInt(FoldFullWidth(a)) != value) std::abort();

    const int ab = CompareText(a, b);
    if (ab != -CompareText(b, a) || ab < -1 || ab > 1) std::abort();
    if ((ab == 0) != (a == b)) std::abort();
    if (CompareText(a, a) != 0) std::abort();

    // Decoding never loses a character that encoding gives back.
    const std::u16string unicode = DecodeCp936(a.view());
    const Text again = EncodeCp936(unicode);
    if (DecodeCp936(again.view()) != unicode) std::abort();
    (void)FindUnsavable(a.view());

    // UTF-8 is taken exactly when it is well-formed, and what is taken comes
    // back byte for byte.
    const std::optional<Text> fromUtf8 = TextFromUtf8Strict(bytes);
    if (fromUtf8.has_value() != IcuTakesUtf8(bytes)) std::abort();
    if (fromUtf8 && Cp936ToUtf8(fromUtf8->view()) != bytes) std::abort();
    if (fromUtf8 && fromUtf8->view().find('\0') != std::string_view::npos) std::abort();

    // A character of the table encodes back to the bytes it came from.
    if (size >= 2) {
        const std::u16string one = DecodeCp936(bytes.substr(0, 2));
        if (one.size() == 1 && one[0] != 0xFFFD && static_cast<unsigned char>(bytes[0]) >= 0x81) {
            if (EncodeCp936(one).view() != bytes.substr(0, 2)) std::abort();
        }
    }
    return 0;
}
