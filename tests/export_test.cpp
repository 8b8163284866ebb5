// "导出数据" on the real window, through the real save dialog and message
// boxes, with real files.

#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QInputMethodEvent>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <functional>
#include <optional>
#include <vector>

#include "accounts/builder.h"
#include "accounts/pump.h"
#include "export/export_accounts.h"
#include "export/write_failure.h"
#include "gui_support.h"
#include "pipe_reader.h"
#include "program_bindings.h"
#include "shell/pump.h"

namespace {

const QString kSaved = QStringLiteral("数据导出成功！");

// Makes a folder immutable for as long as it lives: no file can be made in
// it, not even by root.
struct Immutable {
    explicit Immutable(const QString& path) : fd(open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY)) {
        int flags = 0;
        ok = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
             (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    }
    ~Immutable() {
        int flags = 0;
        if (ok && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0) close(fd);
    }
    int fd;
    bool ok = false;
};

QByteArray Contents(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "<missing>";
    return file.readAll();
}

void Put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Only the files a user would see: no stray temporary file stays behind.
QStringList FilesIn(const QTemporaryDir& folder) {
    return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Exports through the dialog to `path`; `afterAccept` runs once the user
// has confirmed, before the file is written. Returns the messages shown.
QStringList ExportTo(const QString& path, const std::function<void()>& afterAccept = {}) {
    ModalDriver driver;
    driver.Then([&](QWidget* dialog) {
        AcceptSaveDialog(dialog, path);
        if (afterAccept) afterAccept();
    });
    Click(按钮2);
    return driver.texts();
}

// An export of a list that cannot be saved: what the user is told, and
// whether a save dialog was shown at all (it is cancelled if it is).
struct Refusal {
    QStringList texts;
    bool dialogShown = false;
};
Refusal ExportExpectingRefusal() {
    Refusal refusal;
    ModalDriver driver;
    driver.Then([&](QWidget* modal) {
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            refusal.dialogShown = true;
            dialog->reject();
        }
    });
    Click(按钮2);
    refusal.texts = driver.texts();
    return refusal;
}

// Reads what /proc/kmsg holds now, without waiting, where it may be read.
void DrainKernelMessages() {
    const int kmsg = open("/proc/kmsg", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (kmsg < 0) return;
    char buffer[8192];
    while (read(kmsg, buffer, sizeof buffer) > 0) {
    }
    close(kmsg);
}

// What a Chinese input method sends when the user picks the characters.
void TypeWithInputMethod(QWidget* target, const QString& text) {
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(target, &commit);
}

void Generate() {
    ModalDriver driver;
    Click(按钮1);
}

// A failed export, set up as a user would meet it: what is done before the
// window starts, right after the dialog is accepted, after the export, and
// what must hold at the end.
struct FailedWriteScene {
    struct Paths {
        QString folder, file;
    };
    struct Held {  // what a scene keeps until the export is over
        std::optional<PipeReader> reader;
        std::optional<Immutable> locked;
        rlimit savedLimit{};
        void (*savedHandler)(int) = nullptr;
    };
    const char* name;
    const char* step;    // the sentence, with the file's path for %1
    const char* reason;  // the sentence after it
    bool overwriteQuestion;
    std::function<void(const Paths&, Held&)> before, afterAccept, after;
    std::function<void(const Paths&)> check;
};

const char kOpening[] = "无法创建或打开文件“%1”。";
const char kWriting[] = "写入文件“%1”时出错。";

const std::vector<FailedWriteScene>& FailedWriteScenes() {
    static const std::vector<FailedWriteScene> scenes = {
        // The folder disappears between the dialog and the write.
        {"missing folder",
         kOpening,
         "文件夹不存在。",
         false,
         {},
         [](const auto& paths, auto&) { QDir(paths.folder).removeRecursively(); },
         {},
         {}},
        // A folder now stands where the file should go.
        {"target is a folder",
         kOpening,
         "这是一个文件夹，不是文件。",
         false,
         {},
         [](const auto& paths, auto&) { QDir().mkpath(paths.file); },
         {},
         {}},
        // The folder exists but takes no new file, not even from root.
        {"folder that takes nothing",
         kOpening,
         "没有写入权限。",
         false,
         {},
         [](const auto& paths, auto& held) { held.locked.emplace(paths.folder); },
         {},
         {}},
        // The test process caps its own file size, so the write fails half-way.
        {"write fails half-way", kWriting, "文件超出了允许的大小。", true,
         [](const auto& paths, auto& held) {
             Put(paths.file, "precious\r\n");
             getrlimit(RLIMIT_FSIZE, &held.savedLimit);
             held.savedHandler = std::signal(SIGXFSZ, SIG_IGN);
         },
         [](const auto&, auto& held) {
             rlimit cap = held.savedLimit;
             cap.rlim_cur = 512;
             setrlimit(RLIMIT_FSIZE, &cap);
         },
         [](const auto&, auto& held) {
             setrlimit(RLIMIT_FSIZE, &held.savedLimit);
             std::signal(SIGXFSZ, held.savedHandler);
         },
         [](const auto& paths) {
             QCOMPARE(Contents(paths.file), QByteArray("precious\r\n"));
             QCOMPARE(QDir(paths.folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{"accounts.txt"});
         }},
        // A named pipe whose reader takes 100 bytes and leaves: a failed
        // write, never the end of the program.
        {"pipe reader leaves",
         kWriting,
         "读取方已经关闭了管道，数据没有全部写出。",
         true,
         [](const auto& paths, auto& held) {
             held.reader.emplace(paths.file.toStdString(), PipeReader::Manner::QuitAfter100Bytes);
         },
         {},
         {},
         {}},
    };
    return scenes;
}

// Runs `action` the first time the window's events are handled with no
// dialog or question up and `ready` says so: for `ready` a sign that the
// export has begun (bytes in the pipe), this is while the export waits.
void WhileTheExportWaits(
    std::function<void()> action, std::function<bool()> ready = [] { return true; }) {
    QTimer::singleShot(0, [action, ready] {
        if (QApplication::activeModalWidget() || !ready()) {
            WhileTheExportWaits(action, ready);
        } else {
            action();
        }
    });
}

}  // namespace

Q_DECLARE_METATYPE(const FailedWriteScene*)

class tst_Export : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        PrepareWindowTests();
        SetPumpHook(&TestPump::Pump);
    }
    void init() { TestPump::Reset(); }

