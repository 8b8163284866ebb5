#pragma once
// The characters that break a line, however the text arrived: LF, CR (alone
// or before LF), and Unicode's line and paragraph separators.

#include <QString>
#include <QStringView>

inline bool IsLineBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// What a single-line box keeps of a pasted text: everything before its first
// line break.
inline QString UpToFirstLineBreak(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (IsLineBreak(text[i])) return text.left(i);
    }
    return text;
}

// What the multi-line box inserts: every line break made one paragraph break
// (CR LF counts as one), so that each reads back as CR LF.
inline QString WithPlainLineBreaks(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!IsLineBreak(c)) {
            out += c;
            continue;
        }
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        out += u'\n';
    }
    return out;
}
