#pragma once

#include <QImage>
#include <QWidget>

#include <vector>

class ReportDocument;

// The report document as one column of A4 pages, as tall as all pages together. A page is 794 x 1123
// pixels (96 dots per inch) where the host is that wide; in a narrower host it is scaled down to the
// host's width, so that no part of a page lies beyond a horizontal scroll. Each page is painted once at
// the width it is shown at, the first time it is exposed, and kept: scrolling and later paints only copy
// from the cache, and painting never waits for more than the pages in view.
class CPrintPrevWnd : public QWidget
{
    Q_OBJECT
public:
    static constexpr int PageWidth = 794;
    static constexpr int PageHeight = 1123;

    // The document must outlive the window.
    explicit CPrintPrevWnd(const ReportDocument& document, QWidget* parent = nullptr);

    int pageCount() const { return m_pageCount; }
    // The height of a page shown at the window's width.
    int pageHeight() const;
    // The page as the preview shows it (painted on first use).
    const QImage& page(int index);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const ReportDocument& m_document;
    int m_pageCount;
    std::vector<QImage> m_cache;
};
