#include "MinuteChart.h"

#include "ChartPalette.h"
#include "common/NumberFormat.h"
#include "market/MinuteSeries.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace yanlan {

using namespace chartpalette;

namespace {

constexpr int PriceBands = 8; // half above the previous close, half below

QString percentText(double price, double prevClose)
{
    if (prevClose <= 0)
        return QStringLiteral("--");
    return formatFixed2((price - prevClose) * 100 / prevClose) + QLatin1Char('%');
}

} // namespace

MinuteChart::MinuteChart(QWidget *parent) : ChartView(parent)
{
    setAccessibleDescription(QStringLiteral("分时"));
    layout();
}

int MinuteChart::rowCount() const
{
    return m_series ? static_cast<int>(m_series->rows().size()) : 0;
}

void MinuteChart::setSeries(const MinuteSeries *series)
{
    m_series = series;
    m_cursor = rowCount() - 1;
    m_crosshairShown = false;
    m_knownRows = rowCount();
    seriesChanged();
}

void MinuteChart::seriesChanged()
{
    // a crosshair on the last minute (or none) stays on the last; one on an earlier minute stays
    const int rows = rowCount();
    if (!m_crosshairShown || m_cursor >= m_knownRows - 1 || m_cursor < 0)
        m_cursor = rows - 1;
    m_cursor = std::min(m_cursor, rows - 1);
    m_knownRows = rows;
    fitScale();
    updateReadout();
    invalidate();
}

void MinuteChart::setDecimals(int decimals)
{
    m_decimals = decimals;
    updateReadout();
    invalidate();
}

void MinuteChart::setShowsAverage(bool shows)
{
    m_showsAverage = shows;
    fitScale();
    updateReadout();
    invalidate();
}

void MinuteChart::layout()
{
    const QFontMetrics metrics(font());
    m_rowHeight = metrics.height() + 6;
    m_axisWidth = metrics.horizontalAdvance(QStringLiteral("99999.999")) + 10;
    const int w = width();
    const int h = height();
    m_readoutRow = QRect(0, 0, w, m_rowHeight);
    const int top = m_rowHeight + 4;
    const int available = std::max(40, h - top - m_rowHeight - 6);
    const int volumeHeight = available / 4;
    const int plotWidth = std::max(10, w - 2 * m_axisWidth);
    m_priceArea = QRect(m_axisWidth, top, plotWidth, available - volumeHeight);
    m_timeRow = QRect(m_axisWidth, m_priceArea.bottom() + 1, plotWidth, m_rowHeight);
    m_volumeArea = QRect(m_axisWidth, m_timeRow.bottom() + 1, plotWidth, volumeHeight);
}

void MinuteChart::resizeEvent(QResizeEvent *event)
{
    layout();
    ChartView::resizeEvent(event);
}

void MinuteChart::fitScale()
{
    m_deviation = 1;
    m_maxVolume = 1;
    if (!m_series || m_series->prevClose() <= 0)
        return;
    const double prevClose = m_series->prevClose();
    double deviation = 0;
    double maxVolume = 0;
    for (int i = 0; i < rowCount(); ++i) {
        const MinuteBar &row = m_series->rows().at(i);
        deviation = std::max(deviation, std::abs(row.price - prevClose));
        if (m_showsAverage)
            deviation = std::max(deviation, std::abs(m_series->averagePrices().at(i) - prevClose));
        maxVolume = std::max(maxVolume, row.volume);
    }
    // at least ±1 %, so that a quiet day does not look wild
    m_deviation = std::max(deviation * 1.05, prevClose * 0.01);
    m_maxVolume = maxVolume > 0 ? maxVolume : 1;
}

double MinuteChart::xOfSlot(int slot) const
{
    return m_priceArea.left() + double(slot) * m_priceArea.width() / m_series->slotCount();
}

int MinuteChart::xOfRow(int row) const
{
    const int slot = m_series->slotOf(m_series->rows().at(row).time);
    return static_cast<int>(xOfSlot(slot) + 0.5 * m_priceArea.width() / m_series->slotCount());
}

int MinuteChart::yOfPrice(double price) const
{
    const double share = (price - (m_series->prevClose() - m_deviation)) / (2 * m_deviation);
    return m_priceArea.bottom() - static_cast<int>(std::lround(share * (m_priceArea.height() - 1)));
}

