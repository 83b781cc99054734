#pragma once

#include <QDialog>

class LayoutView;

// A dialog built from a layout resource: the layout's size, title and resizability, no system frame
// (the header band is the caption and moves the window through the window system; a resizable layout
// keeps a thin border that resizes it). A modal run ends with a result code through endDialog(); the
// system close command (Alt+F4, the window's close button) and Escape end it with closeResult().
//
// A dialog opens centred on the window that owns it (on the screen when it has none, or when that
// window is not shown), inside the screen's work area, and a window's position as Qt knows it is made
// to agree with the window system once the window manager has placed it (see syncWindowPosition), so
// that dialogs and pop-up lists opened later land where they belong.
//
// Enter never reaches a button by chance: no push button is an automatic default, so Enter activates
// only the button the dialog names with setMainButton() (its login, confirm or save button) and
// nothing in a dialog that names none.
class LayoutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LayoutDialog(int layoutId, QWidget* parent = nullptr);

    LayoutView& view() const { return *m_view; }

    // Runs the dialog modally and returns its result code.
    virtual int runModal();
    void endDialog(int result);

    void setCloseResult(int result) { m_closeResult = result; }
    int closeResult() const { return m_closeResult; }

    // The push button item that Enter activates; 0 for none.
    void setMainButton(int itemId);
    int mainButton() const { return m_mainButton; }

    // The window edges a press at `pos` (dialog coordinates) resizes; none for a fixed-size layout
    // or a maximised window.
    Qt::Edges resizeEdges(const QPoint& pos) const;

    // Where a window of `size` stands centred on `owner` (a frame in screen coordinates), moved inside
    // `screen` (the work area) where it would stick out.
    static QPoint centredPosition(const QRect& owner, const QSize& size, const QRect& screen);

public Q_SLOTS:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void applyDefaultButton();
    void placeOverOwner();
    void syncWindowPosition();
    void updateResizeBorder();
    bool captionEvent(QEvent* event);

    LayoutView* m_view;
    int m_closeResult = 2;
    int m_mainButton = 0;
    bool m_resizable = false;
    QPoint m_dragOffset;
    bool m_dragging = false;
    // Set at each show; the first exposure after it checks the window's position.
    bool m_positionUnchecked = false;
    // The dialog stands where placeOverOwner() put it (not where its caller moved it).
    bool m_autoPlaced = false;
};
