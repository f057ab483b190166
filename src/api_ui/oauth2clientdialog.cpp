/*
 * Lets the user list, search, inspect, register and delete the OAuth2 clients of a server. A stack
 * holds two pages: the list with a details pane, and the registration form. The table shows the
 * client model, whose signals place the status badges, while the selection drives the details and
 * the buttons. Registering and deleting go straight to the server, and the details are read from
 * it afresh instead of from the table. A new secret is shown on the registration page and wiped
 * from its label when that page is left or opened again.
 */
#include "api_ui/oauth2clientdialog.h"

#include "api/oauth2server.h"
#include "api_ui/oauth2clienttablemodel.h"
#include "ui/messageprompt.h"
#include "ui/statusbadge.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QItemSelectionModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString Dash = QStringLiteral("\u2014");

// Uses the model's own formatting, so the details pane and the table write a time the same way.
QString localTime(const QDateTime &time)
{
    return OAuth2ClientTableModel::timeText(time);
}

} // namespace

// The widgets must exist before loadClients, which reads the search field and passes its text to
// the model. The server may be null: the methods here that call it check first.
OAuth2ClientDialog::OAuth2ClientDialog(OAuth2Server *server, QWidget *parent)
    : QDialog(parent)
    , m_server(server)
{
    setWindowTitle(tr("OAuth2-Clients verwalten"));
    setMinimumSize(900, 600);
    setupUi();
    loadClients();
}

void OAuth2ClientDialog::setupUi()
{
    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(12);
    m_layout->setContentsMargins(16, 16, 16, 16);
    m_stack = new QStackedWidget(this);
    // The order of the pages matters: the list must be page 0 and the form page 1, as showListPage
    // and onAddClient switch by these numbers.
    m_stack->addWidget(buildListPage());
    m_registerPage = buildRegisterPage();
    m_stack->addWidget(m_registerPage);
    m_layout->addWidget(m_stack, 1);
    // Nothing is selected yet, so this disables the buttons that act on a client. It touches
    // widgets of the list page and must run after buildListPage.
    onItemSelectionChanged();
}

