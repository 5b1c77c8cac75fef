#pragma once

#include <QObject>
#include <QWidget>

#include <memory>

// The windows of the tools: a fixed dialog border with a caption and a close box, no minimise or
// maximise box, and no place in the taskbar.
constexpr Qt::WindowFlags toolWindowFlags()
{
    return Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

// Shows window, or brings it to the front and activates it when it is already shown.
void bringToFront(QWidget &window);

// Shows a modeless window of the program, made by make() when it is not loaded. Its unloaded
// signal (its cancel button, its close box) deletes it once its own handler has returned, so the
// next opening starts from its design again.
template<class Window, class Make, class Signal>
void showModeless(std::unique_ptr<Window> &window, QObject *owner, Make make, Signal unloaded)
{
    if (!window) {
        window = make();
        QObject::connect(
            window.get(),
            unloaded,
            owner,
            [&window] { window.release()->deleteLater(); },
            Qt::SingleShotConnection);
    }
    bringToFront(*window);
}
