/*
 * Walks an XML part once by byte search and hands tags and character data to callbacks as views
 * into the caller's buffer. XmlWalk::run jumps from one '<' to the next and picks a branch for
 * what follows; each branch returns the place to go on from, or -1 to end the walk. One XmlElement
 * is refilled at each start tag, so it describes that tag only while the callback runs. The walk's
 * stack of declared prefixes is shared with the element, which resolves namespaced attributes
 * through it. Entities are undone only when a value is asked for through attribute() or text().
 */
#include "XmlParts.h"

#include <algorithm>
#include <cstring>

namespace tallowmere {

namespace {

// Counted in steps of the walk, where a step is one tag or section with the text before it, not in
// bytes.
constexpr int CheckEvery = 4096;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Where the text ends (its position), from "from" on; -1 when it does not.
qsizetype find(QByteArrayView xml, qsizetype from, QByteArrayView text)
{
    return xml.indexOf(text, from);
}

// The character a reference names ("#65", "#x41", "amp"), or nothing.
std::optional<char32_t> referenced(QByteArrayView name)
{
    if (name == "lt")
        return U'<';
    if (name == "gt")
        return U'>';
    if (name == "amp")
        return U'&';
    if (name == "quot")
        return U'"';
    if (name == "apos")
        return U'\'';
    // The size test comes first so that name[0] and name[1] can be read; the upper bound still
    // admits "#x10FFFF".
    if (name.size() < 2 || name.size() > 10 || name[0] != '#')
        return std::nullopt;
    bool read = false;
    // "#x41" drops two characters and reads "41" in base 16, "#65" drops one and reads base 10:
    // both give 65. Bare "#x" leaves nothing to read, so read stays false.
    const uint code =
        name[1] == 'x' ? name.sliced(2).toUInt(&read, 16) : name.sliced(1).toUInt(&read, 10);
    // Zero, surrogate halves and values above Unicode's last code point are not characters;
    // xmlUnescaped then leaves the reference as written.
    if (!read || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    return char32_t(code);
}

} // namespace

QString xmlUnescaped(QByteArrayView text)
{
    if (!text.contains('&'))
        return QString::fromUtf8(text);
    // For "a&amp;b", '&' is at 1 and ';' at 5: "a" and "&" are appended, done becomes 6, and the
    // last line adds "b". Cutting at '&' never splits a character, since no byte of a multi-byte
    // UTF-8 sequence is ASCII.
    QString out;
    out.reserve(text.size());
    qsizetype done = 0;
    // A reference is short ("&#x10FFFF;" at most): its end is looked for only that far, so that
    // a text of '&' without ';' is undone in one pass, not scanned to its end from every '&'.
    constexpr qsizetype LongestReference = 12;
    for (qsizetype at = text.indexOf('&'); at >= 0; at = text.indexOf('&', at + 1)) {
        const qsizetype length =
            text.sliced(at, std::min(LongestReference + 1, text.size() - at)).indexOf(';');
        // Passing on without moving done keeps this '&' in the pending stretch, which is later
        // copied unchanged.
        if (length < 0)
            continue;
        const qsizetype end = at + length;
        const std::optional<char32_t> character = referenced(text.sliced(at + 1, end - at - 1));
        if (!character)
            continue;
        out += QString::fromUtf8(text.sliced(done, at - done));
        out += QString::fromUcs4(&*character, 1);
        done = end + 1;
        // The search resumes after the ';' and never looks at the output, so "&amp;lt;" becomes
        // "&lt;" and not "<".
        at = end;
    }
    return out + QString::fromUtf8(text.sliced(done));
}

QByteArrayView xmlLocalName(QByteArrayView name)
{
    // Without a colon indexOf gives -1, so the slice starts at 0 and the whole name is returned.
    return name.sliced(name.indexOf(':') + 1);
}

QByteArrayView XmlElement::localName() const
{
    return xmlLocalName(m_name);
}

std::optional<QString> XmlElement::attribute(QByteArrayView name) const
{
    // An attribute that is present but empty gives an empty string, which callers can tell from
    // nothing.
    const std::optional<QByteArrayView> written = writtenAttribute(name);
    return written ? std::optional<QString>(xmlUnescaped(*written)) : std::nullopt;
}

std::optional<QByteArrayView> XmlElement::writtenAttribute(QByteArrayView name) const
{
    for (const Attribute& attribute : m_attributes)
        if (attribute.name == name)
            return attribute.value;
    return std::nullopt;
}

bool isRelationshipsNamespace(QByteArrayView name)
{
    return name == RelationshipsNamespace ||
           name == "http://purl.oclc.org/ooxml/officeDocument/relationships";
}

std::optional<QString> XmlElement::attribute(bool (*isNamespace)(QByteArrayView name),
                                             QByteArrayView localName,
                                             QByteArrayView usualPrefix) const
{
    const std::optional<QByteArrayView> written =
        writtenAttribute(isNamespace, localName, usualPrefix);
    return written ? std::optional<QString>(xmlUnescaped(*written)) : std::nullopt;
}

std::optional<QByteArrayView> XmlElement::writtenAttribute(bool (*isNamespace)(QByteArrayView name),
                                                           QByteArrayView localName,
                                                           QByteArrayView usualPrefix) const
{
    for (const Attribute& attribute : m_attributes) {
        const qsizetype colon = attribute.name.indexOf(':');
        // A name without a colon is passed over: an unprefixed attribute belongs to no namespace,
        // not even the default one.
        if (colon < 0 || attribute.name.sliced(colon + 1) != localName)
            continue;
        const QByteArrayView prefix = attribute.name.first(colon);
        // xmlns:id="..." declares a prefix; without this test it could be taken for an attribute
        // whose local name is "id".
        if (prefix == "xmlns")
            continue;
        // The nearest declaration of the prefix says its namespace.
        std::optional<QByteArrayView> declared;
        // Inner declarations are pushed last, so searching from the back lets one override an
        // outer declaration of the same prefix.
        if (m_declared != nullptr)
            for (auto d = m_declared->crbegin(); d != m_declared->crend() && !declared; ++d)
                if (d->prefix == prefix)
                    declared = d->namespaceName;
        // The usual prefix counts only when undeclared. If r is declared for some other namespace,
        // r:id is not a match.
        if (declared ? isNamespace(*declared) : prefix == usualPrefix)
            return attribute.value;
    }
    return std::nullopt;
}

bool isXlinkNamespace(QByteArrayView name)
{
    return name == "http://www.w3.org/1999/xlink";
}

QString XmlElement::text() const
{
    // A comment or CDATA section also starts with '<' and ends the text here; with no '<' left,
    // the text runs to the end of the part.
    const qsizetype end = m_following.indexOf('<');
    return xmlUnescaped(end < 0 ? m_following : m_following.first(end));
}

// The walk over one part; each step moves on, so no byte is looked at more than a few times.
class XmlWalk
{
public:
    XmlWalk(QByteArrayView xml, ReadBudget& budget) : m_xml(xml), m_budget(budget)
    {
        // The element keeps the address of this walk's own stack, so it must not be used after the
        // walk is gone, and a copied walk would still point at the first one's stack.
        m_element.m_declared = &m_declared;
    }

