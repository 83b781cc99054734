/*
 * Keeps a password field that accepts only digits, up to kDigits of them, and shows asterisks. A
 * stored password, shown as six placeholder characters, wins over typed text until the first edit
 * key drops it. getPassword turns six typed digits into the service hash. The m_warned flag links
 * keyPressEvent and focusOutEvent so that one mistake warns only once.
 */
#include "ui/ctrl/pwedit.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QKeyEvent>

namespace {

// The service's password hash: SHA-256 of the password's bytes in the system encoding, as 64
// lowercase hexadecimal digits. Passwords are six ASCII digits, so the encoding never matters.
QString passwordHash(const QString& password)
{
    return QString::fromLatin1(QCryptographicHash::hash(password.toLocal8Bit(), QCryptographicHash::Sha256).toHex());
}

} // namespace

CPWEdit::CPWEdit(Prompter* prompter, QWidget* parent)
    : COwnerEdit(prompter, parent)
{
    setEchoMode(QLineEdit::Password);
    // The style sheet sets the mask character to "*"; the line edit reads it on a style change.
    ensurePolished();
    QEvent styleChange(QEvent::StyleChange);
    QCoreApplication::sendEvent(this, &styleChange);
}

void CPWEdit::setStoredPassword(const QString& password)
{
    m_stored = password;
    // Six placeholder characters, echoed as "******"; an empty password leaves the field empty.
    setFieldText(password.isEmpty() ? QString() : QStringLiteral("******"));
}

bool CPWEdit::getPassword(QString& password) const
{
    if (!m_stored.isEmpty()) {
        password = m_stored;
        return true;
    }
    const QString digits = text();
    if (digits.isEmpty()) {
        password.clear();
        return true;
    }
    if (digits.size() == kDigits) {
        password = passwordHash(digits);
        return true;
    }
    password.clear();
    return false;
}

void CPWEdit::keyPressEvent(QKeyEvent* event)
{
    const KeyKind kind = classify(event);
    if (kind == KeyKind::Other) {
        if (!bypassesChecks(event))
            COwnerEdit::keyPressEvent(event);
        return;
    }
    m_warned = false;
    event->accept();
    // Copy keys are accepted and go no further, so nothing is copied out of the field.
    if (kind == KeyKind::Copy)
        return;
    // Any edit key first drops the stored password and its placeholder, so typing starts from an
    // empty field.
    if (!m_stored.isEmpty()) {
        m_stored.clear();
        clear();
    }
    if (kind == KeyKind::Backspace) {
        COwnerEdit::keyPressEvent(event);
        return;
    }
    const QChar c = event->text().at(0);
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
        m_warned = true;
        warn(kWarning);
        return;
    }
    // A seventh digit is refused with a warning, and the cursor is moved to the end.
    if (text().size() >= kDigits) {
        m_warned = true;
        warn(kWarning);
        end(false);
        return;
    }
    COwnerEdit::keyPressEvent(event);
}

void CPWEdit::focusOutEvent(QFocusEvent* event)
{
    COwnerEdit::focusOutEvent(event);
    const qsizetype length = text().size();
    const bool justWarned = m_warned;
    m_warned = false;
    // The length check applies only to typed input; a stored password, an empty field or a key
    // that has just warned skips it. For example, leaving with "123" warns and takes the focus
    // back.
    if (m_stored.isEmpty() && length != 0 && length != kDigits && !justWarned && leftByUser(event))
        warnAndTakeFocusBack(kWarning);
}
