#pragma once

#include <QAccessible>
#include <QProgressBar>

namespace tallowmere {

// A progress bar that shows its text as given (no "%p" placeholders, so a file name holding
// '%' is shown unchanged).
class ProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    using QProgressBar::QProgressBar;

    // The caption is also the bar's description for assistive tools, and a change of it is
    // announced to them.
    void setCaption(const QString& caption)
    {
        m_caption = caption;
        setAccessibleDescription(caption);
        if (QAccessible::isActive()) {
            QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&changed);
        }
        update();
    }
    QString text() const override { return m_caption; }

private:
    QString m_caption;
};

} // namespace tallowmere
