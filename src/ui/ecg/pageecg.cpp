#include "pageecg.h"

#include "beatmarkbutton.h"
#include "core/analysis/ecganalysisrun.h"
#include "core/common/durationtext.h"
#include "core/common/programpaths.h"
#include "core/common/prompter.h"
#include "core/ecg/dataprocess.h"
#include "overviewstrip.h"
#include "ui/ctrl/imgbutton.h"
#include "ui/kui/uiresources.h"
#include "wavectrl.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QResizeEvent>

namespace {

constexpr int HeaderHeight = 50;
constexpr int FooterHeight = 30;
constexpr int CannotShow = 4605;

// The user's words for why the reader gave up on a recording.
int failureTextId(EcgFileInfo::Failure failure)
{
    switch (failure) {
    case EcgFileInfo::Failure::Unopenable:
        return 4606;
    case EcgFileInfo::Failure::HeaderUnreadable:
        return 4607;
    case EcgFileInfo::Failure::HeaderInvalid:
        return 4608;
    case EcgFileInfo::Failure::NoLeads:
        return 4609;
    case EcgFileInfo::Failure::TooLarge:
        return 4610;
    case EcgFileInfo::Failure::None:
        break;
    }
    return 0;
}

QString text(int id)
{
    return UiResources::instance().text(id);
}

} // namespace

CPageEcg::CPageEcg(Prompter& boxes, QWidget* parent)
    : QWidget(parent)
    , m_boxes(boxes)
    , m_wave(new CWaveCtrl(this))
    , m_overview(new COverviewStrip(this))
    , m_startAnalysis(
          [](const QString& path) { return EcgAnalysisRun::start(path, ProgramPaths::instance().analysisCacheDir()); })
    , m_summary(new QLabel(this))
{
    m_summary->setObjectName(QString::number(Summary));
    m_wave->setDayWord(text(3016));
    connect(addButton(Open, QStringLiteral("btnopen")), &CImgButton::clicked, this, &CPageEcg::chooseRecording);
    connect(addButton(Close, QStringLiteral("btnclose")), &CImgButton::clicked, this, &CPageEcg::closeRecording);
    connect(addButton(RunStop, QStringLiteral("btnrun")), &CImgButton::clicked, this, &CPageEcg::runOrStop);
    connect(addButton(Left, QStringLiteral("btnleft")), &CImgButton::clicked, m_wave, &CWaveCtrl::pageLeft);
    connect(addButton(Right, QStringLiteral("btnright")), &CImgButton::clicked, m_wave, &CWaveCtrl::pageRight);
    connect(addButton(Enlarge, QStringLiteral("btnenlarge")), &CImgButton::clicked, this, [this] { zoomBy(1); });
    connect(addButton(Narrow, QStringLiteral("btnnarrow")), &CImgButton::clicked, this, [this] { zoomBy(-1); });
    connectOverview();
}

void CPageEcg::connectOverview()
{
    // The moment clicked comes to the middle of the screen.
    connect(m_overview, &COverviewStrip::seekRequested, this, [this](qint64 sample) {
        m_wave->moveTo(static_cast<int>(sample - m_wave->view().layout().samplesPerScreen / 2));
    });
    connect(m_wave, &CWaveCtrl::viewMoved, m_overview, &COverviewStrip::setWindow);
    connect(m_overview, &COverviewStrip::resultChanged, this, [this](std::shared_ptr<const EcgAnalysisResult> result) {
        m_wave->setAnalysis(std::move(result), m_reader ? m_reader->displayLag() : 0);
    });
    connect(m_overview->beatMarkButton(), &CBeatMarkButton::labelChanged, m_wave, &CWaveCtrl::setBeatLabel);
    m_wave->setBeatLabel(m_overview->beatMarkButton()->label());
}

CPageEcg::~CPageEcg()
{
    // The view reads the reader's buffers: detach it before the reader goes.
    m_wave->setData(nullptr);
}

CImgButton* CPageEcg::addButton(Item id, const QString& skin)
{
    auto* button = new CImgButton(this);
    button->setObjectName(QString::number(id));
    button->setSkin(skin);
    button->setFixedSize(button->sizeHint());
    return button;
}

void CPageEcg::setSkin(Item id, const QString& skin)
{
    if (auto* button = findChild<CImgButton*>(QString::number(id))) {
        button->setSkin(skin);
    }
}

void CPageEcg::setFontFamily(const QString& family)
{
    m_wave->setFontFamily(family);
    m_overview->setFontFamily(family);
}

