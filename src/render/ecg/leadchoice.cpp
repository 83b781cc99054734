/*
 * Decides which leads a LeadChoice keeps and turns the choice into the text key kept in settings
 * and back. shownOf filters the displayed flags by group and falls back to the displayed set when
 * the filter leaves nothing. key writes one of four forms, and a Single key carries the lead's
 * name after a prefix; fromKey reads those forms back.
 */
#include "leadchoice.h"

namespace {
const QString SinglePrefix = QStringLiteral("lead:");
}

EcgLeads::Flags LeadChoice::shownOf(const EcgLeads::Flags& displayed) const
{
    EcgLeads::Flags shown{};
    bool any = false;
    for (int index = 0; index < EcgLeads::Count; ++index) {
        bool wanted = true;
        switch (group) {
        case Group::All:
            break;
        case Group::Limb:
            // Limb keeps every index up to aVF and Chest every index from V1 on, following
            // EcgLeads' numbering.
            wanted = index <= EcgLeads::aVF;
            break;
        case Group::Chest:
            wanted = index >= EcgLeads::V1;
            break;
        case Group::Single:
            wanted = index == lead;
            break;
        }
        const auto at = static_cast<std::size_t>(index);
        // A lead is kept only when the group wants it and it is displayed, so a choice never adds
        // a lead.
        shown[at] = (wanted && displayed[at] != 0) ? 1 : 0;
        any = any || shown[at] != 0;
    }
    // With Chest on a limb-only recording, no V lead is displayed, so any stays false and
    // displayed comes back unchanged.
    return any ? shown : displayed;
}

QString LeadChoice::key() const
{
    switch (group) {
    case Group::Limb:
        return QStringLiteral("limb");
    case Group::Chest:
        return QStringLiteral("chest");
    case Group::Single:
        return SinglePrefix + EcgLeads::name(lead);
    case Group::All:
        break;
    }
    return QStringLiteral("all");
}

LeadChoice LeadChoice::fromKey(const QString& key)
{
    LeadChoice choice;
    if (key == QLatin1String("limb")) {
        choice.group = Group::Limb;
    } else if (key == QLatin1String("chest")) {
        choice.group = Group::Chest;
    } else if (key.startsWith(SinglePrefix) && EcgLeads::indexOf(key.mid(SinglePrefix.size())) >= 0) {
        choice.group = Group::Single;
        choice.lead = EcgLeads::indexOf(key.mid(SinglePrefix.size()));
    }
    return choice;
}
