#pragma once

#include "ui/ctrl/owneredit.h"

// The telephone field: digits and "-" only, at most 13 characters, shaped as "area code-number" or a
// mobile number.
class CTelEdit : public COwnerEdit
{
    Q_OBJECT
public:
    explicit CTelEdit(Prompter* prompter, QWidget* parent = nullptr);

    // Never refuses: the format is enforced while typing and on leaving the field.
    bool getTelephone(QString& telephone) const;

    // The check of a text while it is typed (by its length) and the check on leaving the field.
    static bool typedTextPasses(const QString& text);
    static bool isTelephone(const QString& text);

    static constexpr int kWarning = 4006;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool checksTyping() const override { return true; }
};
