/*
 * Builds the ECG tab: a header band of image buttons and a summary label, a tool row, and a
 * splitter holding the recording library beside a column with the overview strip above the
 * waveform control. Opening a recording replaces the CDataProcess reader. Its dataReady hands the
 * samples to the waveform and the overview and starts an analysis run, while openFailed reports
 * why it could not open. The scale bar, the library toggle and the splitter write the view
 * settings as they change, and the library is reloaded for the current user each time the tab is
 * shown.
 */
#include "pageecg.h"

#include "beatmarkbutton.h"
#include "core/analysis/ecganalysisrun.h"
#include "core/common/durationtext.h"
#include "core/common/programpaths.h"
#include "core/common/prompter.h"
#include "core/data/currentuser.h"
#include "core/data/recordinglibrary.h"
#include "core/ecg/dataprocess.h"
#include "core/ecg/timejump.h"
#include "libraryquality.h"
#include "paperscalebar.h"
#include "recordinglibrarypanel.h"
#include "screenexport.h"
#include "overviewstrip.h"
#include "ui/ctrl/imgbutton.h"
#include "ui/kui/uiresources.h"
#include "wavectrl.h"
#include "wavekeys.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

constexpr int HeaderHeight = 50;
constexpr int FooterHeight = 30;
// The row of the library button, the paper controls, the go-to field and print/export.
constexpr int ToolRowHeight = 30;
constexpr int ToolRowGap = 4;
constexpr int CannotShow = 4605;
constexpr int LibraryTip = 4800;
constexpr int LibraryUnreadable = 4807;
constexpr int GoToHint = 4815;
constexpr int NotInRecording = 4816;
constexpr int KeysHelp = 4817;
constexpr int PrintTip = 4818;
constexpr int ExportTip = 4819;
constexpr int Saved = 4823;
constexpr int NotSaved = 4824;
constexpr int NothingOpen = 4827;
constexpr int ExportText = 4829;
constexpr int PrintText = 4830;
constexpr int LibraryText = 4831;
// Wide enough for the go-to field's hint in every language.
constexpr int GoToWidth = 230;