    void initialListIsSavedByteForByte() {
        QTemporaryDir folder;
        LoadedWindow w(ProgramHandlers());
        Generate();
        const QString path = folder.filePath("accounts.txt");
        QCOMPARE(ExportTo(path), QStringList{kSaved});
        const QByteArray saved = Contents(path);
        QCOMPARE(saved.size(), 1300);
        QCOMPARE(saved, ReadBoxBytes(编辑框1));
        QCOMPARE(saved.count("\r\n"), 100);
        QCOMPARE(FilesIn(folder), QStringList{"accounts.txt"});
    }

    void emptyListGivesAnEmptyFile() {
        QTemporaryDir folder;
        LoadedWindow w(ProgramHandlers());
        const QString fresh = folder.filePath("fresh.txt");
        QCOMPARE(ExportTo(fresh), QStringList{kSaved});
        QCOMPARE(Contents(fresh), QByteArray());
        // An existing file of that name is emptied (after the overwrite question).
        const QString old = folder.filePath("old.txt");
        Put(old, "old content\r\n");
        ModalDriver driver;
        driver.Then([&](QWidget* dialog) { AcceptSaveDialog(dialog, old); });
        driver.Then(AnswerYes);
        Click(按钮2);
        QCOMPARE(driver.texts().last(), kSaved);
        QCOMPARE(Contents(old), QByteArray());
    }

