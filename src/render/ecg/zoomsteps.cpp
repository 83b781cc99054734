/*
 * Maps zoom steps Min..Max onto a fixed table of grid pitches and labels; invalid steps give 0 and
 * an empty label.
 */
#include "zoomsteps.h"

#include <array>

namespace ZoomSteps {

namespace {

struct Step
{
    int pitch;
    const char* label;
};

// One entry per step indexed by step - Min, so step 10 is index 4: pitch 20, "1x".
constexpr std::array<Step, Max - Min + 1> Steps = {
    {{4, "1/5x"}, {5, "1/4x"}, {6, "1/3x"}, {10, "1/2x"}, {20, "1x"}, {40, "2x"}, {60, "3x"}, {80, "4x"}, {100, "5x"}}};

} // namespace

bool valid(int step)
{
    return step >= Min && step <= Max;
}

int pitch(int step)
{
    return valid(step) ? Steps[static_cast<std::size_t>(step - Min)].pitch : 0;
}

QString label(int step)
{
    return valid(step) ? QString::fromLatin1(Steps[static_cast<std::size_t>(step - Min)].label) : QString();
}

} // namespace ZoomSteps
