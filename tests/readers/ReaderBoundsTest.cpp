// The readers of decks and results on files made to hold or break them: each ends its look with a
// clear message, or hands the file on, within the file's budget; a stop or the time limit ends
// any look.
#include "CraftedFiles.h"
#include "DeckSurvey.h"
#include "FileBytes.h"
#include "PackageFiles.h"
#include "PresentationPackage.h"
#include "ResultContent.h"
#include "SourceCheck.h"
#include "SourceContent.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tallowmere;
using namespace std::chrono_literals;

namespace {

// Far beyond what any of these needs, so that only a hang ends a look on the clock.
constexpr auto Generous = 60s;

// What the check or the look said: empty when it ended normally.
template <class Look> QString saidBy(Look look)
{
    // Only a Failure is turned into text. Anything else thrown passes through and fails the test
    // that called.
    try {
        look();
    } catch (const Failure& failure) {
        return failure.description();
    }
    // A null QString compares equal to an empty one, so this matches an expected text of either
    // sort.
    return {};
}

} // namespace

TEST(CraftedFiles, EachEndsItsLookWithAClearMessageOrIsHandedOnToTheOffice)
{
    QTemporaryDir dir;
    for (const test::CraftedFile& crafted : test::craftedFiles()) {
        const QString path = dir.filePath(crafted.name);
        test::writeFile(path, crafted.bytes);
        // A new budget for each file, so that none starts with what another used, but the same one
        // for the check and the survey of a file. The bound tested at the end allows 64 << 20, or
        // 67,108,864 bytes, above the default limit.
        ReadBudget budget({}, Generous);
        EXPECT_EQ(saidBy([&] {
                      // The check can end early by returning a reason as well as by throwing.
                      // Throwing the reason here lets both ways reach the comparison as text.
                      if (const std::optional<LookEnd> ended = checkSource(path, budget))
                          throw LookEnded(*ended);
                  }),
                  crafted.check)
            << crafted.name.toStdString();
        // Goes by the expected text, not by what was said: a file the check should refuse is never
        // surveyed, and its expected look is not compared.
        if (!crafted.check.isEmpty())
            continue;
        EXPECT_EQ(saidBy([&] {
                      withRegularFile(path, [&](int descriptor, qint64 size) {
                          return surveyDeck(descriptor, size, budget);
                      });
                  }),
                  crafted.look)
            << crafted.name.toStdString();
        // What was kept stays within the budget, whatever the file declares.
        EXPECT_LE(budget.bytesKept(), ReadBudget::DefaultMostKept + (qint64(64) << 20))
            << crafted.name.toStdString();
    }
}

TEST(CraftedFiles, AResultReferringToItsMembersManyTimesIsReadInOnePass)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("result.odp"));
    test::writeFile(path, test::resultWithManyReferences());
    ReadBudget budget({}, Generous);
    const ResultContent content = withRegularFile(path, [&](int descriptor, qint64 size) {
        return readResultContent(descriptor, size, {}, std::nullopt, budget);
    });
    // Each object once, however often the content refers to it.
    ASSERT_EQ(content.warnings.size(), 2);
    // The size asserted above makes this index valid. Only the start of the text is compared, so
    // the count is held to 400 while the rest of the wording may change.
    EXPECT_TRUE(content.warnings[0].text.startsWith(QLatin1String("400 embedded objects")))
        << content.warnings[0].text.toStdString();
}

// Three budgets, three files and four readers make 36 looks. Readers also get files of another
// format, and there too the budget has to end the look before any complaint about the format.
TEST(ReadBudget, AStopTheTimeLimitOrTheBudgetEndsEveryLook)
{
    QTemporaryDir dir;
    const QString compound = dir.filePath(QStringLiteral("deck.ppt"));
    test::writeFile(compound, test::compoundFile(QList<std::pair<QString, QByteArray>>{
                                  {QStringLiteral("PowerPoint Document"), QByteArray(200, '\0')}}));
    const QString package = dir.filePath(QStringLiteral("deck.pptx"));
    test::writeFile(package, test::fakeDeck());
    const QString result = dir.filePath(QStringLiteral("result.odp"));
    test::writeFile(result, test::presentationPackage());

    std::stop_source stopped;
    // Requested before any budget is made, so each token taken from it already reports the stop.
    stopped.request_stop();
    struct Case
    {
        const char* name;
        // Makes a budget rather than holding one, so that every look starts with its own clock and
        // nothing used.
        std::function<ReadBudget()> budget;
        LookEnd expected;
    };
    // A limit of -1s has passed before the look begins, so the timed-out case needs no waiting.
    const QList<Case> cases = {
        {"stopped", [&] { return ReadBudget(stopped.get_token(), Generous); }, LookEnd::Stopped},
        {"out of time", [] { return ReadBudget({}, -1s); }, LookEnd::TimedOut},
        {"nothing to read",
         [] {
             ReadBudget small;
             // Only the first limit is lowered; the one on what is kept stays at its default, so
             // it cannot be what ends these looks.
             small.setLimits(16, ReadBudget::DefaultMostKept);
             return small;
         },
         LookEnd::TooLarge},
    };
    for (const Case& c : cases) {
        for (const QString& path : {compound, package, result}) {
            // True only when the look throws LookEnded with the expected reason. Another exception
            // is not caught here and fails the test.
            const auto ended = [&](const std::function<void(int, qint64, ReadBudget&)>& look) {
                ReadBudget budget = c.budget();
                try {
                    withRegularFile(path, [&](int descriptor, qint64 size) {
                        look(descriptor, size, budget);
                        // The value is not used; it only gives the callable a result to return.
                        return 0;
                    });
                } catch (const LookEnded& end) {
                    return end.why() == c.expected;
                }
                // Reached when the look ran to its end, which no case allows.
                return false;
            };
            // The parentheses make a std::string first; two character pointers could not be added.
            const std::string name = c.name + (": " + path.toStdString());
            EXPECT_TRUE(ended([](int descriptor, qint64 size, ReadBudget& budget) {
                identifySourceContent(descriptor, size, budget);
            })) << name;
            EXPECT_TRUE(ended([](int descriptor, qint64 size, ReadBudget& budget) {
                surveyDeck(descriptor, size, budget);
            })) << name;
            EXPECT_TRUE(ended([](int descriptor, qint64 size, ReadBudget& budget) {
                inspectPackage(descriptor, size, budget);
            })) << name;
            EXPECT_TRUE(ended([](int descriptor, qint64 size, ReadBudget& budget) {
                readResultContent(descriptor, size, {}, std::nullopt, budget);
            })) << name;
        }
    }
}
