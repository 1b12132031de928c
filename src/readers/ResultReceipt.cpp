/*
 * Counts what each page and master page of a stored presentation holds, and collects the lines of
 * text on its pages, from the XML alone. resultReceipt walks the content and then the styles, each
 * with a PageWalk fed by the start, text and end events of walkXml. The media types from the
 * manifest and the formula texts, both keyed by member such as "Object 1/", must be ready
 * beforehand, since PageWalk looks objects up in them while it walks.
 */
#include "ResultReceipt.h"

#include "XmlParts.h"

namespace tallowmere {

namespace {

constexpr const char* ChartMediaType = "application/vnd.oasis.opendocument.chart";
constexpr const char* FormulaMediaType = "application/vnd.oasis.opendocument.formula";

// A group (draw:g) is not in the list, so it adds nothing itself and the shapes inside it are
// counted one by one.
bool isShape(QByteArrayView name)
{
    static const QByteArrayView shapes[] = {"draw:frame",     "draw:custom-shape",   "draw:rect",
                                            "draw:ellipse",   "draw:circle",         "draw:line",
                                            "draw:polyline",  "draw:polygon",        "draw:path",
                                            "draw:connector", "draw:measure",        "draw:caption",
                                            "draw:control",   "draw:regular-polygon"};
    return std::find(std::begin(shapes), std::end(shapes), name) != std::end(shapes);
}

// Elements whose text is the paragraph's own (a field's is its value, left out).
bool holdsOwnText(QByteArrayView name)
{
    return name == "text:p" || name == "text:h" || name == "text:span" || name == "text:a";
}

// The member an object's reference names ("./Object 1" is "Object 1/" in the manifest).
QString objectMember(const QString& reference)
{
    QString member = reference.startsWith(QLatin1String("./")) ? reference.mid(2) : reference;
    if (!member.endsWith(QLatin1Char('/')))
        member += QLatin1Char('/');
    return member;
}

// Keeps its place by depth: start raises m_depth and end lowers it, while the skip, paragraph and
// frame depths remember where the open one began, -1 meaning none. Each element opened on a page
// puts one entry on m_ownText, except the page itself and anything in skipped notes, so an empty
// list at an end event means that the page is closing. The maps are held by reference and must
// outlive the walk.
class PageWalk
{
public:
    // The pages are the elements of this name: "draw:page" in the content, "style:master-page"
    // in the styles.
    PageWalk(QByteArrayView page, const QHash<QString, QString>& mediaTypes,
             const QHash<QString, QString>& formulaTexts)
        : m_page(page), m_mediaTypes(mediaTypes), m_formulaTexts(formulaTexts)
    {}

    ContentReceipt receipt;

    void start(const XmlElement& element)
    {
        const QByteArrayView name = element.name();
        // Raised even inside skipped notes, because end() recognises the end of the notes by its
        // depth.
        ++m_depth;
        if (m_skipDepth >= 0)
            return;
        if (name == m_page) {
            receipt.slides.append(SlideReceipt{});
            m_onPage = true;
            return;
        }
        if (!m_onPage)
            return;
        if (name == "presentation:notes") {
            // Returning here leaves no entry on m_ownText, and end() removes none for the notes
            // either, so the list stays in step with the open elements.
            m_skipDepth = m_depth;
            return;
        }
        m_ownText.append(holdsOwnText(name));
        if (name == "text:p" || name == "text:h") {
            m_paragraphDepth = m_depth;
            m_text.clear();
        } else if (m_paragraphDepth >= 0 && name == "text:s") {
            // One text:s stands for a run of spaces: a text:c of 3 adds three, and without the
            // attribute it adds one.
            m_text += QString(element.attribute("text:c").value_or(QStringLiteral("1")).toInt(),
                              QLatin1Char(' '));
        } else if (m_paragraphDepth >= 0 && (name == "text:tab" || name == "text:line-break")) {
            m_text += QLatin1Char(' ');
        }
        if (isShape(name)) {
            ++slide().shapes;
            // Only the outermost frame is followed. A frame nested in it adds to the shapes, but
            // what it shows is not counted.
            if (name == "draw:frame" && m_frameDepth < 0) {
                m_frameDepth = m_depth;
                m_frameShown = false;
            }
        } else if (m_depth == m_frameDepth + 1 && !m_frameShown) {
            // Only direct children decide what a frame shows. In a frame at depth 5, a draw:object
            // at depth 6 is counted, and a draw:image after it, the object's replacement picture,
            // is not.
            countFrame(element);
        }
    }

    void text(QByteArrayView raw)
    {
        // The last entry belongs to the innermost open element, so the text inside a field is
        // dropped and the paragraph's text goes on once the field has ended.
        if (m_paragraphDepth >= 0 && m_skipDepth < 0 && !m_ownText.isEmpty() && m_ownText.last())
            m_text += xmlUnescaped(raw);
    }

