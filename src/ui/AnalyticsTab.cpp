#include "AnalyticsTab.h"

#include "AppContext.h"
#include "PageWidgets.h"
#include "ReportGridView.h"
#include "analytics/MonthlyResults.h"
#include "common/NumberFormat.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace yanlan {

using namespace pagewidgets;

namespace {

const QColor AccountColour(0xd0, 0x00, 0x00);
const QColor BenchmarkColour(0x80, 0x80, 0x80);
const QString CurveLegend = QStringLiteral("红线：账户收益率(%)  灰线：沪深300收益率(%)");

// The figure fields in the order they are laid out: caption (the accessible name), label,
// object name suffix, unit after the field.
struct FigureField
{
    const char *caption;
    const char *label;
    const char *suffix;
    const char *unit;
};
// Laid out four to a row; the drawdown's dates come last, where the row has room for them.
enum Figure {
    Cumulative,
    Annualised,
    Benchmark,
    Excess,
    DayProfit,
    DayProfitRate,
    WinRate,
    ProfitLossRatio,
    Buys,
    Sells,
    Drawdown,
    DrawdownDays,
    FigureCount
};
const FigureField Fields[FigureCount] = {
    {"累计收益率", "累计收益率：", "LJSYL", "%"},
    {"年化收益率", "年化收益率：", "NHSYL", "%"},
    {"基准收益率", "基准收益率：", "JZSYL", "%"},
    {"超额收益", "超额收益：", "CESY", "%"},
    {"当日盈亏", "当日盈亏：", "DRYK", "元"},
    {"当日盈亏率", "当日盈亏率：", "DRYKL", "%"},
    {"胜率", "胜率：", "SL", "%"},
    {"盈亏比", "盈亏比：", "YKB", ""},
    {"买入次数", "买入次数：", "MRCS", ""},
    {"卖出次数", "卖出次数：", "MCCS", ""},
    {"最大回撤", "最大回撤：", "ZDHC", "%"},
    {"回撤区间", "回撤区间：", "HCQJ", ""},
};

qint64 msecsOf(const QDate &day)
{
    return QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch();
}

QString percentText(const std::optional<double> &value)
{
    return value ? formatFixed2(*value) + QLatin1Char('%') : QStringLiteral("-");
}

} // namespace

