/*
 * Keeps each label tie as a guarded pointer in a dynamic property on the labelled control.
 * TieLabel writes it, and AddLabelTies reads it both ways: forward on the widget for its own
 * label, and backward by scanning the widget's siblings for those whose property points at it.
 */
#include "shell/label_relations.h"

#include <QPointer>
#include <QWidget>

namespace {

// The tie lives on the labelled control, as long as both do.
constexpr char kLabelledBy[] = "accountGeneratorLabelledBy";

// A control that was never tied, or whose label has since been destroyed, gives null, because the
// QPointer clears itself when its object dies.
QWidget* LabelOf(const QWidget* control) {
    return qobject_cast<QWidget*>(control->property(kLabelledBy).value<QPointer<QObject>>().data());
}

void Add(AccessibleRelations& relations, QWidget* other, QAccessible::Relation relation) {
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(other)) {
        relations.append({accessible, relation});
    }
}

}  // namespace

void TieLabel(QWidget* control, QWidget* label) {
    control->setProperty(kLabelledBy, QVariant::fromValue(QPointer<QObject>(label)));
}

void AddLabelTies(const QWidget* widget, QAccessible::Relation match, AccessibleRelations& relations) {
    if (match & QAccessible::Label) {
        if (QWidget* label = LabelOf(widget)) Add(relations, label, QAccessible::Label);
    }
    if ((match & QAccessible::Labelled) && widget->parentWidget()) {
        // Only the parent's direct children are scanned, so a label is found only where it shares
        // the control's parent.
        for (QWidget* sibling : widget->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (LabelOf(sibling) == widget) Add(relations, sibling, QAccessible::Labelled);
        }
    }
}