    void overwriteAsksFirstAndReplacesEntirely() {
        QTemporaryDir folder;
        const QString path = folder.filePath("list.txt");
        Put(path, QByteArray(5000, 'o'));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
        LoadedWindow w(ProgramHandlers());
        SetBox(编辑框1, "new\r\n");

        // "No" keeps the dialog open; cancelling then leaves the file alone.
        ModalDriver refuse;
        refuse.Then([&](QWidget* dialog) { AcceptSaveDialog(dialog, path); });
        refuse.Then([](QWidget* question) { static_cast<QMessageBox*>(question)->button(QMessageBox::No)->click(); });
        refuse.Then([](QWidget* dialog) { CancelDialog(dialog); });
        Click(按钮2);
        QCOMPARE(refuse.seen().size(), 1);  // the question, and no message after it
        QCOMPARE(Contents(path), QByteArray(5000, 'o'));

        ModalDriver confirm;
        confirm.Then([&](QWidget* dialog) { AcceptSaveDialog(dialog, path); });
        confirm.Then(AnswerYes);
        Click(按钮2);
        QCOMPARE(confirm.texts().last(), kSaved);
        QCOMPARE(Contents(path), QByteArray("new\r\n"));
        // The replacement keeps the old file's permissions.
        QCOMPARE(QFile::permissions(path) & 0x0FFF,
                 QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadGroup);
        QCOMPARE(FilesIn(folder), QStringList{"list.txt"});
    }

    void cancelChangesNothing() {
        QTemporaryDir folder;
        LoadedWindow w(ProgramHandlers());
        SetBox(编辑框1, "first\r\n");
        ModalDriver first;
        first.Then([](QWidget* dialog) { CancelDialog(dialog); });
        Click(按钮2);
        QVERIFY(first.seen().isEmpty());
        QVERIFY(FilesIn(folder).isEmpty());

        const QString path = folder.filePath("kept.txt");
        QCOMPARE(ExportTo(path), QStringList{kSaved});
        SetBox(编辑框1, "second\r\n");
        QString startedAt;
        ModalDriver later;
        later.Then([&](QWidget* dialog) {
            startedAt = static_cast<QFileDialog*>(dialog)->selectedFiles().value(0);
            CancelDialog(dialog);
        });
        Click(按钮2);
        QVERIFY(later.seen().isEmpty());
        // The second showing starts at the path chosen before.
        QCOMPARE(startedAt, path);
        QCOMPARE(Contents(path), QByteArray("first\r\n"));
        FileDialogSettings settings;
        QVERIFY(ReadDialogSettings(导出对话框, settings));
        QCOMPARE(ToQString(settings.fileName), path);
        QCOMPARE(ToQString(settings.filter), QStringLiteral("文本文件(*.txt)|*.txt"));
    }

    // The dialog lists a folder without reading any file in it: a pipe with
    // no writer, and /proc, where reading kmsg waits for the kernel's next
    // message. The user types the folder, sees it listed, cancels, and the
    // window carries on.
    void theDialogListsAFolderWithoutReadingItsFiles_data() {
        QTest::addColumn<QString>("folder");  // empty: a temporary folder with a pipe in it
        QTest::addColumn<QString>("entry");   // listed, with its type
        QTest::newRow("a named pipe with no writer") << QString() << QStringLiteral("pipe.txt");
        QTest::newRow("/proc") << QStringLiteral("/proc") << QStringLiteral("kmsg");
    }
    void theDialogListsAFolderWithoutReadingItsFiles() {
        QFETCH(QString, folder);
        QFETCH(QString, entry);
        QTemporaryDir temporary;
        if (folder.isEmpty()) {
            folder = temporary.path();
            QCOMPARE(mkfifo(QFile::encodeName(folder + "/pipe.txt").constData(), 0600), 0);
        }
        if (!QFileInfo::exists(folder + '/' + entry)) QSKIP("this system has no such entry");
        // Messages not yet read would let a read of kmsg return: take them,
        // so that one would wait (dmesg keeps them all the same).
        if (entry == QLatin1String("kmsg")) DrainKernelMessages();
        LoadedWindow w(ProgramHandlers());
        QString type;
        ModalDriver driver;
        driver.Then([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            auto* name = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* model = modal->findChild<QFileSystemModel*>();
            QVERIFY(dialog && name && model);
            name->setFocus();
            name->setText(folder);
            QTest::keyClick(name, Qt::Key_Return);  // into the folder, as typed
            QTRY_COMPARE_WITH_TIMEOUT(dialog->directory().absolutePath(), folder, kEventCeilingMs);
            const QModelIndex listed = model->index(folder + '/' + entry);
            QTRY_VERIFY_WITH_TIMEOUT(!(type = model->data(listed.siblingAtColumn(2)).toString()).isEmpty(),
                                     kEventCeilingMs);
            CancelDialog(dialog);
        });
        Click(按钮2);
        QVERIFY2(!type.isEmpty(), "the entry was listed with its type");
        QVERIFY(driver.seen().isEmpty());
        // The window still runs: a generation to its message.
        SetBox(编辑框5, "3");
        ModalDriver generating;
        Click(按钮1);
        QCOMPARE(generating.texts(), QStringList{QStringLiteral("账号生成完毕！")});
    }

