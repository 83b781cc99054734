#pragma once

#include "core/ecg/ecgleads.h"
#include "render/ecg/leadchoice.h"

#include <QWidget>

class QComboBox;
class QLabel;

// The paper controls of the ECG tab: speed (12.5, 25, 50 mm/s), gain (5, 10, 20 mm/mV), the leads
// shown (all, limb, chest, or one of the recording's leads), and beside them, while a zoom step other
// than 1x magnifies the paper, the speed and gain that the screen then shows.
class CPaperScaleBar : public QWidget
{
    Q_OBJECT

public:
    explicit CPaperScaleBar(QWidget* parent = nullptr);

    void setChoices(double mmPerSecond, double mmPerMillivolt, const LeadChoice& leads);
    // The single leads offered are the leads the open recording shows (all twelve without one).
    void setRecordingLeads(const EcgLeads::Flags& displayed);
    void showZoom(int zoomStep);

    double mmPerSecond() const;
    double mmPerMillivolt() const;
    LeadChoice leads() const;

    QComboBox* speedBox() const { return m_speed; }
    QComboBox* gainBox() const { return m_gain; }
    QComboBox* leadBox() const { return m_leads; }
    QLabel* onScreenLabel() const { return m_onScreen; }

Q_SIGNALS:
    void scaleChanged();
    void leadsChanged();

private:
    void selectLeads(const LeadChoice& choice);

    QComboBox* m_speed;
    QComboBox* m_gain;
    QComboBox* m_leads;
    QLabel* m_onScreen;
    int m_zoomStep;
};
