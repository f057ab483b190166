#pragma once

#include "settings_ui/optionpage.h"

class QLabel;

// The note of the pages whose outside system has no real connection yet.
QLabel *createHardwareApiHint(QWidget *parent);

// The connection settings of outside systems. They are only stored: each
// service reads its group when it is built, and no page connects.
class AccountingExportPage : public OptionPage
{
    Q_OBJECT
public:
    explicit AccountingExportPage(DataStore *store, QWidget *parent = nullptr);
};

// A device whose connection is only stored: the hint that none is made
// yet, the switch, the device's own id and the API URL.
class DeviceConnectionPage : public OptionPage
{
    Q_OBJECT
protected:
    DeviceConnectionPage(DataStore *store, ModelData::SettingsGroup group, QList<SettingsKey> catalogue,
                         const QString &title, const QString &switchText, const QString &idLabel,
                         const QString &idKey, QWidget *parent);
};

class TsePage : public DeviceConnectionPage
{
    Q_OBJECT
public:
    explicit TsePage(DataStore *store, QWidget *parent = nullptr);
};

class RksvPage : public DeviceConnectionPage
{
    Q_OBJECT
public:
    explicit RksvPage(DataStore *store, QWidget *parent = nullptr);
};

// An outside system picked by vendor, with the way it is reached and the
// mapping of our names to its own.
class OutsideSystemPage : public OptionPage
{
    Q_OBJECT
protected:
    using OptionPage::OptionPage;

    // The vendors between "Keines" and "Andere"; the file interface between
    // "REST API" and "PMS-Schnittstelle".
    void addSystemRows(const QStringList &vendors, const QString &fileInterface, const QString &mappingLabel,
                       const QString &mappingExample, const QString &mappingKey);
};

class LockSystemPage : public OutsideSystemPage
{
    Q_OBJECT
public:
    explicit LockSystemPage(DataStore *store, QWidget *parent = nullptr);
};

class PosSystemPage : public OutsideSystemPage
{
    Q_OBJECT
public:
    explicit PosSystemPage(DataStore *store, QWidget *parent = nullptr);
};

class MeldescheinPage : public DeviceConnectionPage
{
    Q_OBJECT
public:
    explicit MeldescheinPage(DataStore *store, QWidget *parent = nullptr);
};
