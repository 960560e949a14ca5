#include "DateBox.h"

#include <QCalendarWidget>
#include <QKeyEvent>

namespace yanlan {

DateBox::DateBox(const QDate &today, QWidget *parent) : QDateEdit(parent), m_today(today)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setMinimumDate(QDate(1900, 1, 1));
    setSpecialValueText(QStringLiteral(" "));
    setDate(minimumDate());
    calendarWidget()->installEventFilter(this);
}

QDate DateBox::filledDate()
{
    // what is typed counts, even before the box is left
    interpretText();
    return isFilled() ? date() : QDate();
}

void DateBox::clear()
{
    setDate(minimumDate());
}

void DateBox::setFilledDate(const QDate &value)
{
    setDate(value.isValid() ? value : minimumDate());
}

void DateBox::keyPressEvent(QKeyEvent *event)
{
    // emptying is all that Delete and Backspace do: a section deleted alone would turn
    // into another date when the box is left
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        clear();
        selectAll();
        return;
    }
    const QString typed = event->text();
    const bool digit = !typed.isEmpty() && typed.at(0).isDigit();
    if (!isFilled() && digit) {
        // the typed digits overwrite today's date, year first
        setDate(m_today);
        setSelectedSection(QDateTimeEdit::YearSection);
    }
    // a full section moves on to the next by itself: the dash typed after it is not
    // taken as a second move
    if (m_movedOn && (typed == QLatin1String("-") || typed == QLatin1String("/") ||
                      typed == QLatin1String("."))) {
        m_movedOn = false;
        return;
    }
    const Section before = currentSection();
    QDateEdit::keyPressEvent(event);
    m_movedOn = digit && currentSection() != before;
}

bool DateBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == calendarWidget() && event->type() == QEvent::Show && !isFilled())
        calendarWidget()->setCurrentPage(m_today.year(), m_today.month());
    return QDateEdit::eventFilter(watched, event);
}

} // namespace yanlan
