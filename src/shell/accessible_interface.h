#pragma once
// How the window's own widget classes give screen readers interfaces of
// their own (the labels', the single-line boxes').

#include <QAccessible>

class QObject;

// Makes `object` answer with what `factory` makes for it, from the end of its
// construction on: an interface that the toolkit made for it earlier, while
// it was not yet of its own class, gives way.
void UseAccessibleInterface(QObject* object, QAccessible::InterfaceFactory factory);
