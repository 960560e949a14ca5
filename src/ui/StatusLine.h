#pragma once

#include <QLabel>

namespace yanlan {

// The window's status line: what happened without the user asking (a fill, an order lapsing,
// a failed refresh) shown at the bottom of the window and told to assistive technology as a
// live status region, politely, without taking the keyboard. Assistive technology hears it as
// a status bar whose name is the latest announcement.
class StatusLine : public QLabel
{
    Q_OBJECT
public:
    StatusLine(const QString &objectName, const QString &description, QWidget *parent = nullptr);

    // Shows the text and tells assistive technology, also when it is the text shown already.
    void announce(const QString &text);
    // Tells assistive technology without changing what the line shows (the match chosen in a
    // list that is on show anyway).
    void speak(const QString &text);
    // What assistive technology was last told.
    QString spoken() const { return m_spoken; }
    // The status line of the window the widget is in; none outside the main window.
    static StatusLine *of(const QWidget *widget);
    // speak() on the status line of the widget's window, when there is one.
    static void speak(const QWidget *near, const QString &text);

private:
    QString m_spoken;
    QWidget *m_notice;
};

} // namespace yanlan
