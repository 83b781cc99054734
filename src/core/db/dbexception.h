#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The one exception of the program: every failed database operation throws it, and the operation that
// ran the statement catches it. The code is SQLite's result code, or kWrapperError for faults the
// wrapper finds itself.
class DbException : public std::exception
{
public:
    static constexpr int kWrapperError = 1000;

    DbException(int code, const QString& sqliteText);

    int code() const;
    // "%s[%d]: %s": the code's name, the code, SQLite's (or the wrapper's) text.
    QString message() const;
    const char* what() const noexcept override;

    // "SQLITE_OK" ... "SQLITE_DONE", "CPPSQLITE_ERROR" for kWrapperError, "UNKNOWN_ERROR" otherwise.
    static QString codeName(int code);

private:
    int m_code;
    QString m_message;
    QByteArray m_what;
};
