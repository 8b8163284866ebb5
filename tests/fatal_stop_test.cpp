// What the program cannot continue from ends it with status 255 and the
// message on standard error, through the fatal error box where a window can
// still show one, never by a signal or a core dump: running out of memory
// (the report names the bytes asked for), a control name that the form does
// not hold, no display to open the window on. Each case runs in a child
// process; the memory cases limit its address space. However the program
// ends, a list it was saving leaves no temporary file.

#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <optional>

#include <cstdio>
#include <cstring>
#include <functional>
#include <new>

#include "export/file_writer.h"
#include "gui_support.h"
#include "program_bindings.h"
#include "shell/app.h"
#include "shell/controls.h"
#include "shell/dispatch.h"
#include "shell/event_loop.h"
#include "shell/memory.h"
#include "shell/message.h"
#include "text/cp936.h"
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

// What a child process does, by the name the parent gives it on the command
// line: the window is loaded, then the scene runs inside the event loop.
enum class Scene {
    Sweep,
    NestedClicks,
    CrashAfterFailedAllocation,
    CrashAfterHandledMalloc,
    CrashAfterHandledNothrowNew,
    PlainCrash,
    SegvWhileSaving,
    BusWhileSaving,
    OutOfMemoryCrashWhileSaving,
    FatalStopWhileSaving,
    UnknownControl,
    TextValue,
    OperatorNew,
};

struct ChildScene {
    Scene scene;
    const char* name;
    std::function<void(const char* argument)> run;
};

// How a save in progress meets its end.
enum class Ending { Segv, Bus, CrashAfterFailedAllocation, FatalStop };

// A list being saved, as "导出数据" saves it, when the program meets its end.
void EndWhileSaving(const std::string& path, Ending ending) {
    SafeFileWriter writer;
    if (!writer.Open(path).ok() || !writer.Write(std::string(64 << 20, 'x')).ok()) std::_Exit(98);
    switch (ending) {
    case Ending::Segv: raise(SIGSEGV); break;
    case Ending::Bus: raise(SIGBUS); break;
    case Ending::CrashAfterFailedAllocation: CrashAfter(Failure::Malloc, false); break;
    case Ending::FatalStop: StopWithRuntimeError(TextFromUtf8Lossy("程序错误")); break;
    }
    std::_Exit(97);
}