    void handEditedChineseIsSavedInCodePage936() {
        QTemporaryDir folder;
        LoadedWindow w(ProgramHandlers());
        auto* list = w.control<QPlainTextEdit>(编辑框1);
        list->setFocus();
        TypeWithInputMethod(list, QStringLiteral("张三"));
        QTest::keyClick(list, Qt::Key_Return);
        TypeWithInputMethod(list, QStringLiteral("李四"));
        QTest::keyClicks(list, "abc");
        TypeWithInputMethod(list, QStringLiteral("€"));
        // A character of the private-use area, as a user-defined font maps it.
        TypeWithInputMethod(list, QStringLiteral("\uE000"));
        const QString path = folder.filePath("hand.txt");
        QCOMPARE(ExportTo(path), QStringList{kSaved});
        QCOMPARE(Contents(path), QByteArray("\xD5\xC5\xC8\xFD\r\n\xC0\xEE\xCB\xC4"
                                            "abc\x80\xAA\xA1"));
    }

    void pathsLongerThan259Bytes() {
        QTemporaryDir root;
        QString folder = root.path();
        for (int i = 0; i < 4; ++i)
            folder += QLatin1Char('/') + QString(80, QChar(u'账'));  // 240 bytes a level in UTF-8
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/列表.txt");
        QVERIFY(path.toUtf8().size() > 900);
        LoadedWindow w(ProgramHandlers());
        SetBox(编辑框1, "long\r\n");
        QCOMPARE(ExportTo(path), QStringList{kSaved});
        QCOMPARE(Contents(path), QByteArray("long\r\n"));
        FileDialogSettings settings;
        ReadDialogSettings(导出对话框, settings);
        QCOMPARE(ToQString(settings.fileName), path);
    }

    void nameWithoutExtensionGetsTxt() {
        QTemporaryDir folder;
        LoadedWindow w(ProgramHandlers());
        SetBox(编辑框1, "x");
        QCOMPARE(ExportTo(folder.filePath("named")), QStringList{kSaved});
        QCOMPARE(Contents(folder.filePath("named.txt")), QByteArray("x"));
    }

    void dialogRefusesAMissingFolder() {
        QTemporaryDir folder;
        LoadedWindow w(ProgramHandlers());
        const QString path = folder.filePath("no/such/folder/a.txt");
        ModalDriver driver;
        QString warning;
        driver.Then([&](QWidget* dialog) { AcceptSaveDialog(dialog, path); });
        driver.Then([&](QWidget* box) {
            warning = static_cast<QMessageBox*>(box)->text();
            static_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
        });
        driver.Then([](QWidget* dialog) { CancelDialog(dialog); });
        Click(按钮2);
        QVERIFY2(warning.contains(QStringLiteral("不存在")), qPrintable(warning));
        QVERIFY(!driver.texts().contains(kSaved));
    }

