/*
 * Serves the recording requests: registering a recording before its upload, listing recordings and
 * reports page by page, returning one report and storing a new one. List queries build their WHERE
 * clause with Filter, whose numbered placeholders line up with its value list, and listPage runs a
 * count query and a page query over that same clause and those values. Wire times of 14 digits are
 * turned into the stored text form, which sorts by text in time order. Every read is limited to
 * the caller's account through lc.
 */
#include "dataapi.h"

#include "apireply.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include <initializer_list>

namespace {

constexpr const char* kWireTime = "yyyyMMddHHmmss";
constexpr const char* kShownTime = "yyyy-MM-dd HH:mm:ss";
// Pages are asked for 14 rows; a larger page size is accepted up to this many.
constexpr int kMaxPageRows = 200;

// A wire time stamp (14 digits, local time) as the stored text; empty when it is not one.
QString storedTime(const QString& wire)
{
    // A value that does not match the format, or names an impossible date, gives an invalid time
    // and so an empty result, which callers treat as no value.
    const QDateTime time = QDateTime::fromString(wire, QLatin1String(kWireTime));
    return time.isValid() ? time.toString(QLatin1String(kShownTime)) : QString();
}

// WHERE conditions and their values, built from optional filters.
struct Filter
{
    QStringList conditions;
    QVariantList values;

    void add(const QString& condition, const QVariant& value)
    {
        values.append(value);
        // Every '#' becomes ?N, N being the value's position just after appending, so placeholders
        // always match values: the account first gives "r.lc = ?1", a name filter after it
        // "instr(r.un, ?2) > 0".
        conditions.append(QString(condition).replace(QLatin1Char('#'), QStringLiteral("?%1").arg(values.size())));
    }
    QString where() const { return conditions.join(QStringLiteral(" AND ")); }
};

void addCommonFilters(const HttpRequest& request, qint64 account, Filter& filter)
{
    // The account condition is always added first, so the WHERE clause is never empty and each
    // list holds only the caller's recordings.
    filter.add(QStringLiteral("r.lc = #"), account);
    if (!request.value(QStringLiteral("un")).isEmpty()) {
        filter.add(QStringLiteral("instr(r.un, #) > 0"), request.value(QStringLiteral("un")));
    }
    if (!request.value(QStringLiteral("dn")).isEmpty()) {
        filter.add(QStringLiteral("r.dn = #"), request.value(QStringLiteral("dn")));
    }
    // Start and end bound the recording start time inclusively; an unparseable stamp drops the
    // bound instead of failing the request.
    if (!storedTime(request.value(QStringLiteral("st"))).isEmpty()) {
        filter.add(QStringLiteral("r.dst >= #"), storedTime(request.value(QStringLiteral("st"))));
    }
    if (!storedTime(request.value(QStringLiteral("et"))).isEmpty()) {
        filter.add(QStringLiteral("r.dst <= #"), storedTime(request.value(QStringLiteral("et"))));
    }
}

// LIMIT and OFFSET of page pg (from 0) of ppg rows; a negative page is the first.
QString pageClause(const HttpRequest& request)
{
    // A missing or zero ppg becomes one row and a larger one is cut to kMaxPageRows; ppg 14 and pg
    // 2 give LIMIT 14 OFFSET 28, the offset computed in 64 bits.
    const int rows = qBound(1, request.value(QStringLiteral("ppg")).toInt(), kMaxPageRows);
    const qint64 page = qMax(0, request.value(QStringLiteral("pg")).toInt());
    return QStringLiteral(" LIMIT %1 OFFSET %2").arg(rows).arg(page * rows);
}

// A column of a list reply: the SQL expression, the JSON key and how its value is written.
struct ListColumn
{
    enum class Kind
    {
        Text,
        Integer,
        IntegerAsText
    };
    const char* sql;
    const char* key;
    Kind kind;
};

QJsonValue columnValue(const QVariant& value, ListColumn::Kind kind)
{
    switch (kind) {
    case ListColumn::Kind::Integer:
        return value.toLongLong();
    case ListColumn::Kind::IntegerAsText:
        return QString::number(value.toLongLong());
    case ListColumn::Kind::Text:
        break;
    }
    // Text is also the fallback after the switch.
    return value.toString();
}

// One page of a list: the number of all matching rows ("cu", as text) and the page's rows ("vl").
HttpResponse listPage(SqliteDb& db, std::initializer_list<ListColumn> columns, const QString& from,
                      const QString& order, const Filter& filter, const HttpRequest& request)
{
    QStringList expressions;
    for (const ListColumn& column : columns) {
        expressions.append(QLatin1String(column.sql));
    }
    // The count and the page share the FROM text and values, so cu counts every matching row while
    // vl holds one page at most.
    const auto total = db.query(QStringLiteral("SELECT COUNT(*)") + from, filter.values);
    const auto rows = db.query(QStringLiteral("SELECT ") + expressions.join(QStringLiteral(", ")) + from
                                   + QStringLiteral(" ORDER BY ") + order + pageClause(request),
                               filter.values);
    // A COUNT query that succeeds always yields one row, so total->front() has a row to read.
    if (!total || !rows) {
        return ApiReply::storeError();
    }
    QJsonArray list;
    for (const SqliteDb::Row& row : *rows) {
        QJsonObject object;
        int i = 0;
        for (const ListColumn& column : columns) {
            // Values are read by position, so the select list and the keys must come from the same
            // column list in the same order.
            object.insert(QLatin1String(column.key), columnValue(row.at(i++), column.kind));
        }
        list.append(object);
    }
    return ApiReply::ok(
        {{QStringLiteral("cu"), QString::number(total->front().at(0).toLongLong())}, {QStringLiteral("vl"), list}});
}

} // namespace

