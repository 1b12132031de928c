/*
 * Gathers what a PowerPoint deck's parts say and joins it into one receipt of its slides, masters
 * and layouts. Parts may be read in any order: read() keeps each one's findings under its part
 * name and resolves nothing across parts. receipt() then follows the references, from the slide
 * list's relationship ids to slide parts, and from a slide's diagram ids to the diagrams' lines.
 * While a slide is walked, a stack of open elements gives the depths at which shapes, pictures and
 * groups end, and a paragraph reader beside it turns runs into lines.
 */
#include "DeckReceipt.h"

#include "SymbolFonts.h"
#include "XmlParts.h"

#include <QDir>
#include <QSet>

namespace tallowmere {

namespace {

// The part a relationship's target names, from the part that holds the relationship
// ("ppt/slides/slide1.xml" and "../diagrams/data1.xml" make "ppt/diagrams/data1.xml").
QString targetPart(const QString& from, const QString& target)
{
    // An absolute target counts from the package root. Part names are kept here without a leading
    // slash, so it is dropped to let lookups match.
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    // For a part at the root this is -1, so first(0) is empty and the target stands alone.
    const qsizetype folder = from.lastIndexOf(QLatin1Char('/'));
    return QDir::cleanPath(from.first(folder + 1) + target);
}

// "ppt/slides/_rels/slide1.xml.rels" holds the relationships of "ppt/slides/slide1.xml".
QString relationshipsOwner(const QString& name)
{
    // In the example above "_rels/" is found at 11: the first 11 characters are "ppt/slides/", and
    // from 17 on "slide1.xml.rels" loses its last five. The name must hold "_rels/", as first()
    // takes no negative length.
    const qsizetype rels = name.lastIndexOf(QLatin1String("_rels/"));
    return name.first(rels) + name.mid(rels + 6).chopped(5);
}

bool isSlide(const QByteArray& name)
{
    return name.startsWith("ppt/slides/slide") && name.endsWith(".xml");
}

// "ppt/slideMasters/slideMaster2.xml" is "master 2", "ppt/slideLayouts/slideLayout3.xml" is
// "layout 3"; other parts are neither.
std::optional<std::pair<int, int>> masterPlace(const QByteArray& name)
{
    // The second value is the kind receipt() later tells apart: 0 is named a master, 1 a layout.
    static const struct
    {
        const char* prefix;
        int kind;
    } kinds[] = {{"ppt/slideMasters/slideMaster", 0}, {"ppt/slideLayouts/slideLayout", 1}};
    for (const auto& kind : kinds) {
        const QByteArrayView prefix(kind.prefix);
        if (!name.startsWith(prefix) || !name.endsWith(".xml"))
            continue;
        // What stands between the prefix and ".xml" must be a whole number: "slideMaster2.xml"
        // leaves "2", while an empty or lettered rest fails toInt and the part is passed over.
        bool ok = false;
        const int number =
            QByteArrayView(name).sliced(prefix.size()).chopped(4).toByteArray().toInt(&ok);
        if (ok && number >= 0)
            return std::pair(kind.kind, number);
    }
    return std::nullopt;
}

bool isDiagramData(const QByteArray& name)
{
    return name.startsWith("ppt/diagrams/data") && name.endsWith(".xml");
}

constexpr const char* PresentationPart = "ppt/presentation.xml";
constexpr const char* PresentationRelationships = "ppt/_rels/presentation.xml.rels";

// One paragraph's text as its runs give it: a:t inside a:r (a field's a:t is its value, left
// out), a:br as a space, and an equation's m:t inside m:r as the text of a formula. A run set in
// a symbol font (its a:latin), or whose symbols are (its a:sym), reads as the symbols it shows.
class Paragraphs
{
public:
    // Expects the element's parent as well, because the same local name means different things by
    // place. Names are compared without their prefix, so a:r and m:r are both runs here.
    void start(const XmlElement& element, QByteArrayView parent)
    {
        const QByteArrayView name = element.localName();
        if (name == "p") {
            m_open = true;
            m_text.clear();
        } else if (m_open && name == "br") {
            m_text += QLatin1Char(' ');
        } else if (name == "oMath") {
            ++m_mathDepth;
        } else if (name == "r") {
            // Each run starts without a symbol font, so that one run's font does not spill into
            // the next. The run's properties stand before its text, so the font is known by the
            // time text() is called.
            m_font = m_symbolsFont = SymbolFont::None;
        } else if (m_open && parent == "rPr" && (name == "latin" || name == "sym")) {
            const SymbolFont font = symbolFont(element.attribute("typeface").value_or(QString()));
            (name == "latin" ? m_font : m_symbolsFont) = font;
        }
        // Set anew at each start element: a field's text has the field as its parent, not a run,
        // and so stays out.
        m_inText = m_open && name == "t" && parent == "r";
    }
    void text(QByteArrayView raw)
    {
        if (!m_inText)
            return;
        QString text = xmlUnescaped(raw);
        // The run's main font wins; the symbol font is looked at only when the main one is no
        // symbol font.
        if (m_font != SymbolFont::None)
            text = shownInSymbolFont(m_font, text);
        else if (m_symbolsFont != SymbolFont::None)
            text = symbolsShownInSymbolFont(m_symbolsFont, text);
        // Inside an equation "x = 2" adds "x2"; outside, the text is added as it is and folded
        // when the paragraph ends.
        m_text += m_mathDepth > 0 ? formulaText(text) : text;
    }
    // The folded line when a paragraph with text ends.
    std::optional<QString> end(QByteArrayView name)
    {
        m_inText = false;
        // An end may come without its start having been passed in, as diagramLines() skips the
        // starts of points that are not shown. Hence this check on the depth and the next one on
        // m_open.
        if (name == "oMath" && m_mathDepth > 0)
            --m_mathDepth;
        if (name != "p" || !m_open)
            return std::nullopt;
        m_open = false;
        const QString line = foldedLine(m_text);
        // A paragraph of white space only folds to nothing and gives no line.
        return line.isEmpty() ? std::nullopt : std::optional<QString>(line);
    }

private:
    bool m_open = false;
    bool m_inText = false;
    int m_mathDepth = 0;
    SymbolFont m_font = SymbolFont::None;
    SymbolFont m_symbolsFont = SymbolFont::None;
    QString m_text;
};

// The start elements' local names from the root down to the current one.
class OpenElements
{
public:
    // The name is copied, as a view does not own the bytes it points to.
    void push(QByteArrayView name) { m_names.append(name.toByteArray()); }
    void pop()
    {
        if (!m_names.isEmpty())
            m_names.removeLast();
    }
    qsizetype depth() const { return m_names.size(); }
    QByteArrayView top() const { return m_names.isEmpty() ? QByteArrayView() : m_names.last(); }
    QByteArrayView parent() const
    {
        // The current element must be pushed already: it is the last name, and its parent the one
        // before.
        return m_names.size() < 2 ? QByteArrayView() : QByteArrayView(m_names[m_names.size() - 2]);
    }

private:
    QList<QByteArray> m_names;
};

bool isMedia(QByteArrayView name)
{
    return name == "videoFile" || name == "audioFile" || name == "wavAudioFile" ||
           name == "quickTimeFile" || name == "media";
}

// The walk over one slide's shape tree.
class SlideWalk
{
public:
    SlideReceipt receipt;
    // For each diagram, the relationship id of its data and the index in receipt.parts that its
    // lines belong to. The lines are in another part, so receipt() adds them.
    QList<std::pair<QString, qsizetype>> diagrams;

