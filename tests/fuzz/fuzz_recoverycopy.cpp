// The recovery copy's reader and writer. The first byte of the input chooses how the rest is
// taken: as the bytes of a copy, which the reader must refuse or read into a copy that writes
// back as a copy that reads the same; as the body of a copy, under a first line made right for
// it, so that mutations get past the checksum to the head's parser; or as the fields of a copy,
// which must come back from writing and reading exactly as they were given.

#include "fuzzsupport.h"

#include "core/recoverycopy.h"

#include <QCryptographicHash>

#include <iterator>
#include <limits>

namespace {

// Reads what the bytes hold; whatever it reads writes back as a copy that reads the same.
void readsBackTheSame(QByteArrayView bytes)
{
    const std::optional<RecoveryCopy> read = decodeRecoveryCopy(bytes);
    if (!read)
        return;
    const QByteArray written = encodeRecoveryCopy(*read);
    const std::optional<RecoveryCopy> again = decodeRecoveryCopy(written);
    FUZZ_CHECK(again && *again == *read);
    FUZZ_CHECK(encodeRecoveryCopy(*again) == written);
}

QByteArray signedCopy(QByteArrayView body)
{
    return "ktpon5-recovery 2 " + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex()
           + '\n' + body.toByteArray();
}

// Takes the input a piece at a time: a length byte, then that many bytes.
class Pieces
{
public:
    Pieces(const uint8_t *data, size_t size)
        : m_data(data)
        , m_size(size)
    {}

    QByteArray bytes()
    {
        const size_t length = std::min<size_t>(next(), m_size - m_at);
        const QByteArray taken(reinterpret_cast<const char *>(m_data + m_at), qsizetype(length));
        m_at += length;
        return taken;
    }
    QString text()
    {
        const QByteArray taken = bytes();
        return utf16FromBytes(reinterpret_cast<const uint8_t *>(taken.constData()),
                              size_t(taken.size()));
    }
    qint64 number()
    {
        qint64 value = 0;
        for (int i = 0; i < 8; ++i)
            value = (value << 8) | next();
        return value;
    }
    bool atEnd() const { return m_at >= m_size; }

private:
    uint8_t next() { return m_at < m_size ? m_data[m_at++] : 0; }

    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

RecoveryCopy copyOfFields(Pieces &pieces)
{
    RecoveryCopy copy;
    copy.text = pieces.text();
    copy.nowFile = pieces.text();
    if (pieces.number() % 2) {
        copy.fileIdentity = FileIdentity{pieces.number(),
                                         pieces.number(),
                                         quint64(pieces.number()),
                                         quint64(pieces.number()),
                                         pieces.number() % 2 != 0};
    }
    const qint64 forms = pieces.number();
    copy.form.form = {kEveryFileEncoding[qAbs(forms % std::size(kEveryFileEncoding))],
                      forms % 2 ? LineBreaks::Lf : LineBreaks::CrLf};
    while (!pieces.atEnd()) {
        const QString line = pieces.text();
        copy.form.lineBytes[line].append(pieces.bytes());
    }
    copy.writer = {pieces.number(), pieces.number()};
    // Milliseconds of the years a copy can be kept in: ISO dates have four-digit years.
    copy.kept = QDateTime::fromMSecsSinceEpoch(qAbs(pieces.number() % 253402300799999), Qt::UTC);
    return copy;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArrayView rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0:
        readsBackTheSame(rest);
        break;
    case 1:
        readsBackTheSame(signedCopy(rest));
        break;
    default: {
        Pieces pieces(data + 1, size - 1);
        const RecoveryCopy copy = copyOfFields(pieces);
        const std::optional<RecoveryCopy> back = decodeRecoveryCopy(encodeRecoveryCopy(copy));
        FUZZ_CHECK(back && *back == copy);
        break;
    }
    }
    return 0;
}
