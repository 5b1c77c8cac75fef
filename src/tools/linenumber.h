#pragma once

#include <QString>
#include <QStringView>

// The answer of Go to line read as a number and rounded to an integer, in plain decimal ("-3", "0",
// "12") however many digits it has, so that no answer can overflow. Blanks, tabs and line feeds
// are ignored wherever they stand; then an optional sign, digits, optionally a point and more
// digits are read up to the first character that cannot continue the number; no digits give "0".
// Full-width digits, signs, point and blank read as their ASCII forms, since the answer is often
// typed with a Japanese input method on. Halves go to the even neighbour: 2.5 gives "2", 3.5 "4".
QString readLineNumber(QStringView answer);
