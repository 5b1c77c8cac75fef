#pragma once

#include <QtGlobal>

// A process told apart from any later one that the system gives the same id: its id together with
// the moment it started, in the system's own units (clock ticks since boot on Linux, the creation
// time on Windows; 0 where the system does not say).
struct ProcessIdentity
{
    qint64 pid = 0;
    qint64 started = 0;

    // This process.
    static ProcessIdentity current();
    // Whether that process still runs. A process that the system does not know, or that has
    // ended but is not yet reaped by its parent, does not run; one that the system knows but may
    // not be asked about counts as running, so that the work of a running program is never taken
    // for that of an ended one.
    bool isRunning() const;

    friend bool operator==(const ProcessIdentity &, const ProcessIdentity &) = default;
};
