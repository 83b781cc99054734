/*
 * Renders the gallery's sample screens one after another and adds up how many PNG files were
 * saved. Each dialog, form or list is built in its own scope and filled with fixed sample text
 * from the resource table. It is then shown and grabbed through save(), which names the file after
 * the prefix and the screen. The form and the three transfer lists are drawn here; the other
 * screens come from the remaining gallery render functions, called in a fixed order at the end.
 */
#include "gallery.h"

#include "galleryaccount.h"
#include "galleryecg.h"
#include "galleryecgoverview.h"
#include "galleryecgworkspace.h"
#include "galleryimportfaults.h"
#include "gallerymain.h"
#include "galleryremote.h"
#include "galleryreport.h"
#include "gallerysubject.h"
#include "galleryupload.h"

#include "ui/ctrl/emailedit.h"
#include "ui/ctrl/indentfyedit.h"
#include "ui/ctrl/intedit.h"
#include "ui/ctrl/listdownloaddatactrl.h"
#include "ui/ctrl/listexpertreportctrl.h"
#include "ui/ctrl/listuploaddatactrl.h"
#include "ui/ctrl/nameedit.h"
#include "ui/ctrl/pagerctrlex.h"
#include "ui/ctrl/pwedit.h"
#include "ui/ctrl/reportedit.h"
#include "ui/ctrl/searchedit.h"
#include "ui/ctrl/teledit.h"
#include "ui/dialogs/suredlg.h"
#include "ui/dialogs/warndlg.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QString text(int id)
{
    return UiResources::instance().text(id);
}

// Showing the widget and running the event loop once lets it lay out and paint before grab(). The
// file is <folder>/<prefix>-<name>.png, and a failed save returns false, which callers count as
// zero.
bool save(QWidget& widget, const QString& folder, const QString& prefix, const QString& name)
{
    widget.show();
    QApplication::processEvents();
    return widget.grab().save(QDir(folder).filePath(prefix + QLatin1Char('-') + name + QStringLiteral(".png")));
}

// The label is a child of form, so Qt deletes it with the form. Label and field share the row's y:
// the label sits at x 20 (110 wide) and the field at x 140 (200 wide), both 22 high.
void addRow(QWidget* form, int y, int labelId, QWidget* field)
{
    auto* label = new QLabel(text(labelId), form);
    label->setFont(UiResources::instance().defaultFont());
    label->setGeometry(20, y, 110, 22);
    field->setGeometry(140, y, 200, 22);
}

// The first eight rows are 32 pixels apart from y 20. Every field is a child of the
// stack-allocated form and goes away with it. Returns 1 when the picture was saved, 0 otherwise.
int renderForm(const QString& folder, const QString& prefix)
{
    QWidget form;
    form.setFont(UiResources::instance().defaultFont());
    form.resize(380, 420);
    form.setStyleSheet(QStringLiteral("background:#FFFFFF;"));
    auto* name = new CNameEdit(nullptr, &form);
    name->setFieldText(QStringLiteral("张三丰"));
    addRow(&form, 20, 1041, name);
    auto* identity = new CIndentfyEdit(nullptr, &form);
    identity->setFieldText(QStringLiteral("11010519491231002X"));
    addRow(&form, 52, 1042, identity);
    auto* telephone = new CTelEdit(nullptr, &form);
    telephone->setFieldText(QStringLiteral("0871-12345678"));
    addRow(&form, 84, 1043, telephone);
    auto* email = new CEMailEdit(nullptr, &form);
    email->setHint(text(1055));
    addRow(&form, 116, 1055, email);
    auto* age = new CIntEdit(nullptr, &form);
    age->setFieldText(QStringLiteral("46"));
    addRow(&form, 148, 1044, age);
    auto* password = new CPWEdit(nullptr, &form);
    password->setStoredPassword(QString(64, QLatin1Char('0')));
    addRow(&form, 180, 1063, password);
    auto* city = new COwnerEdit(nullptr, &form);
    city->setFieldText(QStringLiteral("昆明"));
    city->setEnabled(false);
    city->setBackgroundColour(COwnerEdit::kDisabledBackground);
    addRow(&form, 212, 1040, city);
    auto* remarks = new CReportEdit(&form);
    remarks->setPlainText(text(5004));
    addRow(&form, 244, 1085, remarks);
    // addRow set the usual 22-pixel height; this makes the remarks box 60 high, so the next row
    // moves to 320 (244 + 60 + 16) instead of 276.
    remarks->setGeometry(140, 244, 200, 60);
    auto* start = new CSearchEdit(nullptr, QDate(2026, 6, 14), &form);
    start->setHint(text(3014));
    addRow(&form, 320, 1015, start);
    auto* end = new CSearchEdit(nullptr, QDate(2026, 6, 14), &form);
    end->setHint(text(3015));
    // 260 + 92 is 352, one 32-pixel step below the start field at 320.
    addRow(&form, 260 + 92, 1016, end);
    // The form is shown and activated before setFocus, so the start field holds the focus when
    // save() grabs it.
    form.show();
    form.activateWindow();
    start->setFocus();
    start->panelDateTimeChanged(QStringLiteral("2026-06-14 00:00:00"));
    return save(form, folder, prefix, QStringLiteral("fields")) ? 1 : 0;
}

