#pragma once

#include <QColor>

namespace yanlan::chartpalette {

// The charts on the program's light pages: rises red, falls green, as in the quote panel.
inline const QColor Background(0xff, 0xff, 0xff);
inline const QColor Strip(0xf4, 0xf4, 0xf4); // behind the readout
inline const QColor Frame(0xd8, 0xc8, 0xa8);
inline const QColor Grid(0xec, 0xe4, 0xd4);
inline const QColor AxisText(0x3b, 0x3b, 0x4f);
inline const QColor Caption(0x70, 0x70, 0x80);
inline const QColor Rise(0xd0, 0x00, 0x00);
inline const QColor Fall(0x00, 0x80, 0x00);
inline const QColor Level(0x3b, 0x3b, 0x4f);
inline const QColor Crosshair(0x50, 0x50, 0x60);
inline const QColor Price(0x1f, 0x4e, 0x9c);
inline const QColor AveragePrice(0xe0, 0xa8, 0x00); // yellow that still reads on white
inline const QColor Baseline(0x90, 0x90, 0x90);
// MA5, MA10, MA20, MA60
inline const QColor MovingAverages[4] = {QColor(0x3b, 0x3b, 0x4f), QColor(0xe0, 0x80, 0x00),
                                         QColor(0xc0, 0x00, 0xc0), QColor(0x00, 0x60, 0xc0)};

// Rises red, falls green, unchanged in the text colour.
inline QColor trendColour(double value, double reference)
{
    return value > reference ? Rise : (value < reference ? Fall : Level);
}

} // namespace yanlan::chartpalette
