/*
 * Wraps the office's UNO interfaces in the Office* classes, so that callers deal in Qt types and
 * Failure. A component context goes into makeServiceManager; the service manager yields a desktop,
 * the desktop yields documents, and each passes the same OfficeCalls on, through whose run() their
 * calls to the office go. localContext stands apart: it starts the UNO runtime inside this
 * process, which has to exist before a connection to an office can be resolved.
 */
#include "UnoBridge.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <com/sun/star/beans/PropertyAttribute.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertyContainer.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/document/XDocumentProperties.hpp>
#include <com/sun/star/document/XDocumentPropertiesSupplier.hpp>
#include <com/sun/star/drawing/XDrawPages.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/exc_hlp.hxx>
#include <csignal>
#include <mutex>

namespace tallowmere::uno {

using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;

// Both sides hold UTF-16 in 16-bit units, so the buffer is copied without conversion. The length
// counts units, not characters: an emoji outside the basic plane counts as 2.
OUString toOUString(const QString& text)
{
    return OUString(reinterpret_cast<const sal_Unicode*>(text.utf16()),
                    static_cast<sal_Int32>(text.size()));
}

QString fromUno(const OUString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getStr()), text.getLength());
}

// Call this only inside a catch block: it picks up the exception in flight, and it leaves by
// throwing Failure.
void rethrowAsFailure()
{
    const css::uno::Any caught = cppu::getCaughtException();
    css::uno::Exception error;
    // The extraction leaves error untouched if it does not fit, so its message stays empty. An
    // empty message falls back to the exception's type name, so that the failure still says
    // something.
    caught >>= error;
    QString description = withoutOfficeSourceLocations(fromUno(error.Message));
    if (description.isEmpty())
        description = fromUno(caught.getValueTypeName());
    throw Failure(description);
}

Reference<css::uno::XComponentContext> localContext(const QString& officeProgramFolder)
{
    // Kept to the end of the process on purpose: released during static destruction, after
    // the UNO runtime itself has gone, it would crash the exit.
    static auto& context = *new Reference<css::uno::XComponentContext>();
    static std::mutex guard;
    const std::lock_guard lock(guard);
    // The lock covers both the check and the bootstrap, so two threads cannot start the runtime
    // twice. The context is set only on success: a failed attempt is tried again by the next call,
    // while after a success the folder passed in no longer matters.
    if (!context.is()) {
        // An office that dies while we write to its pipe must fail the call (EPIPE, then a
        // disposed bridge), not end this program with SIGPIPE.
        std::signal(SIGPIPE, SIG_IGN);
        const QString fundamental =
            QDir(officeProgramFolder).filePath(QStringLiteral("fundamentalrc"));
        // This has to be set before the bootstrap below, which reads it. It stays in this
        // process's environment, which is why launch() removes it from the one it gives the
        // office.
        qputenv("URE_BOOTSTRAP",
                QByteArray("vnd.sun.star.pathname:") + QFile::encodeName(fundamental));
        try {
            context = cppu::defaultBootstrap_InitialComponentContext();
        } catch (const cppu::BootstrapException& error) {
            // BootstrapException does not derive from css::uno::Exception, so the handler below
            // would miss it.
            throw Failure(QStringLiteral("The office's UNO runtime could not be started: ") +
                          fromUno(error.getMessage()));
        } catch (const css::uno::Exception&) {
            rethrowAsFailure();
        }
    }
    return context;
}

namespace {

// An Any carries its exact type, and a 32-bit value does not extract into a 16-bit one, so Short
// is kept apart from Int. Types without a case travel as text: a double 1.5 arrives as the string
// "1.5".
css::uno::Any toAny(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return css::uno::Any(value.toBool());
    case QMetaType::Short:
        return css::uno::Any(static_cast<sal_Int16>(value.value<short>()));
    case QMetaType::Int:
        return css::uno::Any(static_cast<sal_Int32>(value.toInt()));
    default:
        return css::uno::Any(toOUString(value.toString()));
    }
}

css::uno::Sequence<css::beans::PropertyValue> toArguments(const QList<PropertyValue>& arguments)
{
    css::uno::Sequence<css::beans::PropertyValue> sequence(
        static_cast<sal_Int32>(arguments.size()));
    // The non-const getArray() makes sure the sequence owns its buffer, so it is called once,
    // ahead of the loop.
    auto* out = sequence.getArray();
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        out[i].Name = toOUString(arguments[i].name);
        out[i].Value = toAny(arguments[i].value);
    }
    return sequence;
}

class UnoDocument : public OfficeDocument
{
public:
    UnoDocument(std::shared_ptr<OfficeCalls> calls, Reference<css::lang::XComponent> component)
        : m_calls(std::move(calls)), m_component(std::move(component))
    {}

    void storeToURL(const QString& url, const QList<PropertyValue>& arguments) override
    {
        m_calls->run([&] {
            // UNO_QUERY leaves the reference empty when the interface is missing, hence the check
            // before use.
            Reference<css::frame::XStorable> storable(m_component, UNO_QUERY);
            if (!storable.is())
                throw Failure(QStringLiteral("The document cannot be stored."));
            storable->storeToURL(toOUString(url), toArguments(arguments));
        });
    }