    void failedWritesSayWhyAndKeepTheOldFile_data() {
        QTest::addColumn<const FailedWriteScene*>("scene");
        for (const FailedWriteScene& scene : FailedWriteScenes()) QTest::newRow(scene.name) << &scene;
    }
    void failedWritesSayWhyAndKeepTheOldFile() {
        QFETCH(const FailedWriteScene*, scene);
        const FailedWriteScene& row = *scene;
        QTemporaryDir root;
        FailedWriteScene::Paths paths{root.filePath("out"), root.filePath("out") + "/accounts.txt"};
        QVERIFY(QDir().mkpath(paths.folder));
        FailedWriteScene::Held held;
        if (row.before) row.before(paths, held);
        LoadedWindow w(ProgramHandlers());
        SetBox(编辑框5, "10000");  // more than a pipe holds
        Generate();

        ModalDriver driver;
        driver.Then([&](QWidget* dialog) {
            AcceptSaveDialog(dialog, paths.file);
            if (row.afterAccept) row.afterAccept(paths, held);
        });
        if (row.overwriteQuestion) driver.Then(AnswerYes);
        Click(按钮2);
        if (row.after) row.after(paths, held);
        if (held.locked && !held.locked->ok) QSKIP("this file system cannot make a folder immutable");
        held.locked.reset();

        const QStringList texts = driver.texts();
        QVERIFY(!texts.isEmpty());
        QVERIFY(!texts.contains(kSaved));
        QCOMPARE(texts.last(), QStringLiteral("数据导出失败：") + QString(row.step).arg(paths.file) +
                                   QLatin1Char('\n') + QString(row.reason));
        if (row.check) row.check(paths);
    }

    void aPipeThatTakesItsTimeKeepsTheWindowLive() {
        // The reader reads only once the window has been used during the
        // export: meanwhile it takes typing, but a click starts no handler.
        QTemporaryDir folder;
        const QString path = folder.filePath("slow-pipe.txt");
        LoadedWindow w(ProgramHandlers());
        SetBox(编辑框5, "10000");  // more than a pipe holds
        Generate();
        const QByteArray list = ReadBoxBytes(编辑框1);
        PipeReader reader(path.toStdString(), PipeReader::Manner::ReadAllOnceReleased);
        bool usedWhileWaiting = false;
        ModalDriver driver;
        driver.Then([&](QWidget* dialog) { AcceptSaveDialog(dialog, path); });
        driver.Then([&](QWidget* question) {
            WhileTheExportWaits(
                [&] {
                    Click(按钮1);
                    QTest::keyClicks(w.control<QLineEdit>(编辑框2), "7");
                    usedWhileWaiting = true;
                    reader.Release();
                },
                [&] { return reader.Unread() > 0; });
            AnswerYes(question);  // the overwrite question
        });
        Click(按钮2);
        reader.Join();
        QVERIFY(usedWhileWaiting);
        QCOMPARE(driver.texts().last(), kSaved);
        QCOMPARE(reader.count(), static_cast<std::uint64_t>(list.size()));
        QCOMPARE(ReadBoxBytes(编辑框1), list);  // no run started
        QCOMPARE(ReadBox(编辑框2), QStringLiteral("7"));
        QCOMPARE(driver.texts().count(QStringLiteral("账号生成完毕！")), 0);
    }

    void aNamedPipeWaitsForItsReader() {
        // Nobody reads the pipe when the export starts: the window waits,
        // live, and the reader that comes then gets the whole list. (That the
        // writer waits when it comes first, whatever the order on this run,
        // is pinned down where the writer is tested alone.)
        QTemporaryDir folder;
        const QString path = folder.filePath("later-pipe.txt");
        QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        LoadedWindow w(ProgramHandlers());
        SetBox(编辑框5, "10000");
        Generate();
        const QByteArray list = ReadBoxBytes(编辑框1);
        std::optional<PipeReader> reader;
        ModalDriver driver;
        driver.Then([&](QWidget* dialog) { AcceptSaveDialog(dialog, path); });
        driver.Then([&](QWidget* question) {
            WhileTheExportWaits([&] { reader.emplace(path.toStdString(), PipeReader::Manner::ReadAll); });
            AnswerYes(question);
        });
        Click(按钮2);
        QVERIFY(reader);
        reader->Join();
        QCOMPARE(driver.texts().last(), kSaved);
        QCOMPARE(reader->count(), static_cast<std::uint64_t>(list.size()));
    }

