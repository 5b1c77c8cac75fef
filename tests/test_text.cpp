#include "support/drawnstate.h"
#include "text/cp932.h"
#include "text/cp932table.h"
#include "text/eucjp.h"
#include "text/fileencoding.h"
#include "text/htmlcharset.h"
#include "text/iso2022jp.h"
#include "text/textformat.h"
#include "text/tool.h"
#include "text/unicodetext.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>
#include <QTest>

#include <algorithm>

#ifdef Q_OS_LINUX
#    include <iconv.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// Every string of at most maxLength characters drawn from alphabet, the empty one first.
QStringList allStrings(QStringView alphabet, int maxLength)
{
    // The list grows in layers, one for each length, and starts with the layer of length 0, a
    // single null string. With the alphabet "ab" and maxLength 2 it becomes "", a, b, aa, ab, ba,
    // bb: 1 + 2 + 4 = 7 strings. The count rises with the power of the length, so a larger limit
    // quickly makes the tests slow.
    QStringList strings{QString()};
    qsizetype begin = 0;
    for (int length = 1; length <= maxLength; ++length) {
        // The end is taken before anything is appended, so the loop extends just the strings of
        // the previous length. Were the size read anew in the loop, the strings just added would
        // be extended too and the loop would not end.
        const qsizetype end = strings.size();
        for (qsizetype i = begin; i < end; ++i) {
            for (QChar c : alphabet)
                strings.append(strings[i] + c);
        }
        // What was appended in this round becomes the layer that the next round extends.
        begin = end;
    }
    return strings;
}

QString units(std::initializer_list<char16_t> list)
{
    QString text;
    for (char16_t unit : list)
        text.append(QChar(unit));
    return text;
}

// Takes ints so that bytes above 0x7F can be listed without a cast at each place. Values must lie
// in 0 to 0xFF. The length comes from the list and not from a terminator, so a 0x00 among the
// bytes is kept.
QByteArray bytesOf(std::initializer_list<int> list)
{
    QByteArray bytes;
    for (int b : list)
        bytes.append(char(b));
    return bytes;
}

// Turns a code number into the bytes a file holds, the high byte first: 0x82A0 becomes 82 A0,
// while 0x80 is below 0x100 and becomes the single byte 80. One loop can thus run over single-byte
// and double-byte codes alike.
QByteArray codeBytes(int code)
{
    return code < 0x100 ? bytesOf({code}) : bytesOf({code >> 8, code & 0xFF});
}

bool isLeadByte(int b)
{
    // The two ranges hold 31 + 29 = 60 bytes. Outside them lie ASCII, the half-width katakana 0xA1
    // to 0xDF, and 0x80, 0xA0 and 0xFD to 0xFF, which are read as characters on their own.
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool isTrailByte(int b)
{
    // The gap at 0x7F is deliberate: that byte is never the second of a pair. The ranges hold 63 +
    // 125 = 188 bytes, so 60 lead bytes give 60 * 188 = 11280 possible codes.
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// Codes that read as a character Windows writes with another code.
bool isInDuplicateRange(int code)
{
    // The bounds are compared as plain numbers, so the first range also spans values that read as
    // no character, such as 0xEEED. A caller has to check as well that the code reads as one
    // character. Of the 2 * 188 = 376 well-formed codes in the first range 374 do; the next two
    // ranges add 11 + 4 = 15 and the last three 3 + 3 + 3 = 9.
    return (code >= 0xED40 && code <= 0xEEFC)     // NEC-selected IBM extensions, all of them
           || (code >= 0xFA4A && code <= 0xFA54)  // IBM Roman numerals and not sign
           || (code >= 0xFA58 && code <= 0xFA5B)  // IBM ㈱ № ℡ ∵
           || (code >= 0x8790 && code <= 0x8792)  // NEC row 13: ≒ ≡ ∫
           || (code >= 0x8795 && code <= 0x8797)  // √ ⊥ ∠
           || (code >= 0x879A && code <= 0x879C); // ∵ ∩ ∪
}

// Every sequence of 1 to maxLength bytes drawn from alphabet.
QList<QByteArray> allByteSequences(QByteArrayView alphabet, int maxLength)
{
    QList<QByteArray> all;
    // The empty sequence only seeds the first round and is not part of the result. An alphabet of
    // 20 bytes and maxLength 4 give 20 + 400 + 8000 + 160000 = 168420 sequences.
    QList<QByteArray> shorter{QByteArray()};
    for (int length = 1; length <= maxLength; ++length) {
        QList<QByteArray> longer;
        // The constant view keeps the range loop from detaching the list, which could otherwise
        // copy it.
        for (const QByteArray &sequence : std::as_const(shorter)) {
            for (char b : alphabet)
                longer.append(sequence + b);
        }
        all += longer;
        // The next round extends only the sequences of this length; extending everything in the
        // result would produce the same sequence more than once.
        shorter = longer;
    }
    return all;
}

QList<int> allDoubleByteCodes()
{
    QList<int> codes;
    for (int lead = 0; lead < 0x100; ++lead) {
        for (int trail = 0; trail < 0x100; ++trail) {
            if (isLeadByte(lead) && isTrailByte(trail))
                codes.append(lead << 8 | trail);
        }
    }
    return codes;
}

// Every character that some single byte or double-byte code reads as.
QSet<char16_t> charactersTheCodePageReads()
{
    // A set, because several codes may read as the same character. The 9604 double-byte codes that
    // read as a character include 398 duplicates, which leaves 9206, and 196 single bytes join
    // them: 9402 characters in all. The set's order is not defined, so no test may depend on it.
    QSet<char16_t> read;
    QList<int> codes = allDoubleByteCodes();
    for (int b = 0; b < 0x100; ++b)
        codes.append(b);
    for (int code : codes) {
        const QString text = decodeCp932(codeBytes(code));
        if (text.size() == 1 && !text[0].isSurrogate())
            read.insert(text[0].unicode());
    }
    return read;
}

// Opens the file without text mode, so that line breaks and all other bytes arrive as they are
// stored. A file that cannot be opened ends the whole run, since an empty result could let a
// comparison pass or fail for the wrong reason.
QByteArray fixture(QStringView name)
{
    QFile file(QStringLiteral(KTPON_FIXTURES "/text/") + name.toString());
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no fixture %s", qPrintable(name.toString()));
    return file.readAll();
}

// Whether text holds a stand-in: a low surrogate of the stand-ins' range that is no pair's half.
bool hasStandIn(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].unicode() >= 0xDC00 && text[i].unicode() <= 0xDCFF)
            return true;
    }
    return false;
}

// The bytes of text in UTF-16, high byte first, as iconv is given and gives it here.
QByteArray utf16Be(QStringView text)
{
    // No byte-order mark is written, as the converters are opened for UTF-16BE, where the order is
    // fixed by the name. U+3042 becomes 30 42.
    QByteArray bytes;
    for (QChar unit : text) {
        bytes.append(char(unit.unicode() >> 8));
        bytes.append(char(unit.unicode() & 0xFF));
    }
    return bytes;
}

QString fromUtf16Be(QByteArrayView bytes)
{
    QString text;
    // The casts to uchar stop a byte above 0x7F from being widened as a negative number, which
    // would fill the high byte with ones. An odd last byte is dropped by the loop's condition.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text.append(QChar(char16_t(uchar(bytes[i]) << 8 | uchar(bytes[i + 1]))));
    return text;
}

#ifdef Q_OS_LINUX
// The system's converter, to judge the program's tables by: one whole conversion at a time.
class Iconv
{
public:
    // The arguments stand in the order of iconv_open: the target first, then the source. A pair of
    // names that the system does not know ends the run, so a constructed object holds an open
    // descriptor.
    Iconv(const char *to, const char *from)
        : m_cd(iconv_open(to, from))
    {
        if (m_cd == iconv_t(-1))
            qFatal("iconv cannot convert from %s to %s", from, to);
    }
    ~Iconv() { iconv_close(m_cd); }
    // The object owns its descriptor and closes it in the destructor; a copy would close the same
    // one a second time.
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;

    // All of input converted, back in the initial state at the end, or nothing where any of it
    // does not convert.
    std::optional<QByteArray> operator()(QByteArrayView input) const
    {
        // Puts the descriptor back into its initial state. An earlier call may have stopped in the
        // middle of an input, and a shift state left from it would change how this input is
        // converted.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        // iconv takes a pointer to non-const characters and moves it forward, so it is given a
        // copy and the caller's bytes stay untouched.
        QByteArray in = input.toByteArray();
        // Leaves ample room for the conversions made here: a two-byte code in ISO-2022-JP becomes
        // 3 + 2 + 3 = 8 bytes with its escape sequences, and the buffer for it has 4 * 2 + 16 =
        // 24. Output that did not fit would count as a failed conversion.
        QByteArray out(4 * in.size() + 16, Qt::Uninitialized);
        char *inAt = in.data();
        char *outAt = out.data();
        size_t inLeft = size_t(in.size());
        size_t outLeft = size_t(out.size());
        // The order matters. The first call converts the input and must use it up; only then does
        // the second call, with a null input, write what returns to the initial state, such as ESC
        // ( B after kanji in ISO-2022-JP. Without it the result would lack the closing sequence
        // that the program's own encoder writes.
        if (iconv(m_cd, &inAt, &inLeft, &outAt, &outLeft) == size_t(-1) || inLeft != 0
            || iconv(m_cd, nullptr, nullptr, &outAt, &outLeft) == size_t(-1))
            return std::nullopt;
        // outAt was moved by both calls, so its distance from the start is the number of bytes
        // written.
        out.truncate(outAt - out.data());
        return out;
    }

private:
    // Carries the conversion state as well as the tables, so even the const call operator changes
    // what lies behind it.
    iconv_t m_cd;
};
#endif

// Every sequence that EUC-JP could read as one character: two bytes from 0xA1, SS2 and a byte of
// half-width katakana, SS3 and two bytes from 0xA1.
QList<QByteArray> allEucJpCodes()
{
    // Two bytes from 94 each give 8836 pairs, each listed once as it is and once behind 0x8F; with
    // the 63 katakana codes that makes 17735 sequences. Many of them are assigned no character.
    QList<QByteArray> codes;
    for (int first = 0xA1; first <= 0xFE; ++first) {
        for (int second = 0xA1; second <= 0xFE; ++second) {
            codes.append(bytesOf({first, second}));
            codes.append(bytesOf({0x8F, first, second}));
        }
    }
    for (int kana = 0xA1; kana <= 0xDF; ++kana)
        codes.append(bytesOf({0x8E, kana}));
    return codes;
}

// Every sequence of 1 to maxLength pieces drawn from pieces, joined.
QList<QByteArray> allJoinedSequences(const QList<QByteArray> &pieces, int maxLength)
{
    // The same growth by layers as allByteSequences, but maxLength counts pieces and not bytes:
    // four pieces of three bytes give a sequence of twelve. That lets whole escape sequences stand
    // at each place without trying the countless byte strings that are none.
    QList<QByteArray> all;
    QList<QByteArray> shorter{QByteArray()};
    for (int length = 1; length <= maxLength; ++length) {
        QList<QByteArray> longer;
        for (const QByteArray &sequence : std::as_const(shorter)) {
            for (const QByteArray &piece : pieces)
                longer.append(sequence + piece);
        }
        all += longer;
        shorter = longer;
    }
    return all;
}

// A text that every form holds and recognises: mostly ASCII, as UTF-16 without a mark needs, with
// kanji that only EUC-JP reads, the NEC and IBM extensions, half-width katakana, user-defined
// characters and Windows' reading of byte 0x80.
QString textOfEveryForm()
{
    // The line breaks are CR LF, the form text has in memory whatever breaks its file uses. The
    // text ends without one, since the writer adds the break after the last line and the reader
    // takes it off again. A character put in here must be one that all encodings of allEncodings
    // can hold.
    return u"日本語のテキスト、①㈱髙ⅰ纊∵～ｱﾟ\uE000\uE757\u0080\r\n"
           u"The quick brown fox jumps over the lazy dog.\r\n"
           u"Pack my box with five dozen liquor jugs.\r\n"
           u"\ta\\b~c 0123456789"_s;
}

// Turns the bytes of a UTF-8 fixture into the text that reading the tested file should give. The
// fixture must use bare LF and end with one: a CR LF in it would become CR CR LF, and without a
// final break the chop would take two characters of the last line.
QString modelTextOf(const QByteArray &utf8)
{
    QString text = QString::fromUtf8(utf8).replace(u"\n"_s, u"\r\n"_s);
    text.chop(2);
    return text;
}

// A list kept by hand. A new encoding is covered by the tests that loop over the encodings or
// forms only once it is entered here.
QList<FileEncoding> allEncodings()
{
    return {FileEncoding::Cp932,
            FileEncoding::EucJp,
            FileEncoding::Iso2022Jp,
            FileEncoding::Utf8,
            FileEncoding::Utf8WithBom,
            FileEncoding::Utf16Le,
            FileEncoding::Utf16Be,
            FileEncoding::Utf16LeWithBom,
            FileEncoding::Utf16BeWithBom};
}

// Pairs the nine encodings with both kinds of line break, 18 forms in all, grouped by encoding.
QList<FileForm> allForms()
{
    QList<FileForm> forms;
    for (FileEncoding encoding : allEncodings()) {
        for (LineBreaks lineBreaks : {LineBreaks::CrLf, LineBreaks::Lf})
            forms.append({encoding, lineBreaks});
    }
    return forms;
}

