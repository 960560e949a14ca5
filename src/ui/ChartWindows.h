#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class QWidget;

namespace yanlan {

struct AppContext;
class ChartWindow;

// The open chart windows, one per security. Opening a security whose window is open raises
// that window.
class ChartWindows : public QObject
{
    Q_OBJECT
public:
    // The windows belong to windowParent: they close with it and stay in front of it.
    ChartWindows(AppContext &context, QWidget *windowParent);
    ~ChartWindows() override;

    // Opens (or raises) the chart of a code: six digits ("600000", looked up in Shenzhen
    // first, then in Shanghai, unless it is the security looked up last) or prefixed
    // ("sh600000"). A code that cannot be opened is told through the prompter; then null.
    ChartWindow *openChart(const QString &code);
    // The open window of a prefixed code, or null.
    ChartWindow *window(const QString &prefixedCode) const;
    QList<ChartWindow *> windows() const;
    // The prefixed codes PgUp and PgDn flip through in a chart window, in their order.
    void setFlipList(std::function<QStringList()> codes) { m_flipList = std::move(codes); }

private:
    ChartWindow *show(const QString &prefixedCode, const QString &name);
    // The chart of the security `step` places from the window's in the flip list (round the
    // end), in the window's place and view; the window gives way to it.
    void flip(ChartWindow *from, int step);

    AppContext &m_context;
    QWidget *m_windowParent;
    QHash<QString, QPointer<ChartWindow>> m_windows;
    std::function<QStringList()> m_flipList;
};

} // namespace yanlan