AnalyticsTab::AnalyticsTab(AccountCode account, AppContext &context, QWidget *parent)
    : ReportTab(account, context, ExportKind::MonthlyResults, parent)
{
    QVBoxLayout *layout = tabLayout();

    auto *figures = new QGridLayout;
    figures->setHorizontalSpacing(3);
    figures->setVerticalSpacing(2);
    for (int i = 0; i < FigureCount; ++i)
        m_figures.append(addFigure(QString::fromUtf8(Fields[i].caption),
                                   QString::fromUtf8(Fields[i].label),
                                   QString::fromUtf8(Fields[i].suffix), i / 4, i % 4, figures));
    m_figures[DrawdownDays]->setAlignment(Qt::AlignLeft);
    figures->setColumnStretch(12, 1);
    layout->addLayout(figures);

    auto *lower = new QHBoxLayout;
    lower->setSpacing(4);
    auto *curve = new QVBoxLayout;
    curve->setSpacing(0);
    m_hover = new QLabel(CurveLegend, this);
    m_hover->setObjectName(name(QStringLiteral("lbl_%1SYTip")));
    m_hover->setAccessibleName(QStringLiteral("收益曲线说明"));
    curve->addWidget(m_hover);
    buildChart();
    m_chartView = new QChartView(m_chart, this);
    m_chartView->setObjectName(name(QStringLiteral("cht_%1SY")));
    m_chartView->setAccessibleName(QStringLiteral("收益曲线"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setMinimumSize(200, 120); // the chart gives way to the grid beside it
    m_chartView->setMouseTracking(true);
    m_chartView->viewport()->setMouseTracking(true);
    m_chartView->viewport()->installEventFilter(this);
    curve->addWidget(m_chartView, 1);
    lower->addLayout(curve, 1);

    lower->addLayout(buildMonths());
    layout->addLayout(lower, 1);
}

// The account's curve against 沪深300, in percent over the days.
void AnalyticsTab::buildChart()
{
    m_chart = new QChart;
    m_chart->legend()->hide();
    m_chart->setMargins(QMargins(2, 2, 2, 2));
    m_chart->setBackgroundRoundness(0);
    m_benchmarkLine = new QLineSeries(m_chart);
    m_benchmarkLine->setName(QStringLiteral("沪深300"));
    m_benchmarkLine->setPen(QPen(BenchmarkColour, 1.5));
    m_accountLine = new QLineSeries(m_chart);
    m_accountLine->setName(QStringLiteral("账户"));
    m_accountLine->setPen(QPen(AccountColour, 2));
    m_chart->addSeries(m_benchmarkLine); // drawn first, so the account's line stays on top
    m_chart->addSeries(m_accountLine);
    m_dayAxis = new QDateTimeAxis(m_chart);
    m_dayAxis->setFormat(QStringLiteral("MM-dd"));
    m_dayAxis->setTickCount(5);
    m_returnAxis = new QValueAxis(m_chart);
    // whole percents: the chart is short, and its labels are cut when they are long
    m_returnAxis->setLabelFormat(QStringLiteral("%.0f"));
    QFont axisFont = m_returnAxis->labelsFont();
    axisFont.setPixelSize(10);
    m_returnAxis->setLabelsFont(axisFont);
    m_dayAxis->setLabelsFont(axisFont);
    m_returnAxis->setLabelsColor(Qt::black);
    m_dayAxis->setLabelsColor(Qt::black);
    m_chart->addAxis(m_dayAxis, Qt::AlignBottom);
    m_chart->addAxis(m_returnAxis, Qt::AlignLeft);
    for (QLineSeries *line : {m_accountLine, m_benchmarkLine}) {
        line->attachAxis(m_dayAxis);
        line->attachAxis(m_returnAxis);
    }
}

// 月度已实现收益: the grid, its footer and its export button.
QVBoxLayout *AnalyticsTab::buildMonths()
{
    auto *months = new QVBoxLayout;
    months->setSpacing(2);
    auto *monthsHeader = new QHBoxLayout;
    monthsHeader->addWidget(new QLabel(QStringLiteral("月度已实现收益"), this));
    monthsHeader->addStretch();
    auto *exportButton = button(name(QStringLiteral("btn_%1SY_DC")), QStringLiteral("导 出"), this);
    monthsHeader->addWidget(exportButton);
    months->addLayout(monthsHeader);
    m_view = new QTableView(this);
    m_view->setObjectName(name(QStringLiteral("gd_%1Month")));
    m_view->setAccessibleName(QStringLiteral("月度收益"));
    m_model = new MonthlyModel(this);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setFixedWidth(400);
    // a month, three-digit counts, amounts up to a hundred million, a loss of ten million
    const QString amount = QStringLiteral("99999999.99");
    m_footer = showReportGrid(m_view, m_model, {MonthlyModel::Realised},
                              {{QStringLiteral("2026-12")},
                               {QStringLiteral("999")},
                               {QStringLiteral("999")},
                               {amount},
                               {amount},
                               {QStringLiteral("-9999999.99")}},
                              months);
    m_footer->setFixedWidth(400);
    connect(exportButton, &QPushButton::clicked, this, &AnalyticsTab::exportGrid);
    return months;
}

QLineEdit *AnalyticsTab::addFigure(const QString &caption, const QString &label,
                                   const QString &suffix, int row, int column, QGridLayout *grid)
{
    QLineEdit *field = readOnlyField(name(QStringLiteral("edt_%1_")) + suffix, caption, this);
    field->setAlignment(Qt::AlignRight);
    grid->addWidget(pagewidgets::caption(label, this), row, column * 3);
    const QString unit = QString::fromUtf8(Fields[row * 4 + column].unit);
    if (suffix == QLatin1String("HCQJ")) {
        // two dates: the last field of its row, running on into the row's free space
        field->setFixedWidth(164);
        grid->addWidget(field, row, column * 3 + 1, 1, 3);
        return field;
    }
    field->setFixedWidth(66);
    grid->addWidget(field, row, column * 3 + 1);
    grid->addWidget(new QLabel(unit, this), row, column * 3 + 2);
    return field;
}

void AnalyticsTab::load()
{
    m_review = loadAccountReview(m_account, *m_context.ledger, *m_context.clock,
                                 *m_context.prompter, m_context.rules.reckonsCosts(m_account));
    showFigures();
    showCurve();
    m_model->setRows(m_review.months);
    m_footer->refresh();
}

void AnalyticsTab::showFigures()
{
    const ReviewFigures &f = m_review.figures;
    const bool read = m_review.read;
    auto set = [&](int figure, const QString &text) {
        m_figures[figure]->setText(read ? text : QString());
    };
    set(Cumulative, figureText(f.cumulativeReturn));
    set(Annualised, figureText(f.annualisedReturn));
    set(Benchmark, figureText(f.benchmarkReturn));
    set(Excess, figureText(f.excessReturn));
    set(Drawdown, figureText(f.maxDrawdown));
    set(DrawdownDays, f.drawdownPeak.isValid()
                          ? f.drawdownPeak.toString(Qt::ISODate) + QStringLiteral(" → ") +
                                f.drawdownTrough.toString(Qt::ISODate)
                          : QString());
    set(DayProfit, figureText(f.dayProfit));
    set(DayProfitRate, figureText(f.dayProfitRate));
    set(WinRate, figureText(f.winRate));
    set(ProfitLossRatio, figureText(f.profitLossRatio));
    set(Buys, QString::number(f.buyCount));
    set(Sells, QString::number(f.sellCount));
    for (int figure : {Cumulative, Annualised, Benchmark, Excess, DayProfit, DayProfitRate})
        showProfitColour(m_figures[figure]);
}

void AnalyticsTab::showCurve()
{
    QList<QPointF> account;
    QList<QPointF> benchmark;
    double low = 0;
    double high = 0;
    for (const ReturnPoint &point : std::as_const(m_review.curve)) {
        const double x = static_cast<double>(msecsOf(point.day));
        for (const auto &[value, line] :
             {std::pair{point.account, &account}, std::pair{point.benchmark, &benchmark}}) {
            if (!value)
                continue;
            line->append(QPointF(x, *value));
            low = std::min(low, *value);
            high = std::max(high, *value);
        }
    }
    m_accountLine->replace(account);
    m_benchmarkLine->replace(benchmark);

    QDate first = m_context.clock->today();
    QDate last = first;
    if (!m_review.curve.isEmpty()) {
        first = m_review.curve.constFirst().day;
        last = m_review.curve.constLast().day;
    }
    if (first == last) { // one day still spans an axis
        first = first.addDays(-1);
        last = last.addDays(1);
    }
    m_dayAxis->setRange(QDateTime(first, QTime(0, 0)), QDateTime(last, QTime(0, 0)));
    // no more labels than days, so that a short series does not show a day twice
    m_dayAxis->setTickCount(static_cast<int>(std::min<qint64>(5, first.daysTo(last) + 1)));
    m_dayAxis->setFormat(first.year() == last.year() ? QStringLiteral("MM-dd")
                                                     : QStringLiteral("yyyy-MM-dd"));
    // a round step that needs at most four intervals: the chart is too short for more labels
    const double rough = std::max(1.0, (high - low) / 4);
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    double step = magnitude * 10;
    for (double factor : {1.0, 2.0, 5.0}) {
        if (magnitude * factor >= rough) {
            step = magnitude * factor;
            break;
        }
    }
    const double bottom = std::floor(low / step) * step;
    const double top = std::max(bottom + step, std::ceil(high / step) * step);
    m_returnAxis->setRange(bottom, top);
    m_returnAxis->setTickCount(static_cast<int>(std::lround((top - bottom) / step)) + 1);
    m_hover->setText(CurveLegend);
}

bool AnalyticsTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_chartView->viewport()) {
        if (event->type() == QEvent::MouseMove)
            showDayAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        else if (event->type() == QEvent::Leave)
            m_hover->setText(CurveLegend);
    }
    return QWidget::eventFilter(watched, event);
}

void AnalyticsTab::showDayAt(const QPoint &viewPosition)
{
    if (m_review.curve.isEmpty())
        return;
    const QPointF inChart = m_chart->mapFromScene(m_chartView->mapToScene(viewPosition));
    if (!m_chart->plotArea().contains(inChart)) {
        m_hover->setText(CurveLegend);
        return;
    }
    const double x = m_chart->mapToValue(inChart, m_accountLine).x();
    const auto nearest =
        std::min_element(m_review.curve.cbegin(), m_review.curve.cend(),
                         [x](const ReturnPoint &a, const ReturnPoint &b) {
                             return std::abs(static_cast<double>(msecsOf(a.day)) - x) <
                                    std::abs(static_cast<double>(msecsOf(b.day)) - x);
                         });
    m_hover->setText(QStringLiteral("%1  账户 %2  沪深300 %3")
                         .arg(nearest->day.toString(Qt::ISODate), percentText(nearest->account),
                              percentText(nearest->benchmark)));
}

QString AnalyticsTab::hoverText() const
{
    return m_hover->text();
}

ReportTab::GridData AnalyticsTab::gridData() const
{
    return {m_review.read, m_model->dataRowCount(), m_model};
}

} // namespace yanlan
