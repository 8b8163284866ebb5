// The labels: when they paint, what they paint, in which colours.

#include <unistd.h>
#include <QAccessible>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QtTest>

#include "gui_support.h"
#include "shell/label.h"
#include "shell/line_box.h"
#include "shell/message.h"
#include "shell/pump.h"

#include "widget_support.h"

class tst_Label : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareWindowTests(); }
    void init() { g_generateClicks = g_exportClicks = 0; }

    void labelPaintsOnTheNextEvents() {
        LoadedWindow w(kCounting);
        QVERIFY(QTest::qWaitForWindowExposed(w.window()));
        auto* status = w.control<Label>(标签6);
        EventCounter paints(QEvent::Paint);
        status->installEventFilter(&paints);
        QTest::qWait(FrameClock::kFrameMilliseconds + 5);
        paints.count = 0;
        QVERIFY(WriteCaption(标签6, TextFromUtf8Lossy("A&B")));
        QCOMPARE(paints.count, 0);  // not during the write
        PumpEvents();
        QTRY_VERIFY(paints.count > 0);
        QCOMPARE(ReadLabel(标签6), QStringLiteral("A&B"));
    }

    void labelShowsAmpersandAsItIs() {
        // "&" is drawn, not taken as a mnemonic marker: the ink of "A&B" is
        // as wide as the three characters, wider than "AB" by about "&".
        LoadedWindow w(kCounting);
        auto* label = w.control<Label>(标签2);
        auto inkWidth = [&](const QString& caption) {
            label->SetCaption(caption);
            const QImage image = label->grab().toImage();
            int left = image.width(), right = -1;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (qGray(image.pixel(x, y)) < 128) left = qMin(left, x), right = qMax(right, x);
                }
            }
            return right - left + 1;
        };
        const QFontMetrics metrics(label->font());
        const int withAmpersand = inkWidth(QStringLiteral("A&B"));
        const int without = inkWidth(QStringLiteral("AB"));
        QVERIFY2(withAmpersand - without >= metrics.horizontalAdvance(QLatin1Char('&')) / 2,
                 qPrintable(QStringLiteral("%1 vs %2").arg(withAmpersand).arg(without)));
    }

    void labelsPaintTheirCaptionInTheButtonTextColour() {
        LoadedWindow w(kCounting);
        auto* label = w.control<Label>(标签2);
        // Under the default palette the look is what it always was: black on
        // the button face.
        QImage expected(label->size() * label->devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
        expected.setDevicePixelRatio(label->devicePixelRatio());
        {
            QPainter painter(&expected);
            painter.setFont(label->font());
            painter.fillRect(label->rect(), label->palette().color(QPalette::Button));
            painter.setPen(Qt::black);
            painter.drawText(label->rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label->Caption());
        }
        QCOMPARE(label->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);
        // Under a dark palette the caption stays readable: light ink.
        QPalette dark = label->palette();
        dark.setColor(QPalette::Button, QColor(0x30, 0x30, 0x30));
        dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
        label->setPalette(dark);
        const QImage image = label->grab().toImage();
        int lightest = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) lightest = qMax(lightest, qGray(image.pixel(x, y)));
        QVERIFY2(lightest > 0xc0, qPrintable(QString::number(lightest)));
    }
};

QTEST_MAIN(tst_Label)
#include "label_test.moc"
