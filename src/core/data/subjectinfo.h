#pragma once

#include <QString>

// The person a recording belongs to: the eight texts of the upload information dialog, sent with an
// upload. Codes are decimal text.
struct SubjectInfo
{
    QString name;
    QString age;
    QString location;
    QString telephone;
    QString serviceType; // code of the service type table
    QString sex;         // 1 male, 2 female
    QString idCard;
    QString remarks;
};
