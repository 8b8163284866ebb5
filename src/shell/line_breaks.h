#pragma once
// What the boxes keep of a text with line breaks in it, however the text
// arrived; which characters break a line is text/characters.h's rule.

#include <QString>
#include <QStringView>

#include "text/characters.h"

inline bool BreaksLine(QChar c) { return IsLineBreak(c.unicode()); }

// What a single-line box keeps of a pasted text: everything before its first
// line break.
inline QString UpToFirstLineBreak(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (BreaksLine(text[i])) return text.left(i);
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
        if (!BreaksLine(c)) {
            out += c;
            continue;
        }
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        out += u'\n';
    }
    return out;
}
