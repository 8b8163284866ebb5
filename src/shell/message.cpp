/*
 * Shows the program's message boxes and carries out its fatal stop. StopWithRuntimeError raises
 * the dispatch lock, runs the fatal clean-up, writes the report to standard error and, where a
 * widget application exists, waits on an error box before ending with status 255.
 */
#include "shell/message.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>

#include "shell/dispatch.h"
#include "shell/fatal_stop.h"
#include "shell/qt_text.h"
#include "text/cp936.h"

int ShowMessage(const Text& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("信息："), ToQString(text), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    // Maps the button that closed the box to the numbers of message.h; any other result, OK
    // included, gives 0.
    switch (box.exec()) {
    case QMessageBox::Cancel: return 1;
    case QMessageBox::Abort: return 2;
    case QMessageBox::Retry: return 3;
    case QMessageBox::Ignore: return 4;
    case QMessageBox::Yes: return 5;
    case QMessageBox::No: return 6;
    default: return 0;
    }
}

void WriteRuntimeErrorLine(const std::string& utf8) {
    std::fprintf(stderr, "%s%s\n", kRuntimeErrorPrefix, utf8.c_str());
    std::fflush(stderr);
}

void StopWithRuntimeError(const Text& message) {
    RaiseDispatchLock();  // for good: nothing reaches a handler any more
    RunFatalCleanup();
    // Standard error gets the report first, in UTF-8, so it is there even where no box can be
    // shown.
    WriteRuntimeErrorLine(Cp936ToUtf8(message.view()));
    // A box needs a widget application; with none, standard error alone carries the report.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("运行时错误"),
                        QStringLiteral("程序发生运行时错误，即将退出。\n\n") + ToQString(message), QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.setWindowModality(Qt::NonModal);
        // A local loop, ended by the box's finished signal, keeps the window painted while the
        // user reads the box.
        QEventLoop wait;
        QObject::connect(&box, &QMessageBox::finished, &wait, &QEventLoop::quit);
        box.show();
        wait.exec();
    }
    std::_Exit(255);
}
