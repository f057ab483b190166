#pragma once

#include <QIODevice>

#include <algorithm>
#include <cerrno>

// Takes `room` bytes, then fails every write with `code` the way a file on
// a full disk does: first a cut-off write, then -1 with errno set.
class FullDevice : public QIODevice
{
public:
    FullDevice(qint64 room, int code) : m_room(room), m_code(code) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 length) override
    {
        if (m_room == 0) {
            errno = m_code;
            return -1;
        }
        const qint64 taken = std::min(length, m_room);
        m_room -= taken;
        return taken;
    }

private:
    qint64 m_room;
    int m_code;
};
