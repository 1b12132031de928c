#include "FolderWalk.h"

#include "Failure.h"
#include "FolderModel.h"
#include "PathHelpers.h"

#include <QRegularExpression>

namespace tallowmere {

bool hasBadNameChar(const QString& name)
{
    for (const QChar c : name) {
        const char16_t code = c.unicode();
        if (code < 32 || (code >= 127 && code <= 159) || code == 0xFFFD)
            return true;
    }
    return false;
}

NamePattern::NamePattern(const QString& pattern)
{
    // Several patterns may be given, separated by ';': a name matches when one of them does.
    QStringList alternatives;
    for (const QString& one : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (one == QLatin1String("*.*") || one == QLatin1String("*")) {
            m_everything = true;
            return;
        }
        QString regex = QRegularExpression::wildcardToRegularExpression(
            one, QRegularExpression::DefaultWildcardConversion);
        // "*.ppt" finds .pptx and .pptm too, as a listing through short names does.
        static const QRegularExpression threeLetterExtension(QStringLiteral("\\.[^.*?]{3}$"));
        if (threeLetterExtension.match(one).hasMatch()) {
            regex.chop(QStringLiteral("\\z").size()); // the anchor closing the converted pattern
            regex += QStringLiteral("[^.]*\\z");
        }
        alternatives.append(QStringLiteral("(?:") + regex + QLatin1Char(')'));
    }
    if (alternatives.isEmpty()) // an empty pattern matches the empty name only
        alternatives.append(QRegularExpression::wildcardToRegularExpression(
            QString(), QRegularExpression::DefaultWildcardConversion));
    m_expression = QRegularExpression(alternatives.join(QLatin1Char('|')),
                                      QRegularExpression::CaseInsensitiveOption);
}

bool NamePattern::matches(const QString& name) const
{
    return m_everything || m_expression.match(name).hasMatch();
}

namespace {

void tellSkipped(const WalkContext::Skipped& skipped, const QString& path, const QString& reason)
{
    if (skipped)
        skipped(path, reason);
}

// Why a name found in a folder is left out, or the empty text when it is not.
QString unusableName(const QString& path, const QString& name)
{
    if (name.contains(QChar(0xFFFD)))
        return QString::fromLatin1(NameNotInEncoding);
    if (hasBadNameChar(name))
        return QStringLiteral("the name holds a control character");
    if (path.size() >= PathLengthLimit || name.size() >= PathLengthLimit)
        return QStringLiteral("the path is longer than the system's limit");
    return {};
}

// Runs one step of the walk; a failure is told to the context and the walk goes on.
bool tryStep(WalkContext& context, WalkStep step, const std::function<void()>& body)
{
    QString reason;
    try {
        body();
        return true;
    } catch (const Failure& failure) {
        reason = failure.description();
    } catch (const std::exception& error) {
        reason = QString::fromLocal8Bit(error.what());
    }
    if (context.stepFailed)
        context.stepFailed(step, reason);
    return false;
}

} // namespace

QStringList listFolderFiles(const QString& folder, const QString& pattern, FolderModel& model,
                            const WalkContext::Skipped& skipped)
{
    QString prefix = folder;
    if (!prefix.endsWith(separator()))
        prefix += separator();
    const NamePattern wanted(pattern);
    QStringList names;
    for (const QString& name : model.fileNames(prefix)) {
        if (!wanted.matches(name))
            continue;
        if (isOpenDocumentPresentationName(name)) {
            tellSkipped(skipped, prefix + name, QString::fromLatin1(AlreadyOpenDocument));
            continue;
        }
        if (model.isOpenableFile(prefix + name))
            names.append(name);
        else if (const QString why = unusableName(prefix + name, name); !why.isEmpty())
            tellSkipped(skipped, prefix + name, why);
        else if (const QString what = model.whyNotAFile(prefix + name); !what.isEmpty())
            tellSkipped(skipped, prefix + name, what);
    }
    return names;
}

void collectSubfolders(QStringList& folders, bool recurse, WalkContext& context)
{
    FolderModel& model = context.model;
    QStringList found;
    // Once a folder's subfolders were asked for, failures of later folders count as failures
    // to list them rather than being reported.
    bool listingFailuresOnly = false;

    const QStringList pass = folders;
    for (const QString& entry : pass) {
        try {
            // Too long a path first: the system cannot even tell whether it exists.
            if (entry.size() >= PathLengthLimit) {
                tellSkipped(context.skipped, entry, unusableName(entry, QString()));
                continue;
            }
            if (!folderExists(entry))
                continue;
            // Links to folders are never followed.
            EntryFacts facts;
            bool looked = true;
            if (listingFailuresOnly)
                facts = model.entryFacts(entry);
            else
                looked = tryStep(context, WalkStep::LookAtFolder,
                                 [&] { facts = model.entryFacts(entry); });
            if (context.stop.stop_requested())
                return;
            if (looked && facts.link && !model.isRoot(entry))
                continue;
            listingFailuresOnly = true;
            for (const QString& name : model.subfolderNames(entry)) {
                if (context.stop.stop_requested())
                    return;
                if (name == QLatin1String(".") || name == QLatin1String("..") ||
                    name.startsWith(QLatin1String(PrivateFolderPrefix)))
                    continue;
                if (name.size() >= PathLengthLimit || hasBadNameChar(name)) {
                    tellSkipped(context.skipped, entry + name, unusableName(entry + name, name));
                    continue;
                }
                found.append(entry + name + separator());
            }
        } catch (const Failure& failure) {
            // A folder that cannot be listed leaves the result.
            if (failure.cause() == FailureCause::PermissionDenied ||
                failure.cause() == FailureCause::NotFound)
                folders.removeOne(entry);
            tellSkipped(context.skipped, entry, failure.description());
        } catch (const std::exception&) {
            // Anything else ends this folder's listing; the walk goes on.
        }
    }

    // The deeper levels that the recursion appends to found have passed these tests there
    // already; only this level's own subfolders are tested here.
    const qsizetype ownSubfolders = found.size();
    if (context.stop.stop_requested())
        return;
    if (recurse && !found.isEmpty())
        tryStep(context, WalkStep::WalkDeeper, [&] { collectSubfolders(found, true, context); });
    for (qsizetype i = 0; i < found.size(); ++i) {
        const QString& entry = found.at(i);
        if (context.stop.stop_requested())
            return;
        if (i >= ownSubfolders) {
            folders.append(entry);
            continue;
        }
        // A check that fails counts as passed: the next step looks at the folder anyway.
        bool there = true;
        tryStep(context, WalkStep::CheckSubfolder, [&] { there = folderExists(entry); });
        if (!there)
            continue;
        tryStep(context, WalkStep::KeepSubfolder, [&] {
            if (!model.entryFacts(entry).link || model.isRoot(entry))
                folders.append(entry);
        });
    }
}

} // namespace tallowmere