// The user's words for why the reader gave up on a recording.
int failureTextId(EcgFileInfo::Failure failure)
{
    // None gives 0, which openFailed takes as having no reason line to add.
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

// The settings are loaded in the initialiser list, so the library visibility, scale choices, paper
// scale and lead choice below come from them before the signals that save them are connected.
CPageEcg::CPageEcg(Prompter& boxes, QWidget* parent)
    : QWidget(parent)
    , m_boxes(boxes)
    , m_wave(new CWaveCtrl(this))
    , m_overview(new COverviewStrip(this))
    , m_startAnalysis(
          [](const QString& path) { return EcgAnalysisRun::start(path, ProgramPaths::instance().analysisCacheDir()); })
    , m_summary(new QLabel(this))
    , m_settings(EcgViewSettings::load())
    , m_keys(new CWaveKeys(*m_wave))
    , m_library(new CRecordingLibraryPanel)
    , m_libraryQuality(new LibraryQuality(*m_library, this))
    , m_scaleBar(new CPaperScaleBar)
    , m_toolRow(createToolRow())
    , m_split(new QSplitter(Qt::Horizontal, this))
    , m_traceColumn(new QVBoxLayout)
{
    m_summary->setObjectName(QString::number(Summary));
    m_wave->setDayWord(text(3016));
    connect(addButton(Open, QStringLiteral("btnopen")), &CImgButton::clicked, this, &CPageEcg::chooseRecording);
    connect(addButton(Close, QStringLiteral("btnclose")), &CImgButton::clicked, this, &CPageEcg::closeRecording);
    connect(addButton(RunStop, QStringLiteral("btnrun")), &CImgButton::clicked, this, &CPageEcg::runOrStop);
    connect(addButton(Left, QStringLiteral("btnleft")), &CImgButton::clicked, m_wave, &CWaveCtrl::pageLeft);
    connect(addButton(Right, QStringLiteral("btnright")), &CImgButton::clicked, m_wave, &CWaveCtrl::pageRight);
    // Each press zooms by one step; zoomBy does nothing while no recording is shown.
    connect(addButton(Enlarge, QStringLiteral("btnenlarge")), &CImgButton::clicked, this, [this] { zoomBy(1); });
    connect(addButton(Narrow, QStringLiteral("btnnarrow")), &CImgButton::clicked, this, [this] { zoomBy(-1); });

    auto* column = new QWidget;
    m_traceColumn->setContentsMargins(0, 0, 0, 0);
    m_traceColumn->setSpacing(0);
    m_traceColumn->addWidget(m_wave);
    column->setLayout(m_traceColumn);
    m_split->setObjectName(QStringLiteral("ecgSplit"));
    m_split->addWidget(m_library);
    m_split->addWidget(column);
    m_split->setStretchFactor(1, 1);
    m_split->setChildrenCollapsible(false);
    m_library->setVisible(m_settings.libraryOpen);
    {
        // Taking the kept state is no change of it to keep.
        const QSignalBlocker block(m_libraryButton);
        m_libraryButton->setChecked(m_settings.libraryOpen);
    }
    m_scaleBar->setChoices(m_settings.mmPerSecond, m_settings.mmPerMillivolt, m_settings.leads);
    // applyScale reads the scale bar, so it must run after setChoices.
    applyScale();
    m_wave->setLeadChoice(m_settings.leads);

    connect(m_library, &CRecordingLibraryPanel::openRequested, this, &CPageEcg::openRecording);
    // A drag is kept only while the library is visible, so a hidden library's width is not stored.
    connect(m_split, &QSplitter::splitterMoved, this, [this] {
        if (m_library->isVisible()) {
            m_settings.libraryWidth = m_library->width();
            saveSettings();
        }
    });
    connect(m_scaleBar, &CPaperScaleBar::scaleChanged, this, [this] {
        applyScale();
        saveSettings();
    });
    connect(m_scaleBar, &CPaperScaleBar::leadsChanged, this, [this] {
        m_wave->setLeadChoice(m_scaleBar->leads());
        saveSettings();
    });
    connect(m_keys, &CWaveKeys::playPauseRequested, this, &CPageEcg::runOrStop);
    // Zoom keys change the waveform's step directly; the scale bar only displays it.
    connect(m_keys, &CWaveKeys::zoomChanged, this, [this] { m_scaleBar->showZoom(m_wave->view().zoomStep()); });
    // The go-to key puts focus in the field with its text selected, so typing replaces it.
    connect(m_keys, &CWaveKeys::goToRequested, this, [this] {
        m_goTo->setFocus(Qt::ShortcutFocusReason);
        m_goTo->selectAll();
    });
    connect(m_keys, &CWaveKeys::escapePressed, m_wave, &CWaveCtrl::clearCaliper);
    // Index 0 puts the overview above the waveform in the trace column.
    m_traceColumn->insertWidget(0, m_overview);
    connectOverview();
}

QWidget* CPageEcg::createToolRow()
{
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("ecgToolRow"));
    m_libraryButton = addToolButton(row, QStringLiteral("ecgLibraryToggle"), LibraryText, LibraryTip);
    m_libraryButton->setCheckable(true);
    // toggled is connected here, before the constructor sets the kept state, which is why the
    // constructor blocks this button's signals at that point.
    connect(m_libraryButton, &QToolButton::toggled, this, &CPageEcg::showLibrary);
    m_goTo = new QLineEdit(row);
    m_goTo->setObjectName(QStringLiteral("ecgGoTo"));
    m_goTo->setPlaceholderText(text(GoToHint));
    m_goTo->setToolTip(text(KeysHelp));
    m_goTo->setFixedWidth(GoToWidth);
    connect(m_goTo, &QLineEdit::returnPressed, this, [this] { goTo(m_goTo->text()); });
    QToolButton* print = addToolButton(row, QStringLiteral("ecgPrint"), PrintText, PrintTip);
    connect(print, &QToolButton::clicked, this, &CPageEcg::printScreen);
    QToolButton* exportButton = addToolButton(row, QStringLiteral("ecgExport"), ExportText, ExportTip);
    connect(exportButton, &QToolButton::clicked, this, &CPageEcg::askExport);
    QToolButton* help = addToolButton(row, QStringLiteral("ecgKeysHelp"), 0, KeysHelp);
    // The help button shows "?" as its text; its tooltip holds the keys help.
    help->setText(QStringLiteral("?"));
    // A click shows the tooltip at once, just below the button, instead of waiting for the pointer
    // to hover.
    connect(help, &QToolButton::clicked, this,
            [help] { QToolTip::showText(help->mapToGlobal(QPoint(0, help->height())), help->toolTip(), help); });

    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_libraryButton);
    layout->addWidget(m_scaleBar);
    layout->addStretch(1);
    layout->addWidget(m_goTo);
    layout->addWidget(print);
    layout->addWidget(exportButton);
    layout->addWidget(help);
    return row;
}

