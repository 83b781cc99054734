#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// The parsers of recorder files take a path, so each input is written to a file of its own name in a
// private folder (on tmpfs where there is one: the fuzzer writes it thousands of times a second).
namespace FuzzFile {

// Writes the bytes to `name` in the process's folder and returns the file's path.
QString write(const QString& name, const std::uint8_t* data, std::size_t size);

// The process's folder (created on first use).
QString folder();

} // namespace FuzzFile
