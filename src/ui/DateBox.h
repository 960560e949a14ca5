#pragma once

#include <QDate>
#include <QDateEdit>

namespace yanlan {

// A date field that may be left empty. Delete or Backspace empties it; typing a digit into
// an empty box starts a date from today's, which the typed digits overwrite section by
// section; the calendar of an empty box opens at today's month.
class DateBox : public QDateEdit
{
    Q_OBJECT
public:
    // today: the day an empty box starts from, until setToday() moves it
    explicit DateBox(const QDate &today, QWidget *parent = nullptr);

    bool isFilled() const { return date() != minimumDate(); }
    // The date the box shows, typed text included; invalid when the box is empty.
    QDate filledDate();
    void clear() override;
    void setFilledDate(const QDate &date);
    // The day an empty box starts from when the user types or opens the calendar.
    void setToday(const QDate &today) { m_today = today; }
    // The text field inside the box.
    QLineEdit *field() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchCalendar();

    QDate m_today;
    bool m_movedOn = false; // the last digit filled a section and moved to the next
    bool m_calendarWatched = false;
};

} // namespace yanlan
