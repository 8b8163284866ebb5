// The main window and the shell's shared operations, in-process on the
// offscreen platform.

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

namespace {

// Each counter is raised only by its handler below, and init() sets both back to zero before every
// test function, so each test counts clicks from nothing.
int g_generateClicks = 0;
int g_exportClicks = 0;
void CountGenerate() { ++g_generateClicks; }
void CountExport() { ++g_exportClicks; }

// Every window in these tests is built with this binding, so a click that reaches the handler for
// 按钮1 raises g_generateClicks, and one for 按钮2 raises g_exportClicks.
const std::vector<HandlerBinding> kCounting{{"GenerateAccounts", &CountGenerate}, {"ExportAccounts", &CountExport}};

// Expected focus order: entry 0 holds the focus when the window opens (initialState checks that),
// and each Tab moves one entry on. The ring wraps, so nine Tabs come back to entry 0. 编辑框2 comes
// after 编辑框5 here, not after 编辑框1.
const std::string_view kTabRing[] = {编辑框1.text, 编辑框3.text, 编辑框4.text, 编辑框5.text, 编辑框2.text,
                                     选择框1.text, 编辑框6.text, 按钮1.text,   按钮2.text};

// Builds the QString from the view's data and size, so a view that is not NUL-terminated is read
// only up to its size. Object names are compared in this form throughout.
QString Name(std::string_view name) { return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())); }

// Gives an empty name when no widget has the focus, so a focus check then fails as a comparison
// instead of dereferencing null.
QString FocusName() {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QString();
}

// Counts the events of one type that reach an object.
class EventCounter : public QObject {
public:
    explicit EventCounter(QEvent::Type type) : type_(type) {}
    int count = 0;
    // Always returns false, so the counted event still reaches its target; the filter only
    // observes.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_) ++count;
        return false;
    }

private:
    QEvent::Type type_;
};

// A private event type, posted in the pump tests. Only Probe counts it, so `received` shows
// exactly how many of these posts were delivered.
constexpr QEvent::Type kProbe = static_cast<QEvent::Type>(QEvent::User + 1);

class Probe : public QObject {
public:
    int received = 0;
    // Claims probe events as handled and passes every other event to QObject, so the object still
    // behaves normally for timers and deletion.
    bool event(QEvent* event) override {
        if (event->type() == kProbe) {
            ++received;
            return true;
        }
        return QObject::event(event);
    }
};

// A row for each control, named after it, in a column "control".
void ControlRows(std::initializer_list<std::string_view> names) {
    QTest::addColumn<QString>("control");
    // QTest::newRow needs a NUL-terminated tag, hence the std::string copy. The same name goes
    // into the "control" column for QFETCH(QString, control).
    for (std::string_view name : names) QTest::newRow(std::string(name).c_str()) << Name(name);
}

// The control of that name with the focus, its window active.
QWidget* FocusOn(const LoadedWindow& w, const QString& control) {
    // Returns null when the window never becomes active, and callers turn that into a failed
    // QVERIFY. The control is looked up by objectName, and focus is set only if one was found.
    if (!QTest::qWaitForWindowActive(w.window())) return nullptr;
    QWidget* target = w.window()->findChild<QWidget*>(control);
    if (target) target->setFocus();
    return target;
}

