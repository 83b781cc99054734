/*
 * Checks ReportBatch, which saves a list of reports into one folder by calling a supplied writer
 * once for each planned path and reporting progress through a callback. plannedPaths gives every
 * report its file name before run is called. run returns one Outcome per report in input order,
 * holding the report, its path, whether it was written, a failure text and a stopped flag. The
 * writer gets a WorkDeadline that stop, called from another thread, marks cancelled, so a writer
 * that polls it returns early and no later report is begun.
 */
#include "core/common/workdeadline.h"
#include "core/report/reportbatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Fills only the four fields these tests vary; every other field keeps ReportInformation's
// default.
ReportInformation report(const QString& dataId, const QString& name, const QString& start, const QString& file)
{
    ReportInformation made;
    made.dataId = dataId;
    made.name = name;
    made.startTime = start;
    made.fileName = file;
    return made;
}

// A writer that writes a small file, as the real one writes a PDF.
QString writeFile(const ReportInformation& report, const QString& path, const WorkDeadline&)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        // A non-empty return is the writer's failure reason, which run keeps in Outcome::failure;
        // an empty QString means the report was written.
        return QStringLiteral("cannot write");
    }
    // Writing the dataId lets a test match each file on disk back to the report it was written
    // for.
    file.write(report.dataId.toUtf8());
    return {};
}

// Drops the folder so plannedPaths can be compared by file name alone, whatever path the temporary
// folder gets.
QStringList names(const QStringList& paths)
{
    QStringList out;
    for (const QString& path : paths) {
        out.append(QFileInfo(path).fileName());
    }
    return out;
}

} // namespace

// Several reports saved into one folder: a name of its own for each, every outcome kept, a stop that
// ends the report in hand and starts no other.
class TestReportBatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesNeverClashNorLeaveTheFolder();
    void failuresAreKeptWithTheirReason();
    void stopEndsTheReportInHandAndStartsNoOther();

private:
    // Progress callback for tests that do not look at progress; run passes the count done, the
    // total and the next report, which is null once all are done.
    static void noProgress(int, int, const ReportInformation*) {}
};

