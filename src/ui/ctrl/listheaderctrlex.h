#pragma once

#include <QHeaderView>

// The lists' header, 24 pixels tall: a teal gradient (3AC5CF to 9EE0E5) in a white frame with a grey
// bottom line, grey and white separators, and black titles centred with an ellipsis when too long.
class CListHeaderCtrlEx : public QHeaderView
{
    Q_OBJECT
public:
    explicit CListHeaderCtrlEx(QWidget* parent = nullptr);

    QSize sizeHint() const override;

    static constexpr int kHeight = 24;

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    void paintBackground(QPainter& painter, const QRect& rect) const;
};
