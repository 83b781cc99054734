#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The strip files of the reports, kept on disk as <folder>/<ds>.strip: produced once, when a report
// is made, and read for every transfer request of data kind 3.
namespace ReportStrips {

// Only identifiers of letters and digits name a file: the identifier of a request comes from the
// network and must never reach outside the folder.
bool store(const QString& folder, const QString& dataId, const QByteArray& file);
std::optional<QByteArray> load(const QString& folder, const QString& dataId);

} // namespace ReportStrips
