#pragma once

#include <QString>

#include <array>
#include <cstdint>

// The twelve standard leads in the order the recorder stores them and the display lists them.
namespace EcgLeads {

constexpr int Count = 12;

enum Index : int
{
    I = 0,
    II,
    III,
    aVR,
    aVL,
    aVF,
    V1,
    V2,
    V3,
    V4,
    V5,
    V6
};

// "I", "II", ... "V6"; empty for an index outside 0..11.
QString name(int lead);
// The lead index of a name (case-sensitive, as printed by name()); -1 when unknown.
int indexOf(const QString& name);

using Flags = std::array<std::uint8_t, Count>;

// Leads shown on screen: every stored lead, plus III, aVR, aVL and aVF whenever both I and II are
// stored, because those four can then be computed from I and II.
Flags displayedFlags(const Flags& stored);

} // namespace EcgLeads
