#pragma once

#include <QPlainTextEdit>

// The multi-line remarks field: the fields' colours and frame; Enter makes a new line; pasting is
// allowed here.
class CReportEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit CReportEdit(QWidget* parent = nullptr);
};
