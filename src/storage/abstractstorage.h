#pragma once

#include "storage/storagemembers.h"

#include <QString>
#include <QVariantMap>

// One storage file of one kind that holds a complete copy of the model:
// every record collection, the 22 settings groups, the guest-group
// memberships and the shared id counter. Getters return copies (shared
// until one side changes), setters replace a member as a whole.
class AbstractStorage
{
public:
    virtual ~AbstractStorage() = default;

    virtual bool load(const QString &path, QString &error) = 0;
    virtual bool save(const QString &path, QString &error) = 0;
    virtual bool canHandle(const QString &path) const = 0;
    virtual QString defaultExtension() const = 0;

#define QUELMONT_DECLARE_GETTER(Type, getter, setter, field) virtual Type getter() const = 0;
#define QUELMONT_DECLARE_SETTINGS_GETTER(getter, setter, index) virtual QVariantMap getter() const = 0;
    QUELMONT_STORAGE_LISTS(QUELMONT_DECLARE_GETTER)
    QUELMONT_STORAGE_SETTINGS(QUELMONT_DECLARE_SETTINGS_GETTER)
    QUELMONT_STORAGE_TAIL(QUELMONT_DECLARE_GETTER)
    virtual int nextId() const = 0;
#undef QUELMONT_DECLARE_GETTER
#undef QUELMONT_DECLARE_SETTINGS_GETTER

#define QUELMONT_DECLARE_SETTER(Type, getter, setter, field) virtual void setter(const Type &value) = 0;
#define QUELMONT_DECLARE_SETTINGS_SETTER(getter, setter, index) \
    virtual void setter(const QVariantMap &value) = 0;
    QUELMONT_STORAGE_LISTS(QUELMONT_DECLARE_SETTER)
    QUELMONT_STORAGE_SETTINGS(QUELMONT_DECLARE_SETTINGS_SETTER)
    QUELMONT_STORAGE_TAIL(QUELMONT_DECLARE_SETTER)
    virtual void setNextId(int nextId) = 0;
#undef QUELMONT_DECLARE_SETTER
#undef QUELMONT_DECLARE_SETTINGS_SETTER

protected:
    AbstractStorage() = default;
    AbstractStorage(const AbstractStorage &) = default;
    AbstractStorage &operator=(const AbstractStorage &) = default;
};

// Implements every accessor of the interface over a ModelData member
// m_data; a backend puts QUELMONT_STORAGE_ACCESSORS in its class body.
#define QUELMONT_LIST_ACCESSORS(Type, getter, setter, field) \
    Type getter() const override { return m_data.field; } \
    void setter(const Type &value) override { m_data.field = value; }
#define QUELMONT_SETTINGS_ACCESSORS(getter, setter, index) \
    QVariantMap getter() const override { return m_data.settings[ModelData::index]; } \
    void setter(const QVariantMap &value) override { m_data.settings[ModelData::index] = value; }
#define QUELMONT_STORAGE_ACCESSORS \
    QUELMONT_STORAGE_LISTS(QUELMONT_LIST_ACCESSORS) \
    QUELMONT_STORAGE_SETTINGS(QUELMONT_SETTINGS_ACCESSORS) \
    QUELMONT_STORAGE_TAIL(QUELMONT_LIST_ACCESSORS) \
    int nextId() const override { return m_data.next_id; } \
    void setNextId(int nextId) override { m_data.next_id = nextId; }
