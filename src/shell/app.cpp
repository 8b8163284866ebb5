#include "shell/app.h"

#include <QApplication>
#include <QGuiApplication>
#include <QSettings>

#include <cstdlib>
#include <new>
#include <string>

#include "shell/event_loop.h"
#include "shell/fatal_stop.h"
#include "shell/icon.h"
#include "shell/memory.h"
#include "shell/message.h"
#include "shell/process_start.h"
#include "shell/translations.h"
#include "text/cp936.h"

namespace {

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

void StartWindow(QApplication& app, const std::vector<HandlerBinding>& handlers) {
    PrepareApplication(app);
    LoadMainWindow(handlers);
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
    StartWindow(app, handlers);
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
