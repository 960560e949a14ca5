#include "KLineChart.h"

#include "ChartPalette.h"
#include "common/NumberFormat.h"
#include "market/KLineSeries.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace yanlan {

using namespace chartpalette;

namespace {

constexpr double ZoomFactor = 1.5;
constexpr int RightMargin = 8;
const QString ExDateMark = QStringLiteral("除");

// Lots as a chart's axis shows them: 12345, 1.23万, 4.56亿.
QString lotsText(double lots)
{
    if (lots >= 1e8)
        return formatFixed2(lots / 1e8) + QStringLiteral("亿");
    if (lots >= 1e4)
        return formatFixed2(lots / 1e4) + QStringLiteral("万");
    return formatWhole(lots);
}

} // namespace

KLineChart::KLineChart(QWidget *parent) : ChartView(parent)
{
    setAccessibleDescription(QStringLiteral("日K"));
    layout();
}

void KLineChart::setDecimals(int decimals)
{
    m_decimals = decimals;
    updateReadout();
    invalidate();
}

int KLineChart::size() const
{
    return m_series ? static_cast<int>(m_series->size()) : 0;
}

void KLineChart::setSeries(const KLineSeries *series)
{
    m_series = series;
    m_count = std::min(DefaultVisibleBars, std::max(size(), 1));
    m_first = std::max(0, size() - m_count);
    m_cursor = size() - 1;
    m_crosshairShown = false;
    m_knownBars = size();
    viewChanged();
}

void KLineChart::seriesChanged()
{
    const int bars = size();
    // a view that ended at the last bar shows the bars that came too; a crosshair on the last
    // bar (or none) stays on the last, one the user put on an earlier bar stays there
    const bool showedLast = m_first + m_count >= m_knownBars;
    const bool cursorOnLast = !m_crosshairShown || m_cursor >= m_knownBars - 1 || m_cursor < 0;
    m_knownBars = bars;
    if (m_count < std::min(DefaultVisibleBars, bars) && m_count < MinVisibleBars)
        m_count = std::min(DefaultVisibleBars, bars);
    if (showedLast)
        m_first = std::max(0, bars - m_count);
    if (cursorOnLast)
        m_cursor = bars - 1;
    viewChanged();
}

void KLineChart::clampView()
{
    const int bars = size();
    m_count = std::clamp(m_count, std::min(MinVisibleBars, std::max(bars, 1)), std::max(bars, 1));
    m_first = std::clamp(m_first, 0, std::max(0, bars - m_count));
    m_cursor = bars == 0 ? -1 : std::clamp(m_cursor, 0, bars - 1);
}

void KLineChart::keepCursorVisible()
{
    if (m_cursor < m_first)
        m_first = m_cursor;
    else if (m_cursor >= m_first + m_count)
        m_first = m_cursor - m_count + 1;
}

void KLineChart::viewChanged()
{
    clampView();
    fitScale();
    updateReadout();
    invalidate();
}

void KLineChart::moveCursorTo(int index)
{
    if (size() == 0)
        return;
    const int first = m_first;
    m_cursor = std::clamp(index, 0, size() - 1);
    m_crosshairShown = true;
    m_mouseY = -1;
    keepCursorVisible();
    if (m_first != first) {
        viewChanged();
        return;
    }
    updateReadout();
    overlayMoved();
}

void KLineChart::moveCursorBy(int bars)
{
    moveCursorTo(m_cursor + bars);
}

void KLineChart::zoom(int steps)
{
    if (size() == 0 || steps == 0)
        return;
    const int oldCount = m_count;
    const double factor = std::pow(ZoomFactor, -steps);
    int count = static_cast<int>(std::lround(m_count * factor));
    if (count == m_count)
        count += steps > 0 ? -1 : 1;
    m_count = count;
    const int anchor = m_cursor >= 0 ? m_cursor : m_first + oldCount - 1;
    // the anchor bar stays at the same share of the width
    const double share = oldCount > 1 ? double(anchor - m_first) / oldCount : 1.0;
    clampView();
    m_first = anchor - static_cast<int>(std::lround(share * m_count));
    clampView();
    keepCursorVisible();
    viewChanged();
}

