#pragma once

#include "core/data/subjectinfo.h"

#include <QString>

// What the import asks the user, from its worker thread. The desktop program answers with its dialogs
// (a blocking call into the GUI thread); the command line and the tests answer from given values.
class ImportPrompter
{
public:
    virtual ~ImportPrompter() = default;

    // The subject dialog. `subject` holds the presets (name, telephone, identity-card number, age) and
    // receives the eight results when the dialog is confirmed. `startTime` is null when the dialog shows
    // no start time; otherwise it holds the recording's start (seconds since 1970) and receives the
    // corrected one (0 when the entered date could not be read). True when confirmed.
    virtual bool askSubject(SubjectInfo& subject, qint64* startTime) = 0;

    // A warning box; `autoCloseMs` > 0 closes it by itself after that time.
    virtual void warn(const QString& title, const QString& text, int autoCloseMs = 0) = 0;

    // A confirmation box; true when the user confirms.
    virtual bool confirm(const QString& title, const QString& text) = 0;
};
