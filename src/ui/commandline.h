#pragma once

#include <QStringList>

// The arguments after the program's name, exactly as the user gave them: on Windows the wide
// command line, since argv holds the ANSI form, which loses every character outside the code
// page; elsewhere argv in the locale's encoding, a leading U+FEFF kept, as a file name may hold
// it.
QStringList commandLineArguments(int argc, char *argv[]);
