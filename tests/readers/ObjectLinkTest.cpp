// The file a PowerPoint 97 deck's linked object was made from, read from the object's storage
// and named among the files outside the deck.
#include "ObjectLink.h"

#include "BinaryDecks.h"
#include "DeckSurvey.h"
#include "FileBytes.h"
#include "PackageFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tallowmere;

namespace {

// A file and a range in it, as a link to part of a sheet is written.
QByteArray fileAndRange(const QByteArray& ansi)
{
    QByteArray item = test::monikerClass(0x04);
    appendLongWord(item, 2);
    // The explicit length keeps the zero byte after the exclamation mark and agrees with the 2
    // written just before.
    item += QByteArray("!\0", 2);
    appendLongWord(item, 10);
    // Nine characters and their zero byte make the 10 written before them, so a longer range needs
    // both numbers changed.
    item += QByteArray("R1C1:R4C3\0", 10);
    QByteArray composite = test::monikerClass(0x09);
    // The count of the parts that follow: the file moniker, then the item holding the range.
    appendLongWord(composite, 2);
    return composite + test::fileMoniker(ansi) + item;
}

// A deck of one slide showing a linked object whose storage is this record.
QByteArray deckLinkingTo(const QByteArray& storageRecord)
{
    test::BinaryDeck deck;
    deck.slides = {{{test::binary_shape::object(8)}, {}}};
    // The 8 repeats the number given to the slide's shape, and the 40 the one its storage is filed
    // under, so each pair has to change together.
    deck.outsideObjects = test::pptContainer(0x0FCE, test::outsideObjectAtom(1, 8, 0, 40));
    deck.storages = {{40, storageRecord}};
    return deck.file();
}

DeckSurvey surveyOf(const QByteArray& deck)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("deck.ppt"));
    test::writeFile(path, deck);
    return withRegularFile(path, [](int descriptor, qint64 size) {
        ReadBudget budget;
        return surveyDeck(descriptor, size, budget);
    });
}

// Takes the first warning of that kind. With none the list is empty, which is what the cases
// naming no file expect.
QStringList outsideFilesOf(const DeckSurvey& look)
{
    for (const MigrationWarning& warning : look.warnings)
        if (warning.kind == QLatin1String("outside-files"))
            return warning.files;
    return {};
}

} // namespace

TEST(ObjectLink, ALinkedObjectsFileIsNamedAmongTheFilesOutsideTheDeck)
{
    // The folder and file names have six and five Cyrillic letters, matched by six and five
    // question marks in the ANSI path of the third case.
    const QString cyrillic = QStringLiteral(u"C:\\Данные\\отчёт.xls");
    const struct
    {
        const char* what;
        QByteArray storage;
        QStringList named;
    } cases[] = {
        {"the absolute path where a relative one is written too",
         test::objectStorageRecord(test::objectStorageHolding(test::oleStream(
             test::fileMoniker("Budget.xls"), test::fileMoniker("C:\\suba\\Budget.xls")))),
         {QStringLiteral("C:\\suba\\Budget.xls")}},
        {"a range of a sheet, in a storage written uncompressed",
         test::objectStorageRecord(test::objectStorageHolding(test::oleStream(
                                       {}, fileAndRange("\\\\server\\share\\plan.xls"))),
                                   false),
         {QStringLiteral("\\\\server\\share\\plan.xls")}},
        {"the Unicode path where ANSI cannot say it",
         test::objectStorageRecord(test::objectStorageHolding(
             test::oleStream({}, test::fileMoniker("C:\\??????\\?????.xls", cyrillic)))),
         {cyrillic}},
        {"only a relative path",
         test::objectStorageRecord(
             test::objectStorageHolding(test::oleStream(test::fileMoniker("..\\data.xls"), {}))),
         {QStringLiteral("..\\data.xls")}},
        {"an embedded object's storage names no file",
         test::objectStorageRecord(test::objectStorageHolding(
             test::oleStream({}, test::fileMoniker("C:\\suba\\Budget.xls"), false))),
         {}},
        {"a storage cut short names no file",
         test::objectStorageRecord(
             test::objectStorageHolding(test::oleStream({}, test::fileMoniker("C:\\a.xls"))))
             .chopped(40),
         {}},
    };
    for (const auto& c : cases) {
        const DeckSurvey look = surveyOf(deckLinkingTo(c.storage));
        // An assertion, as the next line reads through the optional; a failure here also ends the
        // test before the remaining cases.
        ASSERT_TRUE(look.receipt.has_value()) << c.what;
        // Expected even where the storage is cut short or written as an embedded object's, so the
        // count must not depend on a path having been read.
        EXPECT_EQ(look.receipt->slides.value(0).linked, 1) << c.what;
        EXPECT_EQ(outsideFilesOf(look), c.named) << c.what;
    }
}

TEST(ObjectLink, AnAnsiPathIsReadInTheDecksCodePage)
{
    const QByteArray moniker = test::fileMoniker("C:\\\xC4\xE0\xED\xED\xFB\xE5.xls");
    // Code page 1251 turns the six bytes above 0x7F into the six letters of the name, one byte to
    // a letter.
    EXPECT_EQ(fileMonikerPath(moniker, 0, 1251), QStringLiteral(u"C:\\Данные.xls"));
    // Cut anywhere, it is no moniker.
    for (qsizetype length = 0; length < moniker.size(); ++length)
        EXPECT_FALSE(fileMonikerPath(moniker.first(length), 0, 1251).has_value()) << length;
}
