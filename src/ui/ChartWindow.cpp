#include "ChartWindow.h"

#include "AppContext.h"
#include "ChartLoader.h"
#include "KLineChart.h"
#include "MinuteChart.h"
#include "common/Messages.h"
#include "trading/AShareRules.h"

#include <QComboBox>
#include <QSettings>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace yanlan {

namespace {
const QString Loading = QStringLiteral("正在读取行情数据……");
const QString DailyNotOffered = QStringLiteral("该行情服务不提供日K数据");
const QString DailyReadFailed = QStringLiteral("对不起,读取日K数据失败!");
// where Config.ini keeps the 日K's adjustment: 0 不复权, 1 前复权, 2 后复权
const QString AdjustmentKey = QStringLiteral("Chart/Adjustment");

PriceAdjustment storedAdjustment(const QString &configPath)
{
    if (configPath.isEmpty())
        return PriceAdjustment::None;
    const int stored = QSettings(configPath, QSettings::IniFormat).value(AdjustmentKey, 0).toInt();
    return stored == 1   ? PriceAdjustment::Forward
           : stored == 2 ? PriceAdjustment::Backward
                         : PriceAdjustment::None;
}
} // namespace

QString ChartWindow::titleFor(const QString &prefixedCode, const QString &name)
{
    QString title = QStringLiteral("行情图 — ") + prefixedCode.mid(2);
    if (!name.isEmpty())
        title += QLatin1Char(' ') + name;
    return title;
}

ChartWindow::ChartWindow(const QString &prefixedCode, const QString &name, AppContext &context,
                         QWidget *parent)
    : QWidget(parent, Qt::Window), m_code(prefixedCode), m_name(name), m_context(context)
{
    setObjectName(QStringLiteral("fm_Chart_") + prefixedCode);
    setAttribute(Qt::WA_DeleteOnClose);
    // the program's font, as the main window has it
    setAttribute(Qt::WA_WindowPropagation);
    setWindowTitle(titleFor(m_code, m_name));
    resize(960, 600);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tab_Chart"));
    m_tabs->setAccessibleName(QStringLiteral("行情图"));
    // the keys belong to the chart, not to the tab bar
    m_tabs->tabBar()->setFocusPolicy(Qt::NoFocus);
    m_minute = new MinuteChart(m_tabs);
    m_minute->setObjectName(QStringLiteral("chart_Minute"));
    m_daily = new KLineChart(m_tabs);
    m_daily->setObjectName(QStringLiteral("chart_DayK"));
    m_tabs->insertTab(MinuteView, m_minute, QStringLiteral("分时"));
    m_tabs->insertTab(DailyView, m_daily, QStringLiteral("日K"));
    layout->addWidget(m_tabs);
    m_adjustment = new QComboBox(m_tabs);
    m_adjustment->setObjectName(QStringLiteral("cmb_Adjustment"));
    m_adjustment->setAccessibleName(QStringLiteral("复权"));
    m_adjustment->addItems(
        {QStringLiteral("不复权"), QStringLiteral("前复权"), QStringLiteral("后复权")});
    m_adjustment->setFocusPolicy(Qt::ClickFocus);
    m_tabs->setCornerWidget(m_adjustment, Qt::TopRightCorner);
    m_dailySeries.setAdjustment(storedAdjustment(m_context.configPath));
    m_adjustment->setCurrentIndex(int(m_dailySeries.adjustment()));
    connect(m_adjustment, &QComboBox::currentIndexChanged, this, &ChartWindow::setAdjustment);

    const Board board = boardOf(m_code);
    const int decimals = board == Board::Fund ? 3 : 2;
    m_daily->setDecimals(decimals);
    m_minute->setDecimals(decimals);
    // an index's turnover over its volume is no price in points
    m_minute->setShowsAverage(board != Board::Index);
    m_daily->setMessage(Loading);
    m_minute->setMessage(Loading);

    m_tabs->setCurrentIndex(DailyView);
    connect(m_tabs, &QTabWidget::currentChanged, this, &ChartWindow::showCurrentView);
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, &ChartWindow::switchView);
    // PgUp and PgDn flip through the securities, as in other trading programs
    auto *previous = new QShortcut(QKeySequence(Qt::Key_PageUp), this);
    connect(previous, &QShortcut::activated, this, [this] { emit flipRequested(-1); });
    auto *next = new QShortcut(QKeySequence(Qt::Key_PageDown), this);
    connect(next, &QShortcut::activated, this, [this] { emit flipRequested(1); });
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    showCurrentView();

    m_loader = new ChartLoader(m_context.quoteSettings, m_code, this);
    connect(m_loader, &ChartLoader::loaded, this, &ChartWindow::loaded);
    m_loader->start();
}

