#pragma once

#include <QDialog>

class LayoutView;

// A dialog built from a layout resource: the layout's size, title and resizability, no system frame
// (the header band is the caption and moves the window). A modal run ends with a result code through
// endDialog(); the system close command (Alt+F4, Escape) ends it with closeResult().
class LayoutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LayoutDialog(int layoutId, QWidget* parent = nullptr);

    LayoutView& view() const { return *m_view; }

    // Runs the dialog modally and returns its result code.
    int runModal();
    void endDialog(int result);

    void setCloseResult(int result) { m_closeResult = result; }
    int closeResult() const { return m_closeResult; }

public Q_SLOTS:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    LayoutView* m_view;
    int m_closeResult = 2;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
