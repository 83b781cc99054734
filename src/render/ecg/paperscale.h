#pragma once

// How ECG paper is laid out on a device: the paper speed (mm per second), the gain (mm per millivolt)
// and how many device pixels make one millimetre. A large square is 5 mm; at the standard 25 mm/s and
// 10 mm/mV it stands for 0.2 s and 0.5 mV. The zoom steps magnify the paper as a whole.
struct PaperScale
{
    static constexpr double StandardSpeed = 25.0; // mm/s
    static constexpr double StandardGain = 10.0;  // mm/mV
    // 20 pixels per large square: the paper of a screen that does not say how large it is.
    static constexpr double FallbackPixelsPerMm = 4.0;
    static constexpr double Speeds[] = {12.5, 25.0, 50.0};
    static constexpr double Gains[] = {5.0, 10.0, 20.0};

    double mmPerSecond = StandardSpeed;
    double mmPerMillivolt = StandardGain;
    double pixelsPerMm = FallbackPixelsPerMm;

    // Pixels per large square at a zoom step (0 for an invalid step).
    int pitch(int zoomStep) const;
    // Large squares in one lead row: six at the standard gain, more or fewer as the gain makes the
    // traces taller or shorter, so that neighbouring rows keep apart.
    int rowSquares() const;
    // Horizontal and vertical stretch against the standard speed and gain.
    double timeFactor() const { return mmPerSecond / StandardSpeed; }
    double gainRatio() const { return mmPerMillivolt / StandardGain; }

    // Pixels per millimetre of a screen from its physical resolution (dots per inch); the fallback
    // when the screen reports no physical size (a resolution of 0 or one no screen has).
    static double pixelsPerMmOf(double physicalDotsPerInch);
    // The offered speed and gain nearest a stored value; the standard for anything unreadable.
    static double nearestSpeed(double mmPerSecond);
    static double nearestGain(double mmPerMillivolt);

    bool operator==(const PaperScale&) const = default;
};
