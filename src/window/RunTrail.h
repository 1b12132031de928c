#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <thread>

namespace tallowmere {

// Every run leaves its report where its results are, without being asked: its text and its
// migration page, under a name dated with the run's end ("Tallowmere run 2026-12-15 09.30.12"),
// a number added when that name is taken. Nothing already there is written over. The text is
// written at once; the page (which reads each deck's picture) on a thread of its own, so the
// window goes on answering.
class RunTrail : public QObject
{
    Q_OBJECT
public:
    struct Files
    {
        QString text; // ".txt"
        QString page; // ".html", its pictures beside it
    };

    // Waits for a page still being written.
    ~RunTrail() override;

    // Writes the text now and starts the page. Throws Failure when the text cannot be written.
    Files keep(const QString& folder, const QDateTime& ended, const QString& text,
               const QList<QJsonObject>& lines);
    // Writes the page of these lines there on the same thread (once the page before it is
    // written): a page the user asked for, too.
    void writePage(const QString& page, const QList<QJsonObject>& lines);
    // Waits until the last page is written.
    void wait();

signals:
    // The page could not be written (told on this object's thread).
    void pageFailed(const QString& page, const QString& why);

private:
    std::thread m_pageWriter;
};

} // namespace tallowmere
