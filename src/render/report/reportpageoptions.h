#pragma once

#include <QString>

// What the summary page takes from outside the report itself: the title lines, the footer, the
// switches of the options page and the UI font face. Kept apart from the settings so that the painter
// can be driven by tests and the command-line tool.
struct ReportPageOptions
{
    QString title;    // first title line
    QString subtitle; // second title line
    QString footer;
    QString fontFace;
    bool showEndTime = false;
    bool showGuidance = false;
    bool showSignature = false;

    // From the running program: the logged-in user's name as the title for a user of type 3 (string
    // 5001 otherwise), ReportTitle2 (string 5002 when empty), Footer (string 5004 when empty), and the
    // switches ReportShowEndTime, ShowJianKangZhiDao and ShowYiShengQianMing, each on only when "1".
    static ReportPageOptions fromSettings();
    // Every part of the page shown: the string tables' title lines (strings 5001, 5002) and footer
    // (5004), the end time, the health guidance and the signature.
    static ReportPageOptions complete(const QString& fontFace);
};
