// The labels: when they paint, what they paint, in which colours.

#include <QtTest>

#include "gui_support.h"
#include "shell/label.h"
#include "shell/pump.h"

#include "widget_support.h"

class tst_Label : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareWindowTests(); }

    void labelPaintsOnTheNextEvents() {
        LoadedWindow w(kCounting);
        QVERIFY(QTest::qWaitForWindowExposed(w.window(), kEventCeilingMs));
        PaintRecorder paints;
        w.control<Label>(标签6)->installEventFilter(&paints);
        QVERIFY(WriteCaption(标签6, TextFromUtf8Lossy("A&B")));
        QVERIFY(paints.painted.isEmpty());  // not during the write
        PumpEvents();
        QTRY_VERIFY_WITH_TIMEOUT(paints.painted.contains(QStringLiteral("A&B")), kEventCeilingMs);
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

    void labelsPaintTheirCaptionInTheButtonTextColour_data() {
        QTest::addColumn<QColor>("face");  // QPalette::Button; none: the default palette
        QTest::addColumn<QColor>("ink");   // QPalette::ButtonText
        QTest::newRow("the default palette") << QColor() << QColor();
        QTest::newRow("a dark palette") << QColor(0x30, 0x30, 0x30) << QColor(0xee, 0xee, 0xee);
        QTest::newRow("a coloured palette") << QColor(0x10, 0x20, 0x80) << QColor(0xff, 0xe0, 0x20);
    }
    void labelsPaintTheirCaptionInTheButtonTextColour() {
        // Judged from the picture alone: the button face fills the label,
        // the caption is drawn on it in the button-text colour (antialiased
        // edges lie between the two), from the left, centred top to bottom,
        // as wide as the font says the caption is.
        QFETCH(QColor, face);
        QFETCH(QColor, ink);
        LoadedWindow w(kCounting);
        auto* label = w.control<Label>(标签2);
        if (face.isValid()) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::Button, face);
            palette.setColor(QPalette::ButtonText, ink);
            label->setPalette(palette);
        }
        face = label->palette().color(QPalette::Button);
        ink = label->palette().color(QPalette::ButtonText);
        const QImage image = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const auto near = [](QRgb p, const QColor& c, int tolerance) {
            return qAbs(qRed(p) - c.red()) <= tolerance && qAbs(qGreen(p) - c.green()) <= tolerance &&
                   qAbs(qBlue(p) - c.blue()) <= tolerance;
        };
        const auto between = [&](QRgb p) {
            const auto within = [](int v, int a, int b) { return v >= qMin(a, b) - 8 && v <= qMax(a, b) + 8; };
            return within(qRed(p), face.red(), ink.red()) && within(qGreen(p), face.green(), ink.green()) &&
                   within(qBlue(p), face.blue(), ink.blue());
        };
        int faceCount = 0, inkCount = 0, left = image.width(), right = -1, top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                QVERIFY2(between(p), qPrintable(QStringLiteral("(%1, %2) is #%3").arg(x).arg(y).arg(p, 0, 16)));
                if (near(p, face, 8)) {
                    ++faceCount;
                    continue;
                }
                if (near(p, ink, 48)) ++inkCount;
                left = qMin(left, x), right = qMax(right, x), top = qMin(top, y), bottom = qMax(bottom, y);
            }
        }
        QVERIFY2(inkCount >= 20, qPrintable(QString::number(inkCount)));
        QVERIFY(faceCount > image.width() * image.height() / 2);
        const qreal ratio = label->devicePixelRatio();
        const int advance = qRound(QFontMetrics(label->font()).horizontalAdvance(label->Caption()) * ratio);
        QVERIFY2(left <= 3 * ratio, qPrintable(QString::number(left)));
        QVERIFY2(qAbs((right - left + 1) - advance) <= advance / 5,
                 qPrintable(QStringLiteral("ink %1 wide, caption %2").arg(right - left + 1).arg(advance)));
        QVERIFY2(qAbs((top + bottom) / 2 - image.height() / 2) <= 3 * ratio,
                 qPrintable(QStringLiteral("ink from %1 to %2 of %3").arg(top).arg(bottom).arg(image.height())));
    }
};

QTEST_MAIN(tst_Label)
#include "label_test.moc"
