/*
 * Builds a date and time picker from six drop-down lists, each storing its number as item data.
 * Choosing an item refills the day list when the year or month changed. The panel then tells the
 * owner the joined text of all six lists. A closed drop-down is reported to the owner separately.
 */
#include "ui/ctrl/datetimepoppanel.h"

#include "ui/ctrl/datetimepoppanelparent.h"
#include "ui/ctrl/popcombobox.h"

#include <QPainter>

namespace {

// The years offered reach back this far from the current year.
constexpr int kYearsBack = 150;
constexpr int kListWidth = 60;
// Pixel positions inside the panel: three columns at x 4, 67 and 130, two rows at y 4 and 31.
constexpr int kColumns[] = {4, 67, 130};
constexpr int kRows[] = {4, 31};
constexpr int kListHeight = 24;

void fillNumbers(CPopComboBox* list, int first, int last)
{
    // The shown text is zero-padded to two digits ("07"); the plain number goes into the item data
    // that dateTimeText reads.
    for (int value = first; value <= last; ++value)
        list->addItem(QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')), value);
}

} // namespace

CDateTimePopPanel::CDateTimePopPanel(CDateTimePopPanelParent& owner, const QDate& today, QWidget* parent)
    : QFrame(parent)
    , m_owner(owner)
{
    resize(kSize);
    for (int i = 0; i < 6; ++i) {
        auto* list = new CPopComboBox(this);
        // List i goes to column i % 3 and row i / 3, so year, month and day form the top row;
        // Minute (4) sits at x 67, y 31.
        list->setGeometry(kColumns[i % 3], kRows[i / 3], kListWidth, kListHeight);
        list->setObjectName(QStringLiteral("dateList%1").arg(i));
        m_lists[static_cast<size_t>(i)] = list;
        connect(list, &QComboBox::activated, this, [this, i] { onActivated(static_cast<List>(i)); });
        connect(list, &CPopComboBox::popupClosed, this, [this] { m_owner.panelListClosed(); });
    }
    // Newest year first, so index 0 is today's year; for year Y the list runs from Y down to Y -
    // 150, 151 entries.
    for (int year = today.year(); year >= today.year() - kYearsBack; --year)
        m_lists[Year]->addItem(QString::number(year), year);
    fillNumbers(m_lists[Month], 1, 12);
    fillNumbers(m_lists[Hour], 0, 23);
    fillNumbers(m_lists[Minute], 0, 59);
    fillNumbers(m_lists[Second], 0, 59);
    // The month must be chosen before fillDays, which reads it to size the day list.
    m_lists[Month]->setCurrentIndex(today.month() - 1);
    fillDays();
    // Index day - 1 works because fillDays listed 1 up to the month's length, which includes
    // today's day.
    m_lists[Day]->setCurrentIndex(today.day() - 1);
}

bool CDateTimePopPanel::ownsWidget(const QWidget* widget) const
{
    return widget && (widget == this || isAncestorOf(widget));
}

void CDateTimePopPanel::fillDays()
{
    const int year = m_lists[Year]->currentData().toInt();
    const int month = m_lists[Month]->currentData().toInt();
    m_lists[Day]->clear();
    // QDate gives the month's length, for example 29 entries for February of a leap year.
    fillNumbers(m_lists[Day], 1, QDate(year, month, 1).daysInMonth());
    // Every refill resets the day to 1, so changing the year or month loses the chosen day.
    m_lists[Day]->setCurrentIndex(0);
}

void CDateTimePopPanel::onActivated(List which)
{
    if (which == Year) {
        // A new year resets the month to January before the days are rebuilt.
        m_lists[Month]->setCurrentIndex(0);
        fillDays();
    } else if (which == Month) {
        fillDays();
    }
    // Reported for every list, including hour, minute and second, which need no refill.
    m_owner.panelDateTimeChanged(dateTimeText());
}

QString CDateTimePopPanel::dateTimeText() const
{
    auto value = [this](List which) { return m_lists[which]->currentData().toInt(); };
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(value(Year), 4, 10, QLatin1Char('0'))
        .arg(value(Month), 2, 10, QLatin1Char('0'))
        .arg(value(Day), 2, 10, QLatin1Char('0'))
        .arg(value(Hour), 2, 10, QLatin1Char('0'))
        .arg(value(Minute), 2, 10, QLatin1Char('0'))
        .arg(value(Second), 2, 10, QLatin1Char('0'));
}

void CDateTimePopPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(0x7F, 0x9D, 0xB9));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
