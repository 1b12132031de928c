/*
 * Answers dialogs and open requests without a user. Apart from message boxes, a call first checks
 * for a requested failure, then records what the test may inspect, then takes its answer, so a
 * failing call leaves no record and uses up no queued answer.
 */
#include "ScriptedSeams.h"

#include "Failure.h"

namespace tallowmere::test {

namespace {
// Answers leave in the order they were queued, and an exhausted queue yields the fallback rather
// than an error. The value is copied before the pop, which destroys the front element.
template <class T> T takeOr(std::deque<T>& queue, T fallback)
{
    if (queue.empty())
        return fallback;
    T value = queue.front();
    queue.pop_front();
    return value;
}
// The text is not cleared by the throw, so later calls fail too until the test empties it.
void failIfAsked(const QString& failure)
{
    if (!failure.isEmpty())
        throw Failure(failure);
}
} // namespace

bool ScriptedOpener::open(const QUrl& url)
{
    failIfAsked(failure);
    opened.append(url);
    return true;
}

MessageAnswer ScriptedDialogs::showMessage(const MessageBoxRequest& request)
{
    shownMessages.append(request);
    // With nothing queued, the box answers as if its default button had been pressed.
    return takeOr(messageAnswers, request.defaultButton);
}

QString ScriptedDialogs::getSaveFileName(const QString&, const QString& startPath, const QString&)
{
    failIfAsked(failure);
    saveStarts.append(startPath);
    return takeOr(saveAnswers, QString());
}

QStringList ScriptedDialogs::getOpenFileNames(const QString&, const QString&)
{
    failIfAsked(failure);
    return takeOr(openFileAnswers, QStringList());
}

QString ScriptedDialogs::chooseFolder(const QString&, const QString& startFolder)
{
    failIfAsked(failure);
    folderStarts.append(startFolder);
    return takeOr(folderAnswers, QString());
}

QString ScriptedDialogs::getText(const QString& prompt, const QString&, const QString& defaultText)
{
    failIfAsked(failure);
    // Prompt and default are appended together, so the same index in both lists belongs to one
    // dialog.
    textPrompts.append(prompt);
    textDefaults.append(defaultText);
    return takeOr(textAnswers, QString());
}

QStringList ScriptedDialogs::messageTexts() const
{
    QStringList texts;
    for (const MessageBoxRequest& request : shownMessages)
        texts.append(request.text);
    return texts;
}

} // namespace tallowmere::test
