/*
 * Creates a demo account through the same API handlers that clients call, binds a recorder to it,
 * and registers five recordings on consecutive days, each with report figures, a demo_recordings
 * row and rendered strips. It first looks the account up by its identity number in the accounts
 * table; when a row is found, it returns that user number and changes nothing. Otherwise the steps
 * run in order: register, issue a token, bind the device, then for each recording register the
 * data, add the report, note its start and rate, and store the strips. A failing step returns
 * nullopt at once.
 */
#include "demoseed.h"

#include "core/ecg/ecgrecording.h"
#include "demorecordings.h"
#include "reportfigures.h"
#include "reportstrips.h"
#include "stripfile.h"
#include "syntheticecg.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr const char* kPassword = "123456";
// An accepted model (the program refuses others at arrival): the simulator's recorder, and the one of the
// shared identity fixture.
constexpr const char* kDevice = "QTR-205A0012345";
// The lookup key of an earlier seeding: a second run finds the account by this number and returns
// early.
constexpr const char* kIdCard = "110101199001011234";
// Both the count of recordings and the number of days back the first one starts, so the last
// begins on the day before seeding.
constexpr int kRecordings = 5;
constexpr int kStripSeconds = 30;

// The registration carries the password as the lowercase hex SHA-256 of its UTF-8 bytes, 64
// characters.
QString hashOf(const QString& password)
{
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex());
}

HttpRequest request(const QString& path, std::initializer_list<std::pair<const char*, QString>> query)
{
    HttpRequest made{path, {}};
    for (const auto& [key, value] : query) {
        made.query.insert(QLatin1String(key), value);
    }
    return made;
}

// A body that is not a JSON object, or has no "en", gives -1, which callers comparing with 0 treat
// as failure.
int replyCode(const HttpResponse& response, QJsonObject* body = nullptr)
{
    const QJsonObject object = QJsonDocument::fromJson(response.body).object();
    if (body != nullptr) {
        *body = object;
    }
    return object.value(QStringLiteral("en")).toInt(-1);
}

} // namespace

namespace DemoSeed {

std::optional<DemoAccount> seed(ServiceStore& store, ApiRouter& router)
{
    DemoAccount demo{QString(), QLatin1String(kPassword), QLatin1String(kDevice)};
    const auto existing =
        store.db().query(QStringLiteral("SELECT lc FROM accounts WHERE ic = ?1"), {QLatin1String(kIdCard)});
    // A failed query, an empty optional, is handled like a missing account, so registration
    // follows.
    if (existing && !existing->empty()) {
        demo.userNumber = QString::number(existing->front().at(0).toLongLong());
        return demo;
    }
    QJsonObject body;
    if (replyCode(
            router.handle(request(QStringLiteral("/api/userregister"), {{"un", QStringLiteral("演示用户")},
                                                                        {"ic", QLatin1String(kIdCard)},
                                                                        {"pw", hashOf(demo.password)},
                                                                        {"ph", QStringLiteral("13800000000")},
                                                                        {"em", QStringLiteral("demo@example.com")},
                                                                        {"ct", QStringLiteral("北京")},
                                                                        {"ad", QStringLiteral("演示路1号")}})),
            &body)
        != 0) {
        return std::nullopt;
    }
    demo.userNumber = QString::number(body.value(QStringLiteral("lc")).toInteger());
    const qint64 account = demo.userNumber.toLongLong();
    // The token comes straight from the store, with no login request.
    const QString token = store.issueToken(account);
    router.handle(request(QStringLiteral("/api/usermodify"), {{"tk", token}, {"ec", demo.deviceNumber}}));

    // Run on the 10th at any hour: the start of day on the 5th plus nine hours, so recordings
    // start at 09:00 local time on the 5th to the 9th.
    const QDateTime first = QDateTime::currentDateTime().addDays(-kRecordings).date().startOfDay().addSecs(9 * 3600);
    for (int i = 0; i < kRecordings; ++i) {
        const QDateTime start = first.addDays(i);
        // 20, 22, 24, 26 and 28 hours. For i = 4: 100800 s, so sizeFor gives the header plus
        // 100800 × 250 × 2 = 50,400,000 bytes.
        const int duration = (20 + 2 * i) * 3600;
        // The start as yyyyMMddHHmmss followed by "_01.rcd".
        const QString name = start.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral("_01.rcd");
        if (replyCode(
                router.handle(request(QStringLiteral("/api/datahashidnew"),
                                      {{"tk", token},
                                       {"dt", QStringLiteral("1")},
                                       {"ec", demo.deviceNumber},
                                       {"dn", name},
                                       {"ds", QString::number(DemoRecordings::sizeFor(duration))},
                                       {"dst", start.toString(QStringLiteral("yyyyMMddHHmmss"))},
                                       {"det", start.addSecs(duration).toString(QStringLiteral("yyyyMMddHHmmss"))},
                                       {"un", QStringLiteral("受检者%1").arg(i + 1)},
                                       {"ua", QString::number(40 + i)},
                                       {"ug", QString::number(1 + i % 2)},
                                       {"ph", QStringLiteral("1390000000%1").arg(i)}})),
                &body)
            != 0) {
            return std::nullopt;
        }
        // The data id the reply returns under "ds" is the key for the report, the demo_recordings
        // row and the strips.
        const QString dataId = body.value(QStringLiteral("ds")).toString();
        // 64, 68, 72, 76 and 80 beats per minute for i = 0 to 4.
        const int beatsPerMinute = 64 + 4 * i;
        if (!router.data().addReport(dataId, ReportFigures::plausible(dataId, duration))
            || !store.db().exec(
                QStringLiteral("INSERT OR REPLACE INTO demo_recordings(ds, start, bpm) VALUES(?1, ?2, ?3)"),
                {dataId, start.toSecsSinceEpoch(), beatsPerMinute})) {
            return std::nullopt;
        }
        // The recording is made when it is first downloaded; the strips show the same rhythm.
        const std::unique_ptr<EcgRecording> rhythm =
            SyntheticEcg(500, beatsPerMinute)
                .recording(start.toSecsSinceEpoch(), kStripSeconds, {EcgLeads::II, EcgLeads::V1, EcgLeads::V5});
        // The strips are 30 s of leads II, V1 and V5 at 500 Hz from the recording's start. The
        // downloaded recording is single-lead at 250 Hz, and the two share only the rate.
        if (!rhythm || !ReportStrips::store(store.stripFolder(), dataId, StripFile::render(*rhythm, name))) {
            return std::nullopt;
        }
    }
    return demo;
}

} // namespace DemoSeed
