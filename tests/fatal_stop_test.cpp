// What the program cannot continue from ends it with status 255 and the
// message on standard error, through the fatal error box where a window can
// still show one, never by a signal or a core dump: running out of memory
// (the report names the bytes asked for), a control name that the form does
// not hold, no display to open the window on. Each case runs in a child
// process; the memory cases limit its address space.

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <functional>
#include <new>

#include "accounts/builder.h"
#include "accounts/pump.h"
#include "export/export_accounts.h"
#include "gui_support.h"
#include "shell/app.h"
#include "shell/controls.h"
#include "shell/handler_nesting.h"
#include "shell/memory.h"
#include "shell/pump.h"
#include "text/text.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr long kSweepAccounts = 2000000;

// The address space the process has taken so far, and at most, in bytes.
std::size_t AddressSpace(const char* field) {
    std::size_t kb = 0;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            if (std::strncmp(line, field, std::strlen(field)) == 0)
                kb = std::strtoull(line + std::strlen(field), nullptr, 10);
        }
        std::fclose(status);
    }
    return kb * 1024;
}

void LimitAddressSpaceTo(std::size_t bytes) {
    rlimit limit{bytes, RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &limit);
}

// Dismisses the error box as a user would, once it is up, and tells the
// parent what it said.
void DismissErrorBoxes(QTimer& timer) {
    QObject::connect(&timer, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w);
                box && box->isVisible() && box->icon() == QMessageBox::Critical) {
                std::fprintf(stdout, "box: %s\n", box->text().toUtf8().constData());
                std::fflush(stdout);
                box->button(QMessageBox::Ok)->click();
            }
        }
    });
    timer.start(20);
}

// How the failed allocation before a crash comes, if one does.
enum class Failure { None, Malloc, NothrowNew };

// As the toolkit's unchecked code meets a failed allocation: a null block,
// then a crash at once. Or, with `goOn`, a failure that its caller coped
// with, work going on, and a crash much later.
void CrashAfter(Failure failure, bool goOn) {
    if (failure != Failure::None) {
        LimitAddressSpaceTo(AddressSpace("VmSize:") + (64u << 20));
        if (failure == Failure::NothrowNew) {
            char* volatile block = new (std::nothrow) char[std::size_t(1) << 30];
            delete[] block;
        } else {
            void* volatile block = std::malloc(std::size_t(1) << 30);
            if (block) std::free(block);
        }
    }
    if (goOn) {
        std::string goesOn(4096, 'x');  // later, unrelated work
        std::fprintf(stdout, "went on: %zu\n", goesOn.size());
        std::fflush(stdout);
    }
    raise(SIGSEGV);
}

// An impossible request, made where a handler would make it.
template <class Make>
void ImpossibleRequest(Make make) {
    const std::size_t huge = kSanitized ? std::size_t(1) << 45 : std::size_t(512) << 20;
    LimitAddressSpaceTo(AddressSpace("VmSize:") + (96u << 20));
    make(huge);
}

// What a child process does, by the name the parent gives it: the window is
// loaded, then the scene runs inside the event loop.
struct ChildScene {
    const char* name;
    std::function<void(std::size_t limit)> run;
};

const ChildScene kChildScenes[] = {
    {"sweep",
     [](std::size_t limit) {
         // A run of two million accounts through the real window, the
         // completion message answered; under the limit it may not finish.
         std::fprintf(stdout, "start-up: %zu\n", AddressSpace("VmPeak:"));
         std::fflush(stdout);
         if (limit) LimitAddressSpaceTo(limit);
         SetBox(编辑框5, QString::number(kSweepAccounts));
         ModalDriver driver;
         Click(按钮1);
         std::fprintf(stdout, "finished: %zu\n", AddressSpace("VmPeak:"));
         std::fflush(stdout);
         CurrentMainWindow()->close();
     }},
    {"nested-clicks",
     [](std::size_t) {
         // A run of 20,000 accounts, and inside it a click on "生成账号" each
         // time events are handled, five in all: five runs nested in the
         // first. A timer does not fire inside its own slot: each click arms
         // the next one before it starts its run.
         SetBox(编辑框5, QStringLiteral("20000"));
         ModalDriver driver;  // answers each "账号生成完毕！"
         int clicks = 0;
         std::function<void()> nest = [&] {
             if (++clicks > 5) return;
             QTimer::singleShot(0, nest);
             Click(按钮1);
         };
         QTimer::singleShot(0, nest);
         Click(按钮1);
         std::fprintf(stdout, "deepest: %d\n", HandlerNesting::DeepestLevel());
         std::fflush(stdout);
         CurrentMainWindow()->close();
     }},
    {"crash-after-failed-allocation", [](std::size_t) { CrashAfter(Failure::Malloc, false); }},
    {"crash-after-handled-malloc", [](std::size_t) { CrashAfter(Failure::Malloc, true); }},
    {"crash-after-handled-nothrow-new", [](std::size_t) { CrashAfter(Failure::NothrowNew, true); }},
    {"plain-crash", [](std::size_t) { CrashAfter(Failure::None, false); }},
    {"unknown-control",
     [](std::size_t) {
         Text text;
         ReadText(EditBoxName{"编辑框9"}, text);  // a typo in a handler
     }},
    {"text",
     [](std::size_t) {
         ImpossibleRequest([](std::size_t huge) {
             TextBuilder builder(huge);
             builder.Append('x');
         });
     }},
    {"new",
     [](std::size_t) {
         ImpossibleRequest([](std::size_t huge) {
             char* volatile block = new char[huge];
             block[0] = 1;
         });
     }},
};

