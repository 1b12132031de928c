// The window's runs through the real LibreOffice, on presentations the tests make themselves.
#include "Failure.h"
#include "FileConversion.h"
#include "FileListView.h"
#include "HangingOffice.h"
#include "OfficeCheck.h"
#include "OfficeDecks.h"
#include "OfficePool.h"
#include "OfficeProfile.h"
#include "PackageFiles.h"
#include "ProcessTable.h"
#include "SharedOffice.h"
#include "UnoOffice.h"
#include "WindowFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <QtEndian>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>
#include <tuple>

using namespace tallowmere;

namespace {

using test::processExists;
using test::processRuns;
using test::sharedOffice;

constexpr const char* OdpMimetype = "application/vnd.oasis.opendocument.presentation";

// The real office, ended from outside just before the given call to create its manager.
class OfficeKilledBefore : public OfficeSuite
{
public:
    // Calls are counted from 1. The office is held by reference, so it must outlive this wrapper.
    OfficeKilledBefore(UnoOffice& office, int call) : m_office(office), m_call(call) {}
    std::shared_ptr<OfficeServiceManager> createServiceManager(std::stop_token stop = {}) override
    {
        // Equality, not a lower bound, makes the kill happen once: with call 3, the first two
        // calls pass straight through, the third kills first, and later ones pass through again.
        if (++m_calls == m_call) {
            killedPid = m_office.processId();
            ::kill(static_cast<pid_t>(killedPid), SIGKILL);
            // The request below must meet an office that has ended, not one still dying. The wait
            // keeps serving events, and ADD_FAILURE is used because the ASSERT macros cannot
            // return from a function with a result.
            if (!QTest::qWaitFor([&] { return !processRuns(killedPid); }, 10000))
                ADD_FAILURE() << "the office did not end";
        }
        return m_office.createServiceManager(std::move(stop));
    }
    // Stays 0 until the kill, so a test can tell that it really took place.
    qint64 killedPid = 0;

private:
    UnoOffice& m_office;
    int m_call;
    int m_calls = 0;
};

// A window fixture with a folder for sources and one for results. A test makes its decks with
// deck(), runs them with convert(), and checks the results with expectPresentation() and
// reports().
struct OfficeRun : test::WindowFixture
{
    explicit OfficeRun(OfficeSuite& suite = sharedOffice())
    {
        QDir().mkpath(source());
        QDir().mkpath(out());
        start(&suite);
    }
    QString source() const { return path(QStringLiteral("decks")); }
    QString out() const { return path(QStringLiteral("out")); }
    QString deck(const QString& name, const char* filter, int slides)
    {
        const QString file = source() + QLatin1Char('/') + name;
        // The shared office makes the deck even when the window runs on another suite, so
        // preparing decks neither counts as a call of OfficeKilledBefore nor meets the hang of
        // HangingOffice.
        test::makeDeck(sharedOffice(), file, QString::fromLatin1(filter), slides);
        return file;
    }
    // A failed ASSERT in here ends only this helper; the calling test goes on to its own checks.
    void convert(const QStringList& rows, bool intoOut)
    {
        window->fileList().addRows(rows);
        auto* option = control<QRadioButton>(intoOut ? "Option1" : "Option2");
        option->setChecked(true);
        control<QLineEdit>("Text1")->setText(out());
        // The qualified name is needed: this class's convert(rows, intoOut) hides the fixture's
        // function of the same name.
        ASSERT_TRUE(test::WindowFixture::convert());
    }
    void expectPresentation(const QString& file, int slides)
    {
        // A missing file ends the helper at once, since the two checks below have to read it. The
        // slides are counted by opening the result in the shared office again.
        ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
        EXPECT_EQ(test::packageMimetype(file), QByteArray(OdpMimetype)) << file.toStdString();
        EXPECT_EQ(test::countSlides(sharedOffice(), file), slides) << file.toStdString();
    }
    // Failure reports are told from the closing "Done" box by their caption, so an empty list
    // means that no file was reported as failed.
    QStringList reports() const
    {
        QStringList texts;
        for (const MessageBoxRequest& box : dialogs.shownMessages)
            if (box.caption == QLatin1String("Application Error"))
                texts.append(box.text);
        return texts;
    }
};

} // namespace

