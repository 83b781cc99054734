#pragma once

#include "render/ecg/ecgsheet.h"
#include "ui/ecg/ecgviewsettings.h"
#include "ui/main/mainpage.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class BackgroundAnalysis;
class CDataProcess;
class COverviewStrip;
class EcgAnalysisRun;
class CImgButton;
class LibraryQuality;
class CPaperScaleBar;
class CRecordingLibraryPanel;
class CWaveCtrl;
class CWaveKeys;
class Prompter;
class QFileDialog;
class QLabel;
class QLineEdit;
class QSplitter;
class QToolButton;
class QVBoxLayout;

// The ECG tab: open, close, run/stop, page left/right, enlarge, narrow, the summary line and the
// waveform window. Owns the reader of the open recording. Items carry their numeric ids as object
// names (3520..3527, 3000). Below the header, a row of the library button, the paper controls, the
// go-to field and print/export; beside the trace, the user's library of stored recordings (folding).
class CPageEcg : public QWidget, public MainPage
{
    Q_OBJECT

public:
    enum Item : int
    {
        Open = 3520,
        Close = 3521,
        RunStop = 3522,
        Left = 3523,
        Right = 3524,
        Enlarge = 3525,
        Narrow = 3526,
        Summary = 3527,
        Wave = 3000,
    };

    // `boxes`: where a recording that cannot be shown is reported (GUI thread).
    explicit CPageEcg(Prompter& boxes, QWidget* parent = nullptr);
    ~CPageEcg() override;

    // The current user's local recording folder (data root + user number + "/" + recorder number + "/"),
    // where the open dialog starts; created when missing.
    void setRecordingFolder(const QString& folder) { m_recordingFolder = folder; }
    QString recordingFolder() const { return m_recordingFolder; }
    // The UI font face for the waveform texts.
    void setFontFamily(const QString& family);

    // The dialog of the open button: recording files ("*.rcd") in the recording folder.
    std::unique_ptr<QFileDialog> createOpenDialog();

    // Replaces the open recording by the file at path (loading starts at once).
    void openRecording(const QString& path);
    void closeRecording();

    // What starts the analysis of a recording when it is shown (the beats and trend of the overview),
    // by default in the background with the program's result cache; none: the overview shows the time
    // ruler only.
    using AnalysisStarter = std::function<std::shared_ptr<EcgAnalysisRun>(const QString& path)>;
    void setAnalysisStarter(AnalysisStarter starter) { m_startAnalysis = std::move(starter); }

    // Where the library's quality column hears of finished analyses; null: it shows what is stored.
    void setBackgroundAnalysis(BackgroundAnalysis* analysis);

    CWaveCtrl* waveCtrl() const { return m_wave; }
    COverviewStrip* overview() const { return m_overview; }
    const CDataProcess* reader() const { return m_reader.get(); }
    CWaveKeys* waveKeys() const { return m_keys; }
    CRecordingLibraryPanel* library() const { return m_library; }
    CPaperScaleBar* scaleBar() const { return m_scaleBar; }
    QLineEdit* goToField() const { return m_goTo; }

    // MainPage: the library of the user who is logged in now, or none.
    void reload() override;
    void clear() override;
    // Opens or folds away the library (kept for the next start).
    void showLibrary(bool shown);
    // The go-to field's text: jumps there, or says that it is no time of the recording.
    void goTo(const QString& typed);
    // What print and export are given: the sheet of the screen as it is now.
    EcgSheet::Content sheet() const;
    // Exports the screen to a file (PDF, or PNG by the name) and says how it went.
    void exportScreen(const QString& path);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    CImgButton* addButton(Item id, const QString& skin);
    void setSkin(Item id, const QString& skin);
    void chooseRecording();
    void runOrStop();
    void zoomBy(int steps);
    void dataReady(int ready);
    void openFailed();
    QString summaryText() const;
    QString initialFolder() const;
    QWidget* createToolRow();
    QToolButton* addToolButton(QWidget* parent, const QString& name, int textId, int tipId);
    void applyScale();
    void saveSettings();
    void printScreen();
    void askExport();
    void notice(int textId, const QString& value);
    void connectOverview();

    Prompter& m_boxes;
    std::unique_ptr<CDataProcess> m_reader;
    CWaveCtrl* m_wave;
    COverviewStrip* m_overview;
    AnalysisStarter m_startAnalysis;
    QLabel* m_summary;
    QString m_recordingFolder;
    EcgViewSettings m_settings;
    CWaveKeys* m_keys;
    CRecordingLibraryPanel* m_library;
    LibraryQuality* m_libraryQuality;
    CPaperScaleBar* m_scaleBar;
    QLineEdit* m_goTo = nullptr;
    QToolButton* m_libraryButton = nullptr;
    QWidget* m_toolRow;
    QSplitter* m_split;
    QVBoxLayout* m_traceColumn;
    bool m_splitPlaced = false;
};
