#pragma once

#include "ui/platform.h"

// The program's title and version: the display name, a blank and the edition tag.
inline QString programTitle()
{
    return QStringLiteral(u"ことぽん Qt版");
}

// The version of the project, as the build gives it.
ProgramVersion programVersion();