void KLineChart::pan(int bars)
{
    const int first = m_first;
    m_first += bars;
    clampView();
    if (m_first == first)
        return;
    // the crosshair stays on the screen, on the bar now under it
    if (m_cursor >= 0)
        m_cursor = std::clamp(m_cursor + (m_first - first), m_first, m_first + m_count - 1);
    viewChanged();
}

void KLineChart::layout()
{
    const QFontMetrics metrics(font());
    m_rowHeight = metrics.height() + 6;
    m_axisWidth = metrics.horizontalAdvance(QStringLiteral("99999.999")) + 10;
    const int w = width();
    const int h = height();
    m_readoutRow = QRect(0, 0, w, m_rowHeight);
    m_legendRow = QRect(0, m_rowHeight, w, m_rowHeight);
    const int top = 2 * m_rowHeight + 4;
    const int available = std::max(40, h - top - m_rowHeight - 6);
    const int volumeHeight = available / 4;
    const int plotWidth = std::max(10, w - m_axisWidth - RightMargin);
    m_priceArea = QRect(m_axisWidth, top, plotWidth, available - volumeHeight);
    m_dateRow = QRect(m_axisWidth, m_priceArea.bottom() + 1, plotWidth, m_rowHeight);
    m_volumeArea = QRect(m_axisWidth, m_dateRow.bottom() + 1, plotWidth, volumeHeight);
}

void KLineChart::resizeEvent(QResizeEvent *event)
{
    layout();
    ChartView::resizeEvent(event);
}

void KLineChart::fitScale()
{
    m_scale = Scale();
    if (size() == 0)
        return;
    const QVector<DailyBar> &bars = m_series->bars();
    double low = bars.at(m_first).low;
    double high = bars.at(m_first).high;
    double maxVolume = 0;
    const int end = std::min(m_first + m_count, size());
    for (int i = m_first; i < end; ++i) {
        low = std::min(low, bars.at(i).low);
        high = std::max(high, bars.at(i).high);
        maxVolume = std::max(maxVolume, bars.at(i).volume);
        for (std::size_t k = 0; k < KLineSeries::AveragePeriods.size(); ++k) {
            const double average = m_series->averages(int(k)).at(i);
            if (std::isfinite(average)) {
                low = std::min(low, average);
                high = std::max(high, average);
            }
        }
    }
    // a little room above and below, and some height for a flat stretch
    const double pad = std::max((high - low) * 0.05, high * 0.005);
    m_scale.low = std::max(0.0, low - pad);
    m_scale.high = high + pad;
    m_scale.maxVolume = maxVolume > 0 ? maxVolume : 1;
}

double KLineChart::slotWidth() const
{
    return double(m_priceArea.width()) / slotCount();
}

double KLineChart::centreX(int index) const
{
    return m_priceArea.left() + (index - m_first + 0.5) * slotWidth();
}

int KLineChart::indexAtX(int x) const
{
    const int index =
        m_first + static_cast<int>(std::floor((x - m_priceArea.left()) / slotWidth()));
    return std::clamp(index, m_first, std::max(m_first, std::min(size(), m_first + m_count) - 1));
}

int KLineChart::yOfPrice(double price) const
{
    const double share = (price - m_scale.low) / (m_scale.high - m_scale.low);
    return m_priceArea.bottom() - static_cast<int>(std::lround(share * (m_priceArea.height() - 1)));
}

double KLineChart::priceAtY(int y) const
{
    const double share = double(m_priceArea.bottom() - y) / std::max(1, m_priceArea.height() - 1);
    return m_scale.low + share * (m_scale.high - m_scale.low);
}

int KLineChart::yOfVolume(double volume) const
{
    const double share = volume / m_scale.maxVolume;
    return m_volumeArea.bottom() -
           static_cast<int>(std::lround(share * (m_volumeArea.height() - 2)));
}

