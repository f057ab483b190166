#pragma once

#include "model/modelchange.h"
#include "model/modeldata.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <utility>

class BookingRecords;
class SecretCodec;
class SqliteBackend;
class BookingRepository;
class BookingService;
class DocumentRecords;
class GuestRepository;
class GuestService;
class InvoiceService;
class ModelAudit;
class ReferenceData;

// The one in-memory model of an open data file: the record collections and
// settings groups (one ModelData), the id counter, the lock and the change
// signal. The work on the records is done by the services beside it, one
// per concern, reached through the accessors below.
//
// Locking (one non-recursive read/write lock for the whole model):
// - Public operations that change anything hold the write lock for their
//   whole run; public operations that return copies, counts or totals hold
//   the read lock. Work on other threads uses only those.
// - Look-ups by id (pointers) and the list accessors (const references)
//   take no lock. They are for immediate use on the GUI thread, where every
//   change is made; never keep them across a change or hand them to
//   another thread.
// - A public operation that holds the lock calls only lock-free forms
//   (the repositories, or the services' *NoLock members), never a locking
//   public operation: the lock is not recursive.
// - Caches filled by readers have mutexes of their own, taken inside the
//   model lock and never the other way round.
// - `changed` is emitted after the lock is released, once per operation.
class DataStore : public QObject
{
    Q_OBJECT

public:
    explicit DataStore(QObject *parent = nullptr);
    ~DataStore() override;

    // ---- Services by concern ----
    BookingService &bookingService() { return *m_bookingService; }
    const BookingService &bookingService() const { return *m_bookingService; }
    GuestService &guestService() { return *m_guestService; }
    const GuestService &guestService() const { return *m_guestService; }
    BookingRecords &records() { return *m_records; }
    const BookingRecords &records() const { return *m_records; }
    DocumentRecords &documents() { return *m_documents; }
    const DocumentRecords &documents() const { return *m_documents; }
    InvoiceService &invoicing() { return *m_invoicing; }
    const InvoiceService &invoicing() const { return *m_invoicing; }
    ReferenceData &reference() { return *m_reference; }
    const ReferenceData &reference() const { return *m_reference; }

    // ---- The whole content ----
    // Shares the containers under the read lock (no record is copied).
    ModelData snapshot() const;
    // Runs work(const ModelData &) under the read lock and returns its
    // result. For readers on other threads that build an answer from a few
    // records: nothing is shared past the call, so the next change on the
    // GUI thread copies no list. work may use the lock-free look-ups, never
    // a locking operation (the lock is not recursive).
    template<typename Work>
    auto read(Work &&work) const
    {
        QReadLocker locker(&m_lock);
        return work(std::as_const(m_d));
    }
    // Moves the content in under one write lock and makes the model usable
    // again (id counter past every id, indexes, caches, rooms linked to
    // properties, default payment methods); then emits a change of kind All.
    void replaceContent(ModelData &&data);

    // ---- Services handed in by whoever owns the model ----
    // The way to the SQLite database file; without one the SQLite calls
    // fail with a reason.
    void setSqliteBackend(std::shared_ptr<const SqliteBackend> backend);
    std::shared_ptr<const SqliteBackend> sqliteBackend() const;
    // What protects the service passwords in every file written of this
    // model and opens them on reading; without one they are left out of
    // what is written and stay as stored on reading.
    void setSecretCodec(std::shared_ptr<const SecretCodec> codec);
    std::shared_ptr<const SecretCodec> secretCodec() const;

    // ---- SQLite database file (through the store's SqliteBackend) ----
    // Writes the content; false keeps the reason as the last error.
    bool saveToSqlite(const QString &path);
    // Replaces the whole content by the file's in one step, or changes
    // nothing: a missing file only hands its text back, any other failure
    // also becomes the last error.
    bool loadFromSqlite(const QString &path, QString &error);
    bool loadFromSqlite(const QString &path);
    // The file begins with the SQLite header text.
    static bool isSqliteFile(const QString &path);

