#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace yanlan {

// The one way logic talks to the user.
class Prompter
{
public:
    virtual ~Prompter() = default;
    // Information box: caption "提示", one OK button.
    virtual void inform(const QString &text) = 0;
    // Question box: caption "确认", Yes and No; true only for Yes.
    virtual bool confirm(const QString &text) = 0;
    // A question whose Yes loses data: the same box, but No is the default answer, so a
    // stray Enter changes nothing.
    virtual bool confirmDestructive(const QString &text) { return confirm(text); }
};

// Where "today" and "now" come from, so that T+1, file names and trading sessions can
// be tested.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDate today() const = 0;
    // Local date and time; a clock that only knows the day keeps the wall-clock time.
    virtual QDateTime now() const { return QDateTime(today(), QTime::currentTime()); }
};

class SystemClock : public Clock
{
public:
    QDate today() const override { return QDate::currentDate(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// The save-file dialog; returns an empty text when the user cancels.
class SaveFileChooser
{
public:
    virtual ~SaveFileChooser() = default;
    virtual QString chooseSaveFile(const QString &suggestedName, const QString &filter) = 0;
};

} // namespace yanlan
