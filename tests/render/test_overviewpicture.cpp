#include "render/ecg/overviewpicture.h"

#include <QImage>
#include <QPainter>
#include <QTest>

// The frame of the screen over the overview's trend. A move of the view repaints only where the frame
// was and where it is, so every pixel the frame touches must lie within the bounds given for it: a pixel
// outside would stay on screen after the frame has moved on.
class TestOverviewPicture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void frameStaysWithinItsBounds_data()
    {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("samplesPerLead");
        QTest::newRow("start of the recording") << qint64(0) << qint64(5000) << qint64(300000);
        QTest::newRow("between pixels") << qint64(12345) << qint64(4321) << qint64(99991);
        QTest::newRow("a screen of a day, widened to be seen") << qint64(21600000) << qint64(5000) << qint64(43200000);
        QTest::newRow("end of the recording") << qint64(295000) << qint64(5000) << qint64(300000);
        QTest::newRow("past the end") << qint64(299000) << qint64(5000) << qint64(300000);
        QTest::newRow("the whole recording") << qint64(0) << qint64(30000) << qint64(30000);
    }
    void frameStaysWithinItsBounds()
    {
        QFETCH(qint64, start);
        QFETCH(qint64, count);
        QFETCH(qint64, samplesPerLead);
        const QRect trend(44, 2, 1001, 58);
        QImage image(1100, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        OverviewPicture::paintFrame(painter, trend, start, count, samplesPerLead);
        painter.end();
        const QRect bounds = OverviewPicture::frameBounds(trend, start, count, samplesPerLead);
        QRect painted;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != 0) {
                    painted |= QRect(x, y, 1, 1);
                }
            }
        }
        QVERIFY(!painted.isEmpty());
        QVERIFY2(bounds.contains(painted), qPrintable(QStringLiteral("painted %1,%2 %3x%4 outside %5,%6 %7x%8")
                                                          .arg(painted.x())
                                                          .arg(painted.y())
                                                          .arg(painted.width())
                                                          .arg(painted.height())
                                                          .arg(bounds.x())
                                                          .arg(bounds.y())
                                                          .arg(bounds.width())
                                                          .arg(bounds.height())));
        // Little more than the frame: the point is to repaint less than the strip.
        QVERIFY(bounds.width() <= painted.width() + 4);
    }

    void noFrameWithoutARecording()
    {
        QVERIFY(OverviewPicture::frameBounds(QRect(44, 2, 1000, 58), 0, 5000, 0).isEmpty());
        QVERIFY(OverviewPicture::frameBounds(QRect(), 0, 5000, 300000).isEmpty());
    }
};

QTEST_MAIN(TestOverviewPicture)
#include "test_overviewpicture.moc"