    // ---- Settings groups ----
    // A read is a copy of the whole group; a write merges the given keys in
    // and never removes one.
    QVariantMap settings(ModelData::SettingsGroup group) const;
    void setSettings(ModelData::SettingsGroup group, const QVariantMap &values);
    // Takes keys out of a group; for undoing a write whose keys were absent.
    void removeSettings(ModelData::SettingsGroup group, const QStringList &keys);

    // ---- Whole-list copies (read lock; they share data until one side changes) ----
    QList<Room> rooms() const;
    RecordList<Booking> bookings() const;
    QList<RoomType> roomTypes() const;
    QList<Property> properties() const;
    RecordList<Invoice> invoices() const;
    QList<Agent> agents() const;
    QList<BookingGroup> bookingGroups() const;
    QList<LetterLayout> letterLayouts() const;
    QList<PaymentMethod> paymentMethods() const;
    RecordList<Guest> guests() const;

    int roomCount() const;
    int bookingCount() const;
    int invoiceCount() const;
    int guestCount() const;
    // Bookings not cancelled; kept with the booking indexes, so asking after
    // every change costs no walk over the bookings.
    int uncancelledBookingCount() const;
    int nextId() const;

    // ---- Lock-free list accessors (GUI thread, immediate use) ----
    const QList<Room> &roomList() const { return m_d.rooms; }
    const RecordList<Booking> &bookingList() const { return m_d.bookings; }
    const RecordList<Guest> &guestList() const { return m_d.guests; }
    const RecordList<Payment> &paymentList() const { return m_d.payments; }
    const RecordList<Service> &serviceList() const { return m_d.services; }
    const RecordList<Correspondence> &correspondenceList() const { return m_d.correspondences; }

    // ---- Load errors, audit, caches ----
    QString lastError() const;
    void setLastError(const QString &error);
    // The older-format file the last load found beside the data file.
    QString linkedZqdbPath() const;
    void setLinkedZqdbPath(const QString &path);

    // Not owned exclusively; null reports nothing.
    void setAudit(std::shared_ptr<ModelAudit> audit);
    ModelAudit *audit() const { return m_audit.get(); }

    // Empties the city-tax cache without touching the model lock; for
    // sections that already hold the write lock.
    void resetCaches();
    // The same under the write lock.
    void invalidateCaches();

    // While one lives, the changes the model reports are its own upkeep
    // (ModelChange::upkeep). For the GUI thread, where changes are made.
    class Upkeep
    {
    public:
        explicit Upkeep(DataStore &store) : m_store(store) { ++m_store.m_upkeepDepth; }
        ~Upkeep() { --m_store.m_upkeepDepth; }
        Upkeep(const Upkeep &) = delete;
        Upkeep &operator=(const Upkeep &) = delete;

    private:
        DataStore &m_store;
    };

signals:
    void changed(const ModelChange &change);

private:
    friend class BookingRecords;
    friend class BookingService;
    friend class ChangeNotice;
    friend class DocumentRecords;
    friend class GuestService;
    friend class InvoiceService;
    friend class ModelService;
    friend class ReferenceData;

    ModelData m_d;
    QString m_lastError;
    int m_upkeepDepth = 0; // Upkeep scopes alive

    std::unique_ptr<GuestRepository> m_guestRepository;
    std::unique_ptr<BookingRepository> m_bookingRepository;
    std::unique_ptr<BookingService> m_bookingService;
    std::unique_ptr<GuestService> m_guestService;
    std::unique_ptr<BookingRecords> m_records;
    std::unique_ptr<DocumentRecords> m_documents;
    std::unique_ptr<InvoiceService> m_invoicing;
    std::unique_ptr<ReferenceData> m_reference;
    std::shared_ptr<ModelAudit> m_audit;
    std::shared_ptr<const SqliteBackend> m_sqliteBackend;
    std::shared_ptr<const SecretCodec> m_secretCodec;
    mutable QMutex m_servicesMutex; // guards the two above only

    mutable QReadWriteLock m_lock{QReadWriteLock::NonRecursive};
    mutable QHash<int, double> m_cityTaxCache;   // booking id -> city tax in euros
    mutable QMutex m_cityTaxCacheMutex;          // guards m_cityTaxCache only
};
