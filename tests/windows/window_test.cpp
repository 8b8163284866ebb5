// The real window of the Windows build, in this process, on Windows' own
// platform plugin (under wine and Xvfb here), run from the package folder:
// its 16 controls, a list made with a fixed tick count, and the export of
// that list through Windows' own save dialog, in Chinese, byte for byte the
// list the Linux build makes (EXPECTED_LIST, a file).

#include <windows.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "accounts/random.h"
#include "gui_support.h"
#include "program_bindings.h"
#include "shell/form.h"

namespace {

QByteArray Expected() {
    QFile file(QString::fromLocal8Bit(qgetenv("EXPECTED_LIST")));
    if (!file.open(QIODevice::ReadOnly)) return "<no EXPECTED_LIST>";
    return file.readAll();
}

std::wstring TextOf(HWND window) {
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

// A visible child window of `parent` of class `kind` whose text, without
// its "&", starts with `text` (any text when empty).
HWND ChildOf(HWND parent, const wchar_t* kind, const std::wstring& text) {
    struct Search {
        const wchar_t* kind;
        std::wstring text;
        HWND found = nullptr;
    } search{kind, text, nullptr};
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM context) -> BOOL {
            auto* search = reinterpret_cast<Search*>(context);
            wchar_t name[64] = {};
            GetClassNameW(child, name, 64);
            if (!IsWindowVisible(child) || lstrcmpiW(name, search->kind) != 0) return TRUE;
            std::wstring plain;
            for (const wchar_t c : TextOf(child)) {
                if (c != L'&') plain += c;
            }
            if (plain.rfind(search->text, 0) != 0) return TRUE;
            search->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A visible dialog window of this process with such a button.
HWND DialogWithButton(const std::wstring& button) {
    struct Search {
        std::wstring button;
        HWND found = nullptr;
    } search{button, nullptr};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto* search = reinterpret_cast<Search*>(context);
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (process != GetCurrentProcessId() || !IsWindowVisible(window) || lstrcmpW(name, L"#32770") != 0)
                return TRUE;
            if (!ChildOf(window, L"Button", search->button)) return TRUE;
            search->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Asks the script that runs this test for a screenshot of the screen as it
// is now, for a reader of the log: a file named `request` is made, and the
// script takes the screenshot and removes it.
void AskForScreenshot(const std::wstring& request) {
    const HANDLE file = CreateFileW(request.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    CloseHandle(file);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEventCeilingMs);
    while (GetFileAttributesW(request.c_str()) != INVALID_FILE_ATTRIBUTES &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Windows' own save dialog, driven from a thread of its own as a user
// drives it: once it shows, the name is typed into its file-name box and
// 保存 pressed; an overwrite question that follows is answered 是. The
// program's thread is inside the dialog meanwhile, and handles what is sent
// to its windows.
class SystemSaveDialog {
public:
    // With `photo`, a screenshot is asked for there once the name is typed.
    explicit SystemSaveDialog(const QString& name, const QString& photo = QString())
        : name_(name.toStdWString()), photo_(photo.toStdWString()), thread_([this] { Drive(); }) {}
    ~SystemSaveDialog() {
        done_ = true;
        thread_.join();
    }
    bool shown() const { return shown_; }
    // The dialog's title as it was when the name was typed.
    QString title() const { return QString::fromStdWString(title_); }
    bool askedToReplace() const { return asked_; }

private:
    void Drive() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEventCeilingMs);
        HWND dialog = nullptr;
        HWND box = nullptr;
        while (!done_ && !((dialog = DialogWithButton(L"保存")) && (box = ChildOf(dialog, L"Edit", L"")))) {
            if (std::chrono::steady_clock::now() > deadline) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!box) return;
        shown_ = true;
        SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name_.c_str()));
        title_ = TextOf(dialog);
        if (!photo_.empty()) AskForScreenshot(photo_);
        PostMessageW(ChildOf(dialog, L"Button", L"保存"), BM_CLICK, 0, 0);
        // An overwrite question, until the export is over.
        while (!done_) {
            if (const HWND question = DialogWithButton(L"是")) {
                asked_ = true;
                PostMessageW(ChildOf(question, L"Button", L"是"), BM_CLICK, 0, 0);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::wstring name_, photo_;
    std::wstring title_;
    std::atomic<bool> done_{false}, shown_{false}, asked_{false};
    std::thread thread_;
};

}  // namespace

class tst_WindowsWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        BindProgramHooks();
        PrepareWindowTests();
    }

    void opensWithItsControls() {
        LoadedWindow w(ProgramHandlers());
        QVERIFY(w.window()->isVisible());
        QCOMPARE(w.window()->windowTitle(), QString::fromUtf8(MainWindowForm().window.caption));
        int widgets = 0;
        for (const ControlDescription& control : MainWindowForm().controls) {
            if (control.name.kind == ControlKind::FileDialog) continue;  // a dialog, shown on demand
            const QString name = FromUtf8(control.name.text);
            QWidget* widget = w.window()->findChild<QWidget*>(name);
            QVERIFY2(widget, qPrintable(name));
            QCOMPARE(widget->isVisible(), control.visible);
            ++widgets;
        }
        QCOMPARE(static_cast<int>(MainWindowForm().controls.size()), 16);
        QCOMPARE(widgets, 15);
    }

    void generatesAndExportsTheLinuxBytes() {
        LoadedWindow w(ProgramHandlers());
        std::optional<FixedTickCount> tick(std::in_place, 1000);  // for the run only
        SetBox(编辑框2, QStringLiteral("3"));
        SetBox(编辑框3, QStringLiteral("2"));
        SetBox(编辑框4, QStringLiteral("4"));
        SetBox(编辑框5, QStringLiteral("500"));
        SetBox(编辑框6, QStringLiteral("163.com"));
        w.control<QCheckBox>(选择框1)->setChecked(true);
        {
            ModalDriver driver;
            Click(按钮1);
            QCOMPARE(driver.texts(), QStringList{QStringLiteral("账号生成完毕！")});
        }
        tick.reset();
        const QByteArray expected = Expected();
        QCOMPARE(ReadBoxBytes(编辑框1), expected);
        // The window with its list, for a reader of the log.
        if (const QString photos = QString::fromLocal8Bit(qgetenv("SCREENSHOTS")); !photos.isEmpty()) {
            QVERIFY(QTest::qWaitForWindowExposed(w.window(), kEventCeilingMs));
            QCoreApplication::processEvents();
            AskForScreenshot((photos + QStringLiteral("\\window")).toStdWString());
        }

        // Through Windows' own save dialog: a name typed without its
        // extension gets the filter's, and a second export to it asks first.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = QDir::toNativeSeparators(folder.filePath(QStringLiteral("账号.txt")));
        const QString typed = QDir::toNativeSeparators(folder.filePath(QStringLiteral("账号")));
        for (const bool again : {false, true}) {
            ModalDriver driver;
            {
                // The window and the dialog over it, for a reader of the log.
                const QString photos = QString::fromLocal8Bit(qgetenv("SCREENSHOTS"));
                const QString photo = photos.isEmpty() || again ? QString() : photos + QStringLiteral("\\save-dialog");
                SystemSaveDialog dialog(typed, photo);
                Click(按钮2);
                QVERIFY2(dialog.shown(), "Windows' own save dialog was shown, with its 保存");
                QCOMPARE(dialog.askedToReplace(), again);
            }
            QCOMPARE(driver.texts(), QStringList{QStringLiteral("数据导出成功！")});
            QCOMPARE(driver.seen().first().buttons, QStringList{QStringLiteral("确定")});
            QFile saved(path);
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QCOMPARE(saved.readAll(), expected);
            QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                     QStringList{QStringLiteral("账号.txt")});
        }
    }

    // A failed export names the file as Windows writes a path, with
    // backslashes, not as the toolkit holds it.
    void aFailureNamesThePathInWindowsTerms() {
        LoadedWindow w(ProgramHandlers());
        SetBox(编辑框1, QStringLiteral("abc\r\n"));
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("只读.txt"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old\r\n");
        }
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser));  // read-only
        ModalDriver driver;
        {
            SystemSaveDialog dialog(QDir::toNativeSeparators(path));
            Click(按钮2);
            QVERIFY(dialog.shown());
        }
        QCOMPARE(driver.texts().size(), 1);
        const QString said = driver.texts().first();
        QVERIFY2(said.contains(QStringLiteral("“") + QDir::toNativeSeparators(path) + QStringLiteral("”")),
                 qPrintable(said));
        QVERIFY2(!said.contains(QLatin1Char('/')), qPrintable(said));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
};

QTEST_MAIN(tst_WindowsWindow)
#include "window_test.moc"
