#pragma once

#include <Qt>

// The windows of the tools: a fixed dialog border with a caption and a close box, no minimise or
// maximise box, and no place in the taskbar.
constexpr Qt::WindowFlags toolWindowFlags()
{
    return Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}
