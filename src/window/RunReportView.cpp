#include "RunReportView.h"

#include "RunReport.h"
#include "UserDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tallowmere {

RunReportView::RunReportView(const RunReport& report, UserDialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_report(report), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("RunReport"));
    setWindowTitle(QStringLiteral("Run Report"));
    resize(720, 420);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("RunReportSummary"));
    m_summary->setWordWrap(true);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("RunReportList"));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("File"), QStringLiteral("What happened")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(false);
    m_list->setWordWrap(true);
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->setAccessibleName(QStringLiteral("Files that failed or converted with warnings"));
    m_list->header()->setStretchLastSection(true);
    m_list->setColumnWidth(0, 300);
    m_summary->setBuddy(m_list);

    m_copy = new QPushButton(QStringLiteral("&Copy"), this);
    m_save = new QPushButton(QStringLiteral("&Save..."), this);
    m_again = new QPushButton(QStringLiteral("Convert &failed again"), this);
    m_remove = new QPushButton(QStringLiteral("&Remove converted rows"), this);
    auto* open = new QPushButton(QStringLiteral("&Open output folder"), this);
    for (QPushButton* button : {m_copy, m_save, m_again, m_remove, open})
        button->setAutoDefault(false);
    m_copy->setObjectName(QStringLiteral("RunReportCopy"));
    m_save->setObjectName(QStringLiteral("RunReportSave"));
    m_again->setObjectName(QStringLiteral("RunReportConvertFailedAgain"));
    m_remove->setObjectName(QStringLiteral("RunReportRemoveConverted"));
    open->setObjectName(QStringLiteral("RunReportOpenOutputFolder"));
    m_eachFailure = new QCheckBox(QStringLiteral("Show a report &box for each failure"), this);
    m_eachFailure->setObjectName(QStringLiteral("RunReportEachFailure"));
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);

    auto* actions = new QHBoxLayout;
    for (QPushButton* button : {m_copy, m_save, m_again, m_remove, open})
        actions->addWidget(button);
    actions->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_list, 1);
    layout->addLayout(actions);
    auto* foot = new QHBoxLayout;
    foot->addWidget(m_eachFailure);
    foot->addStretch();
    foot->addWidget(close);
    layout->addLayout(foot);

    connect(m_copy, &QPushButton::clicked, this, &RunReportView::copy);
    connect(m_save, &QPushButton::clicked, this, &RunReportView::save);
    connect(m_again, &QPushButton::clicked, this, &RunReportView::convertFailedAgain);
    connect(m_remove, &QPushButton::clicked, this, &RunReportView::removeConvertedRows);
    connect(open, &QPushButton::clicked, this, &RunReportView::openOutputFolder);
    connect(m_eachFailure, &QCheckBox::clicked, this, &RunReportView::reportEachFailureChosen);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    refresh(false);
}

void RunReportView::refresh(bool running)
{
    m_list->clear();
    for (const RunReport::Entry& entry : m_report.entries()) {
        const QString what = RunReport::heading(entry) + entry.what;
        auto* item = new QTreeWidgetItem(m_list, {entry.file, what});
        item->setToolTip(0, entry.file);
        item->setToolTip(1, what);
    }
    const int failed = m_report.failures();
    const int warned = static_cast<int>(m_report.entries().size()) - failed;
    QString summary =
        m_report.isEmpty()
            ? QStringLiteral("Nothing failed, and nothing lost "
                             "anything in its conversion.")
            : QStringLiteral("%1 failed, %2 converted with warnings.").arg(failed).arg(warned);
    if (running)
        summary += QStringLiteral(" The run is still going.");
    m_summary->setText(summary);
    m_copy->setEnabled(!m_report.isEmpty());
    m_save->setEnabled(!m_report.isEmpty());
    m_again->setEnabled(!running && failed > 0);
    m_remove->setEnabled(!running);
    if (m_list->topLevelItemCount() > 0 && m_list->currentItem() == nullptr)
        m_list->setCurrentItem(m_list->topLevelItem(0));
}

void RunReportView::setReportEachFailure(bool each)
{
    m_eachFailure->setChecked(each);
}

void RunReportView::copy()
{
    QApplication::clipboard()->setText(m_report.text());
}

void RunReportView::save()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path =
        m_dialogs.getSaveFileName(QStringLiteral("Save Run Report"),
                                  QDir(documents.isEmpty() ? QDir::homePath() : documents)
                                      .filePath(QStringLiteral("Run report.txt")),
                                  QStringLiteral("Text files (*.txt)"));
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    const QByteArray text = m_report.text().toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        showPlainMessage(m_dialogs, QStringLiteral("The report could not be saved to %1: %2")
                                        .arg(QDir::toNativeSeparators(path), file.errorString()));
}

} // namespace tallowmere
