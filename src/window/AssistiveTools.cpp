#include "AssistiveTools.h"

#include "FileListAccessible.h"
#include "FileListView.h"
#include "ProgressBar.h"

#include <QAccessibleWidget>

namespace tallowmere {

namespace {

// The bar only shows how far the run is: its caption is its description (set by the bar),
// its percentage its value and value text, read and announced as it changes. The value cannot
// be set from outside: the toolkit offers Increase and Decrease on anything with a value, and
// here they change nothing.
class ProgressBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit ProgressBarAccessible(ProgressBar* bar)
        : QAccessibleWidget(bar, QAccessible::ProgressBar)
    {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QVariant currentValue() const override { return bar().value(); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return bar().maximum(); }
    QVariant minimumValue() const override { return bar().minimum(); }
    QVariant minimumStepSize() const override { return 0; }

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Value)
            return QAccessibleWidget::text(kind);
        const int span = bar().maximum() - bar().minimum();
        if (span <= 0)
            return {};
        const int percent = 100 * (bar().value() - bar().minimum()) / span;
        return QString::number(percent) + QLatin1Char('%');
    }

private:
    const ProgressBar& bar() const { return *static_cast<const ProgressBar*>(widget()); }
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
