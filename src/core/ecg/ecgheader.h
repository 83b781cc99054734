#pragma once

#include "ecgleads.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The fields of a recording's 500-byte header that the display needs, read field by field
// (little-endian). The recording module owns the full header; this is the display's read-only view.
struct EcgHeader
{
    static constexpr int Size = 500;

    QString text;                  // offset 76, 180 bytes, NUL-terminated, in the recorder's text encoding
    qint64 startTime = 0;          // offset 256, seconds since 1970-01-01 UTC, sign-extended
    qint64 endTime = 0;            // offset 260
    qint32 samplingRate = 0;       // offset 264, samples per second per lead
    double gainFactor = 1.0;       // offset 56 in 1/10000; 0 stands for 1.0
    EcgLeads::Flags storedFlags{}; // offsets 272..283, normalised to 0/1

    // The raw header with its lead flag bytes rewritten to 0/1 (the rest as read).
    QByteArray bytes;

    // Parses the first 500 bytes. Fails (with a reason in error) when fewer than 500 bytes are given,
    // the sampling rate is not one a recorder writes (RecordingRules), or a lead flag is neither
    // "0"/"1" nor the byte 0/1: such a flag would make the frame size disagree with the number of
    // stored leads.
    static std::optional<EcgHeader> parse(const QByteArray& raw, QString* error = nullptr);

    int storedLeadCount() const;
};
