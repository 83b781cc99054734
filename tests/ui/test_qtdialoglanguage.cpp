#include "ui/kui/uiresources.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QTest>

// Qt's own dialogs speak the interface language, switch with it, and are Qt's rather than the
// desktop's, so that the translations reach them.
class TestQtDialogLanguage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // In this order, so that English follows a Chinese language and must take its translation away.
    void fileDialogFollowsTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("fileNameLabel");
        QTest::newRow("zh-CN") << QStringLiteral("0") << QStringLiteral("打开") << QStringLiteral("文件名称(&N)：");
        QTest::newRow("en") << QStringLiteral("1") << QStringLiteral("Open") << QStringLiteral("File &name:");
        QTest::newRow("zh-TW") << QStringLiteral("2") << QStringLiteral("開啟") << QStringLiteral("檔名(&N)：");
        QTest::newRow("zh-CN again") << QStringLiteral("0") << QStringLiteral("打开")
                                     << QStringLiteral("文件名称(&N)：");
    }

    void fileDialogFollowsTheLanguage()
    {
        QFETCH(QString, language);
        UiResources::instance().load(language, QStringLiteral("zh_CN"));
        QFileDialog dialog;
        QVERIFY(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
        QTEST(dialog.windowTitle(), "title");
        const auto* label = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
        QVERIFY(label);
        QTEST(label->text(), "fileNameLabel");
    }
};

QTEST_MAIN(TestQtDialogLanguage)
#include "test_qtdialoglanguage.moc"
