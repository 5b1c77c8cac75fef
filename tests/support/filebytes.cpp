/*
 * Reads and writes whole files, each call through its own QFile.
 */
#include "support/filebytes.h"

#include <QFile>

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // WriteOnly truncates on opening, so old content is gone even if writing fails.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