double MinuteChart::priceAtY(int y) const
{
    const double share = double(m_priceArea.bottom() - y) / std::max(1, m_priceArea.height() - 1);
    return m_series->prevClose() - m_deviation + share * 2 * m_deviation;
}

int MinuteChart::yOfVolume(double volume) const
{
    return m_volumeArea.bottom() -
           static_cast<int>(std::lround(volume / m_maxVolume * (m_volumeArea.height() - 2)));
}

int MinuteChart::rowAtX(int x) const
{
    // the last minute at or before the slot under x; the first when x is before them all
    const double share = double(x - m_priceArea.left()) / std::max(1, m_priceArea.width());
    const int slot = static_cast<int>(std::floor(share * m_series->slotCount()));
    const QVector<MinuteBar> &rows = m_series->rows();
    int found = 0;
    for (int i = 0; i < rows.size(); ++i) {
        if (m_series->slotOf(rows.at(i).time) > slot)
            break;
        found = i;
    }
    return found;
}

void MinuteChart::drawAxes(QPainter &painter) const
{
    const QFontMetrics metrics(font());
    painter.setPen(Frame);
    painter.drawRect(m_priceArea.adjusted(0, 0, -1, -1));
    painter.drawRect(m_volumeArea.adjusted(0, 0, -1, -1));
    if (!m_series || m_series->prevClose() <= 0)
        return;
    drawPriceAxis(painter, metrics);
    drawTimeAxis(painter, metrics);
    // the volume axis in lots
    painter.setPen(AxisText);
    painter.drawText(QRect(0, m_volumeArea.top(), m_axisWidth - 4, metrics.height()),
                     Qt::AlignRight | Qt::AlignTop, formatWhole(std::trunc(m_maxVolume / 100)));
    painter.drawText(
        QRect(0, m_volumeArea.bottom() - metrics.height(), m_axisWidth - 4, metrics.height()),
        Qt::AlignRight | Qt::AlignBottom, QStringLiteral("手"));
}

// Prices on the left, their change from the previous close on the right, the close itself
// on the dashed middle line.
void MinuteChart::drawPriceAxis(QPainter &painter, const QFontMetrics &metrics) const
{
    const double prevClose = m_series->prevClose();
    for (int band = 0; band <= PriceBands; ++band) {
        const int y = m_priceArea.top() + band * (m_priceArea.height() - 1) / PriceBands;
        const double price = band == PriceBands / 2 ? prevClose : priceAtY(y);
        if (band == PriceBands / 2) {
            painter.setPen(QPen(Baseline, 1, Qt::DashLine));
            painter.drawLine(m_priceArea.left() + 1, y, m_priceArea.right() - 1, y);
        } else if (band > 0 && band < PriceBands) {
            painter.setPen(QPen(Grid, 1, Qt::DashLine));
            painter.drawLine(m_priceArea.left() + 1, y, m_priceArea.right() - 1, y);
        }
        painter.setPen(
            trendColour(band < PriceBands / 2 ? 1 : (band > PriceBands / 2 ? -1 : 0), 0));
        const int labelTop = std::clamp(y - metrics.height() / 2, m_priceArea.top(),
                                        m_priceArea.bottom() + 1 - metrics.height());
        const QRect left(0, labelTop, m_axisWidth - 4, metrics.height());
        painter.drawText(left, Qt::AlignRight | Qt::AlignVCenter, formatFixed(price, m_decimals));
        const QRect right(m_priceArea.right() + 4, labelTop, m_axisWidth - 4, metrics.height());
        painter.drawText(right, Qt::AlignLeft | Qt::AlignVCenter,
                         band == PriceBands / 2 ? QStringLiteral("0.00%")
                                                : percentText(price, prevClose));
    }
}