void TestReportBatch::namesNeverClashNorLeaveTheFolder()
{
    QTemporaryDir dir;
    // A file already holds the name the first report would get, so the batch has to number past it
    // rather than overwrite it.
    QFile existing(dir.filePath(QStringLiteral("陈梅 2026-12-10 09-00-00 20261210090000_01.pdf")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("the user's own file");
    existing.close();
    // a and b give the same name; c and d differ only in letter case; e carries path separators in
    // both name and data file; f has nothing to build a name from.
    const std::vector<ReportInformation> reports{
        report(QStringLiteral("a"), QStringLiteral("陈梅"), QStringLiteral("2026-12-10 09:00:00"),
               QStringLiteral("20261210090000_01.rcd")),
        report(QStringLiteral("b"), QStringLiteral("陈梅"), QStringLiteral("2026-12-10 09:00:00"),
               QStringLiteral("20261210090000_01.rcd")),
        report(QStringLiteral("c"), QStringLiteral("Li"), QString(), QStringLiteral("x.rcd")),
        report(QStringLiteral("d"), QStringLiteral("LI"), QString(), QStringLiteral("X.rcd")),
        report(QStringLiteral("e"), QStringLiteral("../../up"), QString(), QStringLiteral("/etc/passwd")),
        report(QStringLiteral("f"), QString(), QString(), QString())};
    ReportBatch batch(reports, dir.path(), QStringLiteral("心电分析报告"), 10s);
    // a and b would both take the user's existing name, so they get (2) and (3). 'LI X.pdf'
    // clashes with 'Li x.pdf' only when case is ignored and still gets (2). Each '/' becomes '-',
    // so e stays in the folder, and f falls back to the title given to the constructor.
    QCOMPARE(names(batch.plannedPaths()),
             (QStringList{QStringLiteral("陈梅 2026-12-10 09-00-00 20261210090000_01 (2).pdf"),
                          QStringLiteral("陈梅 2026-12-10 09-00-00 20261210090000_01 (3).pdf"),
                          QStringLiteral("Li x.pdf"), QStringLiteral("LI X (2).pdf"),
                          QStringLiteral("-..-up -etc-passwd.pdf"), QStringLiteral("心电分析报告.pdf")}));

    const std::vector<ReportBatch::Outcome> outcomes = batch.run(writeFile, noProgress);
    QCOMPARE(int(outcomes.size()), 6);
    for (const ReportBatch::Outcome& outcome : outcomes) {
        QVERIFY(outcome.written);
        // Every written file lies directly in the chosen folder, whatever separators the report's
        // fields held.
        QCOMPARE(QFileInfo(outcome.path).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
        QFile file(outcome.path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), outcome.report.dataId.toUtf8());
    }
    // The user's file keeps its content byte for byte.
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("the user's own file"));
    // Seven files means the six reports plus the user's file, with nothing else left behind in the
    // folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 7);
}

void TestReportBatch::failuresAreKeptWithTheirReason()
{
    QTemporaryDir dir;
    std::vector<ReportInformation> reports;
    for (int i = 0; i < 4; ++i) {
        reports.push_back(report(QString::number(i), QStringLiteral("张%1").arg(i), QString(), QString()));
    }
    ReportBatch batch(reports, dir.path(), QStringLiteral("report"), 10s);
    QList<int> progress;
    const std::vector<ReportBatch::Outcome> outcomes = batch.run(
        [](const ReportInformation& report, const QString& path, const WorkDeadline& deadline) {
            // Odd dataIds refuse with a reason naming the report, and even ones write, so failures
            // and successes alternate.
            return report.dataId.toInt() % 2 == 1 ? QStringLiteral("refused %1").arg(report.dataId)
                                                  : writeFile(report, path, deadline);
        },
        [&progress](int done, int total, const ReportInformation* next) {
            // Progress is reported before each report with the next one to do, and once more with
            // done equal to total and a null report, which gives five calls for four reports.
            QCOMPARE(total, 4);
            QCOMPARE(next == nullptr, done == total);
            progress.append(done);
        });
    QCOMPARE(progress, (QList<int>{0, 1, 2, 3, 4}));
    for (int i = 0; i < 4; ++i) {
        const ReportBatch::Outcome& outcome = outcomes.at(size_t(i));
        // A refused report does not stop the batch: the reports after it are still written.
        QCOMPARE(outcome.written, i % 2 == 0);
        QCOMPARE(outcome.failure, i % 2 == 0 ? QString() : QStringLiteral("refused %1").arg(i));
        QVERIFY(!outcome.stopped);
        // A refused report leaves no file at its planned path.
        QCOMPARE(QFileInfo::exists(outcome.path), outcome.written);
    }
}

// The second of four reports waits for its deadline, as a fetch from a silent service does; a stop
// from another thread ends it at once, the third and fourth are never started.
void TestReportBatch::stopEndsTheReportInHandAndStartsNoOther()
{
    QTemporaryDir dir;
    std::vector<ReportInformation> reports;
    for (int i = 0; i < 4; ++i) {
        reports.push_back(report(QString::number(i), QStringLiteral("王%1").arg(i), QString(), QString()));
    }
    // The 60 s deadline is longer than the 30 s bound checked below, so only the stop can end the
    // second report's wait in time.
    ReportBatch batch(reports, dir.path(), QStringLiteral("report"), 60s);
    // Atomic because the writer counts on the worker thread while the test thread reads the count.
    std::atomic<int> started{0};
    std::vector<ReportBatch::Outcome> outcomes;
    const auto began = std::chrono::steady_clock::now();
    // run blocks, so it goes on a worker thread, leaving the test thread free to call stop.
    std::thread worker([&] {
        outcomes = batch.run(
            [&started](const ReportInformation& report, const QString& path, const WorkDeadline& deadline) {
                ++started;
                if (report.dataId == QLatin1String("0")) {
                    return writeFile(report, path, deadline);
                }
                // Polls the deadline the way a blocking fetch would, leaving only when it is
                // cancelled or runs out.
                while (!deadline.cancelled() && !deadline.passed()) {
                    std::this_thread::sleep_for(5ms);
                }
                return QStringLiteral("timed out");
            },
            noProgress);
    });
    // Waits until the second report is in hand, which means the first has already been written.
    QTRY_COMPARE(started.load(), 2);
    batch.stop();
    // Joined before outcomes is read, since the worker thread assigns it.
    worker.join();
    QVERIFY(std::chrono::steady_clock::now() - began < 30s);
    // Still two: the stop kept the third and fourth reports from ever reaching the writer.
    QCOMPARE(started.load(), 2);
    QVERIFY(outcomes.at(0).written);
    for (size_t i = 1; i < 4; ++i) {
        QVERIFY(!outcomes.at(i).written);
        QVERIFY(outcomes.at(i).stopped);
        // The writer returned "timed out" for report 1, yet its failure is empty, so a stopped
        // report is marked stopped instead of carrying the writer's text.
        QVERIFY(outcomes.at(i).failure.isEmpty());
        QVERIFY(!QFileInfo::exists(outcomes.at(i).path));
    }
}

QTEST_GUILESS_MAIN(TestReportBatch)
#include "test_reportbatch.moc"
