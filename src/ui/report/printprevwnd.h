#pragma once

#include <QImage>
#include <QWidget>

#include <vector>

class ReportDocument;

// The report document as one column of A4 pages at 96 dots per inch (794 x 1123 pixels each), as tall
// as all pages together. Each page is painted once, the first time it is exposed, and kept: scrolling
// and later paints only copy from the cache, and painting never waits for more than the pages in view.
class CPrintPrevWnd : public QWidget
{
    Q_OBJECT
public:
    static constexpr int PageWidth = 794;
    static constexpr int PageHeight = 1123;

    // The document must outlive the window.
    explicit CPrintPrevWnd(const ReportDocument& document, QWidget* parent = nullptr);

    int pageCount() const { return m_pageCount; }
    // The page as the preview shows it (painted on first use).
    const QImage& page(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const ReportDocument& m_document;
    int m_pageCount;
    std::vector<QImage> m_cache;
};
