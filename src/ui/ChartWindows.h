#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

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

private:
    ChartWindow *show(const QString &prefixedCode, const QString &name);

    AppContext &m_context;
    QWidget *m_windowParent;
    QHash<QString, QPointer<ChartWindow>> m_windows;
};

} // namespace yanlan
