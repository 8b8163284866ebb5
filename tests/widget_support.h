#pragma once
// What the tests of the window's own widgets share: handlers that count
// clicks, the Tab ring, rows per control, focus, and pictures compared by eye.

#include <QtTest>

#include "gui_support.h"

inline int g_generateClicks = 0;
inline int g_exportClicks = 0;
inline void CountGenerate() { ++g_generateClicks; }
inline void CountExport() { ++g_exportClicks; }

inline const std::vector<HandlerBinding> kCounting{{"GenerateAccounts", &CountGenerate},
                                                   {"ExportAccounts", &CountExport}};

inline const std::string_view kTabRing[] = {编辑框1.text, 编辑框3.text, 编辑框4.text, 编辑框5.text, 编辑框2.text,
                                            选择框1.text, 编辑框6.text, 按钮1.text,   按钮2.text};

inline QString FocusName() {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QString();
}

// Counts the events of one type that reach an object.
class EventCounter : public QObject {
public:
    explicit EventCounter(QEvent::Type type) : type_(type) {}
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_) ++count;
        return false;
    }

private:
    QEvent::Type type_;
};

constexpr QEvent::Type kProbe = static_cast<QEvent::Type>(QEvent::User + 1);

class Probe : public QObject {
public:
    int received = 0;
    bool event(QEvent* event) override {
        if (event->type() == kProbe) {
            ++received;
            return true;
        }
        return QObject::event(event);
    }
};

// A row for each control, named after it, in a column "control".
inline void ControlRows(std::initializer_list<std::string_view> names) {
    QTest::addColumn<QString>("control");
    for (std::string_view name : names) QTest::newRow(std::string(name).c_str()) << FromUtf8(name);
}

// The control of that name with the focus, its window active.
inline QWidget* FocusOn(const LoadedWindow& w, const QString& control) {
    if (!QTest::qWaitForWindowActive(w.window(), kEventCeilingMs)) return nullptr;
    QWidget* target = w.window()->findChild<QWidget*>(control);
    if (target) target->setFocus();
    return target;
}

// Two pictures that an eye cannot tell apart: no channel of any pixel more
// than a few steps off (the toolkit antialiases selected text a shade apart).
inline bool LookAlike(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) > 8 || qAbs(qGreen(p) - qGreen(q)) > 8 || qAbs(qBlue(p) - qBlue(q)) > 8) {
                return false;
            }
        }
    }
    return true;
}