QToolButton* CPageEcg::addToolButton(QWidget* parent, const QString& name, int textId, int tipId)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text(textId));
    button->setToolTip(text(tipId));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

void CPageEcg::connectOverview()
{
    // The moment clicked comes to the middle of the screen.
    connect(m_overview, &COverviewStrip::seekRequested, this, [this](qint64 sample) {
        // With 2500 samples per screen, a click at sample 100000 moves the view start to 98750,
        // which puts the clicked moment in the middle.
        m_wave->moveTo(sample - m_wave->view().layout().samplesPerScreen / 2);
    });
    connect(m_wave, &CWaveCtrl::viewMoved, m_overview, &COverviewStrip::setWindow);
    connect(m_overview, &COverviewStrip::resultChanged, this, [this](std::shared_ptr<const EcgAnalysisResult> result) {
        // The reader's display lag goes with the result; with no reader it is 0.
        m_wave->setAnalysis(std::move(result), m_reader ? m_reader->displayLag() : 0);
    });
    connect(m_overview->beatMarkButton(), &CBeatMarkButton::labelChanged, m_wave, &CWaveCtrl::setBeatLabel);
    // The waveform starts with the label the button read from the settings.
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
    // The object name is the item's number, which setSkin and resizeEvent use to find the button
    // again.
    button->setObjectName(QString::number(id));
    button->setSkin(skin);
    button->setFixedSize(button->sizeHint());
    return button;
}

void CPageEcg::setSkin(Item id, const QString& skin)
{
    // An id with no button is ignored.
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
        // Each of these ids has a button made by addButton in the constructor.
        findChild<CImgButton*>(QString::number(id))->move(x, 10);
    }
    // Open and Close keep fixed offsets from the right edge: at width 1000 they sit at x 919 and x
    // 954.
    findChild<CImgButton*>(QString::number(Open))->move(width - 81, 10);
    findChild<CImgButton*>(QString::number(Close))->move(width - 46, 10);
    // The summary runs from x 210 to 85 pixels short of the right edge and is 27 pixels tall; a
    // width of 1000 gives it 705 pixels.
    m_summary->setGeometry(210, 13, std::max(0, width - 85 - 210), 40 - 13);
    m_toolRow->setGeometry(15, HeaderHeight, std::max(0, width - 30), ToolRowHeight);
    // Everything below the tool row starts at 50 + 30 + 4 = 84.
    const int top = HeaderHeight + ToolRowHeight + ToolRowGap;
    // The splitter fills the rest down to the 30-pixel footer, 15 pixels in from each side, never
    // with a negative size.
    m_split->setGeometry(15, top, std::max(0, width - 30), std::max(0, height - top - FooterHeight));
    if (!m_splitPlaced && m_split->width() > m_settings.libraryWidth) {
        // The kept width of the library, once the splitter has a width to share (it shares sizes set
        // earlier out in proportion).
        m_split->setSizes({m_settings.libraryWidth, m_split->width() - m_settings.libraryWidth});
        // Placed once only; later resizes let the splitter share out the space on its own.
        m_splitPlaced = true;
    }
}

void CPageEcg::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Recordings imported or downloaded since the tab was last shown appear in the library.
    reload();
}