// Creates the table, the details pane and their buttons, and connects them. The signals are
// connected last, when each widget they use exists.
QWidget *OAuth2ClientDialog::buildListPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setSpacing(12);

    auto *top = new QHBoxLayout;
    m_search = new QLineEdit(page);
    m_search->setPlaceholderText(tr("Clients nach Name oder ID suchen..."));
    m_search->setMinimumWidth(280);
    m_refresh = new QPushButton(tr("Aktualisieren"), page);
    m_newClient = new QPushButton(tr("+ Neuer Client"), page);
    m_newClient->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: #0078d4; color: white; border-radius: 8px; padding: 6px 16px; font-weight: 600; }"
        "QPushButton:hover { background-color: #106ebe; }"));
    top->addWidget(m_search);
    top->addStretch();
    top->addWidget(m_refresh);
    top->addWidget(m_newClient);
    layout->addLayout(top);

    auto *splitter = new QSplitter(Qt::Horizontal, page);
    m_model = new OAuth2ClientTableModel(m_server, this);
    m_table = new QTableView(splitter);
    m_table->setObjectName(QStringLiteral("oauthClientTable"));
    // The table sits directly on the model with no proxy between, so a row of the view is also a
    // row of the model. selectedClientId and placeBadges rely on that; a sorting or filtering
    // proxy would make them need index mapping.
    m_table->setModel(m_model);
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Interactive);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(3, QHeaderView::Stretch);
    header->setSectionResizeMode(4, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(5, QHeaderView::ResizeToContents);
    header->setStretchLastSection(false);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at most, which is why selectedRow can take the first entry and the actions handle a
    // single client.
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setAlternatingRowColors(true);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->setVisible(false);
    m_table->setSortingEnabled(false);

    m_details = new QGroupBox(tr("Client-Details"), splitter);
    auto *details = new QVBoxLayout(m_details);
    m_detailName = new QLabel(tr("Name: %1").arg(Dash), m_details);
    m_detailId = new QLabel(tr("ID: %1").arg(Dash), m_details);
    m_detailId->setWordWrap(true);
    m_detailId->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_detailScopes = new QLabel(tr("Berechtigungen: %1").arg(Dash), m_details);
    m_detailRedirects = new QLabel(tr("Weiterleitungs-URIs: %1").arg(Dash), m_details);
    m_detailRedirects->setWordWrap(true);
    m_detailCreated = new QLabel(tr("Erstellt: %1").arg(Dash), m_details);
    m_detailActive = new QLabel(tr("Aktiv: %1").arg(Dash), m_details);
    m_detailSecret = new QLabel(tr("Geheimnis: %1").arg(Dash), m_details);
    m_detailSecret->setWordWrap(true);
    m_detailSecret->setStyleSheet(QStringLiteral("QLabel { color: #d32f2f; }"));
    m_detailSecret->hide();
    for (QLabel *label : {m_detailName, m_detailId, m_detailScopes, m_detailRedirects, m_detailCreated,
                          m_detailActive, m_detailSecret})
        details->addWidget(label);
    details->addStretch();
    auto *actions = new QHBoxLayout;
    m_copyId = new QPushButton(tr("ID kopieren"), m_details);
    m_copySecret = new QPushButton(tr("Geheimnis kopieren"), m_details);
    m_toggleActive = new QPushButton(tr("Deaktivieren"), m_details);
    m_delete = new QPushButton(tr("Löschen"), m_details);
    m_delete->setStyleSheet(QStringLiteral("QPushButton { color: #d32f2f; }"));
    actions->addWidget(m_copyId);
    actions->addWidget(m_copySecret);
    actions->addWidget(m_toggleActive);
    actions->addStretch();
    actions->addWidget(m_delete);
    details->addLayout(actions);
    // Both widgets already joined the splitter through their parent. Adding them again moves each
    // to the end, which settles the order as table, then details; the sizes 600 and 300 below are
    // given in that order.
    splitter->addWidget(m_table);
    splitter->addWidget(m_details);
    splitter->setSizes({600, 300});
    layout->addWidget(splitter, 1);

    auto *bottom = new QHBoxLayout;
    m_close = new QPushButton(tr("Schließen"), page);
    bottom->addStretch();
    bottom->addWidget(m_close);
    layout->addLayout(bottom);

    connect(m_search, &QLineEdit::textChanged, this, &OAuth2ClientDialog::onSearchTextChanged);
    connect(m_refresh, &QPushButton::clicked, this, &OAuth2ClientDialog::onRefreshList);
    connect(m_newClient, &QPushButton::clicked, this, &OAuth2ClientDialog::onAddClient);
    // The selection model comes into being with setModel, so this connection has to follow it.
    // Setting another model later would bring a new selection model, and this connection would
    // have to be made again.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &OAuth2ClientDialog::onItemSelectionChanged);
    connect(m_table, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { onRowDoubleClicked(index.row(), index.column()); });
    // A client that comes or changes gets its badge; the selected one its
    // details again.
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { placeBadges(first, last); });
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) { placeBadges(from.row(), to.row()); });
    // A reset makes the view drop its index widgets, so every row needs a new badge. The view
    // connected itself in setModel and so handles the reset before this does. With an empty model
    // the range is 0 to -1 and nothing is placed.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { placeBadges(0, m_model->rowCount() - 1); });
    // Run again once the rows are gone, because row numbers read while a removal is still under
    // way may no longer hold afterwards.
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &OAuth2ClientDialog::onItemSelectionChanged);
    connect(m_copyId, &QPushButton::clicked, this, &OAuth2ClientDialog::onCopyClientId);
    connect(m_copySecret, &QPushButton::clicked, this, &OAuth2ClientDialog::onCopyClientSecret);
    connect(m_toggleActive, &QPushButton::clicked, this, &OAuth2ClientDialog::onToggleActive);
    connect(m_delete, &QPushButton::clicked, this, &OAuth2ClientDialog::onDeleteClient);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    return page;
}