// Whether text is nothing but stand-ins.
bool isStandIns(QStringView text)
{
    // True for an empty text too, and a low half of a real pair would pass, so a caller also
    // compares the text's length with the number of bytes.
    return std::all_of(text.begin(), text.end(), [](QChar unit) {
        return unit.unicode() >= 0xDC00 && unit.unicode() <= 0xDCFF;
    });
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and finds each table by the
// _data ending, so a renamed slot needs its _data partner renamed with it. The object holds no
// fields: tests share nothing and can be run singly.
class TestText : public QObject
{
    Q_OBJECT

private slots:
    void findFromGivesTheFirstPositionAtOrAfterStart_data();
    void findFromGivesTheFirstPositionAtOrAfterStart();
    void findFromAgreesWithIndexOfOnEveryShortText();
    void replaceStrReplacesLeftToRightWithoutRescanning_data();
    void replaceStrReplacesLeftToRightWithoutRescanning();
    void replaceStrAndCountCharsAgreeWithQStringOnEveryShortText();
    void countCharsLeavesOutLineBreaks_data();
    void countCharsLeavesOutLineBreaks();
    void ntoBrAndBrtoNConvertBreaksAndTags_data();
    void ntoBrAndBrtoNConvertBreaksAndTags();
    void brtoNUndoesNtoBrOnEveryShortTextWithoutTag();
    void youbiStrNamesTheWeekday_data();
    void youbiStrNamesTheWeekday();

    void cp932ReadsAndWritesAsWindows_data();
    void cp932ReadsAndWritesAsWindows();
    void cp932ReadsAsManyCodesAsWindows();
    void everySingleByteRoundTrips();
    void everyDoubleByteCodeRoundTripsExceptWindowsDuplicates();
    void duplicatesAreWrittenAsTheCodeWindowsPrefers_data();
    void duplicatesAreWrittenAsTheCodeWindowsPrefers();
    void everyShortByteSequenceRoundTrips();
    void cp932WritesExactlyTheCharactersItReads();
    void unencodableCharactersAreFoundAndReplaced_data();
    void unencodableCharactersAreFoundAndReplaced();

    void utf8KeepsEveryInvalidByteAsAStandIn_data();
    void utf8KeepsEveryInvalidByteAsAStandIn();
    void utf8AgreesWithQtOnValidTextAndRoundTripsEveryShortSequence();
    void utf16KeepsLoneSurrogatesAndAnOddByteAsStandIns_data();
    void utf16KeepsLoneSurrogatesAndAnOddByteAsStandIns();
    void htmlCharsetIsFoundAsBrowsersFindIt_data();
    void htmlCharsetIsFoundAsBrowsersFindIt();
    void fileEncodingIsRecognized_data();
    void fileEncodingIsRecognized();

    void cp932TablesAreIconvsOnEveryCode();
    void eucJpWritesEveryCharacterOfTheCodePageAsEucJpMs();
    void eucJpReadsEveryCodeAsEucJpMsDoes();
    void iso2022JpWritesJisX0208AsIconvDoes();
    void everyCharacterOfTheCodePageSurvivesEucJpAndIso2022Jp();
    void extensionsAreWrittenAsEucJpMsAndWindowsWriteThem_data();
    void extensionsAreWrittenAsEucJpMsAndWindowsWriteThem();
    void everyShortEucJpSequenceComesBack();
    void everyShortIso2022JpSequenceComesBack();
    void unencodableCharactersDependOnTheEncoding_data();
    void unencodableCharactersDependOnTheEncoding();

    void readingInAChosenEncoding_data();
    void readingInAChosenEncoding();
    void everyFormReadsBackInEveryOtherForm_data();
    void everyFormReadsBackInEveryOtherForm();
    void japaneseFilesReadAsTheirTextAndWriteBackUnchanged_data();
    void japaneseFilesReadAsTheirTextAndWriteBackUnchanged();
    void utf16WithoutMarkWritesBackUnchanged_data();
    void utf16WithoutMarkWritesBackUnchanged();
    void unchangedLinesKeepTheirBytesInEveryEncoding_data();
    void unchangedLinesKeepTheirBytesInEveryEncoding();
    void lineTypedIntoEucJpFileIsWrittenInEucJp();
    void editedEucJpLineKeepsItsCodes();
    void htmlCharsetDeclarationIsFoundWhereTheTextIsWritten_data();
    void htmlCharsetDeclarationIsFoundWhereTheTextIsWritten();
    void htmlCharsetLabelsNameTheirEncodings();
    void fileFormNamesStayAndParseBack_data();
    void fileFormNamesStayAndParseBack();
};

void TestText::findFromGivesTheFirstPositionAtOrAfterStart_data()
{
    // The column's name and type must match the QFETCH in the test, and a row's values must follow
    // the order in which the columns were added. Positions count from 1, and 0 means that nothing
    // was found.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sought");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("position");
    // clang-format off
    QTest::newRow("second occurrence from 2")          << u"abcabc"_s << u"abc"_s << 2 << 4;
    // From position 5 only "bc" is left, so the occurrence at 4 is already behind the start.
    QTest::newRow("none left from 5")                  << u"abcabc"_s << u"abc"_s << 5 << 0;
    QTest::newRow("first occurrence from 1")           << u"abcabc"_s << u"abc"_s << 1 << 1;
    QTest::newRow("empty text holds nothing")          << QString()   << u"a"_s   << 1 << 0;
    // An empty text gives 0 even for an empty search, while in a text that is not empty the empty
    // search is found at the start itself, up to one place past the end. The rows below fix that
    // border for "abc": 4 gives 4, and 5 gives 0.
    QTest::newRow("empty text, empty sought")          << QString()   << QString() << 1 << 0;
    QTest::newRow("empty sought found at start")       << u"abc"_s    << QString() << 2 << 2;
    QTest::newRow("empty sought just past the end")    << u"abc"_s    << QString() << 4 << 4;
    QTest::newRow("empty sought beyond the end")       << u"abc"_s    << QString() << 5 << 0;
    QTest::newRow("start beyond the end")              << u"abc"_s    << u"c"_s   << 9 << 0;
    QTest::newRow("occurrence that ends the text")     << u"xab"_s    << u"ab"_s  << 1 << 2;
    QTest::newRow("sought longer than the rest")       << u"abc"_s    << u"bcd"_s << 1 << 0;
    QTest::newRow("case counts")                       << u"Abc"_s    << u"a"_s   << 1 << 0;
    QTest::newRow("full width is not half width")      << u"ＡA"_s    << u"A"_s   << 1 << 2;
    QTest::newRow("katakana is not hiragana")          << u"アあ"_s   << u"あ"_s  << 1 << 2;
    // The first CR stands alone; the line break is made by the second CR and the LF, so it begins
    // at position 2.
    QTest::newRow("line break inside CR CR LF")        << u"\r\r\n"_s << u"\r\n"_s << 1 << 2;
    QTest::newRow("lone LF is not a line break")       << u"a\nb"_s   << u"\r\n"_s << 1 << 0;
    // Positions count UTF-16 units: the emoji takes 1 and 2, so the x stands at 3.
    QTest::newRow("surrogate pair counts as two")      << u"😀x"_s    << u"x"_s   << 1 << 3;
    // A start below 1 counts as 1 and is not an error, which the row after this one shows for the
    // empty search as well.
    QTest::newRow("start below 1 searches from 1")     << u"abc"_s    << u"a"_s   << 0 << 1;
    QTest::newRow("empty sought, start below 1")       << u"abc"_s    << QString() << -5 << 1;
    // clang-format on
}

void TestText::findFromGivesTheFirstPositionAtOrAfterStart()
{
    QFETCH(QString, text);
    QFETCH(QString, sought);
    QFETCH(int, start);
    QFETCH(int, position);
    QCOMPARE(FindFrom(text, sought, start), position);
}

void TestText::findFromAgreesWithIndexOfOnEveryShortText()
{
    // Four characters give 5461 texts of up to six characters and 85 searches of up to three. CR
    // and LF are in the alphabet because a search for a line break has to tell CR LF from either
    // character alone.
    const QStringList texts = allStrings(u"ab\r\n", 6);
    const QStringList soughts = allStrings(u"ab\r\n", 3);
    for (const QString &text : texts) {
        for (const QString &sought : soughts) {
            // The start runs two places beyond the last character, so both the place just past the
            // end, where an empty search still succeeds, and the first one beyond it, where
            // nothing does, are tried.
            for (int start = 1; start <= text.size() + 2; ++start) {
                // indexOf counts from 0 and gives -1 for nothing found, so adding 1 yields both
                // the one-based position and the 0. The empty text is set apart because indexOf
                // would find an empty search in it at 0, which would make 1 where FindFrom gives
                // 0.
                const int expected = text.isEmpty() ? 0 : int(text.indexOf(sought, start - 1)) + 1;
                // A plain comparison, with the message built only on failure: about 3.6 million
                // calls are made here, and a formatted message for each would dominate the running
                // time.
                if (FindFrom(text, sought, start) != expected) {
                    QFAIL(qPrintable(u"FindFrom(\"%1\", \"%2\", %3) gives %4, expected %5"_s
                                         .arg(visible(text), visible(sought))
                                         .arg(start)
                                         .arg(FindFrom(text, sought, start))
                                         .arg(expected)));
                }
            }
        }
    }
}

void TestText::replaceStrReplacesLeftToRightWithoutRescanning_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("result");
    // clang-format off
    QTest::newRow("no overlapping occurrences")        << u"aaa"_s  << u"aa"_s << u"b"_s  << u"ba"_s;
    // The inserted "aa" holds the search text again. Were the search to resume inside it, the
    // replacing would never end; it resumes behind the insertion, so two occurrences give four
    // characters.
    QTest::newRow("inserted text is not searched")     << u"aa"_s   << u"a"_s  << u"aa"_s << u"aaaa"_s;
    QTest::newRow("occurrence that ends the text")     << u"xab"_s  << u"ab"_s << QString() << u"x"_s;
    QTest::newRow("adjacent occurrences")              << u"abab"_s << u"ab"_s << u"X"_s  << u"XX"_s;
    QTest::newRow("case counts")                       << u"Abc"_s  << u"a"_s  << u"X"_s  << u"Abc"_s;
    QTest::newRow("search that does not occur")        << u"abc"_s  << u"d"_s  << u"X"_s  << u"abc"_s;
    // An empty search leaves the text as it is. QString::replace is no model for this case, so the
    // exhaustive test leaves empty searches out and this row alone fixes the rule.
    QTest::newRow("empty search")                      << u"abc"_s  << QString() << u"X"_s << u"abc"_s;
    QTest::newRow("empty text")                        << QString() << u"a"_s  << u"X"_s  << QString();
    QTest::newRow("text between occurrences kept")     << u"1a22a333"_s << u"a"_s << u"-"_s << u"1-22-333"_s;
    QTest::newRow("whole text replaced")               << u"ab"_s   << u"ab"_s << u"日本"_s << u"日本"_s;
    QTest::newRow("quotes removed")                    << u"\"C:\\a b.txt\""_s << u"\""_s << QString() << u"C:\\a b.txt"_s;
    // The _s suffix takes the length from the literal, so both NULs belong to the text and the
    // search is a string of one NUL character. Built from a plain pointer, the strings would end
    // before them.
    QTest::newRow("NUL characters removed")            << u"ＭＳ\0\0"_s << u"\0"_s << QString() << u"ＭＳ"_s;
    // Only CR LF matches, so the lone LF before the c gets no tab.
    QTest::newRow("line breaks indented")              << u"a\r\nb\nc"_s << u"\r\n"_s << u"\r\n\t"_s << u"a\r\n\tb\nc"_s;
    // clang-format on
}

void TestText::replaceStrReplacesLeftToRightWithoutRescanning()
{
    QFETCH(QString, text);
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    QFETCH(QString, result);
    // Kept to show that ReplaceStr hands back a new string and leaves its argument alone. The two
    // share their data until one is written to, so the copy costs little and still holds the old
    // value afterwards.
    const QString original = text;
    QCOMPARE(ReplaceStr(text, search, replacement), result);
    QCOMPARE(text, original);
}

// QString::replace shares the left-to-right, non-overlapping rule for a search that is not empty.
void TestText::replaceStrAndCountCharsAgreeWithQStringOnEveryShortText()
{
    const QStringList texts = allStrings(u"ab\r\n", 6);
    // The empty string comes first in the list, and mid(1) drops it, which leaves 20 searches of
    // one or two characters.
    const QStringList searches = allStrings(u"ab\r\n", 2).mid(1);
    const QStringList replacements{QString(), u"a"_s, u"ba"_s, u"\r\n"_s, u"xyz"_s};
    for (const QString &text : texts) {
        // Each CR LF takes two characters out of the count, while a lone CR or LF counts as one:
        // "ab", CR LF, "cd" has 6 - 2 = 4.
        const int expectedCount = int(text.size() - 2 * text.count(u"\r\n"_s));
        QVERIFY2(CountChars(text) == expectedCount, qPrintable(visible(text)));
        for (const QString &search : searches) {
            for (const QString &replacement : replacements) {
                // replace changes the string it is called on, so it works on a temporary copy and
                // the list of texts stays intact.
                const QString expected = QString(text).replace(search, replacement);
                if (ReplaceStr(text, search, replacement) != expected) {
                    QFAIL(qPrintable(
                        u"ReplaceStr(\"%1\", \"%2\", \"%3\") differs"_s.arg(visible(text),
                                                                            visible(search),
                                                                            visible(replacement))));
                }
            }
        }
    }
}

void TestText::countCharsLeavesOutLineBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    // clang-format off
    QTest::newRow("empty text")              << QString()          << 0;
    QTest::newRow("line break alone")        << u"\r\n"_s          << 0;
    QTest::newRow("two lines")               << u"ab\r\ncd"_s      << 4;
    // Only the second CR forms a break with the LF, so 3 - 2 = 1 character is left: the first CR.
    QTest::newRow("CR before a line break")  << u"\r\r\n"_s        << 1;
    // In this order the two characters form no line break, so both are counted.
    QTest::newRow("LF then CR")              << u"\n\r"_s          << 2;
    QTest::newRow("three kanji")             << u"漢字列"_s        << 3;
    QTest::newRow("lone CR and lone LF")     << u"a\rb\nc"_s       << 5;
    QTest::newRow("CR LF LF")                << u"\r\n\n"_s        << 1;
    QTest::newRow("empty lines")             << u"\r\n\r\n\r\n"_s  << 0;
    // clang-format on
}

void TestText::countCharsLeavesOutLineBreaks()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QCOMPARE(CountChars(text), count);
}

void TestText::ntoBrAndBrtoNConvertBreaksAndTags_data()
{
    // Names the routine that the row runs. The test compares it with "NtoBr" and takes BrtoN for
    // any other value, so the name must be spelled exactly.
    QTest::addColumn<QString>("routine");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    // clang-format off
    QTest::newRow("NtoBr puts the tag after the break") << u"NtoBr"_s << u"a\r\nb"_s     << u"a\r\n<BR>b"_s;
    QTest::newRow("NtoBr on two breaks")                << u"NtoBr"_s << u"\r\n\r\n"_s   << u"\r\n<BR>\r\n<BR>"_s;
    QTest::newRow("NtoBr without a line break")         << u"NtoBr"_s << u"abc"_s        << u"abc"_s;
    QTest::newRow("NtoBr keeps a lone LF")              << u"NtoBr"_s << u"a\nb"_s       << u"a\nb"_s;
    QTest::newRow("NtoBr keeps a lone CR")              << u"NtoBr"_s << u"a\rb"_s       << u"a\rb"_s;
    QTest::newRow("NtoBr of the empty text")            << u"NtoBr"_s << QString()       << QString();
    QTest::newRow("BrtoN makes the tag a break")        << u"BrtoN"_s << u"a<BR>b"_s     << u"a\r\nb"_s;
    QTest::newRow("BrtoN removes a break")              << u"BrtoN"_s << u"a\r\nb"_s     << u"ab"_s;
    // The break is removed and the tag becomes a break, so the pair that NtoBr writes turns back
    // into one break and not two.
    QTest::newRow("BrtoN makes break and tag one")      << u"BrtoN"_s << u"a\r\n<BR>b"_s << u"a\r\nb"_s;
    QTest::newRow("BrtoN keeps a lower-case tag")       << u"BrtoN"_s << u"a<br>b"_s     << u"a<br>b"_s;
    QTest::newRow("BrtoN keeps a mixed-case tag")       << u"BrtoN"_s << u"a<Br>b"_s     << u"a<Br>b"_s;
    // Shows the order of the two steps: breaks are removed first, which joins "<B" and "R>" into a
    // tag, and then the tag becomes a break. In the other order the result would be "<BR>".
    QTest::newRow("BrtoN joins a tag split by a break") << u"BrtoN"_s << u"<B\r\nR>"_s   << u"\r\n"_s;
    QTest::newRow("BrtoN keeps a lone LF and CR")       << u"BrtoN"_s << u"a\nb\rc"_s    << u"a\nb\rc"_s;
    QTest::newRow("BrtoN of the empty text")            << u"BrtoN"_s << QString()       << QString();
    // clang-format on
}

void TestText::ntoBrAndBrtoNConvertBreaksAndTags()
{
    QFETCH(QString, routine);
    QFETCH(QString, text);
    QFETCH(QString, result);
    QCOMPARE(routine == u"NtoBr" ? NtoBr(text) : BrtoN(text), result);
}

void TestText::brtoNUndoesNtoBrOnEveryShortTextWithoutTag()
{
    // Besides a, CR and LF the alphabet holds the four characters of the tag one by one, so pieces
    // of a tag occur in all orders, also with a break between them. "<B", CR LF, "R>" becomes
    // "<B", CR LF, "<BR>R>" and comes back as it was.
    const QStringList texts = allStrings(u"a\r\n<BR>", 6);
    int checked = 0;
    for (const QString &text : texts) {
        // A tag already in the text cannot be told from one that NtoBr inserted: "<BR>" passes
        // NtoBr unchanged and then becomes a line break.
        if (text.contains(u"<BR>"_s))
            continue;
        ++checked;
        if (BrtoN(NtoBr(text)) != text)
            QFAIL(qPrintable(u"\"%1\" changes"_s.arg(visible(text))));
    }
    // Guards against a test that skips nearly everything and still passes. Seven characters and
    // lengths up to six give 137257 texts, of which 162 hold the tag, so 137095 are checked.
    QVERIFY(checked > 100000);
}

void TestText::youbiStrNamesTheWeekday_data()
{
    QTest::addColumn<int>("weekday");
    QTest::addColumn<QString>("name");
    // clang-format off
    QTest::newRow("1 is Sunday")      << 1 << u"日"_s;
    QTest::newRow("2 is Monday")      << 2 << u"月"_s;
    QTest::newRow("3 is Tuesday")     << 3 << u"火"_s;
    QTest::newRow("4 is Wednesday")   << 4 << u"水"_s;
    QTest::newRow("5 is Thursday")    << 5 << u"木"_s;
    QTest::newRow("6 is Friday")      << 6 << u"金"_s;
    QTest::newRow("7 is Saturday")    << 7 << u"土"_s;
    // Numbers outside 1 to 7 give an empty name. The comparison treats a null and an empty QString
    // as equal, so either would pass.
    QTest::newRow("0 has no name")    << 0 << QString();
    QTest::newRow("8 has no name")    << 8 << QString();
    QTest::newRow("-1 has no name")   << -1 << QString();
    // clang-format on
}

void TestText::youbiStrNamesTheWeekday()
{
    QFETCH(int, weekday);
    QFETCH(QString, name);
    QCOMPARE(YoubiStr(weekday), name);
}

void TestText::cp932ReadsAndWritesAsWindows_data()
{
    // Each row is checked in both directions, so it may list only codes that are written back as
    // themselves. Duplicates, which are written as another code, have a table of their own.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("0x5C is the backslash, not the yen sign") << bytesOf({0x5C})       << u"\\"_s;
    QTest::newRow("0x7E is the tilde, not the overline")     << bytesOf({0x7E})       << u"~"_s;
    QTest::newRow("NUL")                                      << bytesOf({0x00})       << units({0x0000});
    QTest::newRow("line break and tab")                       << QByteArray("\r\n\t")  << u"\r\n\t"_s;
    QTest::newRow("half-width katakana")                      << bytesOf({0xB1, 0xDF}) << u"ｱﾟ"_s;
    QTest::newRow("ideographic space")                        << bytesOf({0x81, 0x40}) << u"\u3000"_s;
    QTest::newRow("hiragana")                                 << bytesOf({0x82, 0xA0}) << u"あ"_s;
    // Read as U+FF5E and not as the wave dash U+301C, which other Shift-JIS tables give. For
    // several characters of this kind, from here to the not sign, the other tables' choice appears
    // among the unencodable characters further down.
    QTest::newRow("0x8160 is the full-width tilde")           << bytesOf({0x81, 0x60}) << u"\uFF5E"_s;
    QTest::newRow("0x815C is the horizontal bar")             << bytesOf({0x81, 0x5C}) << u"\u2015"_s;
    QTest::newRow("0x815F is the full-width backslash")       << bytesOf({0x81, 0x5F}) << u"\uFF3C"_s;
    QTest::newRow("0x8161 is the parallel sign")              << bytesOf({0x81, 0x61}) << u"\u2225"_s;
    QTest::newRow("0x817C is the full-width minus")           << bytesOf({0x81, 0x7C}) << u"\uFF0D"_s;
    QTest::newRow("0x8191 is the full-width cent sign")       << bytesOf({0x81, 0x91}) << u"\uFFE0"_s;
    QTest::newRow("0x8192 is the full-width pound sign")      << bytesOf({0x81, 0x92}) << u"\uFFE1"_s;
    QTest::newRow("0x81CA is the full-width not sign")        << bytesOf({0x81, 0xCA}) << u"\uFFE2"_s;
    QTest::newRow("circled one in the NEC row")               << bytesOf({0x87, 0x40}) << u"①"_s;
    QTest::newRow("parenthesised kabushiki")                  << bytesOf({0x87, 0x8A}) << u"㈱"_s;
    QTest::newRow("IBM extension kanji")                      << bytesOf({0xFB, 0xFC}) << u"髙"_s;
    QTest::newRow("small roman one as IBM writes it")         << bytesOf({0xFA, 0x40}) << u"ⅰ"_s;
    QTest::newRow("first user-defined code")                  << bytesOf({0xF0, 0x40}) << u"\uE000"_s;
    // The user-defined area covers ten lead bytes of 188 codes each, 1880 in all, mapped in order
    // from U+E000: the last is 0xE000 + 1879 = 0xE757.
    QTest::newRow("last user-defined code")                   << bytesOf({0xF9, 0xFC}) << u"\uE757"_s;
    QTest::newRow("single byte 0x80")                         << bytesOf({0x80})       << u"\u0080"_s;
    QTest::newRow("single byte 0xA0")                         << bytesOf({0xA0})       << u"\uF8F0"_s;
    QTest::newRow("single bytes 0xFD to 0xFF")                << bytesOf({0xFD, 0xFE, 0xFF}) << u"\uF8F1\uF8F2\uF8F3"_s;
    // A lead byte with nothing after it is kept as 0xDC00 + 0x82 = 0xDC82, so writing the text
    // gives back the very byte.
    QTest::newRow("lead byte at the end")                     << bytesOf({0x41, 0x82}) << units({'A', 0xDC82});
    QTest::newRow("lead byte before a line break")            << bytesOf({0x82, 0x0D, 0x0A}) << units({0xDC82, '\r', '\n'});
    QTest::newRow("lead byte before a space")                 << bytesOf({0x9F, 0x20}) << units({0xDC9F, ' '});
    QTest::newRow("undefined pair is two stand-ins")          << bytesOf({0x85, 0x40}) << units({0xDC85, 0xDC40});
    // The unassigned pair uses up two bytes, so reading goes on at the third and finds 82 A0. Had
    // only 0x85 been taken, 82 82 would have been read as a character and A0 left over.
    QTest::newRow("undefined pair before a defined one")      << bytesOf({0x85, 0x82, 0x82, 0xA0}) << units({0xDC85, 0xDC82, u'あ'});
    QTest::newRow("undefined code in the NEC-selected rows")  << bytesOf({0xEE, 0xED}) << units({0xDCEE, 0xDCED});
    // clang-format on
}

void TestText::cp932ReadsAndWritesAsWindows()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeCp932(bytes), text);
    // Checked before writing, so that a question mark put in for a character can be ruled out as
    // the cause of a difference below.
    QVERIFY(findUnencodableCp932(text).isEmpty());
    QCOMPARE(encodeCp932(text, Cp932Replacement::QuestionMark), bytes);
}

// Windows reads 7724 codes of the JIS rows and the NEC and IBM extensions, and the 1880
// user-defined codes 0xF040-0xF9FC; every single byte but the lead bytes.
void TestText::cp932ReadsAsManyCodesAsWindows()
{
    int doubleByte = 0;
    int userDefined = 0;
    for (int code : allDoubleByteCodes()) {
        const QString text = decodeCp932(codeBytes(code));
        if (text.size() == 1) {
            ++doubleByte;
            userDefined += text[0].unicode() >= 0xE000 && text[0].unicode() <= 0xE757;
        }
    }
    QCOMPARE(doubleByte, 7724 + 1880);
    QCOMPARE(userDefined, 1880);
    int singleByte = 0;
    for (int b = 0; b < 0x100; ++b)
        singleByte += !decodeCp932(bytesOf({b}))[0].isSurrogate();
    QCOMPARE(singleByte, 0x100 - 60);
}

void TestText::everySingleByteRoundTrips()
{
    for (int b = 0; b < 0x100; ++b) {
        const QByteArray bytes = bytesOf({b});
        const QString text = decodeCp932(bytes);
        QCOMPARE(text.size(), 1);
        QCOMPARE(text[0].isSurrogate(), isLeadByte(b));
        QCOMPARE(encodeCp932(text, Cp932Replacement::QuestionMark), bytes);
    }
}

void TestText::everyDoubleByteCodeRoundTripsExceptWindowsDuplicates()
{
    int duplicates = 0;
    for (int code : allDoubleByteCodes()) {
        const QByteArray bytes = codeBytes(code);
        const QString text = decodeCp932(bytes);
        const QByteArray written = encodeCp932(text, Cp932Replacement::QuestionMark);
        const bool isDuplicate = text.size() == 1 && isInDuplicateRange(code);
        if (isDuplicate) {
            ++duplicates;
            // A duplicate must come out as a different code that reads as the same character.
            // Which code that is stays open here and is fixed by the table of duplicates.
            QVERIFY2(written != bytes, qPrintable(QString::number(code, 16)));
            QCOMPARE(decodeCp932(written), text);
        } else {
            QVERIFY2(written == bytes, qPrintable(QString::number(code, 16)));
        }
    }
    QCOMPARE(duplicates, 374 + 15 + 9);
}

