/*
 * Shows the bookings page by page, with a filter bar on top, a sortable table and a paging line
 * below. The bar's settings are gathered into one query and handed with the wanted page to the
 * rows model; the page it settled on is then read back into the labels and buttons. The table
 * looks at the model through a sorting proxy, so a row of the view has to be mapped back before
 * its booking id is known. Clicks leave the panel as signals, and the export writes the current
 * page in the order shown.
 */
#include "app/bookingoverviewpanel.h"

#include "app/bookingoverviewmodel.h"

#include "foundation/atomicfile.h"
#include "model/booking.h"
#include "model/bookingoverview.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "ui/actionbutton.h"
#include "ui/forminput.h"
#include "ui/iconfont.h"
#include "ui/messageprompt.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Unscaled widths, one for each column of BookingOverview. The loops that read them run up to
// ColumnCount, so a column added there needs an entry here.
const int ColumnWidths[] = {120, 60, 80, 150, 150, 100, 250, 80, 150, 150};
} // namespace

BookingOverviewPanel::BookingOverviewPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("card"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);

    // The bar is wider than a small screen leaves the calendar page; it
    // scrolls sideways rather than widen the window.
    m_barScroll = new QScrollArea(this);
    m_barScroll->setFrameShape(QFrame::NoFrame);
    // Lets the bar's host grow with the viewport, so that the stretch can push the search field to
    // the right. The host does not shrink below its minimum size, and from there on the sideways
    // scroll bar appears.
    m_barScroll->setWidgetResizable(true);
    m_barScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_barScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *barHost = new QWidget(m_barScroll);
    auto *bar = new QHBoxLayout(barHost);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(10);
    bar->addWidget(new QLabel(tr("Anzeigen:"), this));
    m_statusCombo = new QComboBox(this);
    // The entries must keep the order of BookingOverview::statusFilterValues(), because fill looks
    // up the status by the index chosen here.
    m_statusCombo->addItems({tr("Alle Buchungen"), tr("Vorgemerkt"), tr("Bestätigt"), tr("Garantiert"),
                             tr("Eingecheckt"), tr("Ausgecheckt"), tr("Warteliste"), tr("Angebot")});
    bar->addWidget(m_statusCombo);
    m_unitCombo = new QComboBox(this);
    m_unitCombo->addItems({tr("Ohne Einschränk..."), tr("Nur Ferienwohnungen"), tr("Nur Zimmer")});
    bar->addWidget(m_unitCombo);
    auto *select = new QPushButton(tr("Auswählen"), this);
    bar->addWidget(select);
    m_addButton = iconButton(int(IconFont::Icon::Add), tr("Neue Buchung"));
    QPushButton *refresh = iconButton(int(IconFont::Icon::Refresh), tr("Aktualisieren"));
    m_settingsButton = iconButton(int(IconFont::Icon::Settings), tr("Einstellungen"));
    bar->addWidget(m_addButton);
    bar->addWidget(refresh);
    bar->addWidget(m_settingsButton);
    bar->addWidget(new QLabel(tr("Von:"), this));
    // The same range that onClearDateFilter restores, so the two must change together. addMonths
    // keeps to the end of short months: on 31 March the range starts on the last day of February.
    m_fromEdit = new QDateEdit(QDate::currentDate().addMonths(-1), this);
    bar->addWidget(m_fromEdit);
    bar->addWidget(new QLabel(tr("Bis:"), this));
    m_toEdit = new QDateEdit(QDate::currentDate().addMonths(1), this);
    bar->addWidget(m_toEdit);
    for (QDateEdit *edit : {m_fromEdit, m_toEdit}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(FormInput::dayFormat());
        fitDateEdit(edit, 110);
    }
    auto *filterButton = new QPushButton(tr("Filtern"), this);
    bar->addWidget(filterButton);
    QPushButton *clear = iconButton(int(IconFont::Icon::Clear), tr("Filter zurücksetzen"));
    QPushButton *exportButton = iconButton(int(IconFont::Icon::Export), tr("CSV Export"));
    bar->addWidget(clear);
    bar->addWidget(exportButton);
    bar->addStretch();
    bar->addWidget(new QLabel(tr("Suchen:"), this));
    m_searchEdit = new QLineEdit(this);
    m_searchEdit->setPlaceholderText(tr("Suchbegriff"));
    m_searchEdit->setMaximumWidth(200);
    bar->addWidget(m_searchEdit);
    m_searchButton = iconButton(int(IconFont::Icon::Search), tr("Suchen"));
    bar->addWidget(m_searchButton);
    m_barScroll->setWidget(barHost);
    layout->addWidget(m_barScroll);
    // The range changes when the bar stops fitting or fits again, which is when the scroll bar
    // needs room or gives it back.
    connect(m_barScroll->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            &BookingOverviewPanel::updateBarHeight);
    updateBarHeight();

    m_table = new QTableView(this);
    m_rows = new BookingOverviewModel(this);
    // Sorted by the view's header; the page stays what the model lists.
    m_sorted = new QSortFilterProxyModel(this);
    m_sorted->setSourceModel(m_rows);
    m_table->setModel(m_sorted);
    for (int column = 0; column < BookingOverview::ColumnCount; ++column)
        m_table->setColumnWidth(column, ColumnWidths[column]);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Sorts at once and on each click on the header, but only among the rows of the current page,
    // since the proxy sees no others.
    m_table->setSortingEnabled(true);
    // On a very small screen the list gives way before the calendar does.
    m_table->setMinimumHeight(1);
    // Rows as high as their text needs, so a small screen shows more.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    layout->addWidget(m_table);

    auto *paging = new QHBoxLayout;
    m_prevButton = iconButton(int(IconFont::Icon::ChevronLeft), QString());
    m_prevButton->setEnabled(false);
    m_pageLabel = new QLabel(tr("Seite 1 von 1"), this);
    m_nextButton = iconButton(int(IconFont::Icon::ChevronRight), QString());
    m_nextButton->setEnabled(false);
    m_countLabel = new QLabel(tr("0 Buchungen gefunden"), this);
    paging->addWidget(m_prevButton);
    paging->addWidget(m_pageLabel);
    paging->addWidget(m_nextButton);
    paging->addStretch();
    paging->addWidget(m_countLabel);
    layout->addLayout(paging);

    // Connected only after the combos were filled: adding the first entries moves their index from
    // -1 to 0, and that signal would have run fill before the model and the labels existed.
    connect(m_statusCombo, &QComboBox::currentIndexChanged, this, &BookingOverviewPanel::onBookingFilterChanged);
    connect(m_unitCombo, &QComboBox::currentIndexChanged, this, &BookingOverviewPanel::onBookingFilterChanged);
    connect(select, &QPushButton::clicked, this, &BookingOverviewPanel::openSelectedOverviewBooking);
    connect(refresh, &QPushButton::clicked, this, &BookingOverviewPanel::refreshBookingOverview);
    connect(filterButton, &QPushButton::clicked, this, &BookingOverviewPanel::onFilterBookingsByDate);
    connect(clear, &QPushButton::clicked, this, &BookingOverviewPanel::onClearDateFilter);
    connect(exportButton, &QPushButton::clicked, this, &BookingOverviewPanel::onExportBookingOverview);
    connect(m_searchEdit, &QLineEdit::returnPressed, this, &BookingOverviewPanel::onBookingSearch);
    connect(m_searchButton, &QPushButton::clicked, this, &BookingOverviewPanel::onBookingSearch);
    // The index comes from the proxy, so the handlers get view rows, which bookingIdAt maps back.
    connect(m_table, &QTableView::clicked, this,
            [this](const QModelIndex &index) { onBookingOverviewClicked(index.row(), index.column()); });
    connect(m_table, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { onBookingOverviewDoubleClicked(index.row(), index.column()); });
    connect(m_prevButton, &QPushButton::clicked, this, &BookingOverviewPanel::onBookingPrevPage);
    connect(m_nextButton, &QPushButton::clicked, this, &BookingOverviewPanel::onBookingNextPage);
}

