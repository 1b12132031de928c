/*
 * Drives an office through UNO behind the Office* interfaces. makeServiceManager returns the entry
 * object; its createInstance makes a desktop, the desktop loads documents, and each hands the same
 * OfficeCalls and component context on to the next. Their methods do the office work in a lambda
 * given to OfficeCalls::run, which limits its time and turns UNO errors into Failure, so results
 * come out through captured locals and a failed call throws instead of returning one. Changes to a
 * document reach a file only through a later storeToURL, and close ends the document's use.
 */
#include "UnoBridge.h"

#include "OfficeMessage.h"
#include "ResultContent.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QUrl>
#include <algorithm>
#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/beans/PropertyAttribute.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertyContainer.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/document/XDocumentProperties.hpp>
#include <com/sun/star/document/XDocumentPropertiesSupplier.hpp>
#include <com/sun/star/document/XTypeDetection.hpp>
#include <com/sun/star/drawing/GraphicExportFilter.hpp>
#include <com/sun/star/drawing/XDrawPages.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/drawing/XMasterPagesSupplier.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/drawing/XShapes.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XLoadable.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/graphic/GraphicProvider.hpp>
#include <com/sun/star/graphic/XGraphic.hpp>
#include <com/sun/star/io/XInputStream.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/ucb/SimpleFileAccess.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/exc_hlp.hxx>
#include <mutex>
#include <rtl/bootstrap.hxx>

namespace tallowmere::uno {

using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;

// Both strings hold UTF-16 code units, so a cast is enough. The length is passed along rather than
// found from a terminator, which keeps embedded null characters, and the OUString makes its own
// copy.
OUString toOUString(const QString& text)
{
    return OUString(reinterpret_cast<const sal_Unicode*>(text.utf16()),
                    static_cast<sal_Int32>(text.size()));
}

// The reverse of toOUString. The QString copies the units, so it may outlive the OUString it came
// from.
QString fromUno(const OUString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getStr()), text.getLength());
}

// Works only inside a catch block, because getCaughtException looks at the exception being
// handled. Extracting into the base css::uno::Exception also accepts the types derived from it.
void rethrowAsFailure()
{
    const css::uno::Any caught = cppu::getCaughtException();
    css::uno::Exception error;
    caught >>= error;
    QString description = withoutOfficeSourceLocations(fromUno(error.Message));
    // A message that is empty once the source locations are gone would leave the failure without
    // text, so the exception's type name, such as com.sun.star.io.IOException, is used.
    if (description.isEmpty())
        description = fromUno(caught.getValueTypeName());
    throw Failure(description);
}

// The first call that succeeds decides: later calls get the same context whatever folder they
// name. After a failed bootstrap the reference is still null, so the next call tries again.
Reference<css::uno::XComponentContext> localContext(const QString& officeProgramFolder)
{
    // Kept to the end of the process on purpose: released during static destruction, after
    // the UNO runtime itself has gone, it would crash the exit.
    static auto& context = *new Reference<css::uno::XComponentContext>();
    static std::mutex guard;
    // Held through the whole bootstrap, so of two threads asking at once one starts the runtime
    // and the other waits and finds the context ready.
    const std::lock_guard lock(guard);
    if (!context.is()) {
        // The office installation's bootstrap file, given to the UNO runtime's own settings
        // rather than to the process environment, which other threads read as they start
        // offices.
        const QString fundamental =
            QDir(officeProgramFolder).filePath(QStringLiteral("fundamentalrc"));
        // Has to come before the bootstrap call below, which reads its settings as it builds the
        // context.
        rtl::Bootstrap::set(OUString("URE_BOOTSTRAP"),
                            toOUString(QStringLiteral("vnd.sun.star.pathname:") + fundamental));
        try {
            context = cppu::defaultBootstrap_InitialComponentContext();
        } catch (const cppu::BootstrapException& error) {
            // BootstrapException does not derive from css::uno::Exception, so the handler below
            // would not catch it, and its text comes from getMessage instead of a Message member.
            throw Failure(QStringLiteral("The office's UNO runtime could not be started: ") +
                          fromUno(error.getMessage()));
        } catch (const css::uno::Exception&) {
            rethrowAsFailure();
        }
    }
    return context;
}

