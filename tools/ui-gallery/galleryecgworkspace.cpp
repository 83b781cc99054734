#include "galleryecgworkspace.h"

#include "galleryecg.h"
#include "keptwarning.h"

#include "core/data/datafileinformation.h"
#include "ui/ecg/pageecg.h"
#include "ui/ecg/paperscalebar.h"
#include "ui/ecg/recordinglibrarypanel.h"
#include "ui/ecg/wavectrl.h"
#include "ui/kui/uiresources.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A week of a subject's recordings and two of another's, newest first as the catalogue gives them.
QList<DataFileInformation> libraryRows(const QString& shownPath)
{
    const QString names[] = {QStringLiteral("陈梅"), QStringLiteral("Li Lei"), QStringLiteral("王小明")};
    QList<DataFileInformation> rows;
    for (int i = 0; i < 9; ++i) {
        DataFileInformation row;
        row.m_personName = names[i % 3 == 2 ? 2 : i % 2];
        row.m_startTime = QStringLiteral("2026-06-%1 08:30:00").arg(14 - i, 2, 10, QLatin1Char('0'));
        row.m_duration = i == 0 ? 60 : 86400 - i * 3600;
        row.m_status = i % 3 == 0 ? 2 : i % 3 == 1 ? 0 : 5;
        row.m_localPath = i == 0 ? shownPath : QStringLiteral("/store/2026061%1.rcd").arg(i);
        rows.append(row);
    }
    return rows;
}

// What the local analysis said of them: the newest is being analysed, one could not be read.
void showQualities(CRecordingLibraryPanel& library, const QList<DataFileInformation>& rows)
{
    for (qsizetype i = 0; i < rows.size(); ++i) {
        UploadQualityCell cell;
        if (i == 0) {
            cell.state = UploadQualityCell::State::Pending;
        } else if (i == 4) {
            cell.state = UploadQualityCell::State::Unusable;
            cell.reason = QStringLiteral("no usable lead");
        } else {
            const bool poor = i % 3 == 2;
            cell.state = UploadQualityCell::State::Known;
            cell.verdictTextId = poor ? 4713 : i % 2 == 0 ? 4711 : 4712;
            cell.usablePercent = poor ? 38 : 100 - 3 * i;
        }
        library.setQuality(rows.at(i).m_localPath, cell);
    }
}

} // namespace

namespace Gallery {

int renderEcgWorkspace(const QString& folder, const QString& prefix)
{
    EcgTabShown shown(QSize(1400, 680));
    if (shown.path.isEmpty()) {
        return 0;
    }
    CPageEcg& page = shown.page;
    page.showLibrary(true);
    // After the page was shown: showing it reloads the library of the logged-in user (none here).
    const QList<DataFileInformation> rows = libraryRows(shown.path);
    page.library()->setRecords(rows);
    showQualities(*page.library(), rows);
    int written = saveShot(page, folder, QStringLiteral("ecg-library-") + prefix) ? 1 : 0;

    // The library folded away, the paper at 50 mm/s and 20 mm/mV, the limb leads, zoomed to 2x.
    page.showLibrary(false);
    // The trace takes the room first: a new size lays the view out again from the top of the stack.
    QApplication::processEvents();
    CPaperScaleBar& bar = *page.scaleBar();
    bar.speedBox()->setCurrentIndex(bar.speedBox()->findData(50.0));
    bar.gainBox()->setCurrentIndex(bar.gainBox()->findData(20.0));
    bar.leadBox()->setCurrentIndex(bar.leadBox()->findData(QStringLiteral("limb")));
    page.waveCtrl()->setZoomStep(11);
    bar.showZoom(11);
    written += saveShot(page, folder, QStringLiteral("ecg-paper-") + prefix) ? 1 : 0;

    // The page that print and export make of the standard screen with the chest leads.
    bar.speedBox()->setCurrentIndex(bar.speedBox()->findData(25.0));
    bar.gainBox()->setCurrentIndex(bar.gainBox()->findData(10.0));
    bar.leadBox()->setCurrentIndex(bar.leadBox()->findData(QStringLiteral("chest")));
    page.waveCtrl()->setZoomStep(10);
    page.showLibrary(true);
    QApplication::processEvents();
    const QString sheet = QDir(folder).filePath(QStringLiteral("ecg-sheet-") + prefix + QStringLiteral(".png"));
    page.exportScreen(sheet);
    written += QFile::exists(sheet) ? 1 : 0;
    return written;
}

} // namespace Gallery
