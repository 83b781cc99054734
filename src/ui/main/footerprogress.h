#pragma once

#include "core/import/importobserver.h"

#include <QPointer>

#include <functional>

class LayoutView;

// Carries the import's progress from its worker to the footer's progress item: show/hide and value are
// posted to the GUI thread, where they are dropped if the window has gone meanwhile.
class FooterProgress final : public ImportObserver
{
public:
    // `completed` runs on the GUI thread when the bar reaches 100.
    FooterProgress(LayoutView& view, int itemId, std::function<void()> completed);

    void progressVisible(bool visible) override;
    void progressValue(int percent) override;

private:
    QPointer<LayoutView> m_view;
    const int m_itemId;
    std::function<void()> m_completed;
};
