#include "paperscale.h"

#include "zoomsteps.h"

#include <algorithm>
#include <cmath>

namespace {

// Screens between 50 and 600 dots per inch exist; a value outside is a made-up or missing size.
constexpr double MinScreenDpi = 50.0;
constexpr double MaxScreenDpi = 600.0;
constexpr double MmPerInch = 25.4;
constexpr int StandardRowSquares = 6;
constexpr int MinRowSquares = 3;

template <std::size_t N> double nearest(const double (&choices)[N], double value, double standard)
{
    if (!std::isfinite(value) || value <= 0) {
        return standard;
    }
    double best = choices[0];
    for (const double choice : choices) {
        if (std::abs(choice - value) < std::abs(best - value)) {
            best = choice;
        }
    }
    return best;
}

} // namespace

int PaperScale::pitch(int zoomStep) const
{
    // The zoom steps' pitches are pixels per large square at 4 pixels per mm.
    return static_cast<int>(std::lround(ZoomSteps::pitch(zoomStep) * pixelsPerMm / FallbackPixelsPerMm));
}

int PaperScale::rowSquares() const
{
    return std::max(MinRowSquares, static_cast<int>(std::lround(StandardRowSquares * gainRatio())));
}

double PaperScale::pixelsPerMmOf(double physicalDotsPerInch)
{
    if (!std::isfinite(physicalDotsPerInch) || physicalDotsPerInch < MinScreenDpi
        || physicalDotsPerInch > MaxScreenDpi) {
        return FallbackPixelsPerMm;
    }
    return physicalDotsPerInch / MmPerInch;
}

double PaperScale::nearestSpeed(double mmPerSecond)
{
    return nearest(Speeds, mmPerSecond, StandardSpeed);
}

double PaperScale::nearestGain(double mmPerMillivolt)
{
    return nearest(Gains, mmPerMillivolt, StandardGain);
}
