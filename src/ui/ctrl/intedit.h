#pragma once

#include "ui/ctrl/owneredit.h"

// The whole-number field: a positive number without leading zeros, or nothing. Other characters are
// dropped silently.
class CIntEdit : public COwnerEdit
{
    Q_OBJECT
public:
    explicit CIntEdit(Prompter* prompter, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool checksTyping() const override { return true; }
};