    void run(const XmlEvents& events)
    {
        qsizetype at = 0;
        for (int steps = 1; at >= 0 && at < m_xml.size(); ++steps) {
            if (steps % CheckEvery == 0)
                m_budget.check();
            // Text before the tag is handed on first, which keeps events in document order; with
            // no tag left, the remainder is handed on and the walk ends.
            const qsizetype tag = m_xml.indexOf('<', at);
            if (events.text && tag != at)
                events.text(m_xml.sliced(at, (tag < 0 ? m_xml.size() : tag) - at));
            at = tag;
            if (at < 0 || at + 1 >= m_xml.size())
                return;
            const char next = m_xml[at + 1];
            // Comments, CDATA and DOCTYPE are tested before the plain '!' case because they may
            // hold '>' before their real end.
            if (m_xml.sliced(at).startsWith("<!--")) {
                at = past(at + 4, "-->");
            } else if (m_xml.sliced(at).startsWith("<![CDATA[")) {
                const qsizetype end = find(m_xml, at + 9, "]]>");
                // An unfinished section hands on nothing, and the walk stops.
                if (events.text && end >= 0)
                    events.text(m_xml.sliced(at + 9, end - at - 9));
                at = end < 0 ? -1 : end + 3;
            } else if (next == '/') {
                const qsizetype close = m_xml.indexOf('>', at + 2);
                if (events.end && close >= 0) {
                    QByteArrayView name = m_xml.sliced(at + 2, close - at - 2);
                    // An end tag may have space before '>': "</a:p >" is handed on as "a:p".
                    while (!name.isEmpty() && isSpace(name.back()))
                        name.chop(1);
                    events.end(name);
                }
                // Scope closes after the end handler has run. End names are not matched against
                // start names; only the depth is counted.
                endScope();
                at = close < 0 ? -1 : close + 1;
            } else if (next == '?') {
                at = past(at + 2, "?>");
            } else if (m_xml.sliced(at).startsWith("<!DOCTYPE")) {
                at = pastDocumentType(at + 9);
            } else if (next == '!') {
                at = past(at + 2, ">");
            } else {
                at = startTag(at + 1, events);
            }
        }
    }

private:
    // Just past the end text, or -1 when it never comes.
    qsizetype past(qsizetype from, QByteArrayView end) const
    {
        const qsizetype found = find(m_xml, from, end);
        return found < 0 ? -1 : found + end.size();
    }

