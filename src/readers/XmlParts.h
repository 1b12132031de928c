#pragma once

#include "ReadBudget.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace tallowmere {

// One start element of an XML part, as the walk below stands on it. Names are taken as written,
// prefix and all (elements are told apart by their local names); an attribute of a namespace is
// found by the namespace its prefix is declared for, whatever the prefix, and by its format's
// usual prefix where that is not declared (a part whose prefixes are not declared is read all
// the same).
class XmlElement
{
public:
    QByteArrayView name() const { return m_name; }
    // The name without its prefix ("latin" for "a:latin").
    QByteArrayView localName() const;
    // The attribute's value with its entities undone; nothing when the element has none such.
    std::optional<QString> attribute(QByteArrayView name) const;
    // The value of the attribute of that local name in a namespace the test takes ("id" in the
    // relationships' namespace, written r:id or rel:id as the part declares).
    std::optional<QString> attribute(bool (*isNamespace)(QByteArrayView name),
                                     QByteArrayView localName, QByteArrayView usualPrefix) const;
    // The same, as written (a view into the walked XML).
    std::optional<QByteArrayView> writtenAttribute(bool (*isNamespace)(QByteArrayView name),
                                                   QByteArrayView localName,
                                                   QByteArrayView usualPrefix) const;
    // The attribute's value as written, a view into the walked XML (so that its place there is
    // known); nothing when the element has none such.
    std::optional<QByteArrayView> writtenAttribute(QByteArrayView name) const;
    // The text right after the start tag, up to the next tag, entities undone (the value of a
    // simple element such as <meta:user-defined>).
    QString text() const;
    // Written as <name/>: no end tag follows.
    bool isEmptyElement() const { return m_empty; }

private:
    friend class XmlWalk;
    struct Attribute
    {
        QByteArrayView name;
        QByteArrayView value;
    };
    // A prefix declared for a namespace, by an element this deep.
    struct Declaration
    {
        QByteArrayView prefix;
        QByteArrayView namespaceName;
        int depth = 0;
    };
    const std::vector<Declaration>* m_declared = nullptr; // those in scope, the walk's
    QByteArrayView m_name;
    std::vector<Attribute> m_attributes;
    QByteArrayView m_following;
    bool m_empty = false;
};

// What a full walk hands on: every start tag, every end (an empty element's right after its
// start) and the character data between tags as written (entities not undone; a CDATA
// section's content is character data too). A handler left empty is not called.
struct XmlEvents
{
    std::function<void(const XmlElement& element)> start;
    std::function<void(QByteArrayView name)> end;
    std::function<void(QByteArrayView text)> text;
};

// Walks an XML part (a slide, a relationship list, a result's content or meta) once, from start
// to end, in time linear in its length, handing every start element to the visit: comments,
// processing instructions, declarations, CDATA and end tags are passed over. Malformed XML ends
// the walk where it breaks. Looks at the budget's stop and clock as it goes. This is the one
// reader of XML in the program: it reads only what the looks need, at the speed of a byte search
// (a general XML reader took longer than all the other looks together).
void forEachStartElement(const QByteArray& xml, ReadBudget& budget,
                         const std::function<void(const XmlElement& element)>& visit);

// The same walk, handing on ends and character data too (for readers that need to know what
// lies inside what).
void walkXml(const QByteArray& xml, ReadBudget& budget, const XmlEvents& events);

// A name without its prefix ("latin" for "a:latin"), as the walk's ends give names as written.
QByteArrayView xmlLocalName(QByteArrayView name);

// The namespace of Office Open XML's relationships (r:id, r:embed and the like), as transitional
// packages name it; strict ones name it otherwise.
inline constexpr QByteArrayView RelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
bool isRelationshipsNamespace(QByteArrayView name);
// XLink's, which OpenDocument's links are written in (xlink:href).
bool isXlinkNamespace(QByteArrayView name);

// Text of an XML document with its entities undone (the five named ones and character
// references; anything else is left as written).
QString xmlUnescaped(QByteArrayView text);

} // namespace tallowmere
