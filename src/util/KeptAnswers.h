#pragma once

#include <QHash>
#include <QString>
#include <mutex>

namespace tallowmere {

// Answers that cost to find and do not change while the program runs, kept by their question
// for the life of the program; safe from any thread (a question is asked once).
template <class Answer> class KeptAnswers
{
public:
    template <class Ask> Answer get(const QString& question, Ask ask)
    {
        const std::lock_guard lock(m_guard);
        const auto known = m_answers.constFind(question);
        if (known != m_answers.cend())
            return *known;
        return *m_answers.insert(question, ask());
    }

private:
    std::mutex m_guard;
    QHash<QString, Answer> m_answers;
};

} // namespace tallowmere
