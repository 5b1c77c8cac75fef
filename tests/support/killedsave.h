#pragma once

#include "core/statefolder.h"

#include <QByteArray>
#include <QString>

// Saves path in place with the program's save module in a child process that is killed half-way
// through writing the file, as a crash or a power failure would cut it short. The file must have
// a second hard link, so that it is written in place; its backup goes to the state folder. False
// when the child was not killed.
bool killSaveInPlaceHalfway(const StateFolder &state, const QString &path, const QByteArray &bytes);
