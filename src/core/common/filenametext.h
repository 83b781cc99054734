#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// File names from outside (a recorder's files) as a message or the log shows them. Such a name may hold
// bytes that are not valid UTF-8, control characters that would break or rewrite the line it stands
// in, or a backslash: each of those is shown by its bytes as \xNN, and a backslash as "\\", so that
// the text names the file exactly and stays on one line.
namespace FileNameText {

QString shown(const QByteArray& name);

// The entries of `folder`, other than folders, whose names are not valid text in the file system's
// encoding, as bytes: Qt's own listings leave them out. Empty where names are not bytes (Windows) or
// the folder cannot be read.
QList<QByteArray> undecodable(const QString& folder);

} // namespace FileNameText
