#pragma once

#include <QWidget>

// The message area of the message boxes: dark grey text on white in the interface face at 12 points,
// left aligned, centred vertically, wrapped within the area (a word longer than a line breaks at a
// character) and cut where it no longer fits; it never scrolls.
class CColorStatic : public QWidget
{
    Q_OBJECT
public:
    explicit CColorStatic(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }

    // The height the whole text takes when wrapped at `width`.
    int textHeight(int width) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

// A box's layout gives its message a fixed area; a longer message (a reason with an address and a path,
// say) makes the fixed-size `box` taller by what the text needs beyond `area`, so that no line is cut.
void growToShowMessage(QWidget& box, const QWidget& area, const CColorStatic& message);