    void start(const XmlElement& element)
    {
        const QByteArrayView name = element.localName();
        // A Fallback repeats, for older readers, what the Choice beside it holds; counting both
        // would double the content. The depth is taken before the push, and a Fallback inside
        // another does not replace it.
        if (m_fallbackDepth < 0 && name == "Fallback")
            m_fallbackDepth = m_open.depth();
        // Pushed inside a Fallback too, or the depth would no longer match when its end comes.
        m_open.push(name);
        if (m_fallbackDepth >= 0)
            return;
        m_paragraphs.start(element, m_open.parent());
        // Only the outermost group becomes a part: shapes and lines of groups inside it are added
        // to that one.
        if (name == "sp" || name == "cxnSp" || name == "pic" || name == "graphicFrame")
            beginShape(name);
        else if (name == "grpSp" && m_groupDepth < 0)
            beginGroup();
        else if (name == "ph" && m_shapeDepth >= 0)
            notePlaceholder(element.attribute("type").value_or(QString()));
        else if (name == "graphicData")
            countGraphic(element.attribute("uri").value_or(QString()));
        else if (name == "relIds" && m_diagramPart >= 0)
            diagrams.append(
                {element.attribute(isRelationshipsNamespace, "dm", "r").value_or(QString()),
                 m_diagramPart});
        else if (m_pictureDepth >= 0 && isMedia(name))
            m_pictureIsMedia = true;
        else if (name == "link" && m_open.parent() == "oleObj")
            ++receipt.linked;
    }

