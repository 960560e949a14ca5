#pragma once

#include "common/Seams.h"

#include <QDate>
#include <QList>
#include <QStringList>

namespace yanlan::test {

// Records every message and answers questions from a script (Yes when it runs out).
class RecordingPrompter : public Prompter
{
public:
    void inform(const QString &text) override
    {
        informed << text;
        all << text;
    }
    bool confirm(const QString &text) override
    {
        asked << text;
        all << text;
        return answers.isEmpty() ? true : answers.takeFirst();
    }
    bool confirmDestructive(const QString &text) override
    {
        askedDefaultNo << text;
        return confirm(text);
    }
    void clear()
    {
        informed.clear();
        asked.clear();
        askedDefaultNo.clear();
        all.clear();
    }

    QStringList informed;
    QStringList asked; // every question, those defaulting to No included
    QStringList askedDefaultNo;
    QStringList all;
    QList<bool> answers;
};

class FixedClock : public Clock
{
public:
    explicit FixedClock(QDate date = QDate::currentDate()) : date(date) {}
    QDate today() const override { return date; }
    // the fixed day at the set time, or at the wall-clock time when none is set
    QDateTime now() const override
    {
        return QDateTime(date, time.isValid() ? time : QTime::currentTime());
    }
    QDate date;
    QTime time;
};

} // namespace yanlan::test
