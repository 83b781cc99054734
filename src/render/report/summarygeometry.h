#pragma once

#include "core/data/reportinformation.h"

#include <QString>

// Where everything of the summary page goes, once in screen pixels (y down) and once in 0.1 mm
// (y up, so every y is negative). The two sets are laid out by hand, not scaled from each other.
namespace SummaryGeometry {

struct Point
{
    int x;
    int y;
};

struct Box
{
    int x1;
    int y1;
    int x2;
    int y2;
};

struct Set
{
    int titleFont;
    int bodyFontSimSun; // the body font when the UI face is "宋体"
    int bodyFont;
    Point title;    // centre of the bottom edge
    Point subtitle; // likewise
    Point fileName;
    Point hotlineEnd;
    Point footer;
    Point creditEnd;
    Box information;
    Box heartRate;
    Box ventricular;
    Box supraventricular;
    Box variability;
    int headingX;
    int headingY[4]; // information, heart rate, ventricular, supraventricular
    Point variabilityHeading;
    int variabilityLabelEnd;
    int variabilityValueStart;
    int variabilityRowY[8];
    Box assessmentBox;
    Box guidanceBox;
    Point assessmentHeading;
    Point guidanceHeading;
    Box assessmentText;
    Box guidanceText;
    Box assessmentOnlyBox;
    Box assessmentOnlyText;
    Point signatureLabel; // top-left corner
    Box signaturePicture; // first corner and size (x1, y1, width, height)
    // The least space kept between two texts and between a text and the line of its box, for fonts
    // whose texts are wider than those the positions above were laid out for.
    int gap;
    int sheetWidth;
};

inline constexpr Set Screen = {
    .titleFont = 30,
    .bodyFontSimSun = 14,
    .bodyFont = 20,
    .title = {.x = 392, .y = 40},
    .subtitle = {.x = 392, .y = 60},
    .fileName = {.x = 20, .y = 90},
    .hotlineEnd = {.x = 764, .y = 90},
    .footer = {.x = 40, .y = 1100},
    .creditEnd = {.x = 759, .y = 1100},
    .information = {20, 110, 764, 230},
    .heartRate = {20, 240, 444, 360},
    .ventricular = {20, 370, 444, 490},
    .supraventricular = {20, 500, 444, 620},
    .variability = {454, 240, 764, 620},
    .headingX = 60,
    .headingY = {120, 250, 380, 510},
    .variabilityHeading = {.x = 494, .y = 250},
    .variabilityLabelEnd = 554,
    .variabilityValueStart = 564,
    .variabilityRowY = {275, 310, 345, 380, 415, 450, 485, 520},
    .assessmentBox = {20, 630, 764, 880},
    .guidanceBox = {20, 890, 764, 1080},
    .assessmentHeading = {.x = 60, .y = 640},
    .guidanceHeading = {.x = 60, .y = 900},
    .assessmentText = {40, 650, 744, 860},
    .guidanceText = {40, 910, 744, 1060},
    .assessmentOnlyBox = {20, 630, 764, 1050},
    .assessmentOnlyText = {40, 650, 744, 1050},
    .signatureLabel = {.x = 580, .y = 850},
    .signaturePicture = {659, 825, 100, 50},
    .gap = 8,
    .sheetWidth = 794,
};

inline constexpr Set Printer = {
    .titleFont = 90,
    .bodyFontSimSun = 40,
    .bodyFont = 50,
    .title = {.x = 1000, .y = -150},
    .subtitle = {.x = 1000, .y = -200},
    .fileName = {.x = 50, .y = -290},
    .hotlineEnd = {.x = 1950, .y = -290},
    .footer = {.x = 70, .y = -2850},
    .creditEnd = {.x = 1945, .y = -2850},
    .information = {50, -350, 1950, -700},
    .heartRate = {50, -750, 1200, -1100},
    .ventricular = {50, -1150, 1200, -1400},
    .supraventricular = {50, -1450, 1200, -1700},
    .variability = {1250, -750, 1950, -1700},
    .headingX = 90,
    .headingY = {-375, -775, -1175, -1475},
    .variabilityHeading = {.x = 1290, .y = -775},
    .variabilityLabelEnd = 1500,
    .variabilityValueStart = 1520,
    .variabilityRowY = {-850, -950, -1050, -1150, -1250, -1350, -1450, -1550},
    .assessmentBox = {50, -1750, 1950, -2450},
    .guidanceBox = {50, -2500, 1950, -2800},
    .assessmentHeading = {.x = 90, .y = -1775},
    .guidanceHeading = {.x = 90, .y = -2525},
    .assessmentText = {100, -1800, 1900, -2400},
    .guidanceText = {100, -2550, 1900, -2750},
    .assessmentOnlyBox = {50, -1750, 1950, -2750},
    .assessmentOnlyText = {100, -1800, 1900, -2700},
    .signatureLabel = {.x = 1520, .y = -2375},
    // 20 mm x 10 mm, downward from the corner.
    .signaturePicture = {1700, -2325, 200, -100},
    .gap = 20,
    .sheetWidth = 2100,
};

// A field line: the label string followed at once by the field's text, bottom-left at the point.
struct FieldLine
{
    int label; // 0: the field alone
    QString ReportInformation::*field;
    Point screen;
    Point printer;
};

inline const FieldLine FieldLines[] = {
    {5012, &ReportInformation::name, {40, 145}, {140, -450}},
    {5013, &ReportInformation::gender, {40, 180}, {140, -550}},
    {5014, &ReportInformation::age, {40, 215}, {140, -650}},
    {5015, &ReportInformation::reportTime, {190, 145}, {540, -450}},
    {5016, &ReportInformation::deviceNumber, {190, 180}, {540, -550}},
    {5017, &ReportInformation::phone, {190, 215}, {540, -650}},
    {5018, &ReportInformation::startTime, {460, 145}, {1240, -450}},
};

// Printed only when the end time is shown; the duration's text is computed from the seconds.
inline const FieldLine EndTimeLine = {5019, &ReportInformation::endTime, {460, 180}, {1240, -550}};
inline constexpr Point DurationScreen = {460, 215};
inline constexpr Point DurationPrinter = {1240, -650};
inline constexpr int DurationLabel = 5020;

inline const FieldLine FigureLines[] = {
    {5021, &ReportInformation::totalBeats, {40, 275}, {140, -850}},
    {5022, &ReportInformation::maxHeartRate, {40, 310}, {140, -950}},
    {5023, &ReportInformation::minHeartRate, {40, 345}, {140, -1050}},
    {5024, &ReportInformation::averageHeartRate, {190, 275}, {540, -850}},
    {0, &ReportInformation::maxHeartRateTime, {190, 310}, {540, -950}},
    {0, &ReportInformation::minHeartRateTime, {190, 345}, {540, -1050}},
    {5025, &ReportInformation::longPauses, {310, 275}, {850, -850}},
    {5026, &ReportInformation::ventricularTotal, {40, 405}, {140, -1250}},
    {5031, &ReportInformation::ventricularTachycardia, {40, 440}, {140, -1350}},
    {5027, &ReportInformation::ventricularBigeminy, {190, 405}, {540, -1250}},
    {5028, &ReportInformation::ventricularTrigeminy, {190, 440}, {540, -1350}},
    {5029, &ReportInformation::ventricularSingle, {340, 405}, {940, -1250}},
    {5030, &ReportInformation::ventricularCouplets, {340, 440}, {940, -1350}},
    {5033, &ReportInformation::supraventricularTotal, {40, 535}, {140, -1550}},
    {5032, &ReportInformation::supraventricularTachycardia, {40, 570}, {140, -1650}},
    {5027, &ReportInformation::supraventricularBigeminy, {190, 535}, {540, -1550}},
    {5028, &ReportInformation::supraventricularTrigeminy, {190, 570}, {540, -1650}},
    {5029, &ReportInformation::supraventricularSingle, {340, 535}, {940, -1550}},
    {5030, &ReportInformation::supraventricularCouplets, {340, 570}, {940, -1650}},
};

// The variability rows: label right-aligned, value left-aligned, in the order of the row bottoms.
struct VariabilityRow
{
    int label;
    QString ReportInformation::*field;
};

inline const VariabilityRow VariabilityRows[8] = {
    {5036, &ReportInformation::sdnn},  {5037, &ReportInformation::sdann}, {5038, &ReportInformation::sdnnIndex},
    {5039, &ReportInformation::rmssd}, {5040, &ReportInformation::pnn50}, {5041, &ReportInformation::hf},
    {5042, &ReportInformation::lf},    {5043, &ReportInformation::vlf},
};

} // namespace SummaryGeometry