int Child(int argc, char** argv, const char* name, std::size_t limit) {
    const ChildScene* scene = nullptr;
    for (const ChildScene& candidate : kChildScenes) {
        if (std::strcmp(candidate.name, name) == 0) scene = &candidate;
    }
    if (!scene) {
        std::fprintf(stderr, "no child scene named '%s'\n", name);
        return 99;
    }
    PrepareProcess();
    InstallMemoryReserve();
    ShellApplication app(argc, argv);
    PrepareApplication(app);
    QTimer dismiss;
    DismissErrorBoxes(dismiss);
    SetPumpHook(&PumpEventsForWork);
    LoadMainWindow({{"GenerateAccounts", &GenerateAccounts}, {"ExportAccounts", &ExportAccounts}});
    QTimer::singleShot(0, [scene, limit] { scene->run(limit); });
    return RunEventLoop();
}

struct Outcome {
    int exitCode = -1;
    bool signalled = false;
    QString out, err;
};

// `stackBytes`: the child's stack limit (ulimit -s), 0 to leave it.
Outcome RunChild(const QStringList& arguments, int timeoutMs = 120000, rlim_t stackBytes = 0) {
    QProcess child;
    if (stackBytes) {
        child.setChildProcessModifier([stackBytes] {
            const rlimit stack{stackBytes, stackBytes};
            setrlimit(RLIMIT_STACK, &stack);
        });
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ASAN_OPTIONS", "allocator_may_return_null=1:detect_leaks=0");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    Outcome outcome;
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished();
        outcome.err = QStringLiteral("<timed out>");
        return outcome;
    }
    outcome.signalled = child.exitStatus() != QProcess::NormalExit;
    outcome.exitCode = child.exitCode();
    outcome.out = QString::fromUtf8(child.readAllStandardOutput());
    outcome.err += QString::fromUtf8(child.readAllStandardError());
    return outcome;
}

std::size_t Figure(const QString& out, const char* name) {
    const QRegularExpressionMatch match =
        QRegularExpression(QString::fromUtf8(name) + QStringLiteral(": (\\d+)")).match(out);
    return match.hasMatch() ? match.captured(1).toULongLong() : 0;
}

}  // namespace

class tst_FatalStop : public QObject {
    Q_OBJECT

private slots:
    void endsWithStatus255AndTheReport_data() {
        QTest::addColumn<QString>("scene");   // a child scene's name: an unknown one ends the child with 99
        QTest::addColumn<QString>("report");  // a pattern for standard error
        QTest::newRow("a text value") << "text" << QStringLiteral("内存不足：无法分配 \\d{9,} 字节");
        QTest::newRow("operator new") << "new" << QStringLiteral("内存不足：无法分配 \\d{9,} 字节");
        // A typo in a control name must not read as a closed window.
        QTest::newRow("unknown control") << "unknown-control" << QStringLiteral("窗口中没有名为“编辑框9”的编辑框");
    }
    void endsWithStatus255AndTheReport() {
        QFETCH(QString, scene);
        QFETCH(QString, report);
        const Outcome child = RunChild({"--child", scene});
        QVERIFY2(!child.signalled, qPrintable(child.err));
        QCOMPARE(child.exitCode, 255);
        QVERIFY2(child.out.contains(QStringLiteral("box: 程序发生运行时错误")), qPrintable(child.out));
        QVERIFY2(QRegularExpression(report).match(child.err).hasMatch(), qPrintable(child.err));
    }

    void aCrashIsRunningOutOfMemoryOnlyAfterAFailedAllocation() {
        if (kSanitized) QSKIP("the address sanitizer brings its own allocator and crash reports");
        const Outcome afterFailure = RunChild({"--child", "crash-after-failed-allocation"});
        QVERIFY2(!afterFailure.signalled, qPrintable(afterFailure.err));
        QCOMPARE(afterFailure.exitCode, 255);
        QVERIFY2(afterFailure.err.contains(QStringLiteral("内存不足：无法分配 1073741824 字节")),
                 qPrintable(afterFailure.err));
        // Any other crash is not dressed up as something else: one with no
        // failure before it, or one long after a failure that was coped with.
        for (const char* how : {"plain-crash", "crash-after-handled-malloc", "crash-after-handled-nothrow-new"}) {
            const Outcome crash = RunChild({"--child", how});
            QVERIFY2(crash.signalled, how);
            QVERIFY2(!crash.err.contains(QStringLiteral("内存不足")), qPrintable(crash.err));
        }
    }