// The session's halves, or the day in four-hour steps.
void MinuteChart::drawTimeAxis(QPainter &painter, const QFontMetrics &metrics) const
{
    struct Mark
    {
        int slot;
        QString text;
    };
    QVector<Mark> marks;
    if (m_series->aroundTheClock()) {
        for (int hour = 0; hour <= 24; hour += 4)
            marks << Mark{hour * 60, QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'))};
    } else {
        marks << Mark{0, QStringLiteral("09:30")} << Mark{60, QStringLiteral("10:30")}
              << Mark{120, QStringLiteral("11:30|13:00")} << Mark{180, QStringLiteral("14:00")}
              << Mark{240, QStringLiteral("15:00")};
    }
    for (const Mark &mark : std::as_const(marks)) {
        const int x = static_cast<int>(xOfSlot(mark.slot));
        if (mark.slot > 0 && mark.slot < m_series->slotCount()) {
            painter.setPen(QPen(mark.slot == 120 && !m_series->aroundTheClock() ? Frame : Grid, 1,
                                Qt::DashLine));
            painter.drawLine(x, m_priceArea.top() + 1, x, m_priceArea.bottom() - 1);
            painter.drawLine(x, m_volumeArea.top() + 1, x, m_volumeArea.bottom() - 1);
        }
        const int textWidth = metrics.horizontalAdvance(mark.text);
        const int left =
            std::clamp(x - textWidth / 2, m_timeRow.left(), m_timeRow.right() - textWidth);
        painter.setPen(AxisText);
        painter.drawText(QRect(left, m_timeRow.top(), textWidth, m_timeRow.height()),
                         Qt::AlignCenter, mark.text);
    }
}

void MinuteChart::drawBase(QPainter &painter)
{
    painter.fillRect(rect(), Background);
    drawAxes(painter);
    if (rowCount() == 0 || m_series->prevClose() <= 0)
        return;
    const QVector<MinuteBar> &rows = m_series->rows();

    // volume: red when the minute ended above the one before, green below
    const double slot = double(m_volumeArea.width()) / m_series->slotCount();
    const int barWidth = std::max(1, static_cast<int>(slot * 0.6));
    QVector<QRect> rises, falls, levels;
    double before = m_series->prevClose();
    for (int i = 0; i < rows.size(); ++i) {
        const int x = xOfRow(i);
        const int y = yOfVolume(rows.at(i).volume);
        const QRect bar(x - barWidth / 2, y, barWidth, m_volumeArea.bottom() - y + 1);
        (rows.at(i).price > before ? rises : (rows.at(i).price < before ? falls : levels))
            .append(bar);
        before = rows.at(i).price;
    }
    painter.save();
    painter.setClipRect(m_volumeArea);
    for (const auto &[bars, colour] :
         {std::pair{&rises, Rise}, std::pair{&falls, Fall}, std::pair{&levels, Level}})
        for (const QRect &bar : *bars)
            painter.fillRect(bar, colour);
    painter.restore();

    painter.save();
    painter.setClipRect(m_priceArea);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPolygonF prices, averages;
    prices.reserve(rows.size());
    averages.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const double x = xOfRow(i);
        prices << QPointF(x, yOfPrice(rows.at(i).price));
        averages << QPointF(x, yOfPrice(m_series->averagePrices().at(i)));
    }
    if (m_showsAverage) {
        painter.setPen(QPen(AveragePrice, 1.2));
        painter.drawPolyline(averages);
    }
    painter.setPen(QPen(Price, 1.2));
    if (prices.size() == 1)
        painter.drawEllipse(prices.first(), 1.5, 1.5);
    else
        painter.drawPolyline(prices);
    painter.restore();
}

QRegion MinuteChart::overlayRegion() const
{
    QRegion region(m_readoutRow);
    if (!m_crosshairShown || m_cursor < 0 || rowCount() == 0)
        return region;
    const QFontMetrics metrics(font());
    const int x = xOfRow(m_cursor);
    const int y = m_mouseY >= 0 ? m_mouseY : yOfPrice(m_series->rows().at(m_cursor).price);
    const int labelWidth = metrics.horizontalAdvance(QStringLiteral("00:00")) + 10;
    region += QRect(x - 1, m_priceArea.top(), 3, m_volumeArea.bottom() - m_priceArea.top() + 1);
    region += QRect(0, y - metrics.height() / 2 - 2, width(), metrics.height() + 4);
    const int timeLeft =
        std::clamp(x - labelWidth / 2, m_timeRow.left(), m_timeRow.right() + 1 - labelWidth);
    region += QRect(timeLeft - 1, m_timeRow.top(), labelWidth + 2, m_timeRow.height());
    return region;
}