    void closingTheWindowWhileAnExportWaits_data() {
        QTest::addColumn<bool>("reader");  // a reader that never reads, or none at all
        QTest::newRow("the pipe is full") << true;
        QTest::newRow("nobody has opened the pipe") << false;
    }
    void closingTheWindowWhileAnExportWaits() {
        QFETCH(bool, reader);
        QTemporaryDir folder;
        const QString path = folder.filePath("stuck-pipe.txt");
        std::optional<PipeReader> stuck;
        if (reader) {
            stuck.emplace(path.toStdString(), PipeReader::Manner::NeverRead);
        } else {
            QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        }
        LoadedWindow w(ProgramHandlers());
        SetBox(编辑框5, "10000");
        Generate();
        ModalDriver driver;
        driver.Then([&](QWidget* dialog) { AcceptSaveDialog(dialog, path); });
        driver.Then([&](QWidget* question) {
            WhileTheExportWaits([&] { w.window()->close(); });
            AnswerYes(question);
        });
        QTimer::singleShot(0, [] { Click(按钮2); });
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(RunEventLoop(), 0);
        // Ended by the close, not by the stall limit, and quietly.
        QVERIFY2(clock.elapsed() < kStallSeconds * 1000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(driver.seen().size() == 1);  // the overwrite question, and no message after it
    }

    void theFirstDialogOpensInAUsableHome_data() {
        QTest::addColumn<QByteArray>("home");  // "-" leaves HOME unset
        QTest::newRow("HOME not set") << QByteArray("-");
        QTest::newRow("HOME empty") << QByteArray("");
        QTest::newRow("HOME missing") << QByteArray("/nonexistent/home");
    }
    void theFirstDialogOpensInAUsableHome() {
        // Not the program's own folder: the home that the password database
        // records.
        QFETCH(QByteArray, home);
        const passwd* user = getpwuid(getuid());
        QVERIFY(user && QFileInfo(QFile::decodeName(user->pw_dir)).isDir());
        const QByteArray oldHome = qgetenv("HOME");
        if (home == "-") {
            qunsetenv("HOME");
        } else {
            qputenv("HOME", home);
        }
        QString opened;
        {
            LoadedWindow w(ProgramHandlers());
            ModalDriver driver;
            driver.Then([&](QWidget* dialog) {
                opened = static_cast<QFileDialog*>(dialog)->directory().absolutePath();
                CancelDialog(dialog);
            });
            Click(按钮2);
        }
        qputenv("HOME", oldHome);
        QCOMPARE(opened, QDir(QFile::decodeName(user->pw_dir)).absolutePath());
    }

    void nothingIsKeptBetweenRuns() {
        // The save dialog must not write the user's Qt settings: the export
        // adds nothing under HOME.
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config")));
        auto everything = [&] {
            QStringList found;
            QDirIterator it(home.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) found << it.next();
            return found;
        };
        QDir(home.path()).mkpath("Documents");
        const QStringList before = everything();
        {
            QTemporaryDir folder;
            LoadedWindow w(ProgramHandlers());
            QCOMPARE(ExportTo(folder.filePath("a.txt")), QStringList{kSaved});
            QCOMPARE(ExportTo(folder.filePath("b.txt")), QStringList{kSaved});
        }
        QCOMPARE(everything(), before);
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
    }

    void deviceTargetIsWrittenInPlace() {
        QTemporaryDir folder;
        const QString path = folder.filePath("null-device.txt");
        // A node of our own with the numbers of the null device, never /dev itself.
        if (mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("cannot make a device node here");
        LoadedWindow w(ProgramHandlers());
        Generate();
        ModalDriver driver;
        driver.Then([&](QWidget* dialog) { AcceptSaveDialog(dialog, path); });
        driver.Then([](QWidget* box) {  // the overwrite question, where the dialog asks one
            if (auto* question = qobject_cast<QMessageBox*>(box); question && question->button(QMessageBox::Yes))
                AnswerYes(box);
        });
        Click(按钮2);
        QCOMPARE(driver.texts().last(), kSaved);
        struct stat node {};
        QCOMPARE(stat(QFile::encodeName(path).constData(), &node), 0);
        QVERIFY(S_ISCHR(node.st_mode));
        QCOMPARE(FilesIn(folder), QStringList{"null-device.txt"});
    }

    void listPastedFullOfUnsavableCharactersDuringARun() {
        QTemporaryDir folder;
        LoadedWindow w(ProgramHandlers());
        SetBox(编辑框5, "50");
        QString pasted;
        for (int i = 0; i < 2000; ++i) pasted += QStringLiteral("😀ä\u00A0");
        // Halfway through the run the user pastes into the list.
        TestPump::Reset();
        TestPump::At(200, [&] {
            auto* box = w.control<QPlainTextEdit>(编辑框1);
            box->moveCursor(QTextCursor::End);
            box->insertPlainText(pasted);
        });
        Generate();
        const QString list = ReadBox(编辑框1);
        QVERIFY(list.contains(pasted));
        const Refusal refusal = ExportExpectingRefusal();
        QVERIFY(!refusal.dialogShown);
        QCOMPARE(refusal.texts.size(), 1);
        QVERIFY2(refusal.texts[0].contains(QStringLiteral("U+1F600")), qPrintable(refusal.texts[0]));
        QVERIFY(FilesIn(folder).isEmpty());
        QCOMPARE(ReadBox(编辑框1), list);  // nothing lost
    }

    void characterOutsideCodePage936IsRefused_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("shown");  // how the message names the character
        QTest::newRow("a letter") << QStringLiteral("abc\r\n中文ä\r\n") << QStringLiteral("“ä”(U+00E4)");
        // Shown raw, it would turn the message around.
        QTest::newRow("a right-to-left override")
            << QStringLiteral("abc\r\n中文\u202E\r\n") << QStringLiteral("字符U+202E无法");
    }
    void characterOutsideCodePage936IsRefused() {
        QFETCH(QString, list);
        QFETCH(QString, shown);
        QTemporaryDir folder;
        LoadedWindow w(ProgramHandlers());
        // A file saved before, which a dialog would offer to replace.
        const QString path = folder.filePath("saved-before.txt");
        QCOMPARE(ExportTo(path), QStringList{kSaved});
        SetBox(编辑框1, list);
        // Refused before any dialog asks for a file.
        const Refusal refusal = ExportExpectingRefusal();
        QVERIFY(!refusal.dialogShown);
        QCOMPARE(refusal.texts.size(), 1);
        const QString& said = refusal.texts[0];
        QVERIFY2(said.startsWith(QStringLiteral("数据未导出：第 2 行")), qPrintable(said));
        QVERIFY2(said.contains(shown), qPrintable(said));
        QVERIFY(!said.contains(QChar(0x202E)));
        QCOMPARE(FilesIn(folder), QStringList{"saved-before.txt"});
        QCOMPARE(ReadBox(编辑框1), list);
        // Mended, the list is saved as usual.
        SetBox(编辑框1, QStringLiteral("abc\r\n"));
        ModalDriver driver;
        driver.Then([&](QWidget* dialog) { AcceptSaveDialog(dialog, path); });
        driver.Then([](QWidget* question) { AnswerYes(question); });
        Click(按钮2);
        QCOMPARE(driver.texts().last(), kSaved);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("abc\r\n"));
    }
};

QTEST_MAIN(tst_Export)
#include "export_test.moc"