void TestText::duplicatesAreWrittenAsTheCodeWindowsPrefers_data()
{
    // The rows show which code wins when several read alike: a code of the JIS rows before one of
    // NEC row 13, that before an IBM extension, and an IBM extension before an NEC-selected one.
    // 0xFA5B therefore becomes 0x81E6 and not 0x879A.
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("written");
    // clang-format off
    QTest::newRow("NEC-selected kanji as IBM kanji")          << 0xED40 << 0xFA5C;
    QTest::newRow("NEC-selected 髙 as IBM 髙")                << 0xEEE0 << 0xFBFC;
    QTest::newRow("NEC-selected small roman one as IBM")      << 0xEEEF << 0xFA40;
    QTest::newRow("NEC-selected not sign as the JIS one")     << 0xEEF9 << 0x81CA;
    QTest::newRow("IBM not sign as the JIS one")              << 0xFA54 << 0x81CA;
    QTest::newRow("IBM roman one as the NEC one")             << 0xFA4A << 0x8754;
    QTest::newRow("IBM kabushiki as the NEC one")             << 0xFA58 << 0x878A;
    QTest::newRow("IBM because-sign as the JIS one")          << 0xFA5B << 0x81E6;
    QTest::newRow("NEC because-sign as the JIS one")          << 0x879A << 0x81E6;
    QTest::newRow("NEC nearly-equal as the JIS one")          << 0x8790 << 0x81E0;
    QTest::newRow("NEC union as the JIS one")                 << 0x879C << 0x81BE;
    // clang-format on
}

void TestText::duplicatesAreWrittenAsTheCodeWindowsPrefers()
{
    QFETCH(int, code);
    QFETCH(int, written);
    QCOMPARE(encodeCp932(decodeCp932(codeBytes(code)), Cp932Replacement::QuestionMark),
             codeBytes(written));
}

// Stand-ins and real characters mixed in every order: the bytes come back unchanged. The
// alphabet holds lead bytes of defined, undefined and user-defined rows, trail bytes, the five
// bytes Windows reads on its own, and no byte of a duplicate code.
void TestText::everyShortByteSequenceRoundTrips()
{
    // Duplicate codes begin with 0x87, 0xED, 0xEE or 0xFA. None of these is in the list, and a new
    // byte must keep it so, because a duplicate would be written as another code and fail the
    // comparison. The 20 bytes give 168420 sequences.
    const QByteArray alphabet = bytesOf({0x00, 0x0A, 0x0D, 0x40, 0x5C, 0x7E, 0x7F,
                                         0x80, 0x81, 0x85, 0x9F, 0xA0, 0xA1, 0xDF,
                                         0xE0, 0xEF, 0xF0, 0xFC, 0xFD, 0xFF});
    for (const QByteArray &bytes : allByteSequences(alphabet, 4)) {
        const QString text = decodeCp932(bytes);
        if (encodeCp932(text, Cp932Replacement::QuestionMark) != bytes)
            QFAIL(bytes.toHex(' ').constData());
    }
}

// A character is written when some code reads as it, and it reads back as itself: no best fit,
// no one-way mapping (glibc alone writes the yen sign as 0x5C or the wave dash as 0x8160).
void TestText::cp932WritesExactlyTheCharactersItReads()
{
    const QSet<char16_t> read = charactersTheCodePageReads();
    // The counter is an int because a char16_t would wrap from 0xFFFF to 0 and never reach the
    // limit.
    for (int unit = 0; unit < 0x10000; ++unit) {
        if (unit >= 0xD800 && unit <= 0xDFFF)
            continue;
        const QString text = units({char16_t(unit)});
        const bool writes = findUnencodableCp932(text).isEmpty();
        // The equality works both ways: a character that is read but cannot be written fails, and
        // so does one that can be written though no code reads as it.
        QVERIFY2(writes == read.contains(char16_t(unit)), qPrintable(QString::number(unit, 16)));
        if (writes)
            QCOMPARE(decodeCp932(encodeCp932(text, Cp932Replacement::QuestionMark)), text);
    }
}

void TestText::unencodableCharactersAreFoundAndReplaced_data()
{
    // Positions count UTF-16 units in the text, while code points name whole characters, so a
    // surrogate pair gives one entry at the place of its first half. The last two columns hold the
    // bytes for the two ways of replacing what cannot be written.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qsizetype>>("positions");
    QTest::addColumn<QList<uint>>("codePoints");
    QTest::addColumn<QByteArray>("withReferences");
    QTest::addColumn<QByteArray>("withQuestionMarks");
    using P = QList<qsizetype>;
    using C = QList<uint>;
    // clang-format off
    QTest::newRow("wave dash")             << u"a\u301Cb"_s << P{1} << C{0x301C} << QByteArray("a&#x301C;b") << QByteArray("a?b");
    QTest::newRow("yen sign")              << u"\u00A5"_s   << P{0} << C{0xA5}   << QByteArray("&#xA5;")     << QByteArray("?");
    QTest::newRow("overline")              << u"\u203E"_s   << P{0} << C{0x203E} << QByteArray("&#x203E;")   << QByteArray("?");
    QTest::newRow("em dash")               << u"\u2014"_s   << P{0} << C{0x2014} << QByteArray("&#x2014;")   << QByteArray("?");
    QTest::newRow("double vertical line")  << u"\u2016"_s   << P{0} << C{0x2016} << QByteArray("&#x2016;")   << QByteArray("?");
    QTest::newRow("minus sign")            << u"\u2212"_s   << P{0} << C{0x2212} << QByteArray("&#x2212;")   << QByteArray("?");
    QTest::newRow("cent, pound, not")      << u"\u00A2\u00A3\u00AC"_s << P{0, 1, 2} << C{0xA2, 0xA3, 0xAC}
                                           << QByteArray("&#xA2;&#xA3;&#xAC;") << QByteArray("???");
    QTest::newRow("accented letter")       << u"café"_s     << P{3} << C{0xE9}   << QByteArray("caf&#xE9;")  << QByteArray("caf?");
    // The pair takes two units but gives one entry, one reference with the whole code point and
    // one question mark.
    QTest::newRow("surrogate pair is one") << u"😀あ"_s     << P{0} << C{0x1F600} << QByteArray("&#x1F600;\x82\xA0") << QByteArray("?\x82\xA0");
    QTest::newRow("lone high surrogate")   << units({'a', 0xD800}) << P{1} << C{0xD800} << QByteArray("a&#xD800;") << QByteArray("a?");
    QTest::newRow("low surrogate beyond the stand-ins") << units({0xDD00}) << P{0} << C{0xDD00} << QByteArray("&#xDD00;") << QByteArray("?");
    QTest::newRow("noncharacter U+FFFF")   << units({0xFFFF})  << P{0} << C{0xFFFF} << QByteArray("&#xFFFF;") << QByteArray("?");
    // Whether a high surrogate stands before it is settled first: D83D DC80 is U+1F480. Taken
    // alone, DC80 would be written as the byte 0x80 behind a question mark.
    QTest::newRow("pair with a stand-in low half is a pair") << units({0xD83D, 0xDC80}) << P{0} << C{0x1F480}
                                           << QByteArray("&#x1F480;") << QByteArray("?");
    QTest::newRow("stand-ins are written") << units({0xDC85, 0xDC40, 'x'}) << P{} << C{} << QByteArray("\x85\x40x") << QByteArray("\x85\x40x");
    QTest::newRow("empty text")            << QString()     << P{}  << C{}       << QByteArray()             << QByteArray();
    // clang-format on
}

void TestText::unencodableCharactersAreFoundAndReplaced()
{
    QFETCH(QString, text);
    QFETCH(QList<qsizetype>, positions);
    QFETCH(QList<uint>, codePoints);
    QFETCH(QByteArray, withReferences);
    QFETCH(QByteArray, withQuestionMarks);
    QList<qsizetype> foundPositions;
    QList<uint> foundCodePoints;
    for (const Cp932Unencodable &found : findUnencodableCp932(text)) {
        foundPositions.append(found.position);
        foundCodePoints.append(uint(found.codePoint));
    }
    QCOMPARE(foundPositions, positions);
    QCOMPARE(foundCodePoints, codePoints);
    QCOMPARE(encodeCp932(text, Cp932Replacement::HtmlNumericReference), withReferences);
    QCOMPARE(encodeCp932(text, Cp932Replacement::QuestionMark), withQuestionMarks);
}

// ---------------------------------------------------------------------------------------------
// UTF-8, UTF-16 and the recognition of a file's encoding

void TestText::utf8KeepsEveryInvalidByteAsAStandIn_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("ASCII")                     << QByteArray("A\r\nb")           << u"A\r\nb"_s;
    QTest::newRow("Japanese")                  << QByteArray("\xE3\x81\x82\xE6\xBC\xA2") << u"あ漢"_s;
    QTest::newRow("four bytes: a pair")        << QByteArray("\xF0\x9F\x98\x80") << u"😀"_s;
    QTest::newRow("pair whose low half looks like a stand-in") << QByteArray("\xF0\xA0\x80\x8B") << u"\U0002000B"_s;
    // The decoder leaves a mark in the text as U+FEFF, so nothing is lost when the text is written
    // again.
    QTest::newRow("byte-order mark inside the text") << QByteArray("a\xEF\xBB\xBF") << units({'a', 0xFEFF});
    // The literal is split because a hex escape takes all hex digits that follow: "\x80b" would be
    // one number and not a byte followed by a b.
    QTest::newRow("stray continuation byte")   << QByteArray("a\x80" "b")          << units({'a', 0xDC80, 'b'});
    QTest::newRow("sequence cut short")        << QByteArray("\xE3\x81" "a")      << units({0xDCE3, 0xDC81, 'a'});
    QTest::newRow("sequence cut by the end")   << QByteArray("a\xE3\x81")         << units({'a', 0xDCE3, 0xDC81});
    QTest::newRow("overlong slash")            << QByteArray("\xC0\xAF")          << units({0xDCC0, 0xDCAF});
    QTest::newRow("overlong three bytes")      << QByteArray("\xE0\x80\xAF")      << units({0xDCE0, 0xDC80, 0xDCAF});
    // These bytes would spell U+D800. Read as that unit it could not be told from a broken pair,
    // so the three bytes are kept one by one.
    QTest::newRow("encoded surrogate")         << QByteArray("\xED\xA0\x80")      << units({0xDCED, 0xDCA0, 0xDC80});
    // The bytes would stand for U+110000, one past the last code point.
    QTest::newRow("beyond U+10FFFF")           << QByteArray("\xF4\x90\x80\x80")  << units({0xDCF4, 0xDC90, 0xDC80, 0xDC80});
    QTest::newRow("bytes that never begin one") << QByteArray("\xF5\xFE\xFF")     << units({0xDCF5, 0xDCFE, 0xDCFF});
    QTest::newRow("Shift-JIS read as UTF-8")   << QByteArray("\x82\xA0")          << units({0xDC82, 0xDCA0});
    QTest::newRow("invalid, then valid")       << QByteArray("\xE3\xE3\x81\x82") << units({0xDCE3, u'あ'});
    // clang-format on
}

void TestText::utf8KeepsEveryInvalidByteAsAStandIn()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeUtf8(bytes), text);
    QCOMPARE(encodeUtf8(text), bytes);
}

