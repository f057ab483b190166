/*
 * Searches guests, bookings, rooms and invoices for one term and shows the hits in one tab per
 * kind. The constructor copies the data and has a thread build the index and each tab's sort
 * order, while typed text starts a short pause before performSearch. That waits for the builder,
 * rebuilds the index if the store changed, and hands each tab's model its hits as positions in the
 * index. Those positions hold only for the index they came from, so the models are emptied before
 * it is rebuilt or destroyed.
 */
#include "app/globalsearchdialog.h"

#include "app/globalsearchresultmodel.h"
#include "foundation/workthreads.h"
#include "model/datastore.h"

#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <thread>
#include <vector>

namespace {

// The order must match GlobalSearchIndex::Kind, because the kind is also the index of the tab, its
// table and its model. The titles are only marked here and are translated where they are used.
const char *const TabTitles[] = {QT_TRANSLATE_NOOP("GlobalSearchDialog", "Gäste"),
                                 QT_TRANSLATE_NOOP("GlobalSearchDialog", "Buchungen"),
                                 QT_TRANSLATE_NOOP("GlobalSearchDialog", "Zimmer"),
                                 QT_TRANSLATE_NOOP("GlobalSearchDialog", "Rechnungen")};

} // namespace

GlobalSearchDialog::GlobalSearchDialog(DataStore *store, QWidget *parent)
    : QDialog(parent)
    , m_dataStore(store)
{
    setWindowTitle(tr("Globale Suche"));
    setMinimumSize(900, 600);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->setContentsMargins(16, 16, 16, 16);

    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    m_searchEdit = new QLineEdit(this);
    m_searchEdit->setPlaceholderText(tr("Suche nach Gästen, Buchungen, Zimmern oder Rechnungen..."));
    m_searchEdit->setMinimumHeight(32);
    m_searchEdit->setClearButtonEnabled(true);
    m_searchButton = new QPushButton(tr("Suchen"), this);
    m_searchButton->setMinimumHeight(32);
    searchRow->addWidget(m_searchEdit);
    searchRow->addWidget(m_searchButton);
    layout->addLayout(searchRow);

    m_statusLabel = new QLabel(tr("Geben Sie einen Suchbegriff ein..."), this);
    m_statusLabel->setProperty("variant", QStringLiteral("caption"));
    layout->addWidget(m_statusLabel);

    m_tabWidget = new QTabWidget(this);
    for (int kind = 0; kind < GlobalSearchIndex::KindCount; ++kind) {
        // The model sorts itself: a proxy would sort every search's hits
        // again through their cells.
        auto *model = new GlobalSearchResultModel(GlobalSearchIndex::Kind(kind), this);
        auto *view = new QTableView(m_tabWidget);
        view->setModel(model);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setAlternatingRowColors(true);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setSortingEnabled(true);
        view->horizontalHeader()->setStretchLastSection(false);
        // Fitted to the rows in sight and a hundred more: measuring a
        // thousand made every keystroke wait for the column widths.
        view->horizontalHeader()->setResizeContentsPrecision(100);
        // Every column is first set to fit its contents, then the stretched ones are set over
        // that, so the order of the two loops matters.
        for (int column = 0; column < model->columnCount(); ++column)
            view->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        for (int column : model->stretchedColumns())
            view->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
        // Only the first tab is shown at the start, so the others are switched back from
        // measuring.
        fitColumns(view, kind == 0);
        // The id column is hidden from the user but stays in the model, where
        // onResultDoubleClicked reads it.
        view->setColumnHidden(model->idColumn(), true);
        connect(view, &QTableView::doubleClicked, this,
                [this](const QModelIndex &index) { onResultDoubleClicked(index.row(), index.column()); });
        m_models[kind] = model;
        m_tables[kind] = view;
        m_tabWidget->addTab(view, tr(TabTitles[kind]));
    }
    layout->addWidget(m_tabWidget, 1);
    connect(m_tabWidget, &QTabWidget::currentChanged, this, [this](int current) {
        for (int kind = 0; kind < GlobalSearchIndex::KindCount; ++kind)
            fitColumns(m_tables[kind], kind == current);
    });

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    auto *close = new QPushButton(tr("Schließen"), this);
    close->setMinimumHeight(32);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    // Return belongs to the search field and the tables, never to a
    // default button.
    m_searchButton->setAutoDefault(false);
    close->setAutoDefault(false);

    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(DebounceMs);
    connect(m_searchTimer, &QTimer::timeout, this, &GlobalSearchDialog::performSearch);
    // Each change of the text restarts the single-shot timer, so the search runs 300 ms after the
    // last one: keys at 0, 100 and 200 ms give one search at 500 ms.
    connect(m_searchEdit, &QLineEdit::textChanged, m_searchTimer, qOverload<>(&QTimer::start));
    connect(m_searchEdit, &QLineEdit::returnPressed, this, &GlobalSearchDialog::performSearch);
    connect(m_searchButton, &QPushButton::clicked, this, &GlobalSearchDialog::performSearch);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    if (m_dataStore) {
        // A change only marks the index; the rebuild waits for the next search with a term, so
        // many changes in a row cost one rebuild.
        connect(m_dataStore, &DataStore::changed, this, [this] { m_indexStale = true; });
        // Prepared while the first term is typed: the search waits only
        // for what is left of it.
        m_index.takeCopies(*m_dataStore, QDateTime::currentDateTime());
        // The sort orders are read here and captured by value, because the builder may still run
        // after this constructor has returned.
        const auto build = [this, orders = sortOrders()] { buildIndex(orders); };
        // Without a thread to be had, built here before the dialog opens.
        if (!WorkThreads::tryStart(m_building, build))
            build();
        m_indexStale = false;
    }

    m_searchEdit->setFocus();
}

