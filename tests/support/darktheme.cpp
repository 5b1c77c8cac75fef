/*
 * Swaps the application's palette for a dark one and puts the old one back on destruction, so
 * scopes must end in reverse order of their start.
 */
#include "support/darktheme.h"

#include <QApplication>

namespace {

constexpr int kLight = 200;
constexpr int kDark = 80;

} // namespace

DarkTheme::DarkTheme()
    : m_previous(QApplication::palette())
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    dark.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    dark.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
    dark.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3A));
    dark.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
    QApplication::setPalette(dark);
}

DarkTheme::~DarkTheme()
{
    QApplication::setPalette(m_previous);
}

bool drawnDarkOnLight(QWidget &widget)
{
    // Grabbing renders the widget into an image. If the dark window colour 0x30 showed in the
    // corner, its grey value of 48 would be below 200 and the answer false at once.
    const QImage image = widget.grab().toImage();
    if (image.isNull() || qGray(image.pixel(image.width() - 3, image.height() - 3)) < kLight)
        return false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < kDark)
                return true;
        }
    }
    return false;
}
