#pragma once

#include <QWidget>

#include <functional>

class CIntEdit;
class LayoutView;
class Prompter;

// The "基本设置" page (layout 110): the interface language, the automatic-upload threshold and four
// switches of the configuration file. Saving writes all six values and asks the window to be rebuilt,
// which reads them again.
class CPageOptions : public QWidget
{
    Q_OBJECT
public:
    enum Item : int
    {
        Save = 5201,
        SimplifiedChinese = 5202,
        TraditionalChinese = 5203,
        English = 5204,
        Minutes = 5205,
        HealthGuidance = 5206,
        ReportEndTime = 5207,
        PhysicianSignature = 5208,
        MergeSegments = 5209,
    };

    // The page shows the values read when the window was built.
    explicit CPageOptions(Prompter& prompter, QWidget* parent = nullptr);

    // Called after saving: the window ends so that it is rebuilt with the new values.
    void setSaved(std::function<void()> saved) { m_saved = std::move(saved); }

    // The save button: writes the six values in their order, then calls the saved hook.
    void save();

    LayoutView& view() const { return *m_view; }

private:
    void onItemClicked(int id);
    void selectLanguage(int item);

    LayoutView* m_view;
    CIntEdit* m_minutes;
    int m_language = SimplifiedChinese;
    std::function<void()> m_saved;
};
