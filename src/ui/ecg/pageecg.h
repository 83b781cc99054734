#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class CDataProcess;
class COverviewStrip;
class EcgAnalysisRun;
class CImgButton;
class CWaveCtrl;
class Prompter;
class QFileDialog;
class QLabel;

// The ECG tab: open, close, run/stop, page left/right, enlarge, narrow, the summary line and the
// waveform window. Owns the reader of the open recording. Items carry their numeric ids as object
// names (3520..3527, 3000).
class CPageEcg : public QWidget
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

    CWaveCtrl* waveCtrl() const { return m_wave; }
    COverviewStrip* overview() const { return m_overview; }
    const CDataProcess* reader() const { return m_reader.get(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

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
    void connectOverview();

    Prompter& m_boxes;
    std::unique_ptr<CDataProcess> m_reader;
    CWaveCtrl* m_wave;
    COverviewStrip* m_overview;
    AnalysisStarter m_startAnalysis;
    QLabel* m_summary;
    QString m_recordingFolder;
};
