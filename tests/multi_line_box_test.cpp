// The multi-line box that holds the account list: long text, appends, undo,
// line breaks and what code page 936 cannot hold.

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

class tst_MultiLineBox : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareWindowTests(); }
    void init() { g_generateClicks = g_exportClicks = 0; }

    void listKeepsLongLinesAndLongText() {
        LoadedWindow w(kCounting);
        const QString longLine(5000, QLatin1Char('x'));
        SetBox(编辑框1, longLine + QStringLiteral("\r\n") + longLine);
        QCOMPARE(ReadBox(编辑框1).size(), 2 * 5000 + 2);
        auto* list = w.control<QPlainTextEdit>(编辑框1);
        QCOMPARE(list->document()->blockCount(), 2);  // no wrapping into more lines
        const QString big(100000, QLatin1Char('7'));
        SetBox(编辑框5, big);
        QCOMPARE(ReadBox(编辑框5).size(), big.size());
    }

    void appendKeepsWhatTheUserSees() {
        LoadedWindow w(kCounting);
        QVERIFY(QTest::qWaitForWindowExposed(w.window()));
        auto* list = w.control<QPlainTextEdit>(编辑框1);
        QString lines;
        for (int i = 0; i < 200; ++i) lines += QStringLiteral("line %1\r\n").arg(i);
        SetBox(编辑框1, lines);
        list->verticalScrollBar()->setValue(50);
        for (int i = 0; i < 100; ++i) AppendText(编辑框1, TextFromUtf8Lossy("more\r\n"));
        QTest::qWait(FrameClock::kFrameMilliseconds * 3);
        QCOMPARE(list->verticalScrollBar()->value(), 50);
        // Every read sees every append, and typing lands after them.
        QCOMPARE(ReadBox(编辑框1).count(QStringLiteral("more")), 100);
        AppendText(编辑框1, TextFromUtf8Lossy("tail"));
        list->moveCursor(QTextCursor::End);
        QTest::keyClicks(list, "!");
        QVERIFY(ReadBox(编辑框1).endsWith(QStringLiteral("more\r\ntail!")));
    }

    void undoOnlyTakesBackWhatTheUserDid() {
        // As a standard edit control, the list forgets its undo history when
        // the program writes it: directly after a run Ctrl+Z changes nothing,
        // and afterwards it takes back only what the user typed.
        LoadedWindow w(kCounting);
        auto* list = w.control<QPlainTextEdit>(编辑框1);
        list->setFocus();
        QTest::keyClicks(list, "typed before");
        QVERIFY(WriteText(编辑框1, Text()));                                                // a run empties the list...
        for (int i = 0; i < 3; ++i) AppendText(编辑框1, TextFromUtf8Lossy("account\r\n"));  // ...and appends
        const QString afterRun = ReadBox(编辑框1);
        QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(ReadBox(编辑框1), afterRun);
        QVERIFY(!list->document()->isUndoAvailable());  // the menu's 撤消 is off too
        list->moveCursor(QTextCursor::End);
        QTest::keyClicks(list, "xyz");
        QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(ReadBox(编辑框1), afterRun);
        // Appends that come while the user types do not make theirs undoable.
        QTest::keyClicks(list, "more");
        AppendText(编辑框1, TextFromUtf8Lossy("late\r\n"));
        ReadBox(编辑框1);
        QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(ReadBox(编辑框1), afterRun + QStringLiteral("morelate\r\n"));
    }

    void everyLineBreakInTheListReadsAsCrLf_data() {
        QTest::addColumn<QString>("how");  // a key, or "paste" with the text
        QTest::addColumn<QString>("pasted");
        QTest::newRow("Enter") << "Enter" << QString();
        QTest::newRow("Shift+Enter") << "Shift+Enter" << QString();
        QTest::newRow("Ctrl+Enter") << "Ctrl+Enter" << QString();
        QTest::newRow("keypad Enter") << "KeypadEnter" << QString();
        QTest::newRow("pasted LF") << "paste" << QStringLiteral("\n");
        QTest::newRow("pasted CR") << "paste" << QStringLiteral("\r");
        QTest::newRow("pasted CR LF") << "paste" << QStringLiteral("\r\n");
        QTest::newRow("pasted U+2028") << "paste" << QStringLiteral("\u2028");
        QTest::newRow("pasted U+2029") << "paste" << QStringLiteral("\u2029");
    }

    void everyLineBreakInTheListReadsAsCrLf() {
        QFETCH(QString, how);
        QFETCH(QString, pasted);
        LoadedWindow w(kCounting);
        auto* list = w.control<QPlainTextEdit>(编辑框1);
        list->setFocus();
        QTest::keyClicks(list, "a");
        if (how == "paste") {
            QGuiApplication::clipboard()->setText(pasted);
            QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier);
        } else {
            const Qt::KeyboardModifiers modifiers = how == "Shift+Enter"   ? Qt::ShiftModifier
                                                    : how == "Ctrl+Enter"  ? Qt::ControlModifier
                                                    : how == "KeypadEnter" ? Qt::KeypadModifier
                                                                           : Qt::NoModifier;
            QTest::keyClick(list, how == "KeypadEnter" ? Qt::Key_Enter : Qt::Key_Return, modifiers);
        }
        QTest::keyClicks(list, "b");
        QCOMPARE(ReadBoxBytes(编辑框1), QByteArray("a\r\nb"));
        QCOMPARE(list->document()->blockCount(), 2);
    }

    void textThatCodePage936CannotHoldComesBackUnchanged() {
        LoadedWindow w(kCounting);
        const QString typed = QStringLiteral("mail-ä😀中");
        w.control<QLineEdit>(编辑框6)->setText(typed);
        QCOMPARE(ReadBox(编辑框6), typed);
        SetBox(编辑框2, typed);
        QCOMPARE(w.control<QLineEdit>(编辑框2)->text(), typed);
    }
};

QTEST_MAIN(tst_MultiLineBox)
#include "multi_line_box_test.moc"
