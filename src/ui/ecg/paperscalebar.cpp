/*
 * Builds one row of three titled combo boxes (speed, gain, leads) and a label, where each box item
 * carries its value as item data, so the getters read currentData rather than parsing text.
 * setChoices and setRecordingLeads change selections with the boxes' signals blocked, so
 * scaleChanged and leadsChanged come only from the user's own picks. A speed or gain pick
 * refreshes the label through showZoom, which reuses the zoom step kept in m_zoomStep and scales
 * the chosen speed and gain by that step's pitch.
 */
#include "paperscalebar.h"

#include "render/ecg/paperscale.h"
#include "render/ecg/zoomsteps.h"
#include "ui/kui/uiresources.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>

namespace {

constexpr int SpeedTitle = 4808;
constexpr int GainTitle = 4809;
constexpr int LeadsTitle = 4810;
constexpr int AllLeads = 4811;
constexpr int LimbLeads = 4812;
constexpr int ChestLeads = 4813;
constexpr int OnScreen = 4814;

QString text(int id)
{
    return UiResources::instance().text(id);
}

QString speedText(double mmPerSecond)
{
    return QStringLiteral("%1 mm/s").arg(mmPerSecond);
}

QString gainText(double mmPerMillivolt)
{
    return QStringLiteral("%1 mm/mV").arg(mmPerMillivolt);
}

// findData gives -1 when no item holds the value; clamping to 0 then selects the first item
// instead of leaving the box with no selection.
void selectData(QComboBox& box, const QVariant& value)
{
    const int index = box.findData(value);
    box.setCurrentIndex(std::max(0, index));
}

// The buddy link lets a mnemonic in the title move focus to the control.
QLabel* titled(QHBoxLayout& row, int titleId, QWidget* control, QWidget* parent)
{
    auto* title = new QLabel(text(titleId), parent);
    title->setBuddy(control);
    row.addWidget(title);
    row.addWidget(control);
    return title;
}

} // namespace

