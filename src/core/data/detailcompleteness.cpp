/*
 * Counts the non-empty detail texts and scales the count to whole percent of six; ofUser supplies
 * one account's six details in a fixed order.
 */
#include "core/data/detailcompleteness.h"

#include "core/data/userinformation.h"

namespace DetailCompleteness {

namespace {

constexpr int kDetails = 6;

} // namespace

int percent(const QStringList& details)
{
    int filled = 0;
    for (const QString& detail : details) {
        if (!detail.isEmpty())
            ++filled;
    }
    // Integer division rounds down: 4 filled details give 400 / 6 = 66.
    return filled * 100 / kDetails;
}

int ofUser(const UserInformation& user)
{
    return percent({user.name(), user.idCard(), user.phone(), user.email(), user.city(), user.address()});
}

} // namespace DetailCompleteness
