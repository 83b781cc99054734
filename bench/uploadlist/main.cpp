// movira-bench-uploadlist [ROWS] [ROUNDS]: fills a fresh encrypted catalogue with ROWS recordings of one
// user (default 20000; a tenth of them belong to another user) and times what the upload page's query
// thread does for the first, a middle and the last page: the page count and the 14 rows. Baseline: a
// full scan counting every row of the table, run alongside.

#include "core/data/datafileinfolist.h"
#include "core/db/dbconnection.h"
#include "core/db/dbcontrol.h"
#include "core/db/dbtransaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kUser = "20001";

void fill(int rows)
{
    DbTransaction transaction(DbControl::connection());
    for (int i = 0; i < rows; ++i) {
        DataFileInformation record;
        record.m_fileName = QStringLiteral("R%1.rcd").arg(i, 8, 10, QLatin1Char('0'));
        record.m_deviceNumber = QStringLiteral("QTR-2050000001");
        record.m_size = 50000000 + i;
        record.m_startTime = QDateTime::fromSecsSinceEpoch(1700000000 + qint64(i) * 3600)
                                 .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        record.m_duration = 86000;
        record.m_localPath = QStringLiteral("/data/") + record.m_fileName;
        record.m_personName = QStringLiteral("张三");
        const QString user = i % 10 == 9 ? QStringLiteral("20002") : QLatin1String(kUser);
        record.InsertFileInfo(user);
        record.UpDateLoadStatus(i % 3 == 0 ? 2 : 0, QString(), user);
    }
    transaction.commit();
}

// Best wall time of `rounds` runs, in milliseconds.
template <typename Work> double best(int rounds, Work work)
{
    double fastest = 1e12;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        work();
        fastest = std::min(fastest, timer.nsecsElapsed() / 1e6);
    }
    return fastest;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 20000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 20;
    QTemporaryDir dir;
    DbControl::DBInit(dir.filePath(QStringLiteral("movira.db")));
    fill(rows);

    DataFileInfoList list;
    list.m_userNumber = QLatin1String(kUser);
    list.m_filterText = DataFileInfoList::UploadFilterText(false, false, DataFileInfoList::StatusFilter::All);
    const int pages = list.GetUpLoadQueryPage();
    const double scan = best(
        rounds, [] { DbControl::connection().execScalar(QStringLiteral("SELECT count(*) FROM LOCALDATAFILEINFO")); });
    std::printf("%d rows, %d pages of the user; baseline full count scan %.2f ms\n", rows, pages, scan);
    for (const int page : {1, (pages + 1) / 2, pages}) {
        const double ms = best(rounds, [&list, page] {
            list.GetUpLoadQueryPage();
            list.GetUpLoadQueryData(page);
        });
        std::printf("page %5d: count + 14 rows %.2f ms (%.1fx the scan), %lld rows\n", page, ms, ms / scan,
                    qlonglong(list.m_records.size()));
    }
    DbControl::DBDeInit();
    return 0;
}
