#pragma once

#include "core/data/reportinformation.h"
#include "core/service/transportfailure.h"
#include "render/report/reportcanvas.h"
#include "render/report/reportpageoptions.h"

#include <QByteArray>
#include <QList>

#include <optional>

class QPagedPaintDevice;
class WorkDeadline;
class QPainter;

// A report as a document of 1 + N A4 pages: the summary page, then the N strip pages. Pages are
// numbered from 0 (the summary) to N without any upper bound; whether a page is painted for the screen
// or for paper is said separately. Strip pages are kept as the encoded images the service sent and
// decoded only while one is painted, so a long report costs its file size, not its pixels.
class ReportDocument
{
public:
    ReportDocument(ReportInformation report, ReportPageOptions options, QList<QByteArray> strips = {});

    // True when every page starts like an image a decoder knows, with a size the decoders accept.
    static bool stripsReadable(const QList<QByteArray>& pages);
    // The strip pages of a report, fetched from the service (StripFetch) and checked with
    // stripsReadable(); nullopt, logged once, when either step fails, with the cause in `failure` (may be
    // null; BadReply for pages that cannot be decoded). The fetch ends early when `deadline` (may be
    // null) passes or is cancelled.
    static std::optional<QList<QByteArray>> fetchStrips(const QString& dataId, const WorkDeadline* deadline = nullptr,
                                                        TransportFailure* failure = nullptr);

    int pageCount() const { return 1 + static_cast<int>(m_strips.size()); }
    const ReportInformation& report() const { return m_report; }

    // Paints one page onto the painter's whole device. False when it failed: a summary page whose
    // signature cannot be decoded, a strip image that cannot be decoded, a page number outside the
    // document.
    bool paintPage(int page, QPainter& painter, ReportCanvas::Units units) const;

    // Pages 0..N in the paper layout on a device the painter is active on, a new sheet before each page
    // after the first. Stops after a page that failed and returns false; the caller then aborts the job.
    bool print(QPainter& painter, QPagedPaintDevice& device) const;

private:
    ReportInformation m_report;
    ReportPageOptions m_options;
    QList<QByteArray> m_strips;
};