QString CPageEcg::initialFolder() const
{
    // An unset folder, or one that cannot be created, opens the dialog without a start folder.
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
    // Only a single existing file can be chosen.
    dialog->setFileMode(QFileDialog::ExistingFile);
    return dialog;
}

void CPageEcg::chooseRecording()
{
    const std::unique_ptr<QFileDialog> dialog = createOpenDialog();
    // A cancelled dialog or an empty selection opens nothing.
    if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
        openRecording(dialog->selectedFiles().constFirst());
    }
}

void CPageEcg::openRecording(const QString& path)
{
    // Closing first detaches the view and the overview from the old reader before it is replaced.
    closeRecording();
    m_reader = std::make_unique<CDataProcess>(path);
    connect(m_reader.get(), &CDataProcess::dataReady, this, &CPageEcg::dataReady);
    connect(m_reader.get(), &CDataProcess::openFailed, this, &CPageEcg::openFailed);
    // Only the file name is shown until dataReady delivers the recording.
    m_summary->setText(m_reader->fileName());
}

void CPageEcg::closeRecording()
{
    // The overview and the waveform let go of the recording before the reader that holds its
    // buffers is destroyed.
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
    // With nothing to show, playing is forced off and the button goes back to its run skin.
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
        // The step is read back from the waveform rather than computed, so the scale bar shows the
        // step the waveform actually took.
        m_scaleBar->showZoom(m_wave->view().zoomStep());
    }
}

QString CPageEcg::summaryText() const
{
    // Called only from dataReady, once the reader has a recording.
    const EcgRecordingInfo& recording = m_reader->recording()->info();
    const QString start =
        QDateTime::fromSecsSinceEpoch(recording.startTime).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // File name, lead count with the leads word, start time, and the duration with the day word.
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
    // A zero count shows nothing and clears the summary.
    if (ready == 0) {
        m_summary->clear();
        return;
    }
    m_summary->setText(summaryText());
    m_scaleBar->setRecordingLeads(m_reader->recording()->info().displayed);
    // The waveform is given the data before its view is reset and laid out for it.
    m_wave->setData(m_reader->recording());
    m_wave->resetView();
    m_wave->relayout();
    m_wave->redrawAt(0);
    m_scaleBar->showZoom(m_wave->view().zoomStep());
    // The keys move through the recording from now on.
    m_wave->setFocus(Qt::OtherFocusReason);
    // The overview's info points into this reader's recording, which is why closeRecording clears
    // the overview before the reader goes.
    m_overview->setRecording(&m_reader->recording()->info());
    // Every recording that becomes ready starts a new analysis run, and setRun cancels the one
    // before it.
    m_overview->setRun(m_startAnalysis ? m_startAnalysis(m_reader->path()) : nullptr);
}

void CPageEcg::openFailed()
{
    // Reports from a reader that has already been replaced are ignored.
    if (sender() != m_reader.get()) {
        return;
    }
    // The tab goes back to empty rather than naming a recording it does not show.
    m_summary->clear();
    QString message = text(CannotShow);
    // The text's %s placeholder takes the file name.
    message.replace(QStringLiteral("%s"), m_reader->fileName());
    const int reason = failureTextId(m_reader->failure());
    // A failure with no text of its own adds no second line.
    if (reason != 0) {
        message += QLatin1Char('\n') + text(reason);
    }
    m_boxes.warn(Prompter::Text::filled(CannotShow, message), Prompter::Text::ofId(Prompter::kTitleNotice),
                 Prompter::Text::ofId(Prompter::kButtonOk), 0);
}

void CPageEcg::reload()
{
    const QString user = CurrentUser::userNumber();
    // With no user, the library is emptied.
    if (user.isEmpty()) {
        clear();
        return;
    }
    const std::optional<QList<DataFileInformation>> records = RecordingLibrary::load(user);
    // An unreadable library is listed empty with the reason shown, and gets no quality cells.
    m_library->setRecords(records.value_or(QList<DataFileInformation>{}));
    if (!records) {
        m_library->showUnreadable(text(LibraryUnreadable));
        return;
    }
    m_libraryQuality->show(*records, user);
}