    void nestedClicksOnASmallStack_data() {
        QTest::addColumn<int>("stackKiB");
        QTest::newRow("ulimit -s 1024") << 1024;
        QTest::newRow("the usual 8 MiB") << 8192;
    }
    void nestedClicksOnASmallStack() {
        // The room kept free for the deepest run is in proportion to the
        // stack: a small stack that runs the window takes the first click and
        // nested ones too.
        QFETCH(int, stackKiB);
        const Outcome child = RunChild({"--child", "nested-clicks"}, 120000, rlim_t(stackKiB) << 10);
        QVERIFY2(!child.signalled && child.exitCode == 0, qPrintable(child.err));
        QVERIFY2(child.out.contains(QStringLiteral("deepest: 6")), qPrintable(child.out));
    }

    void noDisplayIsAClearStop_data() {
        QTest::addColumn<QString>("display");  // empty: not set at all
        QTest::addColumn<QString>("says");
        QTest::newRow("DISPLAY not set") << QString() << QStringLiteral("DISPLAY 未设置");
        QTest::newRow("no server at the display") << QStringLiteral(":77") << QStringLiteral("DISPLAY=:77");
    }
    void noDisplayIsAClearStop() {
        QFETCH(QString, display);
        QFETCH(QString, says);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("QT_QPA_PLATFORM");
        env.remove("WAYLAND_DISPLAY");
        env.remove("DISPLAY");
        if (!display.isEmpty()) env.insert("DISPLAY", display);
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(ACCOUNT_GENERATOR_PROGRAM), {});
        QVERIFY(program.waitForFinished(60000));
        const QString err = QString::fromUtf8(program.readAllStandardError());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);  // no abort, no core
        QCOMPARE(program.exitCode(), 255);
        QVERIFY2(err.contains(QStringLiteral("无法打开窗口：连接不到显示服务器")), qPrintable(err));
        QVERIFY2(err.contains(says), qPrintable(err));
    }

    void aRunUnderEveryMemoryLimitFinishesOrStopsCleanly() {
        if (kSanitized) QSKIP("the address sanitizer reserves terabytes of address space: no limit can be set");
        // Without a limit first, for the run's needs at start-up and at its peak.
        const Outcome free = RunChild({"--child", "sweep", "0"}, 300000);
        QCOMPARE(free.exitCode, 0);
        const std::size_t startUp = Figure(free.out, "start-up"), peak = Figure(free.out, "finished");
        QVERIFY2(startUp && peak > startUp, qPrintable(free.out));
        // Ten limits from just above what start-up took to just below the peak.
        QList<std::size_t> limits;
        for (int i = 0; i < 10; ++i) limits << startUp + (peak - startUp) * (2 * i + 1) / 20;
        int finished = 0, stopped = 0, boxes = 0;
        for (std::size_t limit : limits) {
            const Outcome run = RunChild({"--child", "sweep", QString::number(limit)}, 300000);
            const QString what = QStringLiteral("limit %1 MB: status %2%3\n%4")
                                     .arg(limit >> 20)
                                     .arg(run.exitCode)
                                     .arg(run.signalled ? QStringLiteral(" (signal)") : QString())
                                     .arg(run.err.right(600));
            QVERIFY2(!run.signalled, qPrintable(what));
            if (run.exitCode == 0) {
                QVERIFY2(run.out.contains(QStringLiteral("finished")), qPrintable(what));
                ++finished;
            } else {
                QCOMPARE(run.exitCode, 255);
                QVERIFY2(run.err.contains(QStringLiteral("内存不足")), qPrintable(what));
                ++stopped;
                boxes += run.out.contains(QStringLiteral("box: 程序发生运行时错误")) ? 1 : 0;
            }
        }
        qInfo("start-up %zu MB, peak %zu MB: %d of 10 limits stopped cleanly (%d with the error box), %d finished",
              startUp >> 20, peak >> 20, stopped, boxes, finished);
        QVERIFY(stopped > 0);
    }
};

int main(int argc, char** argv) {
    if (argc >= 3 && QByteArray(argv[1]) == "--child") {
        return Child(argc, argv, argv[2], argc >= 4 ? std::strtoull(argv[3], nullptr, 10) : 0);
    }
    QCoreApplication app(argc, argv);
    tst_FatalStop test;
    return QTest::qExec(&test, argc, argv);
}

#include "fatal_stop_test.moc"
