#pragma once

#include "market/KLineSeries.h"
#include "market/MinuteSeries.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QTabWidget;

namespace yanlan {

struct AppContext;
class ChartLoader;
class KLineChart;
class MinuteChart;

// The chart window of one security, "行情图 — 600000 浦发银行": the views 分时 and 日K as
// tabs, F5 switching between them and Esc closing the window. It loads the history when it
// opens and carries today's bar and minutes on with every quote it is given.
class ChartWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MinuteView = 0;
    static constexpr int DailyView = 1;

    ChartWindow(const QString &prefixedCode, const QString &name, AppContext &context,
                QWidget *parent = nullptr);
    ~ChartWindow() override;

    QString prefixedCode() const { return m_code; }
    QTabWidget *tabs() const { return m_tabs; }
    KLineChart *dailyChart() const { return m_daily; }
    MinuteChart *minuteChart() const { return m_minute; }
    // 不复权 / 前复权 / 后复权 of the 日K, kept in Config.ini for the next window
    QComboBox *adjustmentBox() const { return m_adjustment; }
    const KLineSeries &dailySeries() const { return m_dailySeries; }
    bool isLoaded() const { return m_loaded; }

    static QString titleFor(const QString &prefixedCode, const QString &name);

signals:
    // PgUp (-1) or PgDn (+1): the chart of the security before or after this one.
    void flipRequested(int step);

public slots:
    // A fresh quote of the security: today's bar and minute move with it.
    void onQuote(const QString &prefixedCode, const StockQuote &quote);
    // 分时 ⇄ 日K
    void switchView();
    // the 日K's prices as traded (0), 前复权 (1) or 后复权 (2)
    void setAdjustment(int index);

private:
    void loaded();
    void applyQuote(const StockQuote &quote);
    void showCurrentView();

    QString m_code;
    QString m_name;
    AppContext &m_context;
    QTabWidget *m_tabs = nullptr;
    KLineChart *m_daily = nullptr;
    MinuteChart *m_minute = nullptr;
    ChartLoader *m_loader = nullptr;
    QComboBox *m_adjustment = nullptr;

    KLineSeries m_dailySeries;
    MinuteSeries m_minuteSeries;
    bool m_loaded = false;
    bool m_dailyShown = false; // the history came: today's bar goes on it
    bool m_minutesShown = false;
    std::optional<StockQuote> m_earlyQuote; // a quote that came before the history
};

} // namespace yanlan
