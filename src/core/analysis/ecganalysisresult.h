#pragma once

#include "ecganalysiserror.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// What the local analysis tells of one recording: its beats, the heart rate minute by minute and how
// much of it carries a usable signal. Not a diagnosis: it tells the person at the desk whether the
// recording is worth sending and gives the viewer something to aim at.

struct EcgBeat
{
    // At the R peak: the index of the recording's own sample (frame of the file), at its sampling rate.
    // The display samples lag the file by the baseline filter's half window
    // (BaselineFilter::halfWindowFor), so on the view the peak is at sample + that half window.
    std::int64_t sample = 0;
    // The RR interval before this beat; 0 for the first beat and for the first beat after a stretch
    // without usable signal (no interval is measured across it).
    float rrMs = 0;
    bool premature = false;
};

struct EcgMinuteRate
{
    std::int32_t start = 0; // seconds from the start of the recording
    int beats = 0;          // beats whose R peak lies in this minute
    // Over the RR intervals that end in this minute (instantaneous rate 60000 / RR); absent when the
    // minute has none (no usable signal), never zero.
    std::optional<float> bpm;
    std::optional<float> min;
    std::optional<float> max;
};

struct EcgLeadQuality
{
    int lead = 0; // EcgLeads index of a displayed lead
    std::int32_t flatSeconds = 0;
    std::int32_t noisySeconds = 0;
    std::int32_t goodSeconds = 0;
};

enum class EcgQualityVerdict
{
    Good, // usable >= 90 %
    Fair, // usable >= 60 %
    Poor
};

struct EcgQuality
{
    std::vector<EcgLeadQuality> leads; // displayed leads, in EcgLeads order
    // One entry per second of the recording analysed so far (seconds of the file, like the beats): 1 when
    // at least one lead is good.
    std::vector<std::uint8_t> usableBySecond;
    std::int32_t usableSeconds = 0;
    std::int32_t durationSeconds = 0;
    EcgQualityVerdict verdict = EcgQualityVerdict::Poor;
};

struct EcgAnalysisResult
{
    std::int32_t samplingRate = 0;
    std::int64_t samplesAnalysed = 0; // per lead; the whole recording once complete
    std::vector<EcgBeat> beats;
    std::vector<EcgMinuteRate> minutes;
    EcgQuality quality;
    bool complete = false;
    // Why there is no result (unreadable file, no lead with signal, too short); empty when the analysis ran.
    EcgAnalysisError error;
};

// "good", "fair", "poor": the words of the command line's JSON and of the local table.
QString ecgQualityVerdictWord(EcgQualityVerdict verdict);
