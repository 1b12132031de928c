/*
 * Checks the codec for the stored sample list. Each code is added to a key that repeats, and sums
 * above 255 are folded back into 1 to 255, so no zero code arises. encodeCodes and decodeCodes
 * take raw bytes, while EncodeText and DecodeText go by way of UTF-8.
 */
#include "Failure.h"
#include "SampleFiles.h"

#include <gtest/gtest.h>

using namespace tallowmere;

namespace {
const QString key = QString::fromLatin1(SampleListKey); // 'm' is 109
QByteArray bytes(std::initializer_list<int> codes)
{
    QByteArray out;
    for (int code : codes)
        out.append(static_cast<char>(code));
    return out;
}
} // namespace

TEST(SampleCodec, FoldsSumsIntoOneTo255)
{
    EXPECT_EQ(encodeCodes(bytes({146}), key), bytes({255})); // 146 + 109 = 255 stays
    EXPECT_EQ(encodeCodes(bytes({147}), key), bytes({1}));   // 256 folds to 1
    EXPECT_EQ(decodeCodes(bytes({1}), key), bytes({147}));   // 1 - 109 + 255
    EXPECT_EQ(decodeCodes(bytes({255}), key), bytes({146}));
}

TEST(SampleCodec, KeyCyclesEveryEightCodes)
{
    // Seventeen equal codes reach the start of a third cycle, at 16, so a difference between two
    // of them can come from the key alone.
    const QByteArray coded = encodeCodes(QByteArray(17, 'a'), key);
    EXPECT_EQ(coded[0], coded[8]);
    EXPECT_EQ(coded[8], coded[16]);
    EXPECT_NE(coded[0], coded[1]);
}

TEST(SampleCodec, RoundTrips)
{
    QByteArray everyCode;
    for (int code = 1; code <= 255; ++code)
        everyCode.append(static_cast<char>(code));
    EXPECT_EQ(decodeCodes(encodeCodes(everyCode, key), key), everyCode);

    const QString paths = QStringLiteral("/opt/Präsentationen/日本 #1.ppt|/home/ann/~ü.pptx");
    const QString stored = EncodeText(paths, key);
    // One stored character per UTF-8 byte: 'ä' takes two, '日' three.
    EXPECT_EQ(stored.size(), paths.toUtf8().size());
    for (const QChar c : stored)
        EXPECT_TRUE(c.unicode() >= 1 && c.unicode() <= 255);
    EXPECT_EQ(DecodeText(stored, key), paths);
    EXPECT_EQ(EncodeText(QString(), key), QString());
    EXPECT_EQ(DecodeText(QString(), key), QString());
}

TEST(SampleCodec, LengthLimit)
{
    int yields = 0;
    const QString longest(32766, QLatin1Char('p'));
    EXPECT_EQ(DecodeText(EncodeText(longest, key, [&] { ++yields; }), key), longest);
    // The callback runs once per code, and 32766 codes are the most accepted; one more raises
    // Failure.
    EXPECT_EQ(yields, 32766);
    try {
        EncodeText(QString(32767, QLatin1Char('p')), key);
        FAIL() << "no overflow";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.description(), QStringLiteral("Overflow"));
    }
}