ChartWindow::~ChartWindow() = default;

void ChartWindow::setAdjustment(int index)
{
    const PriceAdjustment adjustment = PriceAdjustment(std::clamp(index, 0, 2));
    if (!m_context.configPath.isEmpty())
        QSettings(m_context.configPath, QSettings::IniFormat)
            .setValue(AdjustmentKey, int(adjustment));
    m_dailySeries.setAdjustment(adjustment);
    if (m_dailyShown)
        m_daily->seriesChanged();
}

void ChartWindow::switchView()
{
    m_tabs->setCurrentIndex(m_tabs->currentIndex() == DailyView ? MinuteView : DailyView);
}

void ChartWindow::showCurrentView()
{
    m_tabs->currentWidget()->setFocus(Qt::OtherFocusReason);
}

void ChartWindow::loaded()
{
    const ChartData &data = m_loader->data();
    const QDate today = m_context.clock ? m_context.clock->today() : QDate();
    if (data.quoteRead && m_name.isEmpty()) {
        m_name = data.quote.name();
        setWindowTitle(titleFor(m_code, m_name));
    }

    switch (data.daily.status) {
    case HistoryStatus::Read:
        m_dailySeries.setHistory(data.daily.history.rows);
        if (data.quoteRead)
            m_dailySeries.applyQuote(data.quote, today);
        m_daily->setSeries(&m_dailySeries);
        m_daily->setMessage(QString());
        m_dailyShown = true;
        break;
    case HistoryStatus::NotOffered: m_daily->setMessage(DailyNotOffered); break;
    case HistoryStatus::Failed:
        m_daily->setMessage(
            failureText(DailyReadFailed, data.daily.cause).replace(QChar(13), QChar('\n')));
        break;
    }

    // without the service's minutes, the chart draws what the quotes bring from now on
    if (data.minutes.status == HistoryStatus::Read) {
        m_minuteSeries.setHistory(data.minutes.history);
        m_minutesShown = true;
    }
    if (data.quoteRead) {
        m_minuteSeries.applyQuote(data.quote, today);
        m_minutesShown = true;
    }
    if (m_minutesShown) {
        m_minute->setSeries(&m_minuteSeries);
        m_minute->setMessage(QString());
    } else {
        m_minute->setMessage(
            failureText(msg::ReadQuoteFailed, data.quoteProblem).replace(QChar(13), QChar('\n')));
    }
    m_loaded = true;
    if (m_earlyQuote) {
        applyQuote(*m_earlyQuote);
        m_earlyQuote.reset();
    }
}

void ChartWindow::onQuote(const QString &prefixedCode, const StockQuote &quote)
{
    if (prefixedCode.compare(m_code, Qt::CaseInsensitive) != 0)
        return;
    if (!m_loaded) {
        m_earlyQuote = quote;
        return;
    }
    applyQuote(quote);
}

void ChartWindow::applyQuote(const StockQuote &quote)
{
    const QDate today = m_context.clock ? m_context.clock->today() : QDate();
    if (m_dailyShown && m_dailySeries.applyQuote(quote, today))
        m_daily->seriesChanged();
    if (m_minuteSeries.applyQuote(quote, today)) {
        if (!m_minutesShown) {
            m_minutesShown = true;
            m_minute->setSeries(&m_minuteSeries);
            m_minute->setMessage(QString());
        } else {
            m_minute->seriesChanged();
        }
    }
}

} // namespace yanlan
