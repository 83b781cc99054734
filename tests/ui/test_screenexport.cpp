#include "support/sinerecording.h"
#include "ui/ecg/screenexport.h"

#include <QPageLayout>
#include <QPrinter>
#include <QTest>

class TestScreenExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The file the export's save dialog leads to: the kind a typed name ends in wins over the kind the
    // dialog shows, so that "strip.png" typed under PDF documents is a picture, not "strip.png.pdf".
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

    // Paper turned or changed in the print dialog gets a sheet drawn for it: its picture has the paper's
    // proportions, so printing it over the whole paper stretches nothing.
    void printedPageFitsThePaperTheDialogLeft_data()
    {
        QTest::addColumn<QPageSize::PageSizeId>("paper");
        QTest::addColumn<QPageLayout::Orientation>("orientation");
        QTest::newRow("A4 across") << QPageSize::A4 << QPageLayout::Landscape;
        QTest::newRow("A4 turned upright") << QPageSize::A4 << QPageLayout::Portrait;
        QTest::newRow("Letter upright") << QPageSize::Letter << QPageLayout::Portrait;
    }
    void printedPageFitsThePaperTheDialogLeft()
    {
        QFETCH(QPageSize::PageSizeId, paper);
        QFETCH(QPageLayout::Orientation, orientation);
        const auto recording = twelveLeadSine(15);
        EcgSheet::Content content;
        content.samples = recording.get();
        content.sampleCount = 500 * 10;
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(QPageLayout(QPageSize(paper), orientation, QMarginsF()));
        const QSizeF paperMm = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
        const QImage page = ScreenExport::printedPage(printer, content);
        QVERIFY(!page.isNull());
        QCOMPARE(page.width(), qRound(paperMm.width() * EcgSheet::PixelsPerMm));
        QCOMPARE(page.height(), qRound(paperMm.height() * EcgSheet::PixelsPerMm));
    }
};

QTEST_MAIN(TestScreenExport)
#include "test_screenexport.moc"
