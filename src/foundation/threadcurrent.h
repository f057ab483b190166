#pragma once

// The one object of a kind that the code running on this thread is to use,
// set for a stretch by a Scope and put back as it was after it. For what
// deep readers need but their callers should not hand down every call.
template<typename T>
class ThreadCurrent
{
public:
    static T *get() { return s_current; }

    class Scope
    {
    public:
        explicit Scope(T *current) : m_previous(s_current) { s_current = current; }
        ~Scope() { s_current = m_previous; }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        T *m_previous;
    };

private:
    static inline thread_local T *s_current = nullptr;
};