TEST(RealOffice, ConvertsBesideTheSourcesAndIntoTheChosenFolder)
{
    OfficeRun f;
    const QString pptx = f.deck(QStringLiteral("deck.pptx"), test::PptxFilter, 3);
    // The inner dot shows that only the last suffix is replaced: a.b.ppt becomes a.b.odp, not
    // a.odp.
    const QString ppt = f.deck(QStringLiteral("a.b.ppt"), test::PptFilter, 2);

    f.convert({pptx, ppt}, false);
    EXPECT_EQ(test::withoutTrail(f.dialogs.messageTexts()),
              QStringList{QStringLiteral("Done. 2 converted, 0 failed.")});
    f.expectPresentation(f.source() + QStringLiteral("/deck.odp"), 3);
    f.expectPresentation(f.source() + QStringLiteral("/a.b.odp"), 2);
    EXPECT_EQ(f.control<QProgressBar>("ProgressBar1")->value(), 100);
    // The bar says what the run achieved, until the list changes.
    EXPECT_EQ(f.control<QProgressBar>("ProgressBar1")->text(),
              QStringLiteral("2 converted, 0 failed"));
    EXPECT_EQ(f.window->pointer().value(), WindowPointer::Default);

    // Emptying the list also leaves ppt as the only row of the second run, which the exact listing
    // of the output folder below depends on.
    f.window->fileList().clear();
    EXPECT_EQ(f.control<QProgressBar>("ProgressBar1")->text(), QStringLiteral("Progress Bar"));
    f.convert({ppt}, true);
    f.expectPresentation(f.out() + QStringLiteral("/a.b.odp"), 2);
    // Nothing else but the run's own report.
    QStringList files = QDir(f.out()).entryList(QDir::Files);
    files.removeIf([](const QString& name) { return name.startsWith(u"Tallowmere run "); });
    EXPECT_EQ(files, QStringList{QStringLiteral("a.b.odp")});
}