// Qt's own decoder judges validity: where it finds no error the text is the same and holds no
// stand-in; every sequence, valid or not, is written back as it was read.
void TestText::utf8AgreesWithQtOnValidTextAndRoundTripsEveryShortSequence()
{
    // The continuation bytes sit on the borders that UTF-8 sets for the second byte: 0xA0 after
    // 0xE0, 0x9F after 0xED, 0x90 after 0xF0 and 0x8F after 0xF4. The 21 bytes give 204204
    // sequences of up to four.
    const QByteArray alphabet = bytesOf({0x00, 0x0A, 0x41, 0x7F, 0x80, 0x8F, 0x90,
                                         0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xDF, 0xE0,
                                         0xE3, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF});
    for (const QByteArray &bytes : allByteSequences(alphabet, 4)) {
        const QString text = decodeUtf8(bytes);
        if (encodeUtf8(text) != bytes)
            QFAIL(bytes.toHex(' ').constData());
        // Made anew for each sequence, so no error or leftover carries over. Stateless makes a
        // sequence cut off by the end an error at once, where the decoder would otherwise wait for
        // more input; ConvertInitialBom keeps a leading mark as a character instead of dropping
        // it.
        QStringDecoder qt(QStringDecoder::Utf8,
                          QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        // decode only hands back a promise of the conversion, which runs when it is turned into a
        // QString. The type is therefore spelled out, and hasError may be asked only after this
        // line.
        const QString byQt = qt.decode(bytes);
        const bool valid = !qt.hasError();
        if (valid != !hasStandIn(text) || (valid && byQt != text))
            QFAIL(bytes.toHex(' ').constData());
        const bool multiByte = std::any_of(bytes.begin(), bytes.end(), [](char b) {
            // char may be signed, in which case a byte such as 0xE3 would be negative and never
            // reach 0x80.
            return uchar(b) >= 0x80;
        });
        // Plain ASCII is valid UTF-8 but must give false: it says nothing about the encoding,
        // since other encodings have the same bytes.
        QCOMPARE(isMultiByteUtf8(bytes), valid && multiByte);
    }
}

void TestText::utf16KeepsLoneSurrogatesAndAnOddByteAsStandIns_data()
{
    // The bytes are given in little-endian order only; the test makes the big-endian form by
    // swapping. Where a literal holds NULs its length is passed too, since the constructor would
    // otherwise stop at the first one.
    QTest::addColumn<QByteArray>("littleEndian");
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("text")                  << QByteArray("A\0B\0\x42\x30", 6)   << u"ABあ"_s;
    QTest::newRow("pair")                  << bytesOf({0x3D, 0xD8, 0x00, 0xDE})  << u"😀"_s;
    QTest::newRow("pair whose low half looks like a stand-in") << QByteArray("\x40\xD8\x0B\xDC") << u"\U0002000B"_s;
    QTest::newRow("lone high surrogate")   << QByteArray("\x3D\xD8" "A\0", 4) << units({0xDC3D, 0xDCD8, 'A'});
    QTest::newRow("lone low surrogate")    << QByteArray("\x41\xDC")         << units({0xDC41, 0xDCDC});
    QTest::newRow("high surrogate at the end") << QByteArray("\x3D\xD8")     << units({0xDC3D, 0xDCD8});
    QTest::newRow("odd last byte")         << QByteArray("A\0B", 3)           << units({'A', 0xDC42});
    QTest::newRow("high surrogate, then the odd byte") << bytesOf({0x3D, 0xD8, 0x00}) << units({0xDC3D, 0xDCD8, 0xDC00});
    QTest::newRow("empty")                 << QByteArray()                    << QString();
    // clang-format on
}

void TestText::utf16KeepsLoneSurrogatesAndAnOddByteAsStandIns()
{
    QFETCH(QByteArray, littleEndian);
    QFETCH(QString, text);
    QCOMPARE(decodeUtf16(littleEndian, ByteOrder::LittleEndian), text);
    QCOMPARE(encodeUtf16(text, ByteOrder::LittleEndian), littleEndian);

    // The same units with their bytes swapped; the stand-ins keep the bytes in file order.
    QByteArray bigEndian = littleEndian;
    // An odd last byte has no partner and stays where it is.
    for (qsizetype i = 0; i + 1 < bigEndian.size(); i += 2)
        std::swap(bigEndian[i], bigEndian[i + 1]);
    const QString read = decodeUtf16(bigEndian, ByteOrder::BigEndian);
    QCOMPARE(encodeUtf16(read, ByteOrder::BigEndian), bigEndian);
    QCOMPARE(read.size(), text.size());
}

void TestText::htmlCharsetIsFoundAsBrowsersFindIt_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("charset"); // null: no declaration found
    // A null array stands for "no declaration"; the test tells it from a label by isNull, so an
    // empty literal would not do here.
    const QByteArray none;
    // clang-format off
    QTest::newRow("meta charset")                  << QByteArray("<meta charset=\"utf-8\">")           << QByteArray("utf-8");
    // Names of tags and attributes match in any case, blanks may surround the equals sign, and the
    // label comes back in lower case.
    QTest::newRow("any case, blanks, no quotes")   << QByteArray("<META\nCharSet = UTF-8 >")            << QByteArray("utf-8");
    QTest::newRow("single quotes, label trimmed")  << QByteArray("<meta charset=' utf8 '>")            << QByteArray("utf8");
    QTest::newRow("http-equiv with content")       << QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">") << QByteArray("utf-8");
    QTest::newRow("content before http-equiv")     << QByteArray("<meta content='text/html;charset=\"utf-8\"' http-equiv=content-type>") << QByteArray("utf-8");
    // The charset inside content counts only when http-equiv is there as well, in either order, as
    // the two rows above show.
    QTest::newRow("content without the pragma")    << QByteArray("<meta content=\"text/html; charset=utf-8\">") << none;
    QTest::newRow("charset after a slash")         << QByteArray("<meta/charset=utf-8>")              << QByteArray("utf-8");
    QTest::newRow("first declaration counts")      << QByteArray("<meta charset=shift_jis><meta charset=utf-8>") << QByteArray("shift_jis");
    // A declaration with an empty label does not end the search, and the next one is taken.
    QTest::newRow("empty label is skipped")        << QByteArray("<meta charset=\"\"><meta charset=utf-8>") << QByteArray("utf-8");
    QTest::newRow("first charset attribute counts") << QByteArray("<meta charset=utf-8 charset=x>")    << QByteArray("utf-8");
    QTest::newRow("inside a comment")              << QByteArray("<!-- <meta charset=utf-8> -->")     << none;
    QTest::newRow("after a comment")               << QByteArray("<!--x--><meta charset=utf-8>")      << QByteArray("utf-8");
    // "<!-->" is a complete comment, so the tag after it counts. Were the search for the closing
    // "-->" to start only behind the opening, the tag would be taken as part of the comment.
    QTest::newRow("after a shortest comment")      << QByteArray("<!--><meta charset=utf-8>")         << QByteArray("utf-8");
    // The tag stands in a quoted attribute value and is not markup, so tags have to be read with
    // their quotes and not searched for as text.
    QTest::newRow("inside another tag's attribute") << QByteArray("<a title=\"<meta charset=utf-8>\">") << none;
    QTest::newRow("after another tag")             << QByteArray("<html lang=ja><head><meta charset=utf-8>") << QByteArray("utf-8");
    QTest::newRow("inside a doctype")              << QByteArray("<!DOCTYPE <meta charset=utf-8>x>")  << none;
    QTest::newRow("metadata is no meta")           << QByteArray("<metadata charset=utf-8>")          << none;
    QTest::newRow("in plain text")                 << QByteArray("charset=utf-8")                     << none;
    QTest::newRow("quote never closed")            << QByteArray("<meta charset=\"utf-8>")             << none;
    QTest::newRow("beyond the first 1024 bytes")   << QByteArray(1024, ' ') + "<meta charset=utf-8>" << none;
    // The tag is 20 bytes long and 1004 + 20 = 1024, so its last byte is the last one looked at.
    // The row above begins the tag at the limit and finds nothing.
    QTest::newRow("ending at byte 1024")           << QByteArray(1004, ' ') + "<meta charset=utf-8>" << QByteArray("utf-8");
    // clang-format on
}

void TestText::htmlCharsetIsFoundAsBrowsersFindIt()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, charset);
    const std::optional<DeclaredCharset> found = declaredHtmlCharset(page);
    // Compares presence first, so the label is looked at only where one was found, and a row
    // expecting none fails if one turns up.
    QCOMPARE(found.has_value(), !charset.isNull());
    if (found)
        QCOMPARE(found->label, charset);
}

void TestText::fileEncodingIsRecognized_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<FileEncoding>("encoding");
    // clang-format off
    QTest::newRow("UTF-8 byte-order mark")         << QByteArray("\xEF\xBB\xBF" "A")            << FileEncoding::Utf8WithBom;
    QTest::newRow("mark before invalid UTF-8")     << QByteArray("\xEF\xBB\xBF\x82\xA0")     << FileEncoding::Utf8WithBom;
    QTest::newRow("UTF-16 little-endian mark")     << QByteArray("\xFF\xFE" "A\0", 4)          << FileEncoding::Utf16LeWithBom;
    QTest::newRow("UTF-16 big-endian mark")        << QByteArray("\xFE\xFF" "\0A", 4)          << FileEncoding::Utf16BeWithBom;
    QTest::newRow("valid UTF-8, one multi-byte")   << QByteArray("UTF-8\xE3\x81\xAE")        << FileEncoding::Utf8;
    // One invalid byte is enough to rule out UTF-8, even after a valid multi-byte character.
    QTest::newRow("UTF-8 with one invalid byte")   << QByteArray("\xE3\x81\xAE\xFF")         << FileEncoding::Cp932;
    QTest::newRow("Shift-JIS")                     << QByteArray("\x82\xA0\x8A\xBF")         << FileEncoding::Cp932;
    QTest::newRow("ASCII")                         << QByteArray("<p>plain</p>")              << FileEncoding::Cp932;
    QTest::newRow("ASCII declaring UTF-8")         << QByteArray("<meta charset=\"utf-8\">")  << FileEncoding::Utf8;
    // The label is made of single ASCII bytes, so the page cannot be in UTF-16, and the
    // declaration is taken to mean UTF-8.
    QTest::newRow("ASCII declaring UTF-16")        << QByteArray("<meta charset=utf-16>")     << FileEncoding::Utf8;
    QTest::newRow("ASCII declaring Shift_JIS")     << QByteArray("<meta charset=Shift_JIS>")  << FileEncoding::Cp932;
    // The bytes outweigh the declaration: 82 A0 is not valid UTF-8.
    QTest::newRow("Shift-JIS declaring UTF-8")     << QByteArray("<meta charset=utf-8>\x82\xA0") << FileEncoding::Cp932;
    QTest::newRow("empty")                         << QByteArray()                            << FileEncoding::Cp932;
    QTest::newRow("UTF-16LE without a mark, mostly ASCII") << encodeUtf16(u"Hello, 世界\r\n", ByteOrder::LittleEndian) << FileEncoding::Utf16Le;
    QTest::newRow("UTF-16BE without a mark, mostly ASCII") << encodeUtf16(u"Hello, 世界\r\n", ByteOrder::BigEndian) << FileEncoding::Utf16Be;
    // The NULs fit UTF-16, but the third unit is D800 with no partner, which rules it out. The row
    // below does the same with an odd length.
    QTest::newRow("NUL pattern with a lone surrogate") << QByteArray("A\0B\0\0\xD8" "C\0", 8)   << FileEncoding::Cp932;
    QTest::newRow("NUL pattern of an odd length")  << QByteArray("A\0B\0C", 5)                << FileEncoding::Cp932;
    // Just one of the four byte pairs holds a NUL, too few for the mostly ASCII text by which
    // UTF-16 without a mark is known.
    QTest::newRow("NULs in few pairs")             << QByteArray("ABCDEF\0G", 8)               << FileEncoding::Cp932;
    QTest::newRow("ISO-2022-JP kanji")             << QByteArray("\x1B$B$3$s\x1B(B")           << FileEncoding::Iso2022Jp;
    QTest::newRow("ISO-2022-JP of JIS C 6226")     << QByteArray("\x1B$@0!\x1B(B")             << FileEncoding::Iso2022Jp;
    QTest::newRow("ISO-2022-JP of JIS X 0201 Roman") << QByteArray("\x1B(Jabc\x1B(B")          << FileEncoding::Iso2022Jp;
    QTest::newRow("ISO-2022-JP of half-width katakana") << QByteArray("\x1B(I1\x1B(B")         << FileEncoding::Iso2022Jp;
    QTest::newRow("ISO-2022-JP of user-defined characters, 8 bits") << QByteArray("\x1B$B\x7F!\x92~\x1B(B") << FileEncoding::Iso2022Jp;
    QTest::newRow("a switch to ASCII alone is no ISO-2022-JP") << QByteArray("\x1B(Babc")      << FileEncoding::Cp932;
    // The switch to kanji is followed by bytes that ISO-2022-JP does not read as a character
    // there, so the escape sequence alone is no proof.
    QTest::newRow("a kanji switch in code page 932") << QByteArray("\x1B$B\x82\xA0")           << FileEncoding::Cp932;
    QTest::newRow("EUC-JP kanji")                  << QByteArray("\xC6\xFC\xCB\xDC\xB8\xEC")  << FileEncoding::EucJp;
    // Both encodings can read these four bytes, as two hiragana or as four half-width katakana,
    // and the choice falls on EUC-JP. The next two rows mark out how far this preference goes.
    QTest::newRow("EUC-JP hiragana, code page 932 half-width katakana") << QByteArray("\xA4\xB3\xA4\xC8") << FileEncoding::EucJp;
    QTest::newRow("half-width katakana that EUC-JP reads as kanji") << QByteArray("\xB1\xB2\xB3\xB4") << FileEncoding::EucJp;
    QTest::newRow("EUC-JP half-width katakana, code page 932 kanji") << QByteArray("\x8E\xB1\x8E\xB2") << FileEncoding::Cp932;
    QTest::newRow("code page 932 with a stray byte") << QByteArray("\x82\xA0\x85")            << FileEncoding::Cp932;
    QTest::newRow("EUC-JP with a stray byte")      << QByteArray("\xC6\xFC\xCB\xDC\xFF")     << FileEncoding::EucJp;
    // Here the declaration tips the scales: without it 8E B1 could also be a kanji in code page
    // 932. Two rows down the same declaration is overruled, because the bytes do not read as
    // EUC-JP.
    QTest::newRow("page declaring EUC-JP")         << QByteArray("<meta charset=euc-jp>\x8E\xB1") << FileEncoding::EucJp;
    QTest::newRow("page declaring Shift_JIS")      << QByteArray("<meta charset=x-sjis>\xA4\xB3\xA4\xC8") << FileEncoding::Cp932;
    QTest::newRow("page declaring EUC-JP it is not") << QByteArray("<meta charset=euc-jp>\x82\xA0") << FileEncoding::Cp932;
    QTest::newRow("ASCII page declaring ISO-2022-JP") << QByteArray("<meta charset=iso-2022-jp>") << FileEncoding::Iso2022Jp;
    // For bare ASCII the line breaks settle it: only LF gives UTF-8, while CR LF or a lone CR
    // gives code page 932. The last row shows that a declaration goes before this rule.
    QTest::newRow("ASCII with LF")                 << QByteArray("a\nb\n")                      << FileEncoding::Utf8;
    QTest::newRow("ASCII with CR LF")              << QByteArray("a\r\nb\r\n")                  << FileEncoding::Cp932;
    QTest::newRow("ASCII with LF and a lone CR")   << QByteArray("a\nb\rc")                     << FileEncoding::Cp932;
    QTest::newRow("ASCII page with LF declaring Shift_JIS") << QByteArray("<meta charset=Shift_JIS>\n") << FileEncoding::Cp932;
    // clang-format on
}

void TestText::fileEncodingIsRecognized()
{
    QFETCH(QByteArray, bytes);
    QFETCH(FileEncoding, encoding);
    QCOMPARE(recognizeFileEncoding(bytes), encoding);
}

// ---------------------------------------------------------------------------------------------
// The code page's tables, EUC-JP and ISO-2022-JP

