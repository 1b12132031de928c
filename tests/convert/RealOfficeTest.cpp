// The engine and its offices through the real LibreOffice, on presentations the tests make
// themselves.
#include "Failure.h"
#include "FileConversion.h"
#include "HangingOffice.h"
#include "OfficeDecks.h"
#include "OfficePool.h"
#include "OfficeProfile.h"
#include "PackageFiles.h"
#include "ProcessTable.h"
#include "SharedOffice.h"
#include "UnoOffice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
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

} // namespace

TEST(RealOffice, AnEquationAndSymbolTextArriveAsTheyAreRead)
{
    // The repository's deck with its first slide made over as PowerPoint writes an equation
    // (E = m·(c)², with a picture of it for older readers) and a line partly in Symbol.
    const QByteArray slide =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<p:sld xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
        "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
        "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
        "xmlns:a14=\"http://schemas.microsoft.com/office/drawing/2010/main\" "
        "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\">"
        "<p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/>"
        "</p:nvGrpSpPr><p:grpSpPr/>"
        "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Title\"/><p:cNvSpPr/><p:nvPr>"
        "<p:ph type=\"title\"/></p:nvPr></p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/><a:p><a:r>"
        "<a:rPr lang=\"en-US\"/><a:t>IFN-</a:t></a:r><a:r><a:rPr lang=\"en-US\">"
        "<a:latin typeface=\"Symbol\"/><a:sym typeface=\"Symbol\"/></a:rPr><a:t>g</a:t></a:r>"
        "</a:p></p:txBody></p:sp>"
        "<mc:AlternateContent><mc:Choice Requires=\"a14\"><p:sp><p:nvSpPr>"
        "<p:cNvPr id=\"4\" name=\"Equation\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr>"
        "<p:spPr><a:xfrm><a:off x=\"1000000\" y=\"2000000\"/><a:ext cx=\"3000000\" "
        "cy=\"600000\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr>"
        "<p:txBody><a:bodyPr/><a:p><a14:m><m:oMathPara><m:oMath>"
        "<m:r><m:t>E</m:t></m:r><m:r><m:t>=</m:t></m:r><m:r><m:t>m</m:t></m:r>"
        "<m:sSup><m:e><m:d><m:e><m:r><m:t>c</m:t></m:r></m:e></m:d></m:e>"
        "<m:sup><m:r><m:t>2</m:t></m:r></m:sup></m:sSup>"
        "</m:oMath></m:oMathPara></a14:m></a:p></p:txBody></p:sp></mc:Choice>"
        "<mc:Fallback><p:sp><p:nvSpPr><p:cNvPr id=\"4\" name=\"Equation\"/><p:cNvSpPr/><p:nvPr/>"
        "</p:nvSpPr><p:spPr><a:blipFill><a:blip r:embed=\"rId2\"/></a:blipFill></p:spPr>"
        "<p:txBody><a:bodyPr/><a:p><a:r><a:t> </a:t></a:r></a:p></p:txBody></p:sp>"
        "</mc:Fallback></mc:AlternateContent></p:spTree></p:cSld></p:sld>";
    QList<std::pair<QByteArray, QByteArray>> parts =
        test::unzip(test::readFile(QStringLiteral(TALLOWMERE_TEST_DECKS "/test_slides.pptx")));
    for (auto& [name, content] : parts)
        if (name == "ppt/slides/slide1.xml")
            content = slide;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("equation.pptx"));
    test::writeFile(source, test::zipArchive(parts));
    ConversionSettings settings;
    settings.preview = false;
    const FileOutcome outcome =
        convertFile(sharedOffice(), source, dir.filePath(QStringLiteral("equation.odp")), settings);
    ASSERT_EQ(outcome.status, FileOutcome::Status::Converted) << outcome.error.toStdString();
    for (const MigrationWarning& warning : outcome.warnings)
        EXPECT_EQ(warning.kind, QStringLiteral("fonts")) << warning.text.toStdString();
    ASSERT_TRUE(outcome.resultReceipt && outcome.sourceReceipt);
    const SlideReceipt& from = outcome.sourceReceipt->slides.value(0);
    const SlideReceipt& to = outcome.resultReceipt->slides.value(0);
    // The deck's line reads as it shows; the office keeps the symbol at its private-use place.
    EXPECT_EQ(from.lines, QStringList({QStringLiteral(u"IFN-γ"), QStringLiteral("Emc2")}));
    EXPECT_EQ(to.lines, QStringList({QStringLiteral("IFN-g"), QStringLiteral("Emc2")}));
    // The equation is an editable formula: no object more than the deck had.
    EXPECT_EQ(std::tuple(to.objects, to.charts), std::tuple(0, 0));
    bool formula = false;
    for (const auto& [name, content] :
         test::unzip(test::readFile(dir.filePath(QStringLiteral("equation.odp")))))
        formula = formula || (name == "META-INF/manifest.xml" &&
                              content.contains("application/vnd.oasis.opendocument.formula"));
    EXPECT_TRUE(formula) << "the office made no formula of the equation";
}

