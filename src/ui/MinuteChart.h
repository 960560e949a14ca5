#pragma once

#include "ChartView.h"

namespace yanlan {

class MinuteSeries;

// The intraday chart: the price line, the average price (yellow), the previous close as the
// baseline with prices on the left and the change in percent on the right, symmetric about
// it, volume bars under them, and the readout of the minute the crosshair is on. The time
// axis is the session (09:30–11:30 | 13:00–15:00) or the whole day for a market that trades
// around the clock. ←/→ move the crosshair a minute, Home/End to the first and last.
class MinuteChart : public ChartView
{
    Q_OBJECT
public:
    explicit MinuteChart(QWidget *parent = nullptr);

    // The minutes to draw; stays owned by the caller.
    void setSeries(const MinuteSeries *series);
    // The minutes changed: a crosshair on the last minute stays on the last.
    void seriesChanged();
    void setDecimals(int decimals);
    // Whether the average price is drawn (not for an index, whose turnover is no price).
    void setShowsAverage(bool shows);

    int cursorIndex() const { return m_cursor; }
    bool crosshairShown() const { return m_crosshairShown; }
    void moveCursorTo(int index);

protected:
    void drawBase(QPainter &painter) override;
    void drawOverlay(QPainter &painter) override;
    QRegion overlayRegion() const override;

    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layout();
    void fitScale();
    int rowCount() const;
    double xOfSlot(int slot) const;
    int xOfRow(int row) const;
    int yOfPrice(double price) const;
    double priceAtY(int y) const;
    int yOfVolume(double volume) const;
    int rowAtX(int x) const;
    void updateReadout();
    void drawAxes(QPainter &painter) const;
    void drawPriceAxis(QPainter &painter, const QFontMetrics &metrics) const;
    void drawTimeAxis(QPainter &painter, const QFontMetrics &metrics) const;

    const MinuteSeries *m_series = nullptr;
    int m_cursor = -1;
    int m_knownRows = 0;
    bool m_crosshairShown = false;
    int m_mouseY = -1;
    int m_decimals = 2;
    bool m_showsAverage = true;
    double m_deviation = 1; // the price axis runs from prevClose - m_deviation to + m_deviation
    double m_maxVolume = 1;

    int m_axisWidth = 60;
    int m_rowHeight = 18;
    QRect m_readoutRow;
    QRect m_priceArea;
    QRect m_timeRow;
    QRect m_volumeArea;
};

} // namespace yanlan
