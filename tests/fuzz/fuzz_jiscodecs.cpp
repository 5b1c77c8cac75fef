// The EUC-JP and ISO-2022-JP codecs from any bytes: reading and writing the text anew gives the
// bytes back wherever reading says it does, text without stand-ins reads back from what is
// written, and a reading is strict exactly when it has no stand-in. An EUC-JP reading without
// stand-ins is the system's eucJP-ms reading. And from any text: what is written reads back as
// the text, with each character the encoding cannot hold replaced, and only such characters.

#include "fuzzsupport.h"

#include "text/eucjp.h"
#include "text/iso2022jp.h"

namespace {

struct Codec
{
    TextReading (*read)(QByteArrayView);
    QString (*decode)(QByteArrayView);
    bool (*decodesStrictly)(QByteArrayView);
    QList<Cp932Unencodable> (*findUnencodable)(QStringView);
    QByteArray (*encode)(QStringView, Cp932Replacement);
};

bool eucJpDecodesStrictly(QByteArrayView bytes)
{
    return readEucJpStrictly(bytes).has_value();
}

constexpr Codec kEucJp{readEucJp,
                       decodeEucJp,
                       eucJpDecodesStrictly,
                       findUnencodableEucJp,
                       encodeEucJp};
constexpr Codec kIso2022Jp{readIso2022Jp,
                           decodeIso2022Jp,
                           iso2022JpDecodesStrictly,
                           findUnencodableIso2022Jp,
                           encodeIso2022Jp};

void bytesComeBack(const Codec &codec, QByteArrayView bytes)
{
    const TextReading read = codec.read(bytes);
    FUZZ_CHECK(read.text.size() <= bytes.size());
    FUZZ_CHECK(read.text == codec.decode(bytes));
    FUZZ_CHECK(codec.decodesStrictly(bytes) == (read.standIns == 0));
    FUZZ_CHECK(hasCp932StandIn(read.text) == (read.standIns > 0));
    FUZZ_CHECK(codec.findUnencodable(read.text).isEmpty());
    const QByteArray written = codec.encode(read.text, Cp932Replacement::QuestionMark);
    if (read.writesBackAsRead)
        FUZZ_CHECK(written == bytes);
    if (read.standIns == 0)
        FUZZ_CHECK(codec.decode(written) == read.text);
}

void textReadsBack(const Codec &codec, const QString &text)
{
    const QList<Cp932Unencodable> found = codec.findUnencodable(text);
    FUZZ_CHECK(listsUnencodableInOrder(text, found));
    // Stand-ins are bytes: side by side they may form a character, so they need not read back.
    if (hasCp932StandIn(text))
        return;
    for (auto replacement :
         {Cp932Replacement::HtmlNumericReference, Cp932Replacement::QuestionMark}) {
        FUZZ_CHECK(codec.decode(codec.encode(text, replacement))
                   == withReplaced(text, found, replacement));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const QString text = utf16FromBytes(data, size);
    for (const Codec *codec : {&kEucJp, &kIso2022Jp}) {
        bytesComeBack(*codec, bytes);
        textReadsBack(*codec, text);
    }
    if (eucJpDecodesStrictly(bytes))
        FUZZ_CHECK(systemEucJpMsText(bytes) == decodeEucJp(bytes));
    return 0;
}