DataApi::DataApi(ServiceStore& store)
    : m_store(store)
{
}

HttpResponse DataApi::dataHashIdNew(const HttpRequest& request, qint64 account)
{
    SqliteDb& db = m_store.db();
    const auto bound = db.query(QStringLiteral("SELECT ec FROM accounts WHERE lc = ?1"), {account});
    // The account must hold a recorder binding before it can register recordings; the code sent in
    // ec is then stored as given.
    if (!bound || bound->empty()) {
        return ApiReply::storeError();
    }
    if (bound->front().at(0).toString().isEmpty()) {
        return ApiReply::fail(1, QStringLiteral("no recorder bound to the account"));
    }
    const QString device = request.value(QStringLiteral("ec"));
    const QString name = request.value(QStringLiteral("dn"));
    const qint64 size = request.value(QStringLiteral("ds")).toLongLong();
    const QString start = storedTime(request.value(QStringLiteral("dst")));
    const QString stop = storedTime(request.value(QStringLiteral("det")));
    // A size that is missing or not a number reads as 0 and is refused like an empty field.
    if (device.isEmpty() || name.isEmpty() || size <= 0 || start.isEmpty() || stop.isEmpty()) {
        return ApiReply::fail(ApiReply::kBadRequest, QStringLiteral("recording description incomplete"));
    }
    // A recording is identified by account, recorder and name together.
    const auto known = db.query(QStringLiteral("SELECT ds FROM recordings WHERE lc = ?1 AND ec = ?2 AND dn = ?3"),
                                {account, device, name});
    if (!known) {
        return ApiReply::storeError();
    }
    if (!known->empty()) {
        // Registered before (an interrupted upload): the same identifier, so the transfer resumes.
        const QJsonObject body{{QStringLiteral("en"), 2},
                               {QStringLiteral("msg"), QStringLiteral("recording already registered")},
                               {QStringLiteral("ds"), known->front().at(0).toString()}};
        return {200, QJsonDocument(body).toJson(QJsonDocument::Compact)};
    }
    const QString dataId = ServiceStore::newDataId();
    // Duration in seconds from start to stop, clamped to 0 below when stop is earlier.
    const qint64 duration = QDateTime::fromString(start, QLatin1String(kShownTime))
                                .secsTo(QDateTime::fromString(stop, QLatin1String(kShownTime)));
    // The order must follow the placeholders ?1 to ?17: nine fixed values, dlt being the current
    // time, then eight request fields in the column order of the INSERT.
    QVariantList values{dataId,
                        account,
                        device,
                        name,
                        size,
                        start,
                        stop,
                        qMax<qint64>(0, duration),
                        QDateTime::currentDateTime().toString(QLatin1String(kShownTime))};
    for (const char* key : {"un", "ic", "ua", "ct", "ph", "ctp", "ug", "ii"}) {
        values.append(request.value(QLatin1String(key)));
    }
    if (!db.exec(QStringLiteral("INSERT INTO recordings(ds, lc, ec, dn, das, dst, det, dct, dlt, un, ic, ua, ct, ph,"
                                " ctp, ug, ii) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14,"
                                " ?15, ?16, ?17)"),
                 values)) {
        return ApiReply::storeError();
    }
    return ApiReply::ok({{QStringLiteral("ds"), dataId}});
}

HttpResponse DataApi::dataListQuery(const HttpRequest& request, qint64 account)
{
    Filter filter;
    addCommonFilters(request, account, filter);
    // ctp must match exactly, while ct below matches as a substring.
    if (!request.value(QStringLiteral("ctp")).isEmpty()) {
        filter.add(QStringLiteral("r.ctp = #"), request.value(QStringLiteral("ctp")));
    }
    if (!request.value(QStringLiteral("ct")).isEmpty()) {
        filter.add(QStringLiteral("instr(r.ct, #) > 0"), request.value(QStringLiteral("ct")));
    }
    using Kind = ListColumn::Kind;
    // Recordings are listed newest start first, with ties ordered by ds so pages stay stable. The
    // un column is sent under the key "en".
    return listPage(m_store.db(),
                    {{"ds", "ds", Kind::Text},
                     {"dn", "dn", Kind::Text},
                     {"das", "das", Kind::Integer},
                     {"dst", "dst", Kind::Text},
                     {"dct", "dct", Kind::IntegerAsText},
                     {"dlt", "dlt", Kind::Text},
                     {"ec", "ec", Kind::Text},
                     {"un", "en", Kind::Text}},
                    QStringLiteral(" FROM recordings r WHERE ") + filter.where(), QStringLiteral("dst DESC, ds"),
                    filter, request);
}