const ChildScene kChildScenes[] = {
    {Scene::Sweep, "sweep",
     [](const char* argument) {
         const std::size_t limit = std::strtoull(argument, nullptr, 10);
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
    {Scene::NestedClicks, "nested-clicks",
     [](const char*) {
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
    {Scene::CrashAfterFailedAllocation, "crash-after-failed-allocation",
     [](const char*) { CrashAfter(Failure::Malloc, false); }},
    {Scene::CrashAfterHandledMalloc, "crash-after-handled-malloc",
     [](const char*) { CrashAfter(Failure::Malloc, true); }},
    {Scene::CrashAfterHandledNothrowNew, "crash-after-handled-nothrow-new",
     [](const char*) { CrashAfter(Failure::NothrowNew, true); }},
    {Scene::PlainCrash, "plain-crash", [](const char*) { CrashAfter(Failure::None, false); }},
    {Scene::SegvWhileSaving, "segv-while-saving", [](const char* path) { EndWhileSaving(path, Ending::Segv); }},
    {Scene::BusWhileSaving, "bus-while-saving", [](const char* path) { EndWhileSaving(path, Ending::Bus); }},
    {Scene::OutOfMemoryCrashWhileSaving, "out-of-memory-crash-while-saving",
     [](const char* path) { EndWhileSaving(path, Ending::CrashAfterFailedAllocation); }},
    {Scene::FatalStopWhileSaving, "fatal-stop-while-saving",
     [](const char* path) { EndWhileSaving(path, Ending::FatalStop); }},
    {Scene::UnknownControl, "unknown-control",
     [](const char*) {
         Text text;
         ReadText(EditBoxName{"编辑框9"}, text);  // a typo in a handler
     }},
    {Scene::TextValue, "text",
     [](const char*) {
         ImpossibleRequest([](std::size_t huge) {
             TextBuilder builder(huge);
             builder.Append('x');
         });
     }},
    {Scene::OperatorNew, "new",
     [](const char*) {
         ImpossibleRequest([](std::size_t huge) {
             char* volatile block = new char[huge];
             block[0] = 1;
         });
     }},
};

int Child(int argc, char** argv, const char* name, const char* argument) {
    const ChildScene* scene = nullptr;
    for (const ChildScene& candidate : kChildScenes) {
        if (std::strcmp(candidate.name, name) == 0) scene = &candidate;
    }
    if (!scene) {
        std::fprintf(stderr, "no child scene named '%s'\n", name);
        return 99;
    }
    // As the program starts.
    BindProgramHooks();
    PrepareProcess();
    InstallMemoryReserve();
    ShellApplication app(argc, argv);
    QTimer dismiss;
    DismissErrorBoxes(dismiss);
    StartWindow(app, ProgramHandlers());
    QTimer::singleShot(0, [scene, argument] { scene->run(argument); });
    return RunEventLoop();
}

struct Outcome {
    int exitCode = -1;
    bool signalled = false;
    QString out, err;
};

// How a child is run.
struct ChildSettings {
    rlim_t stackBytes = 0;             // its stack limit (ulimit -s), 0 to leave it
    bool withoutUnnamedFiles = false;  // as on a file system that cannot make them
};

// A child runs until it ends; ten minutes is far beyond any of them, on a
// machine however busy.
constexpr int kChildCeilingMs = 600000;

const char* SceneName(Scene scene) {
    for (const ChildScene& candidate : kChildScenes) {
        if (candidate.scene == scene) return candidate.name;
    }
    return "?";
}

// Runs `scene` in a child process of this program, with `argument`.
Outcome RunChild(Scene scene, const QString& argument = {}, ChildSettings settings = {}) {
    const QStringList arguments{QStringLiteral("--child"), QString::fromUtf8(SceneName(scene)), argument};
    const rlim_t stackBytes = settings.stackBytes;
    QProcess child;
    if (stackBytes) {
        child.setChildProcessModifier([stackBytes] {
            const rlimit stack{stackBytes, stackBytes};
            setrlimit(RLIMIT_STACK, &stack);
        });
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ASAN_OPTIONS", "allocator_may_return_null=1:detect_leaks=0:verify_asan_link_order=0");
    if (settings.withoutUnnamedFiles) env.insert("LD_PRELOAD", QStringLiteral(NO_UNNAMED_FILES_LIBRARY));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    Outcome outcome;
    if (!child.waitForFinished(kChildCeilingMs)) {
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

Q_DECLARE_METATYPE(Scene)

class tst_FatalStop : public QObject {
    Q_OBJECT

private slots:
    void endsWithStatus255AndTheReport_data() {
        QTest::addColumn<Scene>("scene");
        QTest::addColumn<QString>("report");  // a pattern for standard error
        QTest::newRow("a text value") << Scene::TextValue << QStringLiteral("内存不足：无法分配 \\d{9,} 字节");
        QTest::newRow("operator new") << Scene::OperatorNew << QStringLiteral("内存不足：无法分配 \\d{9,} 字节");
        // A typo in a control name must not read as a closed window.
        QTest::newRow("unknown control") << Scene::UnknownControl << QStringLiteral("窗口中没有名为“编辑框9”的编辑框");
    }
    void endsWithStatus255AndTheReport() {
        QFETCH(Scene, scene);
        QFETCH(QString, report);
        const Outcome child = RunChild(scene);
        QVERIFY2(!child.signalled, qPrintable(child.err));
        QCOMPARE(child.exitCode, 255);
        QVERIFY2(child.out.contains(QStringLiteral("box: 程序发生运行时错误")), qPrintable(child.out));
        QVERIFY2(QRegularExpression(report).match(child.err).hasMatch(), qPrintable(child.err));
    }

    void aCrashIsRunningOutOfMemoryOnlyAfterAFailedAllocation() {
        if (kSanitized) QSKIP("the address sanitizer brings its own allocator and crash reports");
        const Outcome afterFailure = RunChild(Scene::CrashAfterFailedAllocation);
        QVERIFY2(!afterFailure.signalled, qPrintable(afterFailure.err));
        QCOMPARE(afterFailure.exitCode, 255);
        QVERIFY2(afterFailure.err.contains(QStringLiteral("内存不足：无法分配 1073741824 字节")),
                 qPrintable(afterFailure.err));
        // Any other crash is not dressed up as something else: one with no
        // failure before it, or one long after a failure that was coped with.
        for (const Scene how :
             {Scene::PlainCrash, Scene::CrashAfterHandledMalloc, Scene::CrashAfterHandledNothrowNew}) {
            const Outcome crash = RunChild(how);
            QVERIFY2(crash.signalled, SceneName(how));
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
        ChildSettings settings;
        settings.stackBytes = rlim_t(stackKiB) << 10;
        const Outcome child = RunChild(Scene::NestedClicks, {}, settings);
        QVERIFY2(!child.signalled && child.exitCode == 0, qPrintable(child.err));
        QVERIFY2(child.out.contains(QStringLiteral("deepest: 6")), qPrintable(child.out));
    }

    void aSaveInProgressLeavesNothingHoweverTheProgramEnds_data() {
        QTest::addColumn<Scene>("scene");
        QTest::addColumn<bool>("withoutUnnamedFiles");
        QTest::addColumn<bool>("signalled");  // ends by the signal, or else with status 255
        const struct {
            const char* name;
            Scene scene;
            bool signalled;
            bool plainBuildOnly;  // the address sanitizer handles crashes its own way
        } endings[] = {
            {"SIGSEGV", Scene::SegvWhileSaving, true, true},
            {"SIGBUS", Scene::BusWhileSaving, true, true},
            {"a crash after a failed allocation", Scene::OutOfMemoryCrashWhileSaving, false, true},
            {"the fatal error box", Scene::FatalStopWhileSaving, false, false},
        };
        for (const auto& ending : endings) {
            if (ending.plainBuildOnly && kSanitized) continue;
            for (const bool without : {false, true}) {
                QTest::addRow("%s, %s", ending.name, without ? "named temporary file" : "unnamed new file")
                    << ending.scene << without << ending.signalled;
            }
        }
    }
    void aSaveInProgressLeavesNothingHoweverTheProgramEnds() {
        QFETCH(Scene, scene);
        QFETCH(bool, withoutUnnamedFiles);
        QFETCH(bool, signalled);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString list = folder.filePath(QStringLiteral("list.txt"));
        {
            QFile old(list);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("precious");
        }
        ChildSettings settings;
        settings.withoutUnnamedFiles = withoutUnnamedFiles;
        const Outcome child = RunChild(scene, list, settings);
        QVERIFY2(child.signalled == signalled, qPrintable(child.err));
        if (!signalled) QCOMPARE(child.exitCode, 255);
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("list.txt")});
        QFile old(list);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("precious"));
    }

    void noDisplayIsAClearStop_data() {
        QTest::addColumn<bool>("set");  // DISPLAY set to a display no server answers, or not set
        QTest::addColumn<QString>("says");
        QTest::newRow("DISPLAY not set") << false << QStringLiteral("DISPLAY 未设置");
        QTest::newRow("no server at the display") << true << QStringLiteral("DISPLAY=");
    }
    void noDisplayIsAClearStop() {
        QFETCH(bool, set);
        QFETCH(QString, says);
        // A display number that no server can take while this runs: its
        // abstract socket name is held here, bound but never listening, and
        // its socket file does not exist.
        int held = -1;
        QString display;
        for (int number = 1000; set && held < 0 && number < 2000; ++number) {
            const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
            struct stat file {};
            if (stat(name.c_str(), &file) == 0) continue;
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path + 1, name.data(), name.size());
            const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
            if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) {
                held = fd;
                display = QStringLiteral(":%1").arg(number);
            } else {
                close(fd);
            }
        }
        QVERIFY(!set || held >= 0);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("QT_QPA_PLATFORM");
        env.remove("WAYLAND_DISPLAY");
        env.remove("DISPLAY");
        if (set) env.insert("DISPLAY", display);
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(ACCOUNT_GENERATOR_PROGRAM), {});
        const bool finished = program.waitForFinished(kChildCeilingMs);
        if (held >= 0) close(held);
        if (!finished) program.kill();
        QVERIFY(finished);
        const QString err = QString::fromUtf8(program.readAllStandardError());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);  // no abort, no core
        QCOMPARE(program.exitCode(), 255);
        QVERIFY2(err.contains(QStringLiteral("无法打开窗口：连接不到显示服务器")), qPrintable(err));
        QVERIFY2(err.contains(says + display), qPrintable(err));
    }

    // Under ten address-space limits, from just above what start-up takes to
    // just below the peak of a run without one, a run of two million
    // accounts finishes or stops cleanly for lack of memory; never a signal.
    // The tightest limit stops it. One child a row, so that no row runs long
    // on a busy machine; each row measures the run without a limit first,
    // if no row before it has.
    void aRunUnderAMemoryLimitFinishesOrStopsCleanly_data() {
        QTest::addColumn<int>("tenth");
        for (int tenth = 1; tenth <= 10; ++tenth) QTest::addRow("limit %d of 10", tenth) << tenth;
    }
    void aRunUnderAMemoryLimitFinishesOrStopsCleanly() {
        if (kSanitized) QSKIP("the address sanitizer reserves terabytes of address space: no limit can be set");
        QFETCH(int, tenth);
        if (!unlimited_) {
            const Outcome free = RunChild(Scene::Sweep, QStringLiteral("0"));
            QCOMPARE(free.exitCode, 0);
            const Unlimited measured{Figure(free.out, "start-up"), Figure(free.out, "finished")};
            QVERIFY2(measured.startUp && measured.peak > measured.startUp, qPrintable(free.out));
            unlimited_ = measured;
        }
        const std::size_t limit = unlimited_->startUp + (unlimited_->peak - unlimited_->startUp) * (2 * tenth - 1) / 20;
        const Outcome run = RunChild(Scene::Sweep, QString::number(limit));
        const QString what = QStringLiteral("limit %1 MB of start-up %2 MB and peak %3 MB: status %4%5\n%6")
                                 .arg(limit >> 20)
                                 .arg(unlimited_->startUp >> 20)
                                 .arg(unlimited_->peak >> 20)
                                 .arg(run.exitCode)
                                 .arg(run.signalled ? QStringLiteral(" (signal)") : QString())
                                 .arg(run.err.right(600));
        QVERIFY2(!run.signalled, qPrintable(what));
        if (tenth == 1) QVERIFY2(run.exitCode != 0, qPrintable(what));
        if (run.exitCode == 0) {
            QVERIFY2(run.out.contains(QStringLiteral("finished")), qPrintable(what));
        } else {
            QCOMPARE(run.exitCode, 255);
            QVERIFY2(run.err.contains(QStringLiteral("内存不足")), qPrintable(what));
        }
    }

private:
    // What the run without a limit takes at start-up and at its peak.
    struct Unlimited {
        std::size_t startUp = 0, peak = 0;
    };
    std::optional<Unlimited> unlimited_;
};

int main(int argc, char** argv) {
    if (argc >= 3 && QByteArray(argv[1]) == "--child") {
        return Child(argc, argv, argv[2], argc >= 4 ? argv[3] : "");
    }
    QCoreApplication app(argc, argv);
    tst_FatalStop test;
    return QTest::qExec(&test, argc, argv);
}

#include "fatal_stop_test.moc"
