#pragma once
// The life of the process: start-up, the event loop (shell/event_loop.h)
// and shutdown.
//
// Start-up makes the program's folder the current directory, takes the
// memory reserve, makes the toolkit's fatal errors the program's own, then
// loads the main window and runs the event loop until the window is closed.

#include <vector>

#include "shell/form.h"

#include <QApplication>

// The program's application object: running out of memory anywhere in the
// toolkit's event handling ends the program as it does anywhere else.
class ShellApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

// The whole program; returns the exit status.
int RunProgram(int& argc, char** argv, const std::vector<HandlerBinding>& handlers);

// What the process needs before anything else: a reader that closes a pipe
// early makes a write fail (EPIPE), it never ends the program; and the folder
// it was started from is remembered.
void PrepareProcess();

// What the toolkit needs before the window: its own texts in Chinese, the
// program's name and icon, no quitting behind the shell's back, and no
// settings of its own kept between runs (the file dialog would otherwise
// keep its history and layout in the user's QtProject.conf, which every Qt
// program of the user shares).
void PrepareApplication(QApplication& app);

// Start-up from the application object on: the toolkit prepared, then the
// main window loaded with `handlers`. RunProgram takes this step; so do the
// tests and benchmarks that make an application object of their own (after
// PrepareProcess).
void StartWindow(QApplication& app, const std::vector<HandlerBinding>& handlers);
