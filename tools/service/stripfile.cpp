/*
 * Turns the start of a recording into PNG pages and packs them into the strip file layout. render
 * keeps whole 10-s bands, at most kMaxPages × kBandsPerPage = 12, and wraps the samples in an
 * Excerpt that shows up to three leads in preference order. A WaveView, laid out once, paints each
 * band into one reusable image, which is scaled onto the page under its start time. Each page
 * carries the caption and its page number. The encoded pages go to pack, which writes the count,
 * the offset and size table, and the images.
 */
#include "stripfile.h"

#include "core/ecg/ecgsamples.h"
#include "core/transfer/transferprotocol.h"
#include "render/ecg/ecgstyle.h"
#include "render/ecg/waveview.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace StripFile {

namespace {

// A4 at 96 dots per inch.
constexpr int kPageWidth = 794;
constexpr int kPageHeight = 1123;
constexpr int kMargin = 12;
constexpr int kCaptionHeight = 40;
constexpr int kBandLabelHeight = 22;
constexpr int kBandsPerPage = 3;
// Enough for a report's example strips while an upload's last reply waits for them.
constexpr int kMaxPages = 4;
constexpr int kMaxLeads = 3;
// A band is painted at the view's 1x scale (20 pixels per 0.2 s), where 1000 pixels are 10 s, and
// scaled down to the page width.
constexpr int kBandSeconds = 10;
constexpr int kBandPaintWidth = 1000;
// Each lead row is six 20-pixel grid squares, 120 pixels high.
constexpr int kRowHeight = 6 * 20;

// The leads a physician looks at first: rhythm lead II, then right and left chest leads.
constexpr int kLeadPreference[] = {EcgLeads::II,  EcgLeads::V1,  EcgLeads::V5,  EcgLeads::I,
                                   EcgLeads::V2,  EcgLeads::V3,  EcgLeads::V4,  EcgLeads::V6,
                                   EcgLeads::III, EcgLeads::aVF, EcgLeads::aVL, EcgLeads::aVR};

// The chosen leads of a recording over its first sampleCount samples, for the view to paint; the
// samples are read from the recording as the view asks for them.
class Excerpt final : public EcgSamples
{
public:
    // Only the description is copied. Samples are read through m_whole, so the whole recording
    // must outlive the excerpt.
    Excerpt(const EcgSamples& whole, qint32 sampleCount)
        : m_whole(whole)
    {
        const EcgRecordingInfo& info = whole.info();
        m_info.fileName = info.fileName;
        m_info.startTime = info.startTime;
        m_info.samplingRate = info.samplingRate;
        m_info.gainFactor = info.gainFactor;
        m_info.samplesPerLead = sampleCount;
        for (const int lead : kLeadPreference) {
            if (info.displays(lead) && m_info.displayedLeadCount < kMaxLeads) {
                m_info.displayed[static_cast<std::size_t>(lead)] = 1;
                ++m_info.displayedLeadCount;
            }
        }
    }

    const EcgRecordingInfo& info() const override { return m_info; }
    void copySamples(int lead, qint64 first, qint64 count, qint16* out) const override
    {
        m_whole.copySamples(lead, first, count, out);
    }
    void lookingAt(qint64 first, qint64 count, int direction) const override
    {
        m_whole.lookingAt(first, count, direction);
    }

private:
    const EcgSamples& m_whole;
    EcgRecordingInfo m_info;
};

QByteArray encoded(const QImage& page)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed encoding gives an empty array, and render then gives up.
    return page.save(&buffer, "PNG") ? bytes : QByteArray();
}

} // namespace

