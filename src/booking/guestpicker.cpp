/*
 * Lets the user choose a guest and hands the choice to a callback. An installed opener takes over
 * the whole request; otherwise a list window opens, and open returns while it is still on screen.
 * The window fills its list from the store at the start and on each edit of the filter, and on
 * confirmation looks the guest up by id, emits it and closes.
 */
#include "booking/guestpicker.h"

#include "booking/messageprompt.h"
#include "model/datastore.h"
#include "model/guestrepository.h"
#include "model/guestservice.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace GuestPicker {

namespace {
Opener &currentOpener()
{
    static Opener opener;
    return opener;
}
} // namespace

void setOpener(Opener opener)
{
    currentOpener() = std::move(opener);
}

void open(DataStore *store, QWidget *editor, const Chosen &chosen)
{
    if (currentOpener()) {
        currentOpener()(store, editor, chosen);
        return;
    }
    auto *window = new GuestSelectionWindow(store, editor);
    // The lambda holds its own copy of chosen, since open has returned by the time the user
    // confirms; with the window as context, the connection ends with it.
    QObject::connect(window, &GuestSelectionWindow::guestSelected, window,
                     [chosen](const Guest &guest) { chosen(guest); });
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace GuestPicker

GuestSelectionWindow::GuestSelectionWindow(DataStore *store, QWidget *editor)
    : QWidget(editor, Qt::Window)
    , m_store(store)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Gast auswählen"));
    setMinimumSize(420, 480);

    auto *layout = new QVBoxLayout(this);
    m_filterEdit = new QLineEdit(this);
    m_filterEdit->setPlaceholderText(tr("Suchen..."));
    m_filterEdit->setClearButtonEnabled(true);
    layout->addWidget(m_filterEdit);

    m_guestList = new QListWidget(this);
    layout->addWidget(m_guestList, 1);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(tr("Auswählen"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &GuestSelectionWindow::selectCurrent);
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    connect(m_guestList, &QListWidget::itemDoubleClicked, this, &GuestSelectionWindow::selectCurrent);
    connect(m_filterEdit, &QLineEdit::textChanged, this, &GuestSelectionWindow::fillList);
    fillList();
}

void GuestSelectionWindow::fillList()
{
    m_guestList->clear();
    if (!m_store)
        return;
    const QString filter = m_filterEdit->text().trimmed();
    QList<Guest> guests = m_store->guests();
    std::sort(guests.begin(), guests.end(), [](const Guest &a, const Guest &b) {
        return guestDisplayName(a).localeAwareCompare(guestDisplayName(b)) < 0;
    });
    for (const Guest &guest : std::as_const(guests)) {
        QString text = guestDisplayName(guest);
        if (!guest.city.isEmpty())
            text += QStringLiteral(" (%1)").arg(guest.city);
        // The filter looks at the name with city as shown and at the e-mail address, so a row can
        // match by text it does not display.
        if (!filter.isEmpty() && !text.contains(filter, Qt::CaseInsensitive)
            && !guest.email.contains(filter, Qt::CaseInsensitive))
            continue;
        auto *item = new QListWidgetItem(text, m_guestList);
        item->setData(Qt::UserRole, guest.id);
    }
    // Selecting the first hit lets the user filter and confirm without clicking a row; without a
    // hit there is no current item and selectCurrent warns.
    if (m_guestList->count() > 0)
        m_guestList->setCurrentRow(0);
}

void GuestSelectionWindow::selectCurrent()
{
    QListWidgetItem *item = m_guestList->currentItem();
    const int id = item ? item->data(Qt::UserRole).toInt() : 0;
    const Guest *guest = (m_store && id > 0) ? m_store->guestService().guestById(id) : nullptr;
    if (!guest) {
        MessagePrompt::warning(this, tr("Fehler"), tr("Bitte wählen Sie einen Gast aus."));
        return;
    }
    // Copied before the signal, because a slot may change the guests and leave the pointer
    // dangling.
    const Guest chosen = *guest;
    emit guestSelected(chosen);
    close();
}
