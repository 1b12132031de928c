/*
 * Gathers in one pass what a PowerPoint 97 document stream says about macros, sounds, fonts,
 * linked objects, controls and hyperlinks. The whole stream is treated as the body of a made-up
 * container, and recordAt cuts each record out of its parent's range, so no child reaches past its
 * parent. Ordinary containers are descended into, hyperlink containers are read for their targets,
 * and other records are sorted by type. The findings gather in one DocumentRecords, handed back
 * when the walk ends.
 */
#include "PowerPointRecords.h"

#include "FileBytes.h"

namespace tallowmere {

namespace {

constexpr quint16 VbaInfoAtom = 0x0400;
constexpr quint16 ExternalObjectAtom = 0x0FC3;
constexpr quint16 FontEntityAtom = 0x0FB7;
constexpr quint16 SoundDataAtom = 0x07E7;
constexpr quint16 HyperlinkContainer = 0x0FD7;
constexpr quint16 StringAtom = 0x0FBA;
constexpr quint16 HyperlinkTargetInstance = 1;
constexpr int DeepestContainer = 32;
constexpr int CheckEvery = 4096;

class RecordWalk
{
public:
    RecordWalk(const QByteArray& stream, ReadBudget& budget) : m_stream(stream), m_budget(budget) {}

    void walk(const Record& container, int depth)
    {
        forEachChild(m_stream, container, [&](const Record& record) {
            // The count runs across all levels of nesting; the walk charges no bytes, so this is
            // where it notices a stop or a passed deadline.
            if (++m_records % CheckEvery == 0)
                m_budget.check();
            if (record.container && record.type == HyperlinkContainer)
                hyperlink(record);
            else if (record.container && depth < DeepestContainer)
                walk(record, depth + 1);
            else
                atom(record.type, record.body, record.length);
        });
    }

    DocumentRecords found;

private:
    void hyperlink(const Record& container)
    {
        forEachChild(m_stream, container, [&](const Record& record) {
            if (record.type != StringAtom || record.instance != HyperlinkTargetInstance)
                return;
            const QString target = recordText(m_stream, record);
            // The set only tells whether a target was seen; the list keeps the order of first
            // appearance.
            if (!target.isEmpty() && !m_targets.contains(target)) {
                m_targets.insert(target);
                found.hyperlinkTargets.append(target);
            }
        });
    }

    void atom(quint16 type, qint64 body, qint64 length)
    {
        // The length test keeps the word at body + 4 inside the atom. Once true, the flag is not
        // cleared by later atoms.
        if (type == VbaInfoAtom && length >= 12) {
            found.macros = found.macros || longWord(m_stream, body + 4) == 1;
        } else if (type == SoundDataAtom) {
            found.sounds = true;
        } else if (type == FontEntityAtom && length >= FontEntityNameSize) {
            found.fonts.add(fontEntityName(m_stream, body));
        } else if (type == ExternalObjectAtom && length >= 16) {
            const quint32 kind = longWord(m_stream, body + 4);
            const quint32 id = longWord(m_stream, body + 8);
            if (kind == 1)
                found.linked.insert(id);
            else if (kind == 2)
                found.controls.insert(id);
        }
    }

    const QByteArray& m_stream;
    ReadBudget& m_budget;
    qint64 m_records = 0;
    QSet<QString> m_targets;
};

} // namespace

QString fontEntityName(const QByteArray& stream, qint64 body)
{
    // Up to 32 UTF-16 characters, ended by a zero when shorter.
    QString name;
    for (qint64 i = 0; i < FontEntityNameSize / 2; ++i) {
        const quint16 unit = word(stream, body + 2 * i);
        if (unit == 0)
            break;
        name.append(QChar(unit));
    }
    return name;
}

std::optional<Record> recordAt(const QByteArray& stream, qint64 at, qint64 limit)
{
    // With a limit of 100, a header can start at 92 at the latest, and its body must then be
    // empty.
    if (at < 0 || at > limit - Record::HeaderSize || limit > stream.size())
        return std::nullopt;
    Record record;
    const quint16 versionAndInstance = word(stream, at);
    // The low 4 bits, all set, mark a container and the upper 12 are the instance: 0x001F is a
    // container of instance 1.
    record.container = (versionAndInstance & 0xF) == 0xF;
    record.instance = versionAndInstance >> 4;
    record.type = word(stream, at + 2);
    record.body = at + Record::HeaderSize;
    record.length = longWord(stream, at + 4);
    if (record.length > limit - record.body)
        return std::nullopt;
    return record;
}

QString recordText(const QByteArray& stream, const Record& record)
{
    QString text;
    text.reserve(record.length / 2);
    // An odd last byte is dropped: a body of 5 bytes gives 2 characters.
    for (qint64 at = record.body; at + 2 <= record.end(); at += 2)
        text.append(QChar(word(stream, at)));
    return text;
}

void FontFamilies::add(const QString& family)
{
    const QString name = family.trimmed();
    if (name.isEmpty() || m_seen.contains(name.toCaseFolded()))
        return;
    // The folded form is only the key, so the first spelling is the one kept.
    m_seen.insert(name.toCaseFolded());
    m_names.append(name);
}

DocumentRecords walkDocumentRecords(const QByteArray& stream, ReadBudget& budget)
{
    RecordWalk walk(stream, budget);
    walk.walk({.body = 0, .length = stream.size()}, 0);
    return walk.found;
}

} // namespace tallowmere
