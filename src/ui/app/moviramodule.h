#pragma once

#include <QString>

#include <functional>
#include <memory>

class CMoviraMainDlg;
class InstanceChannel;
class SingleInstance;
struct MainWindowOptions;

// The desktop program's outer control flow: program directory, logging and the updater hand-off
// (Init), then one running copy per program directory, the database, and the main-window loop that
// rebuilds the window with freshly read settings and resources until it ends with "leave" (Main).
class CMoviraModule
{
public:
    // Builds, runs and destroys one main window; returns its end code (1 rebuild, 2 leave).
    using WindowRunner = std::function<int()>;
    // Shows the second-copy notice.
    using Notice = std::function<void(const QString& text, const QString& caption)>;

    CMoviraModule();
    ~CMoviraModule();
    CMoviraModule(const CMoviraModule&) = delete;
    CMoviraModule& operator=(const CMoviraModule&) = delete;

    void setWindowRunner(WindowRunner runner) { m_runWindow = std::move(runner); }
    void setNotice(Notice notice) { m_notice = std::move(notice); }
    // A folder each main window presents as a plugged-in recorder (see MainWindowOptions).
    void setRecorderFolder(const QString& folder) { m_recorderFolder = folder; }
    // A recording to show once the first main window is up; when another copy runs, it is handed to
    // that copy instead, and this one ends as after a normal run.
    void setRecordingFile(const QString& path) { m_recordingFile = path; }

    // programDir is the executable's folder; false when it is unknown (the remaining steps still run).
    bool Init(const QString& programDir);
    // 1 when another copy runs in this program directory, 2 after a normal run (or after the recording
    // to show was handed to the running copy).
    int Main();
    // Reads the configuration and loads the string table, skins, style and font of its language.
    void _InitUIResource();

    QString programDir() const { return m_programDir; }
    // What the main window being built is built with: only the first one logs in automatically, as a
    // rebuild after the settings were saved keeps the user who is logged in, or nobody after a logout.
    MainWindowOptions windowOptions() const;
    // How many main windows were built by Main (each rebuild counts).
    int windowsBuilt() const { return m_windowsBuilt; }

    static constexpr int kRebuild = 1;
    static constexpr int kLeave = 2;

    // Recordings handed over by later starts go to the window on screen (none between two windows).
    void setWindow(CMoviraMainDlg* window) { m_window = window; }

private:
    int runMainWindow(MainWindowOptions options);
    static void showNotice(const QString& text, const QString& caption);
    void showHandedRecording(const QString& path);

    QString m_programDir;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<InstanceChannel> m_channel;
    CMoviraMainDlg* m_window = nullptr;
    QString m_recordingFile;
    WindowRunner m_runWindow;
    Notice m_notice;
    QString m_recorderFolder;
    int m_windowsBuilt = 0;
};
