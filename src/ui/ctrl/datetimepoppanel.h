#pragma once

#include <QDate>
#include <QFrame>
#include <array>

class CDateTimePopPanelParent;
class CPopComboBox;

// The date panel of a search field: six drop-down lists (year, month, day; hour, minute, second) on a
// white 194 x 59 panel framed in the fields' frame colour.
class CDateTimePopPanel : public QFrame
{
    Q_OBJECT
public:
    enum List
    {
        Year,
        Month,
        Day,
        Hour,
        Minute,
        Second
    };

    // today decides the years offered (today's year down to 150 years before) and the first selection.
    CDateTimePopPanel(CDateTimePopPanelParent& owner, const QDate& today, QWidget* parent);

    CPopComboBox* list(List which) const { return m_lists[which]; }
    bool ownsWidget(const QWidget* widget) const;
    QString dateTimeText() const;

    static constexpr QSize kSize{194, 59};

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fillDays();
    void onActivated(List which);

    CDateTimePopPanelParent& m_owner;
    std::array<CPopComboBox*, 6> m_lists{};
};
