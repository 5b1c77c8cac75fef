#pragma once

#include "core/processidentity.h"
#include "core/recoverycopy.h"
#include "core/statefolder.h"

#include <QString>

// The identity of a process that has ended and been reaped; pid 0 when none could be started.
ProcessIdentity endedProcess();

// Leaves the copy in the state folder as a program that has ended would; its path, or "" when it
// cannot be left.
QString leaveRecoveryCopy(const StateFolder &state, RecoveryCopy copy);
