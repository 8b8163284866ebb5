#include "shell/app.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "shell/dispatch_lock.h"
#include "shell/failed_allocations.h"
#include "shell/handler_nesting.h"
#include "shell/icon.h"
#include "shell/main_window.h"
#include "shell/memory.h"
#include "shell/message.h"
#include "shell/process_start.h"
#include "shell/start_folder.h"
#include "shell/translations.h"
#include "text/cp936.h"

namespace {

// The application record.
struct Shell {
    bool loopEntered = false;
    bool quitRequested = false;
    int quitStatus = 0;
    QEventLoop* mainLoop = nullptr;
};
Shell g_shell;

QtMessageHandler g_toolkitMessages = nullptr;
bool g_startingToolkit = false;
bool g_noDisplay = false;  // the toolkit said that it could not reach the display

const char* Environment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// The toolkit's fatal errors (no display to open the window on, above all)
// end the program as the fatal stop does: a clear message on standard error
// and status 255, never an abort with a core dump. Other messages go their
// usual way.
void OnToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        if (g_startingToolkit && message.contains(QLatin1String("could not connect to display"))) g_noDisplay = true;
        if (g_toolkitMessages) g_toolkitMessages(type, context, message);
        return;
    }
    std::string report;
    if (g_startingToolkit && g_noDisplay) {
        const char* display = Environment("DISPLAY");
        const char* wayland = Environment("WAYLAND_DISPLAY");
        report += "无法打开窗口：连接不到显示服务器（";
        report += display ? std::string("DISPLAY=") + display : std::string("DISPLAY 未设置");
        if (wayland) report += std::string("，WAYLAND_DISPLAY=") + wayland;
        report += "）。";
    } else {
        report += g_startingToolkit ? "无法打开窗口：" : "";
        report += message.toStdString();
    }
    WriteRuntimeErrorLine(report);
    std::_Exit(255);
}

}  // namespace

void RunHandler(Handler handler) {
    if (!handler || DispatchLocked() || g_shell.quitRequested) return;
    const HandlerNesting level;
    if (!level.Admitted()) return;  // no room on the stack: dropped
    handler();
}

void RequestQuit(int status) {
    if (!g_shell.loopEntered || g_shell.quitRequested) return;
    g_shell.quitRequested = true;
    g_shell.quitStatus = status;
    if (g_shell.mainLoop) g_shell.mainLoop->exit(status);
}

bool QuitRequested() { return g_shell.quitRequested; }

void LoadMainWindow(const std::vector<HandlerBinding>& handlers) {
    g_shell = Shell{};
    ResetDispatchLock();
    const FormDescription& form = MainWindowForm();
    if (!HandlersAreBound(form, handlers)) StopWithRuntimeError(TextFromUtf8Lossy("加载窗口数据失败。"));
    if (!QGuiApplication::primaryScreen()) StopWithRuntimeError(TextFromUtf8Lossy("加载启动窗口失败。"));
    QCoreApplication::processEvents();
    RaiseDispatchLock();
    auto* window = new MainWindow(form, handlers, {&RunHandler, [] { RequestQuit(0); }});
    SetCurrentMainWindow(window);
    window->ShowAndActivate();
    QCoreApplication::processEvents();
    LowerDispatchLock();
}

int RunEventLoop() {
    g_shell.loopEntered = true;
    MainWindow* window = CurrentMainWindow();
    if (!window || window->IsClosed()) return g_shell.quitStatus;
    QEventLoop loop;
    g_shell.mainLoop = &loop;
    const int status = loop.exec();
    g_shell.mainLoop = nullptr;
    return status;
}

void ShutDown() {
    RaiseDispatchLock();
    MainWindow* window = CurrentMainWindow();
    SetCurrentMainWindow(nullptr);
    delete window;
}

void PrepareProcess() {
    TakeWriteFailuresAsErrors();
    RememberFolderAtStart();
}

void PrepareApplication(QApplication& app) {
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("account-generator"));
    QApplication::setWindowIcon(ProgramIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("org.accountgenerator.AccountGenerator"));
    InstallChineseTranslations(app);
    // The toolkit's settings live "inside" the program file, a regular file
    // that can never be a folder: nothing is read from there and nothing can
    // be written.
    const QString nowhere = QCoreApplication::applicationFilePath() + QStringLiteral("/settings");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, nowhere);
}

bool ShellApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        StopForLackOfMemory(LastFailedRequest());
    }
}

// Start-up, the event loop and shutdown, in order.
static int RunProgramSteps(int& argc, char** argv, const std::vector<HandlerBinding>& handlers) {
    PrepareProcess();
    EnterProgramFolder();
    InstallMemoryReserve();
    g_toolkitMessages = qInstallMessageHandler(&OnToolkitMessage);
    g_startingToolkit = true;
    ShellApplication app(argc, argv);
    g_startingToolkit = false;
    PrepareApplication(app);
    LoadMainWindow(handlers);
    const int status = RunEventLoop();
    ShutDown();
    ReleaseMemoryReserve();
    return status;
}

int RunProgram(int& argc, char** argv, const std::vector<HandlerBinding>& handlers) {
    try {
        return RunProgramSteps(argc, argv, handlers);
    } catch (const std::bad_alloc&) {
        StopForLackOfMemory(LastFailedRequest());
    }
}