// The tables carried in the program are glibc's iconv's answers: the reading of every code, and
// for each character the code it writes (where several codes read as one, the others are second
// codes). Only the five single bytes that Windows reads on its own are iconv's refusals.
void TestText::cp932TablesAreIconvsOnEveryCode()
{
#ifdef Q_OS_LINUX
    // Opened once and used for all codes, since each call resets the converter. The two directions
    // are needed separately because a duplicate is read but not written.
    const Iconv read("UTF-16BE", "CP932");
    const Iconv write("CP932", "UTF-16BE");
    QList<int> refused;
    for (int b = 0; b < 0x100; ++b) {
        // A lead byte alone is an incomplete character, so iconv is not asked and the table must
        // hold kNoCharacter there.
        if (isLeadByte(b)) {
            QCOMPARE(kCp932SingleBytes[b], kNoCharacter);
            continue;
        }
        const std::optional<QByteArray> unit = read(bytesOf({b}));
        if (!unit)
            refused.append(b);
        // Where iconv refuses a byte the table holds kNoCharacter, too. The readings that
        // decodeCp932 gives for 0x80, 0xA0 and 0xFD to 0xFF are therefore not in this table.
        QCOMPARE(kCp932SingleBytes[b], unit ? fromUtf16Be(*unit)[0].unicode() : kNoCharacter);
    }
    QCOMPARE(refused, (QList<int>{0x80, 0xA0, 0xFD, 0xFE, 0xFF}));
    int secondCodes = 0;
    for (int code : allDoubleByteCodes()) {
        const std::optional<QByteArray> unit = read(codeBytes(code));
        const char16_t character = cp932Character(quint16(code));
        QVERIFY2(character == (unit ? fromUtf16Be(*unit)[0].unicode() : kNoCharacter),
                 qPrintable(QString::number(code, 16)));
        if (!unit)
            continue;
        // A code is a second code when iconv writes its character in another way. 0x879A reads as
        // the because-sign, which is written as 0x81E6.
        const bool second = write(*unit) != codeBytes(code);
        QVERIFY2(Cp932SecondCodes::instance().contains(quint16(code)) == second,
                 qPrintable(QString::number(code, 16)));
        secondCodes += second;
    }
    // Each code in the loop was checked singly, and the total shows that the table holds no entry
    // beyond them.
    QCOMPARE(secondCodes, int(kCp932SecondCodes.size()));
#else
    QSKIP("the tables are checked against glibc's iconv, which this system lacks");
#endif
}

// Every character that code page 932 reads is written in EUC-JP as iconv's eucJP-ms writes it,
// and reads back; only the Windows readings of 0xA0 and 0xFD-0xFF have no place there.
void TestText::eucJpWritesEveryCharacterOfTheCodePageAsEucJpMs()
{
#ifdef Q_OS_LINUX
    const Iconv toEucJp("EUC-JP-MS", "UTF-16BE");
    const Iconv fromEucJp("UTF-16BE", "EUC-JP-MS");
    int written = 0;
    for (char16_t unit : charactersTheCodePageReads()) {
        const QString text = units({unit});
        // These four characters stand for the single bytes 0xA0 and 0xFD to 0xFF. They must be
        // reported as unencodable, once each, and are left out of the count.
        if (unit >= 0xF8F0 && unit <= 0xF8F3) {
            QCOMPARE(findUnencodableEucJp(text).size(), 1);
            continue;
        }
        QVERIFY(findUnencodableEucJp(text).isEmpty());
        const QByteArray bytes = encodeEucJp(text, Cp932Replacement::QuestionMark);
        // iconv's answer is an optional; an empty one is unequal to any bytes, so a refusal fails
        // here without a check of its own.
        QVERIFY2(toEucJp(utf16Be(text)) == bytes, qPrintable(QString::number(unit, 16)));
        QVERIFY2(fromEucJp(bytes) == utf16Be(text), qPrintable(QString::number(unit, 16)));
        QCOMPARE(decodeEucJp(bytes), text);
        ++written;
    }
    // 196 single bytes, 9206 double-byte characters.
    QCOMPARE(written, 196 - 4 + 9206);
#else
    QSKIP("EUC-JP is checked against glibc's iconv, which this system lacks");
#endif
}

// Every code that eucJP-ms reads as a character of code page 932 reads as that character; every
// other code (JIS X 0212 characters beyond the code page, undefined codes) is a stand-in a byte.
void TestText::eucJpReadsEveryCodeAsEucJpMsDoes()
{
#ifdef Q_OS_LINUX
    const Iconv fromEucJp("UTF-16BE", "EUC-JP-MS");
    int read = 0;
    for (const QByteArray &code : allEucJpCodes()) {
        const std::optional<QByteArray> unit = fromEucJp(code);
        const QString theirs = unit ? fromUtf16Be(*unit) : QString();
        // A code is held when iconv reads it as one character and the program can write that
        // character in EUC-JP. That sets the JIS X 0212 characters beyond the code page apart from
        // those it shares.
        const bool held = theirs.size() == 1 && findUnencodableEucJp(theirs).isEmpty();
        const QString ours = decodeEucJp(code);
        if (held) {
            QVERIFY2(ours == theirs, code.toHex().constData());
            ++read;
        } else {
            QVERIFY2(ours.size() == code.size() && isStandIns(ours), code.toHex().constData());
        }
    }
    // The 63 half-width katakana, the 9206 double-byte characters, and the codes that read as a
    // character written as another code: nine NEC special characters of row 13 and fifteen of
    // the JIS X 0212 plane.
    QCOMPARE(read, 63 + 9206 + 9 + 15);
#else
    QSKIP("EUC-JP is checked against glibc's iconv, which this system lacks");
#endif
}

// JIS X 0208 characters are written as iconv's ISO-2022-JP writes the same Shift-JIS code: the
// row and cell arithmetic. The code page's own rows (13, 89-92 and beyond 94) are Windows'.
void TestText::iso2022JpWritesJisX0208AsIconvDoes()
{
#ifdef Q_OS_LINUX
    // The input side is plain Shift-JIS. Bytes go in and bytes come out, so it does not matter
    // that iconv may pass through a different Unicode character than code page 932 does.
    const Iconv toIso2022Jp("ISO-2022-JP", "SJIS");
    int compared = 0;
    for (int code : allDoubleByteCodes()) {
        const JisRowCell jis = jisRowCell(quint16(code));
        const QString text = decodeCp932(codeBytes(code));
        // Leaves the codes that both sides know and that have one way of being written. A second
        // code would be written as the preferred code's bytes, while iconv is given the second
        // one.
        if (jis.row > 84 || jis.row == 13 || hasStandIn(text)
            || Cp932SecondCodes::instance().contains(quint16(code)))
            continue;
        const std::optional<QByteArray> theirs = toIso2022Jp(codeBytes(code));
        // Must come before the next check, which looks into the optional.
        QVERIFY2(theirs, qPrintable(QString::number(code, 16)));
        QVERIFY2(encodeIso2022Jp(text, Cp932Replacement::QuestionMark) == *theirs,
                 qPrintable(QString::number(code, 16)));
        ++compared;
    }
    // 6879 is the number of characters in JIS X 0208, so the loop has compared the whole set.
    QCOMPARE(compared, 6879);
#else
    QSKIP("ISO-2022-JP is checked against glibc's iconv, which this system lacks");
#endif
}

// Every character that code page 932 reads survives both, alone and all in one text, where the
// modes of ISO-2022-JP change from character to character; but for the few neither has a place
// for.
void TestText::everyCharacterOfTheCodePageSurvivesEucJpAndIso2022Jp()
{
    // Collects the characters each encoding can hold into one long text. Alone a character starts
    // in ASCII and ends there; in the long text it follows one of another kind, which tries the
    // switches between modes.
    QString eucJpText;
    QString iso2022JpText;
    for (char16_t unit : charactersTheCodePageReads()) {
        const QString text = units({unit});
        if (unit >= 0xF8F0 && unit <= 0xF8F3) {
            QCOMPARE(findUnencodableEucJp(text).size(), 1);
        } else {
            QCOMPARE(decodeEucJp(encodeEucJp(text, Cp932Replacement::QuestionMark)), text);
            eucJpText += text;
        }
        // The escape character starts a sequence in ISO-2022-JP, so it cannot stand for itself
        // there. In EUC-JP it is an ordinary byte and goes through the branch above.
        if (unit == 0x1B) {
            QCOMPARE(findUnencodableIso2022Jp(text).size(), 1);
        } else {
            // Includes the four characters that EUC-JP cannot hold: ISO-2022-JP writes them as
            // their single bytes.
            QVERIFY(findUnencodableIso2022Jp(text).isEmpty());
            QCOMPARE(decodeIso2022Jp(encodeIso2022Jp(text, Cp932Replacement::QuestionMark)), text);
            iso2022JpText += text;
        }
    }
    QCOMPARE(decodeEucJp(encodeEucJp(eucJpText, Cp932Replacement::QuestionMark)), eucJpText);
    QCOMPARE(decodeIso2022Jp(encodeIso2022Jp(iso2022JpText, Cp932Replacement::QuestionMark)),
             iso2022JpText);
}

void TestText::extensionsAreWrittenAsEucJpMsAndWindowsWriteThem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("eucJp");
    QTest::addColumn<QByteArray>("iso2022Jp");
    // In the expected bytes 1b2442 switches to kanji, 1b2849 to half-width katakana and 1b2842
    // back to ASCII. The circled one has the JIS code 2D 21 between two switches; EUC-JP adds 0x80
    // to both bytes and gets AD A1.
    const auto hex = [](const char *digits) { return QByteArray::fromHex(digits); };
    // clang-format off
    QTest::newRow("circled one in NEC row 13")        << u"①"_s << hex("ada1")   << hex("1b24422d211b2842");
    QTest::newRow("kabushiki in NEC row 13")          << u"㈱"_s << hex("adea")   << hex("1b24422d6a1b2842");
    // The two encodings take different codes for this character: EUC-JP a three-byte code behind
    // 8F, ISO-2022-JP the NEC-selected code, since 0xEEE0 lies in row 92, cell 66, and adding 0x20
    // to each gives 7C 62.
    QTest::newRow("IBM 髙: JIS X 0212 plane, NEC-selected row") << u"髙"_s << hex("8ff4fb") << hex("1b24427c621b2842");
    QTest::newRow("IBM 纊 as JIS X 0212 has it")      << u"纊"_s << hex("8fd4e3") << hex("1b244279211b2842");
    QTest::newRow("IBM small roman one")              << u"ⅰ"_s << hex("8ff3f3") << hex("1b24427c711b2842");
    QTest::newRow("NEC because-sign as JIS X 0208's") << u"∵"_s << hex("a2e8")   << hex("1b244222681b2842");
    QTest::newRow("full-width tilde in row 1")        << u"～"_s << hex("a1c1")   << hex("1b244221411b2842");
    QTest::newRow("half-width katakana stay half-width") << u"ｱﾟ"_s << hex("8eb18edf") << hex("1b2849315f1b2842");
    QTest::newRow("first user-defined character")     << u"\uE000"_s << hex("f5a1")   << hex("1b24427f211b2842");
    // The first ten rows of 94, 940 characters, get two-byte codes in EUC-JP, and the rest start
    // over at F5 A1 behind 8F: 0xE000 + 940 = 0xE3AC. ISO-2022-JP numbers on without a break,
    // which takes the row byte beyond 0x7F.
    QTest::newRow("first of the user-defined second half") << u"\uE3AC"_s << hex("8ff5a1") << hex("1b244289211b2842");
    QTest::newRow("last user-defined character")      << u"\uE757"_s << hex("8ffefe") << hex("1b2442927e1b2842");
    QTest::newRow("Windows' reading of byte 0x80")    << u"\u0080"_s << hex("80")     << hex("80");
    QTest::newRow("backslash and tilde are ASCII")    << u"\\~"_s   << hex("5c7e")   << hex("5c7e");
    // A switch is written only when the next character needs another mode, and the text ends in
    // ASCII.
    QTest::newRow("each mode switched to right before") << u"漢aｱ漢"_s << hex("b4c1618eb1b4c1")
                                                      << hex("1b24423441" "1b284261" "1b284931" "1b24423441" "1b2842");
    // Each line ends in ASCII, so the second kanji needs its switch anew.
    QTest::newRow("back to ASCII before a line break") << u"漢\r\n漢"_s << hex("b4c10d0ab4c1")
                                                      << hex("1b244234411b28420d0a1b244234411b2842");
    // clang-format on
}

void TestText::extensionsAreWrittenAsEucJpMsAndWindowsWriteThem()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, eucJp);
    QFETCH(QByteArray, iso2022Jp);
    QCOMPARE(encodeEucJp(text, Cp932Replacement::QuestionMark), eucJp);
    QCOMPARE(decodeEucJp(eucJp), text);
    QCOMPARE(encodeIso2022Jp(text, Cp932Replacement::QuestionMark), iso2022Jp);
    QCOMPARE(decodeIso2022Jp(iso2022Jp), text);
}

// Characters and stand-ins mixed in every order: the bytes come back where reading says they
// do, and text without stand-ins reads back from what is written (a stand-in is a byte, which
// may form a character with the bytes written beside it). A strict reading has no stand-in.
void TestText::everyShortEucJpSequenceComesBack()
{
    // Holds the two prefixes 0x8E and 0x8F, bytes on the borders of the ranges that follow them,
    // and rows with special, IBM and user-defined characters. The 19 bytes give 137560 sequences.
    const QByteArray alphabet = bytesOf({0x00,
                                         0x0A,
                                         0x41,
                                         0x80,
                                         0x81,
                                         0x8E,
                                         0x8F,
                                         0xA1,
                                         0xA2,
                                         0xAD,
                                         0xB7,
                                         0xDF,
                                         0xE0,
                                         0xF3,
                                         0xF4,
                                         0xF5,
                                         0xF0,
                                         0xFE,
                                         0xFF});
    for (const QByteArray &bytes : allByteSequences(alphabet, 4)) {
        const TextReading read = readEucJp(bytes);
        const QByteArray written = encodeEucJp(read.text, Cp932Replacement::QuestionMark);
        if ((read.writesBackAsRead && written != bytes)
            || (read.standIns == 0 && decodeEucJp(written) != read.text)
            || readEucJpStrictly(bytes).has_value() != (read.standIns == 0)
            || hasStandIn(read.text) != (read.standIns > 0))
            QFAIL(bytes.toHex(' ').constData());
    }
}

