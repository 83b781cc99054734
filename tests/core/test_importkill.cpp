// An import killed at any moment must lose no recording: afterwards each one is either still whole on
// the recorder or whole in the local store, and no recording's name in the store holds a partial copy.
// The next import then finishes the job: it clears what the killed one left half-written and stores
// each recording once, under its own name. Each trial runs an import in a forked child and kills it,
// either from its own progress report (the n-th one) or from the parent after a random delay.

#include "core/db/dbconnection.h"
#include "core/db/dbcontrol.h"
#include "core/import/importjob.h"
#include "core/import/importobserver.h"
#include "core/import/presetimportprompter.h"
#include "core/recording/recordingrules.h"
#include "support/importfakes.h"
#include "support/recordingfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Dies at the n-th progress report, as if the process were killed right there.
class KillingObserver : public ImportObserver
{
public:
    explicit KillingObserver(int killAt)
        : m_killAt(killAt)
    {
    }
    void progressVisible(bool) override {}
    void progressValue(int) override
    {
        if (++m_reports == m_killAt) {
            ::raise(SIGKILL);
        }
    }

private:
    int m_killAt;
    int m_reports = 0;
};

QStringList filesIn(const QString& folder, const QStringList& patterns)
{
    return QDir(folder).entryList(patterns, QDir::Files | QDir::Hidden, QDir::Name);
}

// Whether samples are the samples of whole recordings, one after the other in name order (a merged
// file holds several); `ordered` holds each recording's samples.
bool wholeRecordings(const QByteArray& samples, const QList<QByteArray>& ordered)
{
    for (qsizetype first = 0; first < ordered.size(); ++first) {
        QByteArray joined;
        for (qsizetype i = first; i < ordered.size() && joined.size() < samples.size(); ++i) {
            joined += ordered.at(i);
        }
        if (joined == samples) {
            return true;
        }
    }
    return false;
}

QStringList catalogued()
{
    QStringList names;
    DbQuery q = DbControl::connection().execQuery(QStringLiteral("SELECT c_filename FROM LOCALDATAFILEINFO"));
    for (; !q.eof(); q.nextRow()) {
        names.append(q.getStringField(0));
    }
    names.sort();
    return names;
}

void runImport(bool merge, const QString& root, const QString& data, ImportObserver& observer)
{
    ImportSettings settings;
    settings.dataRoot = data;
    settings.programDir = data + QLatin1Char('/');
    PresetImportPrompter prompter;
    RecordingUploadQueue uploads;
    SubjectInfo subject;
    ImportJob job({root, QStringLiteral("QTR-205A1"), QStringLiteral("7"), settings}, subject, prompter, observer,
                  uploads);
    merge ? job.dataMergeCopy() : job.dataCopy();
}

} // namespace

class TestImportKill : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedImport_data();
    void killedImport();
};

void TestImportKill::killedImport_data()
{
    QTest::addColumn<bool>("merge");
    QTest::addColumn<int>("killAtReport"); // 0: killed by the parent after a random delay
    for (const bool merge : {false, true}) {
        for (int report = 1; report <= 121; report += 8) {
            QTest::addRow("%s, report %d", merge ? "merge" : "plain", report) << merge << report;
        }
        for (int i = 0; i < 12; ++i) {
            QTest::addRow("%s, random %d", merge ? "merge" : "plain", i) << merge << 0;
        }
    }
}

void TestImportKill::killedImport()
{
    QFETCH(bool, merge);
    QFETCH(int, killAtReport);
    QTemporaryDir root;
    QTemporaryDir data;
    QMap<QString, QByteArray> originals;
    // Eight leads: 16-byte frames; sizes are whole frames so that every byte must arrive.
    for (int i = 0; i < 6; ++i) {
        const QString name = QStringLiteral("2024030110%1000R.rcd").arg(i, 2, 10, QLatin1Char('0'));
        const QByteArray bytes = RecordingFiles::file(
            RecordingFiles::header(12, 500, "110000111111", 1709287200 + i * 600), 16 * (20000 + 977 * i), i + 1);
        QVERIFY(RecordingFiles::write(root.filePath(name), bytes));
        originals.insert(name, bytes);
    }

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        DbControl::DBInit(data.filePath(QStringLiteral("movira.db")));
        KillingObserver observer(killAtReport);
        runImport(merge, root.path(), data.path(), observer);
        ::_exit(0);
    }
    if (killAtReport == 0) {
        ::usleep(QRandomGenerator::global()->bounded(1000, 60000));
        ::kill(child, SIGKILL);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);

    QByteArray stored;
    for (QDirIterator it(data.path() + QStringLiteral("/7"), {QStringLiteral("*.rcd")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        stored += RecordingFiles::read(it.next()) + QByteArray("|");
    }
    for (auto it = originals.cbegin(); it != originals.cend(); ++it) {
        const QByteArray onRecorder = RecordingFiles::read(root.filePath(it.key()));
        if (!onRecorder.isEmpty()) {
            QCOMPARE(onRecorder, it.value());
            continue;
        }
        QVERIFY2(stored.contains(it.value().mid(500)), qPrintable(it.key() + QStringLiteral(" lost")));
    }
    QList<QByteArray> samples;
    for (const QByteArray& original : std::as_const(originals)) {
        samples.append(original.mid(500));
    }
    const QString store = data.filePath(QStringLiteral("7/QTR-205A1"));
    for (const QString& name : filesIn(store, {QStringLiteral("*.rcd")})) {
        QVERIFY2(wholeRecordings(RecordingFiles::read(store + QLatin1Char('/') + name).mid(500), samples),
                 qPrintable(name + QStringLiteral(" holds a partial copy")));
    }

    // The next import, left to finish.
    DbControl::DBInit(data.filePath(QStringLiteral("movira.db")));
    const auto closeDatabase = qScopeGuard([] { DbControl::DBDeInit(); });
    KillingObserver never(0);
    runImport(merge, root.path(), data.path(), never);
    QVERIFY(filesIn(root.path(), {QStringLiteral("*.rcd")}).isEmpty());
    const QStringList names = filesIn(store, {QStringLiteral("*")});
    QCOMPARE(names, catalogued());
    QByteArray all;
    for (const QString& name : names) {
        QVERIFY2(!name.contains(QLatin1Char('-')), qPrintable(name + QStringLiteral(" stored beside a copy")));
        all += RecordingFiles::read(store + QLatin1Char('/') + name).mid(500);
    }
    QCOMPARE(all, samples.join());
}

QTEST_GUILESS_MAIN(TestImportKill)
#include "test_importkill.moc"
