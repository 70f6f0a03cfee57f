#pragma once

#include <functional>
#include <utility>

// Set while one of the phone window's message boxes or its about box is open; operations that would
// open another box do nothing meanwhile. One object for the whole process, handed to every window
// that shows such boxes.
class ModalGuard
{
public:
    bool isSet() const { return m_set; }

    // Called each time the last open box has closed.
    void setReleased(std::function<void()> released) { m_released = std::move(released); }

    // Sets the guard for its lifetime and puts back what was there before.
    class Hold
    {
    public:
        explicit Hold(ModalGuard& guard) : m_guard(guard), m_previous(guard.m_set) { m_guard.m_set = true; }
        ~Hold()
        {
            m_guard.m_set = m_previous;
            if (!m_previous && m_guard.m_released)
                m_guard.m_released();
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        ModalGuard& m_guard;
        bool m_previous;
    };

private:
    bool m_set = false;
    std::function<void()> m_released;
};
