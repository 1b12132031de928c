#include "AssistiveTools.h"

#include "FileListAccessible.h"
#include "FileListView.h"
#include "ProgressBar.h"

#include <QAccessibleWidget>

namespace tallowmere {

namespace {

// The bar only shows how far the run is: its caption is its description (set by the bar),
// its percentage its value text. It has no value that could be set, so it offers no
// Increase or Decrease action that would do nothing.
class ProgressBarAccessible : public QAccessibleWidget
{
public:
    explicit ProgressBarAccessible(ProgressBar* bar)
        : QAccessibleWidget(bar, QAccessible::ProgressBar)
    {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Value)
            return QAccessibleWidget::text(kind);
        const auto* bar = static_cast<const ProgressBar*>(widget());
        const int span = bar->maximum() - bar->minimum();
        if (span <= 0)
            return {};
        const int percent = 100 * (bar->value() - bar->minimum()) / span;
        return QString::number(percent) + QLatin1Char('%');
    }
};

QAccessibleInterface* interfaceFor(const QString& className, QObject* object)
{
    if (!object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("tallowmere::MainWindow"))
        return new QAccessibleWidget(widget, QAccessible::Window);
    if (className == QLatin1String("tallowmere::ProgressBar"))
        return new ProgressBarAccessible(static_cast<ProgressBar*>(widget));
    if (className == QLatin1String("tallowmere::FileListView"))
        return new FileListAccessible(static_cast<FileListView*>(widget));
    return nullptr;
}

} // namespace

void installAssistiveToolInterfaces()
{
    static const bool installed = (QAccessible::installFactory(interfaceFor), true);
    (void)installed;
}

} // namespace tallowmere
