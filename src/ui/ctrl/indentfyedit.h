#pragma once

#include "ui/ctrl/owneredit.h"

// The field of an 18-character resident identity-card number: 17 digits and a check character
// (a digit or "X") computed by ISO 7064 MOD 11-2 as GB 11643 defines it. "Indentfy": identify.
class CIndentfyEdit : public COwnerEdit
{
    Q_OBJECT
public:
    explicit CIndentfyEdit(Prompter* prompter, QWidget* parent = nullptr);

    // Empty or 18 characters; any other length refuses (false, number emptied).
    bool getIdentityCard(QString& number) const;

    // The check character of the first 17 characters; a null character when they are not 17 digits.
    static QChar checkCharacter(QStringView first17);

    static constexpr int kLength = 18;
    static constexpr int kWarning = 4004;

Q_SIGNALS:
    // The field lost the focus holding 18 characters (sex and age can be derived from them).
    void identityEntered();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool checksTyping() const override { return true; }
};