namespace {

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

// One entry for each argument, in the same order. Handle and State keep their defaults.
css::uno::Sequence<css::beans::PropertyValue> toArguments(const QList<PropertyValue>& arguments)
{
    css::uno::Sequence<css::beans::PropertyValue> sequence(
        static_cast<sal_Int32>(arguments.size()));
    auto* out = sequence.getArray();
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        out[i].Name = toOUString(arguments[i].name);
        out[i].Value = toAny(arguments[i].value);
    }
    return sequence;
}

// Media shapes that play a file inside the given folders take the file in.
class MediaEmbedding
{
public:
    MediaEmbedding(const Reference<css::uno::XComponentContext>& context, QStringList folders)
        : m_files(css::ucb::SimpleFileAccess::create(context)), m_folders(std::move(folders))
    {}

    // May be called several times on one object: the names given out and the count carry over, so
    // slides and masters of one document do not take each other's package names.
    void embedIn(const Reference<css::drawing::XDrawPages>& pages)
    {
        for (sal_Int32 i = 0; i < pages->getCount(); ++i)
            embedIn(Reference<css::drawing::XShapes>(pages->getByIndex(i), UNO_QUERY));
    }

    int embedded() const { return m_embedded; }

private:
    void embedIn(const Reference<css::drawing::XShapes>& shapes)
    {
        if (!shapes.is())
            return;
        for (sal_Int32 i = 0; i < shapes->getCount(); ++i) {
            const Reference<css::lang::XServiceInfo> shape(shapes->getByIndex(i), UNO_QUERY);
            if (!shape.is())
                continue;
            // Groups are shape containers themselves, so the search goes down through them to any
            // depth.
            if (shape->supportsService("com.sun.star.drawing.GroupShape"))
                embedIn(Reference<css::drawing::XShapes>(shape, UNO_QUERY));
            else if (shape->supportsService("com.sun.star.drawing.MediaShape"))
                embed(Reference<css::beans::XPropertySet>(shape, UNO_QUERY));
        }
    }

    void embed(const Reference<css::beans::XPropertySet>& media)
    {
        OUString address;
        // A MediaURL that does not hold a string fails the extraction and leaves the shape as it
        // was.
        if (!media.is() || !(media->getPropertyValue("MediaURL") >>= address))
            return;
        const QUrl url(fromUno(address));
        // Web addresses, media already in the package and files outside the given folders keep
        // their links.
        if (!url.isLocalFile() || !isInsideFolders(url.toLocalFile(), m_folders))
            return;
        // Named after its file; another file of the same name gets a number.
        QString name = QFileInfo(url.toLocalFile()).fileName();
        // With a/clip.mp4 stored as clip.mp4, b/clip.mp4 becomes 2-clip.mp4 and c/clip.mp4 becomes
        // 3-clip.mp4. The loop also stops at a name already held by this same address, so two
        // shapes playing one file share one name.
        for (int n = 2; m_names.contains(name) && m_names.value(name) != address; ++n)
            name = QString::number(n) + QLatin1Char('-') + QFileInfo(url.toLocalFile()).fileName();
        m_names.insert(name, address);
        // Opened before the shape is touched: if the file cannot be read, the exception leaves the
        // shape with its old address.
        const Reference<css::io::XInputStream> content = m_files->openFileRead(address);
        // A package address that the document does not hold yet, then the content for it: the
        // shape keeps the content and a store writes it into the package under that name.
        media->setPropertyValue(
            "MediaURL",
            css::uno::Any(toOUString(QStringLiteral("vnd.sun.star.Package:Media/") + name)));
        try {
            media->setPropertyValue("PrivateStream", css::uno::Any(content));
        } catch (const css::lang::IllegalArgumentException&) {
            // The office takes the content and then reports the value as not accepted (7.4);
            // whether the result holds it is checked after the store.
        }
        content->closeInput();
        // Counts shapes, not files, and includes those whose value was reported as not accepted,
        // so the number alone does not prove that the content was stored.
        ++m_embedded;
    }

    Reference<css::ucb::XSimpleFileAccess3> m_files;
    QStringList m_folders;
    // The name within the package, mapped to the address of the file that took it.
    QMap<QString, OUString> m_names;
    int m_embedded = 0;
};

