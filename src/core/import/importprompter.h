#pragma once

#include "core/common/prompter.h"
#include "core/data/subjectinfo.h"

// What the import asks the user, from its worker thread: the message boxes of every prompter and the
// subject dialog. The desktop program answers with its dialogs (a blocking call into the GUI thread);
// the command line and the tests answer from given values.
class ImportPrompter : public Prompter
{
public:
    // The subject dialog. `subject` holds the presets (name, telephone, identity-card number, age) and
    // receives the eight results when the dialog is confirmed. `startTime` is null when the dialog shows
    // no start time; otherwise it holds the recording's start (seconds since 1970) and receives the
    // corrected one (0 when the entered date could not be read). True when confirmed.
    virtual bool askSubject(SubjectInfo& subject, qint64* startTime) = 0;
};