TEST(RealOffice, APowerPoint97LineWithASymbolArrivesAsItIsRead)
{
    QTemporaryDir dir;
    ConversionSettings settings;
    settings.preview = false;
    const FileOutcome outcome = convertFile(
        sharedOffice(), QStringLiteral(TALLOWMERE_TEST_DECKS "/symbols/49541_symbol_map.ppt"),
        dir.filePath(QStringLiteral("symbols.odp")), settings);
    ASSERT_EQ(outcome.status, FileOutcome::Status::Converted) << outcome.error.toStdString();
    for (const MigrationWarning& warning : outcome.warnings)
        EXPECT_EQ(warning.kind, QStringLiteral("fonts")) << warning.text.toStdString();
    ASSERT_TRUE(outcome.sourceReceipt && outcome.resultReceipt);
    EXPECT_TRUE(outcome.sourceReceipt->slides.value(0).lines.contains(QStringLiteral(u"≥75 years")))
        << outcome.sourceReceipt->slides.value(0).lines.join(u'|').toStdString();
}

TEST(RealOffice, SlidesThatLookDifferentOnceStoredAreWarnedAndNoOthers)
{
    // The repository's deck with a text box of today's date and the time to the second: the
    // office draws both anew each time.
    QTemporaryDir dir;
    const QByteArray fields =
        "<p:sp><p:nvSpPr><p:cNvPr id=\"9\" name=\"When\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/>"
        "</p:nvSpPr><p:spPr><a:xfrm><a:off x=\"457200\" y=\"4000000\"/><a:ext cx=\"6000000\" "
        "cy=\"600000\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr>"
        "<p:txBody><a:bodyPr/><a:p><a:fld id=\"{B6F15528-21DE-4FAA-801E-634DDDAF4B2B}\" "
        "type=\"datetime1\"><a:rPr lang=\"en-US\" sz=\"3200\"/><a:t>1/2/2020</a:t></a:fld>"
        "<a:r><a:rPr lang=\"en-US\" sz=\"3200\"/><a:t> at </a:t></a:r>"
        "<a:fld id=\"{C6F15528-21DE-4FAA-801E-634DDDAF4B2B}\" type=\"datetime11\">"
        "<a:rPr lang=\"en-US\" sz=\"3200\"/><a:t>10:11:12</a:t></a:fld></a:p></p:txBody></p:sp>";
    QList<std::pair<QByteArray, QByteArray>> parts =
        test::unzip(test::readFile(QStringLiteral(TALLOWMERE_TEST_DECKS "/test_slides.pptx")));
    for (auto& [name, content] : parts)
        if (name == "ppt/slides/slide1.xml")
            content.replace("</p:spTree>", fields + "</p:spTree>");
    const QString dated = dir.filePath(QStringLiteral("dated.pptx"));
    test::writeFile(dated, test::zipArchive(parts));
    // 42520.ppt: the office stores the table of slide 14 with taller rows. sound.ppt: a slide
    // with a sound, which the result keeps whole though its slide is drawn without it.
    const struct
    {
        QString source;
        int slides;
        QList<int> differing;
        QByteArray keeps;
    } cases[] = {
        {QStringLiteral(TALLOWMERE_TEST_DECKS "/42520.ppt"), 19, {14}, {}},
        {dated, 1, {}, {}},
        {QStringLiteral(TALLOWMERE_TEST_DECKS "/sound.ppt"), 1, {}, "Media/ringin.wav"},
    };
    ConversionSettings settings;
    settings.preview = false;
    settings.checkLook = true;
    for (const auto& c : cases) {
        const FileOutcome outcome = convertFile(
            sharedOffice(), c.source, dir.filePath(QStringLiteral("result.odp")), settings);
        ASSERT_EQ(outcome.status, FileOutcome::Status::Converted) << outcome.error.toStdString();
        EXPECT_EQ(outcome.slideSimilarity.size(), c.slides) << c.source.toStdString();
        QList<int> differing;
        for (const MigrationWarning& warning : outcome.warnings) {
            EXPECT_NE(warning.kind, QStringLiteral("unchecked")) << warning.text.toStdString();
            if (warning.kind == QLatin1String("looks-different"))
                differing = warning.slides;
        }
        EXPECT_EQ(differing, c.differing) << c.source.toStdString();
        // The slides warned of are there to be looked at, as read and as stored.
        QList<int> shown;
        for (const ShownSlide& slide : outcome.slidesShown) {
            shown.append(slide.slide);
            EXPECT_TRUE(slide.asRead.startsWith("\xFF\xD8\xFF"));
            EXPECT_TRUE(slide.asStored.startsWith("\xFF\xD8\xFF"));
            EXPECT_NE(slide.asRead, slide.asStored);
        }
        EXPECT_EQ(shown, c.differing) << c.source.toStdString();
        // The PowerPoint 97 decks keep their own picture of the first slide as a Windows metafile:
        // the office draws it for the page, as wide as the result's preview.
        if (c.source.endsWith(QLatin1String(".ppt"))) {
            ASSERT_GT(outcome.sourcePicture.size(), 24);
            EXPECT_TRUE(outcome.sourcePicture.startsWith("\x89PNG"));
            EXPECT_EQ(qFromBigEndian<quint32>(outcome.sourcePicture.constData() + 16), 256u);
        } else {
            EXPECT_TRUE(outcome.sourcePicture.isEmpty());
        }
        if (!c.keeps.isEmpty()) {
            QByteArrayList names;
            for (const auto& [name, content] :
                 test::unzip(test::readFile(dir.filePath(QStringLiteral("result.odp")))))
                names.append(name);
            EXPECT_TRUE(names.contains(c.keeps)) << names.join(' ').toStdString();
        }
    }
    // The result's preview image is the drawing of its first slide as read (the office draws
    // none of its own), made as wide as file managers' large thumbnails; none without previews,
    // where the report line carries the first slide as stored instead.
    for (const bool preview : {true, false}) {
        settings.preview = preview;
        const QString output = dir.filePath(QStringLiteral("preview-%1.odp").arg(preview));
        const FileOutcome outcome = convertFile(sharedOffice(), dated, output, settings);
        ASSERT_EQ(outcome.status, FileOutcome::Status::Converted);
        // Without a preview, the report carries the first slide as stored for the page.
        EXPECT_EQ(outcome.resultPicture.startsWith("\xFF\xD8\xFF"), !preview);
        QByteArray thumbnail;
        QByteArray manifest;
        for (const auto& [name, content] : test::unzip(test::readFile(output))) {
            if (name == "Thumbnails/thumbnail.png")
                thumbnail = content;
            else if (name == "META-INF/manifest.xml")
                manifest = content;
        }
        EXPECT_EQ(manifest.contains("Thumbnails/thumbnail.png"), preview);
        ASSERT_EQ(thumbnail.isEmpty(), !preview);
        // The run's page shows the preview as the conversion read it, without reading it again.
        ASSERT_TRUE(outcome.carriedPictures.has_value());
        EXPECT_EQ(outcome.carriedPictures->result ? outcome.carriedPictures->result->bytes
                                                  : QByteArray(),
                  thumbnail);
        if (preview) {
            ASSERT_GT(thumbnail.size(), 24);
            EXPECT_TRUE(thumbnail.startsWith("\x89PNG"));
            EXPECT_EQ(qFromBigEndian<quint32>(thumbnail.constData() + 16), 256u);
        }
    }
    // Without the looks compared, a deck whose first slide holds a sound has its preview drawn
    // by the program too (the office's own would wait for the sound's frame).
    settings.checkLook = false;
    settings.preview = true;
    const QString sounded = dir.filePath(QStringLiteral("sound.odp"));
    ASSERT_EQ(convertFile(sharedOffice(), QStringLiteral(TALLOWMERE_TEST_DECKS "/sound.ppt"),
                          sounded, settings)
                  .status,
              FileOutcome::Status::Converted);
    QByteArrayList members;
    for (const auto& [name, content] : test::unzip(test::readFile(sounded)))
        members.append(name);
    EXPECT_TRUE(members.contains("Thumbnails/thumbnail.png")) << members.join(' ').toStdString();
    EXPECT_TRUE(members.contains("Media/ringin.wav")) << members.join(' ').toStdString();
}

