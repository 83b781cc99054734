#pragma once

#include "ecgheader.h"

#include <QString>

// What the display knows of a recording before any sample is read: the header fields and which leads
// are shown. A sample step is 3300 / 4095 / 500 mV times gainFactor.
struct EcgRecordingInfo
{
    QString path;
    QString fileName; // the part of the path after its last separator
    EcgHeader header;
    qint64 startTime = 0;
    qint64 endTime = 0;
    qint32 duration = 0; // endTime - startTime, seconds
    qint32 samplingRate = 0;
    double gainFactor = 1.0;
    EcgLeads::Flags displayed{};
    int displayedLeadCount = 0;
    qint32 samplesPerLead = 0; // whole frames after the header

    bool displays(int lead) const { return lead >= 0 && lead < EcgLeads::Count && displayed[std::size_t(lead)] != 0; }
    // The millivolts of one sample step: a 12-bit converter over 3.3 V behind an amplifier of 500, times the gain.
    double millivoltsPerStep() const { return 3300.0 / 4095.0 / 500.0 * gainFactor; }
};

// The display samples of one recording, read a range at a time: what the ECG view, the PNG export and
// the strip pages draw from. Either a recording held in memory or a source that filters the file block
// by block as the ranges are asked for; both give the same samples.
class EcgSamples
{
public:
    virtual ~EcgSamples() = default;

    virtual const EcgRecordingInfo& info() const = 0;
    // Copies samples first .. first + count - 1 of a displayed lead into out; the range lies within
    // 0 .. samplesPerLead. May be called from any one thread at a time besides the source's own.
    virtual void copySamples(int lead, qint64 first, qint64 count, qint16* out) const = 0;
    // Where the reader is looking (count samples from first) and which way it moves (-1, 0, 1), so that
    // a source reading on demand has the next samples ready; samples held in memory need no notice.
    virtual void lookingAt(qint64 /*first*/, qint64 /*count*/, int /*direction*/) const {}

protected:
    EcgSamples() = default;
    EcgSamples(const EcgSamples&) = default;
    EcgSamples(EcgSamples&&) = default;
    EcgSamples& operator=(const EcgSamples&) = default;
    EcgSamples& operator=(EcgSamples&&) = default;
};
