// The one XML reader of the program, on what real parts and crafted ones hold.
#include "XmlParts.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace tallowmere;

namespace {

// Each start element as "name[attribute=value]" (the attribute asked for, when it has it).
QStringList walked(const QByteArray& xml, QByteArrayView attribute)
{
    QStringList seen;
    // A new budget for each walk, so that what one case reads does not count towards the next.
    ReadBudget budget;
    forEachStartElement(xml, budget, [&](const XmlElement& element) {
        QString one = QString::fromUtf8(element.name());
        // An element without the attribute is still listed, by its bare name, so the list shows
        // each element the walk reached and not just those that matched.
        if (const std::optional<QString> value = element.attribute(attribute))
            one += QLatin1Char('[') + QString::fromUtf8(attribute) + QLatin1Char('=') + *value +
                   QLatin1Char(']');
        seen.append(one);
    });
    return seen;
}

} // namespace

// The callback has already run for the elements ahead of a broken place, so those stay listed: in
// the malformed case a is kept, the unquoted value of b stops the walk, and the well-formed c
// behind it is not reached.
TEST(XmlParts, StartElementsAndTheirAttributesWhateverSurroundsThem)
{
    struct Case
    {
        const char* name;
        QByteArray xml;
        QStringList expected;
    };
    const QList<Case> cases = {
        {"declaration, prefixes, an empty element",
         "<?xml version=\"1.0\"?><p:sld xmlns:p=\"p\"><a:latin typeface=\"Arial\"/></p:sld>",
         {QStringLiteral("p:sld"), QStringLiteral("a:latin[typeface=Arial]")}},
        {"entities, single quotes, white space and '>' inside a value",
         "<a:latin  typeface = 'A &amp; B &#x3C;&#62;' x=\"1>2\"\n/>",
         {QStringLiteral("a:latin[typeface=A & B <>]")}},
        {"comments, CDATA, declarations and end tags hide nothing and show nothing",
         "<!DOCTYPE x><r><!-- 1 > 0 <a:latin typeface=\"No\"/> --><![CDATA[ 1 > 0 <a:latin "
         "typeface=\"No\"/>]]>"
         "</r><a:latin typeface=\"Yes\"/>",
         {QStringLiteral("r"), QStringLiteral("a:latin[typeface=Yes]")}},
        {"a document type's internal subset hides its declarations, whatever they quote",
         "<!DOCTYPE p:sld [ <!ENTITY x \"1 > 0 <a:latin typeface='No'/> ]>\"> <!-- ]> <b/> -->"
         "<!ELEMENT c ANY> ]><p:sld><a:latin typeface=\"Yes\"/></p:sld>",
         {QStringLiteral("p:sld"), QStringLiteral("a:latin[typeface=Yes]")}},
        {"an unended internal subset", "<!DOCTYPE x [ <a/>", {}},
        {"unknown and broken references stay as written",
         "<a typeface=\"&nbsp; &#0; &#xD800; &#99999999; & ;\"/>",
         {QStringLiteral("a[typeface=&nbsp; &#0; &#xD800; &#99999999; & ;]")}},
        {"a malformed tag ends the walk there",
         "<a typeface=\"1\"/><b typeface=2/><c/>",
         {QStringLiteral("a[typeface=1]")}},
        {"a tag cut at the end", "<a/><b typeface=\"unended", {QStringLiteral("a")}},
        {"an unended comment", "<a/><!-- <b/>", {QStringLiteral("a")}},
    };
    // The whole list is compared, so an element shown from inside a comment fails a case as surely
    // as a missing one.
    for (const Case& c : cases)
        EXPECT_EQ(walked(c.xml, "typeface"), c.expected) << c.name;
}

// The text ends at the first child element: the third v holds z, then w, then q, and gives z
// alone. An empty element gives an empty string, not a missing entry.
TEST(XmlParts, TheTextOfASimpleElement)
{
    QStringList texts;
    ReadBudget budget;
    forEachStartElement("<m><v n=\"a\">x &lt; y</v><v n=\"b\"/><v n=\"c\">z<w/>q</v></m>", budget,
                        [&](const XmlElement& element) {
                            // The local name leaves out a prefix, unlike name(). The callback runs
                            // for m and w too, which are passed over here.
                            if (element.localName() == "v")
                                texts.append(element.text());
                        });
    EXPECT_EQ(texts, QStringList({QStringLiteral("x < y"), QString(), QStringLiteral("z")}));
}

TEST(XmlParts, AnAttributeIsFoundByTheNamespaceItsPrefixIsDeclaredFor)
{
    // Swaps the usual roles: rel stands for the relationships' namespace and r for another, so a
    // lookup by the letter r alone would return rId4 and miss rId3.
    const QByteArray declared =
        "xmlns:rel=\"" + RelationshipsNamespace.toByteArray() + "\" xmlns:r=\"urn:other\"";
    const struct
    {
        const char* what;
        QByteArray xml;
        QStringList ids; // each sldId's id in the relationships' namespace, "-" for none
    } cases[] = {
        {"the usual prefix, declared",
         "<p:sldIdLst xmlns:r=\"" + RelationshipsNamespace.toByteArray() +
             "\"><p:sldId r:id=\"rId2\"/></p:sldIdLst>",
         {QStringLiteral("rId2")}},
        {"the usual prefix, undeclared",
         "<sldIdLst><sldId r:id=\"rId2\"/></sldIdLst>",
         {QStringLiteral("rId2")}},
        {"another prefix, and the usual one for another namespace",
         "<sldIdLst " + declared + "><sldId rel:id=\"rId3\"/><sldId r:id=\"rId4\"/></sldIdLst>",
         {QStringLiteral("rId3"), QStringLiteral("-")}},
        {"the strict format's namespace",
         "<sldIdLst xmlns:r=\"http://purl.oclc.org/ooxml/officeDocument/relationships\">"
         "<sldId r:id=\"rId5\"/></sldIdLst>",
         {QStringLiteral("rId5")}},
        {"the strict format's namespace",
         "<sldIdLst xmlns:r=\"http://purl.oclc.org/ooxml/officeDocument/relationships\">"
         "<sldId r:id=\"rId5\"/></sldIdLst>",
         {QStringLiteral("rId5")}},
        {"a declaration in scope only inside its element",
         "<list><a xmlns:q=\"" + RelationshipsNamespace.toByteArray() +
             "\"><sldId q:id=\"in\"/></a><sldId q:id=\"out\"/><b xmlns:q=\"urn:x\"/>"
             "<sldId q:id=\"after\"/></list>",
         {QStringLiteral("in"), QStringLiteral("-"), QStringLiteral("-")}},
    };
    for (const auto& c : cases) {
        QStringList ids;
        ReadBudget budget;
        // The lookup takes a test for the namespace, the local name and a fallback prefix. The
        // fallback counts only where that prefix is undeclared: the second case finds r:id with no
        // declaration, the third refuses it because r is declared for urn:other.
        forEachStartElement(c.xml, budget, [&](const XmlElement& element) {
            // A sldId without such an id adds "-" instead of nothing, so the ids keep their
            // places: in the last case only the first of three lies inside the element that
            // declares q for this namespace.
            if (element.localName() == "sldId")
                ids.append(element.attribute(isRelationshipsNamespace, "id", "r")
                               .value_or(QStringLiteral("-")));
        });
        EXPECT_EQ(ids, c.ids) << c.what;
    }
}
