// The slides shown side by side as a report line carries them, and read back from a report
// that may be anyone's.
#include "ShownSlide.h"

#include <QJsonObject>
#include <gtest/gtest.h>

using namespace tallowmere;

namespace {

// Begins with a JPEG's opening bytes, followed by plain text. Entries made from it are accepted
// below, so the reader does not need a picture that decodes.
const QByteArray Jpeg = QByteArrayLiteral("\xFF\xD8\xFF\xE0 a picture");

// Builds an entry by hand so that it can be malformed; the slide is a JSON value so that it can
// also be null or text.
QJsonObject entry(const QJsonValue& slide, const QString& read, const QString& stored)
{
    return {{QStringLiteral("slide"), slide},
            {QStringLiteral("as-read"), read},
            {QStringLiteral("as-stored"), stored}};
}

} // namespace

TEST(ShownSlides, ReadBackAsWrittenAndOnlyWhatIsAJpegPairOfASlide)
{
    // The two sides of slide 3 differ, so a reader that swapped them would fail the comparison.
    const QList<ShownSlide> written = {{3, Jpeg, Jpeg + "stored"}, {7, Jpeg, Jpeg}};
    EXPECT_EQ(shownSlidesFrom(shownSlidesJson(written)), written);

    const QString good = QString::fromLatin1(Jpeg.toBase64());
    // Each row spoils one thing and keeps the rest good, so a refusal can be traced to that fault.
    // The oversized picture has a valid start and is padded with 3 MiB, so only its length can
    // rule it out.
    const struct
    {
        const char* what;
        QJsonObject line;
    } refused[] = {
        {"no slide number", entry(QJsonValue(), good, good)},
        {"slide 0", entry(0, good, good)},
        {"a number as text", entry(QStringLiteral("3"), good, good)},
        {"not base64", entry(1, QStringLiteral("<img src=x>"), good)},
        {"no JPEG", entry(1, good, QString::fromLatin1(QByteArray("<svg onload=x>").toBase64()))},
        {"one side missing", entry(1, good, QString())},
        {"far too large",
         entry(1, good, QString::fromLatin1((Jpeg + QByteArray(3 << 20, 'x')).toBase64()))},
    };
    // The plain string beside the entry checks that an array element that is no object is passed
    // over as well.
    for (const auto& c : refused)
        EXPECT_TRUE(shownSlidesFrom(QJsonArray{c.line, QStringLiteral("no object")}).isEmpty())
            << c.what;

    // Three more valid entries than the limit: the surplus is dropped and the rest still come
    // through, rather than the whole list being refused.
    QJsonArray many;
    for (int slide = 1; slide <= MostSlidesShown + 3; ++slide)
        many.append(entry(slide, good, good));
    EXPECT_EQ(shownSlidesFrom(many).size(), MostSlidesShown);
}
