#pragma once

#include <QAbstractTableModel>
#include <QStringList>

namespace tallowmere {

// The batch: one path text per row, 1-based, in the order added. Never sorted or de-duplicated.
class FileList : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr const char* ColumnHeader = "PowerPoint File(s)";

    explicit FileList(QObject* parent = nullptr);

    void addRow(const QString& text);
    void addRows(const QStringList& texts);
    int count() const { return static_cast<int>(m_rows.size()); }
    QString rowText(int index) const;
    void setRowText(int index, const QString& text);
    void removeAt(int index);
    void clear();

    // Where a row stands in the last run, shown beside it (a coloured mark), in its tooltip and
    // in its description for assistive tools. None: never in a run. ConvertedWithWarnings: the
    // result does not keep everything the deck had (the cause lists what, one line each).
    // UpToDate: its result of an earlier run records it as it is now, and was left as it is.
    enum class RowState {
        None,
        Waiting,
        Converting,
        Converted,
        ConvertedWithWarnings,
        Failed,
        NotConverted,
        UpToDate
    };
    // The row has its result: converted (with warnings or without), or up to date.
    static bool isConverted(RowState state)
    {
        return state == RowState::Converted || state == RowState::ConvertedWithWarnings ||
               state == RowState::UpToDate;
    }
    void setRowState(int index, RowState state, const QString& cause = {},
                     const QString& result = {});
    RowState rowState(int index) const;
    // Where the row's result went in the last run (empty unless converted).
    QString rowResult(int index) const;
    // The cause of its failure, or its warnings, as set with its state.
    QString rowCause(int index) const;
    // What the row's state says in words ("Failed: the cause").
    QString rowStateText(int index) const;
    // True when some row holds exactly this text (case-sensitive).
    bool containsText(const QString& text) const { return m_rows.contains(text); }
    const QStringList& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    bool valid(int index) const { return index >= 1 && index <= count(); }

    QStringList m_rows;
    struct Standing
    {
        RowState state = RowState::None;
        QString cause;
        QString result;
    };
    QList<Standing> m_states; // beside m_rows
};

} // namespace tallowmere
