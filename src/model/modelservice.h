#pragma once

#include "model/datastore.h"
#include "model/editgate.h"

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

    // The writes every record list shares, defined in recordwrites.h. Each
    // takes the write lock behind a ChangeNotice, so the change goes out
    // after the lock is released, and reports the id when the write took
    // place. The hooks bring each record type's own rules and run under
    // the lock.
    struct NoStep {
        template<typename... Args>
        void operator()(Args &&...) const {}
    };
    struct Allow {
        template<typename R>
        bool operator()(const R &) const { return true; }
    };

    // `write` returns the id it added, 0 for none.
    template<typename Write>
    int writeAdded(ModelChange::Kind kind, Write write, ModelChange::Action action = ModelChange::Added);
    // `write` returns whether it changed or removed the record with this id.
    template<typename Write>
    bool writeDone(ModelChange::Kind kind, ModelChange::Action action, int id, Write write);

    // Gives the record the next id, lets `prepare` finish it and appends it.
    template<typename T, template<typename> class L, typename Prepare = NoStep>
    int addTo(ModelChange::Kind kind, L<T> ModelData::*list, T &record, Prepare prepare = {});
    // The same for a copy; the caller's record stays as it is.
    template<typename T, template<typename> class L, typename Prepare = NoStep>
    int addCopyTo(ModelChange::Kind kind, L<T> ModelData::*list, const T &record, Prepare prepare = {});
    // Id 0 draws the next id, a given one stays and keeps next_id above it;
    // replaces the record with that id, else appends.
    template<typename T, template<typename> class L, typename Prepare = NoStep>
    int saveTo(ModelChange::Kind kind, L<T> ModelData::*list, T &record, Prepare prepare = {});
    // Replaces the record with the same id; `after` gets it as stored.
    template<typename T, template<typename> class L, typename After = NoStep>
    bool updateIn(ModelChange::Kind kind, L<T> ModelData::*list, const T &record, After after = {});
    // Removes the record with this id unless `allow` refuses it; `after`
    // gets the removed record.
    template<template<typename> class L, typename T, typename Check = Allow, typename After = NoStep>
    bool removeFrom(ModelChange::Kind kind, L<T> ModelData::*list, int id, Check allow = {},
                      After after = {});

    // Clears this link (an agent, a package) in every booking that has it.
    // The range cache holds copies of bookings, so it goes too.
    void unlinkBookings(int Booking::*link, int id);

    DataStore &m_store;
};

// Emits the model's change signal when it goes out of scope, and only when
// something was committed. Declared before the lock guard, so the signal
// goes out after the lock is released. It is also the model's edit gate:
// a write whose notice is refused changes nothing and reports failure.
class ChangeNotice
{
public:
    ChangeNotice(DataStore &store, ModelChange::Kind kind, ModelChange::Action action)
        : m_store(store)
        , m_refused(!EditGate::refusalForWrite(&store, kind).isEmpty())
    {
        m_change.kind = kind;
        m_change.action = action;
        m_change.upkeep = store.m_upkeepDepth > 0;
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
    // The person at the desk may not make this change.
    bool refused() const { return m_refused; }

private:
    DataStore &m_store;
    bool m_refused;
    ModelChange m_change;
    bool m_committed = false;
};
