#pragma once

#include <QString>

#include <memory>

class QLockFile;

// The claim of one program on one data file: a lock file beside it
// ("<file>.lock") and, beside that, the name of the system user who holds
// it ("<file>.lock.user"), so a second program can say who and where. A
// lock left by a program that died on this machine is taken over.
class DataFileLock
{
public:
    struct Holder {
        QString user; // empty when the holder left no name
        QString host;
        qint64 pid = 0;
    };

    DataFileLock();
    // Releases what it holds.
    ~DataFileLock();
    DataFileLock(const DataFileLock &) = delete;
    DataFileLock &operator=(const DataFileLock &) = delete;
    DataFileLock(DataFileLock &&other) noexcept;
    // Releases what this one held first.
    DataFileLock &operator=(DataFileLock &&other) noexcept;

    // Claims the data file at the path, giving up the one held before
    // only once the new one is held. False when another program holds it
    // (holder() says which); a folder where no lock can be made does not
    // refuse the file, nothing could be written there anyway.
    bool take(const QString &dataFilePath);
    void release();
    // The data file claimed, empty without one.
    QString dataFilePath() const { return m_dataFilePath; }
    bool holds(const QString &dataFilePath) const;
    // Who held the file the last refused take() asked for.
    const Holder &holder() const { return m_holder; }

    static QString lockPathFor(const QString &dataFilePath);
    static QString userPathFor(const QString &dataFilePath);
    // The system account this program runs under.
    static QString systemUserName();

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_dataFilePath;
    Holder m_holder;
};