TEST(RealOffice, ResultsHoldAllTheirContentAndSayWhatTheDecksLose)
{
    // The repository's real decks and the kinds of warning each must get; which fonts a machine
    // has differs, so fonts are left to the tests that ask fontconfig.
    const struct
    {
        // The path is relative to the test decks' folder. The kinds are compared in order, with
        // fonts left out, and an empty list demands that no other warning is given.
        const char* deck;
        QStringList kinds;
        // Lines only the result has: an equation of a PowerPoint 97 deck keeps its text in its
        // object's own format, which the look does not read, and arrives as a formula.
        QStringList formulas = {};
    } decks[] = {
        {"sound.ppt", {}}, // its sound, put into the office's profile on loading, is embedded
        {"42520.ppt", {QStringLiteral("charts")}, {QStringLiteral("y0317008DSO")}},
        {"shp-shapes.pptx", {QStringLiteral("smartart")}},
        {"cht-legend.pptx", {}},
        {"prs-notes.pptx", {}},
        {"shp-picture.pptx", {}},
        {"test_slides.pptx", {}},
        // Its transition and animation sounds, which the office keeps in its gallery, are
        // taken into the result.
        {"sounds/transition-sounds.ppt", {}},
    };
    QTemporaryDir dir;
    static const QRegularExpression reference(QStringLiteral("xlink:href=\"([^\"]*)\""));
    // Taken as a URL because that is the form links have in content.xml. A result that still held
    // it would depend on a profile folder outside the document.
    const QString profiles = QUrl::fromLocalFile(officeProfilesRoot()).toString();
    for (const auto& d : decks) {
        const QString name = QFileInfo(QString::fromLatin1(d.deck)).fileName();
        const QString source = dir.filePath(name);
        // Working on a copy keeps the repository's deck and its folder untouched. QFile::copy
        // refuses to overwrite and all copies share one folder, so file names in the table must
        // differ even when their subfolders do.
        ASSERT_TRUE(QFile::copy(
            QStringLiteral(TALLOWMERE_TEST_DECKS "/") + QString::fromLatin1(d.deck), source));
        const QString output = source + QStringLiteral(".odp");
        ConversionSettings settings;
        settings.preview = false; // the office draws a preview of a sound's slide for seconds
        const FileOutcome outcome = convertFile(sharedOffice(), source, output, settings);
        ASSERT_EQ(outcome.status, FileOutcome::Status::Converted)
            << d.deck << outcome.error.toStdString();
        QStringList kinds;
        for (const MigrationWarning& warning : outcome.warnings)
            if (warning.kind != QLatin1String("fonts"))
                kinds.append(warning.kind);
        EXPECT_EQ(kinds, d.kinds) << d.deck;

        // What arrived is what the deck holds: the same slides, each with the same text,
        // charts and objects, tables and media (shapes may differ: the office draws SmartArt as
        // shapes of its own; a Microsoft Graph chart it cannot read stays an object of its own
        // kind, which the deck's warnings say).
        ASSERT_TRUE(outcome.resultReceipt.has_value()) << d.deck;
        // Both receipts are optional and are dereferenced just below, so a missing one has to end
        // the test here.
        ASSERT_TRUE(outcome.sourceReceipt.has_value()) << d.deck;
        const QList<SlideReceipt>& from = outcome.sourceReceipt->slides;
        const QList<SlideReceipt>& to = outcome.resultReceipt->slides;
        // The loop uses one index for both lists, so unequal lengths must stop the test before it.
        ASSERT_EQ(from.size(), to.size()) << d.deck;
        QStringList formulas;
        for (qsizetype slide = 0; slide < from.size(); ++slide) {
            // These are copies, because the expected formulas are taken out of one list and both
            // are sorted. removeOne takes a single occurrence per slide, so a formula that arrived
            // twice on a slide would still show as a difference.
            QStringList fromLines = from[slide].lines, toLines = to[slide].lines;
            for (const QString& formula : d.formulas)
                if (toLines.removeOne(formula))
                    formulas.append(formula);
            // Sorting makes the comparison ignore the order of the lines on a slide, while a lost,
            // added or repeated line still fails.
            fromLines.sort();
            toLines.sort();
            EXPECT_EQ(fromLines, toLines) << d.deck << " slide " << slide + 1;
            // Charts and objects are compared as a sum, since a chart may arrive as an object: one
            // chart and two objects match no chart and three objects, both giving 3.
            EXPECT_EQ(
                std::tuple(from[slide].charts + from[slide].objects, from[slide].tables,
                           from[slide].media),
                std::tuple(to[slide].charts + to[slide].objects, to[slide].tables, to[slide].media))
                << d.deck << " slide " << slide + 1;
        }
        // Fails when an expected formula never arrived, and also when it was found on more slides
        // than the table lists it for.
        EXPECT_EQ(formulas, d.formulas) << d.deck;

        // Every media file and object the result refers to is inside it.
        QMap<QByteArray, QByteArray> members;
        for (const auto& [member, content] : test::unzip(test::readFile(output)))
            members.insert(member, content);
        const QString content = QString::fromUtf8(members.value("content.xml"));
        EXPECT_FALSE(content.contains(profiles)) << d.deck;
        // A reference may name a single member or a folder of members. "./Object 1" is looked up
        // as "Object 1" and is met by "Object 1/content.xml"; the added slash keeps "Object
        // 10/content.xml" from passing for it.
        const auto holds = [&](QString member) {
            member.remove(QRegularExpression(QStringLiteral("^\\./")));
            return std::any_of(members.keyBegin(), members.keyEnd(), [&](const QByteArray& held) {
                return held == member.toUtf8() || held.startsWith(member.toUtf8() + '/');
            });
        };
        for (auto match = reference.globalMatch(content); match.hasNext();) {
            // path() undoes percent-encoding, so "./Object%201" is compared as "./Object 1". A
            // link to a place in the document, such as "#page1", has an empty path and is skipped
            // by the test below.
            const QString href = QUrl(match.next().captured(1)).path();
            if (href.startsWith(QLatin1String("Media/")) || href.startsWith(QLatin1String("./"))) {
                EXPECT_TRUE(holds(href)) << d.deck << " " << href.toStdString();
            }
        }
        if (name == QLatin1String("transition-sounds.ppt")) {
            EXPECT_TRUE(content.contains(QStringLiteral("<anim:audio xlink:href=\"Media/")));
            EXPECT_TRUE(
                content.contains(QStringLiteral("<presentation:sound xlink:href=\"Media/")));
        }
        if (name == QLatin1String("sound.ppt")) {
            EXPECT_TRUE(content.contains(QStringLiteral("<draw:plugin xlink:href=\"Media/")))
                << content.toStdString();
        }
    }
}