void KLineChart::drawBase(QPainter &painter)
{
    painter.fillRect(rect(), Background);
    drawAxes(painter);
    if (size() == 0)
        return;
    painter.save();
    painter.setClipRect(m_priceArea);
    drawCandles(painter);
    drawAverages(painter);
    drawExDates(painter);
    painter.restore();
    painter.save();
    painter.setClipRect(m_volumeArea);
    drawVolumes(painter);
    painter.restore();
}

void KLineChart::drawAxes(QPainter &painter) const
{
    const QFontMetrics metrics(font());
    painter.setPen(Frame);
    painter.drawRect(m_priceArea.adjusted(0, 0, -1, -1));
    painter.drawRect(m_volumeArea.adjusted(0, 0, -1, -1));

    // four bands of prices, each line labelled on the left
    constexpr int Bands = 4;
    for (int band = 0; band <= Bands; ++band) {
        const int y = m_priceArea.top() + band * (m_priceArea.height() - 1) / Bands;
        if (band > 0 && band < Bands) {
            painter.setPen(QPen(Grid, 1, Qt::DashLine));
            painter.drawLine(m_priceArea.left() + 1, y, m_priceArea.right() - 1, y);
        }
        painter.setPen(AxisText);
        // the top and bottom labels stay inside the area they belong to
        const int labelTop = std::clamp(y - metrics.height() / 2, m_priceArea.top(),
                                        m_priceArea.bottom() + 1 - metrics.height());
        const QRect label(0, labelTop, m_axisWidth - 4, metrics.height());
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter,
                         formatFixed(priceAtY(y), m_decimals));
    }
    // the volume axis: its top in lots, and the middle
    painter.setPen(AxisText);
    const double topLots = m_scale.maxVolume / 100;
    painter.drawText(QRect(0, m_volumeArea.top(), m_axisWidth - 4, metrics.height()),
                     Qt::AlignRight | Qt::AlignTop, lotsText(topLots));
    const int middle = m_volumeArea.top() + m_volumeArea.height() / 2;
    painter.drawText(QRect(0, middle - metrics.height() / 2, m_axisWidth - 4, metrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, lotsText(topLots / 2));
    painter.drawText(
        QRect(0, m_volumeArea.bottom() - metrics.height(), m_axisWidth - 4, metrics.height()),
        Qt::AlignRight | Qt::AlignBottom, QStringLiteral("手"));
    painter.setPen(QPen(Grid, 1, Qt::DashLine));
    painter.drawLine(m_volumeArea.left() + 1, middle, m_volumeArea.right() - 1, middle);

    if (size() == 0)
        return;
    // a label where a month begins, as long as it does not crowd the one before
    const QVector<DailyBar> &bars = m_series->bars();
    const int labelWidth = metrics.horizontalAdvance(QStringLiteral("2026-12")) + 12;
    int lastLabelRight = m_dateRow.left() - labelWidth;
    const int end = std::min(m_first + m_count, size());
    for (int i = std::max(m_first, 1); i < end; ++i) {
        if (bars.at(i).day.month() == bars.at(i - 1).day.month())
            continue;
        const int x = static_cast<int>(centreX(i));
        if (x - lastLabelRight < 4 || x + labelWidth > m_dateRow.right())
            continue;
        painter.setPen(QPen(Grid, 1, Qt::DashLine));
        painter.drawLine(x, m_priceArea.top() + 1, x, m_priceArea.bottom() - 1);
        painter.drawLine(x, m_volumeArea.top() + 1, x, m_volumeArea.bottom() - 1);
        painter.setPen(AxisText);
        painter.drawText(QRect(x + 2, m_dateRow.top(), labelWidth, m_dateRow.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         bars.at(i).day.toString(QStringLiteral("yyyy-MM")));
        lastLabelRight = x + labelWidth;
    }
}

void KLineChart::drawExDates(QPainter &painter) const
{
    // a 除 above the high of each ex-date's bar: the day a dividend or bonus issue moved the
    // previous close
    const QVector<DailyBar> &bars = m_series->bars();
    const QFontMetrics metrics(font());
    const int end = std::min(m_first + m_count, size());
    painter.setPen(AxisText);
    for (const qsizetype i : m_series->exDateIndexes()) {
        if (i < m_first || i >= end)
            continue;
        const int x = static_cast<int>(centreX(int(i)));
        const int y = std::max(m_priceArea.top() + metrics.ascent(), yOfPrice(bars.at(i).high) - 3);
        painter.drawText(x - metrics.horizontalAdvance(ExDateMark) / 2, y, ExDateMark);
    }
}

void KLineChart::drawCandles(QPainter &painter) const
{
    const QVector<DailyBar> &bars = m_series->bars();
    const double slot = slotWidth();
    // an odd width, so that the wick runs down the middle of the body
    int bodyWidth = std::max(1, static_cast<int>(slot * 0.7));
    if (bodyWidth % 2 == 0)
        --bodyWidth;
    const int half = bodyWidth / 2;
    const int end = std::min(m_first + m_count, size());

    QVector<QLine> riseLines, fallLines;
    QVector<QRect> riseBodies, fallBodies;
    riseLines.reserve(qsizetype{2} * (end - m_first));
    fallLines.reserve(end - m_first);
    for (int i = m_first; i < end; ++i) {
        const DailyBar &bar = bars.at(i);
        const int x = static_cast<int>(centreX(i));
        const int yHigh = yOfPrice(bar.high);
        const int yLow = yOfPrice(bar.low);
        const int yTop = yOfPrice(std::max(bar.open, bar.close));
        const int yBottom = yOfPrice(std::min(bar.open, bar.close));
        const bool rise = bar.close >= bar.open;
        if (bodyWidth < 3) {
            // too narrow for a body: one stroke from high to low
            (rise ? riseLines : fallLines).append(QLine(x, yHigh, x, yLow));
            if (bodyWidth > 1)
                (rise ? riseLines : fallLines).append(QLine(x - 1, yTop, x - 1, yBottom));
            continue;
        }
        const QRect body(x - half, yTop, bodyWidth - 1, yBottom - yTop);
        if (rise) {
            // the hollow body is not crossed by its wick
            if (yHigh < yTop)
                riseLines.append(QLine(x, yHigh, x, yTop - 1));
            if (yLow > yBottom)
                riseLines.append(QLine(x, yBottom + 1, x, yLow));
            riseBodies.append(body);
        } else {
            fallLines.append(QLine(x, yHigh, x, yLow));
            fallBodies.append(body);
        }
    }
    painter.setPen(Rise);
    painter.setBrush(Qt::NoBrush);
    painter.drawLines(riseLines);
    painter.drawRects(riseBodies);
    painter.setPen(Fall);
    painter.setBrush(Fall);
    painter.drawLines(fallLines);
    painter.drawRects(fallBodies);
    painter.setBrush(Qt::NoBrush);
}

void KLineChart::drawAverages(QPainter &painter) const
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    // one bar either side of the view, so that the lines run to the edges
    const int from = std::max(0, m_first - 1);
    const int end = std::min(m_first + m_count + 1, size());
    QPolygonF line;
    line.reserve(end - from);
    for (std::size_t k = 0; k < KLineSeries::AveragePeriods.size(); ++k) {
        const QVector<double> &averages = m_series->averages(int(k));
        line.clear();
        for (int i = from; i < end; ++i) {
            const double average = averages.at(i);
            if (!std::isfinite(average))
                continue;
            const double share = (average - m_scale.low) / (m_scale.high - m_scale.low);
            line.append(
                QPointF(centreX(i), m_priceArea.bottom() - share * (m_priceArea.height() - 1)));
        }
        painter.setPen(QPen(MovingAverages[k], 1.0));
        painter.drawPolyline(line);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void KLineChart::drawVolumes(QPainter &painter) const
{
    const QVector<DailyBar> &bars = m_series->bars();
    int barWidth = std::max(1, static_cast<int>(slotWidth() * 0.7));
    if (barWidth % 2 == 0)
        --barWidth;
    const int half = barWidth / 2;
    const int end = std::min(m_first + m_count, size());
    QVector<QRect> rises, falls;
    QVector<QLine> riseLines, fallLines;
    for (int i = m_first; i < end; ++i) {
        const DailyBar &bar = bars.at(i);
        const int x = static_cast<int>(centreX(i));
        const int y = yOfVolume(bar.volume);
        const bool rise = bar.close >= bar.open;
        if (barWidth < 3)
            (rise ? riseLines : fallLines).append(QLine(x, y, x, m_volumeArea.bottom()));
        else
            (rise ? rises : falls)
                .append(QRect(x - half, y, barWidth - 1, m_volumeArea.bottom() - y));
    }
    painter.setPen(Rise);
    painter.setBrush(Qt::NoBrush);
    painter.drawLines(riseLines);
    painter.drawRects(rises);
    painter.setPen(Fall);
    painter.setBrush(Fall);
    painter.drawLines(fallLines);
    painter.drawRects(falls);
    painter.setBrush(Qt::NoBrush);
}

int KLineChart::crosshairY() const
{
    if (m_mouseY >= 0)
        return m_mouseY;
    return yOfPrice(m_series->bars().at(m_cursor).close);
}

QRegion KLineChart::overlayRegion() const
{
    QRegion region(m_readoutRow.united(m_legendRow));
    if (!m_crosshairShown || m_cursor < 0 || size() == 0)
        return region;
    const int x = static_cast<int>(centreX(m_cursor));
    const int y = crosshairY();
    const QFontMetrics metrics(font());
    const int labelWidth = metrics.horizontalAdvance(QStringLiteral("2026-12-31")) + 10;
    region += QRect(x - 1, m_priceArea.top(), 3, m_volumeArea.bottom() - m_priceArea.top() + 1);
    region += QRect(0, y - metrics.height() / 2 - 2, width(), metrics.height() + 4);
    const int dayLeft =
        std::clamp(x - labelWidth / 2, m_dateRow.left(), m_dateRow.right() + 1 - labelWidth);
    region += QRect(dayLeft - 1, m_dateRow.top(), labelWidth + 2, m_dateRow.height());
    return region;
}

void KLineChart::drawOverlay(QPainter &painter)
{
    painter.fillRect(m_readoutRow.united(m_legendRow), Strip);
    drawReadout(painter, m_readoutRow);
    if (size() == 0 || m_cursor < 0)
        return;

    // the averages at the crosshair's bar
    const QFontMetrics metrics(font());
    const int baseline =
        m_legendRow.top() + (m_legendRow.height() + metrics.ascent() - metrics.descent()) / 2;
    int x = m_legendRow.left() + 6;
    for (std::size_t k = 0; k < KLineSeries::AveragePeriods.size(); ++k) {
        const double average = m_series->averages(int(k)).at(m_cursor);
        const QString text = QStringLiteral("MA%1: %2")
                                 .arg(KLineSeries::AveragePeriods[k])
                                 .arg(std::isfinite(average) ? formatFixed(average, m_decimals)
                                                             : QStringLiteral("--"));
        painter.setPen(MovingAverages[k]);
        painter.drawText(x, baseline, text);
        x += metrics.horizontalAdvance(text) + 16;
    }
    if (!m_crosshairShown)
        return;

    const int cx = static_cast<int>(centreX(m_cursor));
    const int cy = crosshairY();
    painter.setPen(QPen(Crosshair, 1, Qt::DotLine));
    painter.drawLine(cx, m_priceArea.top(), cx, m_priceArea.bottom());
    painter.drawLine(cx, m_volumeArea.top(), cx, m_volumeArea.bottom());
    const bool inVolume = cy >= m_volumeArea.top() && cy <= m_volumeArea.bottom();
    const QRect &across = inVolume ? m_volumeArea : m_priceArea;
    if (cy >= across.top() && cy <= across.bottom())
        painter.drawLine(across.left(), cy, across.right(), cy);

    // the figure at the horizontal line on the axis, the day under the vertical one
    painter.setPen(Qt::white);
    if (!inVolume && cy >= m_priceArea.top() && cy <= m_priceArea.bottom()) {
        const QRect box(0, cy - metrics.height() / 2 - 1, m_axisWidth - 1, metrics.height() + 2);
        painter.fillRect(box, Crosshair);
        painter.drawText(box.adjusted(0, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter,
                         formatFixed(priceAtY(cy), m_decimals));
    }
    const QString day = m_series->bars().at(m_cursor).day.toString(QStringLiteral("yyyy-MM-dd"));
    const int labelWidth = metrics.horizontalAdvance(QStringLiteral("2026-12-31")) + 10;
    const int dayLeft =
        std::clamp(cx - labelWidth / 2, m_dateRow.left(), m_dateRow.right() + 1 - labelWidth);
    const QRect dayBox(dayLeft, m_dateRow.top(), labelWidth, m_dateRow.height());
    painter.fillRect(dayBox, Crosshair);
    painter.drawText(dayBox, Qt::AlignCenter, day);
}

void KLineChart::updateReadout()
{
    if (size() == 0 || m_cursor < 0) {
        setReadout({});
        return;
    }
    const DailyBar &bar = m_series->bars().at(m_cursor);
    const double before = m_series->previousClose(m_cursor);
    const double reference = before > 0 ? before : bar.open;
    auto price = [&](double value) {
        return ReadoutItem{QString(), formatFixed(value, m_decimals),
                           trendColour(value, reference)};
    };
    QVector<ReadoutItem> items;
    items << ReadoutItem{QStringLiteral("日期"), bar.day.toString(QStringLiteral("yyyy-MM-dd")),
                         Level};
    const QStringList captions{QStringLiteral("开盘"), QStringLiteral("最高"),
                               QStringLiteral("最低"), QStringLiteral("收盘")};
    const double prices[] = {bar.open, bar.high, bar.low, bar.close};
    for (int i = 0; i < 4; ++i) {
        ReadoutItem item = price(prices[i]);
        item.caption = captions.at(i);
        items << item;
    }
    items << ReadoutItem{QStringLiteral("涨跌幅"),
                         before > 0
                             ? formatFixed2((bar.close - before) * 100 / before) + QLatin1Char('%')
                             : QStringLiteral("--"),
                         trendColour(bar.close, reference)};
    items << ReadoutItem{QStringLiteral("成交量(手)"), formatWhole(std::trunc(bar.volume / 100)),
                         Level};
    items << ReadoutItem{QStringLiteral("成交额(万)"), formatFixed2(bar.turnover / 10000), Level};
    setReadout(items);
}

void KLineChart::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left: moveCursorBy(-1); break;
    case Qt::Key_Right: moveCursorBy(1); break;
    case Qt::Key_Up: zoom(1); break;
    case Qt::Key_Down: zoom(-1); break;
    case Qt::Key_Home: moveCursorTo(0); break;
    case Qt::Key_End: moveCursorTo(size() - 1); break;
    default: ChartView::keyPressEvent(event); return;
    }
    event->accept();
}

void KLineChart::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    m_dragStartX = static_cast<int>(event->position().x());
    m_dragStartFirst = m_first;
}

void KLineChart::mouseMoveEvent(QMouseEvent *event)
{
    if (size() == 0)
        return;
    const QPoint at = event->position().toPoint();
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        // dragging to the right brings earlier bars in
        const int bars = static_cast<int>(std::lround((m_dragStartX - at.x()) / slotWidth()));
        pan(m_dragStartFirst + bars - m_first);
    }
    const int index = indexAtX(at.x());
    const bool onChart = m_priceArea.contains(at) || m_volumeArea.contains(at);
    m_mouseY = onChart ? at.y() : -1;
    m_cursor = index;
    m_crosshairShown = true;
    updateReadout();
    overlayMoved();
}

void KLineChart::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
}

void KLineChart::wheelEvent(QWheelEvent *event)
{
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0 || size() == 0)
        return;
    // the bar under the mouse stays under it
    m_cursor = indexAtX(static_cast<int>(event->position().x()));
    zoom(steps);
    event->accept();
}

void KLineChart::leaveEvent(QEvent *event)
{
    ChartView::leaveEvent(event);
    if (!m_crosshairShown || m_dragging)
        return;
    m_crosshairShown = false;
    overlayMoved();
}

} // namespace yanlan
