#pragma once

#include <QProgressBar>

namespace tallowmere {

// A progress bar that shows its text as given (no "%p" placeholders, so a file name holding
// '%' is shown unchanged).
class ProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    using QProgressBar::QProgressBar;

    void setCaption(const QString& caption)
    {
        m_caption = caption;
        update();
    }
    QString text() const override { return m_caption; }

private:
    QString m_caption;
};

} // namespace tallowmere
