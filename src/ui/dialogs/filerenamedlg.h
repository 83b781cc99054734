#pragma once

#include "core/data/subjectinfo.h"
#include "ui/kui/layoutdialog.h"

#include <QDate>

#include <functional>
#include <optional>

class CIndentfyEdit;
class CIntEdit;
class CNameEdit;
class COwnerEdit;
class CReportEdit;
class CTelEdit;
class Prompter;
class QComboBox;
class QDateTimeEdit;
class QLabel;

// The upload information dialog (layout 216): the person a recording belongs to (service type,
// location, name, identity card, telephone, age, sex, remarks) and, when the import corrects it, the
// recording's start time. Confirming (1) checks the required fields; cancelling (2, also Escape and
// the close button) only refuses a start time that cannot be stored.
class CFileRenameDlg : public LayoutDialog
{
    Q_OBJECT
public:
    enum Item : int
    {
        ServiceType = 101,
        Location = 102,
        Name = 103,
        IdentityCard = 104,
        Telephone = 105,
        Age = 106,
        Remarks = 107,
        Sex = 169,
        StartTimeLabel = 120,
        StartTime = 121,
        UploadWarning = 122,
        ConfirmButton = 1,
        CancelButton = 2,
        CloseButton = 504,
    };
    static constexpr int kConfirmed = 1;
    static constexpr int kCancelled = 2;

    // What the dialog needs of the logged-in account: its type fixes the service types, its city is
    // the location.
    struct Account
    {
        int userType = 0;
        QString city;

        static Account current();
    };

    // Sex code and age read from an 18-character identity-card number on `today`; nothing for any
    // other text.
    struct Derived
    {
        int sexCode = 0;
        int age = 0;
    };
    static std::optional<Derived> deriveFromIdentityCard(const QString& number, const QDate& today);

    // `presets`: name, age, sex, telephone and identity-card number. `startTime` (seconds since 1970)
    // adds the start-time picker. `prompter` shows the dialog's warnings.
    CFileRenameDlg(const SubjectInfo& presets, std::optional<qint64> startTime, const Account& account,
                   Prompter& prompter, QWidget* parent = nullptr);

    // Shows a warning about the recordings to be uploaded above the buttons (a poor signal); the
    // confirm button stays the main one: the person may upload anyway.
    void setUploadWarning(const QString& warning);

    // Valid after the dialog ended with 1.
    const SubjectInfo& subject() const { return m_subject; }
    // The confirmed start time; 0 when the picker's text could not be read as a date.
    qint64 startTime() const { return m_startTime; }

    // The dialog's commands, as its buttons report them.
    void confirm();
    void cancel();

    // The import's subject question, modal: presets from `subject`, results into it and into
    // `startTime` (when not null) on confirmation. True when confirmed.
    static bool askSubject(QWidget* parent, Prompter& prompter, SubjectInfo& subject, qint64* startTime);

    // The upload page's question, without blocking: opens the dialog (no start time, the name preset,
    // the warning when not empty) and calls `answer` once, with the subject on confirmation and nothing
    // on cancel or close.
    static void ask(QWidget* parent, const QString& presetName, const QString& warning,
                    std::function<void(std::optional<SubjectInfo>)> answer);

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillServiceTypes(const Account& account);
    void deriveSexAndAge();
    void warnAboutOldStart();
    // The picker's value as seconds since 1970: 0 for a text that is no date; nothing (after a
    // warning) for a date that cannot be stored.
    std::optional<qint64> readStartTime();
    void refuse(int stringId, QWidget* field);
    void onItemClicked(int id);

    Prompter& m_prompter;
    QComboBox* m_serviceType;
    COwnerEdit* m_location;
    CNameEdit* m_name;
    CIndentfyEdit* m_identityCard;
    CTelEdit* m_telephone;
    CIntEdit* m_age;
    QComboBox* m_sex;
    CReportEdit* m_remarks;
    QDateTimeEdit* m_picker = nullptr;
    QLabel* m_uploadWarning = nullptr;
    std::optional<qint64> m_shownStart;
    bool m_warnedAboutStart = false;
    SubjectInfo m_subject;
    qint64 m_startTime = 0;
};
