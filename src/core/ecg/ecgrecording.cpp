/*
 * Reads the in-memory lead arrays: lead() rejects indices outside the lead count, and copySamples
 * copies a range through it, skipping undisplayed leads and empty ranges.
 */
#include "ecgrecording.h"

#include <algorithm>

const qint16* EcgRecording::lead(int index) const
{
    if (index < 0 || index >= EcgLeads::Count) {
        return nullptr;
    }
    return leads[static_cast<std::size_t>(index)].get();
}

void EcgRecording::copySamples(int index, qint64 first, qint64 count, qint16* out) const
{
    const qint16* samples = lead(index);
    if (samples != nullptr && count > 0) {
        std::copy_n(samples + first, count, out);
    }
}
