// Import throughput: the plain and the merging import of recordings from a folder on the same disk,
// each timed against `cp` of the same files run alongside (and `cp` followed by `sync` of the copies,
// since the import makes every copy durable before it deletes the original). Prints ratios of
// throughput: import speed / cp speed (1.0 = as fast as cp).
//
// movira-bench-import [WORK_FOLDER] [ROUNDS]

#include "core/data/subjectinfo.h"
#include "core/db/dbcontrol.h"
#include "core/import/importjob.h"
#include "core/import/importobserver.h"
#include "core/import/presetimportprompter.h"
#include "core/import/uploadqueue.h"
#include "core/recording/datahead.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

// Ignores progress, so the timed import does no progress work.
class NoObserver : public ImportObserver
{
public:
    void progressVisible(bool) override {}
    void progressValue(int) override {}
};

// Drops the automatic upload that each imported recording would request.
class NoUploads : public UploadQueue
{
public:
    void autoUpload(const DataFileInformation&, const SubjectInfo&) override {}
};

// Recordings of 12 stored leads (24-byte frames) at 500 Hz.
void makeMaster(const QString& folder, int files, qint64 bytesEach)
{
    QDir().mkpath(folder);
    // 43690 frames of 24 bytes make 1048560 bytes, so each full-block write ends on a frame
    // boundary.
    QByteArray block(24 * 43690, Qt::Uninitialized);
    for (qsizetype i = 0; i < block.size(); ++i) {
        block[i] = static_cast<char>(i * 31 + 7);
    }
    for (int f = 0; f < files; ++f) {
        DATA_HEAD head;
        // Start times are an hour apart, one per file.
        head.setStartTime(1709287200 + f * 3600);
        head.setSamplingRate(500);
        head.setLeadMode(12);
        for (int lead = 0; lead < 12; ++lead) {
            head.setLeadFlagByte(lead, '1');
        }
        // Uses a zero-padded two-digit index; e.g. file 3 gives 202403011003000R.rcd.
        QFile file(QDir(folder).filePath(QStringLiteral("2024030110%1000R.rcd").arg(f, 2, 10, QLatin1Char('0'))));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(head.toBytes());
        qint64 left = bytesEach - DATA_HEAD::Size;
        // Trims the body after the header to whole 24-byte frames.
        left -= left % 24;
        while (left > 0) {
            const qint64 n = std::min<qint64>(left, block.size());
            file.write(block.constData(), n);
            left -= n;
        }
    }
}

bool shell(const QString& command)
{
    // True only for exit status 0; a shell that cannot start or that crashes counts as a failure.
    return QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command}) == 0;
}

double seconds(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

struct Times
{
    double cp = 0;
    double cpSync = 0;
    double plain = 0;
    double merge = 0;
};

Times round(const QString& work, const QString& master)
{
    Times t;
    const QString recorder = work + QStringLiteral("/recorder");
    // Restores the recorder folder from the master and removes the store and cp outputs of the
    // last step. The closing sync keeps that setup's dirty pages out of the next timing.
    auto fresh = [&] {
        shell(QStringLiteral("rm -rf '%1' '%2/store' '%2/cp' && cp -r '%3' '%1' && mkdir -p '%2/cp' && sync")
                  .arg(recorder, work, master));
    };
    QElapsedTimer timer;

    fresh();
    timer.start();
    // Bare cp baseline: when it ends, the copies may still be only in the page cache.
    shell(QStringLiteral("cp '%1'/*.rcd '%2/cp/'").arg(recorder, work));
    t.cp = seconds(timer);

    fresh();
    timer.start();
    // Running sync on the copies makes this baseline wait until they reach the disk.
    shell(QStringLiteral("cp '%1'/*.rcd '%2/cp/' && sync '%2'/cp/*.rcd").arg(recorder, work));
    t.cpSync = seconds(timer);

    // Plain first, then merge. Each runs on a fresh recorder folder and a new database file, which
    // is closed and deleted afterwards so the next import starts empty.
    for (const bool merge : {false, true}) {
        fresh();
        DbControl::DBInit(work + QStringLiteral("/store.db"));
        ImportSettings settings;
        settings.dataRoot = work + QStringLiteral("/store");
        QDir().mkpath(settings.dataRoot);
        settings.programDir = work + QLatin1Char('/');
        PresetImportPrompter prompter;
        NoObserver observer;
        NoUploads uploads;
        SubjectInfo subject;
        ImportJob job({recorder, QStringLiteral("QTR-205A1"), QStringLiteral("1"), settings}, subject, prompter,
                      observer, uploads);
        timer.start();
        // Only the import call is timed; database setup and teardown stay outside the timing.
        merge ? job.dataMergeCopy() : job.dataCopy();
        (merge ? t.merge : t.plain) = seconds(timer);
        DbControl::DBDeInit();
        QFile::remove(work + QStringLiteral("/store.db"));
    }
    return t;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QString base = app.arguments().value(1, QDir::currentPath());
    const int rounds = app.arguments().value(2, QStringLiteral("3")).toInt();
    // The work folder and everything in it are removed when this object goes out of scope.
    QTemporaryDir work(base + QStringLiteral("/movira-bench-XXXXXX"));

    struct Case
    {
        const char* name;
        int files;
        qint64 bytes;
    };
    // One 209715200-byte file, and twenty files of 20971520 bytes each.
    const Case cases[] = {{"one 200 MiB recording", 1, 200LL << 20}, {"20 segments of 20 MiB", 20, 20LL << 20}};
    out << "case\tcp s\tcp+sync s\tplain s\tmerge s\tplain/cp\tmerge/cp\tplain/cp+sync\tmerge/cp+sync\n";
    for (const Case& c : cases) {
        const QString master = work.filePath(QStringLiteral("master"));
        shell(QStringLiteral("rm -rf '%1'").arg(master));
        makeMaster(master, c.files, c.bytes);
        // Each column keeps its own fastest round. Starting from 1e9 lets the first round set them
        // all, and the four minima may come from different rounds.
        Times best{1e9, 1e9, 1e9, 1e9};
        for (int r = 0; r < rounds; ++r) {
            const Times t = round(work.path(), master);
            best = {std::min(best.cp, t.cp), std::min(best.cpSync, t.cpSync), std::min(best.plain, t.plain),
                    std::min(best.merge, t.merge)};
        }
        // Throughput ratio = time of the baseline / time of the import.
        out << c.name << '\t' << best.cp << '\t' << best.cpSync << '\t' << best.plain << '\t' << best.merge << '\t'
            << best.cp / best.plain << '\t' << best.cp / best.merge << '\t' << best.cpSync / best.plain << '\t'
            << best.cpSync / best.merge << Qt::endl;
    }
    return 0;
}