// What the office's picture exports are told to write a PNG file this many pixels wide and high
// (the graphic export filter names its type "MediaType", the graphic provider "MimeType"),
// packed at zlib's quickest level: the pictures are read once and thrown away, and packing
// them at the usual level took half the time of drawing a slide.
css::uno::Sequence<css::beans::PropertyValue> pngExport(const QString& file, sal_Int32 width,
                                                        sal_Int32 height, const char* typeName)
{
    css::uno::Sequence<css::beans::PropertyValue> pixels(3);
    pixels.getArray()[0].Name = "PixelWidth";
    pixels.getArray()[0].Value <<= width;
    pixels.getArray()[1].Name = "PixelHeight";
    pixels.getArray()[1].Value <<= height;
    pixels.getArray()[2].Name = "Compression";
    pixels.getArray()[2].Value <<= sal_Int32(1);
    // The settings have two levels: where to write and in which format stand at the top, while the
    // pixel size and compression go to the PNG filter as a nested sequence under FilterData.
    css::uno::Sequence<css::beans::PropertyValue> described(3);
    described.getArray()[0].Name = "URL";
    described.getArray()[0].Value <<= toOUString(fileUrl(file));
    described.getArray()[1].Name = OUString::createFromAscii(typeName);
    described.getArray()[1].Value <<= OUString("image/png");
    described.getArray()[2].Name = "FilterData";
    described.getArray()[2].Value <<= pixels;
    return described;
}

// Whether the shape is a sound or a video.
bool isMedia(const Reference<css::drawing::XShape>& shape)
{
    // A null shape gives a null query result, so callers may pass what getByIndex gave them
    // without a check of their own.
    const Reference<css::lang::XServiceInfo> kind(shape, UNO_QUERY);
    return kind.is() && (kind->supportsService("com.sun.star.drawing.MediaShape") ||
                         kind->supportsService("com.sun.star.presentation.MediaShape"));
}

// Takes a slide's sounds and videos off it before it is drawn: the office would ask its media
// player for a frame of each (and wait ten seconds for one that never comes on a machine
// without sound) where it draws the same placeholder from the deck and from the result. Only
// documents that are drawn and then closed unsaved are drawn, so nothing of it is kept.
void takeMediaOff(const Reference<css::lang::XComponent>& page)
{
    const Reference<css::drawing::XShapes> shapes(page, UNO_QUERY);
    if (!shapes.is())
        return;
    // Runs backwards because a removal moves the later shapes down by one. Taking out shape 2 of 0
    // to 3 puts the old 3 at 2, which has already been looked at; counting upwards would skip it.
    for (sal_Int32 i = shapes->getCount() - 1; i >= 0; --i) {
        const Reference<css::drawing::XShape> shape(shapes->getByIndex(i), UNO_QUERY);
        if (isMedia(shape))
            shapes->remove(shape);
    }
}

// A loaded document. It shares the OfficeCalls of the desktop that loaded it, so its calls come
// under the same watch and limit. It declares no destructor that closes the document: whoever
// loaded it has to call close.
class UnoDocument : public OfficeDocument
{
public:
    UnoDocument(std::shared_ptr<OfficeCalls> calls, Reference<css::uno::XComponentContext> context,
                Reference<css::lang::XComponent> component)
        : m_calls(std::move(calls)), m_context(std::move(context)),
          m_component(std::move(component))
    {}

    int embedMediaFrom(const QStringList& folders) override
    {
        int embedded = 0;
        m_calls->run([&] {
            // One object serves the slides and the masters, so their file names are kept apart
            // together. A document that offers neither interface gives 0.
            MediaEmbedding embedding(m_context, folders);
            if (const Reference<css::drawing::XDrawPagesSupplier> pages{m_component, UNO_QUERY};
                pages.is())
                embedding.embedIn(pages->getDrawPages());
            if (const Reference<css::drawing::XMasterPagesSupplier> masters{m_component, UNO_QUERY};
                masters.is())
                embedding.embedIn(masters->getMasterPages());
            embedded = embedding.embedded();
        });
        return embedded;
    }

