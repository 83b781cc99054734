#pragma once

#include "ecganalysisresult.h"
#include "ecgsegmentanalysis.h"

#include <deque>

// Puts the analysed stretches of a recording together, in order, into one result: joins the beats
// (a beat both stretches saw counts once), measures the RR intervals except across seconds without a
// usable lead, flags premature beats, adds up the lead quality and works out the minute rates.
class EcgResultAssembly
{
public:
    EcgResultAssembly(qint32 samplingRate, const std::vector<int>& displayedLeads);

    void append(const EcgSegmentAnalysis::Result& segment);
    // What is known so far; complete when every stretch was appended.
    EcgAnalysisResult result(bool complete) const;

private:
    bool usableBetween(qint64 from, qint64 to) const;
    void addBeat(qint64 sample);
    // Decides whether the beat before the newest one came early, now that the interval after it is known.
    void judgePrevious();

    EcgAnalysisResult m_result;
    std::deque<float> m_normalRr; // the recent intervals between beats that came on time
};

// Minute rates over beats (RR intervals ending in each minute) for a recording of `samples` per lead.
std::vector<EcgMinuteRate> ecgMinuteRates(const std::vector<EcgBeat>& beats, qint64 samples, qint32 samplingRate);