CPaperScaleBar::CPaperScaleBar(QWidget* parent)
    : QWidget(parent)
    , m_speed(new QComboBox(this))
    , m_gain(new QComboBox(this))
    , m_leads(new QComboBox(this))
    , m_onScreen(new QLabel(this))
    , m_zoomStep(ZoomSteps::Default)
{
    m_speed->setObjectName(QStringLiteral("ecgSpeed"));
    m_gain->setObjectName(QStringLiteral("ecgGain"));
    m_leads->setObjectName(QStringLiteral("ecgLeads"));
    m_onScreen->setObjectName(QStringLiteral("ecgOnScreen"));
    for (const double speed : PaperScale::Speeds) {
        m_speed->addItem(speedText(speed), speed);
    }
    for (const double gain : PaperScale::Gains) {
        m_gain->addItem(gainText(gain), gain);
    }
    // Must run before setChoices, which selects a lead key that has to be among the items already.
    setRecordingLeads(EcgLeads::Flags{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    setChoices(PaperScale::StandardSpeed, PaperScale::StandardGain, LeadChoice{});
    for (QComboBox* box : {m_speed, m_gain, m_leads}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    }
    // As wide as its longest text from the start, so that the row does not shift as the zoom changes.
    QString widest = text(OnScreen);
    widest.replace(QStringLiteral("%s"), QStringLiteral("250 mm/s, 100 mm/mV (1/5x)"));
    // Measured with this label's own font, so the reserved width matches what is drawn.
    m_onScreen->setMinimumWidth(m_onScreen->fontMetrics().horizontalAdvance(widest));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    titled(*row, SpeedTitle, m_speed, this);
    titled(*row, GainTitle, m_gain, this);
    titled(*row, LeadsTitle, m_leads, this);
    row->addWidget(m_onScreen);

    // The label shows the chosen speed times the zoom, so it is redrawn before listeners hear of
    // the change.
    connect(m_speed, &QComboBox::currentIndexChanged, this, [this] {
        showZoom(m_zoomStep);
        Q_EMIT scaleChanged();
    });
    connect(m_gain, &QComboBox::currentIndexChanged, this, [this] {
        showZoom(m_zoomStep);
        Q_EMIT scaleChanged();
    });
    // A lead pick leaves the label alone and is only passed on.
    connect(m_leads, &QComboBox::currentIndexChanged, this, &CPaperScaleBar::leadsChanged);
}

void CPaperScaleBar::setChoices(double mmPerSecond, double mmPerMillivolt, const LeadChoice& leads)
{
    // With both boxes blocked the lambdas that redraw the label do not run, hence the explicit
    // showZoom at the end.
    const QSignalBlocker blockSpeed(m_speed);
    const QSignalBlocker blockGain(m_gain);
    // findData needs an exact match, so any value is first turned into an offered one.
    selectData(*m_speed, PaperScale::nearestSpeed(mmPerSecond));
    selectData(*m_gain, PaperScale::nearestGain(mmPerMillivolt));
    selectLeads(leads);
    showZoom(m_zoomStep);
}

void CPaperScaleBar::setRecordingLeads(const EcgLeads::Flags& displayed)
{
    // On the first call the box is still empty, so the all-leads choice is kept instead of reading
    // it.
    const LeadChoice chosen = m_leads->count() > 0 ? leads() : LeadChoice{};
    const QSignalBlocker block(m_leads);
    m_leads->clear();
    m_leads->addItem(text(AllLeads), LeadChoice{}.key());
    m_leads->addItem(text(LimbLeads), LeadChoice{LeadChoice::Group::Limb}.key());
    m_leads->addItem(text(ChestLeads), LeadChoice{LeadChoice::Group::Chest}.key());
    m_leads->insertSeparator(m_leads->count());
    // Only leads whose flag is non-zero get a single-lead entry; the constructor's twelve set
    // flags offer every lead.
    for (int lead = 0; lead < EcgLeads::Count; ++lead) {
        if (displayed[std::size_t(lead)] != 0) {
            m_leads->addItem(EcgLeads::name(lead), LeadChoice{LeadChoice::Group::Single, lead}.key());
        }
    }
    // A single lead that the new recording does not show falls back to index 0, the all-leads
    // item, and no leadsChanged is emitted for it.
    selectLeads(chosen);
}

void CPaperScaleBar::selectLeads(const LeadChoice& choice)
{
    const QSignalBlocker block(m_leads);
    selectData(*m_leads, choice.key());
}

void CPaperScaleBar::showZoom(int zoomStep)
{
    // Kept even when the label is cleared, so later speed or gain picks redraw with it.
    m_zoomStep = zoomStep;
    // The zoom steps magnify the paper: at 2x, 25 mm/s fills 50 mm of the screen per second.
    const double magnification = double(ZoomSteps::pitch(zoomStep)) / ZoomSteps::DefaultPitch;
    // A non-positive ratio would show zero or negative values, so the label stays empty then, as
    // at the default step.
    if (zoomStep == ZoomSteps::Default || magnification <= 0) {
        m_onScreen->clear();
        return;
    }
    QString shown = text(OnScreen);
    shown.replace(QStringLiteral("%s"), speedText(mmPerSecond() * magnification) + QStringLiteral(", ")
                                            + gainText(mmPerMillivolt() * magnification) + QStringLiteral(" (")
                                            + ZoomSteps::label(zoomStep) + QLatin1Char(')'));
    m_onScreen->setText(shown);
}

double CPaperScaleBar::mmPerSecond() const
{
    return m_speed->currentData().toDouble();
}

double CPaperScaleBar::mmPerMillivolt() const
{
    return m_gain->currentData().toDouble();
}

LeadChoice CPaperScaleBar::leads() const
{
    return LeadChoice::fromKey(m_leads->currentData().toString());
}