GlobalSearchDialog::~GlobalSearchDialog()
{
    // The builder uses the index and the models, so it must finish before either goes. Destroying
    // a std::thread that is still joinable would also end the program.
    if (m_building.joinable())
        m_building.join();
    // The views outlive the index (they go with the widget), and may still
    // ask for a cell while they are taken down.
    for (GlobalSearchResultModel *model : m_models)
        model->setHits(nullptr, {}, CurrencyFormat());
}

// Entry n belongs to tab n; buildIndex looks the orders up by kind.
std::vector<std::pair<int, Qt::SortOrder>> GlobalSearchDialog::sortOrders() const
{
    std::vector<std::pair<int, Qt::SortOrder>> orders;
    for (const GlobalSearchResultModel *model : m_models)
        orders.push_back(model->sortOrder());
    return orders;
}

// Needs takeCopies to have run before. The entries must be complete before the tabs are ordered,
// so the two steps cannot be swapped.
void GlobalSearchDialog::buildIndex(const std::vector<std::pair<int, Qt::SortOrder>> &orders)
{
    m_index.buildFromCopies();
    // Each tab's order of all entries, side by side, so that no keystroke
    // waits for one.
    WorkThreads::forEach(
        GlobalSearchIndex::KindCount,
        [this, &orders](qsizetype kind) {
            const std::pair<int, Qt::SortOrder> &order = orders[std::size_t(kind)];
            // Each task orders the model of its own tab, while the index is shared by all of them.
            m_models[kind]->prepareOrder(&m_index, order.first, order.second);
        },
        GlobalSearchIndex::KindCount);
}

void GlobalSearchDialog::fitColumns(QTableView *view, bool shown)
{
    // Fitting a column to its contents measures rows; the hidden tabs'
    // columns keep their width until they are shown.
    QHeaderView *header = view->horizontalHeader();
    // The cast holds because the constructor gives each table a GlobalSearchResultModel.
    const auto *model = static_cast<GlobalSearchResultModel *>(view->model());
    const QList<int> stretched = model->stretchedColumns();
    const QHeaderView::ResizeMode mode = shown ? QHeaderView::ResizeToContents : QHeaderView::Interactive;
    for (int column = 0; column < model->columnCount(); ++column) {
        // Stretched columns keep their mode, and a mode that is already right is not set again.
        if (!stretched.contains(column) && header->sectionResizeMode(column) != mode)
            header->setSectionResizeMode(column, mode);
    }
}

// Gives null for a tab out of range, including the -1 that a tab widget reports without a current
// tab; callers check for it.
QTableView *GlobalSearchDialog::table(int tab) const
{
    return tab >= 0 && tab < GlobalSearchIndex::KindCount ? m_tables[tab] : nullptr;
}

void GlobalSearchDialog::setSearchText(const QString &text)
{
    // A different text emits textChanged and so starts the pause; the same text leaves the results
    // as they are and starts no new search.
    if (m_searchEdit->text() != text)
        m_searchEdit->setText(text);
    m_searchEdit->setCursorPosition(int(text.size()));
    m_searchEdit->setFocus();
}

