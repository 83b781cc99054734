#pragma once

#include "ui/ctrl/owneredit.h"

#include <optional>

// The whole-number field: a positive number without leading zeros, or nothing. Other characters are
// dropped silently. With a maximum, a keystroke that would pass it is refused with the field's warning.
class CIntEdit : public COwnerEdit
{
    Q_OBJECT
public:
    explicit CIntEdit(Prompter* prompter, QWidget* parent = nullptr);

    // The largest number the field takes, and the string id of the warning for a larger one.
    void setMaximum(int maximum, int warningId);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool checksTyping() const override { return true; }

private:
    std::optional<int> m_maximum;
    int m_maximumWarning = 0;
};
