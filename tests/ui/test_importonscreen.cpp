#include "core/common/appsettings.h"
#include "core/common/programpaths.h"
#include "core/data/currentuser.h"
#include "core/data/datafileinfolist.h"
#include "core/data/userinformation.h"
#include "core/db/dbconnection.h"
#include "core/db/dbcontrol.h"
#include "core/recorder/recorderstate.h"
#include "core/service/passwordhash.h"
#include "core/transfer/transferjob.h"
#include "platform/recordervolumes.h"
#include "support/recordingfiles.h"
#include "support/referenceservice.h"
#include "support/servicetarget.h"
#include "support/testpaths.h"
#include "ui/ctrl/listuploaddatactrl.h"
#include "ui/dialogs/colorstatic.h"
#include "ui/kui/layoutdialog.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"
#include "ui/main/moviramaindlg.h"
#include "ui/main/windowprompter.h"
#include "ui/mainwindowtests.h"
#include "ui/pages/pageupload.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <mutex>

namespace {

constexpr int kFooterProgress = 3001;

class ShowWatcher : public QObject
{
public:
    bool shown = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        shown = shown || event->type() == QEvent::Show;
        return QObject::eventFilter(watched, event);
    }
};

// Answers every modal box that opens with the button of that id, for as long as it lives; records the
// texts of the boxes.
class BoxAnswerer : public QObject
{
public:
    explicit BoxAnswerer(int buttonId)
        : m_buttonId(buttonId)
    {
        m_poll.setInterval(20);
        connect(&m_poll, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<LayoutDialog*>(QApplication::activeModalWidget());
            if (!box || !box->view().item(m_buttonId))
                return;
            const auto* message = box->findChild<CColorStatic*>(QStringLiteral("11003"));
            texts.append(message ? message->text() : QString());
            QTest::mouseClick(box->view().item(m_buttonId), Qt::LeftButton);
        });
        m_poll.start();
    }

    QStringList texts;

private:
    int m_buttonId;
    QTimer m_poll;
};

} // namespace

// The import as the main window shows it: the arrival of a recorder folder, its questions in the
// program's boxes, the footer's progress, the automatic upload on the upload page, and the warnings
// about a recorder whose identity file is damaged.
class TestImportOnScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        MainWindowTests::openProgramFolder(m_dir);
    }
    void cleanupTestCase() { DbControl::DBDeInit(); }
    void cleanup() { MainWindowTests::forgetSession(); }

    void arrivalImportsAndUploadsAutomatically();
    void damagedIdentityIsReported_data();
    void damagedIdentityIsReported();
    void leavingDuringAnUploadAsksFirst();

private:
    QTemporaryDir m_dir;
};

