/*
 * Runs the settings dialog: it builds a category's page when the category is first chosen, gathers
 * the pages' edits into the store and has the writer save them. An edit marks the window dirty and
 * restarts a timer, whose end leads to persistSettings(); Apply, OK and closing reach the same
 * function directly. Before edits enter the store, a snapshot takes the values they replace, so
 * that discarding can restore whatever has not been written successfully. m_dirty stands for edits
 * not yet written, m_typing for text in a field that has not been left.
 */
#include "settings_ui/settingswindow.h"

#include "settings_ui/settingscategories.h"
#include "settings_ui/settingspage.h"

#include "ui/messageprompt.h"
#include "model/datastore.h"
#include "ui/editaccess.h"
#include "ui/settingsnotifier.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A column without margins or gaps, the frame's panes and footer.
QVBoxLayout *tightColumn(QWidget *owner)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

SettingsWindow::SettingsWindow(DataStore *store, Writer writer, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_writer(std::move(writer))
{
    setWindowTitle(tr("Einstellungen"));
    setMinimumSize(1000, 700);
    // One slot per category, null until its page is built. It has to be sized before setupUi(),
    // which ends by selecting row 0 and so builds the first page.
    m_pages.fill(nullptr, settingsCategories().size());
    setupUi();
}

void SettingsWindow::setupUi()
{
    QVBoxLayout *layout = tightColumn(this);

    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->setChildrenCollapsible(false);

    QWidget *left = createCategoryList();
    left->setMinimumWidth(250);
    left->setMaximumWidth(300);
    splitter->addWidget(left);

    auto *right = new QWidget;
    QVBoxLayout *rightLayout = tightColumn(right);
    m_pageStack = new QStackedWidget;
    m_pageStack->setObjectName(QStringLiteral("settingsPages"));
    m_pageStack->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_placeholder = new QLabel(tr("Wählen Sie eine Kategorie aus der linken Liste aus."));
    m_placeholder->setObjectName(QStringLiteral("settingsPlaceholder"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setProperty("variant", QStringLiteral("secondary"));
    m_pageStack->addWidget(m_placeholder);
    rightLayout->addWidget(m_pageStack, 1);
    splitter->addWidget(right);

    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({250, 650});
    layout->addWidget(splitter, 1);

    m_applyTimer = new QTimer(this);
    // Single shot, and started anew by each edit, so a quick run of changes ends in one write.
    m_applyTimer->setSingleShot(true);
    connect(m_applyTimer, &QTimer::timeout, this, &SettingsWindow::persistSettings);

    layout->addWidget(createFooter(), 0);

    // Connected last, because selecting the first row runs onCategoryChanged() at once, and that
    // needs the page stack, the placeholder and the footer's Apply button to exist.
    connect(m_categoryList, &QListWidget::currentRowChanged, this, &SettingsWindow::onCategoryChanged);
    m_categoryList->setCurrentRow(0);
}

QWidget *SettingsWindow::createCategoryList()
{
    auto *pane = new QWidget;
    QVBoxLayout *layout = tightColumn(pane);
    m_categoryList = new QListWidget;
    m_categoryList->setObjectName(QStringLiteral("settingsCategories"));
    m_categoryList->setSpacing(2);
    for (const SettingsCategory &category : settingsCategories()) {
        // The context must be the one the names were marked with in the category table, or the
        // lookup finds no translation.
        auto *item = new QListWidgetItem(QCoreApplication::translate("SettingsWindow", category.name), m_categoryList);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    layout->addWidget(m_categoryList);
    return pane;
}

QWidget *SettingsWindow::createFooter()
{
    auto *footer = new QFrame;
    footer->setObjectName(QStringLiteral("settingsFooter"));
    footer->setFrameShape(QFrame::NoFrame);
    QVBoxLayout *footerLayout = tightColumn(footer);

    auto *divider = new QFrame;
    divider->setObjectName(QStringLiteral("divider"));
    divider->setProperty("variant", QStringLiteral("divider"));
    divider->setFixedHeight(1);
    footerLayout->addWidget(divider);

    auto *row = new QWidget;
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(16, 10, 16, 12);
    rowLayout->setSpacing(8);
    m_statusLabel = new QLabel;
    m_statusLabel->setObjectName(QStringLiteral("settingsStatus"));
    m_statusLabel->setProperty("variant", QStringLiteral("secondary"));
    rowLayout->addWidget(m_statusLabel, 1);
    auto *ok = new QPushButton(tr("OK"));
    ok->setProperty("variant", QStringLiteral("primary"));
    rowLayout->addWidget(ok);
    auto *cancel = new QPushButton(tr("Abbrechen"));
    rowLayout->addWidget(cancel);
    m_applyButton = new QPushButton(tr("Anwenden"));
    m_applyButton->setEnabled(false);
    rowLayout->addWidget(m_applyButton);
    // Return in a field ends its edit and nothing more: no button is the
    // default, or Enter in the backup path would close the window.
    for (QPushButton *button : {ok, cancel, m_applyButton})
        button->setAutoDefault(false);
    footerLayout->addWidget(row);

    connect(ok, &QPushButton::clicked, this, &SettingsWindow::onOkClicked);
    connect(cancel, &QPushButton::clicked, this, &SettingsWindow::onCancelClicked);
    connect(m_applyButton, &QPushButton::clicked, this, &SettingsWindow::onApplyClicked);
    return footer;
}

SettingsPage *SettingsWindow::page(int row) const
{
    // A row outside the list gives null, just like a category whose page has not been built.
    return m_pages.value(row, nullptr);
}

void SettingsWindow::onCategoryChanged(int currentRow)
{
    // Choosing a category is no edit: it builds and shows, nothing more.
    if (currentRow < 0 || !m_pageStack)
        return;
    // Does nothing when the page exists or the category has no maker, so page() below decides
    // between the page and the placeholder.
    createPage(currentRow);
    if (SettingsPage *built = page(currentRow)) {
        m_pageStack->setCurrentWidget(built);
        return;
    }
    const QListWidgetItem *item = m_categoryList->item(currentRow);
    m_placeholder->setText(tr("Einstellungen für: %1\n\n(Funktionalität wird noch implementiert)")
                               .arg(item ? item->text() : QString()));
    m_pageStack->setCurrentWidget(m_placeholder);
}

void SettingsWindow::createPage(int row)
{
    // A page is built once and then kept, so edits not collected yet survive a change of category.
    if (row < 0 || row >= m_pages.size() || m_pages.at(row))
        return;
    const SettingsCategory &category = settingsCategories().at(row);
    if (!category.make)
        return;
    m_pageStack->setUpdatesEnabled(false);
    SettingsPage *built = category.make(m_store, m_pageStack);
    built->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Loaded before its signals are connected, so filling the controls cannot mark the window
    // dirty.
    built->load();
    connect(built, &SettingsPage::edited, this, &SettingsWindow::markDirty);
    // Typing enables Apply but does not start the timer: half-typed text is not written until the
    // field is left or the user applies.
    connect(built, &SettingsPage::typing, this, [this] {
        m_typing = true;
        updateApplyButton();
    });
    // Return confirms a field; it must not press a button of the window.
    for (QPushButton *button : built->findChildren<QPushButton *>())
        button->setAutoDefault(false);
    m_pages[row] = built;
    m_pageStack->addWidget(built);
    m_pageStack->setUpdatesEnabled(true);
}

void SettingsWindow::loadAllSettings()
{
    // While this is set, markDirty() and collectSettings() return at once, so the reload neither
    // starts the timer nor writes to the store.
    m_loading = true;
    for (SettingsPage *built : std::as_const(m_pages)) {
        if (built)
            built->load();
    }
    m_loading = false;
}

void SettingsWindow::markDirty()
{
    if (m_loading)
        return;
    m_dirty = true;
    // An edit has arrived, so the window is now dirty rather than merely being typed in.
    m_typing = false;
    updateApplyButton();
    // Starting a running timer restarts it: the delay counts from the latest edit, not from the
    // first.
    m_applyTimer->start(m_applyDelayMs);
}

void SettingsWindow::updateApplyButton()
{
    m_applyButton->setEnabled((m_dirty || m_typing) && !m_saving);
}

void SettingsWindow::endTypedEdit()
{
    // A field reports its edit only on Return or when it loses focus, so text still being typed
    // would be missing from the collection. Emitting the signal by hand runs the page's own
    // handlers, which touch the key and thereby mark the window dirty. The ancestor check limits
    // this to fields on the pages.
    auto *edit = qobject_cast<QLineEdit *>(focusWidget());
    if (edit && edit->isModified() && m_pageStack->isAncestorOf(edit))
        emit edit->editingFinished();
    m_typing = false;
}

void SettingsWindow::collectSettings()
{
    if (!m_store || m_loading)
        return;
    // Goes through every page built so far, not just the visible one, since edits may wait on a
    // category the user has left.
    for (SettingsPage *built : std::as_const(m_pages)) {
        if (!built || !built->hasEdits())
            continue;
        const QVariantMap edits = built->takeEdits();
        if (edits.isEmpty())
            continue;
        const ModelData::SettingsGroup group = built->group();
        // Must come before setSettings(): it takes the group as it was, together with the keys
        // about to change, and after the call those former values would be gone.
        m_snapshot.keep(int(group), m_store->settings(group), edits.keys());
        m_store->setSettings(group, edits);
    }
}

void SettingsWindow::persistSettings()
{
    // A direct call takes the place of the pending automatic write.
    m_applyTimer->stop();
    // The timer applies without being asked: a refusal waits for an
    // explicit Apply, which says why.
    if (!m_store || !m_dirty || !EditAccess::mayEdit(m_store, EditArea::Settings))
        return;
    // For the timer this is where the edits reach the store. After Apply they have already been
    // collected, and this pass finds only what came in since.
    collectSettings();

    WriteResult result;
    if (m_writer)
        result = m_writer();
    // On failure the snapshot is left alone, so Cancel can still take the new values out of the
    // store.
    if (!result.ok) {
        const QString text =
            result.notActivated
                ? tr("Gespeicherte Einstellungen konnten nicht aktiviert werden:\n%1").arg(result.targetPath)
                : tr("Einstellungen konnten nicht gespeichert werden:\n%1")
                      .arg(result.error.isEmpty() ? result.targetPath : result.error);
        MessagePrompt::warning(this, tr("Fehler"), text);
        return; // still dirty: Apply stays enabled
    }
    // From here on Cancel cannot go back behind this state. Since the timer writes too, Cancel
    // undoes only what came after the last successful write.
    m_snapshot.written();
    m_dirty = false;
    updateApplyButton();
    SettingsNotifier::instance()->notifySettingsChanged(QStringLiteral("all"), {});
}

void SettingsWindow::onApplyClicked()
{
    if (!m_store || m_saving || !EditAccess::allowed(this, m_store, EditArea::Settings))
        return;
    // Order matters: the open field reports its edit first, then the pages are collected, then
    // listeners hear of it with the store up to date.
    endTypedEdit();
    collectSettings();
    emit settingsApplied();
    // Written even when nothing changed: the user asked for it.
    m_dirty = true;
    // Turns away another Apply while this one runs and keeps the button disabled for that time.
    m_saving = true;
    updateApplyButton();
    m_statusLabel->setText(tr("Speichern…"));
    persistSettings();
    m_saving = false;
    // persistSettings() clears m_dirty only on success, so the flag doubles as its result.
    m_statusLabel->setText(m_dirty ? tr("Speichern fehlgeschlagen.") : tr("Einstellungen übernommen."));
    // The update inside persistSettings() ran while m_saving was still set. This one enables the
    // button again after a failure, so the user can retry.
    updateApplyButton();
}

void SettingsWindow::onOkClicked()
{
    // Refused, the window stays open: the edits are neither stored nor lost.
    if (m_store && !EditAccess::allowed(this, m_store, EditArea::Settings))
        return;
    onApplyClicked();
    accept();
}

void SettingsWindow::discardUnwritten()
{
    if (m_store) {
        // A group can need both steps: former values are written back, and keys listed as removed
        // are taken out, so that their controls show the catalogue's value again.
        const QMap<int, SettingsSnapshot::Restore> restores = m_snapshot.restores();
        for (auto it = restores.cbegin(); it != restores.cend(); ++it) {
            const auto group = ModelData::SettingsGroup(it.key());
            if (!it.value().values.isEmpty())
                m_store->setSettings(group, it.value().values);
            if (!it.value().removed.isEmpty())
                m_store->removeSettings(group, it.value().removed);
        }
    }
    m_snapshot.written();
    // Reloading the built pages replaces typed text and drops edits that were never collected.
    loadAllSettings();
}

void SettingsWindow::onCancelClicked()
{
    // Stopped first, so the timer cannot write the very edits being discarded.
    m_applyTimer->stop();
    if (m_dirty || m_typing || !m_snapshot.isEmpty())
        discardUnwritten();
    m_dirty = false;
    m_typing = false;
    updateApplyButton();
    reject();
}

void SettingsWindow::closeEvent(QCloseEvent *event)
{
    // Nothing is pending, so the dialog closes without asking.
    if (!m_dirty && !m_typing) {
        QDialog::closeEvent(event);
        return;
    }
    MessagePrompt::Request question;
    question.parent = this;
    question.icon = QMessageBox::Question;
    question.title = tr("Ungespeicherte Änderungen");
    question.text = tr("Es gibt ungespeicherte Einstellungsänderungen. Möchten Sie diese anwenden?");
    question.buttons = QMessageBox::Apply | QMessageBox::Discard | QMessageBox::Cancel;
    question.defaultButton = QMessageBox::Apply;
    const QMessageBox::StandardButton answer = MessagePrompt::show(question);

    if (answer == QMessageBox::Apply) {
        // Refused, the window stays open with its edits, and the user can still discard them.
        if (!EditAccess::allowed(this, m_store, EditArea::Settings)) {
            event->ignore();
            return;
        }
        // If text was only being typed, m_dirty is not set yet. The edit reported here sets it;
        // without it persistSettings() would return without writing.
        endTypedEdit();
        collectSettings();
        emit settingsApplied();
        persistSettings();
    } else if (answer == QMessageBox::Discard) {
        m_applyTimer->stop();
        discardUnwritten();
    } else {
        // Cancel, or any other answer, keeps the window open and leaves the edits and a running
        // timer as they are.
        event->ignore();
        return;
    }
    m_dirty = false;
    m_typing = false;
    updateApplyButton();
    m_applyTimer->stop();
    event->accept();
}
