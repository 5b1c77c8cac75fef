#include "tools/datestamp.h"

#include "text/tool.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Whether a time format shows the time zone ("t" outside a quoted text).
bool namesTimeZone(const QString &format)
{
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && c == u't')
            return true;
    }
    return false;
}

// The locale's time format with seconds and without a time zone. On Windows the system locale's
// long format is the user's own time format (with seconds unless the user took them out, never
// with a zone), and the stamp follows it. Qt's own locale data names the zone in every long
// format, so there the short format gets seconds after the minutes where it shows none ("H:mm"
// gives "H:mm:ss", "h:mm AP" gives "h:mm:ss AP").
QString timeFormatWithSeconds(const QLocale &locale)
{
    const QString longFormat = locale.timeFormat(QLocale::LongFormat);
    if (!namesTimeZone(longFormat))
        return longFormat;
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    qsizetype hourEnd = -1;
    qsizetype minuteStart = -1;
    bool quoted = false; // inside '...', which is literal text
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\'') {
            quoted = !quoted;
        } else if (!quoted && c == u's') {
            return format;
        } else if (!quoted && minuteStart < 0) {
            if (c == u'h' || c == u'H')
                hourEnd = i + 1;
            else if (c == u'm')
                minuteStart = i;
        }
    }
    if (minuteStart < 0)
        return format;
    qsizetype minuteEnd = minuteStart;
    while (minuteEnd < format.size() && format[minuteEnd] == u'm')
        ++minuteEnd;

    // The seconds follow the minutes with the mark that stands between hours and minutes.
    QString separator = hourEnd < 0 ? QString() : format.mid(hourEnd, minuteStart - hourEnd);
    const bool plainMark = !separator.isEmpty()
                           && std::none_of(separator.cbegin(), separator.cend(), [](QChar c) {
                                  return c.isLetter() || c.isSpace() || c == u'\'';
                              });
    if (!plainMark)
        separator = u":"_s;
    return format.left(minuteEnd) + separator + u"ss"_s + format.mid(minuteEnd);
}

// Weekday counted 1 for Sunday to 7 for Saturday.
int weekdayFromSunday(QDate date)
{
    return date.dayOfWeek() % 7 + 1;
}

} // namespace

QString dateStamp(const QDateTime &moment, const QLocale &locale)
{
    const bool cLocale = locale.language() == QLocale::C;
    const QString dateFormat = cLocale ? u"yyyy/MM/dd"_s : locale.dateFormat(QLocale::ShortFormat);
    const QString timeFormat = cLocale ? u"H:mm:ss"_s : timeFormatWithSeconds(locale);
    return locale.toString(moment.date(), dateFormat) + u" ("_s
           + YoubiStr(weekdayFromSunday(moment.date())) + u") "_s
           + locale.toString(moment.time(), timeFormat);
}
