#pragma once

#include <QProgressBar>

namespace tallowmere {

// A progress bar that shows its caption as given (no "%p" placeholders, so a file name holding
// '%' is shown unchanged) on one line: when the bar is too narrow, the middle part (the names
// of the files in progress) is shortened, never the start (the counts) nor the end (the times).
class ProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    using QProgressBar::QProgressBar;

    // The whole caption is also the bar's description for assistive tools; a change of it is
    // announced to them once, and setting the same caption again announces nothing.
    void setCaption(const QString& start, const QString& middle = {}, const QString& end = {});
    // The caption as given, whole.
    QString caption() const { return m_start + m_middle + m_end; }
    // The caption as it fits the bar.
    QString text() const override;

private:
    QString m_start;
    QString m_middle;
    QString m_end;
};

} // namespace tallowmere
