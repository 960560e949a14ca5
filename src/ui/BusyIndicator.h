#pragma once

#include <QElapsedTimer>
#include <QObject>

namespace yanlan {

// While the one thread waits for quotes or a long statement, the windows keep repainting
// and, once the wait has lasted a moment, the cursor shows that the program is busy. The
// user's clicks and keys wait until the work is done, so they take effect in the order
// they were given. Installed for as long as it lives.
class BusyIndicator : public QObject
{
    Q_OBJECT
public:
    explicit BusyIndicator(QObject *parent = nullptr);
    ~BusyIndicator() override;

    // True while a wait lets other events through: what runs then must not start work of
    // its own (a close of the window is put off until the work is done).
    static bool isWaiting();

private:
    void duringWait();
    void idle();

    QElapsedTimer m_busySince;
    bool m_cursorShown = false;
};

} // namespace yanlan
