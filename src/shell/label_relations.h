#pragma once
// Which control labels which, for screen readers (the form's "labelled by"
// column): tied when the window is built, and told by the accessible
// interfaces of the window's own controls. A box says what labels it, so
// that a screen reader reads "账号格式：" before "汉字数量"; a label says
// what it labels.

#include <QAccessible>
#include <QList>
#include <QPair>

class QWidget;

using AccessibleRelations = QList<QPair<QAccessibleInterface*, QAccessible::Relation>>;

// `label` labels `control`; both are children of the same window.
void TieLabel(QWidget* control, QWidget* label);

// Adds to `relations` the ties of `widget` that `match` asks for: the
// controls that label it (QAccessible::Label) and those it labels
// (QAccessible::Labelled).
void AddLabelTies(const QWidget* widget, QAccessible::Relation match, AccessibleRelations& relations);
