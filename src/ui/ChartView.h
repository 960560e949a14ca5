#pragma once

#include <QColor>
#include <QPixmap>
#include <QRegion>
#include <QVector>
#include <QWidget>

namespace yanlan {

// What a chart's cache does not hold: one caption and value of the readout.
struct ReadoutItem
{
    QString caption;
    QString value;
    QColor colour;
};

// The frame of a chart: the part that changes only with the data, the zoom or the size is
// drawn once into a cache; the crosshair and the readout are drawn over it, and moving them
// repaints only the places they leave and enter. A message in the middle (loading, not
// offered, failed) takes the chart's place while it is set.
class ChartView : public QWidget
{
    Q_OBJECT
public:
    explicit ChartView(QWidget *parent = nullptr);

    void setMessage(const QString &text);
    QString message() const { return m_message; }
    // The readout as a screen reader reads it, also the chart's accessible name.
    QString readoutText() const { return m_readoutText; }
    // The next paint draws everything afresh.
    void invalidate();

protected:
    virtual void drawBase(QPainter &painter) = 0;
    virtual void drawOverlay(QPainter &painter) = 0;
    // Where drawOverlay draws now.
    virtual QRegion overlayRegion() const = 0;
    // The crosshair or the readout moved: repaints where they were and where they are.
    void overlayMoved();
    void setReadout(const QVector<ReadoutItem> &items);
    // The readout's pairs in one line from the left of `row`.
    void drawReadout(QPainter &painter, const QRect &row) const;

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_message;
    QPixmap m_cache;
    bool m_cacheValid = false;
    QRegion m_overlayDrawn;
    QVector<ReadoutItem> m_readout;
    QString m_readoutText;
};

} // namespace yanlan
