/*
 * Defines each command's usage text as an inline constant, so every translation unit shares one
 * object per string. Group usages such as Ecg, User, Recorder and Report are concatenations of
 * their sub-usages joined by " | ". This keeps a subcommand's own text and the group text
 * identical.
 */
#pragma once

#include <QString>

// The usage of each command, written once: the command reports its own on a usage error, and the
// command list of `--help` shows them all.
namespace CliUsage {

inline const QString Db = QStringLiteral("db check [--json]");

inline const QString EcgPng = QStringLiteral("ecg png FILE OUT.png [--at SECONDS] [--zoom STEP] [--size WxH]");
inline const QString EcgInfo = QStringLiteral("ecg info FILE [--json]");
inline const QString EcgSamples = QStringLiteral("ecg samples FILE --lead NAME [--raw] [--from I] [--count N]");
inline const QString EcgBeats = QStringLiteral("ecg beats FILE [--json]");
inline const QString EcgTrend = QStringLiteral("ecg trend FILE [--json]");
inline const QString EcgQuality = QStringLiteral("ecg quality FILE [--json]");
// Built from the constants above it, so those parts must stay declared before this line.
inline const QString Ecg = EcgPng + QStringLiteral(" | ") + EcgInfo + QStringLiteral(" | ") + EcgSamples
                           + QStringLiteral(" | ") + EcgBeats + QStringLiteral(" | ") + EcgTrend + QStringLiteral(" | ")
                           + EcgQuality;

inline const QString Settings = QStringLiteral("settings get SECTION KEY | settings set SECTION KEY VALUE");

// The password is not an argument; the text tells the user to give it on stdin.
inline const QString Login = QStringLiteral("login USER [--remember] [--auto]   (password on stdin)");
inline const QString Register =
    QStringLiteral("register --name N --id-card C --phone P --city C [--email E] [--address A]   (password on stdin)");

inline const QString UserShow = QStringLiteral("user show [--json]");
inline const QString UserModify =
    QStringLiteral("user modify [--name N] [--id-card C] [--phone P] [--email E] [--city C] [--address A]");
inline const QString UserPassword = QStringLiteral("user password   (old and new password on stdin, one per line)");
inline const QString UserBind = QStringLiteral("user bind DEVICE");
inline const QString User = UserShow + QStringLiteral(" | ") + UserModify + QStringLiteral(" | ") + UserPassword
                            + QStringLiteral(" | ") + UserBind;

inline const QString RecorderOwner = QStringLiteral("recorder owner DEVICE");
// RecorderOwner stays a separate constant, and Recorder ends with it; runRecorderFiles hands
// "owner" on to runRecorder.
inline const QString Recorder =
    QStringLiteral("recorder info ROOT [--json] | recorder sync-clock ROOT | ") + RecorderOwner;

inline const QString Import = QStringLiteral(
    "import ROOT --user N [--user-type T] [--bound-device D] [--merge|--no-merge] [--yes] "
    "[--no-analysis] [--subject-name NAME] [--subject-age AGE] [--subject-location TEXT] "
    "[--subject-telephone TEL] [--subject-service-type CODE] [--subject-sex CODE] [--subject-id-card ID] "
    "[--subject-remarks TEXT] [--subject-start \"YYYY-MM-DD HH:MM:SS\"]");

// The times are quoted in the text because the format holds a space.
inline const QString Catalogue =
    QStringLiteral("catalogue list --user N [--page P] [--from \"YYYY-MM-DD HH:MM:SS\"] [--to \"YYYY-MM-DD HH:MM:SS\"] "
                   "[--status all|uploaded|not-uploaded|other] [--json]");

// TIME here stands for the same quoted date and time form that takePageOptions parses for --from
// and --to.
inline const QString Remote = QStringLiteral("remote list [--page P] [--from TIME] [--to TIME] [--json]");
inline const QString Reports = QStringLiteral(
    "reports list [--page P] [--state 11|10|01] [--name N] [--phone P] [--from TIME] [--to TIME] [--json]");
inline const QString ReportShow = QStringLiteral("report show DS [--json]");
inline const QString ReportPdf = QStringLiteral("report pdf DS OUT.pdf");
// The appended numbers start at 1, as the png export names its pages.
inline const QString ReportPng = QStringLiteral("report png DS OUT-PREFIX   (OUT-PREFIX-1.png, -2.png, ...)");
inline const QString Report = ReportShow + QStringLiteral(" | ") + ReportPdf + QStringLiteral(" | ") + ReportPng;

// One string covers both upload forms, a single FILE-NAME with --device or --all-pending; the
// subject and retry options apply to either.
inline const QString Upload = QStringLiteral(
    "upload FILE-NAME --device D [--user N] | upload --all-pending [--user N]   [--subject-name NAME] "
    "[--subject-age AGE] [--subject-location TEXT] [--subject-telephone TEL] [--subject-service-type CODE] "
    "[--subject-sex CODE] [--subject-id-card ID] [--subject-remarks TEXT]   [--retry-for SECONDS]");
// DS is the data id of a recording in the remote list.
inline const QString Download = QStringLiteral("download DS [--retry-for SECONDS]");

} // namespace CliUsage
