#pragma once

#include "ui/ctrl/owneredit.h"

// The name field: any characters (input methods included); pasting is refused as in every field.
class CNameEdit : public COwnerEdit
{
    Q_OBJECT
public:
    explicit CNameEdit(Prompter* prompter, QWidget* parent = nullptr);
};
