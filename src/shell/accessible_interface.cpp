#include "shell/accessible_interface.h"

#include <QList>

void UseAccessibleInterface(QObject* object, QAccessible::InterfaceFactory factory) {
    static QList<QAccessible::InterfaceFactory> installed;
    if (!installed.contains(factory)) {
        QAccessible::installFactory(factory);
        installed.append(factory);
    }
    // The interface the object has now, maybe the toolkit's: the next query
    // makes the object's own.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(object)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}
