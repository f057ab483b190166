#pragma once

#include "model/datastore.h"

#include <QReadWriteLock>

class BookingRepository;
class GuestRepository;

// Base of the services over the model's core: they work on its content
// under its lock and report through its change signal.
class ModelService
{
public:
    explicit ModelService(DataStore &store) : m_store(store) {}
    ModelService(const ModelService &) = delete;
    ModelService &operator=(const ModelService &) = delete;

protected:
    ModelData &d() { return m_store.m_d; }
    const ModelData &d() const { return m_store.m_d; }
    QReadWriteLock *lock() const { return &m_store.m_lock; }
    // A reading service gets the repositories read-only: their writing
    // accessors copy shared records, which a reader on another thread must
    // never do.
    BookingRepository &bookingRepo() { return *m_store.m_bookingRepository; }
    const BookingRepository &bookingRepo() const { return *m_store.m_bookingRepository; }
    GuestRepository &guestRepo() { return *m_store.m_guestRepository; }
    const GuestRepository &guestRepo() const { return *m_store.m_guestRepository; }

    DataStore &m_store;
};

// Emits the model's change signal when it goes out of scope, and only when
// something was committed. Declared before the lock guard, so the signal
// goes out after the lock is released.
class ChangeNotice
{
public:
    ChangeNotice(DataStore &store, ModelChange::Kind kind, ModelChange::Action action)
        : m_store(store)
    {
        m_change.kind = kind;
        m_change.action = action;
    }
    ~ChangeNotice()
    {
        if (m_committed)
            emit m_store.changed(m_change);
    }
    ChangeNotice(const ChangeNotice &) = delete;
    ChangeNotice &operator=(const ChangeNotice &) = delete;

    // The record with this id was committed.
    void add(int id)
    {
        m_change.ids.append(id);
        m_committed = true;
    }
    // Passes an add's result through, noting it when it is a real id.
    int added(int id)
    {
        if (id > 0)
            add(id);
        return id;
    }
    // Passes an update's or delete's result through, noting id on success.
    bool done(bool ok, int id)
    {
        if (ok)
            add(id);
        return ok;
    }
    // Something was committed; no ids to tell.
    void commit() { m_committed = true; }
    void setAction(ModelChange::Action action) { m_change.action = action; }

private:
    DataStore &m_store;
    ModelChange m_change;
    bool m_committed = false;
};
