// The main window and the shell's shared operations: the form, focus and
// keys, message boxes, the pump, the dispatch lock, screen readers.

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
#include "shell/dispatch.h"
#include "shell/label.h"
#include "shell/line_box.h"
#include "shell/message.h"
#include "shell/pump.h"

#include "cli/options.h"
#include "shell/form.h"
#include "text/number.h"
#include "widget_support.h"

// Each slot loads its own window through LoadedWindow, with the counting handlers, and destroys it
// when the slot ends.
class tst_Window : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareWindowTests(); }
    // The click counters are globals that outlive each slot, so they are reset before every slot.
    void init() { g_generateClicks = g_exportClicks = 0; }

    // The initial values are parsed from the form with the same TextFromUtf8Lossy and TextToInt
    // steps the window uses, so the two agree even if the form's text is not a bare number.
    void theCommandLineToolStartsFromTheInitialForm() {
        // account-generator-cli's defaults are "the window's initial form":
        // the form's boxes, as the window reads them, and no domain (the box
        // "生成邮箱" starts unchecked).
        const CliOptions tool;
        const FormDescription& form = MainWindowForm();
        const auto initial = [&](std::string_view name) {
            return TextToInt(TextFromUtf8Lossy(form.controls[static_cast<std::size_t>(FindControl(form, name))].text));
        };
        QCOMPARE(tool.letters, initial(编辑框2.text));
        QCOMPARE(tool.hanzi, initial(编辑框3.text));
        QCOMPARE(tool.digits, initial(编辑框4.text));
        QCOMPARE(tool.count, initial(编辑框5.text));
        // Whether the check box is checked is only readable from a loaded window, so the window is
        // loaded after the form comparisons.
        LoadedWindow w(kCounting);
        int checked = -1;
        QVERIFY(ReadChecked(选择框1, checked));
        QCOMPARE(checked, 0);
        QVERIFY(!tool.domain);
    }

    void initialState() {
        LoadedWindow w(kCounting);
        QVERIFY(QTest::qWaitForWindowActive(w.window(), kEventCeilingMs));
        QCOMPARE(ReadBox(编辑框1), QString());
        QCOMPARE(ReadBox(编辑框2), QString());
        QCOMPARE(ReadBox(编辑框3), QStringLiteral("3"));
        QCOMPARE(ReadBox(编辑框4), QStringLiteral("5"));
        QCOMPARE(ReadBox(编辑框5), QStringLiteral("100"));
        QCOMPARE(ReadBox(编辑框6), QStringLiteral("163.com"));
        QCOMPARE(ReadLabel(标签6), QString());
        QCOMPARE(ReadLabel(标签2), QStringLiteral("账号格式："));
        int checked = -1;
        QVERIFY(ReadChecked(选择框1, checked));
        QCOMPARE(checked, 0);
        QCOMPARE(w.control<QCheckBox>(选择框1)->text(), QStringLiteral("生成邮箱"));
        QCOMPARE(w.control<QPushButton>(按钮1)->text(), QStringLiteral("生成账号"));
        QCOMPARE(w.control<QPushButton>(按钮2)->text(), QStringLiteral("导出数据"));
        QCOMPARE(FocusName(), FromUtf8(编辑框1.text));
        QVERIFY(w.window()->windowTitle().startsWith(QStringLiteral("账号生成器")));
        // The frame is pinned to exact pixels, and equal minimum and maximum sizes show that the
        // window cannot be resized.
        QCOMPARE(w.window()->frameGeometry().size(), QSize(364, 306));
        QCOMPARE(w.window()->minimumSize(), w.window()->maximumSize());
        const Qt::WindowFlags flags = w.window()->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The frame is centred on the primary screen with integer division, so an odd remainder
        // rounds down.
        QCOMPARE(w.window()->frameGeometry().topLeft(),
                 QPoint((screen.width() - 364) / 2, (screen.height() - 306) / 2));
        QCOMPARE(w.control(标签6)->geometry(), QRect(-8, 248, 376, 32));
        QCOMPARE(w.control(编辑框1)->geometry(), QRect(8, 8, 160, 232));
        auto* list = w.control<QPlainTextEdit>(编辑框1);
        QCOMPARE(list->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(w.control<QLineEdit>(编辑框3)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(w.control<QLineEdit>(编辑框6)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        const QList<int> sizes = [&] {
            QList<int> s;
            for (QSize size : w.window()->windowIcon().availableSizes()) s << size.width();
            return s;
        }();
        // The window icon must offer each of these sizes.
        for (int size : {16, 24, 32, 48}) QVERIFY2(sizes.contains(size), qPrintable(QString::number(size)));
    }

    void tabRing_data() {
        QTest::addColumn<bool>("backwards");
        QTest::newRow("Tab") << false;
        QTest::newRow("Shift+Tab") << true;
    }

    void tabRing() {
        QFETCH(bool, backwards);
        LoadedWindow w(kCounting);
        QVERIFY(QTest::qWaitForWindowActive(w.window(), kEventCeilingMs));
        const int n = std::size(kTabRing);
        for (int step = 1; step <= n; ++step) {
            QTest::keyClick(QApplication::focusWidget(), backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                            backwards ? Qt::ShiftModifier : Qt::NoModifier);
            // Forward, step k lands on index k % n and wraps back to the first control after n
            // steps. Backward with n = 9, step 1 gives (9 - 1) % 9 = 8, the last control, and step
            // 9 gives (9 - 0) % 9 = 0.
            const int expected = backwards ? (n - step % n) % n : step % n;
            QCOMPARE(FocusName(), FromUtf8(kTabRing[expected]));
        }
        // Tab in the list moves the focus; it never types a tab character.
        QCOMPARE(ReadBox(编辑框1), QString());
    }

    void escapeClosesFromAnyControl_data() {
        ControlRows({编辑框1.text, 编辑框2.text, 编辑框6.text, 选择框1.text, 按钮2.text});
        // The moment the window shows, before any control has the focus, a
        // key reaches the window itself.
        QTest::newRow("the window itself") << QStringLiteral("MainWindow");
    }

    void escapeClosesFromAnyControl() {
        QFETCH(QString, control);
        LoadedWindow w(kCounting);
        // "MainWindow" picks the window itself and not a control, matching the extra data row.
        QWidget* target = control == QStringLiteral("MainWindow") ? w.window() : FocusOn(w, control);
        QVERIFY(target);
        QTest::keyClick(target, Qt::Key_Escape);
        // Escape must close the window from any focus. From then on, every control accessor
        // returns false and the dialog owner is null.
        QVERIFY(!w.window()->isVisible());
        // The controls are gone for the program from that moment on.
        Text text;
        QVERIFY(!ReadText(编辑框3, text));
        QVERIFY(!WriteText(编辑框1, Text()));
        QVERIFY(!WriteCaption(标签6, Text()));
        int checked = 0;
        QVERIFY(!ReadChecked(选择框1, checked));
        FileDialogSettings settings;
        QVERIFY(!ReadDialogSettings(导出对话框, settings));
        QVERIFY(!AppendText(编辑框1, Text()));
        QCOMPARE(DialogOwner(), nullptr);
    }

    void enterAndSpace() {
        LoadedWindow w(kCounting);
        QVERIFY(QTest::qWaitForWindowActive(w.window(), kEventCeilingMs));
        auto* generate = w.control<QPushButton>(按钮1);
        generate->setFocus();
        QTest::keyClick(generate, Qt::Key_Return);
        QTest::keyClick(generate, Qt::Key_Enter);
        // Neither Return nor Enter activates a focused button; only Space does.
        QCOMPARE(g_generateClicks, 0);
        QTest::keyClick(generate, Qt::Key_Space);
        QCOMPARE(g_generateClicks, 1);
        // Enter in a single-line box does nothing either.
        auto* count = w.control<QLineEdit>(编辑框2);
        count->setFocus();
        QTest::keyClick(count, Qt::Key_Return);
        QCOMPARE(FocusName(), FromUtf8(编辑框2.text));
        QCOMPARE(g_generateClicks + g_exportClicks, 1);
        // In the list Enter breaks the line.
        auto* list = w.control<QPlainTextEdit>(编辑框1);
        list->setFocus();
        QTest::keyClicks(list, "ab");
        QTest::keyClick(list, Qt::Key_Return);
        QTest::keyClicks(list, "c");
        // Return in the list is read back as \r\n, the line break the program's text uses.
        QCOMPARE(ReadBoxBytes(编辑框1), QByteArray("ab\r\nc"));
    }

    void focusComesBackAfterAMessage() {
        LoadedWindow w(kCounting);
        QVERIFY(QTest::qWaitForWindowActive(w.window(), kEventCeilingMs));
        w.control(编辑框5)->setFocus();
        // ShowMessage blocks until the driver dismisses the box, so the driver must exist first.
        ModalDriver driver;
        driver.ThenDismiss();
        ShowMessage(TextFromUtf8Lossy("x"));
        w.window()->activateWindow();  // as the window manager does when the box goes
        QVERIFY(QTest::qWaitForWindowActive(w.window(), kEventCeilingMs));
        // QTRY is used because the focus comes back through events that arrive after the window
        // becomes active again.
        QTRY_COMPARE_WITH_TIMEOUT(FocusName(), FromUtf8(编辑框5.text), kEventCeilingMs);
    }

    void showMessage_data() {
        QTest::addColumn<QString>("body");
        QTest::newRow("text") << QStringLiteral("账号生成完毕！");
        QTest::newRow("empty") << QString();
        QTest::newRow("markup is shown as typed") << QStringLiteral("<b>1 < 2</b>");
    }

    void showMessage() {
        QFETCH(QString, body);
        LoadedWindow w(kCounting);
        QVERIFY(QTest::qWaitForWindowActive(w.window(), kEventCeilingMs));
        bool clickIgnored = false;
        ModalDriver driver;
        // This step runs while the box is open. Click goes through the window system, so modality
        // must swallow it. The result is captured here because the counter is checked only after
        // the box is gone.
        driver.Then([&](QWidget* box) {
            // While the box is shown the window takes no input.
            QCOMPARE(box->windowModality(), Qt::ApplicationModal);
            QCOMPARE(box->parentWidget(), nullptr);
            Click(按钮1);
            clickIgnored = g_generateClicks == 0;
        });
        // The driver presses OK, and ShowMessage then returns 0. The seen text must equal the body
        // exactly, markup included.
        QCOMPARE(ShowMessage(ToText(body)), 0);
        QVERIFY(clickIgnored);
        QCOMPARE(driver.seen().size(), 1);
        const ModalDriver::Seen& seen = driver.seen().front();
        QCOMPARE(seen.title, QStringLiteral("信息："));
        QCOMPARE(seen.text, body);
        QVERIFY(!seen.hasIcon);
        QCOMPARE(seen.buttons, QStringList{QStringLiteral("确定")});
        // Input again after the box.
        Click(按钮1);
        QCOMPARE(g_generateClicks, 1);
    }

    void pumpHandlesPendingEvents() {
        LoadedWindow w(kCounting);
        Probe probe;
        for (int i = 0; i < 3; ++i) QCoreApplication::postEvent(&probe, new QEvent(kProbe));
        // One call delivers every posted event.
        PumpEvents();
        QCOMPARE(probe.received, 3);
        // With nothing pending the call returns at once, or the test would hang here.
        PumpEvents();  // nothing pending
        QCOMPARE(probe.received, 3);
    }

    void pumpLooksAtTheWindowSystemSoon() {
        // Input from the window system arrives on a file descriptor, which the
        // pump looks at once a step of the coarse clock: a byte written to a
        // pipe stands for it here. Nothing is posted, so only that look can
        // notice it. (How soon is a figure for make bench.)
        LoadedWindow w(kCounting);
        int fds[2];
        QCOMPARE(pipe(fds), 0);
        QSocketNotifier notifier(fds[0], QSocketNotifier::Read);
        int noticed = 0;
        connect(&notifier, &QSocketNotifier::activated, [&] {
            char byte;
            if (read(fds[0], &byte, 1) == 1) ++noticed;
        });
        for (int round = 1; round <= 3; ++round) {
            QCOMPARE(write(fds[1], "x", 1), 1);
            while (noticed < round) PumpEvents();
            QCOMPARE(noticed, round);
        }
        close(fds[0]);
        close(fds[1]);
    }

    void pumpStopsAtTheQuitRequest() {
        // The quit request exists once the loop runs: run it, with the test
        // inside it.
        LoadedWindow w(kCounting);
        Probe probe;
        int afterQuit = -1;
        // The quit request only exists inside the running loop, so this body runs from a timer
        // once RunEventLoop has started.
        QTimer::singleShot(0, [&] {
            QCoreApplication::postEvent(&probe, new QEvent(kProbe));
            w.window()->close();  // posts the quit request
            PumpEvents();
            PumpEvents();
            // The probe event was posted before the close, yet it is still undelivered after two
            // pumps: once a quit is requested, the pump dispatches nothing.
            afterQuit = probe.received;
            QVERIFY(QuitRequested());
        });
        QCOMPARE(RunEventLoop(), 0);
        QCOMPARE(afterQuit, 0);
        QVERIFY(!w.window()->isVisible());
    }

    void noHandlerWhileTheDispatchLockIsRaised() {
        LoadedWindow w(kCounting);
        RaiseDispatchLock();
        Click(按钮1);
        Click(按钮2);
        LowerDispatchLock();
        // Clicks made while the lock is raised are dropped, not queued, so lowering the lock
        // delivers none of them. A later click counts once.
        QCOMPARE(g_generateClicks + g_exportClicks, 0);
        Click(按钮2);
        QCOMPARE(g_exportClicks, 1);
    }

    void loadingDropsWhatArrivesMeanwhile() {
        // Loading dispatches what is pending once before it raises the lock
        // and once, with the window built, before it lowers it: a click that
        // arrives in between reaches no handler.
        bool clicked = false;
        // The click is nested two timers deep so that it fires in loading's second dispatch of
        // pending events, not its first.
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(0, [&] {
                // Clicking only when the window exists and the lock is raised makes clicked ==
                // true prove that the click landed in the locked window.
                if (!CurrentMainWindow() || !DispatchLocked()) return;
                Click(按钮1);
                clicked = true;
            });
        });
        LoadedWindow w(kCounting);
        QVERIFY(clicked);
        QCOMPARE(g_generateClicks, 0);
        // Loading must leave the lock lowered.
        QVERIFY(!DispatchLocked());
    }

    void altWithAKeyThatTypesDoesNothing_data() {
        ControlRows({编辑框5.text, 编辑框1.text, 编辑框6.text, 选择框1.text, 按钮1.text});
    }

    void altWithAKeyThatTypesDoesNothing() {
        QFETCH(QString, control);
        LoadedWindow w(kCounting);
        QWidget* target = FocusOn(w, control);
        QVERIFY(target);
        const QString before = ReadBox(编辑框5) + ReadBox(编辑框1) + ReadBox(编辑框6);
        for (Qt::Key key : {Qt::Key_5, Qt::Key_A, Qt::Key_Z, Qt::Key_0}) QTest::keyClick(target, key, Qt::AltModifier);
        QTest::keyClick(target, Qt::Key_A, Qt::AltModifier | Qt::ShiftModifier);
        // Keys that type punctuation, as the keyboard sends them: the key and
        // its text.
        const std::pair<Qt::Key, const char*> punctuation[] = {
            {Qt::Key_Minus, "-"},     {Qt::Key_Period, "."},      {Qt::Key_Comma, ","},     {Qt::Key_Slash, "/"},
            {Qt::Key_Equal, "="},     {Qt::Key_BracketLeft, "["}, {Qt::Key_Semicolon, ";"}, {Qt::Key_Apostrophe, "'"},
            {Qt::Key_QuoteLeft, "`"}, {Qt::Key_Backslash, "\\"},  {Qt::Key_Space, " "},
        };
        for (const auto& [key, text] : punctuation) {
            // The key is sent with its text, as a real keyboard sends it, so a box would type the
            // character if Alt did not stop it.
            QTest::sendKeyEvent(QTest::Click, target, key, QString::fromLatin1(text), Qt::AltModifier);
        }
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_At, QStringLiteral("@"), Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(ReadBox(编辑框5) + ReadBox(编辑框1) + ReadBox(编辑框6), before);
        int checked = -1;
        ReadChecked(选择框1, checked);
        QCOMPARE(checked, 0);
        QCOMPARE(g_generateClicks + g_exportClicks, 0);
        // Alt with a typing key must also leave the focus where it was.
        QCOMPARE(FocusName(), control);
    }

    void altGrStillTypes() {
        // The third level of German or Polish keys: AltGr+Q is "@", AltGr+A
        // is "ą". X11 reports it without the Alt modifier; some systems as
        // Ctrl+Alt.
        LoadedWindow w(kCounting);
        QWidget* target = FocusOn(w, FromUtf8(编辑框6.text));
        SetBox(编辑框6, QString());
        // AltGr arrives three ways: as the group switch, with no modifier, or as Ctrl+Alt. Each
        // must still type its text.
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_At, QStringLiteral("@"), Qt::GroupSwitchModifier);
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_A, QStringLiteral("ą"), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_E, QStringLiteral("€"),
                            Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(ReadBox(编辑框6), QStringLiteral("@ą€"));
    }

    void selectionStartsEmptyAndShowsOnlyWithTheFocus() {
        LoadedWindow w(kCounting);
        QVERIFY(QTest::qWaitForWindowActive(w.window(), kEventCeilingMs));
        for (auto* line : w.window()->findChildren<QLineEdit*>()) {
            QCOMPARE(line->cursorPosition(), 0);
            QVERIFY(!line->hasSelectedText());
        }
        auto* list = w.control<QPlainTextEdit>(编辑框1);
        SetBox(编辑框1, QStringLiteral("first line\r\nsecond line\r\n"));
        QCOMPARE(list->textCursor().position(), 0);
        QVERIFY(!list->textCursor().hasSelection());

        // The list without the focus looks the same with and without a
        // selection; so does a line box in an inactive window.
        auto* count = w.control<QLineEdit>(编辑框2);
        count->setFocus();
        const QImage listUnselected = list->viewport()->grab().toImage();
        list->selectAll();
        // LookAlike allows a few shades per channel. A selection in an unfocused list must not
        // show.
        QVERIFY(LookAlike(list->viewport()->grab().toImage(), listUnselected));
        list->setFocus();
        // Once the list has the focus, its selection must show.
        QVERIFY(!LookAlike(list->viewport()->grab().toImage(), listUnselected));  // with the focus it shows

        // A line box whose window goes inactive keeps its selection, unseen.
        auto* domain = w.control<QLineEdit>(编辑框6);
        domain->setFocus();
        domain->selectAll();
        // A second window is shown to make the main window inactive.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other, kEventCeilingMs));
        QVERIFY(domain->hasSelectedText());
        const QImage domainSelected = domain->grab().toImage();
        domain->deselect();
        QVERIFY(LookAlike(domain->grab().toImage(), domainSelected));
    }

    void screenReadersReadEveryControl_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("labelledBy");  // the captions of what labels it
        QTest::addColumn<QStringList>("labels");      // the names of what it labels
        const auto row = [](std::string_view control, QAccessible::Role role, const char* name,
                            const QStringList& labelledBy = {}, const QStringList& labels = {}) {
            QTest::newRow(std::string(control).c_str())
                << FromUtf8(control) << role << QString::fromUtf8(name) << labelledBy << labels;
        };
        const QString format = QStringLiteral("账号格式：");
        row(编辑框1.text, QAccessible::EditableText, "账号列表");
        row(编辑框2.text, QAccessible::EditableText, "字母数量", {format});
        row(编辑框3.text, QAccessible::EditableText, "汉字数量", {format});
        row(编辑框4.text, QAccessible::EditableText, "数字数量", {format});
        row(编辑框5.text, QAccessible::EditableText, "生成数量", {QStringLiteral("生成数量：")});
        row(编辑框6.text, QAccessible::EditableText, "邮箱域名", {QStringLiteral("生成邮箱")});
        row(按钮1.text, QAccessible::Button, "生成账号");
        row(按钮2.text, QAccessible::Button, "导出数据");
        row(选择框1.text, QAccessible::CheckBox, "生成邮箱");
        // The labelled names are listed in no particular order; the test sorts them before
        // comparing.
        row(标签2.text, QAccessible::StaticText, "账号格式：", {},
            {QStringLiteral("字母数量"), QStringLiteral("数字数量"), QStringLiteral("汉字数量")});
        row(标签5.text, QAccessible::StaticText, "生成数量：", {}, {QStringLiteral("生成数量")});
        row(标签1.text, QAccessible::StaticText, "汉字 +");
        row(标签6.text, QAccessible::StatusBar, "  账号生成完毕！");
    }

    void screenReadersReadEveryControl() {
        QFETCH(QString, control);
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, name);
        QFETCH(QStringList, labelledBy);
        QFETCH(QStringList, labels);
        LoadedWindow w(kCounting);
        // The status caption is written first, so its accessible name includes the leading spaces.
        WriteCaption(标签6, TextFromUtf8Lossy("  账号生成完毕！"));
        QAccessibleInterface* accessible =
            QAccessible::queryAccessibleInterface(w.window()->findChild<QWidget*>(control));
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), role);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        const auto names = [&](QAccessible::Relation relation) {
            QStringList found;
            for (const auto& [other, kind] : accessible->relations(relation)) found << other->text(QAccessible::Name);
            found.sort();
            return found;
        };
        labels.sort();
        QCOMPARE(names(QAccessible::Label), labelledBy);
        QCOMPARE(names(QAccessible::Labelled), labels);
    }

    void aScreenReaderEditsABoxAsTypingWould() {
        // Through the editable-text interface, as a screen reader's user
        // types: the value changes, and a line break keeps what follows out.
        LoadedWindow w(kCounting);
        QAccessibleInterface* count = QAccessible::queryAccessibleInterface(w.control(编辑框5));
        QAccessibleEditableTextInterface* editable = count->editableTextInterface();
        QAccessibleTextInterface* text = count->textInterface();
        QVERIFY(editable && text);
        editable->replaceText(0, text->characterCount(), QStringLiteral("250"));
        QCOMPARE(ReadBox(编辑框5), QStringLiteral("250"));
        // Inserting "0\n999" at position 3 keeps only the text before the line break, so the value
        // becomes "2500".
        editable->insertText(3, QStringLiteral("0\n999"));
        QCOMPARE(ReadBox(编辑框5), QStringLiteral("2500"));
        editable->deleteText(0, 1);
        QCOMPARE(count->text(QAccessible::Value), QStringLiteral("500"));
        QCOMPARE(text->text(0, 3), QStringLiteral("500"));
        // Selection number 0 is set from 1 to 3 and then read back.
        text->setSelection(0, 1, 3);
        int start = -1, end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(start, 1);
        QCOMPARE(end, 3);
        QVERIFY(!text->characterRect(0).isEmpty());
        // Position 3 is past the last character, so it has no rectangle.
        QVERIFY(text->characterRect(3).isNull());
    }
};

// QTEST_MAIN creates the QApplication that PrepareWindowTests uses through qApp.
QTEST_MAIN(tst_Window)
#include "window_test.moc"
