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
public:
    enum Device { Tse, Rksv, Meldeschein };

    DeviceConnectionPage(DataStore *store, Device device, QWidget *parent = nullptr);
};

// An outside system picked by vendor, with the way it is reached and the
// mapping of our names to its own.
class OutsideSystemPage : public OptionPage
{
    Q_OBJECT
public:
    enum System { LockSystem, PosSystem };

    OutsideSystemPage(DataStore *store, System system, QWidget *parent = nullptr);
};