TEST(RealOffice, ALinkWrittenRelativeToTheDeckStaysSoWhereItReachesTheSameFile)
{
    // A repository deck whose first runs of text link to a workbook beside the deck's folder
    // (relative, as PowerPoint writes it; once to a sheet of it), and to one on a Windows drive
    // (absolute).
    QList<std::pair<QByteArray, QByteArray>> parts =
        test::unzip(test::readFile(QStringLiteral(TALLOWMERE_TEST_DECKS "/test_slides.pptx")));
    for (auto& [name, content] : parts) {
        if (name == "ppt/slides/slide1.xml") {
            static const QRegularExpression run(QStringLiteral("<a:r><a:rPr([^>/]*)/>"));
            QString slide = QString::fromUtf8(content);
            for (const char* id : {"rIdRelative", "rIdAbsolute", "rIdSheet"}) {
                const QRegularExpressionMatch first = run.match(slide);
                ASSERT_TRUE(first.hasMatch());
                slide.replace(first.capturedStart(), first.capturedLength(),
                              QStringLiteral("<a:r><a:rPr%1><a:hlinkClick r:id=\"%2\"/></a:rPr>")
                                  .arg(first.captured(1), QString::fromLatin1(id)));
            }
            content = slide.toUtf8();
        } else if (name == "ppt/slides/_rels/slide1.xml.rels") {
            const QByteArray hyperlink = "Type=\"http://schemas.openxmlformats.org/"
                                         "officeDocument/2006/relationships/hyperlink\" "
                                         "TargetMode=\"External\"";
            content.replace("</Relationships>",
                            "<Relationship Id=\"rIdRelative\" Target=\"../Budget%202021.xlsx\" " +
                                hyperlink +
                                "/><Relationship Id=\"rIdAbsolute\" "
                                "Target=\"file:///C:/Data/plan.xlsx\" " +
                                hyperlink +
                                "/><Relationship Id=\"rIdSheet\" "
                                "Target=\"../Budget%202021.xlsx#Sheet2\" " +
                                hyperlink + "/></Relationships>");
        }
    }
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Talks/sub"));
    QDir(dir.path()).mkpath(QStringLiteral("copy/sub"));
    QDir(dir.path()).mkpath(QStringLiteral("elsewhere/sub"));
    const QString source = dir.filePath(QStringLiteral("Talks/sub/links.pptx"));
    test::writeFile(source, test::zipArchive(parts));
    // The workbook beside the deck's folder, and carried along into a copy of the tree.
    test::writeFile(dir.filePath(QStringLiteral("Talks/Budget 2021.xlsx")), "figures");
    test::writeFile(dir.filePath(QStringLiteral("copy/Budget 2021.xlsx")), "figures");
    const QByteArray absolute =
        "file://" + QUrl::toPercentEncoding(dir.filePath(QStringLiteral("Talks")), "/") +
        "/Budget%202021.xlsx";
    for (const QString& output : {dir.filePath(QStringLiteral("Talks/sub/links.odp")),
                                  dir.filePath(QStringLiteral("copy/sub/links.odp")),
                                  dir.filePath(QStringLiteral("elsewhere/sub/links.odp"))}) {
        ConversionSettings settings;
        settings.preview = false;
        const FileOutcome outcome = convertFile(sharedOffice(), source, output, settings);
        ASSERT_EQ(outcome.status, FileOutcome::Status::Converted) << outcome.error.toStdString();
        QByteArray content;
        for (const auto& [member, bytes] : test::unzip(test::readFile(output)))
            if (member == "content.xml")
                content = bytes;
        // From the package as a folder: "../../Budget" is beside the folder the result is in;
        // where no such workbook is, the link reaches the source's.
        const bool reaches = !output.contains(QStringLiteral("elsewhere"));
        const QByteArray link = reaches ? QByteArray("../../Budget%202021.xlsx") : absolute;
        EXPECT_TRUE(content.contains("xlink:href=\"" + link + "\"")) << output.toStdString() << "\n"
                                                                     << content.toStdString();
        EXPECT_TRUE(content.contains("xlink:href=\"" + link + "#Sheet2\"")) << output.toStdString();
        EXPECT_EQ(content.count("../../Budget"), reaches ? 2 : 0) << output.toStdString();
        EXPECT_TRUE(content.contains("xlink:href=\"file:///C:/Data/plan.xlsx\""))
            << output.toStdString();
        QStringList kinds;
        for (const MigrationWarning& warning : outcome.warnings)
            kinds.append(warning.kind);
        EXPECT_TRUE(kinds.contains(QStringLiteral("outside-files")));
    }
}

