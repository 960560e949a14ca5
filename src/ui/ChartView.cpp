#include "ChartView.h"

#include "ChartPalette.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

namespace yanlan {

ChartView::ChartView(QWidget *parent) : QWidget(parent)
{
    // the view paints every pixel itself
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

void ChartView::setMessage(const QString &text)
{
    if (text == m_message)
        return;
    m_message = text;
    invalidate();
}

void ChartView::invalidate()
{
    m_cacheValid = false;
    m_overlayDrawn = overlayRegion();
    update();
}

void ChartView::overlayMoved()
{
    const QRegion now = overlayRegion();
    update(m_overlayDrawn.united(now));
    m_overlayDrawn = now;
}

void ChartView::setReadout(const QVector<ReadoutItem> &items)
{
    m_readout = items;
    QStringList parts;
    for (const ReadoutItem &item : items)
        parts << item.caption + QLatin1Char(' ') + item.value;
    m_readoutText = parts.join(QStringLiteral("，"));
    if (accessibleName() != m_readoutText)
        setAccessibleName(m_readoutText);
}

void ChartView::drawReadout(QPainter &painter, const QRect &row) const
{
    const QFontMetrics metrics(font());
    const int baseline = row.top() + (row.height() + metrics.ascent() - metrics.descent()) / 2;
    int x = row.left() + 6;
    for (const ReadoutItem &item : m_readout) {
        painter.setPen(chartpalette::Caption);
        painter.drawText(x, baseline, item.caption);
        x += metrics.horizontalAdvance(item.caption) + 4;
        painter.setPen(item.colour);
        painter.drawText(x, baseline, item.value);
        x += metrics.horizontalAdvance(item.value) + 14;
    }
}

void ChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_message.isEmpty()) {
        painter.fillRect(rect(), chartpalette::Background);
        painter.setPen(chartpalette::AxisText);
        painter.drawText(rect(), Qt::AlignCenter, m_message);
        return;
    }
    if (!m_cacheValid) {
        const qreal ratio = devicePixelRatioF();
        if (m_cache.size() != size() * ratio)
            m_cache = QPixmap(size() * ratio);
        m_cache.setDevicePixelRatio(ratio);
        QPainter cachePainter(&m_cache);
        drawBase(cachePainter);
        m_cacheValid = true;
    }
    // the paint is clipped to the region asked for, so a crosshair move copies only that much
    painter.drawPixmap(0, 0, m_cache);
    drawOverlay(painter);
    m_overlayDrawn = overlayRegion();
}

void ChartView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    invalidate();
}

void ChartView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        invalidate();
}

} // namespace yanlan
