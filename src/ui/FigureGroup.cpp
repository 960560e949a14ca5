#include "FigureGroup.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLineEdit>

namespace yanlan {

namespace {

const char *const CaptionProperty = "figureCaption";

// A field of the group: its name is the caption with the value after it, as a screen reader is
// to say it; its value is the figure alone.
class FigureFieldAccessible : public QAccessibleWidget
{
public:
    explicit FigureFieldAccessible(QLineEdit *field)
        : QAccessibleWidget(field, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        const auto *field = static_cast<const QLineEdit *>(widget());
        const QString caption = field->property(CaptionProperty).toString();
        // an empty price field says why it is empty ("停牌")
        const QString value = field->text().isEmpty() ? field->placeholderText() : field->text();
        switch (t) {
        case QAccessible::Name:
            return value.isEmpty() ? caption : caption + QLatin1Char(' ') + value;
        case QAccessible::Value: return value;
        default: return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }
};

QAccessibleInterface *figureFieldAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("QLineEdit") && object &&
        object->property(CaptionProperty).isValid())
        return new FigureFieldAccessible(static_cast<QLineEdit *>(object));
    return nullptr;
}

void tellValueChanged(QWidget *figure, const QString &value)
{
    // the figure being read is told of; the others are read afresh when the keyboard comes,
    // and a feed that moves twenty figures every few seconds does not flood the bus
    if (!QAccessible::isActive() || !figure->hasFocus())
        return;
    QAccessibleEvent nameChanged(figure, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&nameChanged);
    QAccessibleValueChangeEvent valueChanged(figure, value);
    QAccessible::updateAccessibility(&valueChanged);
}

} // namespace

FigureGroup::FigureGroup(QObject *parent) : QObject(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(&figureFieldAccessible);
        return true;
    }();
    (void)installed;
}

void FigureGroup::addField(QLineEdit *field, const QString &caption)
{
    field->setProperty(CaptionProperty, caption);
    // an interface made before (naming the field makes one) gives way to the figure's
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(field);
        made && !dynamic_cast<FigureFieldAccessible *>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    connect(field, &QLineEdit::textChanged, field,
            [field](const QString &text) { tellValueChanged(field, text); });
    add(field);
}

void FigureGroup::addFigure(QWidget *figure)
{
    add(figure);
}

void FigureGroup::add(QWidget *member)
{
    // Enter passes the figures over on its way from field to field
    member->setProperty(SkippedByEnterProperty, true);
    member->installEventFilter(this);
    m_members.append(member);
    makeTabStop(0);
}

QWidget *FigureGroup::placeAfter(QWidget *before) const
{
    // the members follow each other: whichever is the Tab stop, the group sits here
    for (QWidget *member : m_members) {
        QWidget::setTabOrder(before, member);
        before = member;
    }
    return before;
}

void FigureGroup::makeTabStop(int index)
{
    for (int i = 0; i < m_members.size(); ++i)
        m_members.at(i)->setFocusPolicy(i == index ? Qt::StrongFocus : Qt::ClickFocus);
}

void FigureGroup::moveBy(int index, int step)
{
    // past the ends it stays; hidden figures are passed over
    for (int next = index + step; next >= 0 && next < m_members.size(); next += step) {
        QWidget *member = m_members.at(next);
        if (member->isVisibleTo(member->window())) {
            member->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

bool FigureGroup::eventFilter(QObject *watched, QEvent *event)
{
    const int index = m_members.indexOf(static_cast<QWidget *>(watched));
    if (index < 0)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        makeTabStop(index); // Tab comes back here
    } else if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up: moveBy(index, -1); return true;
        case Qt::Key_Right:
        case Qt::Key_Down: moveBy(index, 1); return true;
        case Qt::Key_Home: moveBy(-1, 1); return true;
        case Qt::Key_End: moveBy(int(m_members.size()), -1); return true;
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace yanlan
