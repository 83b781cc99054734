/*
 * Guards the typing of an identity-card number. keyPressEvent filters characters by the current
 * length and undoes a keystroke that leaves more than 18 characters or a wrong final check digit,
 * then warns. focusOutEvent emits identityEntered for a full number. For any other non-empty
 * number it warns, unless typing has just warned.
 */
#include "ui/ctrl/indentfyedit.h"

#include <QKeyEvent>
#include <array>

CIndentfyEdit::CIndentfyEdit(Prompter* prompter, QWidget* parent)
    : COwnerEdit(prompter, parent)
{
}

bool CIndentfyEdit::getIdentityCard(QString& number) const
{
    const QString value = readText();
    if (value.isEmpty() || value.size() == kLength) {
        number = value;
        return true;
    }
    number.clear();
    return false;
}

QChar CIndentfyEdit::checkCharacter(QStringView first17)
{
    // The weighted sum modulo 11 indexes kCheck: remainder 0 gives "1", 2 gives "X", 10 gives "2".
    static constexpr std::array<int, 17> kWeights{7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static constexpr char kCheck[] = "10X98765432";
    if (first17.size() != 17)
        return {};
    int sum = 0;
    for (size_t i = 0; i < kWeights.size(); ++i) {
        const QChar c = first17.at(static_cast<qsizetype>(i));
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
        sum += (c.unicode() - '0') * kWeights[i];
    }
    return QLatin1Char(kCheck[sum % 11]);
}

void CIndentfyEdit::keyPressEvent(QKeyEvent* event)
{
    const KeyKind kind = classify(event);
    if (kind == KeyKind::Other) {
        if (!bypassesChecks(event))
            COwnerEdit::keyPressEvent(event);
        return;
    }
    // Cleared for each checked key, so only a refusal on the last key before leaving suppresses
    // the focus-out warning.
    m_warned = false;
    event->accept();
    // Taken before the base handler edits the text, so restore can undo this keystroke.
    const Snapshot before = snapshot();
    const qsizetype length = before.text.size();
    if (kind == KeyKind::Copy) {
        COwnerEdit::keyPressEvent(event);
        return;
    }
    if (kind == KeyKind::Character) {
        const QChar c = event->text().at(0);
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool x = c == QLatin1Char('X') || c == QLatin1Char('x');
        // A digit passes while at most 17 characters are already typed, lowercase x only when
        // exactly 17 are, and uppercase X passes this test at any length.
        const bool accepted = (digit && length <= 16) || ((digit || x) && length == 17) || c == QLatin1Char('X');
        if (!accepted) {
            m_warned = true;
            warn(kWarning);
            return;
        }
        if (c == QLatin1Char('x')) {
            // Lowercase x is replayed as a shifted X key, so the field stores an upper-case X.
            QKeyEvent upper(QEvent::KeyPress, Qt::Key_X, Qt::ShiftModifier, QStringLiteral("X"));
            COwnerEdit::keyPressEvent(&upper);
        } else {
            COwnerEdit::keyPressEvent(event);
        }
    } else {
        COwnerEdit::keyPressEvent(event);
        return;
    }
    const QString now = text();
    // A keystroke that leaves more than 18 characters is undone and warned.
    if (now.size() > kLength) {
        restore(before);
        m_warned = true;
        warn(kWarning);
        return;
    }
    if (now.size() == kLength) {
        const QChar last = now.at(kLength - 1);
        const bool lastIsDigit = last >= QLatin1Char('0') && last <= QLatin1Char('9');
        // Only a final digit is checked against the sum; a final X is kept without checking.
        if (lastIsDigit && checkCharacter(QStringView(now).left(17)) != last) {
            restore(before);
            m_warned = true;
            warn(kWarning);
        }
    }
}

void CIndentfyEdit::focusOutEvent(QFocusEvent* event)
{
    COwnerEdit::focusOutEvent(event);
    const qsizetype length = readText().size();
    // Read and cleared together, so the flag never carries over into a later focus-out.
    const bool justWarned = m_warned;
    m_warned = false;
    if (length == kLength) {
        Q_EMIT identityEntered();
        return;
    }
    if (length != 0 && !justWarned && leftByUser(event))
        warnAndTakeFocusBack(kWarning);
}
