#include "DateBox.h"

#include <QAccessibleWidget>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>

namespace yanlan {

namespace {

// A date box is heard as a field holding its date as text ("2026-03-31", nothing when
// empty): a spin box would be read by the number behind it, which a date does not have.
class DateBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit DateBoxAccessible(DateBox *box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return shown();
        return QAccessibleWidget::text(t);
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // the text as the box shows it, for reading it character by character
    QString text(int startOffset, int endOffset) const override
    {
        return shown().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(shown().size()); }
    int cursorPosition() const override { return box()->field()->cursorPosition(); }
    void setCursorPosition(int position) override { box()->field()->setCursorPosition(position); }
    void selection(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

private:
    DateBox *box() const { return static_cast<DateBox *>(widget()); }
    // nothing for an empty box
    QString shown() const { return box()->isFilled() ? box()->text() : QString(); }
};

QAccessibleInterface *dateBoxAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("yanlan::DateBox") && object && object->isWidgetType())
        return new DateBoxAccessible(static_cast<DateBox *>(object));
    return nullptr;
}

} // namespace

DateBox::DateBox(const QDate &today, QWidget *parent) : QDateEdit(parent), m_today(today)
{
    static const bool installed = [] {
        QAccessible::installFactory(&dateBoxAccessible);
        return true;
    }();
    (void)installed;
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setMinimumDate(QDate(1900, 1, 1));
    setSpecialValueText(QStringLiteral(" "));
    setDate(minimumDate());
    // the calendar is made when it first opens: a hidden one would follow every date set
    // here and tell assistive technology of each of its days
}

QLineEdit *DateBox::field() const
{
    return lineEdit();
}

void DateBox::watchCalendar()
{
    if (m_calendarWatched)
        return;
    m_calendarWatched = true;
    calendarWidget()->installEventFilter(this);
}

bool DateBox::focusNextPrevChild(bool next)
{
    // one Tab stop: Tab leaves the box; ← and → move between year, month and day
    return QWidget::focusNextPrevChild(next);
}

void DateBox::mousePressEvent(QMouseEvent *event)
{
    watchCalendar();
    QDateEdit::mousePressEvent(event);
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
    // the keys that open the calendar
    if (event->key() == Qt::Key_F4 ||
        ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) &&
         event->modifiers() & Qt::AltModifier))
        watchCalendar();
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
    if (m_calendarWatched && watched == calendarWidget() && event->type() == QEvent::Show &&
        !isFilled())
        calendarWidget()->setCurrentPage(m_today.year(), m_today.month());
    return QDateEdit::eventFilter(watched, event);
}

} // namespace yanlan