void CPageEcg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int width = event->size().width();
    const int height = event->size().height();
    // Layout units as in the tab's layout: buttons along the top band, the open and close buttons
    // at the right end, the summary between them, the waveform below down to the footer band.
    const std::pair<Item, int> left[] = {{RunStop, 15}, {Left, 50}, {Right, 85}, {Enlarge, 120}, {Narrow, 155}};
    for (const auto& [id, x] : left) {
        findChild<CImgButton*>(QString::number(id))->move(x, 10);
    }
    findChild<CImgButton*>(QString::number(Open))->move(width - 81, 10);
    findChild<CImgButton*>(QString::number(Close))->move(width - 46, 10);
    m_summary->setGeometry(210, 13, std::max(0, width - 85 - 210), 40 - 13);
    m_overview->setGeometry(15, HeaderHeight, std::max(0, width - 30), COverviewStrip::FixedHeight);
    const int waveTop = HeaderHeight + COverviewStrip::FixedHeight;
    m_wave->setGeometry(15, waveTop, std::max(0, width - 30), std::max(0, height - waveTop - FooterHeight));
}

QString CPageEcg::initialFolder() const
{
    if (m_recordingFolder.isEmpty() || !QDir().mkpath(m_recordingFolder)) {
        return {};
    }
    return m_recordingFolder;
}

std::unique_ptr<QFileDialog> CPageEcg::createOpenDialog()
{
    auto dialog =
        std::make_unique<QFileDialog>(this, QString(), initialFolder(), text(5052) + QStringLiteral(" (*.rcd)"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    return dialog;
}

void CPageEcg::chooseRecording()
{
    const std::unique_ptr<QFileDialog> dialog = createOpenDialog();
    if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
        openRecording(dialog->selectedFiles().constFirst());
    }
}

void CPageEcg::openRecording(const QString& path)
{
    closeRecording();
    m_reader = std::make_unique<CDataProcess>(path);
    connect(m_reader.get(), &CDataProcess::dataReady, this, &CPageEcg::dataReady);
    connect(m_reader.get(), &CDataProcess::openFailed, this, &CPageEcg::openFailed);
    m_summary->setText(m_reader->fileName());
}

void CPageEcg::closeRecording()
{
    m_overview->setRecording(nullptr);
    m_wave->setData(nullptr);
    m_reader.reset();
    m_wave->resetView();
    m_wave->relayout();
    m_wave->redrawAt(0);
    m_summary->clear();
    setSkin(RunStop, QStringLiteral("btnrun"));
}

void CPageEcg::runOrStop()
{
    if (m_wave->view().data() == nullptr) {
        m_wave->setPlaying(false);
        setSkin(RunStop, QStringLiteral("btnrun"));
        return;
    }
    const bool play = !m_wave->playing();
    m_wave->setPlaying(play);
    setSkin(RunStop, play ? QStringLiteral("btnstop") : QStringLiteral("btnrun"));
}

void CPageEcg::zoomBy(int steps)
{
    if (m_wave->view().data() != nullptr) {
        m_wave->setZoomStep(m_wave->view().zoomStep() + steps);
    }
}

QString CPageEcg::summaryText() const
{
    const EcgRecordingInfo& recording = m_reader->recording()->info();
    const QString start =
        QDateTime::fromSecsSinceEpoch(recording.startTime).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return QStringLiteral("%1%2   %3 %4   %5   %6")
        .arg(text(5005), m_reader->fileName())
        .arg(recording.displayedLeadCount)
        .arg(text(4020), start, DurationText::withDays(recording.duration, text(3016)));
}

void CPageEcg::dataReady(int ready)
{
    // Only the current reader is connected, and a replaced reader is destroyed with its pending event.
    if (sender() != m_reader.get() || m_reader->recording() == nullptr) {
        return;
    }
    if (ready == 0) {
        m_summary->clear();
        return;
    }
    m_summary->setText(summaryText());
    m_wave->setData(m_reader->recording());
    m_wave->resetView();
    m_wave->relayout();
    m_wave->redrawAt(0);
    m_overview->setRecording(&m_reader->recording()->info());
    m_overview->setRun(m_startAnalysis ? m_startAnalysis(m_reader->path()) : nullptr);
}

void CPageEcg::openFailed()
{
    if (sender() != m_reader.get()) {
        return;
    }
    // The tab goes back to empty rather than naming a recording it does not show.
    m_summary->clear();
    QString message = text(CannotShow);
    message.replace(QStringLiteral("%s"), m_reader->fileName());
    const int reason = failureTextId(m_reader->failure());
    if (reason != 0) {
        message += QLatin1Char('\n') + text(reason);
    }
    m_boxes.warn(Prompter::Text::filled(CannotShow, message), Prompter::Text::ofId(Prompter::kTitleNotice),
                 Prompter::Text::ofId(Prompter::kButtonOk), 0);
}
