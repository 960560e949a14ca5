#include "FigureLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace yanlan {

namespace {

class FigureAccessible : public QAccessibleWidget
{
public:
    explicit FigureAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        const auto *label = static_cast<const QLabel *>(widget());
        switch (t) {
        case QAccessible::Name: {
            // the Linux bridge publishes the name, not a static text's value: the name
            // carries both, "可用余额 100000.00", so that a screen reader says the amount
            const QString value = label->text();
            return value.isEmpty() ? label->accessibleName()
                                   : label->accessibleName() + QLatin1Char(' ') + value;
        }
        case QAccessible::Value: return label->text();
        default: return QAccessibleWidget::text(t);
        }
    }
};

QAccessibleInterface *figureAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("yanlan::FigureLabel") && object && object->isWidgetType())
        return new FigureAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

FigureLabel::FigureLabel(const QString &objectName, const QString &title, QWidget *parent)
    : QLabel(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(&figureAccessible);
        return true;
    }();
    (void)installed;
    setObjectName(objectName);
    setAccessibleName(title);
}

void FigureLabel::setFigure(const QString &text)
{
    if (text == this->text())
        return;
    setText(text);
    if (QAccessible::isActive()) {
        QAccessibleEvent nameChanged(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&nameChanged);
        QAccessibleValueChangeEvent valueChanged(this, text);
        QAccessible::updateAccessibility(&valueChanged);
    }
}

} // namespace yanlan
