/*
 * Holds a list of file rows with how each fared in a run, and offers it to Qt views as a table of
 * one column. The texts and their standings lie in two parallel lists that must stay the same
 * length, so adding and removing change both between Qt's begin and end calls. The list's own
 * methods count rows from 1, Qt's model methods from 0. Reading, changing or removing a row's text
 * at a bad index throws, while the state methods ignore it or answer with nothing.
 */
#include "FileList.h"

#include "Failure.h"
#include "PlainToolTip.h"
#include "RowMarks.h"

namespace tallowmere {

FileList::FileList(QObject* parent) : QAbstractTableModel(parent) {}

void FileList::addRow(const QString& text)
{
    beginInsertRows({}, count(), count());
    m_rows.append(text);
    m_states.append(Standing{});
    endInsertRows();
}

void FileList::addRows(const QStringList& texts)
{
    // An empty insert would announce a last row before the first, which Qt does not allow. Two
    // texts added to three rows announce rows 3 to 4.
    if (texts.isEmpty())
        return;
    beginInsertRows({}, count(), count() + static_cast<int>(texts.size()) - 1);
    m_rows.append(texts);
    // Growing the list gives the new rows a default standing and leaves the old ones alone.
    m_states.resize(m_rows.size());
    endInsertRows();
}

QString FileList::rowText(int index) const
{
    if (!valid(index))
        throw Failure(QStringLiteral("Index out of bounds"));
    return m_rows.at(index - 1);
}

void FileList::setRowText(int index, const QString& text)
{
    if (!valid(index))
        throw Failure(QStringLiteral("Index out of bounds"));
    m_rows[index - 1] = text;
    m_states[index - 1] = {}; // another file now: it has not been in a run
    const QModelIndex cell = createIndex(index - 1, 0);
    // No roles are named, which tells views that everything about the cell may have changed.
    emit dataChanged(cell, cell);
}

void FileList::removeAt(int index)
{
    if (!valid(index))
        throw Failure(QStringLiteral("Index out of bounds"));
    beginRemoveRows({}, index - 1, index - 1);
    m_rows.removeAt(index - 1);
    m_states.removeAt(index - 1);
    endRemoveRows();
}

void FileList::clear()
{
    beginResetModel();
    m_rows.clear();
    m_states.clear();
    endResetModel();
}

int FileList::rowCount(const QModelIndex& parent) const
{
    // Rows have no children, so a valid parent must give 0, or views would take the table for a
    // tree.
    return parent.isValid() ? 0 : count();
}

int FileList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

void FileList::setRowState(int index, RowState state, const QString& cause, const QString& result)
{
    if (!valid(index))
        return;
    // Replaces the whole standing, so no cause or result of an earlier state lingers.
    m_states[index - 1] = {state, cause, result};
    const QModelIndex cell = createIndex(index - 1, 0);
    emit dataChanged(cell, cell,
                     {Qt::DecorationRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
}

namespace {

QString resultLine(const QString& result)
{
    // The line break belongs to the line, so a missing result adds nothing.
    return result.isEmpty() ? QString() : QStringLiteral("\nResult: ") + result;
}

} // namespace

FileList::RowState FileList::rowState(int index) const
{
    return valid(index) ? m_states.at(index - 1).state : RowState::None;
}

QString FileList::rowResult(int index) const
{
    return valid(index) ? m_states[index - 1].result : QString();
}

QString FileList::rowCause(int index) const
{
    return valid(index) ? m_states[index - 1].cause : QString();
}

QString FileList::rowStateText(int index) const
{
    if (!valid(index))
        return {};
    const Standing& standing = m_states.at(index - 1);
    switch (standing.state) {
    case RowState::None:
        break;
    case RowState::Waiting:
        return QStringLiteral("Waiting");
    case RowState::Converting:
        return QStringLiteral("Converting");
    case RowState::Converted:
        return QStringLiteral("Converted") + resultLine(standing.result);
    case RowState::ConvertedWithWarnings:
        return QStringLiteral("Converted with warnings:\n") + standing.cause +
               resultLine(standing.result);
    case RowState::Failed:
        // A failed row shows its cause but no result.
        return QStringLiteral("Failed: ") + standing.cause;
    case RowState::NotConverted:
        return QStringLiteral("Not converted (the run was stopped)");
    case RowState::UpToDate:
        return QStringLiteral("Up to date") + resultLine(standing.result);
    }
    return {};
}

QVariant FileList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() != 0 || index.row() >= count())
        return {};
    // From Qt's count to the list's own: model row 0 is row 1.
    const int row = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
        return m_rows.at(index.row());
    case Qt::ToolTipRole: {
        // The full path (the column may cut it), and how the last run went.
        const QString state = rowStateText(row);
        return plainToolTip(state.isEmpty() ? m_rows.at(index.row())
                                            : m_rows.at(index.row()) + QLatin1Char('\n') + state);
    }
    case Qt::AccessibleDescriptionRole:
        return rowStateText(row);
    case Qt::DecorationRole: {
        const QIcon mark = rowMark(rowState(row));
        // An empty QVariant instead of a null icon keeps views from reserving space for a picture.
        return mark.isNull() ? QVariant() : QVariant(mark);
    }
    default:
        return {};
    }
}

QVariant FileList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section == 0)
        return QString::fromLatin1(ColumnHeader);
    return {};
}

} // namespace tallowmere
