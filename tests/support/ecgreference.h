#pragma once

#include <QString>

#include <vector>

// The reference data beside the ECG fixtures (read in place).
namespace EcgReference {

// ecg/reference/real12-<lead>.i16: the recorded samples of one lead (little-endian 16-bit).
std::vector<qint16> lead(const QString& name);
// ecg/reference/<file>: one integer per line.
std::vector<qint16> values(const QString& file);

} // namespace EcgReference
