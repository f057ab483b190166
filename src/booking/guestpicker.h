#pragma once

#include <QWidget>

#include <functional>

#include "model/guest.h"

class DataStore;
class QLineEdit;
class QListWidget;

// Opens the window in which the user chooses a booking's main contact. The
// program's guest management window takes this job when it is installed
// with setOpener; until then the small list below serves.
namespace GuestPicker {

using Chosen = std::function<void(const Guest &guest)>;
// Opens a picker over `editor` and calls `chosen` for the guest the user
// confirms; returns at once.
using Opener = std::function<void(DataStore *store, QWidget *editor, const Chosen &chosen)>;

// An empty opener brings the built-in list back.
void setOpener(Opener opener);
void open(DataStore *store, QWidget *editor, const Chosen &chosen);

} // namespace GuestPicker

// The built-in picker: the stored guests by display name with a filter. A
// window of its own that belongs to the editor, so it takes input while the
// editor runs modally; it deletes itself when closed.
class GuestSelectionWindow : public QWidget
{
    Q_OBJECT

public:
    GuestSelectionWindow(DataStore *store, QWidget *editor);

    QLineEdit *filterEdit() const { return m_filterEdit; }
    QListWidget *guestList() const { return m_guestList; }

signals:
    void guestSelected(const Guest &guest);

public slots:
    void selectCurrent();

private:
    void fillList();

    DataStore *m_store;
    QLineEdit *m_filterEdit = nullptr;
    QListWidget *m_guestList = nullptr;
};
