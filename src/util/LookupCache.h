#pragma once

#include <QHash>
#include <QString>
#include <mutex>

namespace tallowmere {

// Answers that cost to find and do not change while the program runs, kept by their question
// for the life of the program; safe from any thread. The question is asked without the lock
// held, so that one slow question does not hold up the threads asking others: two threads that
// ask the same new question at once may both ask it, and the first answer kept is the one given.
template <class Answer> class LookupCache
{
public:
    template <class Ask> Answer get(const QString& question, Ask ask)
    {
        {
            const std::lock_guard lock(m_guard);
            const auto known = m_answers.constFind(question);
            if (known != m_answers.cend())
                return *known;
        }
        Answer answer = ask();
        const std::lock_guard lock(m_guard);
        const auto known = m_answers.constFind(question);
        if (known != m_answers.cend())
            return *known;
        return *m_answers.insert(question, std::move(answer));
    }

private:
    std::mutex m_guard;
    QHash<QString, Answer> m_answers;
};

} // namespace tallowmere
