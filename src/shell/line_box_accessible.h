#pragma once
// What a screen reader sees of a single-line box (line_box.h): an editable
// text with its name, its value, its text and caret, which it can edit as a
// user types, and what labels it (label_relations.h). The toolkit's own line
// edit interface tells no labels but those of its own label class, so the
// box has this one, which keeps the toolkit's behaviour otherwise.

#include <QAccessible>

// The interface of a LineBox, for UseAccessibleInterface; null for any other
// object.
QAccessibleInterface* LineBoxAccessibleFactory(const QString& className, QObject* object);