// Escape sequences, characters of each mode and bytes that are none, in every order: writing
// the text anew gives the bytes back where reading says it does, and text without stand-ins
// reads back from what is written.
void TestText::everyShortIso2022JpSequenceComesBack()
{
    // Among the codes: a kanji, an NEC special character of row 13 and an NEC-selected one that
    // are written as JIS X 0208 codes, and an NEC-selected one that an IBM extension is written as.
    const QList<QByteArray> pieces{"\x1B$B",
                                   "\x1B$@",
                                   "\x1B(B",
                                   "\x1B(J",
                                   "\x1B(I",
                                   "0!",
                                   "-p",
                                   "|{",
                                   "y!",
                                   "!",
                                   "\n",
                                   "\x80",
                                   "\xA1",
                                   "\x1B",
                                   "\x7F!",
                                   " "};
    for (const QByteArray &bytes : allJoinedSequences(pieces, 4)) {
        const TextReading read = readIso2022Jp(bytes);
        const QByteArray written = encodeIso2022Jp(read.text, Cp932Replacement::QuestionMark);
        if ((read.writesBackAsRead && written != bytes)
            || (read.standIns == 0 && decodeIso2022Jp(written) != read.text)
            || iso2022JpDecodesStrictly(bytes) != (read.standIns == 0))
            QFAIL(bytes.toHex(' ').constData());
    }
}

void TestText::unencodableCharactersDependOnTheEncoding_data()
{
    QTest::addColumn<FileEncoding>("encoding");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qsizetype>>("positions");
    QTest::addColumn<QByteArray>("written");
    using P = QList<qsizetype>;
    // clang-format off
    QTest::newRow("wave dash, not in code page 932")   << FileEncoding::Cp932     << u"a\u301C"_s << P{1} << QByteArray("a&#x301C;");
    // EUC-JP holds a wave dash in other tables, but here the characters are those of code page
    // 932, which has the full-width tilde in its place.
    QTest::newRow("wave dash, not in EUC-JP")          << FileEncoding::EucJp     << u"a\u301C"_s << P{1} << QByteArray("a&#x301C;");
    QTest::newRow("wave dash, not in ISO-2022-JP")     << FileEncoding::Iso2022Jp << u"\u301C"_s  << P{0} << QByteArray("&#x301C;");
    QTest::newRow("Windows' byte 0xA0 has no EUC-JP code") << FileEncoding::EucJp << u"\uF8F0"_s  << P{0} << QByteArray("&#xF8F0;");
    QTest::newRow("Windows' byte 0xA0 is that byte in ISO-2022-JP") << FileEncoding::Iso2022Jp << u"\uF8F0"_s << P{} << QByteArray("\xA0");
    // Only the escape character is replaced. "$B" then stays as plain text, where with a real
    // escape in front it would be read as a switch to kanji.
    QTest::newRow("an escape character would start a sequence") << FileEncoding::Iso2022Jp << u"a\x1B$B"_s << P{1} << QByteArray("a&#x1B;$B");
    // The reference is made of ASCII characters, so the switch back has to be written before it;
    // in kanji mode its bytes would be taken in pairs.
    QTest::newRow("references written in ASCII after kanji") << FileEncoding::Iso2022Jp << u"漢😀"_s << P{1}
                                                       << QByteArray::fromHex("1b244234411b2842") + "&#x1F600;";
    QTest::newRow("stand-ins are written as their bytes") << FileEncoding::EucJp << units({0xDC85, 0xDCA1}) << P{} << QByteArray("\x85\xA1");
    QTest::newRow("UTF-8 holds everything")            << FileEncoding::Utf8      << u"😀\u301C"_s << P{} << QByteArray("\xF0\x9F\x98\x80\xE3\x80\x9C");
    QTest::newRow("UTF-16 holds everything")           << FileEncoding::Utf16Le   << u"\u301C"_s  << P{} << QByteArray("\x1C\x30");
    // clang-format on
}

void TestText::unencodableCharactersDependOnTheEncoding()
{
    QFETCH(FileEncoding, encoding);
    QFETCH(QString, text);
    QFETCH(QList<qsizetype>, positions);
    QFETCH(QByteArray, written);
    QList<qsizetype> found;
    // The list for each encoding has the type of the code page 932 one, so positions mean the
    // same: UTF-16 units from the start of the text.
    for (const Cp932Unencodable &character : findUnencodable(text, encoding))
        found.append(character.position);
    QCOMPARE(found, positions);
    QCOMPARE(encodeFileText(text, encoding, Cp932Replacement::HtmlNumericReference), written);
}

void TestText::readingInAChosenEncoding_data()
{
    // "chosen" is what the user asks for and "encoding" what the reader reports. They differ only
    // in the byte-order mark, which follows the file and not the choice.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<FileEncoding>("chosen");
    QTest::addColumn<FileEncoding>("encoding");
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("UTF-8 keeps the mark it has")       << QByteArray("\xEF\xBB\xBF" "A\n") << FileEncoding::Utf8 << FileEncoding::Utf8WithBom << u"A"_s;
    // The bytes are read as UTF-8 because that was asked for, though they are not valid. A mark is
    // not reported, as the file has none.
    QTest::newRow("UTF-8 with a mark chosen, none there") << QByteArray("\x82\xA0") << FileEncoding::Utf8WithBom << FileEncoding::Utf8 << units({0xDC82, 0xDCA0});
    QTest::newRow("UTF-16LE without a mark")           << QByteArray("\x53\x30\x68\x30\r\0\n\0", 8) << FileEncoding::Utf16Le << FileEncoding::Utf16Le << u"こと"_s;
    QTest::newRow("UTF-16LE keeps the mark it has")    << QByteArray("\xFF\xFE" "A\0", 4)  << FileEncoding::Utf16Le << FileEncoding::Utf16LeWithBom << u"A"_s;
    // In big-endian order FF FE is not a mark but the unit 0xFFFE, and it stays in the text.
    QTest::newRow("UTF-16BE: the other mark is text")  << QByteArray("\xFF\xFE\0A", 4)    << FileEncoding::Utf16Be << FileEncoding::Utf16Be << u"\uFFFEA"_s;
    QTest::newRow("UTF-16BE with an odd last byte")    << QByteArray("\0A\x30", 3)        << FileEncoding::Utf16Be << FileEncoding::Utf16Be << units({'A', 0xDC30});
    QTest::newRow("EUC-JP of half-width katakana")     << QByteArray("\x8E\xB1\x8E\xDE")  << FileEncoding::EucJp << FileEncoding::EucJp << u"ｱﾞ"_s;
    QTest::newRow("Shift_JIS of EUC-JP bytes")         << QByteArray("\xA4\xB3")          << FileEncoding::Cp932 << FileEncoding::Cp932 << u"､ｳ"_s;
    QTest::newRow("JIS of ASCII")                      << QByteArray("abc")               << FileEncoding::Iso2022Jp << FileEncoding::Iso2022Jp << u"abc"_s;
    QTest::newRow("JIS of a broken escape")            << QByteArray("\x1B$x")            << FileEncoding::Iso2022Jp << FileEncoding::Iso2022Jp << units({0xDC1B, '$', 'x'});
    // clang-format on
}

// A chosen encoding is the one read in, with the byte-order mark the file has; the line breaks are
// recognised, and the file is written back as it was.
void TestText::readingInAChosenEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(FileEncoding, chosen);
    QFETCH(FileEncoding, encoding);
    QFETCH(QString, text);
    const FileText read = readFileText(bytes, chosen);
    QCOMPARE(read.form.form.encoding, encoding);
    QCOMPARE(read.text, text);
    // read.form carries the encoding, the line breaks and any line bytes kept from reading, so the
    // writer gets what it needs to restore the file.
    const QByteArray written = fileBytesFromText(read.text,
                                                 read.form,
                                                 Cp932Replacement::QuestionMark);
    QCOMPARE(readFileText(written, chosen).text, text);
    // The writer puts a break behind the last line, so a file that ended without one grows by it.
    // The bytes are compared only for rows that end in a line feed; for the others the text read
    // back is the check.
    if (bytes.endsWith(encodeFileText(u"\n", encoding, Cp932Replacement::QuestionMark)))
        QCOMPARE(written, bytes);
}

// Each form of the text is recognised as itself, reads the same when its encoding is chosen, and
// the text written anew in every other form reads back the same there.
void TestText::everyFormReadsBackInEveryOtherForm_data()
{
    QTest::addColumn<FileForm>("form");
    for (const FileForm &form : allForms())
        QTest::newRow(qPrintable(fileFormName(form))) << form;
}

void TestText::everyFormReadsBackInEveryOtherForm()
{
    QFETCH(FileForm, form);
    const QString text = textOfEveryForm();
    // The empty second part means that no line bytes were kept, so the whole text is written anew.
    const QByteArray bytes = fileBytesFromText(text, {form, {}}, Cp932Replacement::QuestionMark);
    const FileText recognised = readFileText(bytes);
    // Compares names, so that a failure shows which form was taken for which.
    QCOMPARE(fileFormName(recognised.form.form), fileFormName(form));
    QCOMPARE(recognised.text, text);
    const FileText chosen = readFileText(bytes, form.encoding);
    QCOMPARE(chosen.form.form, form);
    QCOMPARE(chosen.text, text);
    // 18 forms each written as all 18 make 324 conversions over the whole table. The text in
    // memory is the same each time; only the bytes and the breaks in the file differ.
    for (const FileForm &other : allForms()) {
        const QByteArray written = fileBytesFromText(chosen.text,
                                                     {other, {}},
                                                     Cp932Replacement::QuestionMark);
        const FileText again = readFileText(written, other.encoding);
        QVERIFY2(again.form.form == other && again.text == text, qPrintable(fileFormName(other)));
    }
}

void TestText::japaneseFilesReadAsTheirTextAndWriteBackUnchanged_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<FileForm>("form");
    QTest::addColumn<QString>("text");
    // The expected texts are kept in UTF-8 files of their own, so the tested files are judged by
    // something other than the decoders under test.
    const QString sentences = modelTextOf(fixture(u"sentences.txt"));
    const QString extensions = modelTextOf(fixture(u"extensions.txt"));
    // clang-format off
    QTest::newRow("EUC-JP with NEC and IBM extensions and half-width katakana")
        << u"eucjp.txt"_s << FileForm{FileEncoding::EucJp, LineBreaks::Lf} << sentences + u"\r\n"_s + extensions;
    QTest::newRow("ISO-2022-JP") << u"jis.txt"_s << FileForm{FileEncoding::Iso2022Jp, LineBreaks::CrLf} << sentences;
    // clang-format on
}

void TestText::japaneseFilesReadAsTheirTextAndWriteBackUnchanged()
{
    QFETCH(QString, file);
    QFETCH(FileForm, form);
    QFETCH(QString, text);
    const QByteArray bytes = fixture(file);
    const FileText read = readFileText(bytes);
    QCOMPARE(fileFormName(read.form.form), fileFormName(form));
    QCOMPARE(read.text, text);
    // These fixtures use codes that the encoder would choose itself, so the same bytes come out
    // although nothing was remembered from reading.
    QCOMPARE(fileBytesFromText(read.text, read.form, Cp932Replacement::QuestionMark), bytes);
    // Written anew: nothing was kept to give them back.
    QVERIFY(read.form.lineBytes.isEmpty());
}

void TestText::utf16WithoutMarkWritesBackUnchanged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<FileEncoding>("encoding");
    const QString text = u"UTF-16 without a mark: 日本語\r\nsecond line\r\n"_s;
    const auto inOrder = [&text](ByteOrder order) { return encodeUtf16(text, order); };
    // clang-format off
    QTest::newRow("little-endian")               << inOrder(ByteOrder::LittleEndian) << FileEncoding::Utf16Le;
    QTest::newRow("big-endian")                  << inOrder(ByteOrder::BigEndian)    << FileEncoding::Utf16Be;
    // Line breaks are recognised in UTF-16 as well; as CR LF the text would come back two bytes
    // longer for each line.
    QTest::newRow("little-endian, LF")           << encodeUtf16(u"a\nb\n", ByteOrder::LittleEndian) << FileEncoding::Utf16Le;
    // clang-format on
}

void TestText::utf16WithoutMarkWritesBackUnchanged()
{
    QFETCH(QByteArray, bytes);
    QFETCH(FileEncoding, encoding);
    const FileText read = readFileText(bytes);
    QCOMPARE(read.form.form.encoding, encoding);
    QCOMPARE(fileBytesFromText(read.text, read.form, Cp932Replacement::QuestionMark), bytes);
}

