#pragma once

#include "ui/ctrl/owneredit.h"

// The e-mail field: free typing, checked as "name@domain.ending" on leaving the field and on reading.
class CEMailEdit : public COwnerEdit
{
    Q_OBJECT
public:
    explicit CEMailEdit(Prompter* prompter, QWidget* parent = nullptr);

    // Empty or a matching address; anything else refuses (false, address emptied).
    bool getEmail(QString& email) const;
    static bool isEmail(const QString& text);

    static constexpr int kWarning = 4007;

protected:
    void focusOutEvent(QFocusEvent* event) override;
};
