#include "StatusLine.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace yanlan {

namespace {

class StatusLineAccessible : public QAccessibleWidget
{
public:
    explicit StatusLineAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::StatusBar)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        const auto *line = static_cast<const StatusLine *>(widget());
        switch (t) {
        // the announcement is the name, which the Linux bridge publishes and reports changes of
        case QAccessible::Name: return line->spoken();
        case QAccessible::Value: return line->spoken();
        case QAccessible::Description: return line->accessibleDescription();
        default: return QAccessibleWidget::text(t);
        }
    }
};

const QString NoticeName = QStringLiteral("StatusNotice");

QAccessibleInterface *statusLineAccessible(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("yanlan::StatusLine"))
        return new StatusLineAccessible(static_cast<QWidget *>(object));
    // the notice a screen reader speaks when it appears
    if (className == QLatin1String("QWidget") && object->objectName() == NoticeName)
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Notification);
    return nullptr;
}

} // namespace

StatusLine::StatusLine(const QString &objectName, const QString &description, QWidget *parent)
    : QLabel(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(&statusLineAccessible);
        return true;
    }();
    (void)installed;
    setObjectName(objectName);
    // a label without an accessible name tells of each new text itself: this one tells once,
    // in announce()
    setAccessibleName(description);
    setAccessibleDescription(description);
    // Orca speaks a name that changes only on the object with the keyboard, and a
    // notification whenever one appears: each announcement also shows this empty notice
    m_notice = new QWidget(this);
    m_notice->setObjectName(NoticeName);
    m_notice->setGeometry(0, 0, 0, 0);
    m_notice->setFocusPolicy(Qt::NoFocus);
    m_notice->hide();
}

void StatusLine::announce(const QString &text)
{
    setText(text);
    speak(text);
}

void StatusLine::speak(const QString &text)
{
    m_spoken = text;
    if (QAccessible::isActive()) {
        QAccessibleEvent nameChanged(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&nameChanged);
        m_notice->hide();
        m_notice->setAccessibleName(text);
        if (isVisible())
            m_notice->show();
    }
}

StatusLine *StatusLine::of(const QWidget *widget)
{
    // a popup list announces in the window of the field it belongs to
    const QWidget *window = widget ? widget->window() : nullptr;
    if (window && window->parentWidget())
        window = window->parentWidget()->window();
    return window ? window->findChild<StatusLine *>() : nullptr;
}

void StatusLine::speak(const QWidget *near, const QString &text)
{
    if (StatusLine *line = of(near))
        line->speak(text);
}

} // namespace yanlan
