#pragma once

#include <QRect>

// Window designs are given in twips: 1440 twips are one inch of the screen's logical resolution.
int twipsToPixels(int twips);
// A design place given as left, top, width and height in twips.
QRect twipsRect(int left, int top, int width, int height);
