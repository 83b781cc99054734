#pragma once

#include "ecgsamples.h"

#include <array>
#include <cstdlib>
#include <memory>

// One recording held completely in memory: one array of display samples per displayed lead.
struct EcgRecording : EcgRecordingInfo, EcgSamples
{
    struct FreeDeleter
    {
        void operator()(qint16* p) const { std::free(p); }
    };
    using LeadBuffer = std::unique_ptr<qint16[], FreeDeleter>;

    std::array<LeadBuffer, EcgLeads::Count> leads; // null for leads not displayed

    // The samples of a lead, or nullptr when it is not displayed.
    const qint16* lead(int index) const;

    const EcgRecordingInfo& info() const override { return *this; }
    void copySamples(int lead, qint64 first, qint64 count, qint16* out) const override;
};
