// The single-line boxes: what a paste, a drop or an input method puts in.

#include <unistd.h>
#include <QAccessible>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QtTest>

#include "gui_support.h"
#include "shell/label.h"
#include "shell/line_box.h"
#include "shell/message.h"
#include "shell/pump.h"

#include "widget_support.h"

// The ways text comes into a single-line box.
enum class Entry { CtrlV, ShiftInsert, Menu, Drop, InputMethod };
// Registers Entry with Qt's meta-type system, which QTest::addColumn<Entry> and QFETCH need to
// store it in the data table and fetch it back.
Q_DECLARE_METATYPE(Entry)

class tst_LineBox : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareWindowTests(); }

    // Builds 31 rows. For each of the two boxes and each of the five entries there are three
    // texts: one broken by LF, one by U+2028 followed by CR LF, and one by NEL. One more row has
    // its break first.
    void singleLineBoxesNeverHoldALineBreak_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<Entry>("how");
        QTest::addColumn<QString>("given");
        const std::pair<Entry, const char*> entries[] = {{Entry::CtrlV, "Ctrl+V"},
                                                         {Entry::ShiftInsert, "Shift+Insert"},
                                                         {Entry::Menu, "menu"},
                                                         {Entry::Drop, "drop"},
                                                         {Entry::InputMethod, "input method"}};
        for (std::string_view box : {编辑框6.text, 编辑框5.text}) {
            for (const auto& [entry, how] : entries) {
                QTest::addRow("%s %s LF", std::string(box).c_str(), how)
                    << FromUtf8(box) << entry << QStringLiteral("ab\ncd");
                QTest::addRow("%s %s U+2028", std::string(box).c_str(), how)
                    << FromUtf8(box) << entry << QStringLiteral("ab\u2028cd\r\n");
                QTest::addRow("%s %s NEL", std::string(box).c_str(), how)
                    << FromUtf8(box) << entry << QStringLiteral("ab\u0085cd");
            }
        }
        // Here indexOf finds the break at 0, so the kept text is empty and the box must still read
        // XY afterwards.
        QTest::newRow("CR first") << FromUtf8(编辑框6.text) << Entry::CtrlV << QStringLiteral("\rab");
    }

    void singleLineBoxesNeverHoldALineBreak() {
        // As a standard single-line edit control: what comes before the first
        // line break, inserted at the caret.
        QFETCH(QString, box);
        QFETCH(Entry, how);
        QFETCH(QString, given);
        LoadedWindow w(kCounting);
        // Waits for the window to be active so that focus and the simulated keys reach the box.
        QVERIFY(QTest::qWaitForWindowActive(w.window(), kEventCeilingMs));
        auto* line = w.window()->findChild<QLineEdit*>(box);
        line->setFocus();
        // With text on both sides of the caret, the check below can tell whether the text lands at
        // position 1, between X and Y, rather than replacing or being appended.
        line->setText(QStringLiteral("XY"));
        line->setCursorPosition(1);
        // For ab U+2028 cd CR LF the first break is at index 2, so kept is ab. QString::left given
        // the -1 of a text without breaks would keep all of it.
        const QString kept = given.left(given.indexOf(QRegularExpression(QStringLiteral("[\r\n\u0085\u2028\u2029]"))));
        QGuiApplication::clipboard()->setText(given);
        switch (how) {
        case Entry::CtrlV: QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier); break;
        case Entry::ShiftInsert: QTest::keyClick(line, Qt::Key_Insert, Qt::ShiftModifier); break;
        case Entry::Menu: {
            // Queued before the menu event, this runs once events are processed again with the
            // menu open. It triggers the menu's paste entry and then closes the menu.
            QTimer::singleShot(0, [] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                QVERIFY(menu);
                QAction* paste = LineBox::PasteAction(menu);
                QVERIFY(paste);
                paste->trigger();
                menu->close();
            });
            QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(2, 2), line->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(line, &menuEvent);
            // Passes only once the queued call has closed the menu, within kEventCeilingMs.
            QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activePopupWidget(), kEventCeilingMs);
            break;
        }
        case Entry::Drop: {
            QMimeData dropped;
            dropped.setText(given);
            // Enter, move and drop are sent in the order a real drag delivers them, all at a point
            // two pixels in and halfway down.
            const QPoint at(2, line->height() / 2);
            QDragEnterEvent enter(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(line, &enter);
            QDragMoveEvent move(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(line, &move);
            QDropEvent drop(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(line, &drop);
            break;
        }
        case Entry::InputMethod: {
            // A commit string with no preedit text is inserted at the caret as if typed.
            QInputMethodEvent commit;
            commit.setCommitString(given);
            QApplication::sendEvent(line, &commit);
            break;
        }
        }
        QVERIFY2(!line->text().contains(QRegularExpression(QStringLiteral("[\r\n\u0085\u2028\u2029]"))),
                 qPrintable(line->text()));
        // A drop puts its text where it lands, not at the caret, so here only the presence of the
        // kept text is checked.
        if (how != Entry::Drop) {
            QCOMPARE(line->text(), QStringLiteral("X") + kept + QStringLiteral("Y"));
        } else {
            QVERIFY2(line->text().contains(kept), qPrintable(line->text()));
        }
    }
};

QTEST_MAIN(tst_LineBox)
#include "line_box_test.moc"
