#pragma once

#include <QScrollArea>

// The host of the report preview inside the report dialog: it moves the preview window under a
// vertical scroll bar by lines of 12 pixels and by pages of its own visible height (the scroll area's
// own page step), so a click beside the thumb skips no line.
class CScrollWnd : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int LineStep = 12;

    explicit CScrollWnd(QWidget* parent = nullptr);
};
