/*
 * Turns design measurements into whole pixels at the primary screen's logical resolution.
 */
#include "ui/twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

int twipsToPixels(int twips)
{
    // With no screen, 96 dpi applies: 15 twips make one pixel.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return int(std::lround(twips * dpi / 1440.0));
}

QRect twipsRect(int left, int top, int width, int height)
{
    // Each value rounds separately, so adjoining rectangles can miss by a pixel.
    return QRect(twipsToPixels(left),
                 twipsToPixels(top),
                 twipsToPixels(width),
                 twipsToPixels(height));
}