// Two pictures that an eye cannot tell apart: no channel of any pixel more
// than a few steps off (the toolkit antialiases selected text a shade apart).
bool LookAlike(const QImage& a, const QImage& b) {
    // Pictures of different sizes never count as alike, whatever their content.
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // Each of red, green and blue may differ by up to 8; alpha is not compared. For
            // example, red 200 against 207 passes, but 200 against 209 fails.
            if (qAbs(qRed(p) - qRed(q)) > 8 || qAbs(qGreen(p) - qGreen(q)) > 8 || qAbs(qBlue(p) - qBlue(q)) > 8) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

class tst_Shell : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareWindowTests(); }
    // Qt Test calls init() before every test function, and before every data row, so click counts
    // never carry over from one test to the next.
    void init() { g_generateClicks = g_exportClicks = 0; }

    void initialState() {
        LoadedWindow w(kCounting);
        QVERIFY(QTest::qWaitForWindowActive(w.window()));
        QCOMPARE(ReadBox(编辑框1), QString());
        QCOMPARE(ReadBox(编辑框2), QString());
        QCOMPARE(ReadBox(编辑框3), QStringLiteral("3"));
        QCOMPARE(ReadBox(编辑框4), QStringLiteral("5"));
        QCOMPARE(ReadBox(编辑框5), QStringLiteral("100"));
        QCOMPARE(ReadBox(编辑框6), QStringLiteral("163.com"));
        QCOMPARE(ReadLabel(标签6), QString());
        QCOMPARE(ReadLabel(标签2), QStringLiteral("账号格式："));
        int checked = -1;
        // ReadChecked reports success and writes the state through its reference. Starting from -1
        // means an untouched value cannot pass as unchecked.
        QVERIFY(ReadChecked(选择框1, checked));
        QCOMPARE(checked, 0);
        QCOMPARE(w.control<QCheckBox>(选择框1)->text(), QStringLiteral("生成邮箱"));
        QCOMPARE(w.control<QPushButton>(按钮1)->text(), QStringLiteral("生成账号"));
        QCOMPARE(w.control<QPushButton>(按钮2)->text(), QStringLiteral("导出数据"));
        QCOMPARE(FocusName(), Name(编辑框1.text));
        QVERIFY(w.window()->windowTitle().startsWith(QStringLiteral("账号生成器")));
        // The frame is fixed at 364 by 306. With minimum and maximum size equal, the user cannot
        // resize the window.
        QCOMPARE(w.window()->frameGeometry().size(), QSize(364, 306));
        QCOMPARE(w.window()->minimumSize(), w.window()->maximumSize());
        const Qt::WindowFlags flags = w.window()->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The frame is centred on the primary screen with integer division. On a 1920 by 1080
        // screen that puts the top left at (778, 387).
        QCOMPARE(w.window()->frameGeometry().topLeft(),
                 QPoint((screen.width() - 364) / 2, (screen.height() - 306) / 2));
        // The status label starts at a negative x and is wider than the window, so its edges lie
        // outside the client area.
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
        // The window icon must provide each of these widths, and QVERIFY2 names the one that is
        // missing.
        for (int size : {16, 24, 32, 48}) QVERIFY2(sizes.contains(size), qPrintable(QString::number(size)));
    }

    void labelPaintsOnTheNextEvents() {
        LoadedWindow w(kCounting);
        QVERIFY(QTest::qWaitForWindowExposed(w.window()));
        auto* status = w.control<Label>(标签6);
        EventCounter paints(QEvent::Paint);
        status->installEventFilter(&paints);
        // Waits one frame period plus 5 ms, so paints still due from showing the window are over
        // before the count is reset to zero.
        QTest::qWait(FrameClock::kFrameMilliseconds + 5);
        paints.count = 0;
        QVERIFY(WriteCaption(标签6, ProgramText("A&B")));
        // The write only records the new caption. The repaint comes later, once pending events are
        // pumped.
        QCOMPARE(paints.count, 0);  // not during the write
        PumpEvents();
        QTRY_VERIFY(paints.count > 0);
        QCOMPARE(ReadLabel(标签6), QStringLiteral("A&B"));
    }

    void labelShowsAmpersandAsItIs() {
        // "&" is drawn, not taken as a mnemonic marker: the ink of "A&B" is
        // as wide as the three characters, wider than "AB" by about "&".
        LoadedWindow w(kCounting);
        auto* label = w.control<Label>(标签2);
        auto inkWidth = [&](const QString& caption) {
            label->SetCaption(caption);
            const QImage image = label->grab().toImage();
            // left starts at the width and right at -1, so the first dark pixel (gray below 128)
            // sets both. The ink width is right - left + 1.
            int left = image.width(), right = -1;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (qGray(image.pixel(x, y)) < 128) left = qMin(left, x), right = qMax(right, x);
                }
            }
            return right - left + 1;
        };
        const QFontMetrics metrics(label->font());
        const int withAmpersand = inkWidth(QStringLiteral("A&B"));
        const int without = inkWidth(QStringLiteral("AB"));
        // The ampersand must add at least half its own advance. If '&' advances 8 px, "A&B" must
        // be at least 4 px wider in ink than "AB".
        QVERIFY2(withAmpersand - without >= metrics.horizontalAdvance(QLatin1Char('&')) / 2,
                 qPrintable(QStringLiteral("%1 vs %2").arg(withAmpersand).arg(without)));
    }

    void tabRing_data() {
        QTest::addColumn<bool>("backwards");
        QTest::newRow("Tab") << false;
        QTest::newRow("Shift+Tab") << true;
    }
    void tabRing() {
        QFETCH(bool, backwards);
        LoadedWindow w(kCounting);
        QVERIFY(QTest::qWaitForWindowActive(w.window()));
        // n is 9, one step for each entry, so the loop goes once round the ring and back to the
        // start.
        const int n = std::size(kTabRing);
        for (int step = 1; step <= n; ++step) {
            QTest::keyClick(QApplication::focusWidget(), backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                            backwards ? Qt::ShiftModifier : Qt::NoModifier);
            // Forward, step 3 expects entry 3 and step 9 wraps to entry 0. Backward, step 1 gives
            // (9 - 1) % 9 = 8, the last entry, and step 9 gives (9 - 0) % 9 = 0.
            const int expected = backwards ? (n - step % n) % n : step % n;
            QCOMPARE(FocusName(), Name(kTabRing[expected]));
        }
        // Tab in the list moves the focus; it never types a tab character.
        QCOMPARE(ReadBox(编辑框1), QString());
    }

    void escapeClosesFromAnyControl_data() {
        ControlRows({编辑框1.text, 编辑框2.text, 编辑框6.text, 选择框1.text, 按钮2.text});
    }
    void escapeClosesFromAnyControl() {
        QFETCH(QString, control);
        LoadedWindow w(kCounting);
        QWidget* target = FocusOn(w, control);
        QVERIFY(target);
        QTest::keyClick(target, Qt::Key_Escape);
        // Escape hides the window. The checks below show that from then on every program-side read
        // or write of a control fails, and no dialog owner remains.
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
        QVERIFY(QTest::qWaitForWindowActive(w.window()));
        auto* generate = w.control<QPushButton>(按钮1);
        generate->setFocus();
        // Neither Return nor keypad Enter presses a focused button; only Space does, as the counts
        // before and after show.
        QTest::keyClick(generate, Qt::Key_Return);
        QTest::keyClick(generate, Qt::Key_Enter);
        QCOMPARE(g_generateClicks, 0);
        QTest::keyClick(generate, Qt::Key_Space);
        QCOMPARE(g_generateClicks, 1);
        // Enter in a single-line box does nothing either.
        auto* count = w.control<QLineEdit>(编辑框2);
        count->setFocus();
        QTest::keyClick(count, Qt::Key_Return);
        // Return in 编辑框2 keeps the focus where it is and clicks nothing, so the total stays at the
        // single Space press.
        QCOMPARE(FocusName(), Name(编辑框2.text));
        QCOMPARE(g_generateClicks + g_exportClicks, 1);
        // In the list Enter breaks the line.
        auto* list = w.control<QPlainTextEdit>(编辑框1);
        list->setFocus();
        QTest::keyClicks(list, "ab");
        QTest::keyClick(list, Qt::Key_Return);
        QTest::keyClicks(list, "c");
        // The list reports each line break as CR LF, so "ab", Return, "c" reads back as the five
        // bytes a, b, CR, LF, c.
        QCOMPARE(ReadBoxBytes(编辑框1), QByteArray("ab\r\nc"));
    }

    void focusComesBackAfterAMessage() {
        LoadedWindow w(kCounting);
        QVERIFY(QTest::qWaitForWindowActive(w.window()));
        w.control(编辑框5)->setFocus();
        ModalDriver driver;
        // The driver is set to dismiss the next box, so ShowMessage can return inside the test.
        driver.ThenDismiss();
        ShowMessage(ProgramText("x"));
        w.window()->activateWindow();  // as the window manager does when the box goes
        QVERIFY(QTest::qWaitForWindowActive(w.window()));
        // QTRY_COMPARE, because bringing the focus back to 编辑框5 may take more events after the
        // window is active again.
        QTRY_COMPARE(FocusName(), Name(编辑框5.text));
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
        QVERIFY(QTest::qWaitForWindowActive(w.window()));
        bool clickIgnored = false;
        ModalDriver driver;
        // This callback runs while the box is up. A click on 按钮1 there must not reach its handler;
        // after the box has gone, the same click does.
        driver.Then([&](QWidget* box) {
            // While the box is shown the window takes no input.
            QCOMPARE(box->windowModality(), Qt::ApplicationModal);
            QCOMPARE(box->parentWidget(), nullptr);
            Click(按钮1);
            clickIgnored = g_generateClicks == 0;
        });
        // ShowMessage returns 0 for every row, including the empty body and the markup that is
        // shown as plain text.
        QCOMPARE(ShowMessage(ToText(body)), 0);
        QVERIFY(clickIgnored);
        // Exactly one box was seen, so each call shows one box and nothing more.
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
        // Three posts followed by one PumpEvents must deliver all three. The second pump has
        // nothing pending and must return without blocking; otherwise the test would hang.
        for (int i = 0; i < 3; ++i) QCoreApplication::postEvent(&probe, new QEvent(kProbe));
        PumpEvents();
        QCOMPARE(probe.received, 3);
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
        // The notifier watches the read end. Its slot consumes the byte, so the descriptor is no
        // longer readable and the same byte is not noticed twice.
        QSocketNotifier notifier(fds[0], QSocketNotifier::Read);
        int noticed = 0;
        connect(&notifier, &QSocketNotifier::activated, [&] {
            char byte;
            if (read(fds[0], &byte, 1) == 1) ++noticed;
        });
        // Three rounds check that the pump looks again each time, not only on its first call. If
        // the pump never looks at the descriptor, the inner loop never ends.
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
        // The zero-delay timer fires only once RunEventLoop is running. The probe is posted before
        // close(), yet afterQuit is expected to be 0: once the quit request is there, neither pump
        // delivers the earlier probe.
        QTimer::singleShot(0, [&] {
            QCoreApplication::postEvent(&probe, new QEvent(kProbe));
            w.window()->close();  // posts the quit request
            PumpEvents();
            PumpEvents();
            afterQuit = probe.received;
            QVERIFY(QuitRequested());
        });
        // RunEventLoop returns 0 after the close, and the window stays hidden.
        QCOMPARE(RunEventLoop(), 0);
        QCOMPARE(afterQuit, 0);
        QVERIFY(!w.window()->isVisible());
    }

    void noHandlerWhileTheDispatchLockIsRaised() {
        LoadedWindow w(kCounting);
        // Clicks made while the lock is raised reach no handler and are not replayed on lowering:
        // the total is still 0 afterwards, and only a later click counts.
        RaiseDispatchLock();
        Click(按钮1);
        Click(按钮2);
        LowerDispatchLock();
        QCOMPARE(g_generateClicks + g_exportClicks, 0);
        Click(按钮2);
        QCOMPARE(g_exportClicks, 1);
    }

    void loadingDropsWhatArrivesMeanwhile() {
        // Loading dispatches what is pending once before it raises the lock
        // and once, with the window built, before it lowers it: a click that
        // arrives in between reaches no handler.
        bool clicked = false;
        // The outer timer fires at the first dispatch and queues the inner one. The inner timer
        // therefore runs one dispatch later, when the window exists and the lock is raised.
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(0, [&] {
                // Gives up without clicking if it runs before the window exists or outside the
                // lock. In that case `clicked` stays false and the test fails.
                if (!CurrentMainWindow() || !DispatchLocked()) return;
                Click(按钮1);
                clicked = true;
            });
        });
        LoadedWindow w(kCounting);
        // `clicked` proves the click was really made under the lock, so the zero count below means
        // the click was dropped, not missing.
        QVERIFY(clicked);
        QCOMPARE(g_generateClicks, 0);
        QVERIFY(!DispatchLocked());
    }

    void listKeepsLongLinesAndLongText() {
        LoadedWindow w(kCounting);
        const QString longLine(5000, QLatin1Char('x'));
        SetBox(编辑框1, longLine + QStringLiteral("\r\n") + longLine);
        // Two lines of 5000 characters with one CR LF between them: 10002 characters. A single
        // block count of 2 shows the long lines were not wrapped.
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
        // 200 lines make the list tall enough to scroll. The scroll value set to 50 must survive
        // 100 appends and three frame periods.
        for (int i = 0; i < 200; ++i) lines += QStringLiteral("line %1\r\n").arg(i);
        SetBox(编辑框1, lines);
        list->verticalScrollBar()->setValue(50);
        for (int i = 0; i < 100; ++i) AppendText(编辑框1, ProgramText("more\r\n"));
        QTest::qWait(FrameClock::kFrameMilliseconds * 3);
        QCOMPARE(list->verticalScrollBar()->value(), 50);
        // Every read sees every append, and typing lands after them.
        QCOMPARE(ReadBox(编辑框1).count(QStringLiteral("more")), 100);
        AppendText(编辑框1, ProgramText("tail"));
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
        QVERIFY(WriteText(编辑框1, Text()));                                          // a run empties the list...
        for (int i = 0; i < 3; ++i) AppendText(编辑框1, ProgramText("account\r\n"));  // ...and appends
        const QString afterRun = ReadBox(编辑框1);
        // Right after the program writes and appends, Ctrl+Z leaves the text exactly as the run
        // left it.
        QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(ReadBox(编辑框1), afterRun);
        QVERIFY(!list->document()->isUndoAvailable());  // the menu's 撤消 is off too
        list->moveCursor(QTextCursor::End);
        QTest::keyClicks(list, "xyz");
        QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(ReadBox(编辑框1), afterRun);
        // Appends that come while the user types do not make theirs undoable.
        QTest::keyClicks(list, "more");
        AppendText(编辑框1, ProgramText("late\r\n"));
        ReadBox(编辑框1);
        QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
        // The typed "more" and the appended "late" both stay. Once an append has come in after
        // typing, Ctrl+Z no longer takes back that typing.
        QCOMPARE(ReadBox(编辑框1), afterRun + QStringLiteral("morelate\r\n"));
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
        // Digits and letters with Alt, and with Alt+Shift, must type nothing, click nothing, leave
        // the check box unchecked and keep the focus in place.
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
            // Each key is sent together with its text, as a keyboard delivers it, so the text
            // alone would have been enough to type.
            QTest::sendKeyEvent(QTest::Click, target, key, QString::fromLatin1(text), Qt::AltModifier);
        }
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_At, QStringLiteral("@"), Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(ReadBox(编辑框5) + ReadBox(编辑框1) + ReadBox(编辑框6), before);
        int checked = -1;
        ReadChecked(选择框1, checked);
        QCOMPARE(checked, 0);
        QCOMPARE(g_generateClicks + g_exportClicks, 0);
        // The focus is still on the row's control, so no Alt combination moved it elsewhere.
        QCOMPARE(FocusName(), control);
    }

    void altGrStillTypes() {
        // The third level of German or Polish keys: AltGr+Q is "@", AltGr+A
        // is "ą". X11 reports it without the Alt modifier; some systems as
        // Ctrl+Alt.
        LoadedWindow w(kCounting);
        QWidget* target =
            FocusOn(w, QString::fromUtf8(编辑框6.text.data(), static_cast<qsizetype>(编辑框6.text.size())));
        SetBox(编辑框6, QString());
        // The same third-level characters arrive three ways: with the group-switch modifier, with
        // no modifier, and as Ctrl+Alt. Each must be typed into the box.
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_At, QStringLiteral("@"), Qt::GroupSwitchModifier);
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_A, QStringLiteral("ą"), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_E, QStringLiteral("€"),
                            Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(ReadBox(编辑框6), QStringLiteral("@ą€"));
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
            // Keypad Enter is Key_Enter with the keypad modifier; the other rows use Key_Return
            // with their modifier.
            QTest::keyClick(list, how == "KeypadEnter" ? Qt::Key_Enter : Qt::Key_Return, modifiers);
        }
        QTest::keyClicks(list, "b");
        QCOMPARE(ReadBoxBytes(编辑框1), QByteArray("a\r\nb"));
        // Exactly two blocks: a pasted CR LF makes one break, not two, and U+2028 and U+2029 end a
        // block as well.
        QCOMPARE(list->document()->blockCount(), 2);
    }

    void singleLineBoxesNeverHoldALineBreak_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("given");
        for (std::string_view box : {编辑框6.text, 编辑框5.text}) {
            for (const char* how : {"Ctrl+V", "Shift+Insert", "menu", "drop", "input method"}) {
                // Two boxes times five ways times two texts give 20 rows, and "CR first" makes 21.
                QTest::addRow("%s %s LF", std::string(box).c_str(), how)
                    << Name(box) << how << QStringLiteral("ab\ncd");
                QTest::addRow("%s %s U+2028", std::string(box).c_str(), how)
                    << Name(box) << how << QStringLiteral("ab\u2028cd\r\n");
            }
        }
        QTest::newRow("CR first") << Name(编辑框6.text) << "Ctrl+V" << QStringLiteral("\rab");
    }
    void singleLineBoxesNeverHoldALineBreak() {
        // As a standard single-line edit control: what comes before the first
        // line break, inserted at the caret.
        QFETCH(QString, box);
        QFETCH(QString, how);
        QFETCH(QString, given);
        LoadedWindow w(kCounting);
        QVERIFY(QTest::qWaitForWindowActive(w.window()));
        auto* line = w.window()->findChild<QLineEdit*>(box);
        line->setFocus();
        line->setText(QStringLiteral("XY"));
        line->setCursorPosition(1);
        // kept is the text before the first break. "ab\ncd" keeps "ab", and "\rab" keeps ""
        // because the index is 0. With the caret at 1 in "XY", the expected result is "X" + kept +
        // "Y", for example "XabY".
        const QString kept = given.left(given.indexOf(QRegularExpression(QStringLiteral("[\r\n\u2028\u2029]"))));
        QGuiApplication::clipboard()->setText(given);
        if (how == "Ctrl+V") {
            QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
        } else if (how == "Shift+Insert") {
            QTest::keyClick(line, Qt::Key_Insert, Qt::ShiftModifier);
        } else if (how == "menu") {
            // Queued before the menu opens, this runs once the popup is up. It triggers the paste
            // action found by LineBox::PasteAction, then closes the menu so the wait below can
            // end.
            QTimer::singleShot(0, [] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                QVERIFY(menu);
                QAction* paste = LineBox::PasteAction(menu);
                QVERIFY(paste);
                paste->trigger();
                menu->close();
            });
            // A keyboard-reason context menu event at (2, 2), sent straight to the box.
            QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(2, 2), line->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(line, &menuEvent);
            QTRY_VERIFY(!QApplication::activePopupWidget());
        } else if (how == "drop") {
            QMimeData dropped;
            dropped.setText(given);
            const QPoint at(2, line->height() / 2);
            // Enter, move, then drop, each as a copy, at the left edge and half the box's height.
            QDragEnterEvent enter(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(line, &enter);
            QDragMoveEvent move(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(line, &move);
            QDropEvent drop(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(line, &drop);
        } else {
            // The whole given text arrives as one committed input-method string.
            QInputMethodEvent commit;
            commit.setCommitString(given);
            QApplication::sendEvent(line, &commit);
        }
        QVERIFY2(!line->text().contains(QRegularExpression(QStringLiteral("[\r\n\u2028\u2029]"))),
                 qPrintable(line->text()));
        // A drop inserts at the drop point, not at the caret, so only the presence of the kept
        // part is checked.
        if (how != "drop") {
            QCOMPARE(line->text(), QStringLiteral("X") + kept + QStringLiteral("Y"));
        } else {
            QVERIFY2(line->text().contains(kept), qPrintable(line->text()));
        }
    }

    void selectionStartsEmptyAndShowsOnlyWithTheFocus() {
        LoadedWindow w(kCounting);
        QVERIFY(QTest::qWaitForWindowActive(w.window()));
        // Each line box starts with the caret at 0 and nothing selected.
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
        // The picture is taken with the focus in 编辑框2. Selecting all must not change it; giving
        // the list the focus must.
        const QImage listUnselected = list->viewport()->grab().toImage();
        list->selectAll();
        QVERIFY(LookAlike(list->viewport()->grab().toImage(), listUnselected));
        list->setFocus();
        QVERIFY(!LookAlike(list->viewport()->grab().toImage(), listUnselected));  // with the focus it shows

        // A line box whose window goes inactive keeps its selection, unseen.
        auto* domain = w.control<QLineEdit>(编辑框6);
        domain->setFocus();
        domain->selectAll();
        // A second top-level window takes activation, so the main window goes inactive while 编辑框6
        // still has text selected.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(domain->hasSelectedText());
        const QImage domainSelected = domain->grab().toImage();
        domain->deselect();
        QVERIFY(LookAlike(domain->grab().toImage(), domainSelected));
    }

    void labelsPaintTheirCaptionInTheButtonTextColour() {
        LoadedWindow w(kCounting);
        auto* label = w.control<Label>(标签2);
        // Under the default palette the look is what it always was: black on
        // the button face.
        QImage expected(label->size() * label->devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
        expected.setDevicePixelRatio(label->devicePixelRatio());
        {
            QPainter painter(&expected);
            painter.setFont(label->font());
            painter.fillRect(label->rect(), label->palette().color(QPalette::Button));
            painter.setPen(Qt::black);
            painter.drawText(label->rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label->Caption());
        }
        QCOMPARE(label->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);
        // Under a dark palette the caption stays readable: light ink.
        QPalette dark = label->palette();
        dark.setColor(QPalette::Button, QColor(0x30, 0x30, 0x30));
        dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
        label->setPalette(dark);
        const QImage image = label->grab().toImage();
        int lightest = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) lightest = qMax(lightest, qGray(image.pixel(x, y)));
        // The background is 0x30, so a gray above 0xc0 (192) can only come from the light caption
        // ink.
        QVERIFY2(lightest > 0xc0, qPrintable(QString::number(lightest)));
    }

    void screenReadersReadEveryControl_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        const auto row = [](std::string_view control, QAccessible::Role role, const char* name) {
            QTest::newRow(std::string(control).c_str()) << Name(control) << int(role) << QString::fromUtf8(name);
        };
        row(编辑框1.text, QAccessible::EditableText, "账号列表");
        row(编辑框2.text, QAccessible::EditableText, "字母数量");
        row(编辑框3.text, QAccessible::EditableText, "汉字数量");
        row(编辑框4.text, QAccessible::EditableText, "数字数量");
        row(编辑框5.text, QAccessible::EditableText, "生成数量");
        row(编辑框6.text, QAccessible::EditableText, "邮箱域名");
        row(按钮1.text, QAccessible::Button, "生成账号");
        row(按钮2.text, QAccessible::Button, "导出数据");
        row(选择框1.text, QAccessible::CheckBox, "生成邮箱");
        row(标签2.text, QAccessible::StaticText, "账号格式：");
        row(标签1.text, QAccessible::StaticText, "汉字 +");
        row(标签6.text, QAccessible::StatusBar, "  账号生成完毕！");
    }
    void screenReadersReadEveryControl() {
        QFETCH(QString, control);
        QFETCH(int, role);
        QFETCH(QString, name);
        LoadedWindow w(kCounting);
        // The caption is written first, so the status bar's accessible name includes it, leading
        // spaces and all.
        WriteCaption(标签6, ProgramText("  账号生成完毕！"));
        QAccessibleInterface* accessible =
            QAccessible::queryAccessibleInterface(w.window()->findChild<QWidget*>(control));
        QVERIFY(accessible);
        QCOMPARE(int(accessible->role()), role);
        QCOMPARE(accessible->text(QAccessible::Name), name);
    }

    void textThatCodePage936CannotHoldComesBackUnchanged() {
        LoadedWindow w(kCounting);
        // The text includes an emoji outside the Basic Multilingual Plane; it must round-trip
        // unchanged, both from the user's side into ReadBox and from SetBox into the widget.
        const QString typed = QStringLiteral("mail-ä😀中");
        w.control<QLineEdit>(编辑框6)->setText(typed);
        QCOMPARE(ReadBox(编辑框6), typed);
        SetBox(编辑框2, typed);
        QCOMPARE(w.control<QLineEdit>(编辑框2)->text(), typed);
    }
};

// QTEST_MAIN creates the application and runs the private slots in their declared order, with
// init() before each.
QTEST_MAIN(tst_Shell)
#include "shell_test.moc"
