/*
 * Converts between code page 936 Text and the toolkit's UTF-16 strings.
 */
#include "shell/qt_text.h"

#include "text/cp936.h"

QString ToQString(const Text& text) {
    // One unit per byte is enough, since no character decodes to more units than it has bytes; the
    // string is truncated to what was written.
    QString out(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    const std::size_t units = DecodeCp936(text.view(), reinterpret_cast<char16_t*>(out.data()));
    out.truncate(static_cast<qsizetype>(units));
    return out;
}

Text ToText(QStringView text) {
    return EncodeCp936(std::u16string_view(text.utf16(), static_cast<std::size_t>(text.size())));
}

QString FromUtf8(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }
