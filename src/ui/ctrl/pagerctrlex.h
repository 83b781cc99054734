#pragma once

#include <QWidget>

class CChildEdit;
class CImgButton;
class CLabel;
class CPagerNotify;

// The pager of a list page (172 x 22): first/previous/next/last buttons, a page-number box and the
// label "current/last" (1-based). Choosing a page asks the page through CPagerNotify; when it agrees
// the display follows.
class CPagerCtrlEx : public QWidget
{
    Q_OBJECT
public:
    explicit CPagerCtrlEx(int id, QWidget* parent = nullptr);

    int id() const { return m_id; }
    void setNotify(CPagerNotify* notify) { m_notify = notify; }

    // 0-based page indexes; both 0 after a reset.
    void setCurrentPage(int page) { m_current = page; }
    void setLastPage(int page) { m_last = page; }
    int currentPage() const { return m_current; }
    int lastPage() const { return m_last; }
    void reset();
    void updateDisplay();

    // The buttons and the page box.
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPageClicked();
    void pageBoxEntered();

    static constexpr QSize kSize{172, 22};

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void goToPage(int page);

    int m_id;
    CPagerNotify* m_notify = nullptr;
    int m_current = 0;
    int m_last = 0;
    CImgButton* m_first;
    CImgButton* m_previous;
    CImgButton* m_next;
    CImgButton* m_lastButton;
    CLabel* m_boxFrame;
    CChildEdit* m_box;
    CLabel* m_label;
};
