#pragma once

#include "text/cp932.h"

#include <QByteArray>
#include <QString>

// The text files of the program: CP932 with CR LF between lines. On reading a line ends at CR LF
// or at a lone CR (a lone LF stays inside its line), and the one CR LF that ends the text is
// dropped; on writing one CR LF is added after the text.
QString textFromFileBytes(QByteArrayView bytes);
QByteArray fileBytesFromText(QStringView text, Cp932Replacement policy);
