#include "PowerPointRecords.h"

#include "FileBytes.h"

namespace tallowmere {

namespace {

constexpr quint16 VbaInfoAtom = 0x0400;
constexpr quint16 ExternalObjectAtom = 0x0FC3;
constexpr quint16 FontEntityAtom = 0x0FB7;
constexpr quint16 SoundDataAtom = 0x07E7;
constexpr qint64 RecordHeaderSize = 8;
constexpr int DeepestContainer = 32;
constexpr int CheckEvery = 4096;

class RecordWalk
{
public:
    RecordWalk(const QByteArray& stream, ReadBudget& budget) : m_stream(stream), m_budget(budget) {}

    void walk(qint64 from, qint64 to, int depth)
    {
        qint64 at = from;
        while (at + RecordHeaderSize <= to) {
            if (++m_records % CheckEvery == 0)
                m_budget.check();
            const bool container = (word(m_stream, at) & 0xF) == 0xF;
            const quint16 type = word(m_stream, at + 2);
            const qint64 length = longWord(m_stream, at + 4);
            const qint64 body = at + RecordHeaderSize;
            if (length > to - body)
                return;
            if (container && depth < DeepestContainer)
                walk(body, body + length, depth + 1);
            else
                atom(type, body, length);
            at = body + length;
        }
    }

    DocumentRecords found;

private:
    void atom(quint16 type, qint64 body, qint64 length)
    {
        if (type == VbaInfoAtom && length >= 12) {
            found.macros = found.macros || longWord(m_stream, body + 4) == 1;
        } else if (type == SoundDataAtom) {
            found.sounds = true;
        } else if (type == FontEntityAtom && length >= 64) {
            // The face's name: up to 32 UTF-16 characters, ended by a zero when shorter.
            QString name;
            for (qint64 i = 0; i < 32; ++i) {
                const quint16 unit = word(m_stream, body + 2 * i);
                if (unit == 0)
                    break;
                name.append(QChar(unit));
            }
            found.fonts.add(name);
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
};

} // namespace

void FontFamilies::add(const QString& family)
{
    const QString name = family.trimmed();
    if (name.isEmpty() || m_seen.contains(name.toCaseFolded()))
        return;
    m_seen.insert(name.toCaseFolded());
    m_names.append(name);
}

DocumentRecords walkDocumentRecords(const QByteArray& stream, ReadBudget& budget)
{
    RecordWalk walk(stream, budget);
    walk.walk(0, stream.size(), 0);
    return walk.found;
}

} // namespace tallowmere
