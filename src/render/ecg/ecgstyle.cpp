/*
 * Looks up a lead's baseline fraction in a fixed table of twelve; any index outside 0 to 11 gets
 * 0.5, the row's middle.
 */
#include "ecgstyle.h"

#include <array>

namespace EcgStyle {

double baselineFraction(int lead)
{
    static constexpr std::array<double, 12> Fractions = {0.75, 0.75, 0.75, 0.25, 0.5,  0.75,
                                                         0.25, 0.25, 0.5,  0.75, 0.75, 0.75};
    return lead >= 0 && lead < 12 ? Fractions[static_cast<std::size_t>(lead)] : 0.5;
}

} // namespace EcgStyle
