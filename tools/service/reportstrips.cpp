#include "reportstrips.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace ReportStrips {

namespace {

std::optional<QString> pathOf(const QString& folder, const QString& dataId)
{
    // The transfer request's identifier field holds at most 55 bytes.
    static const QRegularExpression plain(QStringLiteral("^[0-9A-Za-z]{1,55}$"));
    if (!plain.match(dataId).hasMatch()) {
        return std::nullopt;
    }
    return folder + QLatin1Char('/') + dataId + QStringLiteral(".strip");
}

} // namespace

bool store(const QString& folder, const QString& dataId, const QByteArray& file)
{
    const std::optional<QString> path = pathOf(folder, dataId);
    if (!path || file.isEmpty()) {
        return false;
    }
    // Written whole or not at all: a reader never sees half a file.
    QSaveFile out(*path);
    return out.open(QIODevice::WriteOnly) && out.write(file) == file.size() && out.commit();
}

std::optional<QByteArray> load(const QString& folder, const QString& dataId)
{
    const std::optional<QString> path = pathOf(folder, dataId);
    QFile in(path.value_or(QString()));
    if (!path || !in.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return in.readAll();
}

} // namespace ReportStrips
