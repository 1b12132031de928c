// Texts shortened for a report, a warning or a terminal line stay valid Unicode.
#include "TextCut.h"

#include "ContentReceipt.h"
#include "TerminalText.h"

#include <gtest/gtest.h>

using namespace tallowmere;

namespace {

// No half of a surrogate pair stands alone.
bool isWholeUnicode(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The end is tested before the next unit is read, so a high half in last place is reported
        // without reading past the text.
        if (text[i].isHighSurrogate()) {
            if (i + 1 == text.size() || !text[i + 1].isLowSurrogate())
                return false;
            // Steps over the low half of a complete pair, which the next round would otherwise
            // report as standing alone.
            ++i;
        } else if (text[i].isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

} // namespace

TEST(TextCut, ACharacterOutsideTheBasicPlaneIsKeptWholeOrLeftOutWhole)
{
    // In the text below the pair takes units 4 and 5. A limit of 4 falls between them and must
    // give "abc", while 5 keeps both. A limit of 100 exceeds the 8 units and returns the text
    // unchanged.
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    const QString text = QStringLiteral("abc") + face + QStringLiteral("def");
    struct Case
    {
        qsizetype most;
        QString cut;
    };
    for (const Case& c :
         {Case{3, QStringLiteral("abc")}, Case{4, QStringLiteral("abc")},
          Case{5, QStringLiteral("abc") + face}, Case{0, QString()}, Case{100, text}}) {
        EXPECT_EQ(textCutAt(text, c.most), c.cut) << c.most;
        EXPECT_TRUE(isWholeUnicode(textShortened(text, c.most))) << c.most;
    }
    // The ellipsis counts towards the limit: 5 leaves 4 units of text, the fourth is half of the
    // pair, so the cut moves back to 3.
    EXPECT_EQ(textShortened(text, 5), QStringLiteral("abc…"));
}

TEST(TextCut, AWarningQuotingALostLineCutsItAtACharacter)
{
    // The warning quotes the first 39 units of a long lost line: here the 39th is half a pair.
    SlideReceipt source;
    // 38 letters put the two halves at units 39 and 40, on either side of the cut, and the 20
    // letters after them make the line long enough to be shortened.
    source.lines = {QString(38, QLatin1Char('x')) + QString::fromUtf8("\xF0\x9F\x98\x80") +
                    QString(20, QLatin1Char('y'))};
    // The result has the same single slide but no lines, so the one lost line is the only
    // difference to report.
    const QList<MigrationWarning> losses =
        receiptLosses(ContentReceipt{{source}, {}, {}}, ContentReceipt{{SlideReceipt{}}, {}, {}});
    ASSERT_EQ(losses.size(), 1);
    EXPECT_TRUE(isWholeUnicode(losses[0].text)) << losses[0].text.toStdString();
    // The quote must end before the pair, with all 38 letters kept.
    EXPECT_TRUE(losses[0].text.contains(QString(38, QLatin1Char('x')) + QStringLiteral("…")));
}

TEST(TerminalText, ControlCharactersAndHalvesOfPairsAreShownAsText)
{
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
    // Ordinary text passes unchanged, including a backslash and a complete pair. Control
    // characters become a backslash, x and two hexadecimal digits; 0x9B is included because some
    // terminals take it alone as the start of a control sequence. A lone half is written with its
    // code in braces.
    const struct
    {
        QString line;
        QString shown;
    } cases[] = {
        {QStringLiteral("plain C:\\Data é ") + face, QStringLiteral("plain C:\\Data é ") + face},
        {QStringLiteral("\x1b]0;title\x07"), QStringLiteral("\\x1b]0;title\\x07")},
        {QString(QChar(0x9B)) + QStringLiteral("2J\r\n"), QStringLiteral("\\x9b2J\\x0d\\x0a")},
        {QString(QChar(0xD800)) + QStringLiteral("x"), QStringLiteral("\\u{d800}x")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(terminalText(c.line), c.shown) << c.line.toStdString();
        // Text already made printable must not change again, which holds because backslashes
        // themselves are not escaped.
        EXPECT_EQ(terminalText(c.shown), c.shown) << "shown twice";
    }
}