void TestImportOnScreen::arrivalImportsAndUploadsAutomatically()
{
    ReferenceService service;
    REQUIRE_REFERENCE_SERVICE(service, false);
    pointServiceClientAt(service.httpPort(), 5);
    AppSettings::WriteValue(QStringLiteral("SERVER"), QStringLiteral("tcpport"), QString::number(service.tcpPort()));
    AppSettings::WriteValue(QStringLiteral("SERVER"), QStringLiteral("AutoUpMinTinute"), QStringLiteral("1"));
    QVERIFY(AppSettings::instance().Read());
    // A general user without a recorder: the arrival asks to bind it.
    QString hash;
    HashPassword(QStringLiteral("secret1"), hash);
    QString message;
    QCOMPARE(UserInformation::create()->userRegist(QStringLiteral("钱七"), QStringLiteral("110101199001011234"), hash,
                                                   QStringLiteral("13800000000"), QString(), QStringLiteral("北京"),
                                                   QString(), message),
             1);
    const QString user = message;
    QCOMPARE(UserInformation::create()->userLogin(user, hash, 0, 0, message), 1);

    QTemporaryDir recorder;
    QVERIFY(RecordingFiles::write(recorder.filePath(QStringLiteral("ecg_config.dat")),
                                  RecordingFiles::identity("QTR-2050000001")));
    // One lead at 250 Hz, 500 bytes a second: 150 s is above the one minute of the setting.
    const QString name = QStringLiteral("20240301100000R.rcd");
    QVERIFY(RecordingFiles::write(
        recorder.filePath(name),
        RecordingFiles::file(RecordingFiles::header(12, 250, "100000000000", 1709287200), 150 * 500)));

    // The analysis after the import: a fair signal over three quarters of the recording.
    MainWindowOptions options = MainWindowTests::quietOptions();
    std::mutex analysedMutex;
    QStringList analysed;
    options.analyse = [&](const QString& path, std::stop_token) {
        const std::lock_guard lock(analysedMutex);
        analysed.append(path);
        EcgAnalysisResult result;
        result.complete = true;
        result.quality.usableSeconds = 111;
        result.quality.durationSeconds = 150;
        result.quality.verdict = EcgQualityVerdict::Fair;
        return result;
    };
    CMoviraMainDlg window(std::move(options));
    window.show();
    QStringList askedNames;
    window.prompter().setSubjectDialog([&askedNames](SubjectInfo& subject, qint64*) {
        askedNames.append(subject.name);
        subject.name = QStringLiteral("钱七");
        subject.age = QStringLiteral("40");
        return true;
    });
    CPageUpload* page = window.pageUpload();
    QVERIFY(page);
    QSignalSpy events(page, &CPageUpload::transferEventHandled);
    // Shown and hidden again may both happen within one turn of the event loop: watch the show itself.
    ShowWatcher footer;
    QVERIFY(window.view().item(kFooterProgress));
    window.view().item(kFooterProgress)->installEventFilter(&footer);

    BoxAnswerer yes(1);
    window.volumes().addSimulatedVolume(recorder.path());
    QCOMPARE(yes.texts, QStringList{QStringLiteral("是否绑定设备QTR-2050000001")});
    QTRY_VERIFY_WITH_TIMEOUT(!RecorderState::instance().importInProgress(), 20000);
    QCOMPARE(askedNames.size(), 1);
    QVERIFY(!QFileInfo::exists(recorder.filePath(name)));

    QTRY_VERIFY_WITH_TIMEOUT(events.size() >= 2 && events.last().at(0).toInt() == TransferEvent::Finished, 20000);
    QCOMPARE(events.first().at(0).toInt(), TransferEvent::Started);
    bool progress = false;
    for (const QList<QVariant>& event : std::as_const(events))
        progress = progress || (event.at(0).toInt() == TransferEvent::Progress && event.at(1).toInt() == 100);
    QVERIFY(progress);
    QVERIFY(footer.shown);
    QTRY_COMPARE(page->loadingPage(), 0);
    QTRY_COMPARE(page->list()->itemCount(), 1);
    QTRY_COMPARE(page->list()->cellText(0, 4), QStringLiteral("已上传"));
    QCOMPARE(page->list()->cellText(0, 0), name);
    QCOMPARE(page->list()->cellText(0, 5), QStringLiteral("钱七"));
    QTRY_COMPARE(page->list()->cellText(0, CListUpLoadDataCtrl::kQualityColumn), QStringLiteral("一般 74%"));
    {
        const std::lock_guard lock(analysedMutex);
        QCOMPARE(analysed, QStringList{page->records().at(0).m_localPath});
    }
    AppSettings::WriteValue(QStringLiteral("SERVER"), QStringLiteral("AutoUpMinTinute"), QStringLiteral("60"));
    window.volumes().removeSimulatedVolume(recorder.path());
}

void TestImportOnScreen::damagedIdentityIsReported_data()
{
    // The shared identity fixture, cut short, lengthened, or replaced by something that cannot be read.
    QTest::addColumn<int>("bytes"); // -1: a folder in the file's place
    QTest::addColumn<int>("warning");
    QTest::newRow("999 bytes") << 999 << 4019;
    QTest::newRow("1001 bytes") << 1001 << 4019;
    QTest::newRow("unreadable") << -1 << 4017;
}

void TestImportOnScreen::damagedIdentityIsReported()
{
    QFETCH(int, bytes);
    QFETCH(int, warning);
    REQUIRE_FIXTURES();
    QFile fixture(TestPaths::fixture(QStringLiteral("recorder/ecg_config.dat")));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    QByteArray identity = fixture.readAll();
    QCOMPARE(identity.size(), 1000);
    QTemporaryDir recorder;
    const QString path = recorder.filePath(QStringLiteral("ecg_config.dat"));
    if (bytes < 0) {
        QVERIFY(QDir().mkpath(path));
    } else {
        identity.resize(bytes);
        QVERIFY(RecordingFiles::write(path, identity));
    }

    CMoviraMainDlg window(MainWindowTests::quietOptions());
    window.show();
    BoxAnswerer ok(3);
    window.volumes().addSimulatedVolume(recorder.path());
    QCOMPARE(ok.texts, QStringList{UiResources::instance().text(warning)});
    QVERIFY(RecorderState::instance().root().isEmpty());

    // The device button scans the mounted volumes and reports the same.
    QTest::mouseClick(window.view().item(6101), Qt::LeftButton);
    QCOMPARE(ok.texts.size(), 2);
    QCOMPARE(ok.texts.last(), UiResources::instance().text(warning));
    window.volumes().removeSimulatedVolume(recorder.path());
}