// Runs on the timer, on Return in the search field and on the search button. The steps keep their
// order: wait for the builder, deal with an empty term, renew the index, then search.
void GlobalSearchDialog::performSearch()
{
    if (!m_dataStore)
        return;
    // Nothing reads the index while it is being built.
    if (m_building.joinable()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // After the join the thread is no longer joinable, so only the first search can wait here.
        m_building.join();
        QApplication::restoreOverrideCursor();
    }
    const QString term = GlobalSearchIndex::normalisedTerm(m_searchEdit->text());
    // An empty term clears the tabs without renewing the index; a stale mark stays set for the
    // next real search.
    if (term.isEmpty()) {
        m_statusLabel->setText(tr("Geben Sie einen Suchbegriff ein..."));
        for (GlobalSearchResultModel *model : m_models)
            model->setHits(&m_index, {}, CurrencyFormat());
        updateTitles(0);
        return;
    }
    if (m_indexStale || !m_index.isBuilt()) {
        // The views hold positions into the old index until they are refilled.
        for (GlobalSearchResultModel *model : m_models)
            model->setHits(nullptr, {}, CurrencyFormat());
        // Once per change of the data; on a large house it takes a moment.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_index.takeCopies(*m_dataStore, QDateTime::currentDateTime());
        // This build runs on the calling thread. The orders are read again because the user may
        // have sorted a tab by another column since the last build.
        buildIndex(sortOrders());
        QApplication::restoreOverrideCursor();
        m_indexStale = false;
    }
    const CurrencyFormat money = CurrencyFormat::fromDataStore(m_dataStore);
    QList<int> byKind[GlobalSearchIndex::KindCount];
    // The search returns positions of all kinds in one sequence; they are dealt out to the tabs
    // here and keep their sequence within each kind.
    for (int position : m_index.search(term))
        byKind[m_index.kindOf(position)].append(position);
    int total = 0;
    for (int kind = 0; kind < GlobalSearchIndex::KindCount; ++kind) {
        // The size is added before the list is moved into the model, as its content cannot be
        // relied on afterwards.
        total += int(byKind[kind].size());
        m_models[kind]->setHits(&m_index, std::move(byKind[kind]), money);
    }
    updateTitles(total);
    // tr fills in %n with the total and picks the plural form, then arg puts in the text as typed,
    // not the normalised term.
    if (total > 0)
        m_statusLabel->setText(tr("%n Ergebnisse für '%1' gefunden", nullptr, total).arg(m_searchEdit->text()));
    else
        m_statusLabel->setText(tr("Keine Ergebnisse für '%1' gefunden").arg(m_searchEdit->text()));
}

void GlobalSearchDialog::updateTitles(int /*total*/)
{
    // A new text lays out the tab bar and repaints the whole tab widget,
    // frame and table: only a count that changed is set.
    for (int kind = 0; kind < GlobalSearchIndex::KindCount; ++kind) {
        // The count comes from the model, so the hits must be set before the titles are renewed;
        // three guests give "Gäste (3)".
        const QString title = tr("%1 (%2)").arg(tr(TabTitles[kind])).arg(m_models[kind]->rowCount());
        if (m_tabWidget->tabText(kind) != title)
            m_tabWidget->setTabText(kind, title);
    }
}

void GlobalSearchDialog::onResultDoubleClicked(int row, int /*column*/)
{
    const int tab = m_tabWidget->currentIndex();
    QTableView *view = table(tab);
    // Guards against a call with no current tab or with a row the table does not have.
    if (!view || row < 0 || row >= view->model()->rowCount())
        return;
    // The id is read from the hidden column under the user role; a value that is no number becomes
    // 0 and opens nothing.
    const int id = view->model()->index(row, m_models[tab]->idColumn()).data(Qt::UserRole).toInt();
    if (id < 1)
        return;
    // The tab number is the kind of hit. Invoices, the last tab, take the default branch.
    switch (tab) {
    case GlobalSearchIndex::GuestHit:
        emit guestSelected(id);
        break;
    case GlobalSearchIndex::BookingHit:
        emit bookingSelected(id);
        break;
    case GlobalSearchIndex::RoomHit:
        emit roomSelected(id);
        break;
    default:
        emit invoiceSelected(id);
        break;
    }
    // The id is emitted first, so directly connected receivers run before the dialog closes.
    accept();
}

void GlobalSearchDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QTableView *view = table(m_tabWidget->currentIndex());
        // Return opens the first selected hit only while the table itself has the focus. In other
        // cases the key goes on to QDialog.
        if (view && focusWidget() == view && view->selectionModel()->hasSelection()) {
            const QModelIndexList selected = view->selectionModel()->selectedIndexes();
            if (!selected.isEmpty()) {
                onResultDoubleClicked(selected.first().row(), selected.first().column());
                return;
            }
        }
    }
    QDialog::keyPressEvent(event);
}
