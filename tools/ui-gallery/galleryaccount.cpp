/*
 * Renders the account dialogs with fixed sample data into PNG files and returns how many were
 * saved. renderAccount points the program directory at a temporary folder for the whole run. It
 * then calls the login, registration, success and user information renderers in turn. Each one
 * builds its dialog on the stack with a prompter or warning store that never blocks, fills fields
 * found by their numeric object names and grabs the dialog through saveAs; kept warning boxes are
 * saved as extra files.
 */
#include "galleryaccount.h"

#include "keptwarning.h"

#include "core/common/programpaths.h"
#include "core/common/prompter.h"
#include "core/data/userinformation.h"
#include "ui/ctrl/owneredit.h"
#include "ui/ctrl/pwedit.h"
#include "ui/dialogs/userinfomodifydlg.h"
#include "ui/dialogs/userlogindlg.h"
#include "ui/dialogs/userregistdlg.h"
#include "ui/dialogs/userregistsuccessdlg.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>

namespace {

// Nobody answers in the gallery.
class SilentPrompter final : public Prompter
{
public:
    int warn(const Text&, const Text&, const Text&, int) override { return 2; }
    bool confirm(const Text&, const Text&) override { return false; }
};

// The file is named <name>-<prefix>.png. The widget is hidden again after the grab, so one dialog
// can be shot twice in different states.
bool saveAs(QWidget& widget, const QString& folder, const QString& name, const QString& prefix)
{
    widget.show();
    QApplication::processEvents();
    // The focused field selects its text when the window shows; the picture shows it plain.
    for (auto* field : widget.findChildren<COwnerEdit*>())
        field->deselect();
    const bool saved =
        widget.grab().save(QDir(folder).filePath(name + QLatin1Char('-') + prefix + QStringLiteral(".png")));
    widget.hide();
    return saved;
}

// Sample details in the interface's language.
struct Sample
{
    QString name;
    QString city;
    QString address;
};

// Only the prefix en gets the Latin sample; every other prefix gets the Chinese one.
Sample sampleFor(const QString& prefix)
{
    if (prefix == QLatin1String("en"))
        return {QStringLiteral("Wang Xiaoming"), QStringLiteral("Shanghai"), QStringLiteral("1 Nanjing Road")};
    return {QStringLiteral("王小明"), QStringLiteral("上海"), QStringLiteral("南京路1号")};
}

// Each field is looked up by its object name, which is the id in decimal; an id with no such
// COwnerEdit is skipped without notice.
void setTexts(QWidget& dialog, const QList<QPair<int, QString>>& texts)
{
    for (const auto& [id, text] : texts) {
        if (auto* field = dialog.findChild<COwnerEdit*>(QString::number(id))) {
            field->setFieldText(text);
        }
    }
}

int renderLogin(const QString& folder, const QString& prefix)
{
    SilentPrompter prompter;
    CUserLoginDlg dialog(QStringLiteral("10086"), prompter);
    return saveAs(dialog, folder, QStringLiteral("210"), prefix) ? 1 : 0;
}

int renderRegistration(const QString& folder, const QString& prefix)
{
    SilentPrompter prompter;
    CUserRegistDlg dialog(prompter);
    const Sample sample = sampleFor(prefix);
    using Item = CUserRegistDlg::Item;
    // The captcha entry is given the dialog's own code, so the filled form matches the captcha it
    // shows.
    setTexts(dialog, {{Item::Name, sample.name},
                      {Item::IdCard, QStringLiteral("110101199003074513")},
                      {Item::Telephone, QStringLiteral("13800138000")},
                      {Item::Email, QStringLiteral("wang@example.com")},
                      {Item::City, sample.city},
                      {Item::Address, sample.address},
                      {Item::CaptchaEntry, dialog.captcha().code()}});
    // A stored password shows as six stars, as typed digits do.
    for (int id : {Item::Password, Item::Confirmation})
        dialog.findChild<CPWEdit*>(QString::number(id))->setStoredPassword(QStringLiteral("sample"));
    // Agree is checked and the register button enabled directly on the view, without any input
    // events.
    dialog.view().setItemCheck(Item::Agree, true);
    dialog.view().enableItem(Item::RegisterButton, true);
    return saveAs(dialog, folder, QStringLiteral("211"), prefix) ? 1 : 0;
}

int renderSuccess(const QString& folder, const QString& prefix)
{
    QTemporaryDir files;
    // Saved, then not saved: a folder stands where the file should go.
    const QStringList paths{files.filePath(QStringLiteral("10086.txt")), files.path()};
    // The chooser lambda hands out paths in turn: the first saveNumber gets the file in the
    // temporary folder and the second gets the folder itself. Any further call gets an empty
    // string from QList::value.
    qsizetype next = 0;
    KeptWarning boxes;
    CUserRegistsuccessDlg dialog(QStringLiteral("10086"), 83, boxes, nullptr,
                                 [&paths, &next](QWidget*, const QString&) { return paths.value(next++); });
    // The dialog's own picture is saved before saveNumber runs, and each kept warning is saved
    // right after the call that raised it.
    int written = saveAs(dialog, folder, QStringLiteral("212"), prefix) ? 1 : 0;
    dialog.saveNumber();
    written += boxes.save(folder, prefix, QStringLiteral("212-saved")) ? 1 : 0;
    dialog.saveNumber();
    written += boxes.save(folder, prefix, QStringLiteral("212-not-saved")) ? 1 : 0;
    return written;
}

int renderUserInformation(const QString& folder, const QString& prefix)
{
    SilentPrompter prompter;
    // Without a login the dialog's query fails at once and the sample details are filled in after it.
    CUserInfoModifyDlg dialog(UserInformation::create(), prompter);
    // Polls for at most 5 seconds, 50 ms at a time, so a query that never finishes cannot hold up
    // the gallery. The sample texts are set whatever the outcome.
    const QDeadlineTimer deadline(5000);
    while (dialog.isBusy() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    const Sample sample = sampleFor(prefix);
    using Item = CUserInfoModifyDlg::Item;
    setTexts(dialog, {{Item::UserNumber, QStringLiteral("10086")},
                      {Item::UserType, UiResources::instance().text(3004)},
                      {Item::Name, sample.name},
                      {Item::IdCard, QStringLiteral("110101199003074513")},
                      {Item::Telephone, QStringLiteral("13800138000")},
                      {Item::Email, QStringLiteral("wang@example.com")},
                      {Item::City, sample.city},
                      {Item::Address, sample.address},
                      {Item::Recorder, UiResources::instance().text(3003)}});
    int written = saveAs(dialog, folder, QStringLiteral("213"), prefix) ? 1 : 0;
    // Switching to the password tab and storing an old password gives a second shot of the same
    // dialog, which saveAs hid after the first.
    dialog.view().selectTab(Item::Tabs, CUserInfoModifyDlg::PasswordTab);
    dialog.findChild<CPWEdit*>(QString::number(Item::OldPassword))->setStoredPassword(QStringLiteral("sample"));
    written += saveAs(dialog, folder, QStringLiteral("213-password"), prefix) ? 1 : 0;
    // What a successful save of either tab says.
    KeptWarning boxes;
    // Each pass keeps one notice box with the OK button and saves it under its own name.
    for (const auto& [textId, name] : {std::pair{4602, "213-saved"}, std::pair{4603, "213-password-saved"}}) {
        boxes.warn(Prompter::Text::ofId(textId), Prompter::Text::ofId(Prompter::kTitleNotice),
                   Prompter::Text::ofId(Prompter::kButtonOk), 0);
        written += boxes.save(folder, prefix, QLatin1String(name)) ? 1 : 0;
    }
    return written;
}

} // namespace

namespace Gallery {

int renderAccount(const QString& folder, const QString& prefix)
{
    // The captcha picture is written into the program directory: a temporary one here.
    QTemporaryDir programDir;
    // The previous directory is put back once all four renderers return; the path set here has a
    // trailing slash added.
    const QString previous = ProgramPaths::instance().programDir();
    ProgramPaths::instance().setProgramDir(programDir.path() + QLatin1Char('/'));
    int written = renderLogin(folder, prefix);
    written += renderRegistration(folder, prefix);
    written += renderSuccess(folder, prefix);
    written += renderUserInformation(folder, prefix);
    ProgramPaths::instance().setProgramDir(previous);
    return written;
}

} // namespace Gallery