QPushButton *BookingOverviewPanel::iconButton(int icon, const QString &toolTip)
{
    auto *button = new QPushButton(this);
    IconFont::setupButton(button, IconFont::glyph(IconFont::Icon(icon)), 28, 28, 11);
    button->setToolTip(toolTip);
    button->setProperty("baseIconW", 28);
    button->setProperty("baseIconH", 28);
    return button;
}

// The panel height at which the given number of rows fits. Laid out, it swaps the viewport's
// height for that of the rows: a panel 400 high with a viewport of 250 and rows of 20 needs 400 -
// 250 + 6 * 20 = 270 for six rows.
int BookingOverviewPanel::heightForRows(int rows) const
{
    const int rowHeight = m_table->verticalHeader()->defaultSectionSize();
    // Once laid out, all but the rows' room is known as it stands.
    if (m_table->viewport()->height() > 0 && isVisible())
        return height() - m_table->viewport()->height() + rows * rowHeight;
    // Before that the parts are added up. The two spacings are the gaps between bar, table and
    // paging line, the count label stands for the paging line's height, and the table's sideways
    // scroll bar is counted whether or not it will show.
    const QMargins margins = layout()->contentsMargins();
    return margins.top() + margins.bottom() + 2 * layout()->spacing() + m_barScroll->height()
           + m_table->horizontalHeader()->sizeHint().height() + 2 * m_table->frameWidth()
           + m_table->horizontalScrollBar()->sizeHint().height() + m_countLabel->sizeHint().height()
           + rows * rowHeight;
}