HttpResponse DataApi::reportListQuery(const HttpRequest& request, qint64 account)
{
    Filter filter;
    addCommonFilters(request, account, filter);
    if (!request.value(QStringLiteral("ph")).isEmpty()) {
        filter.add(QStringLiteral("r.ph = #"), request.value(QStringLiteral("ph")));
    }
    // Two characters: the first selects the viewed (and printed) reports, the second the unviewed ones.
    const QString states = request.value(QStringLiteral("rs"));
    // "10" lists states 6 and 7, "01" state 5, and "11" adds no condition. Any other value, an
    // absent rs among them, adds the always-false condition 0 and so returns an empty page.
    const bool viewed = states.startsWith(QLatin1Char('1'));
    const bool unviewed = states.size() > 1 && states.at(1) == QLatin1Char('1');
    if (!viewed || !unviewed) {
        // Appended straight to the conditions with no value, so the placeholder numbering of the
        // other filters is unchanged.
        filter.conditions.append(viewed ? QStringLiteral("p.rs IN (6, 7)")
                                        : (unviewed ? QStringLiteral("p.rs = 5") : QStringLiteral("0")));
    }
    using Kind = ListColumn::Kind;
    return listPage(m_store.db(),
                    {{"p.ds", "ds", Kind::Text},
                     {"p.rs", "rs", Kind::Integer},
                     {"r.dn", "dn", Kind::Text},
                     {"r.dst", "dst", Kind::Text},
                     {"r.dct", "dct", Kind::IntegerAsText},
                     {"r.dlt", "dlt", Kind::Text},
                     {"p.rt", "rt", Kind::Text},
                     {"r.un", "un", Kind::Text}},
                    QStringLiteral(" FROM reports p JOIN recordings r ON r.ds = p.ds WHERE ") + filter.where(),
                    QStringLiteral("p.rt DESC, r.dst DESC"), filter, request);
}

HttpResponse DataApi::reportQuery(const HttpRequest& request, qint64 account)
{
    SqliteDb& db = m_store.db();
    const QString dataId = request.value(QStringLiteral("ds"));
    // Requiring r.lc to be the caller's account makes another account's report look absent rather
    // than forbidden.
    const auto rows =
        db.query(QStringLiteral("SELECT p.figures, r.dn, r.dst, r.det, r.dct, r.un, r.ua, r.ug, r.ph, r.ec,"
                                " p.rt FROM reports p JOIN recordings r ON r.ds = p.ds"
                                " WHERE p.ds = ?1 AND r.lc = ?2"),
                 {dataId, account});
    if (!rows) {
        return ApiReply::storeError();
    }
    if (rows->empty()) {
        return ApiReply::fail(ApiReply::kBadRequest, QStringLiteral("no such report"));
    }
    const SqliteDb::Row& row = rows->front();
    // The stored figures form the reply's base; the recording fields inserted below replace any
    // figure with the same key. ag comes from ua as a number and dct is sent as text.
    QJsonObject figures = QJsonDocument::fromJson(row.at(0).toString().toUtf8()).object();
    figures.insert(QStringLiteral("dn"), row.at(1).toString());
    figures.insert(QStringLiteral("dst"), row.at(2).toString());
    figures.insert(QStringLiteral("det"), row.at(3).toString());
    figures.insert(QStringLiteral("dct"), QString::number(row.at(4).toLongLong()));
    figures.insert(QStringLiteral("rt"), row.at(10).toString());
    figures.insert(QStringLiteral("un"), row.at(5).toString());
    figures.insert(QStringLiteral("ag"), row.at(6).toString().toInt());
    figures.insert(QStringLiteral("ug"), row.at(7).toString().toInt());
    figures.insert(QStringLiteral("ph"), row.at(8).toString());
    figures.insert(QStringLiteral("ec"), row.at(9).toString());
    // Opening a report marks it viewed.
    db.exec(QStringLiteral("UPDATE reports SET rs = 6 WHERE ds = ?1 AND rs = 5"), {dataId});
    return ApiReply::ok({{QStringLiteral("vl"), QJsonArray{figures}}});
}

bool DataApi::addReport(const QString& dataId, const QJsonObject& figures)
{
    // The figures are stored as compact JSON with state 5 and the current time; INSERT OR REPLACE
    // replaces a row it conflicts with, which then returns to state 5.
    return m_store.db().exec(
        QStringLiteral("INSERT OR REPLACE INTO reports(ds, rs, rt, figures) VALUES(?1, 5, ?2, ?3)"),
        {dataId, QDateTime::currentDateTime().toString(QLatin1String(kShownTime)),
         QString::fromUtf8(QJsonDocument(figures).toJson(QJsonDocument::Compact))});
}