QByteArray render(const EcgSamples& samples, const QString& caption)
{
    const EcgRecordingInfo& recording = samples.info();
    // With no rate or no samples there is nothing to paint.
    if (recording.samplingRate <= 0 || recording.samplesPerLead <= 0) {
        return {};
    }
    // For example, at 500 Hz a band is 5000 samples. A 95-s recording (47500 samples) gives
    // ceil(47500/5000) = 10 bands and 4 pages. A 10-minute recording would give 60 bands and is
    // capped at 12.
    const qint64 bandSamples = qint64(kBandSeconds) * recording.samplingRate;
    const qint64 bands =
        std::min<qint64>((recording.samplesPerLead + bandSamples - 1) / bandSamples, qint64(kMaxPages) * kBandsPerPage);
    // The excerpt ends at the recording's last sample even when the last band is partial, so the
    // view never asks for samples past the end.
    const Excerpt excerpt(samples,
                          static_cast<qint32>(std::min<qint64>(recording.samplesPerLead, bands * bandSamples)));
    const EcgRecordingInfo& part = excerpt.info();
    // No lead the excerpt can display means nothing to paint.
    if (part.displayedLeadCount == 0) {
        return {};
    }
    // Strips are printed with the report: drawn as ECG paper is printed, not as the screen shows it.
    WaveView view;
    view.setPalette(EcgStyle::Paper);
    view.setData(&excerpt);
    view.reset();
    // The view is laid out once for the band size, and the band image is painted over again for
    // every band.
    view.relayout(QSize(kBandPaintWidth, part.displayedLeadCount * kRowHeight));
    QImage band(kBandPaintWidth, part.displayedLeadCount * kRowHeight, QImage::Format_RGB32);
    // The scale is 770 / 1000 = 0.77. Three leads are 360 pixels high, which is 277 on the page,
    // so three bands take 40 + 3 × (22 + 277 + 12) = 973 pixels of the 1123.
    const double scale = double(kPageWidth - 2 * kMargin) / kBandPaintWidth;
    const QSize bandOnPage(kPageWidth - 2 * kMargin, qRound(band.height() * scale));

    const int pageCount = static_cast<int>((bands + kBandsPerPage - 1) / kBandsPerPage);
    QList<QByteArray> pages;
    for (int pageIndex = 0; pageIndex < pageCount; ++pageIndex) {
        QImage page(kPageWidth, kPageHeight, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setPen(Qt::black);
        painter.drawText(QRect(kMargin, 0, kPageWidth - 2 * kMargin, kCaptionHeight), Qt::AlignVCenter | Qt::AlignLeft,
                         caption);
        // The page number shares the caption row, aligned to the right.
        painter.drawText(QRect(kMargin, 0, kPageWidth - 2 * kMargin, kCaptionHeight), Qt::AlignVCenter | Qt::AlignRight,
                         QStringLiteral("%1/%2").arg(pageIndex + 1).arg(pageCount));
        int top = kCaptionHeight;
        for (int slot = 0; slot < kBandsPerPage; ++slot) {
            const qint64 bandIndex = qint64(pageIndex) * kBandsPerPage + slot;
            if (bandIndex >= bands) {
                break;
            }
            const qint64 first = bandIndex * bandSamples;
            // The first lead row sits one row down in the view's waveform image.
            view.redrawAt(static_cast<int>(first));
            view.setVerticalOffset(kRowHeight);
            QPainter bandPainter(&band);
            view.paint(bandPainter);
            // The band painter is ended before the band is drawn onto the page, so the image is
            // complete.
            bandPainter.end();
            // The whole seconds since the start are added, and the fraction is dropped by integer
            // division.
            const QString start = QDateTime::fromSecsSinceEpoch(part.startTime + first / part.samplingRate)
                                      .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            painter.drawText(QRect(kMargin, top, bandOnPage.width(), kBandLabelHeight),
                             Qt::AlignVCenter | Qt::AlignLeft, start);
            top += kBandLabelHeight;
            painter.drawImage(QRect(QPoint(kMargin, top), bandOnPage), band);
            top += bandOnPage.height() + kMargin;
        }
        painter.end();
        const QByteArray png = encoded(page);
        // One page that fails to encode makes the whole file empty.
        if (png.isEmpty()) {
            return {};
        }
        pages.append(png);
    }
    return pack(pages);
}

// For example, two pages of 100 and 200 bytes give a 20-byte header with entries (20, 100) and
// (120, 200), followed by the two images.
QByteArray pack(const QList<QByteArray>& pages)
{
    const auto count = static_cast<std::uint32_t>(pages.size());
    // The header is zero-filled and its size is fixed before the table is written. No pages give a
    // 4-byte file holding a count of 0.
    QByteArray file(static_cast<qsizetype>(4 + 8 * count), '\0');
    TransferProtocol::writeLe32(file.data(), count);
    auto offset = static_cast<std::uint32_t>(file.size());
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto size = static_cast<std::uint32_t>(pages.at(i).size());
        TransferProtocol::writeLe32(file.data() + 4 + 8 * i, offset);
        TransferProtocol::writeLe32(file.data() + 8 + 8 * i, size);
        offset += size;
    }
    for (const QByteArray& page : pages) {
        file.append(page);
    }
    return file;
}

} // namespace StripFile
