// The status line as a screen reader hears it, in this process, with the
// accessibility bridge active (run by accessibility_test.sh, on a private X
// server and accessibility bus): every account of a run writes the status
// line, but its name changes reach assistive technology at most once a frame,
// and the last one is the run's final caption.

#include <QAccessible>
#include <QElapsedTimer>
#include <QtTest>

#include "gui_support.h"
#include "program_bindings.h"

namespace {

QObject* g_status = nullptr;
QStringList g_announced;

void Listen(QAccessibleEvent* event) {
    if (event->type() == QAccessible::NameChanged && event->object() == g_status)
        g_announced << event->accessibleInterface()->text(QAccessible::Name);
}

}  // namespace

class tst_Accessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        PrepareWindowTests();
        BindProgramHooks();
        // The bridge turns itself on once it has reached the accessibility bus.
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), kEventCeilingMs);
    }

    void theStatusLineIsAnnouncedAtMostOnceAFrame_data() {
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("last");
        QTest::newRow("a run of 10,000") << QStringLiteral("10000") << QStringLiteral("  账号生成完毕！");
        QTest::newRow("an empty run") << QStringLiteral("0") << QStringLiteral("  账号生成完毕！");
    }
    void theStatusLineIsAnnouncedAtMostOnceAFrame() {
        QFETCH(QString, count);
        QFETCH(QString, last);
        LoadedWindow w(ProgramHandlers());
        QVERIFY(QTest::qWaitForWindowExposed(w.window(), kEventCeilingMs));
        g_status = w.control(标签6);
        g_announced.clear();
        QAccessible::installUpdateHandler(&Listen);
        SetBox(编辑框2, QString());
        SetBox(编辑框3, QString());
        SetBox(编辑框4, QStringLiteral("3"));
        SetBox(编辑框5, count);
        ModalDriver driver;
        QElapsedTimer run;
        run.start();
        Click(按钮1);
        const qint64 elapsed = run.elapsed();
        QTRY_VERIFY_WITH_TIMEOUT(!g_announced.isEmpty() && g_announced.last() == last, kEventCeilingMs);
        QAccessible::installUpdateHandler(nullptr);
        // No more than the frames the run took (a slower run only has more).
        QVERIFY2(g_announced.size() <= elapsed / FrameClock::kFrameMilliseconds + 2,
                 qPrintable(QStringLiteral("%1 announcements in %2 ms").arg(g_announced.size()).arg(elapsed)));
    }
};

QTEST_MAIN(tst_Accessibility)
#include "accessibility_test.moc"