    QString documentKind() override
    {
        QString kind;
        m_calls->run([&] {
            Reference<css::lang::XServiceInfo> info(m_component, UNO_QUERY);
            const std::pair<const char*, const char*> kinds[] = {
                {"com.sun.star.presentation.PresentationDocument", PresentationKind},
                {"com.sun.star.drawing.DrawingDocument", "a drawing or an image"},
                {"com.sun.star.text.TextDocument", "a text document"},
                {"com.sun.star.sheet.SpreadsheetDocument", "a spreadsheet"},
                {"com.sun.star.chart2.ChartDocument", "a chart"},
                {"com.sun.star.formula.FormulaProperties", "a formula"},
            };
            // Set before the lookup, so it stands both for a component without XServiceInfo and
            // for one that matches no row. The first matching row wins, and the returns leave only
            // the lambda.
            kind = QStringLiteral("another kind of document");
            if (!info.is())
                return;
            for (const auto& [service, name] : kinds)
                if (info->supportsService(OUString::createFromAscii(service))) {
                    kind = QString::fromLatin1(name);
                    return;
                }
        });
        return kind;
    }

    // Gives 0 for a document without draw pages, such as a text document, rather than failing.
    int slideCount() override
    {
        int count = 0;
        m_calls->run([&] {
            Reference<css::drawing::XDrawPagesSupplier> pages(m_component, UNO_QUERY);
            if (pages.is())
                count = static_cast<int>(pages->getDrawPages()->getCount());
        });
        return count;
    }

    void setCustomProperties(const QList<PropertyValue>& properties) override
    {
        m_calls->run([&] {
            Reference<css::document::XDocumentPropertiesSupplier> supplier(m_component, UNO_QUERY);
            if (!supplier.is())
                throw Failure(QStringLiteral("The document has no properties."));
            const Reference<css::beans::XPropertyContainer> custom =
                supplier->getDocumentProperties()->getUserDefinedProperties();
            // The same container seen through a second interface: this one changes existing
            // properties, XPropertyContainer adds new ones.
            const Reference<css::beans::XPropertySet> values(custom, UNO_QUERY_THROW);
            for (const PropertyValue& property : properties) {
                const OUString name = toOUString(property.name);
                const css::uno::Any value = toAny(property.value);
                // Adding a name that exists throws, so each name is looked up first. A name given
                // twice therefore ends with its later value. A failure midway leaves the earlier
                // properties set.
                if (values->getPropertySetInfo()->hasPropertyByName(name))
                    values->setPropertyValue(name, value);
                else
                    custom->addProperty(name, css::beans::PropertyAttribute::REMOVABLE, value);
            }
        });
    }

    // With deliverOwnership true, whoever vetoes the close takes over the duty to close the
    // document later. A component that cannot be closed this way is disposed of directly.
    void close(bool deliverOwnership) override
    {
        m_calls->run([&] {
            Reference<css::util::XCloseable> closeable(m_component, UNO_QUERY);
            if (closeable.is())
                closeable->close(deliverOwnership);
            else
                m_component->dispose();
        });
    }

private:
    // Shared, so a document that outlives its UnoOffice still has a valid call watch.
    std::shared_ptr<OfficeCalls> m_calls;
    Reference<css::lang::XComponent> m_component;
};

class UnoDesktop : public OfficeDesktop
{
public:
    UnoDesktop(std::shared_ptr<OfficeCalls> calls, Reference<css::frame::XComponentLoader> loader)
        : m_calls(std::move(calls)), m_loader(std::move(loader))
    {}

    std::shared_ptr<OfficeDocument>
    loadComponentFromURL(const QString& url, const QString& targetFrameName, qint16 searchFlags,
                         const QList<PropertyValue>& arguments) override
    {
        Reference<css::lang::XComponent> component;
        m_calls->run([&] {
            component = m_loader->loadComponentFromURL(toOUString(url), toOUString(targetFrameName),
                                                       searchFlags, toArguments(arguments));
        });
        // The office may return no component without throwing; the caller gets a null pointer and
        // has to check for it.
        if (!component.is())
            return nullptr;
        return std::make_shared<UnoDocument>(m_calls, component);
    }

private:
    std::shared_ptr<OfficeCalls> m_calls;
    Reference<css::frame::XComponentLoader> m_loader;
};

class UnoServiceManager : public OfficeServiceManager
{
public:
    UnoServiceManager(std::shared_ptr<OfficeCalls> calls,
                      Reference<css::uno::XComponentContext> context)
        : m_calls(std::move(calls)), m_context(std::move(context))
    {}

    std::shared_ptr<OfficeDesktop> createInstance(const QString& serviceName) override
    {
        Reference<css::frame::XComponentLoader> loader;
        m_calls->run([&] {
            // The query leaves loader empty both when no instance was created and when the
            // instance cannot load documents; either ends in the Failure below.
            loader.set(m_context->getServiceManager()->createInstanceWithContext(
                           toOUString(serviceName), m_context),
                       UNO_QUERY);
        });
        if (!loader.is())
            throw Failure(QStringLiteral("The office service ") + serviceName +
                          QStringLiteral(" cannot load documents."));
        return std::make_shared<UnoDesktop>(m_calls, loader);
    }

private:
    std::shared_ptr<OfficeCalls> m_calls;
    Reference<css::uno::XComponentContext> m_context;
};
} // namespace

// Makes no call to the office itself; the context is first used in createInstance().
std::shared_ptr<OfficeServiceManager>
makeServiceManager(std::shared_ptr<OfficeCalls> calls,
                   Reference<css::uno::XComponentContext> context)
{
    return std::make_shared<UnoServiceManager>(std::move(calls), std::move(context));
}

} // namespace tallowmere::uno