void CPageEcg::setBackgroundAnalysis(BackgroundAnalysis* analysis)
{
    m_libraryQuality->setAnalysis(analysis);
}

void CPageEcg::clear()
{
    m_library->setRecords({});
}

void CPageEcg::showLibrary(bool shown)
{
    m_library->setVisible(shown);
    // The button is set only when it differs, so a toggle from the button does not loop back
    // through toggled.
    if (m_libraryButton->isChecked() != shown) {
        m_libraryButton->setChecked(shown);
    }
    m_settings.libraryOpen = shown;
    saveSettings();
}

void CPageEcg::applyScale()
{
    PaperScale scale;
    scale.mmPerSecond = m_scaleBar->mmPerSecond();
    scale.mmPerMillivolt = m_scaleBar->mmPerMillivolt();
    m_wave->setPaperScale(scale);
}

void CPageEcg::saveSettings()
{
    // Each save also takes the scale bar's current values, so any single change writes all of
    // them.
    m_settings.mmPerSecond = m_scaleBar->mmPerSecond();
    m_settings.mmPerMillivolt = m_scaleBar->mmPerMillivolt();
    m_settings.leads = m_scaleBar->leads();
    m_settings.save();
}

void CPageEcg::goTo(const QString& typed)
{
    const EcgSamples* shown = m_wave->view().data();
    if (shown == nullptr) {
        notice(NothingOpen, QString());
        return;
    }
    const EcgRecordingInfo& info = shown->info();
    // TimeJump reads the typed text against the recording's start and length; no value means it is
    // unreadable or outside the recording.
    const std::optional<qint64> seconds = TimeJump::secondsInto(typed, info.startTime, info.duration);
    if (!seconds) {
        notice(NotInRecording, typed.trimmed());
        return;
    }
    // Seconds become a sample index: 90 s at 500 Hz moves to sample 45000.
    m_wave->moveTo(*seconds * info.samplingRate);
    m_wave->setFocus(Qt::OtherFocusReason);
}

EcgSheet::Content CPageEcg::sheet() const
{
    ScreenExport::Source source;
    source.view = &m_wave->view();
    // The subject is found in the library by the open recording's path; there is none without a
    // reader.
    source.subject = m_reader ? m_library->subjectOf(m_reader->path()) : QString();
    source.leadsText = m_scaleBar->leadBox()->currentText();
    source.fontFamily = UiResources::instance().fontFace();
    return ScreenExport::contentOf(source);
}

void CPageEcg::printScreen()
{
    const EcgSheet::Content content = sheet();
    // With no samples on screen there is nothing to print.
    if (content.samples == nullptr) {
        notice(NothingOpen, QString());
        return;
    }
    ScreenExport::printWithDialog(this, content);
}

void CPageEcg::askExport()
{
    const EcgSheet::Content content = sheet();
    if (content.samples == nullptr) {
        notice(NothingOpen, QString());
        return;
    }
    const QString subject = m_reader ? m_library->subjectOf(m_reader->path()) : QString();
    const QString path = ScreenExport::askPath(this, ScreenExport::suggestedName(content, subject));
    // An empty path means the user cancelled.
    if (!path.isEmpty()) {
        exportScreen(path);
    }
}

void CPageEcg::exportScreen(const QString& path)
{
    // The content is taken again when writing, from what the view shows at that moment.
    const EcgSheet::Content content = sheet();
    // Nothing shown means nothing is written, and NotSaved is reported.
    const bool written = content.samples != nullptr && ScreenExport::exportTo(path, content);
    // The path is shown with the platform's separators.
    notice(written ? Saved : NotSaved, QDir::toNativeSeparators(path));
}

void CPageEcg::notice(int textId, const QString& value)
{
    QString message = text(textId);
    // Every %s in the text takes the value.
    message.replace(QStringLiteral("%s"), value);
    m_boxes.warn(Prompter::Text::filled(textId, message), Prompter::Text::ofId(Prompter::kTitleNotice),
                 Prompter::Text::ofId(Prompter::kButtonOk), 0);
}
