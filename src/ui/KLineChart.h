#pragma once

#include "ChartView.h"

namespace yanlan {

class KLineSeries;

// The daily candlestick chart: candles (rises hollow red, falls solid green), the moving
// averages with their values at the crosshair, volume bars under them on their own axis,
// and the readout of the bar the crosshair is on. Keys: ←/→ one bar, ↑/↓ zoom in and out,
// Home/End the first and last bar; the mouse moves the crosshair, its wheel zooms and a
// drag pans.
class KLineChart : public ChartView
{
    Q_OBJECT
public:
    static constexpr int DefaultVisibleBars = 120;
    static constexpr int MinVisibleBars = 10;

    explicit KLineChart(QWidget *parent = nullptr);

    // The bars to draw; the series stays owned by the caller and outlives the chart's use
    // of it. The view shows the latest bars with the crosshair's bar the last one.
    void setSeries(const KLineSeries *series);
    // The series changed (a fresh quote moved today's bar, or added it): a view that showed
    // the last bar keeps showing it.
    void seriesChanged();
    // Decimals of the prices shown: 2, or 3 for a fund.
    void setDecimals(int decimals);

    int cursorIndex() const { return m_cursor; }
    int firstVisible() const { return m_first; }
    int visibleCount() const { return m_count; }
    bool crosshairShown() const { return m_crosshairShown; }

    void moveCursorTo(int index);
    void moveCursorBy(int bars);
    // Fewer bars (steps > 0) or more (steps < 0), keeping the crosshair's bar where it is.
    void zoom(int steps);
    // Moves the view by whole bars, later (bars > 0) or earlier.
    void pan(int bars);

protected:
    void drawBase(QPainter &painter) override;
    void drawOverlay(QPainter &painter) override;
    QRegion overlayRegion() const override;

    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Scale
    {
        double low = 0;
        double high = 1;
        double maxVolume = 1;
    };

    void layout();
    void fitScale();
    int size() const;
    int slotCount() const { return std::max(m_count, MinVisibleBars); }
    double slotWidth() const;
    double centreX(int index) const;
    int indexAtX(int x) const;
    int yOfPrice(double price) const;
    int yOfVolume(double volume) const;
    double priceAtY(int y) const;
    int crosshairY() const;
    void drawExDates(QPainter &painter) const;
    void keepCursorVisible();
    void clampView();
    void updateReadout();
    // The view moved or zoomed: the cache is drawn again.
    void viewChanged();

    void drawCandles(QPainter &painter) const;
    void drawAverages(QPainter &painter) const;
    void drawVolumes(QPainter &painter) const;
    void drawAxes(QPainter &painter) const;

    const KLineSeries *m_series = nullptr;
    int m_first = 0;
    int m_count = DefaultVisibleBars;
    int m_cursor = -1;
    int m_knownBars = 0; // the bars when the view last followed the series
    bool m_crosshairShown = false;
    int m_mouseY = -1; // where the mouse put the horizontal line; -1: at the close
    bool m_dragging = false;
    int m_dragStartX = 0;
    int m_dragStartFirst = 0;
    int m_decimals = 2;
    Scale m_scale;

    // geometry, from the size and the font
    int m_axisWidth = 60;
    int m_rowHeight = 18;
    QRect m_readoutRow;
    QRect m_legendRow;
    QRect m_priceArea;
    QRect m_dateRow;
    QRect m_volumeArea;
};

} // namespace yanlan