QSize BookingOverviewPanel::sizeHint() const
{
    return {QWidget::sizeHint().width(), heightForRows(6)};
}

void BookingOverviewPanel::fitDateEdit(QDateEdit *edit, int width)
{
    // The usual width, but never so narrow that the date is cut: larger
    // interface scales and fonts need more than the fixed figure.
    edit->setMinimumWidth(edit->sizeHint().width());
    // The larger of the two, so the maximum cannot fall below the minimum just set. With a width
    // of 110, a hint of 90 allows 90 to 110, while a hint of 130 fixes the field at 130.
    edit->setMaximumWidth(qMax(width, edit->sizeHint().width()));
}

void BookingOverviewPanel::updateBarHeight()
{
    QScrollBar *sideways = m_barScroll->horizontalScrollBar();
    // Vertical scrolling is switched off, so without this extra height the sideways scroll bar
    // would take its room from the bar and cut off the lower part of the buttons.
    const int extra = sideways->maximum() > 0 ? sideways->sizeHint().height() : 0;
    m_barScroll->setFixedHeight(m_barScroll->widget()->sizeHint().height() + extra);
}

// Scales from the unscaled figures, not from the current sizes, so repeated calls do not add up.
// Column widths the user has dragged are lost. The bar's height comes last because it depends on
// the fields resized before it.
void BookingOverviewPanel::applyScale(const std::function<int(int)> &scaled)
{
    fitDateEdit(m_fromEdit, scaled(110));
    fitDateEdit(m_toEdit, scaled(110));
    m_searchEdit->setMaximumWidth(scaled(200));
    for (int column = 0; column < BookingOverview::ColumnCount; ++column)
        m_table->setColumnWidth(column, scaled(ColumnWidths[column]));
    updateBarHeight();
}

void BookingOverviewPanel::bindCommands(QAction *newBooking, QAction *settings)
{
    runsAction(m_addButton, newBooking);
    runsAction(m_settingsButton, settings);
}

void BookingOverviewPanel::setDataStore(DataStore *store)
{
    // This drops the destroyed connection as well; otherwise an old store deleted later would
    // clear the pointer to the new one.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    // The bar's query first, so the new store is read once, on its own page.
    m_rows->setDataStore(nullptr);
    fill(false);
    m_rows->setDataStore(store);
    // After the list's own connection: the labels read the page it took.
    if (m_store) {
        connect(m_store, &DataStore::changed, this, &BookingOverviewPanel::updatePaging);
        // The click handlers and the export test m_store before using it, so a store that goes
        // away leaves them with nothing to do instead of a dangling pointer.
        connect(m_store, &QObject::destroyed, this, [this] { m_store = nullptr; });
    }
    updatePaging();
}

// Keeps the anchor, unlike the filter and paging handlers: the page shown afterwards is the one
// that holds the booking which headed it, so its number may differ from before.
void BookingOverviewPanel::refreshBookingOverview()
{
    fill(true);
}

void BookingOverviewPanel::fill(bool keepAnchor)
{
    BookingOverview::Query query;
    // An index outside the list of values, such as -1 for no current entry, falls back to -1.
    query.status = BookingOverview::statusFilterValues().value(m_statusCombo->currentIndex(), -1);
    query.search = m_searchEdit->text();
    query.from = m_fromEdit->date();
    query.to = m_toEdit->date();
    // m_page is only a wish here. The model clamps it into the pages there are, and updatePaging
    // takes over the result.
    m_rows->setQuery(query, m_page, keepAnchor);
    updatePaging();
}

