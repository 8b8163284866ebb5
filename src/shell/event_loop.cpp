/*
 * Drives the main window through three calls that must come in order: LoadMainWindow,
 * RunEventLoop, then ShutDown. The file-local record g_shell tracks whether the loop has been
 * entered and whether quit was requested, and it points at the running loop so that RequestQuit
 * can end it. RunHandler is the gate for every click. It drops the click while the dispatch lock
 * is raised, once quit has been requested, or when HandlerNesting finds no stack room for another
 * level.
 */
#include "shell/event_loop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>

#include "shell/dispatch.h"
#include "shell/main_window.h"
#include "shell/message.h"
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

}  // namespace

void RunHandler(Handler handler) {
    if (!handler || DispatchLocked() || g_shell.quitRequested) return;
    // The level stays entered until the handler returns, so a click pumped inside the handler is
    // measured one level deeper.
    const HandlerNesting level;
    if (!level.Admitted()) return;  // no room on the stack: dropped
    handler();
}

void RequestQuit(int status) {
    // A request before RunEventLoop has set loopEntered is ignored, and only the first request's
    // status counts.
    if (!g_shell.loopEntered || g_shell.quitRequested) return;
    g_shell.quitRequested = true;
    g_shell.quitStatus = status;
    if (g_shell.mainLoop) g_shell.mainLoop->exit(status);
}

bool QuitRequested() { return g_shell.quitRequested; }

void LoadMainWindow(const std::vector<HandlerBinding>& handlers) {
    // Resetting the record lets a second window start with no quit pending and no loop pointer
    // left over.
    g_shell = Shell{};
    ResetDispatchLock();
    const FormDescription& form = MainWindowForm();
    if (!HandlersAreBound(form, handlers)) StopWithRuntimeError(TextFromUtf8Lossy("加载窗口数据失败。"));
    if (!QGuiApplication::primaryScreen()) StopWithRuntimeError(TextFromUtf8Lossy("加载启动窗口失败。"));
    QCoreApplication::processEvents();
    // Pending events are processed with the lock still lowered, then the window is built and shown
    // with it raised, so no click that arrives meanwhile reaches a handler.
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
    // If the window is already closed, no loop is run and the status the quit request gave is
    // returned at once.
    if (!window || window->IsClosed()) return g_shell.quitStatus;
    QEventLoop loop;
    g_shell.mainLoop = &loop;
    const int status = loop.exec();
    g_shell.mainLoop = nullptr;
    return status;
}

void ShutDown() {
    // The lock is raised and never lowered here, so no handler runs while the window is torn down.
    RaiseDispatchLock();
    MainWindow* window = CurrentMainWindow();
    SetCurrentMainWindow(nullptr);
    delete window;
}
