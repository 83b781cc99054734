#include "ui/dialogs/userlogindlg.h"

#include "core/common/log.h"
#include "core/common/prompter.h"
#include "ui/ctrl/pwedit.h"
#include "ui/kui/layoutview.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

constexpr int kLayout = 210;
constexpr int kAllRequired = 4002;

QString numberText(const LoginHistory::Entry& entry)
{
    return QString::number(entry.userNumber);
}

} // namespace

CUserLoginDlg::CUserLoginDlg(const QString& preset, Prompter& prompter, QWidget* parent)
    : LayoutDialog(kLayout, parent)
    , m_prompter(prompter)
    , m_userBox(new QComboBox)
    , m_password(new CPWEdit(&prompter))
{
    MLOG_INFO(QStringLiteral("初始化用户登录界面"));
    setCloseResult(kClosed);
    // Enter logs in; the history button next to it deletes a remembered login and is never the default.
    setMainButton(LoginButton);
    m_userBox->setEditable(true);
    m_userBox->setInsertPolicy(QComboBox::NoInsert);
    // Completion is the dialog's own (against the history, with the tail selected).
    m_userBox->setCompleter(nullptr);
    view().hostWidget(UserNumber, m_userBox);
    view().hostWidget(Password, m_password);

    loadHistory(preset);

    // A pick of the entry that is already current changes no index, but after its text was edited it
    // must restore the remembered password and choices all the same: both signals apply the entry.
    connect(m_userBox, &QComboBox::currentIndexChanged, this, &CUserLoginDlg::selectionChanged);
    connect(m_userBox, &QComboBox::activated, this, &CUserLoginDlg::selectionChanged);
    connect(m_userBox->lineEdit(), &QLineEdit::textEdited, this, &CUserLoginDlg::userTextEdited);
    connect(&view(), &LayoutView::itemClicked, this, &CUserLoginDlg::onItemClicked);
    m_userBox->setFocus();
}

void CUserLoginDlg::loadHistory(const QString& preset)
{
    m_history.clear();
    m_userBox->clear();
    // A failed read keeps the rows read before it (the failure is logged).
    LoginHistory::entries(m_history);
    int selection = -1;
    for (int i = 0; i < m_history.size(); ++i) {
        const QString number = numberText(m_history.at(i));
        m_userBox->addItem(number);
        if (!preset.isEmpty() && selection < 0 && number == preset)
            selection = i;
    }
    if (!preset.isEmpty() && selection < 0) {
        m_userBox->addItem(preset);
        selection = m_userBox->count() - 1;
    }
    if (m_userBox->count() == 0) {
        m_userBox->setCurrentIndex(-1);
        m_userBox->setEditText(QString());
        return;
    }
    if (selection < 0)
        selection = 0;
    m_userBox->setCurrentIndex(selection);
    applyEntry(selection < m_history.size() ? &m_history.at(selection) : nullptr);
    m_currentText = m_userBox->currentText();
}

void CUserLoginDlg::selectionChanged(int index)
{
    applyEntry(index >= 0 && index < m_history.size() ? &m_history.at(index) : nullptr);
    m_previousText = m_currentText;
    m_currentText = m_userBox->currentText();
}

void CUserLoginDlg::applyEntry(const LoginHistory::Entry* entry)
{
    const bool remembered = entry && entry->savePassword == 1;
    view().setItemCheck(RememberPassword, remembered);
    m_password->setStoredPassword(remembered ? entry->password : QString());
    view().setItemCheck(AutoLogin, entry && entry->autoLogin == 1);
}

void CUserLoginDlg::userTextEdited(const QString& text)
{
    m_previousText = m_currentText;
    m_currentText = text;
    // Completes only while characters are being added, so that deleting the completed tail works.
    if (QString::compare(m_previousText, m_currentText, Qt::CaseSensitive) < 0) {
        for (const LoginHistory::Entry& entry : std::as_const(m_history)) {
            const QString number = numberText(entry);
            if (!number.startsWith(m_currentText, Qt::CaseSensitive))
                continue;
            QLineEdit* edit = m_userBox->lineEdit();
            edit->setText(number);
            edit->setSelection(static_cast<int>(m_currentText.size()),
                               static_cast<int>(number.size() - m_currentText.size()));
            applyEntry(&entry);
            return;
        }
    }
    applyEntry(nullptr);
}

void CUserLoginDlg::onItemClicked(int id)
{
    switch (id) {
    case RememberPassword:
        if (!view().itemCheck(RememberPassword))
            view().setItemCheck(AutoLogin, false);
        break;
    case AutoLogin:
        if (view().itemCheck(AutoLogin))
            view().setItemCheck(RememberPassword, true);
        break;
    case LoginButton:
        login();
        break;
    case ClearHistory:
        clearHistory();
        break;
    case CloseButton:
        endDialog(kClosed);
        break;
    default:
        break;
    }
}

void CUserLoginDlg::login()
{
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    m_choice = LoginChoice();
    const QString number = m_userBox->currentText();
    const auto required = [this] {
        m_prompter.warn(Prompter::Text::ofId(kAllRequired), Prompter::Text::ofId(Prompter::kTitleNotice),
                        Prompter::Text::ofId(Prompter::kButtonOk), 0);
    };
    if (number.isEmpty()) {
        required();
        m_userBox->setFocus();
        return;
    }
    QString password;
    if (!m_password->getPassword(password))
        return;
    if (password.isEmpty()) {
        required();
        m_password->setFocus();
        return;
    }
    m_choice.userNumber = number;
    m_choice.password = password;
    m_choice.savePassword = view().itemCheck(RememberPassword) ? 1 : 0;
    m_choice.autoLogin = view().itemCheck(AutoLogin) ? 1 : 0;
    endDialog(kConfirmed);
}

void CUserLoginDlg::clearHistory()
{
    // The list is read again at the next opening; a failure is logged only.
    if (LoginHistory::removeUser(m_userBox->currentText()))
        m_prompter.warn(Prompter::Text::of(QStringLiteral("清除用户登录记录成功，请关闭本窗口生效！")),
                        Prompter::Text::of(QStringLiteral("提示")), Prompter::Text::ofId(Prompter::kButtonOk), 0);
}
