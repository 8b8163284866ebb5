// The real window of the Windows build, in this process, on Windows' own
// platform plugin (under wine and Xvfb here), run from the package folder:
// its 16 controls, a list made with a fixed tick count, and the export of
// that list through the real save dialog, in Chinese, byte for byte the list
// the Linux build makes (EXPECTED_LIST, a file).

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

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
            if (control.kind == ControlKind::FileDialog) continue;  // a dialog, shown on demand
            const QString name = FromUtf8(control.name);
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

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = QDir::toNativeSeparators(folder.filePath(QStringLiteral("账号.txt")));
        ModalDriver driver;
        QStringList buttons;
        driver.Then([&](QWidget* dialog) {
            // The toolkit's own words come from the Chinese translations shipped.
            for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) buttons << button->text();
            AcceptSaveDialog(dialog, path);
        });
        driver.ThenDismiss();
        Click(按钮2);
        QCOMPARE(driver.texts(), QStringList{QStringLiteral("数据导出成功！")});
        QVERIFY2(buttons.join(QLatin1Char(' ')).contains(QStringLiteral("保存")), qPrintable(buttons.join(' ')));
        QCOMPARE(driver.seen().first().buttons, QStringList{QStringLiteral("确定")});
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), expected);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{QStringLiteral("账号.txt")});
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
        driver.Then([&](QWidget* dialog) { AcceptSaveDialog(dialog, QDir::toNativeSeparators(path)); });
        driver.Then([](QWidget* question) { AnswerYes(question); });
        driver.ThenDismiss();
        Click(按钮2);
        QCOMPARE(driver.texts().size(), 2);  // the overwrite question, then the failure
        const QString said = driver.texts().last();
        QVERIFY2(said.contains(QStringLiteral("“") + QDir::toNativeSeparators(path) + QStringLiteral("”")),
                 qPrintable(said));
        QVERIFY2(!said.contains(QLatin1Char('/')), qPrintable(said));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
};

QTEST_MAIN(tst_WindowsWindow)
#include "window_test.moc"
