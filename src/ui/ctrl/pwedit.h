#pragma once

#include "ui/ctrl/owneredit.h"

// The six-digit password field. It shows one "*" per digit. A stored password handed in by a caller
// (from the login history) shows as "******" and is returned unchanged until the user types.
class CPWEdit : public COwnerEdit
{
    Q_OBJECT
public:
    explicit CPWEdit(Prompter* prompter, QWidget* parent = nullptr);

    // A non-empty value becomes the stored password; an empty one empties the field.
    void setStoredPassword(const QString& password);
    bool hasStoredPassword() const { return !m_stored.isEmpty(); }

    // The stored password; else empty for an empty entry, the password hash of six digits; any other
    // length refuses (false, password emptied).
    bool getPassword(QString& password) const;

    static constexpr int kDigits = 6;
    static constexpr int kWarning = 4001;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool checksTyping() const override { return true; }

private:
    QString m_stored;
};