    void storeToURL(const QString& url, const QList<PropertyValue>& arguments) override
    {
        m_calls->run([&] {
            Reference<css::frame::XStorable> storable(m_component, UNO_QUERY);
            // Thrown inside the call, so the caller gets a Failure here just as it does when the
            // office itself refuses to store.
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
            // Searched from the top; the first service the document supports decides the answer.
            const std::pair<const char*, const char*> kinds[] = {
                {"com.sun.star.presentation.PresentationDocument", PresentationKind},
                {"com.sun.star.drawing.DrawingDocument", "a drawing or an image"},
                {"com.sun.star.text.TextDocument", "a text document"},
                {"com.sun.star.sheet.SpreadsheetDocument", "a spreadsheet"},
                {"com.sun.star.chart2.ChartDocument", "a chart"},
                {"com.sun.star.formula.FormulaProperties", "a formula"},
            };
            // Set before the query result is checked, so a document that cannot name its services
            // gets this answer too. The returns below leave only the lambda.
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

    int slideCount() override
    {
        // Stays 0 for a document without draw pages, such as a text document.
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
            // The same object seen through a second interface: XPropertyContainer adds properties,
            // XPropertySet reads and changes them. Without the second one the query throws, which
            // run reports as a failure.
            const Reference<css::beans::XPropertySet> values(custom, UNO_QUERY_THROW);
            for (const PropertyValue& property : properties) {
                const OUString name = toOUString(property.name);
                const css::uno::Any value = toAny(property.value);
                // addProperty refuses a name that is already there, so an existing property gets a
                // new value instead. A new one is made removable, which lets it be deleted again
                // later.
                if (values->getPropertySetInfo()->hasPropertyByName(name))
                    values->setPropertyValue(name, value);
                else
                    custom->addProperty(name, css::beans::PropertyAttribute::REMOVABLE, value);
            }
        });
    }

    // Writes the slide to the file as a PNG and returns what the export filter reports; an index
    // without a slide gives false. It takes top-level media off the page for good, so ask
    // slideHoldsMedia first if both are needed.
    bool drawSlide(int index, const QString& file, int width) override
    {
        bool drawn = false;
        m_calls->run([&] {
            const Reference<css::lang::XComponent> page = slideAt(index);
            if (!page.is())
                return;
            const Reference<css::beans::XPropertySet> size(page, UNO_QUERY_THROW);
            sal_Int32 pageWidth = 0;
            sal_Int32 pageHeight = 0;
            size->getPropertyValue("Width") >>= pageWidth;
            size->getPropertyValue("Height") >>= pageHeight;
            // Keeps the page's proportions: 1280 pixels wide for a page of 28000 by 15750 gives
            // 1280 * 15750 / 28000 = 720. The product is taken in 64 bits because it can exceed
            // 32, and a page without a width is drawn square.
            const sal_Int32 height =
                pageWidth > 0 ? sal_Int32(qint64(width) * pageHeight / pageWidth) : width;
            // The division rounds down, so a very flat page could come out 0 high; at least one
            // pixel is asked for.
            const auto descriptor =
                pngExport(file, width, std::max<sal_Int32>(1, height), "MediaType");
            // Made at the first slide and kept, so later slides of this document reuse the same
            // filter.
            if (!m_drawing.is())
                m_drawing = css::drawing::GraphicExportFilter::create(m_context);
            // Needed for each slide, since the filter draws the page it was last given. The media
            // have to be gone before filter runs, as that is where the drawing happens.
            m_drawing->setSourceDocument(page);
            takeMediaOff(page);
            drawn = m_drawing->filter(descriptor);
        });
        return drawn;
    }

    bool slideHoldsMedia(int index) override
    {
        bool holds = false;
        m_calls->run([&] {
            const Reference<css::drawing::XShapes> shapes(slideAt(index), UNO_QUERY);
            // The loop ends at the first sound or video, and a missing slide or one without shapes
            // gives false. Shapes are looked at on the top level, as in takeMediaOff.
            for (sal_Int32 i = 0; shapes.is() && i < shapes->getCount() && !holds; ++i)
                holds = isMedia(Reference<css::drawing::XShape>(shapes->getByIndex(i), UNO_QUERY));
        });
        return holds;
    }

    bool drawPicture(const QString& picture, const QString& file, int width) override
    {
        bool drawn = false;
        m_calls->run([&] {
            const Reference<css::graphic::XGraphicProvider> provider =
                css::graphic::GraphicProvider::create(m_context);
            css::uno::Sequence<css::beans::PropertyValue> source(1);
            source.getArray()[0].Name = "URL";
            source.getArray()[0].Value <<= toOUString(fileUrl(picture));
            const Reference<css::graphic::XGraphic> graphic = provider->queryGraphic(source);
            const Reference<css::beans::XPropertySet> described(graphic, UNO_QUERY);
            // No graphic came back for the file, so nothing is written and the answer is false.
            if (!described.is())
                return;
            css::awt::Size size;
            described->getPropertyValue("Size100thMM") >>= size;
            // Only the ratio of the two sides is used, so either unit will do: the size in
            // hundredths of a millimetre is tried first, then the size in pixels. A picture with
            // neither is not drawn.
            if (size.Width <= 0 || size.Height <= 0)
                described->getPropertyValue("SizePixel") >>= size;
            if (size.Width <= 0 || size.Height <= 0)
                return;
            // Held between 1 pixel and eight times the width, so an extreme shape cannot ask for a
            // huge image. At width 400, a picture of 1000 by 20000 would need 8000 and gets 3200,
            // which squeezes it.
            const sal_Int32 height = std::max<sal_Int32>(
                1,
                sal_Int32(std::min<qint64>(qint64(width) * size.Height / size.Width, 8 * width)));
            provider->storeGraphic(graphic, pngExport(file, width, height, "MimeType"));
            // storeGraphic returns nothing, so the file is asked instead: one that is missing or
            // empty counts as not drawn.
            drawn = QFileInfo(file).size() > 0;
        });
        return drawn;
    }

    // With true, a listener that vetoes the close takes over the duty to close the document later;
    // with false, the caller keeps that duty. A veto arrives as an exception and so as a failure.
    // Do not use the document afterwards: run takes a DisposedException to mean that the office
    // has stopped.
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
    // The slide of this index (from 0; hidden slides count), or null where there is none. On
    // the office's call thread.
    Reference<css::lang::XComponent> slideAt(int index) const
    {
        const Reference<css::drawing::XDrawPagesSupplier> supplier(m_component, UNO_QUERY);
        if (!supplier.is())
            return {};
        const Reference<css::drawing::XDrawPages> pages = supplier->getDrawPages();
        // Checked here because getByIndex throws on a bad index, whereas callers want null and
        // answer false.
        if (index < 0 || index >= pages->getCount())
            return {};
        return Reference<css::lang::XComponent>(pages->getByIndex(index), UNO_QUERY_THROW);
    }

    std::shared_ptr<OfficeCalls> m_calls;
    Reference<css::uno::XComponentContext> m_context;
    Reference<css::lang::XComponent> m_component;
    // Null until the first drawSlide, and used only within office calls.
    Reference<css::drawing::XGraphicExportFilter> m_drawing;
};

// Chooses the way a document is loaded. One true "Hidden" entry is enough; a false one counts as
// absent.
bool asksForHidden(const QList<PropertyValue>& arguments)
{
    return std::any_of(arguments.cbegin(), arguments.cend(), [](const PropertyValue& argument) {
        return argument.name == QLatin1String("Hidden") && argument.value.toBool();
    });
}

// Empty when the name is missing or its value is not a string. The loop does not stop at a match,
// so the last string entry of that name wins.
OUString stringEntry(const css::uno::Sequence<css::beans::PropertyValue>& entries, const char* name)
{
    OUString value;
    for (const css::beans::PropertyValue& entry : entries)
        if (entry.Name.equalsAscii(name))
            entry.Value >>= value;
    return value;
}

// Loads a document that nobody is to see without a frame: the office detects its type, makes
// the model that type's filter imports into, and loads it, as it would for a window, but
// builds no window, view, menus or toolbars for it (which a frame, even a hidden one, gets
// while the office waits between our calls). The result stored from it is the same document.
// Null when the office knows no type for the file or no document for its filter.
Reference<css::lang::XComponent>
loadWithoutFrame(const Reference<css::uno::XComponentContext>& context, const OUString& url,
                 const css::uno::Sequence<css::beans::PropertyValue>& arguments)
{
    const Reference<css::lang::XMultiComponentFactory> factory = context->getServiceManager();
    const Reference<css::document::XTypeDetection> detection(
        factory->createInstanceWithContext("com.sun.star.document.TypeDetection", context),
        UNO_QUERY_THROW);
    // One longer than the arguments, to put the URL first: two arguments give three entries, with
    // the arguments at 1 and 2.
    css::uno::Sequence<css::beans::PropertyValue> descriptor(arguments.getLength() + 1);
    auto* entries = descriptor.getArray();
    entries[0].Name = "URL";
    entries[0].Value <<= url;
    std::copy(arguments.begin(), arguments.end(), entries + 1);
    // Detection may write into the descriptor, which is why it is read again below. The true
    // allows the office to look into the file's content and not only at its name.
    const OUString type = detection->queryTypeByDescriptor(descriptor, true);
    if (type.isEmpty())
        return {};

    OUString filter = stringEntry(descriptor, "FilterName");
    // Also true when the caller's own arguments named a filter. Either way the name is already in
    // the descriptor and must not be added a second time.
    const bool detectionNamedFilter = !filter.isEmpty();
    if (!detectionNamedFilter) {
        css::uno::Sequence<css::beans::PropertyValue> typeEntries;
        // The detection service doubles as the table of known types, whose entry names the type's
        // preferred filter.
        const Reference<css::container::XNameAccess> types(detection, UNO_QUERY_THROW);
        types->getByName(type) >>= typeEntries;
        filter = stringEntry(typeEntries, "PreferredFilter");
    }
    if (filter.isEmpty())
        return {};
    const Reference<css::container::XNameAccess> filters(
        factory->createInstanceWithContext("com.sun.star.document.FilterFactory", context),
        UNO_QUERY_THROW);
    css::uno::Sequence<css::beans::PropertyValue> filterEntries;
    filters->getByName(filter) >>= filterEntries;
    // The filter's entry names the service of the document model it imports into, and that service
    // is created next.
    const OUString documentService = stringEntry(filterEntries, "DocumentService");
    if (documentService.isEmpty())
        return {};

    const Reference<css::frame::XLoadable> model(
        factory->createInstanceWithContext(documentService, context), UNO_QUERY);
    if (!model.is())
        return {};
    if (!detectionNamedFilter) {
        // The model is told which filter to use. The array is fetched again after realloc, because
        // growing the sequence may move its storage and leave the earlier pointer stale.
        descriptor.realloc(descriptor.getLength() + 1);
        auto& last = descriptor.getArray()[descriptor.getLength() - 1];
        last.Name = "FilterName";
        last.Value <<= filter;
    }
    try {
        model->load(descriptor);
    } catch (...) {
        // A model that failed to load is closed here: nobody else holds it.
        if (const Reference<css::util::XCloseable> closeable{model, UNO_QUERY}; closeable.is()) {
            try {
                // An error while closing is dropped so that the rethrow below still passes on the
                // reason the load failed.
                closeable->close(true);
            } catch (const css::uno::Exception&) {
            }
        }
        throw;
    }
    return Reference<css::lang::XComponent>(model, UNO_QUERY);
}

// Loads documents and passes its calls and context on to each, so they can outlive this object.
class UnoDesktop : public OfficeDesktop
{
public:
    UnoDesktop(std::shared_ptr<OfficeCalls> calls, Reference<css::uno::XComponentContext> context,
               Reference<css::frame::XComponentLoader> loader)
        : m_calls(std::move(calls)), m_context(std::move(context)), m_loader(std::move(loader))
    {}

