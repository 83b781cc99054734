/*
 * Sets up the service's data folder and answers token and identifier requests. open makes the
 * folder absolute, creates its recordings, strips and demo subfolders, opens service.db inside it
 * and runs the schema in order, so the path methods give usable paths only after open has set
 * m_folder. Tokens and data identifiers are random hex strings. A token is resolved to its account
 * through the tokens table.
 */
#include "servicestore.h"

#include <QDir>
#include <QRandomGenerator>

namespace {

// Each statement uses IF NOT EXISTS, so opening an existing database keeps its tables and rows; a
// table that already exists is left as it is.
constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS accounts(lc INTEGER PRIMARY KEY, un TEXT, ic TEXT, pw TEXT, ph TEXT, em TEXT,"
    " ct TEXT, ad TEXT, ut INTEGER, ug INTEGER, bd TEXT, ec TEXT)",
    "CREATE TABLE IF NOT EXISTS tokens(tk TEXT PRIMARY KEY, lc INTEGER, issued TEXT)",
    "CREATE TABLE IF NOT EXISTS recordings(ds TEXT PRIMARY KEY, lc INTEGER, ec TEXT, dn TEXT, das INTEGER,"
    " dst TEXT, det TEXT, dct INTEGER, dlt TEXT, un TEXT, ic TEXT, ua TEXT, ct TEXT, ph TEXT, ctp TEXT,"
    " ug TEXT, ii TEXT)",
    "CREATE TABLE IF NOT EXISTS reports(ds TEXT PRIMARY KEY, rs INTEGER, rt TEXT, figures TEXT)",
    "CREATE TABLE IF NOT EXISTS files(ds TEXT PRIMARY KEY, path TEXT)",
    // The demo recordings whose content is made when first downloaded: start (seconds since 1970) and rhythm.
    "CREATE TABLE IF NOT EXISTS demo_recordings(ds TEXT PRIMARY KEY, start INTEGER, bpm INTEGER)",
};

// Draws each byte from the system generator and hex-encodes the result, so the text is twice as
// long as bytes: 16 bytes give a 32-character token and 12 bytes a 24-character data identifier,
// which fits the letters-and-digits rule of at most 55 characters used for file names.
QString randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char& byte : raw) {
        byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
    }
    return QString::fromLatin1(raw.toHex());
}

} // namespace

bool ServiceStore::open(const QString& folder)
{
    m_folder = QDir(folder).absolutePath();
    // mkpath also creates m_folder itself. The folders are made before the database is opened, and
    // the first failure makes open return false.
    if (!QDir().mkpath(transferFolder()) || !QDir().mkpath(stripFolder()) || !QDir().mkpath(demoFolder())
        || !m_db.open(databasePath())) {
        return false;
    }
    // Stops at the first statement that fails, so the tables after it are not created.
    for (const char* statement : kSchema) {
        if (!m_db.exec(QString::fromLatin1(statement))) {
            return false;
        }
    }
    return true;
}

QString ServiceStore::databasePath() const
{
    return m_folder + QStringLiteral("/service.db");
}

QString ServiceStore::transferFolder() const
{
    return m_folder + QStringLiteral("/recordings");
}

QString ServiceStore::stripFolder() const
{
    return m_folder + QStringLiteral("/strips");
}

QString ServiceStore::demoFolder() const
{
    return m_folder + QStringLiteral("/demo");
}

QString ServiceStore::issueToken(qint64 account)
{
    const QString token = randomHex(16);
    // The issued time is SQLite's datetime('now'), a UTC text.
    m_db.exec(QStringLiteral("INSERT INTO tokens(tk, lc, issued) VALUES(?1, ?2, datetime('now'))"), {token, account});
    return token;
}

std::optional<qint64> ServiceStore::accountForToken(const QString& token)
{
    // An empty token is refused without a query.
    if (token.isEmpty()) {
        return std::nullopt;
    }
    const auto rows = m_db.query(QStringLiteral("SELECT lc FROM tokens WHERE tk = ?1"), {token});
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    // tk is the primary key, so there is at most one row.
    return rows->front().at(0).toLongLong();
}

QString ServiceStore::newDataId()
{
    return randomHex(12);
}