void MinuteChart::drawOverlay(QPainter &painter)
{
    painter.fillRect(m_readoutRow, Strip);
    drawReadout(painter, m_readoutRow);
    if (!m_crosshairShown || m_cursor < 0 || rowCount() == 0)
        return;
    const QFontMetrics metrics(font());
    const int x = xOfRow(m_cursor);
    const int y = m_mouseY >= 0 ? m_mouseY : yOfPrice(m_series->rows().at(m_cursor).price);
    painter.setPen(QPen(Crosshair, 1, Qt::DotLine));
    painter.drawLine(x, m_priceArea.top(), x, m_priceArea.bottom());
    painter.drawLine(x, m_volumeArea.top(), x, m_volumeArea.bottom());
    const bool inPrices = y >= m_priceArea.top() && y <= m_priceArea.bottom();
    if (inPrices) {
        painter.drawLine(m_priceArea.left(), y, m_priceArea.right(), y);
        painter.setPen(Qt::white);
        const double price = priceAtY(y);
        const QRect left(0, y - metrics.height() / 2 - 1, m_axisWidth - 1, metrics.height() + 2);
        painter.fillRect(left, Crosshair);
        painter.drawText(left.adjusted(0, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter,
                         formatFixed(price, m_decimals));
        const QRect right(m_priceArea.right() + 1, left.top(), m_axisWidth - 1, left.height());
        painter.fillRect(right, Crosshair);
        painter.drawText(right.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         percentText(price, m_series->prevClose()));
    } else if (y >= m_volumeArea.top() && y <= m_volumeArea.bottom()) {
        painter.drawLine(m_volumeArea.left(), y, m_volumeArea.right(), y);
    }
    painter.setPen(Qt::white);
    const int labelWidth = metrics.horizontalAdvance(QStringLiteral("00:00")) + 10;
    const int timeLeft =
        std::clamp(x - labelWidth / 2, m_timeRow.left(), m_timeRow.right() + 1 - labelWidth);
    const QRect timeBox(timeLeft, m_timeRow.top(), labelWidth, m_timeRow.height());
    painter.fillRect(timeBox, Crosshair);
    painter.drawText(timeBox, Qt::AlignCenter,
                     m_series->rows().at(m_cursor).time.toString(QStringLiteral("HH:mm")));
}

void MinuteChart::updateReadout()
{
    if (rowCount() == 0 || m_cursor < 0) {
        setReadout({});
        return;
    }
    const MinuteBar &row = m_series->rows().at(m_cursor);
    const double prevClose = m_series->prevClose();
    const double average = m_series->averagePrices().at(m_cursor);
    setReadout({
        ReadoutItem{QStringLiteral("时间"), row.time.toString(QStringLiteral("HH:mm")), Level},
        ReadoutItem{QStringLiteral("价格"), formatFixed(row.price, m_decimals),
                    trendColour(row.price, prevClose)},
        ReadoutItem{QStringLiteral("均价"),
                    m_showsAverage ? formatFixed(average, m_decimals) : QStringLiteral("--"),
                    m_showsAverage ? trendColour(average, prevClose) : Level},
        ReadoutItem{QStringLiteral("涨跌幅"), percentText(row.price, prevClose),
                    trendColour(row.price, prevClose)},
        ReadoutItem{QStringLiteral("成交量"),
                    formatWhole(std::trunc(row.volume / 100)) + QStringLiteral("手"), Level},
    });
}

void MinuteChart::moveCursorTo(int index)
{
    if (rowCount() == 0)
        return;
    m_cursor = std::clamp(index, 0, rowCount() - 1);
    m_crosshairShown = true;
    m_mouseY = -1;
    updateReadout();
    overlayMoved();
}

void MinuteChart::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left: moveCursorTo(m_cursor - 1); break;
    case Qt::Key_Right: moveCursorTo(m_cursor + 1); break;
    case Qt::Key_Home: moveCursorTo(0); break;
    case Qt::Key_End: moveCursorTo(rowCount() - 1); break;
    default: ChartView::keyPressEvent(event); return;
    }
    event->accept();
}

void MinuteChart::mouseMoveEvent(QMouseEvent *event)
{
    if (rowCount() == 0)
        return;
    const QPoint at = event->position().toPoint();
    m_cursor = rowAtX(at.x());
    m_mouseY = m_priceArea.contains(at) || m_volumeArea.contains(at) ? at.y() : -1;
    m_crosshairShown = true;
    updateReadout();
    overlayMoved();
}

void MinuteChart::leaveEvent(QEvent *event)
{
    ChartView::leaveEvent(event);
    if (!m_crosshairShown)
        return;
    m_crosshairShown = false;
    overlayMoved();
}

} // namespace yanlan
