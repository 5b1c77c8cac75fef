#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// The date and time stamp of moment: the date in the locale's short format, " (", the Japanese
// weekday from YoubiStr, ") ", then the time with hours, minutes and seconds and no time zone.
// The C locale has no formats of its own worth showing and uses yyyy/MM/dd and H:mm:ss, those of
// the Japanese systems the program is made for: "2002/05/03 (金) 9:05:07".
QString dateStamp(const QDateTime &moment, const QLocale &locale);