TEST(RealOffice, NamesWithReservedAndNonAsciiCharacters)
{
    OfficeRun f;
    // Each name breaks a file URL put together without escaping: "#" would cut the first one off
    // as a fragment, "?" would start a query and "%" an escape. The third has letters outside
    // ASCII.
    const QStringList names = {QStringLiteral("my deck #1.pptx"), QStringLiteral("100% sure?.pptx"),
                               QStringLiteral("café Ünïcode 日本.ppt"),
                               QStringLiteral("a;b&c=d.pptx")};
    QStringList rows;
    for (const QString& name : names)
        rows << f.deck(
            name, name.endsWith(QLatin1String(".ppt")) ? test::PptFilter : test::PptxFilter, 1);
    // Taken after the decks are made and before the run, so whatever making them left behind is
    // not blamed on the conversion.
    const QStringList before = QDir(f.source()).entryList(QDir::Files);

    f.convert(rows, false);
    EXPECT_TRUE(f.reports().isEmpty()) << f.reports().join(QLatin1Char('\n')).toStdString();
    QStringList expected = before;
    for (const QString& name : names) {
        // Cuts at the last dot, so "my deck #1.pptx" is expected as "my deck #1.odp".
        const QString odp = name.left(name.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".odp");
        expected << odp;
        EXPECT_EQ(test::packageMimetype(f.source() + QLatin1Char('/') + odp),
                  QByteArray(OdpMimetype))
            << odp.toStdString();
    }
    // Both lists are sorted the same way, because the directory's own order need not agree with
    // QStringList's. Nothing is filtered out here, so even a run report among the sources would
    // fail the comparison.
    expected.sort();
    QStringList after = QDir(f.source()).entryList(QDir::Files);
    after.sort();
    EXPECT_EQ(after, expected); // nothing else was written or touched
}

TEST(RealOffice, ACorruptFileAmongGoodOnes)
{
    OfficeRun f;
    const QString good1 = f.deck(QStringLiteral("good1.pptx"), test::PptxFilter, 2);
    const QString bad = f.source() + QStringLiteral("/bad.pptx");
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file opens with the signature of a ZIP entry, as a real pptx does, so its first bytes
    // alone do not give it away; no valid archive follows.
    file.write("PK\x03\x04 this is not a presentation at all");
    file.close();
    const QString good2 = f.deck(QStringLiteral("good2.ppt"), test::PptFilter, 1);

    // The bad file stands in the middle so that good2 shows the run going on after a failure.
    f.convert({good1, bad, good2}, true);
    const QStringList reports = f.reports();
    ASSERT_EQ(reports.size(), 1) << reports.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(
        reports[0].startsWith(QStringLiteral("bad.pptx: The office could not read the file")))
        << reports[0].toStdString();
    EXPECT_TRUE(reports[0].contains(QStringLiteral("PushButton2_Click at line 134")));
    EXPECT_EQ(test::withoutTrail(f.dialogs.messageTexts()).last(),
              QStringLiteral("Done. 2 converted, 1 failed."));
    f.expectPresentation(f.out() + QStringLiteral("/good1.odp"), 2);
    f.expectPresentation(f.out() + QStringLiteral("/good2.odp"), 1);
    EXPECT_FALSE(QFile::exists(f.out() + QStringLiteral("/bad.odp")));
}

TEST(RealOffice, AnOfficeKilledBetweenFilesIsReplaced)
{
    OfficeKilledBefore killing(sharedOffice(), 3); // start-up check, file 1, then file 2
    OfficeRun f(killing);
    const QString one = f.deck(QStringLiteral("one.pptx"), test::PptxFilter, 1);
    const QString two = f.deck(QStringLiteral("two.pptx"), test::PptxFilter, 2);

    f.convert({one, two}, true);
    EXPECT_TRUE(f.reports().isEmpty()) << f.reports().join(QLatin1Char('\n')).toStdString();
    // A pid other than 0 proves that the third call came and the kill was made; without this the
    // test could pass with an office that was never ended.
    EXPECT_NE(killing.killedPid, 0);
    // The shared office now runs as another process, and the empty reports above show that the
    // replacement cost no file.
    EXPECT_NE(sharedOffice().processId(), killing.killedPid);
    f.expectPresentation(f.out() + QStringLiteral("/one.odp"), 1);
    f.expectPresentation(f.out() + QStringLiteral("/two.odp"), 2);
}

