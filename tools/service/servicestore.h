#pragma once

#include "sqlitedb.h"

#include <QString>

#include <optional>

// The service's storage in its own plain SQLite file "service.db" in the data folder: accounts, login
// tokens, recorder bindings (the account's ec), registered recordings and their reports. The folder
// also holds the recording files that the transfer side receives (recordings/<ds>), the reports'
// strip files (strips/<ds>.strip) and the demo recordings made on demand (demo/<ds>.rcd).
class ServiceStore
{
public:
    bool open(const QString& folder);
    QString error() const { return m_db.lastError(); }
    SqliteDb& db() { return m_db; }

    QString databasePath() const;
    // Where the transfer endpoint keeps upload chunks and assembled recordings (created on open).
    QString transferFolder() const;
    // Where the reports' strip files are kept (created on open).
    QString stripFolder() const;

    // Where the demo recordings are made when first downloaded (created on open).
    QString demoFolder() const;

    // A fresh random token tied to the account.
    QString issueToken(qint64 account);
    // The account a token belongs to; std::nullopt for an unknown token.
    std::optional<qint64> accountForToken(const QString& token);
    // A fresh random data identifier.
    static QString newDataId();

private:
    SqliteDb m_db;
    QString m_folder;
};