    // Just past a document type declaration, whose internal subset (in brackets) declares
    // entities and elements whose quoted texts and comments may hold '>' and ']'; -1 when it
    // never ends. Each byte is passed once.
    qsizetype pastDocumentType(qsizetype at) const
    {
        char quote = 0;
        bool inSubset = false;
        for (; at >= 0 && at < m_xml.size(); ++at) {
            const char character = m_xml[at];
            if (quote != 0) {
                if (character == quote)
                    quote = 0;
            } else if (character == '"' || character == '\'') {
                // Until the same quote comes again nothing else counts, so the ']' and '>' in
                // <!ENTITY a "]>"> do not end the declaration.
                quote = character;
            } else if (inSubset && m_xml.sliced(at).startsWith("<!--")) {
                // Comments are jumped whole because an apostrophe in one would otherwise open a
                // quote. The 1 taken off is given back by the loop's ++at; a comment without end
                // gives -2, then -1, which ends the loop.
                at = past(at + 4, "-->") - 1;
            } else if (character == '[') {
                inSubset = true;
            } else if (character == ']') {
                inSubset = false;
            } else if (character == '>' && !inSubset) {
                return at + 1;
            }
        }
        return -1;
    }

    qsizetype nameEnd(qsizetype from) const
    {
        qsizetype at = from;
        while (at < m_xml.size() && !isSpace(m_xml[at]) && m_xml[at] != '>' && m_xml[at] != '/' &&
               m_xml[at] != '=')
            ++at;
        return at;
    }

    qsizetype skipSpace(qsizetype at) const
    {
        while (at < m_xml.size() && isSpace(m_xml[at]))
            ++at;
        return at;
    }

    // Reads the tag whose name starts here and hands it on; where the walk goes on, or -1 when
    // the tag is malformed.
    qsizetype startTag(qsizetype from, const XmlEvents& events)
    {
        const qsizetype end = nameEnd(from);
        // An empty name, as in "< a", is malformed.
        if (end == from)
            return -1;
        m_element.m_name = m_xml.sliced(from, end - from);
        m_element.m_attributes.clear();
        qsizetype at = skipSpace(end);
        while (at < m_xml.size() && m_xml[at] != '>' && m_xml[at] != '/') {
            const qsizetype nameStop = nameEnd(at);
            const qsizetype equals = skipSpace(nameStop);
            if (nameStop == at || equals >= m_xml.size() || m_xml[equals] != '=')
                return -1;
            const qsizetype quote = skipSpace(equals + 1);
            if (quote >= m_xml.size() || (m_xml[quote] != '"' && m_xml[quote] != '\''))
                return -1;
            // The value ends only at the quote that opened it, so it may hold '>', '/' or the
            // other kind of quote.
            const qsizetype close = m_xml.indexOf(m_xml[quote], quote + 1);
            if (close < 0)
                return -1;
            m_element.m_attributes.push_back(
                {m_xml.sliced(at, nameStop - at), m_xml.sliced(quote + 1, close - quote - 1)});
            at = skipSpace(close + 1);
        }
        m_element.m_empty = at < m_xml.size() && m_xml[at] == '/';
        if (m_element.m_empty)
            ++at;
        // Failing here, before the start handler, means a broken tag is never handed on, though
        // events before it already were.
        if (at >= m_xml.size() || m_xml[at] != '>')
            return -1;
        m_element.m_following = m_xml.sliced(at + 1);
        // The prefixes it declares are in scope from here to its end.
        ++m_depth;
        // Pushed before the start handler runs, so that an element's own attributes can use the
        // prefixes it declares. A default xmlns= is not kept, as lookups concern prefixed
        // attributes only.
        for (const XmlElement::Attribute& attribute : m_element.m_attributes)
            if (attribute.name.startsWith("xmlns:"))
                m_declared.push_back({attribute.name.sliced(6), attribute.value, m_depth});
        if (events.start)
            events.start(m_element);
        if (m_element.m_empty) {
            if (events.end)
                events.end(m_element.m_name);
            endScope();
        }
        return at + 1;
    }

    // An element ends: what it declared goes out of scope.
    void endScope()
    {
        // In <a xmlns:x="..."><b/></a>, x is stored at depth 1; b ends at depth 2 and leaves it,
        // and </a> ends at depth 1 and drops it.
        while (!m_declared.empty() && m_declared.back().depth >= m_depth)
            m_declared.pop_back();
        // Stops at zero so that a stray end tag cannot make the depth negative.
        m_depth = std::max(0, m_depth - 1);
    }

    QByteArrayView m_xml;
    ReadBudget& m_budget;
    XmlElement m_element;
    std::vector<XmlElement::Declaration> m_declared;
    int m_depth = 0;
};

void forEachStartElement(const QByteArray& xml, ReadBudget& budget,
                         const std::function<void(const XmlElement& element)>& visit)
{
    // With no end or text handler those events are skipped, but scopes are still opened and
    // closed, so prefixes resolve as in a full walk.
    XmlWalk(xml, budget).run({visit, {}, {}});
}

void walkXml(const QByteArray& xml, ReadBudget& budget, const XmlEvents& events)
{
    XmlWalk(xml, budget).run(events);
}

} // namespace tallowmere