TEST(RealOffice, AHungOfficeDoesNotFreezeTheWindowForGood)
{
    // The first argument is the limit in seconds that the report below quotes; the second names
    // the deck that gets no answer.
    test::HangingOffice hanging(5, QStringLiteral("hang.pptx"));
    OfficeRun f(hanging);
    const QString a = f.deck(QStringLiteral("a.pptx"), test::PptxFilter, 1);
    const QString hang = f.deck(QStringLiteral("hang.pptx"), test::PptxFilter, 1);
    // Comes after the hanging deck, so its result shows that the run got an office that answers
    // again.
    const QString c = f.deck(QStringLiteral("c.pptx"), test::PptxFilter, 2);

    f.convert({a, hang, c}, true);
    const QStringList reports = f.reports();
    ASSERT_EQ(reports.size(), 1) << reports.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reports[0].startsWith(
        QStringLiteral("hang.pptx: No answer from the office after 5 seconds")))
        << reports[0].toStdString();
    EXPECT_TRUE(reports[0].contains(QStringLiteral("PushButton2_Click at line 134")));
    EXPECT_EQ(test::withoutTrail(f.dialogs.messageTexts()).last(),
              QStringLiteral("Done. 2 converted, 1 failed."));
    f.expectPresentation(f.out() + QStringLiteral("/a.odp"), 1);
    f.expectPresentation(f.out() + QStringLiteral("/c.odp"), 2);
}

TEST(RealOffice, EveryBundledSampleConverts)
{
    OfficeRun f;
    const QString samples = QStringLiteral(TALLOWMERE_RUNTIME_DIR "/Samples/");
    const struct
    {
        const char* source;
        const char* result;
        int slides;
    } decks[] = {{"Quarterly Review.pptx", "Quarterly Review.odp", 3},
                 {"Sales by Region.ppt", "Sales by Region.odp", 2},
                 {"Harbour Photo.pptx", "Harbour Photo.odp", 1}};
    QStringList rows;
    for (const auto& deck : decks)
        rows << samples + QString::fromLatin1(deck.source);
    // Results go to the fixture's own folder, so the bundled samples' folder gets none of them.
    f.convert(rows, true);
    EXPECT_TRUE(f.reports().isEmpty()) << f.reports().join(QLatin1Char('\n')).toStdString();
    // A newcomer's first run ends without a warning (the symbol fonts the samples name are drawn
    // by the office's own).
    EXPECT_EQ(test::withoutTrail(f.dialogs.messageTexts()).last(),
              QStringLiteral("Done. 3 converted, 0 failed."));
    for (const auto& deck : decks)
        f.expectPresentation(f.out() + QLatin1Char('/') + QString::fromLatin1(deck.result),
                             deck.slides);
}

TEST(RealOffice, AnOfficeThatGrewTooLargeIsReplaced)
{
    UnoOffice::Options options;
    options.recycleAboveMiB = 1; // every office is larger: each file gets a fresh one
    // An office of its own, not the shared one, so that ending it disturbs neither the other tests
    // nor the making of decks.
    UnoOffice recycling(std::move(options));
    OfficeRun f(recycling);
    // Read after the fixture has started the window and before any file is converted, so it names
    // the process that has to be replaced.
    const qint64 atStart = recycling.processId();
    const QString one = f.deck(QStringLiteral("one.pptx"), test::PptxFilter, 1);
    const QString two = f.deck(QStringLiteral("two.ppt"), test::PptFilter, 2);
    f.convert({one, two}, true);
    EXPECT_TRUE(f.reports().isEmpty()) << f.reports().join(QLatin1Char('\n')).toStdString();
    EXPECT_NE(recycling.processId(), atStart);
    // A new pid alone would also fit an office started beside the old one; the old process must be
    // gone too.
    EXPECT_FALSE(processExists(atStart));
    f.expectPresentation(f.out() + QStringLiteral("/one.odp"), 1);
    f.expectPresentation(f.out() + QStringLiteral("/two.odp"), 2);
}

