#include "support/drawnstate.h"
#include "text/cp932.h"
#include "text/fileencoding.h"
#include "text/htmlcharset.h"
#include "text/textformat.h"
#include "text/tool.h"
#include "text/unicodetext.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Every string of at most maxLength characters drawn from alphabet, the empty one first.
QStringList allStrings(QStringView alphabet, int maxLength)
{
    QStringList strings{QString()};
    qsizetype begin = 0;
    for (int length = 1; length <= maxLength; ++length) {
        const qsizetype end = strings.size();
        for (qsizetype i = begin; i < end; ++i) {
            for (QChar c : alphabet)
                strings.append(strings[i] + c);
        }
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

QByteArray bytesOf(std::initializer_list<int> list)
{
    QByteArray bytes;
    for (int b : list)
        bytes.append(char(b));
    return bytes;
}

QByteArray codeBytes(int code)
{
    return code < 0x100 ? bytesOf({code}) : bytesOf({code >> 8, code & 0xFF});
}

bool isLeadByte(int b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool isTrailByte(int b)
{
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// Codes that read as a character Windows writes with another code.
bool isInDuplicateRange(int code)
{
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
    QList<QByteArray> shorter{QByteArray()};
    for (int length = 1; length <= maxLength; ++length) {
        QList<QByteArray> longer;
        for (const QByteArray &sequence : std::as_const(shorter)) {
            for (char b : alphabet)
                longer.append(sequence + b);
        }
        all += longer;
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

} // namespace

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

    void lineTypedIntoEucJpFileIsWrittenInEucJp();
    void editedEucJpLineKeepsItsCodes();
};

void TestText::findFromGivesTheFirstPositionAtOrAfterStart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sought");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("position");
    // clang-format off
    QTest::newRow("second occurrence from 2")          << u"abcabc"_s << u"abc"_s << 2 << 4;
    QTest::newRow("none left from 5")                  << u"abcabc"_s << u"abc"_s << 5 << 0;
    QTest::newRow("first occurrence from 1")           << u"abcabc"_s << u"abc"_s << 1 << 1;
    QTest::newRow("empty text holds nothing")          << QString()   << u"a"_s   << 1 << 0;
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
    QTest::newRow("line break inside CR CR LF")        << u"\r\r\n"_s << u"\r\n"_s << 1 << 2;
    QTest::newRow("lone LF is not a line break")       << u"a\nb"_s   << u"\r\n"_s << 1 << 0;
    QTest::newRow("surrogate pair counts as two")      << u"😀x"_s    << u"x"_s   << 1 << 3;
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
    const QStringList texts = allStrings(u"ab\r\n", 6);
    const QStringList soughts = allStrings(u"ab\r\n", 3);
    for (const QString &text : texts) {
        for (const QString &sought : soughts) {
            for (int start = 1; start <= text.size() + 2; ++start) {
                const int expected = text.isEmpty() ? 0 : int(text.indexOf(sought, start - 1)) + 1;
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
    QTest::newRow("inserted text is not searched")     << u"aa"_s   << u"a"_s  << u"aa"_s << u"aaaa"_s;
    QTest::newRow("occurrence that ends the text")     << u"xab"_s  << u"ab"_s << QString() << u"x"_s;
    QTest::newRow("adjacent occurrences")              << u"abab"_s << u"ab"_s << u"X"_s  << u"XX"_s;
    QTest::newRow("case counts")                       << u"Abc"_s  << u"a"_s  << u"X"_s  << u"Abc"_s;
    QTest::newRow("search that does not occur")        << u"abc"_s  << u"d"_s  << u"X"_s  << u"abc"_s;
    QTest::newRow("empty search")                      << u"abc"_s  << QString() << u"X"_s << u"abc"_s;
    QTest::newRow("empty text")                        << QString() << u"a"_s  << u"X"_s  << QString();
    QTest::newRow("text between occurrences kept")     << u"1a22a333"_s << u"a"_s << u"-"_s << u"1-22-333"_s;
    QTest::newRow("whole text replaced")               << u"ab"_s   << u"ab"_s << u"日本"_s << u"日本"_s;
    QTest::newRow("quotes removed")                    << u"\"C:\\a b.txt\""_s << u"\""_s << QString() << u"C:\\a b.txt"_s;
    QTest::newRow("NUL characters removed")            << u"ＭＳ\0\0"_s << u"\0"_s << QString() << u"ＭＳ"_s;
    QTest::newRow("line breaks indented")              << u"a\r\nb\nc"_s << u"\r\n"_s << u"\r\n\t"_s << u"a\r\n\tb\nc"_s;
    // clang-format on
}

void TestText::replaceStrReplacesLeftToRightWithoutRescanning()
{
    QFETCH(QString, text);
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    QFETCH(QString, result);
    const QString original = text;
    QCOMPARE(ReplaceStr(text, search, replacement), result);
    QCOMPARE(text, original);
}

// QString::replace shares the left-to-right, non-overlapping rule for a search that is not empty.
void TestText::replaceStrAndCountCharsAgreeWithQStringOnEveryShortText()
{
    const QStringList texts = allStrings(u"ab\r\n", 6);
    const QStringList searches = allStrings(u"ab\r\n", 2).mid(1);
    const QStringList replacements{QString(), u"a"_s, u"ba"_s, u"\r\n"_s, u"xyz"_s};
    for (const QString &text : texts) {
        const int expectedCount = int(text.size() - 2 * text.count(u"\r\n"_s));
        QVERIFY2(CountChars(text) == expectedCount, qPrintable(visible(text)));
        for (const QString &search : searches) {
            for (const QString &replacement : replacements) {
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
    QTest::newRow("CR before a line break")  << u"\r\r\n"_s        << 1;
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
    QTest::newRow("BrtoN makes break and tag one")      << u"BrtoN"_s << u"a\r\n<BR>b"_s << u"a\r\nb"_s;
    QTest::newRow("BrtoN keeps a lower-case tag")       << u"BrtoN"_s << u"a<br>b"_s     << u"a<br>b"_s;
    QTest::newRow("BrtoN keeps a mixed-case tag")       << u"BrtoN"_s << u"a<Br>b"_s     << u"a<Br>b"_s;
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
    const QStringList texts = allStrings(u"a\r\n<BR>", 6);
    int checked = 0;
    for (const QString &text : texts) {
        if (text.contains(u"<BR>"_s))
            continue;
        ++checked;
        if (BrtoN(NtoBr(text)) != text)
            QFAIL(qPrintable(u"\"%1\" changes"_s.arg(visible(text))));
    }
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
    QTest::newRow("last user-defined code")                   << bytesOf({0xF9, 0xFC}) << u"\uE757"_s;
    QTest::newRow("single byte 0x80")                         << bytesOf({0x80})       << u"\u0080"_s;
    QTest::newRow("single byte 0xA0")                         << bytesOf({0xA0})       << u"\uF8F0"_s;
    QTest::newRow("single bytes 0xFD to 0xFF")                << bytesOf({0xFD, 0xFE, 0xFF}) << u"\uF8F1\uF8F2\uF8F3"_s;
    QTest::newRow("lead byte at the end")                     << bytesOf({0x41, 0x82}) << units({'A', 0xDC82});
    QTest::newRow("lead byte before a line break")            << bytesOf({0x82, 0x0D, 0x0A}) << units({0xDC82, '\r', '\n'});
    QTest::newRow("lead byte before a space")                 << bytesOf({0x9F, 0x20}) << units({0xDC9F, ' '});
    QTest::newRow("undefined pair is two stand-ins")          << bytesOf({0x85, 0x40}) << units({0xDC85, 0xDC40});
    QTest::newRow("undefined pair before a defined one")      << bytesOf({0x85, 0x82, 0x82, 0xA0}) << units({0xDC85, 0xDC82, u'あ'});
    QTest::newRow("undefined code in the NEC-selected rows")  << bytesOf({0xEE, 0xED}) << units({0xDCEE, 0xDCED});
    // clang-format on
}

void TestText::cp932ReadsAndWritesAsWindows()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeCp932(bytes), text);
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
    for (int unit = 0; unit < 0x10000; ++unit) {
        if (unit >= 0xD800 && unit <= 0xDFFF)
            continue;
        const QString text = units({char16_t(unit)});
        const bool writes = findUnencodableCp932(text).isEmpty();
        QVERIFY2(writes == read.contains(char16_t(unit)), qPrintable(QString::number(unit, 16)));
        if (writes)
            QCOMPARE(decodeCp932(encodeCp932(text, Cp932Replacement::QuestionMark)), text);
    }
}

void TestText::unencodableCharactersAreFoundAndReplaced_data()
{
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
    QTest::newRow("surrogate pair is one") << u"😀あ"_s     << P{0} << C{0x1F600} << QByteArray("&#x1F600;\x82\xA0") << QByteArray("?\x82\xA0");
    QTest::newRow("lone high surrogate")   << units({'a', 0xD800}) << P{1} << C{0xD800} << QByteArray("a&#xD800;") << QByteArray("a?");
    QTest::newRow("low surrogate beyond the stand-ins") << units({0xDD00}) << P{0} << C{0xDD00} << QByteArray("&#xDD00;") << QByteArray("?");
    QTest::newRow("noncharacter U+FFFF")   << units({0xFFFF})  << P{0} << C{0xFFFF} << QByteArray("&#xFFFF;") << QByteArray("?");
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
    QTest::newRow("byte-order mark inside the text") << QByteArray("a\xEF\xBB\xBF") << units({'a', 0xFEFF});
    QTest::newRow("stray continuation byte")   << QByteArray("a\x80" "b")          << units({'a', 0xDC80, 'b'});
    QTest::newRow("sequence cut short")        << QByteArray("\xE3\x81" "a")      << units({0xDCE3, 0xDC81, 'a'});
    QTest::newRow("sequence cut by the end")   << QByteArray("a\xE3\x81")         << units({'a', 0xDCE3, 0xDC81});
    QTest::newRow("overlong slash")            << QByteArray("\xC0\xAF")          << units({0xDCC0, 0xDCAF});
    QTest::newRow("overlong three bytes")      << QByteArray("\xE0\x80\xAF")      << units({0xDCE0, 0xDC80, 0xDCAF});
    QTest::newRow("encoded surrogate")         << QByteArray("\xED\xA0\x80")      << units({0xDCED, 0xDCA0, 0xDC80});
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
    const QByteArray alphabet = bytesOf({0x00, 0x0A, 0x41, 0x7F, 0x80, 0x8F, 0x90,
                                         0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xDF, 0xE0,
                                         0xE3, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF});
    for (const QByteArray &bytes : allByteSequences(alphabet, 4)) {
        const QString text = decodeUtf8(bytes);
        if (encodeUtf8(text) != bytes)
            QFAIL(bytes.toHex(' ').constData());
        QStringDecoder qt(QStringDecoder::Utf8,
                          QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        const QString byQt = qt.decode(bytes);
        const bool valid = !qt.hasError();
        if (valid != !hasStandIn(text) || (valid && byQt != text))
            QFAIL(bytes.toHex(' ').constData());
        const bool multiByte = std::any_of(bytes.begin(), bytes.end(), [](char b) {
            return uchar(b) >= 0x80;
        });
        QCOMPARE(isMultiByteUtf8(bytes), valid && multiByte);
    }
}

void TestText::utf16KeepsLoneSurrogatesAndAnOddByteAsStandIns_data()
{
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
    const QByteArray none;
    // clang-format off
    QTest::newRow("meta charset")                  << QByteArray("<meta charset=\"utf-8\">")           << QByteArray("utf-8");
    QTest::newRow("any case, blanks, no quotes")   << QByteArray("<META\nCharSet = UTF-8 >")            << QByteArray("utf-8");
    QTest::newRow("single quotes, label trimmed")  << QByteArray("<meta charset=' utf8 '>")            << QByteArray("utf8");
    QTest::newRow("http-equiv with content")       << QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">") << QByteArray("utf-8");
    QTest::newRow("content before http-equiv")     << QByteArray("<meta content='text/html;charset=\"utf-8\"' http-equiv=content-type>") << QByteArray("utf-8");
    QTest::newRow("content without the pragma")    << QByteArray("<meta content=\"text/html; charset=utf-8\">") << none;
    QTest::newRow("charset after a slash")         << QByteArray("<meta/charset=utf-8>")              << QByteArray("utf-8");
    QTest::newRow("first declaration counts")      << QByteArray("<meta charset=shift_jis><meta charset=utf-8>") << QByteArray("shift_jis");
    QTest::newRow("empty label is skipped")        << QByteArray("<meta charset=\"\"><meta charset=utf-8>") << QByteArray("utf-8");
    QTest::newRow("first charset attribute counts") << QByteArray("<meta charset=utf-8 charset=x>")    << QByteArray("utf-8");
    QTest::newRow("inside a comment")              << QByteArray("<!-- <meta charset=utf-8> -->")     << none;
    QTest::newRow("after a comment")               << QByteArray("<!--x--><meta charset=utf-8>")      << QByteArray("utf-8");
    QTest::newRow("after a shortest comment")      << QByteArray("<!--><meta charset=utf-8>")         << QByteArray("utf-8");
    QTest::newRow("inside another tag's attribute") << QByteArray("<a title=\"<meta charset=utf-8>\">") << none;
    QTest::newRow("after another tag")             << QByteArray("<html lang=ja><head><meta charset=utf-8>") << QByteArray("utf-8");
    QTest::newRow("inside a doctype")              << QByteArray("<!DOCTYPE <meta charset=utf-8>x>")  << none;
    QTest::newRow("metadata is no meta")           << QByteArray("<metadata charset=utf-8>")          << none;
    QTest::newRow("in plain text")                 << QByteArray("charset=utf-8")                     << none;
    QTest::newRow("quote never closed")            << QByteArray("<meta charset=\"utf-8>")             << none;
    QTest::newRow("beyond the first 1024 bytes")   << QByteArray(1024, ' ') + "<meta charset=utf-8>" << none;
    QTest::newRow("ending at byte 1024")           << QByteArray(1004, ' ') + "<meta charset=utf-8>" << QByteArray("utf-8");
    // clang-format on
}

void TestText::htmlCharsetIsFoundAsBrowsersFindIt()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, charset);
    const std::optional<QByteArray> found = declaredHtmlCharset(page);
    QCOMPARE(found.has_value(), !charset.isNull());
    if (found)
        QCOMPARE(*found, charset);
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
    QTest::newRow("UTF-8 with one invalid byte")   << QByteArray("\xE3\x81\xAE\xFF")         << FileEncoding::Cp932;
    QTest::newRow("Shift-JIS")                     << QByteArray("\x82\xA0\x8A\xBF")         << FileEncoding::Cp932;
    QTest::newRow("ASCII")                         << QByteArray("<p>plain</p>")              << FileEncoding::Cp932;
    QTest::newRow("ASCII declaring UTF-8")         << QByteArray("<meta charset=\"utf-8\">")  << FileEncoding::Utf8;
    QTest::newRow("ASCII declaring UTF-16")        << QByteArray("<meta charset=utf-16>")     << FileEncoding::Utf8;
    QTest::newRow("ASCII declaring Shift_JIS")     << QByteArray("<meta charset=Shift_JIS>")  << FileEncoding::Cp932;
    QTest::newRow("Shift-JIS declaring UTF-8")     << QByteArray("<meta charset=utf-8>\x82\xA0") << FileEncoding::Cp932;
    QTest::newRow("empty")                         << QByteArray()                            << FileEncoding::Cp932;
    // clang-format on
}

void TestText::fileEncodingIsRecognized()
{
    QFETCH(QByteArray, bytes);
    QFETCH(FileEncoding, encoding);
    QCOMPARE(recognizeFileEncoding(bytes), encoding);
}

// A line typed into an EUC-JP file is written in EUC-JP too: a file of two encodings reads in
// neither.
void TestText::lineTypedIntoEucJpFileIsWrittenInEucJp()
{
    const QByteArray eucJp = fixture(u"eucjp.txt");
    const FileText read = readFileText(eucJp);
    QEXPECT_FAIL("", "EUC-JP is read as code page 932, and a new line is written in it", Abort);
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
    QVERIFY(eucJp.contains(QByteArray::fromHex("a4eda4ab")));
    const FileText read = readFileText(eucJp);
    QStringList lines = read.text.split(u"\r\n"_s);
    lines[2] += u"！"_s; // the line that holds "ろか"
    const QByteArray written = fileBytesFromText(lines.join(u"\r\n"_s),
                                                 read.form,
                                                 Cp932Replacement::QuestionMark);
    QByteArray expected = eucJp;
    qsizetype end = -1;
    for (int line = 0; line <= 2; ++line)
        end = expected.indexOf('\n', end + 1);
    expected.insert(end, QByteArray::fromHex("a1aa"));
    QEXPECT_FAIL("", "EUC-JP is read as code page 932, and ED A4 is written as FA C0", Abort);
    QVERIFY(!written.contains("\xFA\xC0"));
    QCOMPARE(written, expected);
}

QTEST_GUILESS_MAIN(TestText)
#include "test_text.moc"
