/*
 * Serves the account requests against the accounts table of the shared store, answering each
 * through ApiReply with en 0 or an error code. Register, login and the recorder owner lookup take
 * no account; the other methods get the account number the router took from the token and touch
 * only that account's row. Free-text details pass refuseBadDetails before anything is written.
 */
#include "accountapi.h"

#include "apireply.h"

#include <QJsonArray>

#include <algorithm>
#include <optional>

namespace {

// A new account is a general user (type 4).
constexpr int kGeneralUser = 4;

// The details of an account, as userregister and usermodify take them.
constexpr const char* kAccountFields[] = {"un", "ic", "ph", "ec", "em", "ct", "ad"};

// Account details are text a person typed. Control characters (NUL among them) and U+FFFD, which the
// query decoding puts for bytes that were not UTF-8, would be stored and shown back as they are.
bool isAccountText(const QString& value)
{
    // A value is refused if any character is a control character or the replacement character; an
    // empty value has no characters and passes.
    return std::none_of(value.cbegin(), value.cend(), [](QChar c) {
        return c.category() == QChar::Other_Control || c == QChar::ReplacementCharacter;
    });
}

// The refusal of a request that carries such a detail, or nothing when all are text.
std::optional<HttpResponse> refuseBadDetails(const HttpRequest& request)
{
    // The first failing field, in kAccountFields order, stops the check and is named in the
    // message.
    for (const char* key : kAccountFields) {
        if (!isAccountText(request.value(QLatin1String(key)))) {
            return ApiReply::fail(ApiReply::kBadRequest,
                                  QStringLiteral("%1 holds control characters or bytes that are not UTF-8")
                                      .arg(QLatin1String(key)));
        }
    }
    return std::nullopt;
}

} // namespace

AccountApi::AccountApi(ServiceStore& store)
    : m_store(store)
{
}

HttpResponse AccountApi::userRegister(const HttpRequest& request)
{
    const QString idCard = request.value(QStringLiteral("ic"));
    const QString hash = request.value(QStringLiteral("pw"));
    // The password arrives already hashed, so only a 64-character value is taken. These checks run
    // before refuseBadDetails, so a missing field is reported as missing rather than as bad text.
    if (request.value(QStringLiteral("un")).isEmpty() || idCard.isEmpty() || hash.size() != 64) {
        return ApiReply::fail(ApiReply::kBadRequest, QStringLiteral("name, identity card and password are required"));
    }
    if (std::optional<HttpResponse> refusal = refuseBadDetails(request)) {
        return *refusal;
    }
    SqliteDb& db = m_store.db();
    // The identity card is the registration key: a second registration with the same card is
    // refused with code 1 before anything is inserted.
    const auto existing = db.query(QStringLiteral("SELECT lc FROM accounts WHERE ic = ?1"), {idCard});
    if (!existing) {
        return ApiReply::storeError();
    }
    if (!existing->empty()) {
        return ApiReply::fail(1, QStringLiteral("identity card already registered"));
    }
    // The user number is computed inside the insert as one more than the largest existing one, so
    // an empty table yields 10001. The account starts unbound with ec empty, ug 0, an empty bd and
    // type kGeneralUser; ec is not taken from the request here.
    const bool stored =
        db.exec(QStringLiteral(
                    "INSERT INTO accounts(lc, un, ic, pw, ph, em, ct, ad, ut, ug, bd, ec) VALUES("
                    "(SELECT COALESCE(MAX(lc), 10000) + 1 FROM accounts), ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 0, '', '')"),
                {request.value(QStringLiteral("un")), idCard, hash, request.value(QStringLiteral("ph")),
                 request.value(QStringLiteral("em")), request.value(QStringLiteral("ct")),
                 request.value(QStringLiteral("ad")), kGeneralUser});
    if (!stored) {
        return ApiReply::storeError();
    }
    return ApiReply::ok({{QStringLiteral("lc"), db.lastInsertId()}});
}

HttpResponse AccountApi::userLogin(const HttpRequest& request)
{
    // A missing or non-numeric lc converts to 0 for the lookup; the isEmpty check below then
    // refuses an empty lc whatever the lookup found.
    const auto rows = m_store.db().query(QStringLiteral("SELECT lc, pw FROM accounts WHERE lc = ?1"),
                                         {request.value(QStringLiteral("lc")).toLongLong()});
    if (!rows) {
        return ApiReply::storeError();
    }
    if (rows->empty() || request.value(QStringLiteral("lc")).isEmpty()) {
        return ApiReply::fail(1, QStringLiteral("user number unknown"));
    }
    // The stored hash and the one sent are compared as exact text. A mismatch is code 2, which
    // differs from the unknown number's code 1.
    if (rows->front().at(1).toString() != request.value(QStringLiteral("pw"))) {
        return ApiReply::fail(2, QStringLiteral("wrong password"));
    }
    return ApiReply::ok({{QStringLiteral("tk"), m_store.issueToken(rows->front().at(0).toLongLong())}});
}

