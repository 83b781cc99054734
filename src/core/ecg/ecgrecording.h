#pragma once

#include "ecgheader.h"

#include <QString>

#include <array>
#include <cstdlib>
#include <memory>

// One recording loaded for display: the header fields and one array of samples per displayed lead.
// A sample step is 3300 / 4095 / 500 mV times gainFactor.
struct EcgRecording
{
    struct FreeDeleter
    {
        void operator()(qint16* p) const { std::free(p); }
    };
    using LeadBuffer = std::unique_ptr<qint16[], FreeDeleter>;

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
    qint32 samplesPerLead = 0;
    std::array<LeadBuffer, EcgLeads::Count> leads; // null for leads not displayed

    // The samples of a lead, or nullptr when it is not displayed.
    const qint16* lead(int index) const;
};