TEST(RealOffice, AbsentOfficeIsToldAtStartUp)
{
    QTemporaryDir empty;
    // The locator is pointed at an empty folder, so the office counts as absent even on a machine
    // that has one.
    UnoOffice absent(UnoOffice::Options{OfficeLocator({empty.path()})});
    // Confirms the premise before the window is involved: asking this office for a manager fails
    // with Failure.
    EXPECT_THROW(absent.createServiceManager(), Failure);

    test::WindowFixture f;
    // The question is asked during start(), so its answer has to be queued before that call.
    f.dialogs.messageAnswers.push_back(MessageAnswer::No);
    f.start(&absent);
    EXPECT_TRUE(f.window->endRequested());
    EXPECT_EQ(f.dialogs.messageTexts(), QStringList{officeMissingText()});
    EXPECT_TRUE(f.opener.opened.isEmpty());
}

TEST(RealOffice, AnOfficeThatIsInstalledButDoesNotStartIsToldWithItsCause)
{
    QTemporaryDir fake;
    QFile script(fake.filePath(QStringLiteral("soffice")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The exit code 3 is the one the message below must quote.
    script.write("#!/bin/sh\nexit 3\n");
    // Closed before it is run, since Linux refuses to execute a file that is still open for
    // writing; the permissions below add the right to execute.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    UnoOffice broken(UnoOffice::Options{OfficeLocator({fake.path()})});

    test::WindowFixture f;
    f.start(&broken);
    // Unlike an absent office, one that fails to start leaves the window open after a single
    // message.
    EXPECT_FALSE(f.window->endRequested());
    ASSERT_EQ(f.dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(f.dialogs.messageTexts()[0].startsWith(
        QStringLiteral("LibreOffice is installed, but it could not be started: The office ended "
                       "while starting (exit code 3).")))
        << f.dialogs.messageTexts()[0].toStdString();
    EXPECT_TRUE(f.opener.opened.isEmpty());
}

TEST(RealOffice, TwoOfficesGiveTheSameResultsAsOne)
{
    // Index 0 holds the results of the run with one office, index 1 those with two; each maps a
    // file name to its number of slides.
    QMap<QString, int> slidesByOffices[2];
    for (const int offices : {1, 2}) {
        OfficeRun f;
        // Each call makes a new office, so a run with two jobs can have two separate ones. The
        // explicit unique_ptr type gives the lambda the base class as its result.
        f.runOffices = [] { return std::unique_ptr<OfficeSuite>(std::make_unique<UnoOffice>()); };
        f.store(QStringLiteral("Jobs"), QString::number(offices));
        // The constructor has already started the window once, before Jobs was stored; this second
        // start comes after the setting and the factory are in place.
        f.start(&sharedOffice());
        QStringList rows;
        // Deck i has i slides, and the formats alternate: deck3.pptx has 3, deck4.ppt has 4.
        // Results swapped between two offices would therefore show in the counts.
        for (int i = 1; i <= 5; ++i)
            rows << f.deck(QStringLiteral("deck%1.%2")
                               .arg(i)
                               .arg(i % 2 ? QStringLiteral("pptx") : QStringLiteral("ppt")),
                           i % 2 ? test::PptxFilter : test::PptFilter, i);
        f.convert(rows, true);
        EXPECT_EQ(test::withoutTrail(f.dialogs.messageTexts()),
                  QStringList{QStringLiteral("Done. 5 converted, 0 failed.")});
        for (const QString& name : QDir(f.out()).entryList({QStringLiteral("*.odp")}, QDir::Files))
            slidesByOffices[offices - 1].insert(
                name, test::countSlides(sharedOffice(), f.out() + QLatin1Char('/') + name));
    }
    // Without this, two empty maps would count as equal below.
    EXPECT_EQ(slidesByOffices[0].size(), 5);
    EXPECT_EQ(slidesByOffices[0], slidesByOffices[1]);
}
