#include "FileList.h"

#include "Failure.h"

namespace tallowmere {

FileList::FileList(QObject* parent) : QAbstractTableModel(parent) {}

void FileList::addRow(const QString& text)
{
    beginInsertRows({}, count(), count());
    m_rows.append(text);
    endInsertRows();
}

void FileList::addRows(const QStringList& texts)
{
    if (texts.isEmpty())
        return;
    beginInsertRows({}, count(), count() + static_cast<int>(texts.size()) - 1);
    m_rows.append(texts);
    endInsertRows();
}

QString FileList::rowText(int index) const
{
    if (!valid(index))
        throw Failure(QStringLiteral("Index out of bounds"), 35600);
    return m_rows.at(index - 1);
}

void FileList::setRowText(int index, const QString& text)
{
    if (!valid(index))
        throw Failure(QStringLiteral("Index out of bounds"), 35600);
    m_rows[index - 1] = text;
    const QModelIndex cell = createIndex(index - 1, 0);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

void FileList::removeAt(int index)
{
    if (!valid(index))
        throw Failure(QStringLiteral("Index out of bounds"), 35600);
    beginRemoveRows({}, index - 1, index - 1);
    m_rows.removeAt(index - 1);
    endRemoveRows();
}

void FileList::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int FileList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

int FileList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant FileList::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.column() != 0 ||
        index.row() >= count())
        return {};
    return m_rows.at(index.row());
}

QVariant FileList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section == 0)
        return QString::fromLatin1(ColumnHeader);
    return {};
}

} // namespace tallowmere