void TestImportOnScreen::leavingDuringAnUploadAsksFirst()
{
    // Each transfer answer comes late, so that the upload is still running when the window closes.
    ReferenceService slow;
    REQUIRE_REFERENCE_SERVICE(slow, true);
    slow.stop();
    QVERIFY2(slow.start(false, {QStringLiteral("--delay-ms"), QStringLiteral("300")}), qPrintable(slow.error()));
    pointServiceClientAt(slow.httpPort(), 5);
    AppSettings::WriteValue(QStringLiteral("SERVER"), QStringLiteral("tcpport"), QString::number(slow.tcpPort()));
    QVERIFY(AppSettings::instance().Read());
    QString hash;
    HashPassword(slow.demoPassword(), hash);
    QString message;
    QCOMPARE(UserInformation::create()->userLogin(slow.demoUser(), hash, 0, 0, message), 1);
    // Each service numbers its first account alike: the catalogue starts empty.
    DbControl::connection().execDML(QStringLiteral("DELETE FROM LOCALDATAFILEINFO;"));
    const QString folder = AppSettings::instance().dataRoot() + slow.demoUser() + QLatin1Char('/');
    QVERIFY(QDir().mkpath(folder));
    DataFileInformation record;
    record.m_fileName = QStringLiteral("20240601080000R.rcd");
    record.m_deviceNumber = slow.demoDevice();
    record.m_size = 3 * 720720;
    record.m_startTime = QStringLiteral("2024-06-01 08:00:00");
    record.m_duration = 7200;
    record.m_localPath = folder + record.m_fileName;
    QVERIFY(RecordingFiles::write(record.m_localPath, QByteArray(record.m_size, 'x')));
    QCOMPARE(record.InsertFileInfo(slow.demoUser()), 1);
    QCOMPARE(record.UpDateLoadStatus(0, QString(), slow.demoUser()), 1);

    CMoviraMainDlg window(MainWindowTests::quietOptions());
    window.show();
    CPageUpload* page = window.pageUpload();
    page->setSubjectQuestion([](QWidget*, const QString&, const QString&, auto answer) { answer(SubjectInfo()); });
    QTRY_COMPARE(page->list()->itemCount(), 1);
    page->list()->selectRow(0);
    QTest::mouseClick(page->view().item(CPageUpload::Upload), Qt::LeftButton);
    QVERIFY(page->isUploading());
    {
        BoxAnswerer no(2);
        QTest::mouseClick(window.view().item(504), Qt::LeftButton);
        QCOMPARE(no.texts, QStringList{UiResources::instance().text(4124)});
    }
    QVERIFY(!window.isEnding());
    QVERIFY(page->isUploading());
    {
        BoxAnswerer yes(1);
        QTest::mouseClick(window.view().item(504), Qt::LeftButton);
        QCOMPARE(yes.texts.size(), 1);
    }
    QVERIFY(window.isEnding());
    QTRY_COMPARE_WITH_TIMEOUT(window.result(), int(CMoviraMainDlg::Leave), 20000);
    QVERIFY(!page->isUploading());
    // Stopped after a chunk: nothing uploads it any more, so the next start lists it as not uploaded
    // (and an upload resumes it from the chunks the service holds).
    DataFileInfoList list;
    list.m_userNumber = slow.demoUser();
    list.m_filterText = DataFileInfoList::UploadFilterText(false, false, DataFileInfoList::StatusFilter::All);
    QVERIFY(list.GetUpLoadQueryData(1));
    QCOMPARE(list.m_records.size(), 1);
    QCOMPARE(list.m_records.first().m_status, 0);
}

QTEST_MAIN(TestImportOnScreen)
#include "test_importonscreen.moc"