// Also runs on each change of the store, since following the anchor can move the page without any
// click. Reading m_page back makes the next step forward or back count from the page really shown.
void BookingOverviewPanel::updatePaging()
{
    m_page = m_rows->page();
    m_countLabel->setText(tr("%n Buchungen gefunden", nullptr, m_rows->found()));
    m_pageLabel->setText(tr("Seite %1 von %2").arg(m_rows->page()).arg(m_rows->pageCount()));
    m_prevButton->setEnabled(m_rows->page() > 1);
    m_nextButton->setEnabled(m_rows->page() < m_rows->pageCount());
}

// Takes a row as the view shows it. Once sorted, view row 0 may be the model's last row, so using
// the number unmapped would name another booking.
int BookingOverviewPanel::bookingIdAt(int row) const
{
    return m_rows->bookingIdAt(m_sorted->mapToSource(m_sorted->index(row, 0)).row());
}

void BookingOverviewPanel::onBookingFilterChanged()
{
    fill(false);
}

void BookingOverviewPanel::onBookingSearch()
{
    fill(false);
}

void BookingOverviewPanel::onBookingPrevPage()
{
    if (m_page < 2)
        return;
    --m_page;
    fill(false);
}

void BookingOverviewPanel::onBookingNextPage()
{
    // Needs no upper check: on page 3 of 3 the model would clamp the wanted 4 back to 3, and
    // updatePaging would store that again.
    ++m_page;
    fill(false);
}

void BookingOverviewPanel::onFilterBookingsByDate()
{
    m_page = 1;
    fill(false);
}

void BookingOverviewPanel::onClearDateFilter()
{
    // The date fields have no change handler, so setting both reads nothing yet and the one fill
    // below covers them. The status and the search text stay in force.
    m_fromEdit->setDate(QDate::currentDate().addMonths(-1));
    m_toEdit->setDate(QDate::currentDate().addMonths(1));
    m_page = 1;
    fill(false);
}

void BookingOverviewPanel::onBookingOverviewClicked(int row, int /*column*/)
{
    // The booking is looked up again at the click, and one that is gone moves nothing. start_date
    // carries a time, of which only the day is passed on.
    const Booking *booking = m_store ? m_store->bookingService().bookingById(bookingIdAt(row)) : nullptr;
    if (booking)
        emit dateFocused(booking->start_date.date());
}

// The first click of a double click has already emitted dateFocused, so the calendar is told the
// day before the booking is opened.
void BookingOverviewPanel::onBookingOverviewDoubleClicked(int row, int /*column*/)
{
    const int id = bookingIdAt(row);
    if (m_store && m_store->bookingService().bookingById(id))
        emit bookingActivated(id);
}

void BookingOverviewPanel::openSelectedOverviewBooking()
{
    // A selected row yields one index per column, all with the same row, so the first one is
    // enough.
    const QModelIndexList selected = m_table->selectionModel()->selectedIndexes();
    if (!selected.isEmpty())
        onBookingOverviewDoubleClicked(selected.first().row(), 0);
}

void BookingOverviewPanel::onExportBookingOverview()
{
    const QString path = MessagePrompt::saveFileName(window(), tr("Buchungsübersicht exportieren"),
                                                     QDir::homePath() + QStringLiteral("/buchungen.csv"),
                                                     tr("CSV-Dateien (*.csv)"));
    if (path.isEmpty())
        return;
    // The page in the order shown.
    QList<QStringList> rows;
    // The rows are built anew from the bookings rather than copied from the table, so their day
    // and month names do not follow the interface language. Without a store the loop does not run,
    // and the file is written from an empty list.
    for (int row = 0; m_store && row < m_sorted->rowCount(); ++row) {
        if (const Booking *booking = m_store->bookingService().bookingById(bookingIdAt(row)))
            rows.append(BookingOverview::cells(*m_store, *booking));
    }
    QString error;
    if (!AtomicFile::write(path, BookingOverview::csv(rows), &error)) {
        MessagePrompt::warning(window(), tr("Fehler"), tr("Datei konnte nicht geschrieben werden."));
        return;
    }
    MessagePrompt::information(window(), tr("Export"), tr("Buchungsübersicht exportiert."));
}
