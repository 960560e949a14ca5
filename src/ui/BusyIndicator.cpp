#include "BusyIndicator.h"

#include "common/Waiting.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace yanlan {

namespace {
// A wait shorter than this shows no busy cursor.
constexpr qint64 BusyCursorAfterMs = 100;
bool g_waiting = false;
} // namespace

BusyIndicator::BusyIndicator(QObject *parent) : QObject(parent)
{
    setWaitHook([this] { duringWait(); });
    // the event loop is about to sleep: the work is over
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &BusyIndicator::idle);
}

BusyIndicator::~BusyIndicator()
{
    setWaitHook({});
    idle();
}

bool BusyIndicator::isWaiting()
{
    return g_waiting;
}

void BusyIndicator::duringWait()
{
    if (!m_busySince.isValid()) {
        m_busySince.start();
    } else if (!m_cursorShown && m_busySince.elapsed() >= BusyCursorAfterMs) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_cursorShown = true;
    }
    g_waiting = true;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    g_waiting = false;
}

void BusyIndicator::idle()
{
    if (m_cursorShown)
        QGuiApplication::restoreOverrideCursor();
    m_cursorShown = false;
    m_busySince.invalidate();
}

} // namespace yanlan
