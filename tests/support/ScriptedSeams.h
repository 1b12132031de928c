#pragma once

#include "DesktopNotifier.h"
#include "DesktopOpener.h"
#include "PointerPosition.h"
#include "QtPrinting.h"
#include "RandomDraw.h"
#include "UserDialogs.h"

#include <QList>
#include <QUrl>
#include <deque>

namespace tallowmere::test {

// Dialogs answered from queues the test fills; every box shown is recorded. A dialog shown
// with nothing queued answers as a cancel (or the box's default button).
class ScriptedDialogs : public UserDialogs
{
public:
    std::deque<MessageAnswer> messageAnswers;
    std::deque<QStringList> openFileAnswers;
    std::deque<QString> folderAnswers;
    std::deque<QString> textAnswers;
    std::deque<QString> saveAnswers;

    QList<MessageBoxRequest> shownMessages;
    QStringList folderStarts; // start folder of every folder chooser shown
    QStringList saveStarts;   // start path of every save dialog shown
    QStringList textDefaults; // default text of every prompt shown
    QStringList textPrompts;
    // When set, the file, folder and text dialogs fail with this description instead of showing.
    QString failure;

    MessageAnswer showMessage(const MessageBoxRequest& request) override;
    QStringList getOpenFileNames(const QString& title, const QString& filter) override;
    QString chooseFolder(const QString& title, const QString& startFolder) override;
    QString getText(const QString& prompt, const QString& caption,
                    const QString& defaultText) override;
    QString getSaveFileName(const QString& title, const QString& startPath,
                            const QString& filter) override;

    QStringList messageTexts() const;
};

class ScriptedOpener : public DesktopOpener
{
public:
    QList<QUrl> opened;
    QString failure; // when set, opening fails with this description
    bool open(const QUrl& url) override;
};

class ScriptedNotifier : public DesktopNotifier
{
public:
    QStringList told; // "summary: body", one a notification
    void notify(const QString& summary, const QString& body) override
    {
        told.append(summary + QStringLiteral(": ") + body);
    }
};

class ScriptedRandom : public RandomDraw
{
public:
    double value = 0.5;
    double next() override { return value; }
};

class ScriptedPointer : public PointerPosition
{
public:
    QPoint position{0, 330};
    QPoint screenPosition() override { return position; }
};

} // namespace tallowmere::test