TEST(RealOffice, ADeckWhoseEditsLoopGoesToTheOfficeAndIsSaidToBeUnchecked)
{
    // A repository deck whose every edit names the newest as the edit before it: our look cannot
    // follow the chain, the office reads the newest edit.
    QByteArray deck = test::readFile(QStringLiteral(TALLOWMERE_TEST_DECKS "/42520.ppt"));
    const auto word = [&](qsizetype at) {
        return qFromLittleEndian<quint32>(deck.constData() + at);
    };
    const qsizetype user = deck.indexOf(QByteArray("\0\0\xF6\x0F", 4));
    ASSERT_GE(user, 0);
    const quint32 newest = word(user + 16);
    int edits = 0;
    for (qsizetype at = deck.indexOf(QByteArray("\0\0\xF5\x0F", 4)); at >= 0;
         at = deck.indexOf(QByteArray("\0\0\xF5\x0F", 4), at + 1)) {
        if (word(at + 4) == 28 || word(at + 4) == 32) {
            qToLittleEndian(newest, deck.data() + at + 16);
            ++edits;
        }
    }
    ASSERT_GT(edits, 0);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("looping.ppt"));
    test::writeFile(source, deck);
    ConversionSettings settings;
    settings.preview = false;
    const FileOutcome outcome =
        convertFile(sharedOffice(), source, dir.filePath(QStringLiteral("looping.odp")), settings);
    ASSERT_EQ(outcome.status, FileOutcome::Status::Converted) << outcome.error.toStdString();
    QStringList kinds;
    for (const MigrationWarning& warning : outcome.warnings)
        kinds.append(warning.kind);
    EXPECT_TRUE(kinds.contains(QStringLiteral("unchecked"))) << kinds.join(u' ').toStdString();
}

