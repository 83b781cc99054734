#pragma once

#include "core/ecg/ecgleads.h"

#include <QString>

// Which leads the ECG view shows: all of them, the six limb leads, the six chest leads, or one lead.
struct LeadChoice
{
    enum class Group
    {
        All,
        Limb,
        Chest,
        Single,
    };

    Group group = Group::All;
    int lead = EcgLeads::II; // the lead of Group::Single

    // The leads of `displayed` this choice keeps. A choice that keeps none of them (chest leads of a
    // recording of limb leads only) keeps them all, so the view never goes blank.
    EcgLeads::Flags shownOf(const EcgLeads::Flags& displayed) const;

    // "all", "limb", "chest" or "lead:V1", as kept in the settings; fromKey gives All for anything else.
    QString key() const;
    static LeadChoice fromKey(const QString& key);

    bool operator==(const LeadChoice&) const = default;
};
