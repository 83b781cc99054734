/*
 * Maps lead indices to names and back through one fixed table in enum order, and derives which
 * leads are shown from which are stored.
 */
#include "ecgleads.h"

namespace EcgLeads {

namespace {
constexpr std::array<const char*, Count> Names = {"I",  "II", "III", "aVR", "aVL", "aVF",
                                                  "V1", "V2", "V3",  "V4",  "V5",  "V6"};
}

QString name(int lead)
{
    if (lead < 0 || lead >= Count) {
        return {};
    }
    return QString::fromLatin1(Names[static_cast<std::size_t>(lead)]);
}

int indexOf(const QString& leadName)
{
    for (int lead = 0; lead < Count; ++lead) {
        // The match is exact and case-sensitive: "avr" gives -1.
        if (leadName == QLatin1String(Names[static_cast<std::size_t>(lead)])) {
            return lead;
        }
    }
    return -1;
}

Flags displayedFlags(const Flags& stored)
{
    Flags shown = stored;
    const std::uint8_t bothLimb = (stored[I] != 0 && stored[II] != 0) ? 1 : 0;
    for (const int derived : {III, aVR, aVL, aVF}) {
        shown[static_cast<std::size_t>(derived)] |= bothLimb;
    }
    return shown;
}

} // namespace EcgLeads
