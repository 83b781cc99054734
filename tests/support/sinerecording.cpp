/*
 * Builds an in-memory recording whose 12 displayed leads all hold the same sine, one cycle per 500
 * samples at 500 Hz with amplitude 620, starting at a fixed time.
 */
#include "support/sinerecording.h"

#include <cmath>
#include <cstdlib>

std::unique_ptr<EcgRecording> twelveLeadSine(int seconds)
{
    auto recording = std::make_unique<EcgRecording>();
    recording->samplingRate = 500;
    recording->samplesPerLead = 500 * seconds;
    recording->displayedLeadCount = 12;
    recording->startTime = 1781425800;
    for (std::size_t lead = 0; lead < 12; ++lead) {
        recording->displayed[lead] = 1;
        auto* data = static_cast<qint16*>(std::calloc(std::size_t(recording->samplesPerLead), sizeof(qint16)));
        for (int i = 0; i < recording->samplesPerLead; ++i) {
            // Sample i is 620·sin(2πi/500): i = 125 gives 620, i = 250 gives 0.
            data[i] = static_cast<qint16>(620 * std::sin(i * 2 * M_PI / 500));
        }
        recording->leads[lead].reset(data);
    }
    return recording;
}
