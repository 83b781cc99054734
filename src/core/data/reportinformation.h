#pragma once

#include <QString>

class WorkDeadline;

// One expert report: the list fields, then every figure of the report as display text. Filled from a
// report list row (ReportInfoList) and by reportQuery for the report document.
struct ReportInformation
{
    QString dataId;
    int reportState = 0; // 5 not viewed, 6 viewed, 7 printed
    QString fileName;
    QString startTime;
    QString endTime;
    int duration = 0; // seconds
    QString uploadTime;
    QString reportTime;
    QString name;
    QString age;
    QString gender;
    QString phone;
    QString deviceNumber;
    QString eulc;
    QString totalBeats;
    QString averageHeartRate;
    QString maxHeartRate;
    QString maxHeartRateTime;
    QString minHeartRate;
    QString minHeartRateTime;
    QString longPauses;
    QString longPauseTime;
    QString ventricularTotal;
    QString ventricularSingle;
    QString ventricularBigeminy;
    QString ventricularTrigeminy;
    QString ventricularTachycardia;
    QString ventricularCouplets;
    QString supraventricularTotal;
    QString supraventricularSingle;
    QString supraventricularBigeminy;
    QString supraventricularTrigeminy;
    QString supraventricularTachycardia;
    QString supraventricularCouplets;
    QString sdnn;
    QString sdann;
    QString sdnnIndex;
    QString rmssd;
    QString pnn50;
    QString hf;
    QString lf;
    QString vlf;
    QString assessment;
    QString guidance;
    QString signature; // Base64 of the zlib-compressed signature picture
    QString hotline;

    // Fetches all figures of this report (by its data identifier). 1 on success; 0 with the reason in
    // message, the earlier values left in place. The request ends early when `deadline` (may be null)
    // passes or is cancelled.
    int reportQuery(QString& message, const WorkDeadline* deadline = nullptr);

    // A variability figure sent in hundredths: "-" for 0, else v / 100 with two decimals.
    static QString variabilityText(int hundredths);
    // String 2500 for 1, 2501 for 2, empty for any other gender code.
    static QString genderText(int code);
    // The text of a report state: 5, 6, 7 → strings 2508, 2509, 2517; empty for another code.
    static QString stateText(int state);
};
