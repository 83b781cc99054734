/*
 * Gives each quality verdict its lower-case word; Poor and any value that is neither Good nor Fair
 * read as poor.
 */
#include "ecganalysisresult.h"

QString ecgQualityVerdictWord(EcgQualityVerdict verdict)
{
    switch (verdict) {
    case EcgQualityVerdict::Good:
        return QStringLiteral("good");
    case EcgQualityVerdict::Fair:
        return QStringLiteral("fair");
    case EcgQualityVerdict::Poor:
        break;
    }
    return QStringLiteral("poor");
}
