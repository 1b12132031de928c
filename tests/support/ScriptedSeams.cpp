#include "ScriptedSeams.h"

namespace tallowmere::test {

namespace {
template <class T> T takeOr(std::deque<T>& queue, T fallback)
{
    if (queue.empty())
        return fallback;
    T value = queue.front();
    queue.pop_front();
    return value;
}
} // namespace

MessageAnswer ScriptedDialogs::showMessage(const MessageBoxRequest& request)
{
    shownMessages.append(request);
    return takeOr(messageAnswers, request.defaultButton);
}

QStringList ScriptedDialogs::getOpenFileNames(const QString&, const QString&)
{
    return takeOr(openFileAnswers, QStringList());
}

QString ScriptedDialogs::chooseFolder(const QString&, const QString& startFolder)
{
    folderStarts.append(startFolder);
    return takeOr(folderAnswers, QString());
}

QString ScriptedDialogs::getText(const QString& prompt, const QString&, const QString& defaultText)
{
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