    void text(QByteArrayView raw)
    {
        if (m_fallbackDepth < 0)
            m_paragraphs.text(raw);
    }

    void end(QByteArrayView written)
    {
        const QByteArrayView name = xmlLocalName(written);
        m_open.pop();
        // Taken after the pop, this equals the depth before the element was pushed, which is what
        // the depth fields store. A shape pushed as the fifth open element stores 4, and its end
        // comes back to 4. It is never negative, so a field at -1 matches nothing.
        const qsizetype depth = m_open.depth();
        if (m_fallbackDepth >= 0) {
            if (depth == m_fallbackDepth)
                m_fallbackDepth = -1;
            return;
        }
        // The paragraph reader is told of the end even in a footer placeholder, so that its state
        // stays right; only the line is dropped.
        if (const std::optional<QString> line = m_paragraphs.end(name); line && !m_footer) {
            receipt.lines.append(*line);
            if (m_groupDepth >= 0)
                receipt.parts.last().lines.append(*line);
        }
        // A picture is a shape as well, so both ends fire at the same depth and it adds to both
        // counts. The group is closed last, since a shape's end still adds to the group's part.
        if (depth == m_pictureDepth)
            endPicture();
        if (depth == m_shapeDepth)
            endShape();
        if (depth == m_groupDepth)
            m_groupDepth = -1;
    }

private:
    void beginShape(QByteArrayView name)
    {
        // This also keeps an embedded object's preview picture, which sits inside its frame, from
        // being counted as a picture.
        if (m_shapeDepth >= 0)
            return; // a shape inside a shape (a table's cell, say) is part of it
        m_shapeDepth = m_open.depth() - 1;
        m_footer = false;
        m_mediaPlaceholder = false;
        m_plainShape = name == "sp";
        m_diagramPart = -1;
        if (name == "pic") {
            m_pictureDepth = m_shapeDepth;
            m_pictureIsMedia = false;
        }
    }

    // The date, footer and slide-number placeholders become fields of the master page; an empty
    // media placeholder becomes a media object with nothing to play.
    void notePlaceholder(const QString& type)
    {
        // The placeholder's mark stands before the shape's text, so the flag is set before its
        // first paragraph ends.
        m_footer = type == QLatin1String("dt") || type == QLatin1String("ftr") ||
                   type == QLatin1String("sldNum");
        m_mediaPlaceholder = type == QLatin1String("media");
    }

    void endShape()
    {
        m_shapeDepth = -1;
        m_diagramPart = -1;
        // Such a placeholder counts neither as a shape nor by its text.
        if (m_footer) {
            m_footer = false;
            return;
        }
        // Only for a plain shape: a picture in a media placeholder is already counted when the
        // picture ends.
        if (m_mediaPlaceholder && m_plainShape)
            ++receipt.media;
        m_mediaPlaceholder = false;
        ++receipt.shapes;
        if (m_groupDepth >= 0)
            ++receipt.parts.last().shapes;
    }

    void endPicture()
    {
        m_pictureDepth = -1;
        ++(m_pictureIsMedia ? receipt.media : receipt.pictures);
    }

    void beginGroup()
    {
        m_groupDepth = m_open.depth() - 1;
        receipt.parts.append({SlideReceipt::Part::Kind::Group, 0, {}});
    }