    void end()
    {
        // The depth start() gave the element that is ending; m_depth itself already stands at its
        // parent.
        const int depth = m_depth--;
        if (m_skipDepth >= 0) {
            if (depth == m_skipDepth)
                m_skipDepth = -1;
            return;
        }
        if (!m_onPage)
            return;
        if (m_ownText.isEmpty()) {
            m_onPage = false; // the page itself ended
            return;
        }
        m_ownText.removeLast();
        if (depth == m_paragraphDepth) {
            m_paragraphDepth = -1;
            const QString line = foldedLine(m_text);
            if (!line.isEmpty())
                slide().lines.append(line);
        }
        if (depth == m_frameDepth)
            m_frameDepth = -1;
    }

private:
    SlideReceipt& slide() { return receipt.slides.last(); }

    void countFrame(const XmlElement& element)
    {
        const QByteArrayView name = element.name();
        m_frameShown = true;
        if (name == "draw:image") {
            ++slide().pictures;
        } else if (name == "draw:object") {
            const QString member =
                objectMember(element.attribute("xlink:href").value_or(QString()));
            // A member the manifest does not list has an empty type and counts as a plain object.
            const QString type = m_mediaTypes.value(member);
            if (isFormula(type)) {
                // A formula without text leaves neither a line nor an object, though its frame has
                // already been counted as a shape.
                if (const QString text = m_formulaTexts.value(member); !text.isEmpty())
                    slide().lines.append(text);
            } else {
                ++(type == QLatin1String(ChartMediaType) ? slide().charts : slide().objects);
            }
        } else if (name == "draw:object-ole" || name == "draw:applet") {
            ++slide().objects;
        } else if (name == "draw:plugin") {
            ++slide().media;
        } else if (name == "table:table") {
            ++slide().tables;
        } else {
            m_frameShown = false; // a frame's title or description comes before what it shows
            // A text box settles the frame without raising a count of its own; its lines come from
            // the paragraphs inside it.
            if (name == "draw:text-box")
                m_frameShown = true;
        }
    }

    QByteArrayView m_page;
    const QHash<QString, QString>& m_mediaTypes;
    const QHash<QString, QString>& m_formulaTexts;
    int m_depth = 0;
    int m_skipDepth = -1;
    int m_paragraphDepth = -1;
    int m_frameDepth = -1;
    bool m_frameShown = false;
    bool m_onPage = false;
    QList<bool> m_ownText;
    QString m_text;
};

} // namespace

QHash<QString, QString> manifestMediaTypes(const QByteArray& manifest, ReadBudget& budget)
{
    QHash<QString, QString> types;
    forEachStartElement(manifest, budget, [&](const XmlElement& element) {
        if (element.localName() == "file-entry")
            types.insert(element.attribute("manifest:full-path").value_or(QString()),
                         element.attribute("manifest:media-type").value_or(QString()));
    });
    return types;
}

bool isFormula(const QString& mediaType)
{
    return mediaType == QLatin1String(FormulaMediaType);
}

QString formulaContentText(const QByteArray& content, ReadBudget& budget)
{
    // The text of its tokens (identifiers, numbers, operators, texts); an annotation (the
    // office's own notation of it) is not shown.
    QString text;
    bool inToken = false;
    walkXml(content, budget,
            {[&](const XmlElement& element) {
                 const QByteArrayView name = element.localName();
                 // Any start tag sets the flag anew and any end tag clears it, so only text
                 // directly after a token's start tag is taken. The tokens x, = and 2 followed by
                 // an annotation hand "x=2" to formulaText.
                 inToken = name == "mi" || name == "mn" || name == "mo" || name == "mtext" ||
                           name == "ms";
             },
             [&](QByteArrayView) { inToken = false; },
             [&](QByteArrayView raw) {
                 if (inToken)
                     text += xmlUnescaped(raw);
             }});
    return formulaText(text);
}

ContentReceipt resultReceipt(const QByteArray& content, const QByteArray& styles,
                             const QHash<QString, QString>& mediaTypes,
                             const QHash<QString, QString>& formulaTexts, ReadBudget& budget)
{
    const auto pages = [&](const QByteArray& xml, QByteArrayView page) {
        // A new walk for each part, so no depth or open page carries over from the content to the
        // styles.
        PageWalk walk(page, mediaTypes, formulaTexts);
        walkXml(xml, budget,
                {[&](const XmlElement& element) { walk.start(element); },
                 [&](QByteArrayView) { walk.end(); }, [&](QByteArrayView raw) { walk.text(raw); }});
        return walk.receipt.slides;
    };
    ContentReceipt receipt;
    receipt.slides = pages(content, "draw:page");
    const QList<SlideReceipt> masters = pages(styles, "style:master-page");
    for (qsizetype master = 0; master < masters.size(); ++master) {
        // Masters are named by their position in the styles, counted from 1: the first is "master
        // 1".
        receipt.masters.append({QStringLiteral("master %1").arg(master + 1), masters[master]});
        receipt.masters.last().content.lines.clear(); // only its counts are compared
    }
    return receipt;
}

} // namespace tallowmere
