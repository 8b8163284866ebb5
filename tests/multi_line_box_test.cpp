// The multi-line box that holds the account list: long text, appends, undo,
// line breaks and what code page 936 cannot hold.

#include <malloc.h>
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
#include "shell/multi_line_box.h"
#include "shell/pump.h"

#include "widget_support.h"

// The ways a line is broken in the list.
enum class Break { Enter, ShiftEnter, CtrlEnter, KeypadEnter, Paste };
Q_DECLARE_METATYPE(Break)

class tst_MultiLineBox : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareWindowTests(); }

    void theDocumentKeepsNoMoreForABlockThanTheBoxAssumes() {
        // Before the document grows, the box makes sure that the growth can
        // be had, counting kBytesPerBlock for each line in the document's
        // tables, which grow by doubling. Should a later Qt keep more, this
        // fails, and the number must be measured anew. Measured here: what
        // the heap holds more once 2^17 short lines are in the document, less
        // their text, for each place in the tables (the power of two at or
        // above the number of blocks).
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the address sanitizer keeps a heap of its own, which glibc's figures do not count");
#endif
        LoadedWindow w(kCounting);
        auto* box = w.control<MultiLineBox>(编辑框1);
        box->document()->setUndoRedoEnabled(false);
        constexpr int kLines = 1 << 17;
        const QString lines = QStringLiteral("x\n").repeated(kLines);
        malloc_trim(0);
        const std::size_t before = mallinfo2().uordblks + mallinfo2().hblkhd;
        QVERIFY(box->Append(lines));
        box->Flush();
        const std::size_t after = mallinfo2().uordblks + mallinfo2().hblkhd;
        QCOMPARE(box->document()->blockCount(), kLines + 1);
        const std::size_t text =
            std::size_t(2) * lines.size() * sizeof(QChar);  // the text, and the copy of it appended
        std::size_t places = 1;
        while (places < static_cast<std::size_t>(box->document()->blockCount())) places *= 2;
        const double perBlock = (static_cast<double>(after) - static_cast<double>(before) - text) / places;
        qInfo("the document keeps %.1f bytes a place in its tables of blocks", perBlock);
        // A few kilobytes of the window's own come along: a byte a block.
        QVERIFY2(perBlock <= MultiLineBox::kBytesPerBlock + 1,
                 qPrintable(QStringLiteral("%1 bytes a block: measure kBytesPerBlock anew").arg(perBlock)));
    }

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
        QVERIFY(QTest::qWaitForWindowExposed(w.window(), kEventCeilingMs));
        auto* list = w.control<QPlainTextEdit>(编辑框1);
        QString lines;
        for (int i = 0; i < 200; ++i) lines += QStringLiteral("line %1\r\n").arg(i);
        SetBox(编辑框1, lines);
        list->verticalScrollBar()->setValue(50);
        for (int i = 0; i < 100; ++i) AppendText(编辑框1, TextFromUtf8Lossy("more\r\n"));
        // Once a frame has put them into the document (200 lines, 100 more
        // and the empty line after the last break), the view is where it was.
        QTRY_COMPARE_WITH_TIMEOUT(list->document()->blockCount(), 301, kEventCeilingMs);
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
        QTest::addColumn<Break>("how");  // a key, or a paste of the text
        QTest::addColumn<QString>("pasted");
        const auto row = [](const char* name, Break how, const QString& pasted = QString()) {
            QTest::newRow(name) << how << pasted;
        };
        row("Enter", Break::Enter);
        row("Shift+Enter", Break::ShiftEnter);
        row("Ctrl+Enter", Break::CtrlEnter);
        row("keypad Enter", Break::KeypadEnter);
        row("pasted LF", Break::Paste, QStringLiteral("\n"));
        row("pasted CR", Break::Paste, QStringLiteral("\r"));
        row("pasted CR LF", Break::Paste, QStringLiteral("\r\n"));
        row("pasted U+2028", Break::Paste, QStringLiteral("\u2028"));
        row("pasted U+2029", Break::Paste, QStringLiteral("\u2029"));
        row("pasted NEL (U+0085)", Break::Paste, QStringLiteral("\u0085"));
    }

    void everyLineBreakInTheListReadsAsCrLf() {
        QFETCH(Break, how);
        QFETCH(QString, pasted);
        LoadedWindow w(kCounting);
        auto* list = w.control<QPlainTextEdit>(编辑框1);
        list->setFocus();
        QTest::keyClicks(list, "a");
        switch (how) {
        case Break::Enter: QTest::keyClick(list, Qt::Key_Return); break;
        case Break::ShiftEnter: QTest::keyClick(list, Qt::Key_Return, Qt::ShiftModifier); break;
        case Break::CtrlEnter: QTest::keyClick(list, Qt::Key_Return, Qt::ControlModifier); break;
        case Break::KeypadEnter: QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier); break;
        case Break::Paste:
            QGuiApplication::clipboard()->setText(pasted);
            QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier);
            break;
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
