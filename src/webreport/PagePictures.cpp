/*
 * Writes the decks' pictures into the page's folder while keeping them within a limit per deck and
 * one for the whole page, and counts what it leaves out. For each deck beginDeck() comes first, as
 * it resets the deck's own tally, then write() once per picture. The page's totals run on across
 * decks, so leftOut() gives the full account only after the last one.
 */
#include "PagePictures.h"

#include "Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace tallowmere {

// The address is the folder's last name alone, escaped, so links work relative to a page lying
// beside it. It is read from m_folder, as the parameter has been moved from by then, so m_folder
// must be declared before m_address.
PagePictures::PagePictures(QString folder)
    : m_folder(std::move(folder)),
      m_address(QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(m_folder).fileName())))
{}

bool PagePictures::beginDeck(bool withLosses)
{
    m_deckBytes = 0;
    m_deckCut = false;
    // A deck with losses skips the increment, so it never uses up a place meant for decks without
    // them.
    if (!withLosses && ++m_cleanDecks > MostCleanDecksPictured) {
        ++m_cleanLeftOut;
        return false;
    }
    // The deck is counted as cut here without setting m_deckCut, so a write() after this refusal
    // could count it a second time.
    if (m_bytes >= MostPagePictureBytes) {
        ++m_decksCut;
        return false;
    }
    return true;
}

QString PagePictures::write(const QString& file, const QByteArray& bytes)
{
    // Checked before the file is opened, so a refused picture leaves nothing on disk. One that
    // lands exactly on a limit is kept, and a smaller one may still fit after a larger was
    // refused.
    if (m_deckBytes + bytes.size() > MostDeckPictureBytes ||
        m_bytes + bytes.size() > MostPagePictureBytes) {
        // Counts decks, not pictures: three refusals in one deck add one.
        m_decksCut += m_deckCut ? 0 : 1;
        m_deckCut = true;
        return {};
    }
    QFile out(QDir(m_folder).filePath(file));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        throw Failure(QStringLiteral("the page's picture cannot be written: ") + out.fileName() +
                      QStringLiteral(" (") + out.errorString() + QLatin1Char(')'));
    // Counted only once the whole picture is written; a failed write has thrown by now.
    m_deckBytes += bytes.size();
    m_bytes += bytes.size();
    // The file name goes in unescaped, so it must already be fit for a link.
    return m_address + QLatin1Char('/') + file;
}

QString PagePictures::leftOut() const
{
    QStringList said;
    if (m_cleanLeftOut > 0)
        said.append(QStringLiteral("the pictures of %1 decks without losses are left out (the "
                                   "page shows those of the first %2)")
                        .arg(m_cleanLeftOut)
                        .arg(MostCleanDecksPictured));
    // A deck counts here even when only one of its pictures was refused. The shifts by 20 turn
    // bytes into whole MiB, rounding down.
    if (m_decksCut > 0)
        said.append(QStringLiteral("some or all pictures of %1 decks are left out, to keep the "
                                   "page's pictures within %2 MiB, and %3 MiB a deck")
                        .arg(m_decksCut)
                        .arg(MostPagePictureBytes >> 20)
                        .arg(MostDeckPictureBytes >> 20));
    if (said.isEmpty())
        return {};
    QString sentence = said.join(QStringLiteral("; ")) + QLatin1Char('.');
    sentence[0] = sentence[0].toUpper();
    return sentence;
}

} // namespace tallowmere