// The form and the credentials share one page, so that id and secret can appear below the form
// after a successful registration without a change of page.
QWidget *OAuth2ClientDialog::buildRegisterPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setSpacing(12);
    auto *title = new QLabel(tr("Neuen OAuth2-Client registrieren"), page);
    title->setStyleSheet(QStringLiteral("QLabel { font-size: 18px; font-weight: 600; }"));
    layout->addWidget(title);

    auto *formLayout = new QFormLayout;
    formLayout->setSpacing(8);
    m_appName = new QLineEdit(page);
    m_appName->setPlaceholderText(tr("z. B. Housekeeping-App, Abgleich mit dem Buchungsportal"));
    m_redirectUris = new QPlainTextEdit(page);
    m_redirectUris->setMaximumHeight(100);
    m_redirectUris->setPlaceholderText(tr("Eine URI pro Zeile, z. B.\nhttp://127.0.0.1:8080/callback\nhttps://app.example.com/oauth/callback"));
    auto *scopes = new QHBoxLayout;
    m_scopeRead = new QCheckBox(tr("read"), page);
    // The same starting choice as in resetRegisterForm; change both together.
    m_scopeRead->setChecked(true);
    m_scopeWrite = new QCheckBox(tr("write"), page);
    m_scopeAdmin = new QCheckBox(tr("admin"), page);
    scopes->addWidget(m_scopeRead);
    scopes->addWidget(m_scopeWrite);
    scopes->addWidget(m_scopeAdmin);
    scopes->addStretch();
    formLayout->addRow(tr("App-Name:"), m_appName);
    formLayout->addRow(tr("Weiterleitungs-URIs:"), m_redirectUris);
    formLayout->addRow(tr("Berechtigungen:"), scopes);
    layout->addLayout(formLayout);

    auto *credentials = new QGroupBox(tr("Erzeugte Zugangsdaten"), page);
    auto *credentialsLayout = new QVBoxLayout(credentials);
    m_newClientId = new QLabel(credentials);
    m_newClientSecret = new QLabel(credentials);
    for (QLabel *label : {m_newClientId, m_newClientSecret}) {
        label->setWordWrap(true);
        // This page has no copy button, so the text must be selectable for the user to take the
        // secret along.
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        credentialsLayout->addWidget(label);
    }
    m_newClientSecret->setStyleSheet(QStringLiteral("QLabel { color: #d32f2f; font-weight: 600; }"));
    resetCredentials();
    layout->addWidget(credentials);
    layout->addStretch();

    auto *buttons = new QHBoxLayout;
    m_cancel = new QPushButton(tr("Abbrechen"), page);
    m_create = new QPushButton(tr("Client anlegen"), page);
    m_create->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: #0078d4; color: white; border-radius: 8px; padding: 6px 20px; font-weight: 600; }"
        "QPushButton:hover { background-color: #106ebe; }"));
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_create);
    layout->addLayout(buttons);

    connect(m_create, &QPushButton::clicked, this, &OAuth2ClientDialog::createClient);
    connect(m_cancel, &QPushButton::clicked, this, &OAuth2ClientDialog::showListPage);
    return page;
}

// Puts placeholders over the id and secret of the last registration. Besides setting the first
// texts, this is what takes a shown secret off the screen.
void OAuth2ClientDialog::resetCredentials()
{
    m_newClientId->setText(tr("Client-ID: (erscheint nach dem Anlegen)"));
    m_newClientSecret->setText(tr("Client-Geheimnis: (erscheint nach dem Anlegen)"));
}

// Leaves the credentials alone on purpose: createClient calls this right after showing them, and
// clearing them here would lose the secret before it could be copied.
void OAuth2ClientDialog::resetRegisterForm()
{
    m_appName->clear();
    m_redirectUris->clear();
    m_scopeRead->setChecked(true);
    m_scopeWrite->setChecked(false);
    m_scopeAdmin->setChecked(false);
}

// The way back from the form. The credentials are cleared here, so a secret does not stay in the
// labels of the hidden page.
void OAuth2ClientDialog::showListPage()
{
    m_stack->setCurrentIndex(0);
    resetCredentials();
}

// Hands the current search text to the model, which supplies the rows. Typing, the refresh button
// and a deletion all come through here, so a filter stays in force across them.
void OAuth2ClientDialog::loadClients()
{
    if (!m_server)
        return;
    m_model->setSearch(m_search->text());
}

// Puts a badge on the active column of the rows first to last, both included. The view owns the
// badge and deletes the earlier one when another is set for the same cell, so repeated calls do
// not pile up widgets.
void OAuth2ClientDialog::placeBadges(int first, int last)
{
    // The range comes from model signals and is clipped to existing rows: with 3 rows, a range of
    // -1 to 5 handles rows 0, 1 and 2.
    for (int row = std::max(first, 0); row <= last && row < m_model->rowCount(); ++row) {
        const bool active = m_model->index(row, OAuth2ClientTableModel::ActiveColumn)
                                .data(OAuth2ClientTableModel::ActiveRole)
                                .toBool();
        m_table->setIndexWidget(m_model->index(row, OAuth2ClientTableModel::ActiveColumn),
                                new StatusBadge(active ? tr("Aktiv") : tr("Inaktiv"),
                                                active ? StatusBadge::Success : StatusBadge::Danger, m_table));
        // Setting a widget does not change the row height, so the row is fitted to the badge here.
        m_table->resizeRowToContents(row);
    }
}

