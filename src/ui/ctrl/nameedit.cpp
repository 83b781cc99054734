/*
 * Constructs the name field with the base field's behaviour unchanged.
 */
#include "ui/ctrl/nameedit.h"

CNameEdit::CNameEdit(Prompter* prompter, QWidget* parent)
    : COwnerEdit(prompter, parent)
{
}