TEST(RealOffice, TheOfficeEndsWithItsSession)
{
    qint64 pid = 0;
    {
        UnoOffice office;
        office.createServiceManager();
        pid = office.processId();
        ASSERT_TRUE(processExists(pid));
    }
    EXPECT_FALSE(processExists(pid));
}

TEST(RealOffice, AnOfficeStartedByAThreadThatEndsLivesOn)
{
    UnoOffice office;
    std::thread([&] { office.createServiceManager(); }).join();
    const qint64 pid = office.processId();
    ASSERT_NE(pid, 0);
    EXPECT_TRUE(processRuns(pid));
    EXPECT_NE(office.createServiceManager(), nullptr); // still the same office, answering
    EXPECT_EQ(office.processId(), pid);
    office.shutdown();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !processExists(pid); }, 5000));
}

TEST(RealOffice, OfficesThatNeverAnswerAtTheirStartDoNotHoldUpTheEnd)
{
    test::sharedOffice().createServiceManager(); // the UNO runtime is up
    // An "office" that starts and never answers.
    QTemporaryDir fake;
    const QString soffice = fake.filePath(QStringLiteral("soffice"));
    QFile script(soffice);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec sleep 120\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QElapsedTimer ending;
    {
        OfficePool pool(
            [&] {
                UnoOffice::Options options{OfficeLocator({fake.path()})};
                return std::unique_ptr<OfficeSuite>(std::make_unique<UnoOffice>(options));
            },
            2, true);
        // Both are starting, waiting for an answer.
        const auto fakeOffices = [] {
            int running = 0;
            for (const pid_t child : test::childrenOf(::getpid()))
                running += test::commandLine(child) == QByteArray("sleep\0"
                                                                  "120\0",
                                                                  10);
            return running;
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return fakeOffices() == 2; }, 30000)) << fakeOffices();
        ending.start();
    }
    EXPECT_LT(ending.elapsed(), 2000); // not the minute an office is given to start
}

