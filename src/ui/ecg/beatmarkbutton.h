#pragma once

#include "render/ecg/beatmarks.h"

#include <QToolButton>

class QActionGroup;

// The button whose menu chooses how the beats are marked on the traces: not at all, with the heart
// rate, or with the RR interval before each beat. The choice is kept in the configuration file.
class CBeatMarkButton : public QToolButton
{
    Q_OBJECT

public:
    explicit CBeatMarkButton(QWidget* parent = nullptr);

    BeatMarks::Label label() const { return m_label; }
    void setLabel(BeatMarks::Label label);

Q_SIGNALS:
    void labelChanged(BeatMarks::Label label);

private:
    void chosen(BeatMarks::Label label);

    QActionGroup* m_choices;
    BeatMarks::Label m_label;
};