HttpResponse AccountApi::userQuery(const HttpRequest&, qint64 account)
{
    const auto rows = m_store.db().query(
        QStringLiteral("SELECT un, ut, ug, bd, ic, ph, em, ct, ad, ec FROM accounts WHERE lc = ?1"), {account});
    // The account comes from a valid token, so a missing row is answered as a store error rather
    // than a client mistake.
    if (!rows || rows->empty()) {
        return ApiReply::storeError();
    }
    const SqliteDb::Row& row = rows->front();
    QJsonObject fields{{QStringLiteral("un"), row.at(0).toString()},
                       {QStringLiteral("ut"), row.at(1).toInt()},
                       {QStringLiteral("ug"), row.at(2).toInt()},
                       {QStringLiteral("ph"), row.at(5).toString()},
                       {QStringLiteral("ct"), row.at(7).toString()}};
    // The optional details travel as null when the account has none.
    const auto nullable = [&fields](const char* key, const QVariant& value) {
        fields.insert(QLatin1String(key), value.toString().isEmpty() ? QJsonValue() : QJsonValue(value.toString()));
    };
    nullable("bd", row.at(3));
    nullable("ic", row.at(4));
    nullable("em", row.at(6));
    nullable("ad", row.at(8));
    nullable("ec", row.at(9));
    return ApiReply::ok(fields);
}

HttpResponse AccountApi::passwordModify(const HttpRequest& request, qint64 account)
{
    const QString newHash = request.value(QStringLiteral("npw"));
    if (newHash.size() != 64) {
        return ApiReply::fail(ApiReply::kBadRequest, QStringLiteral("new password missing"));
    }
    SqliteDb& db = m_store.db();
    // The old hash is checked in the WHERE clause of the same UPDATE, so comparison and write are
    // one statement.
    if (!db.exec(QStringLiteral("UPDATE accounts SET pw = ?1 WHERE lc = ?2 AND pw = ?3"),
                 {newHash, account, request.value(QStringLiteral("pw"))})) {
        return ApiReply::storeError();
    }
    // No changed row means the old hash did not match, reported as code 1.
    if (db.changes() == 0) {
        return ApiReply::fail(1, QStringLiteral("old password does not match"));
    }
    return ApiReply::ok();
}

HttpResponse AccountApi::userModify(const HttpRequest& request, qint64 account)
{
    // Checked before anything is written, so that a refused request changes nothing.
    if (std::optional<HttpResponse> refusal = refuseBadDetails(request)) {
        return *refusal;
    }
    SqliteDb& db = m_store.db();
    const QString device = request.value(QStringLiteral("ec"));
    // A non-empty recorder code must not be bound to any other account; re-sending the account's
    // own code passes. An empty ec skips the check, so the binding can be cleared.
    if (request.has(QStringLiteral("ec")) && !device.isEmpty()) {
        const auto owners =
            db.query(QStringLiteral("SELECT lc FROM accounts WHERE ec = ?1 AND lc <> ?2"), {device, account});
        if (!owners) {
            return ApiReply::storeError();
        }
        if (!owners->empty()) {
            return ApiReply::fail(1, QStringLiteral("recorder bound to another account"));
        }
    }
    // Only the fields the request carries are written, each by its own UPDATE, and a present but
    // empty field sets its column to empty text. The column name comes from kAccountFields alone.
    // A store failure stops the loop with the earlier fields already written.
    for (const char* key : kAccountFields) {
        const QString name = QLatin1String(key);
        if (request.has(name)
            && !db.exec(QStringLiteral("UPDATE accounts SET %1 = ?1 WHERE lc = ?2").arg(name),
                        {request.value(name), account})) {
            return ApiReply::storeError();
        }
    }
    return ApiReply::ok();
}

HttpResponse AccountApi::equipmentQuery(const HttpRequest& request)
{
    const QString device = request.value(QStringLiteral("ec"));
    // The ec <> '' condition keeps an empty code from matching unbound accounts, whose ec is
    // empty, so that request gets code 1.
    const auto rows =
        m_store.db().query(QStringLiteral("SELECT lc FROM accounts WHERE ec = ?1 AND ec <> ''"), {device});
    if (!rows) {
        return ApiReply::storeError();
    }
    if (rows->empty()) {
        return ApiReply::fail(1, QStringLiteral("recorder not bound"));
    }
    return ApiReply::ok({{QStringLiteral("lc"), QString::number(rows->front().at(0).toLongLong())}});
}

HttpResponse AccountApi::taskQuery(qint64 account)
{
    SqliteDb& db = m_store.db();
    // Each counter is sent as text, and a store failure or empty result shows as "0" instead of
    // failing the whole reply.
    const auto count = [&db, account](const QString& sql) {
        const auto rows = db.query(sql, {account});
        return rows && !rows->empty() ? QString::number(rows->front().at(0).toLongLong()) : QStringLiteral("0");
    };
    // uc and dc both count all recordings of the account; rc counts its reports in state 5, the
    // state reportQuery moves to 6. The counters go out as a one-element array under vl.
    const QJsonObject counters{
        {QStringLiteral("uc"), count(QStringLiteral("SELECT COUNT(*) FROM recordings WHERE lc = ?1"))},
        {QStringLiteral("dc"), count(QStringLiteral("SELECT COUNT(*) FROM recordings WHERE lc = ?1"))},
        {QStringLiteral("rc"), count(QStringLiteral("SELECT COUNT(*) FROM reports JOIN recordings USING(ds) "
                                                    "WHERE lc = ?1 AND rs = 5"))}};
    return ApiReply::ok({{QStringLiteral("vl"), QJsonArray{counters}}});
}