// List must offer insertDefaultColumns, setRows, setItemCount and selectRow. setRows receives the
// address of rows, which belongs to the caller and outlives page, since page is destroyed when
// this function returns.
template <typename List, typename Row>
int renderList(const QString& folder, const QString& prefix, const QString& name, const QList<Row>& rows)
{
    QWidget page;
    page.resize(960, 360);
    page.setAutoFillBackground(true);
    page.setPalette(QPalette(Qt::white));
    auto* list = new List(&page);
    list->insertDefaultColumns();
    list->setRows(&rows);
    list->setItemCount(static_cast<int>(rows.size()));
    list->setGeometry(10, 40, 940, 310);
    // Row 1, the second sample row, is drawn selected.
    list->selectRow(1);
    auto* pager = new CPagerCtrlEx(12010, &page);
    pager->move(778, 10);
    pager->setCurrentPage(1);
    pager->setLastPage(4);
    pager->updateDisplay();
    return save(page, folder, prefix, name) ? 1 : 0;
}

} // namespace

namespace Gallery {

// Each dialog lives in its own block, so it is destroyed before the next one is built. written
// adds 1 per saved file, so a failure shows only as a lower total.
int render(const QString& folder, const QString& prefix)
{
    int written = 0;
    {
        CWarnDlg box(text(4021), text(3000), text(2001), 0);
        written += save(box, folder, prefix, QStringLiteral("warn")) ? 1 : 0;
    }
    {
        // Six messages joined by spaces give the box one long text, with no title or button text.
        const QString message =
            QStringList{text(4013), text(4023), text(4011), text(4015), text(4014), text(4004)}.join(QLatin1Char(' '));
        CWarnDlg box(message, QString(), QString(), 0);
        written += save(box, folder, prefix, QStringLiteral("warn-long")) ? 1 : 0;
    }
    {
        // A download that failed on its connection, with the longest of the reasons under it.
        const QString reason = text(4091).replace(QStringLiteral("%s"), QStringLiteral("192.168.100.200:65535"));
        // The %s in the reason is replaced by a sample host and port, and the reason goes on its
        // own line under the failure message.
        CWarnDlg box(text(4016) + QLatin1Char('\n') + reason, text(3000), text(2001), 0);
        written += save(box, folder, prefix, QStringLiteral("warn-download-failed")) ? 1 : 0;
    }
    {
        // A download whose service lied about the recording's size.
        const QString reason = text(4095).replace(QStringLiteral("%s"), QStringLiteral("192.168.100.200:65535"));
        CWarnDlg box(text(4016) + QLatin1Char('\n') + reason, text(3000), text(2001), 0);
        written += save(box, folder, prefix, QStringLiteral("warn-download-size-lie")) ? 1 : 0;
    }
    {
        // The confirmation's %s is filled with another resource text before the dialog is built.
        CSureDlg box(text(3029).replace(QStringLiteral("%s"), text(3005)), text(3028));
        written += save(box, folder, prefix, QStringLiteral("sure")) ? 1 : 0;
    }
    {
        // Closing the main window while an import runs: the question, then the footer while it stops.
        CSureDlg box(text(4110), text(3000));
        written += save(box, folder, prefix, QStringLiteral("sure-stop-import")) ? 1 : 0;
        // The footer is built from its layout resource, and its item gets a value attribute and a
        // text and is made visible before its own grab, so this block can add 2.
        LayoutView footer;
        footer.buildResource(105);
        footer.setItemAttribute(3001, QStringLiteral("value"), QStringLiteral("40"));
        footer.setItemText(3001, text(4111));
        footer.showItem(3001, true);
        written += save(footer, folder, prefix, QStringLiteral("footer-import-stopping")) ? 1 : 0;
    }
    written += renderForm(folder, prefix);

    QList<UploadListRow> uploads;
    QList<DownloadListRow> downloads;
    QList<ReportListRow> reports;
    // Five names cycle through the nine rows by i % 5, so rows 0 and 5 share a name.
    const QString names[] = {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王小明"),
                             QStringLiteral("Chen Mei"), QStringLiteral("赵六")};
    // Since i stays below 10, i % 10 equals i. For i = 3 the size reads 51.33 MB (30 + 21, then 33
    // padded to two digits) and the duration reads 23:15:00.
    for (int i = 0; i < 9; ++i) {
        const QString file = QStringLiteral("2026061%1083000%2.rcd").arg(i % 10).arg(i);
        const QString start = QStringLiteral("2026-06-1%1 08:30:00").arg(i % 10);
        const QString duration = QStringLiteral("%1:15:00").arg(20 + i);
        const QString size = QStringLiteral("%1.%2 MB").arg(30 + i * 7).arg(i * 11 % 100, 2, 10, QLatin1Char('0'));
        // Two rows in the transfer queue: one waiting for its turn, one waiting for its next try.
        QString queueNote;
        // Only rows 1 and 2 get a queue note, and the note of row 2 has %s replaced by 30 s; the
        // download list reuses that note for its own row 2.
        if (i == 1)
            queueNote = UiResources::instance().text(4740);
        else if (i == 2)
            queueNote = UiResources::instance().text(4732).replace(QLatin1String("%s"), QStringLiteral("30 s"));
        uploads.append({file, size, start, duration, i % 7, names[i % 5], queueNote});
        // The same two queue states on the download list, whose other rows are on this PC or not.
        downloads.append({file, size, start, duration, QStringLiteral("2026-06-2%1 10:05:00").arg(i % 10), names[i % 5],
                          i % 3 == 0 ? 5 : 3,
                          i == 1   ? UiResources::instance().text(4741)
                          : i == 2 ? queueNote
                                   : QString()});
        reports.append({5 + i % 3, file, start, duration, QStringLiteral("2026-06-2%1 10:05:00").arg(i % 10),
                        QStringLiteral("2026-06-2%1 16:40:00").arg(i % 10), names[i % 5]});
    }
    // Each list gets its own rows and file name. The renderers from the other gallery files follow
    // in a fixed order and add their own counts.
    written += renderList<CListUpLoadDataCtrl>(folder, prefix, QStringLiteral("list-upload"), uploads);
    written += renderList<CListDownLoadDataCtrl>(folder, prefix, QStringLiteral("list-download"), downloads);
    written += renderList<CListExpertReportCtrl>(folder, prefix, QStringLiteral("list-report"), reports);
    written += renderEcgTab(folder, prefix);
    written += renderOpenRecording(folder, prefix);
    written += renderEcgWorkspace(folder, prefix);
    written += renderEcgOverview(folder, prefix);
    written += renderSubject(folder, prefix);
    written += renderRemotePages(folder, prefix);
    written += renderReport(folder, prefix);
    written += renderUploadPage(folder, prefix);
    written += renderAccount(folder, prefix);
    written += renderMainWindow(folder, prefix);
    written += renderImportFaults(folder, prefix);
    return written;
}

} // namespace Gallery
