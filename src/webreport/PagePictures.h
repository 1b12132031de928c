#pragma once

#include <QByteArray>
#include <QString>

namespace tallowmere {

// How much of the page's folder its pictures may take: in all, for one deck, and how many decks
// without losses show their pictures (a person looks at the decks with losses; of the rest a
// few show what a good result looks like).
inline constexpr qint64 MostPagePictureBytes = qint64(512) << 20;
inline constexpr qint64 MostDeckPictureBytes = qint64(4) << 20;
inline constexpr int MostCleanDecksPictured = 2000;

// The pictures of a page, written into its folder within those bounds, counting what they
// left out so that the page can say so.
class PagePictures
{
public:
    explicit PagePictures(QString folder);

    // Begins the pictures of the next deck; false when the deck shows none (a deck without
    // losses past the count, or the page's pictures are full).
    bool beginDeck(bool withLosses);
    // Writes a picture of the deck begun, under the file name; its address from the page, or
    // empty when it would take the deck or the page past its bound (then it is left out).
    QString write(const QString& file, const QByteArray& bytes);

    // The folder's address from the page.
    const QString& folderAddress() const { return m_address; }

    // What was left out, in a sentence for the page's summary; empty when nothing was.
    QString leftOut() const;

private:
    QString m_folder;
    QString m_address;
    qint64 m_bytes = 0;
    qint64 m_deckBytes = 0;
    int m_cleanDecks = 0;
    int m_cleanLeftOut = 0;
    int m_decksCut = 0;
    bool m_deckCut = false;
};

} // namespace tallowmere
