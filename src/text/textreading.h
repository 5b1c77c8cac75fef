#pragma once

#include <QString>

// What reading a file's bytes in one encoding gives: the text, with a stand-in for each byte that
// is no character (text/standin.h), and what recognising the encoding and writing the text back
// need to know of the reading.
struct TextReading
{
    QString text;
    qsizetype standIns = 0;       // bytes that are no character
    bool writesBackAsRead = true; // whether writing the text gives the very bytes back
};
