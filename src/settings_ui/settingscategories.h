#pragma once

#include <QList>

class DataStore;
class QWidget;
class SettingsPage;

// The categories of the settings window in list order. A category whose
// page exists names its maker; adding a page is its class and the maker
// in its row.
struct SettingsCategory {
    using Maker = SettingsPage *(*)(DataStore *store, QWidget *parent);

    const char *name;   // German list text, also the category's name
    Maker make = nullptr;
};

// A page of that class; a class that serves several categories is told
// which one it shows.
template<typename Page, auto... kind>
SettingsPage *makeSettingsPage(DataStore *store, QWidget *parent)
{
    return new Page(store, kind..., parent);
}

const QList<SettingsCategory> &settingsCategories();
