#pragma once

#include <QByteArray>
#include <QString>

// Working copies of the shared database fixtures for tests that open or change them.
namespace DbTestFiles {

// The passphrase of fixtures A, B and E (D uses kOtherKey).
inline const QByteArray kFixtureKey = QByteArrayLiteral("Mv7#qL2@xZ9p");
inline const QByteArray kOtherKey = QByteArrayLiteral("Wrong-Key-12");

// Copies ../shared/fixtures/db/<name> to target as a writable file; false when that fails.
bool copyFixture(const QString& name, const QString& target);
// The whole file; empty when it cannot be read.
QByteArray readAll(const QString& path);
bool writeAll(const QString& path, const QByteArray& bytes);

} // namespace DbTestFiles
