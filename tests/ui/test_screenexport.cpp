#include "ui/ecg/screenexport.h"

#include <QTest>

// The file the export's save dialog leads to: the kind a typed name ends in wins over the kind the
// dialog shows, so that "strip.png" typed under PDF documents is a picture, not "strip.png.pdf".
class TestScreenExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exportPathFollowsTheTypedName_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("pngShown");
        QTest::addColumn<QString>("path");
        QTest::newRow("no ending, PDF shown") << "/home/li/ecg" << false << "/home/li/ecg.pdf";
        QTest::newRow("no ending, PNG shown") << "/home/li/ecg" << true << "/home/li/ecg.png";
        QTest::newRow("png typed, PDF shown") << "/home/li/ecg.png" << false << "/home/li/ecg.png";
        QTest::newRow("PNG typed, PDF shown") << "/home/li/ecg.PNG" << false << "/home/li/ecg.PNG";
        QTest::newRow("pdf typed, PNG shown") << "/home/li/ecg.pdf" << true << "/home/li/ecg.pdf";
        QTest::newRow("other ending, PNG shown") << "/home/li/ecg.jpg" << true << "/home/li/ecg.jpg.png";
        QTest::newRow("dots in the name") << "/home/li/陈梅 2026.06.14" << false << "/home/li/陈梅 2026.06.14.pdf";
    }
    void exportPathFollowsTheTypedName()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, pngShown);
        QFETCH(QString, path);
        QCOMPARE(ScreenExport::exportPath(chosen, pngShown), path);
    }
};

QTEST_MAIN(TestScreenExport)
#include "test_screenexport.moc"
