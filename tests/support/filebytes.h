#pragma once

#include <QByteArray>
#include <QString>

// The bytes of the file at path, or "<missing>" when it cannot be read, so that a comparison with
// the bytes expected fails and says why.
QByteArray readBytes(const QString &path);
// Makes bytes the whole content of the file at path; false when it cannot be written.
[[nodiscard]] bool writeBytes(const QString &path, const QByteArray &bytes);
