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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};