    // A hidden document is loaded without a frame; any other into the frame named.
    std::shared_ptr<OfficeDocument>
    loadComponentFromURL(const QString& url, const QString& targetFrameName, qint16 searchFlags,
                         const QList<PropertyValue>& arguments) override
    {
        Reference<css::lang::XComponent> component;
        m_calls->run([&] {
            // On this way the frame name and search flags have no effect, as there is no frame to
            // look for.
            if (asksForHidden(arguments))
                component = loadWithoutFrame(m_context, toOUString(url), toArguments(arguments));
            else
                component =
                    m_loader->loadComponentFromURL(toOUString(url), toOUString(targetFrameName),
                                                   searchFlags, toArguments(arguments));
        });
        // Nothing loaded and no exception gives a null pointer, so callers have to check for it as
        // well as catch Failure.
        if (!component.is())
            return nullptr;
        return std::make_shared<UnoDocument>(m_calls, m_context, component);
    }

private:
    std::shared_ptr<OfficeCalls> m_calls;
    Reference<css::uno::XComponentContext> m_context;
    Reference<css::frame::XComponentLoader> m_loader;
};

// The first link of the chain; it holds the context through which the office's services are
// created.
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
            loader.set(m_context->getServiceManager()->createInstanceWithContext(
                           toOUString(serviceName), m_context),
                       UNO_QUERY);
        });
        // Reached both when the service could not be created and when it exists but does not load
        // documents, since the query gives null in either case.
        if (!loader.is())
            throw Failure(QStringLiteral("The office service ") + serviceName +
                          QStringLiteral(" cannot load documents."));
        return std::make_shared<UnoDesktop>(m_calls, m_context, loader);
    }

private:
    std::shared_ptr<OfficeCalls> m_calls;
    Reference<css::uno::XComponentContext> m_context;
};
} // namespace

// Makes no call into the office itself; the first one happens in createInstance.
std::shared_ptr<OfficeServiceManager>
makeServiceManager(std::shared_ptr<OfficeCalls> calls,
                   Reference<css::uno::XComponentContext> context)
{
    return std::make_shared<UnoServiceManager>(std::move(calls), std::move(context));
}

} // namespace tallowmere::uno