void TestText::unchangedLinesKeepTheirBytesInEveryEncoding_data()
{
    QTest::addColumn<FileEncoding>("encoding");
    QTest::addColumn<QByteArray>("bytes");
    // Counts lines from 0. Each input is used with different lines edited, to show once that its
    // odd bytes are kept and once what they become when written anew.
    QTest::addColumn<int>("edited"); // the line that gets an "x" at its end
    QTest::addColumn<QByteArray>("written");
    const auto hex = [](const char *digits) { return QByteArray::fromHex(digits); };
    // clang-format off
    QTest::newRow("code page 932: NEC-selected kanji")   << FileEncoding::Cp932 << hex("ed400d0a61")   << 1 << hex("ed400d0a61780d0a");
    // The edited line loses its remembered bytes, so ED 40 is written as FA 5C, the preferred
    // code. The other line stays 61, and a break is added behind it since the file had none.
    QTest::newRow("code page 932: edited, written as IBM") << FileEncoding::Cp932 << hex("ed400d0a61") << 0 << hex("fa5c780d0a610d0a");
    QTest::newRow("EUC-JP: NEC ≒ in row 13")            << FileEncoding::EucJp << hex("adf00a610a")   << 1 << hex("adf00a61780a");
    QTest::newRow("EUC-JP: edited, ≒ of JIS X 0208")    << FileEncoding::EucJp << hex("adf00a610a")   << 0 << hex("a2e2780a610a");
    QTest::newRow("EUC-JP: eucJP-ms's second roman one") << FileEncoding::EucJp << hex("8ff3fd0a610a") << 1 << hex("8ff3fd0a61780a");
    QTest::newRow("JIS: JIS C 6226 designation")         << FileEncoding::Iso2022Jp << hex("1b244030211b28420d0a61") << 1
                                                         << hex("1b244030211b28420d0a61780d0a");
    QTest::newRow("JIS: JIS X 0201 Roman")               << FileEncoding::Iso2022Jp << hex("1b284a615c1b28420d0a61") << 1
                                                         << hex("1b284a615c1b28420d0a61780d0a");
    // The switch to kanji and straight back leaves no trace in the text, so the edited line is
    // written as bare ASCII.
    QTest::newRow("JIS: a switch that no character needs") << FileEncoding::Iso2022Jp << hex("1b24421b284261") << 0
                                                         << hex("6178") + "\r\n";
    // The file changes lines without leaving kanji mode, so the second line's bytes make sense
    // only after the first. As both are unedited, they come out with no switch put in.
    QTest::newRow("JIS: lines left in kanji")            << FileEncoding::Iso2022Jp << hex("1b244230210a30221b28420a620a") << 2
                                                         << hex("1b244230210a30221b28420a62780a");
    // The edited first line is written anew and ends in ASCII. The second line's own bytes begin
    // with a bare kanji code, so ESC $ B has to be put in front of them; otherwise they would be
    // read as the ASCII characters 0 and a quotation mark.
    QTest::newRow("JIS: a kept line after an edited one gets its mode") << FileEncoding::Iso2022Jp
                                                         << hex("1b244230210a30221b28420a620a") << 0
                                                         << hex("1b244230211b284278" "0a" "1b244230221b2842" "0a62" "0a");
    // clang-format on
}

// An unedited line is written with its very bytes, an edited one anew; either reads back as its
// text.
void TestText::unchangedLinesKeepTheirBytesInEveryEncoding()
{
    QFETCH(FileEncoding, encoding);
    QFETCH(QByteArray, bytes);
    QFETCH(int, edited);
    QFETCH(QByteArray, written);
    const FileText read = readFileText(bytes, encoding);
    // Makes sure that the row tests what it is for: these inputs hold something that writing anew
    // would lose, so reading must have kept line bytes.
    QVERIFY(!read.form.lineBytes.isEmpty());
    QStringList lines = read.text.split(u"\r\n"_s);
    lines[edited] += u"x"_s;
    const QString text = lines.join(u"\r\n"_s);
    const QByteArray bytesOfText = fileBytesFromText(text,
                                                     read.form,
                                                     Cp932Replacement::QuestionMark);
    // Compared as hex digits, because escape characters and high bytes would make the message of a
    // failed comparison hard to read.
    QCOMPARE(bytesOfText.toHex(' '), written.toHex(' '));
    QCOMPARE(readFileText(bytesOfText, encoding).text, text);
}

void TestText::htmlCharsetDeclarationIsFoundWhereTheTextIsWritten_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<FileForm>("form");
    QTest::addColumn<QString>("label"); // null: none found
    QTest::addColumn<bool>("namesEncoding");
    const FileForm cp932{FileEncoding::Cp932, LineBreaks::CrLf};
    const FileForm eucJp{FileEncoding::EucJp, LineBreaks::CrLf};
    const FileForm utf8{FileEncoding::Utf8, LineBreaks::CrLf};
    // 400 characters take 800 bytes in Shift_JIS but 1200 in UTF-8, so the same text has its
    // declaration within the first 1024 bytes in one and beyond them in the other.
    const QString kana = QString(400, u'あ');
    // 600 breaks are 600 bytes as LF and 1200 as CR LF. The limit must be measured on the bytes to
    // be written and not on the text in memory, where a break is two characters in both cases.
    const QString breaks = QString(u"\r\n"_s).repeated(600);
    const QString none;
    // clang-format off
    QTest::newRow("meta charset in another encoding")  << u"<html><head><meta charset=\"Shift_JIS\">"_s << eucJp << u"Shift_JIS"_s << false;
    QTest::newRow("content's charset names it")         << u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=x-sjis\">"_s
                                                        << cp932 << u"x-sjis"_s << true;
    QTest::newRow("label in any case")                  << u"<meta charset=EUC-JP>"_s << eucJp << u"EUC-JP"_s << true;
    QTest::newRow("UTF-8 with a mark is UTF-8")         << u"<meta charset=utf-8>"_s << FileForm{FileEncoding::Utf8WithBom, LineBreaks::CrLf} << u"utf-8"_s << true;
    QTest::newRow("UTF-16 is declared as UTF-8")        << u"<meta charset=utf-16>"_s << utf8 << u"utf-16"_s << true;
    QTest::newRow("within 1024 bytes of Shift_JIS")     << u"<p>"_s + kana + u"</p><meta charset=euc-jp>"_s << cp932 << u"euc-jp"_s << false;
    QTest::newRow("beyond 1024 bytes of UTF-8")         << u"<p>"_s + kana + u"</p><meta charset=euc-jp>"_s << utf8 << none << false;
    QTest::newRow("within 1024 bytes of LF breaks")     << breaks + u"<meta charset=sjis>"_s << FileForm{FileEncoding::Cp932, LineBreaks::Lf} << u"sjis"_s << true;
    QTest::newRow("beyond 1024 bytes of CR LF breaks")  << breaks + u"<meta charset=sjis>"_s << cp932 << none << false;
    QTest::newRow("after kanji in ISO-2022-JP")         << u"<title>漢字</title><meta charset=shift_jis>"_s
                                                        << FileForm{FileEncoding::Iso2022Jp, LineBreaks::CrLf} << u"shift_jis"_s << false;
    // The emoji goes into the file as a reference, which is longer than the character in the text,
    // so places in the file and in the text drift apart. The blanks within the quotes do not
    // belong to the label.
    QTest::newRow("after a character written as a reference") << u"<title>😀</title><meta charset=\" sjis \">"_s << eucJp << u"sjis"_s << false;
    QTest::newRow("UTF-16: none a browser would see")   << u"<meta charset=utf-8>"_s << FileForm{FileEncoding::Utf16LeWithBom, LineBreaks::CrLf} << none << false;
    QTest::newRow("no declaration")                     << u"<p>charset=utf-8</p>"_s << utf8 << none << false;
    // clang-format on
}

// The label's place in the text, where the edit box can replace it.
void TestText::htmlCharsetDeclarationIsFoundWhereTheTextIsWritten()
{
    QFETCH(QString, text);
    QFETCH(FileForm, form);
    QFETCH(QString, label);
    QFETCH(bool, namesEncoding);
    const std::optional<HtmlCharsetDeclaration> found = findHtmlCharsetDeclaration(text, form);
    QCOMPARE(found.has_value(), !label.isNull());
    if (!found)
        return;
    // The label keeps the case it has in the text, unlike the lower-case one from
    // declaredHtmlCharset.
    QCOMPARE(found->label, label);
    // The position counts units of the text and not bytes of the file. In the row with kana in
    // Shift_JIS the label starts at 3 + 400 + 4 + 14 = 421, while in the file it starts at byte
    // 821.
    QCOMPARE(found->position, text.lastIndexOf(label));
    QCOMPARE(found->length, label.size());
    QCOMPARE(found->namesEncoding, namesEncoding);
}

void TestText::htmlCharsetLabelsNameTheirEncodings()
{
    for (FileEncoding encoding : allEncodings()) {
        const QStringView label = htmlCharsetLabel(encoding);
        const bool utf16 = isUtf16(encoding);
        // UTF-16 has no label, since a page in it cannot declare itself in ASCII bytes.
        QCOMPARE(label.isEmpty(), utf16);
        // The label tells nothing about a byte-order mark, so UTF-8 with a mark comes back as
        // UTF-8.
        const FileEncoding named = encoding == FileEncoding::Utf8WithBom ? FileEncoding::Utf8
                                                                         : encoding;
        // Lower case is the form in which declaredHtmlCharset gives its labels, so the lookup is
        // tried with the same form here.
        QVERIFY(utf16 || encodingOfCharsetLabel(label.toLatin1().toLower()) == named);
    }
}

void TestText::fileFormNamesStayAndParseBack_data()
{
    QTest::addColumn<FileForm>("form");
    QTest::addColumn<QString>("name");
    // clang-format off
    QTest::newRow("code page 932")      << FileForm{FileEncoding::Cp932, LineBreaks::CrLf}          << u"CP932 CRLF"_s;
    QTest::newRow("UTF-8")              << FileForm{FileEncoding::Utf8, LineBreaks::Lf}             << u"UTF-8 LF"_s;
    QTest::newRow("UTF-8 with a mark")  << FileForm{FileEncoding::Utf8WithBom, LineBreaks::CrLf}    << u"UTF-8 BOM CRLF"_s;
    QTest::newRow("UTF-16LE with a mark") << FileForm{FileEncoding::Utf16LeWithBom, LineBreaks::CrLf} << u"UTF-16LE BOM CRLF"_s;
    QTest::newRow("UTF-16BE with a mark") << FileForm{FileEncoding::Utf16BeWithBom, LineBreaks::Lf} << u"UTF-16BE BOM LF"_s;
    QTest::newRow("UTF-16LE")           << FileForm{FileEncoding::Utf16Le, LineBreaks::CrLf}        << u"UTF-16LE CRLF"_s;
    QTest::newRow("UTF-16BE")           << FileForm{FileEncoding::Utf16Be, LineBreaks::Lf}          << u"UTF-16BE LF"_s;
    QTest::newRow("EUC-JP")             << FileForm{FileEncoding::EucJp, LineBreaks::Lf}            << u"EUC-JP LF"_s;
    QTest::newRow("ISO-2022-JP")        << FileForm{FileEncoding::Iso2022Jp, LineBreaks::CrLf}      << u"ISO-2022-JP CRLF"_s;
    // clang-format on
}

// Recovery copies store these names: the old ones stay as they were.
void TestText::fileFormNamesStayAndParseBack()
{
    QFETCH(FileForm, form);
    QFETCH(QString, name);
    QCOMPARE(fileFormName(form), name);
    // A name that cannot be parsed gives an empty optional, which is unequal to the form and fails
    // the test.
    QCOMPARE(fileFormFromName(name), std::optional<FileForm>(form));
    QSet<QString> names;
    for (const FileForm &each : allForms()) {
        names.insert(fileFormName(each));
        QCOMPARE(fileFormFromName(fileFormName(each)), std::optional<FileForm>(each));
    }
    // Two forms with the same name would make the set smaller than the 18 forms, and a stored name
    // could then not be traced to one of them.
    QCOMPARE(names.size(), allForms().size());
}

// A line typed into an EUC-JP file is written in EUC-JP too: a file of two encodings reads in
// neither.
void TestText::lineTypedIntoEucJpFileIsWrittenInEucJp()
{
    const QByteArray eucJp = fixture(u"eucjp.txt");
    const FileText read = readFileText(eucJp);
    // The text read has no break at its end, so the added CR LF starts a new line. In the file
    // that break is the LF already there, and the writer adds one more behind the new line, which
    // is why the expected bytes are the old file, four two-byte codes and an LF.
    QCOMPARE(fileBytesFromText(read.text + u"\r\nスト追記"_s,
                               read.form,
                               Cp932Replacement::QuestionMark),
             eucJp + QByteArray::fromHex("a5b9a5c8c4c9b5ad") + '\n');
}

// EUC-JP "ろか" (A4 ED A4 AB) holds the code page 932 pair ED A4, an NEC-selected IBM extension
// written as FA C0: once the line is edited, only reading the file as EUC-JP keeps its bytes.
void TestText::editedEucJpLineKeepsItsCodes()
{
    const QByteArray eucJp = fixture(u"eucjp.txt");
    // Makes sure that the fixture still holds the bytes in question; without them the test would
    // pass and prove nothing.
    QVERIFY(eucJp.contains(QByteArray::fromHex("a4eda4ab")));
    const FileText read = readFileText(eucJp);
    QStringList lines = read.text.split(u"\r\n"_s);
    lines[2] += u"！"_s; // the line that holds "ろか"
    const QByteArray written = fileBytesFromText(lines.join(u"\r\n"_s),
                                                 read.form,
                                                 Cp932Replacement::QuestionMark);
    QByteArray expected = eucJp;
    // Starting at -1 makes the first search begin at 0. After three rounds this is the place of
    // the third LF, the end of the line with index 2. An LF byte cannot be part of a character, as
    // EUC-JP uses only bytes above 0x7F for those.
    qsizetype end = -1;
    for (int line = 0; line <= 2; ++line)
        end = expected.indexOf('\n', end + 1);
    // Inserted before that LF, A1 AA is the full-width exclamation mark in EUC-JP. All other bytes
    // of the file are expected to be unchanged.
    expected.insert(end, QByteArray::fromHex("a1aa"));
    QVERIFY(!written.contains("\xFA\xC0"));
    QCOMPARE(written, expected);
}

// Makes a main function without a graphical application, so the tests run without a display. The
// include after it brings in the code that moc generates, which a class with Q_OBJECT declared in
// a source file needs in that same file.
QTEST_GUILESS_MAIN(TestText)
#include "test_text.moc"
