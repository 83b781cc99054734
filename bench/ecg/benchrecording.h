#pragma once

#include <QString>

// The recording the ECG benchmarks read: lead mode 12, I, II and V1-V6 stored, 500 Hz; a beat every
// 0.8 s over slow wander and noise, different per lead; every byte really written. Written once: a file
// of the wanted size at path is taken as it is.
namespace BenchRecording {

constexpr int Stored = 8;
constexpr int Rate = 500;

// The file size of `seconds` of frames after the header.
constexpr qint64 sizeForSeconds(qint64 seconds)
{
    return 500 + seconds * Rate * 2 * Stored;
}

bool write(const QString& path, qint64 fileSize);

} // namespace BenchRecording