TEST(RealOffice, AStartingOfficeThatIsFrozenIsEndedAtOnceWhenItsStartIsStopped)
{
    test::sharedOffice().createServiceManager(); // the UNO runtime is up
    UnoOffice office;
    std::stop_source stop;
    std::thread starting([&] {
        try {
            office.createServiceManager(stop.get_token());
        } catch (const std::exception&) {
            // The stop ends the start with a failure.
        }
    });
    // Frozen as soon as it is there, long before it could answer.
    pid_t frozen = 0;
    const bool there = QTest::qWaitFor(
        [&] {
            frozen = pid_t(office.processId());
            return frozen > 0;
        },
        30000);
    if (there)
        ::kill(frozen, SIGSTOP);
    QElapsedTimer ending;
    ending.start();
    stop.request_stop();
    starting.join();
    ASSERT_TRUE(there);
    EXPECT_LT(ending.elapsed(), 2000); // not seconds of waiting for an office that cannot answer
    EXPECT_FALSE(processExists(frozen));
}

// What an office leaves or grows is held: fake offices (scripts in a folder of their own) that
// the real engine starts and ends as it does the real one.
TEST(RealOffice, AnOfficesHelpersEndWithItAndItsMemoryIsHeldByTheKernel)
{
    test::sharedOffice().createServiceManager(); // the UNO runtime is up, from the real office
    QTemporaryDir dir;
    const QString helperPid = dir.filePath(QStringLiteral("helper.pid"));
    const QString limits = dir.filePath(QStringLiteral("limits"));
    const QString grew = dir.filePath(QStringLiteral("grew"));
    const struct
    {
        const char* name;
        QByteArray script;
        long ceilingMiB;
    } rows[] = {
        // It starts a helper of its own and never answers: ended at its start's time limit.
        {"a helper",
         "#!/bin/sh\nsleep 300 &\necho $! >'" + QFile::encodeName(helperPid) +
             "'\nexec sleep 300\n",
         0},
        // It takes a gigabyte at once, between two looks of the watch: the kernel refuses it.
        {"a gigabyte at once",
         "#!/usr/bin/perl\nopen(my $in, '<', '/proc/self/limits');\nopen(my $out, '>', '" +
             QFile::encodeName(limits) + "');\nprint $out $_ while <$in>;\nclose $out;\n" +
             "my $size = 1024 * 1024 * 1024 + 0 * time;\nmy $x = \"\\0\" x $size;\n"
             "open(my $g, '>', '" +
             QFile::encodeName(grew) + "');\nsleep 300;\n",
         100},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString folder = dir.filePath(QString::fromLatin1(row.name));
        QDir().mkpath(folder);
        test::writeFile(folder + QStringLiteral("/soffice"), row.script);
        QFile::setPermissions(folder + QStringLiteral("/soffice"),
                              QFile::ReadOwner | QFile::ExeOwner);
        UnoOffice::Options options{OfficeLocator({folder})};
        options.startDeadlineMs = 3000;
        options.memoryCeilingMiB = row.ceilingMiB;
        {
            UnoOffice office(options);
            EXPECT_THROW(office.createServiceManager(), std::exception);
        }
    }
    // The helper went with its office.
    const pid_t helper = test::readFile(helperPid).trimmed().toInt();
    ASSERT_GT(helper, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ::kill(helper, 0) != 0; }, 10000))
        << "helper " << helper << " still runs";
    // The kernel held the other one below its ceiling and a margin.
    QString dataLimit;
    for (const QString& line : QString::fromLatin1(test::readFile(limits)).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Max data size")))
            dataLimit = line.simplified();
    EXPECT_EQ(dataLimit, QStringLiteral("Max data size 641728512 641728512 bytes"));
    EXPECT_FALSE(QFile::exists(grew));
}
