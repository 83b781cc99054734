#include "core/common/appsettings.h"
#include "core/common/programpaths.h"
#include "core/data/currentuser.h"
#include "core/db/dbcontrol.h"
#include "core/recorder/recorderstate.h"
#include "support/referenceservice.h"
#include "ui/ctrl/intedit.h"
#include "ui/ctrl/listexpertreportctrl.h"
#include "ui/ctrl/listuploaddatactrl.h"
#include "ui/ctrl/nameedit.h"
#include "ui/ctrl/owneredit.h"
#include "ui/ctrl/teledit.h"
#include "ui/dialogs/filerenamedlg.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"
#include "ui/main/moviramaindlg.h"
#include "ui/pages/pagereport.h"
#include "ui/pages/pageupload.h"
#include "ui/report/autoreportdlg.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kWaitMs = 60000;

template <typename Field> Field* field(const QWidget& dialog, int id)
{
    return dialog.findChild<Field*>(QString::number(id));
}

// Acts on the modal window of type Dialog each time one is active, as a person at the screen would.
template <typename Dialog> class ModalAnswerer : public QObject
{
public:
    explicit ModalAnswerer(std::function<void(Dialog&)> answer)
        : m_answer(std::move(answer))
    {
        m_poll.setInterval(20);
        connect(&m_poll, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog == m_last)
                return;
            m_last = dialog;
            ++answered;
            m_answer(*dialog);
        });
        m_poll.start();
    }

    int answered = 0;

private:
    std::function<void(Dialog&)> m_answer;
    QPointer<Dialog> m_last;
    QTimer m_poll;
};

} // namespace

// The main job on the desktop program's own window: a recorder arrives, the subject dialog asks whom it
// belongs to, the import copies the recording and uploads it automatically, the upload page shows it
// uploaded, and the service's report on it opens with its strip pages.
class TestMainJob : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        ProgramPaths::instance().setProgramDir(m_dir.path());
        QVERIFY(AppSettings::instance().Read());
        DbControl::DBInit(ProgramPaths::instance().dataDir() + QStringLiteral("movira.db"));
        UiResources::instance().load(QStringLiteral("0"), QStringLiteral("zh_CN"));
    }
    void cleanupTestCase() { DbControl::DBDeInit(); }

    void recorderToOpenedReport();

private:
    QTemporaryDir m_dir;
};

void TestMainJob::recorderToOpenedReport()
{
    ReferenceService service;
    REQUIRE_REFERENCE_SERVICE(service, true);
    QVERIFY(!useDemoAccount(service).isEmpty());
    AppSettings::WriteValue(QStringLiteral("SERVER"), QStringLiteral("AutoUpMinTinute"), QStringLiteral("1"));
    QVERIFY(AppSettings::instance().Read());

    // The demo account's recorder, as the simulator makes it: three minutes, above the one-minute threshold.
    QTemporaryDir recorder;
    QCOMPARE(QProcess::execute(QStringLiteral(MOVIRA_RECORDER_SIM_PATH),
                               {recorder.path(), QStringLiteral("--number"), service.demoDevice(),
                                QStringLiteral("--duration"), QStringLiteral("180")}),
             0);
    const QStringList names = QDir(recorder.path()).entryList({QStringLiteral("*.rcd")});
    QCOMPARE(names.size(), 1);
    const QString name = names.first();

    ModalAnswerer<CFileRenameDlg> subject([](CFileRenameDlg& dialog) {
        auto* location = field<COwnerEdit>(dialog, CFileRenameDlg::Location);
        if (location->isEnabled())
            location->setFieldText(QStringLiteral("北京"));
        field<CNameEdit>(dialog, CFileRenameDlg::Name)->setFieldText(QStringLiteral("张三"));
        field<CTelEdit>(dialog, CFileRenameDlg::Telephone)->setFieldText(QStringLiteral("13812345678"));
        auto* age = field<CIntEdit>(dialog, CFileRenameDlg::Age);
        age->setFieldText(QStringLiteral("45"));
        age->setFocus();
        QTest::keyClick(age, Qt::Key_Return);
    });
    int reportPages = 0;
    ModalAnswerer<CAutoReportDlg> report([&reportPages](CAutoReportDlg& dialog) {
        reportPages = dialog.document().pageCount();
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });

    MainWindowOptions options;
    options.autoLogin = false;
    options.startupRecorderRead = false;
    options.watchVolumes = false;
    options.recorderFolder = recorder.path();
    CMoviraMainDlg window(std::move(options));
    window.show();

    QTRY_COMPARE_WITH_TIMEOUT(subject.answered, 1, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!RecorderState::instance().importInProgress(), kWaitMs);
    QVERIFY(!QFileInfo::exists(recorder.filePath(name)));
    CPageUpload* uploads = window.pageUpload();
    QTRY_COMPARE_WITH_TIMEOUT(uploads->list()->itemCount(), 1, kWaitMs);
    QCOMPARE(uploads->list()->cellText(0, 0), name);
    QTRY_COMPARE_WITH_TIMEOUT(uploads->list()->cellText(0, 4), QStringLiteral("已上传"), kWaitMs);
    QCOMPARE(uploads->list()->cellText(0, 5), QStringLiteral("张三"));

    // The service wrote a report on the upload; the report page lists it and opens it.
    CPageReport* reports = window.pageReport();
    reports->search();
    QTRY_VERIFY_WITH_TIMEOUT(!reports->isQueryRunning(), kWaitMs);
    const auto& listed = reports->reports();
    const auto found = std::find_if(listed.begin(), listed.end(),
                                    [&name](const ReportInformation& row) { return row.fileName == name; });
    QVERIFY2(found != listed.end(), "no report on the uploaded recording");
    reports->list().selectRow(static_cast<int>(found - listed.begin()));
    QTest::mouseClick(reports->view().item(CPageReport::Details), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(report.answered, 1, kWaitMs);
    // The summary page and the strip pages painted from the uploaded recording.
    QVERIFY(reportPages >= 2);
    CurrentUser::release();
}

QTEST_MAIN(TestMainJob)
#include "test_mainjob.moc"