// The selected row, or -1 when there is none. Good only until the model changes; to hold on to a
// client, keep its id instead.
int OAuth2ClientDialog::selectedRow() const
{
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Empty without a selection, which the callers take as the sign to do nothing.
QString OAuth2ClientDialog::selectedClientId() const
{
    const int row = selectedRow();
    return row < 0 ? QString() : m_model->clientIdAt(row);
}

// Brings buttons and details in line with the selection. Besides the selection signal, setupUi,
// removed rows and onDeleteClient call it, so it must work at any time, also with nothing
// selected, when it puts dashes in place of the last client's data.
void OAuth2ClientDialog::onItemSelectionChanged()
{
    const int row = selectedRow();
    const bool selected = row >= 0;
    m_copyId->setEnabled(selected);
    m_toggleActive->setEnabled(selected);
    m_delete->setEnabled(selected);
    // The secret is never kept, so there is nothing to copy later.
    m_copySecret->setEnabled(false);
    if (selected) {
        showClientDetails(row);
        return;
    }
    m_detailName->setText(tr("Name: %1").arg(Dash));
    m_detailId->setText(tr("ID: %1").arg(Dash));
    m_detailScopes->setText(tr("Berechtigungen: %1").arg(Dash));
    m_detailRedirects->setText(tr("Weiterleitungs-URIs: %1").arg(Dash));
    m_detailCreated->setText(tr("Erstellt: %1").arg(Dash));
    m_detailActive->setText(tr("Aktiv: %1").arg(Dash));
    m_detailSecret->hide();
}

// Finds the client through the selection and not through the row passed in, so a caller must have
// the row selected first. The id is then looked up in the server's list, which also holds the
// redirect URIs in full.
void OAuth2ClientDialog::showClientDetails(int)
{
    const QString id = selectedClientId();
    if (id.isEmpty() || !m_server)
        return;
    for (const OAuth2Client &client : m_server->clients()) {
        if (client.id != id)
            continue;
        m_detailName->setText(tr("Name: %1").arg(client.name));
        m_detailId->setText(tr("ID: %1").arg(client.id));
        m_detailScopes->setText(tr("Berechtigungen: %1").arg(client.scopes.join(QStringLiteral(", "))));
        // One URI per line, starting below the label, as the list may hold several long ones.
        m_detailRedirects->setText(tr("Weiterleitungs-URIs:\n%1").arg(client.redirectUris.join(QLatin1Char('\n'))));
        m_detailCreated->setText(tr("Erstellt: %1").arg(localTime(client.createdAt)));
        m_detailActive->setText(tr("Aktiv: %1").arg(client.active ? tr("Ja") : tr("Nein")));
        m_toggleActive->setText(client.active ? tr("Deaktivieren") : tr("Aktivieren"));
        m_detailSecret->hide();
        return;
    }
}

void OAuth2ClientDialog::onRowDoubleClicked(int row, int)
{
    showClientDetails(row);
}

void OAuth2ClientDialog::onSearchTextChanged(const QString &)
{
    loadClients();
}

void OAuth2ClientDialog::onRefreshList()
{
    loadClients();
}

// Clears both parts of the page before showing it, so neither old input nor an earlier secret is
// visible.
void OAuth2ClientDialog::onAddClient()
{
    resetRegisterForm();
    resetCredentials();
    m_stack->setCurrentIndex(1);
}

// Checks the input, registers the client and shows its credentials. Each early return comes before
// the form is reset, so the user can correct the input and try again.
void OAuth2ClientDialog::createClient()
{
    const QString name = m_appName->text().trimmed();
    // The name was trimmed above, so one made of spaces alone is refused too.
    if (name.isEmpty()) {
        MessagePrompt::warning(this, tr("Ungültige Eingabe"), tr("Bitte geben Sie einen App-Namen ein."));
        return;
    }
    QStringList uris;
    // The split drops empty lines, but a line of two spaces survives it and goes only after
    // trimming. Three lines holding a URI, nothing and two spaces thus give one URI. The list may
    // end up empty and is then passed on as such.
    for (const QString &line : m_redirectUris->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString uri = line.trimmed();
        if (!uri.isEmpty())
            uris.append(uri);
    }
    // A code may only go to an address the owner can trust.
    for (const QString &uri : std::as_const(uris)) {
        // The first URI that fails stops the registration and is named in the message; nothing has
        // been sent to the server by then.
        if (!OAuth2Server::isAcceptableRedirectUri(uri)) {
            MessagePrompt::warning(this, tr("Ungültige Eingabe"),
                                   tr("Weiterleitungs-URIs müssen absolute https-URIs, http-URIs auf 127.0.0.1 oder "
                                      "localhost, or an app's own scheme, without a fragment:\n%1").arg(uri));
            return;
        }
    }
    QStringList scopes;
    if (m_scopeRead->isChecked())
        scopes << QStringLiteral("read");
    if (m_scopeWrite->isChecked())
        scopes << QStringLiteral("write");
    if (m_scopeAdmin->isChecked())
        scopes << QStringLiteral("admin");
    // With no box ticked the client gets read, the least of the three, instead of an empty list.
    if (scopes.isEmpty())
        scopes << QStringLiteral("read");
    // Filled by registerClient. The dialog stores the secret in no member of its own; it lives on
    // just as label text.
    QString id, secret;
    if (!m_server || !m_server->registerClient(name, uris, scopes, &id, &secret)) {
        MessagePrompt::critical(this, tr("Fehler"), tr("Der Client konnte nicht registriert werden."));
        return;
    }
    m_newClientId->setText(tr("Client-ID: %1").arg(id));
    m_newClientSecret->setText(tr("Client-Geheimnis: %1  (jetzt kopieren – wird nur einmal angezeigt!)").arg(secret));
    MessagePrompt::information(this, tr("Client angelegt"),
                               tr("Der Client „%1“ wurde registriert.\n\nKopieren Sie das Geheimnis jetzt – es wird nicht noch einmal angezeigt!").arg(name));
    // The dialog stays on this page with the credentials visible. As the name is empty now, a
    // second click on the create button ends at the name check and does not register the client
    // twice.
    resetRegisterForm();
}

// Deletes the selected client after asking. The id is copied before the prompt opens, so what is
// deleted stays the client that was named, even if the selection changes meanwhile.
void OAuth2ClientDialog::onDeleteClient()
{
    const QString id = selectedClientId();
    if (id.isEmpty() || !m_server)
        return;
    QString name;
    bool found = false;
    // The name for the question comes from the server's current list. A client that is no longer
    // there ends the action without a prompt.
    for (const OAuth2Client &client : m_server->clients()) {
        if (client.id == id) {
            name = client.name;
            found = true;
            break;
        }
    }
    if (!found)
        return;
    MessagePrompt::Request request;
    request.parent = this;
    request.icon = QMessageBox::Warning;
    request.title = tr("Client löschen");
    request.text = tr("Möchten Sie den Client „%1“ wirklich löschen?\n\nAlle Tokens dieses Clients werden widerrufen; das lässt sich nicht rückgängig machen.").arg(name);
    request.buttons = QMessageBox::Yes | QMessageBox::Cancel;
    // Cancel is the default because a deletion cannot be undone; anything but Yes leaves the
    // client as it is.
    request.defaultButton = QMessageBox::Cancel;
    if (MessagePrompt::show(request) != QMessageBox::Yes)
        return;
    if (!m_server->removeClient(id)) {
        MessagePrompt::critical(this, tr("Fehler"), tr("Der Client konnte nicht gelöscht werden."));
        return;
    }
    // Reloaded with the search text still applied.
    loadClients();
    // Called directly, since a selection model emits no selectionChanged when it is reset along
    // with its model; the details of the deleted client could otherwise remain.
    onItemSelectionChanged();
    MessagePrompt::information(this, tr("Gelöscht"), tr("Der Client wurde gelöscht."));
}

void OAuth2ClientDialog::onCopyClientId()
{
    // Taken from the model and not from the label, whose text also carries a prefix.
    const QString id = selectedClientId();
    if (id.isEmpty())
        return;
    QApplication::clipboard()->setText(id);
    MessagePrompt::information(this, tr("Kopiert"), tr("Die Client-ID wurde in die Zwischenablage kopiert."));
}

void OAuth2ClientDialog::onCopyClientSecret()
{
    MessagePrompt::information(this, tr("Hinweis"),
                               tr("Das Client-Geheimnis wird aus Sicherheitsgründen nur einmal beim Anlegen angezeigt. "
                                  "If you lost the secret, delete this client and create a new one."));
}

void OAuth2ClientDialog::onToggleActive()
{
    MessagePrompt::information(this, tr("Nicht verfügbar"),
                               tr("Clients lassen sich noch nicht aktivieren oder deaktivieren. "
                                  "For now, you can delete and recreate the client if needed."));
}