    void countGraphic(const QString& uri)
    {
        // Only the ending is compared, so the namespace in front of it may differ. "/chartex"
        // needs its own test, as it does not end with "/chart".
        if (uri.endsWith(QLatin1String("/table"))) {
            ++receipt.tables;
        } else if (uri.endsWith(QLatin1String("/chart")) ||
                   uri.endsWith(QLatin1String("/chartex"))) {
            ++receipt.charts;
        } else if (uri.endsWith(QLatin1String("/ole"))) {
            ++receipt.objects;
        } else if (uri.endsWith(QLatin1String("/diagram"))) {
            ++receipt.diagrams;
            // A part of its own, or its text part of the group's it sits in.
            if (m_groupDepth < 0)
                receipt.parts.append({SlideReceipt::Part::Kind::SmartArt, 1, {}});
            // Right both ways: inside a group the last part is that group's, as no part is added
            // until it closes; outside, it is the one just added. An index stays valid when the
            // list grows.
            m_diagramPart = receipt.parts.size() - 1;
        }
    }

    OpenElements m_open;
    Paragraphs m_paragraphs;
    qsizetype m_fallbackDepth = -1;
    qsizetype m_shapeDepth = -1;
    qsizetype m_pictureDepth = -1;
    qsizetype m_groupDepth = -1;
    qsizetype m_diagramPart = -1;
    bool m_pictureIsMedia = false;
    bool m_footer = false;
    bool m_mediaPlaceholder = false;
    bool m_plainShape = false;
};

// The text of a SmartArt diagram's data: its nodes' and assistants' paragraphs (connections and
// the layout's own points hold none that is shown).
QStringList diagramLines(const QByteArray& xml, ReadBudget& budget)
{
    QStringList lines;
    OpenElements open;
    Paragraphs paragraphs;
    // Holds from one point to the next, and is false before the first.
    bool shownPoint = false;
    walkXml(xml, budget,
            {[&](const XmlElement& element) {
                 const QByteArrayView name = element.localName();
                 open.push(name);
                 if (name == "pt") {
                     const QString type = element.attribute("type").value_or(QString());
                     // A point without a type is a node, the format's default.
                     shownPoint = type.isEmpty() || type == QLatin1String("node") ||
                                  type == QLatin1String("asst");
                 }
                 // Without a start no paragraph opens, so the text of other points is dropped by
                 // the paragraph reader itself.
                 if (shownPoint)
                     paragraphs.start(element, open.parent());
             },
             [&](QByteArrayView written) {
                 open.pop();
                 if (const std::optional<QString> line = paragraphs.end(xmlLocalName(written));
                     line && shownPoint)
                     lines.append(*line);
             },
             [&](QByteArrayView raw) { paragraphs.text(raw); }});
    return lines;
}

QHash<QString, QString> relationshipTargets(const QString& owner, const QByteArray& xml,
                                            ReadBudget& budget)
{
    QHash<QString, QString> targets;
    forEachStartElement(xml, budget, [&](const XmlElement& element) {
        // An external target names a file or address outside the package, not a part of it.
        if (element.localName() != "Relationship" ||
            element.attribute("TargetMode") == QLatin1String("External"))
            return;
        const QString id = element.attribute("Id").value_or(QString());
        const QString target = targetPart(owner, element.attribute("Target").value_or(QString()));
        // Kept until the receipt is made: charged, key, value and the table's own entry.
        budget.keep(3 * qint64(sizeof(QString)) + 2 * (id.size() + target.size()));
        // An id given twice keeps its last target.
        targets.insert(id, target);
    });
    return targets;
}

} // namespace

bool DeckReceiptReader::wants(const QByteArray& name)
{
    // Must stay in step with the branches of read(): a part let through without a branch is
    // ignored there.
    return name == PresentationPart || name == PresentationRelationships || isSlide(name) ||
           (name.startsWith("ppt/slides/_rels/") && name.endsWith(".rels")) ||
           isDiagramData(name) || masterPlace(name).has_value();
}

void DeckReceiptReader::read(const QByteArray& name, const QByteArray& content, ReadBudget& budget)
{
    const QString part = QString::fromUtf8(name);
    if (name == PresentationPart) {
        // A slide the list names again (only a crafted list does) is counted once.
        QStringList ids;
        // The set finds repeats quickly; the list keeps the order in which the slides are shown.
        QSet<QString> named;
        forEachStartElement(content, budget, [&](const XmlElement& element) {
            if (element.localName() != "sldId")
                return;
            // A slide's entry also has a plain "id" of its own; the one in the relationships
            // namespace leads to the part.
            const QString id =
                element.attribute(isRelationshipsNamespace, "id", "r").value_or(QString());
            if (named.contains(id))
                return;
            // Counted twice because the id is kept twice, in the set and in the list.
            budget.keep(2 * (qint64(sizeof(QString)) + 2 * id.size()));
            named.insert(id);
            ids.append(id);
        });
        // Set even when the list is empty, so a deck without slides gives an empty receipt and not
        // none.
        m_slideIds = ids;
    } else if (name == PresentationRelationships) {
        m_presentationTargets =
            relationshipTargets(QString::fromLatin1(PresentationPart), content, budget);
    } else if (isSlide(name)) {
        SlideWalk walk;
        walkXml(content, budget,
                {[&](const XmlElement& element) { walk.start(element); },
                 [&](QByteArrayView written) { walk.end(written); },
                 [&](QByteArrayView raw) { walk.text(raw); }});
        keepLines(budget, walk.receipt.lines);
        for (const SlideReceipt::Part& group : std::as_const(walk.receipt.parts))
            keepLines(budget, group.lines);
        m_slides.insert(part, {walk.receipt, walk.diagrams});
    } else if (const std::optional<std::pair<int, int>> place = masterPlace(name)) {
        // Only its counts are compared: its lines are not kept.
        SlideWalk walk;
        walkXml(content, budget,
                {[&](const XmlElement& element) { walk.start(element); },
                 [&](QByteArrayView written) { walk.end(written); },
                 [&](QByteArrayView raw) { walk.text(raw); }});
        // Cleared before the result is stored, so a fixed charge for the counts is enough.
        walk.receipt.lines.clear();
        walk.receipt.parts.clear();
        budget.keep(qint64(sizeof(SlideReceipt)));
        m_masters.insert(*place, walk.receipt);
    } else if (isDiagramData(name)) {
        const QStringList lines = diagramLines(content, budget);
        keepLines(budget, lines);
        m_diagramLines.insert(part, lines);
    } else if (name.endsWith(".rels")) {
        // The targets are filed under the slide's own part name, the key receipt() looks them up
        // by.
        const QString owner = relationshipsOwner(part);
        m_slideTargets.insert(owner, relationshipTargets(owner, content, budget));
    }
}

std::optional<ContentReceipt> DeckReceiptReader::receipt(ReadBudget& budget) const
{
    // No presentation part was read, so the slides and their order are unknown.
    if (!m_slideIds)
        return std::nullopt;
    ContentReceipt receipt;
    QSet<QString> counted;
    for (const QString& id : *m_slideIds) {
        // Slides follow the list, not their file names: the first id may lead to "slide7.xml". An
        // unknown id gives an empty name, which finds no slide.
        const QString part = m_presentationTargets.value(id);
        const auto slide = m_slides.constFind(part);
        // A slide the list names and the package lacks is not shown by anyone; two ids of one
        // slide show it once.
        if (slide == m_slides.cend() || counted.contains(part))
            continue;
        counted.insert(part);
        budget.check();
        // A copy, because the diagrams' lines are added to it while the stored slide stays as it
        // was read.
        SlideReceipt shown = slide->receipt;
        const Targets targets = m_slideTargets.value(part);
        // A diagram's data is shown once on a slide, however many of its shapes name it.
        QSet<QString> diagramsShown;
        for (const auto& [relationship, index] : slide->diagrams) {
            const QString data = targets.value(relationship);
            if (diagramsShown.contains(data))
                continue;
            diagramsShown.insert(data);
            const QStringList lines = m_diagramLines.value(data);
            // Charged twice, for the lines go both to the slide and to its part, where
            // receiptLosses() checks whether the diagram or its group is missing as a whole.
            keepLines(budget, lines, 2);
            shown.lines += lines;
            shown.parts[index].lines += lines;
        }
        receipt.slides.append(shown);
    }
    for (auto master = m_masters.cbegin(); master != m_masters.cend(); ++master)
        receipt.masters.append(
            {(master.key().first == 0 ? QStringLiteral("master %1") : QStringLiteral("layout %1"))
                 .arg(master.key().second),
             master.value()});
    return receipt;
}

} // namespace tallowmere
