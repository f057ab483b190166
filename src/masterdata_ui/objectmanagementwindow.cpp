/*
 * Builds the dialog for properties and their rental units and handles the property side: choosing,
 * editing, adding and deleting. Choosing a row loads the record into the form, and each change to
 * a field writes the whole record back at once, so there is no save button. Three flags keep these
 * paths apart: m_loading stops the form from saving while it is being filled, m_removingRows
 * ignores selection changes while rows disappear, and m_writing keeps the window from reacting to
 * its own writes. Changes made elsewhere reach the window through the store's signal, which
 * selects the current records again.
 */
#include "masterdata_ui/objectmanagementwindow.h"

#include "masterdata_ui/objectmanagementwindow_parts.h"
#include "masterdata_ui/propertylistmodels.h"
#include "masterdata_ui/rowremovalwatch.h"

#include "ui/messageprompt.h"
#include "model/datastore.h"
#include "model/referencedata.h"
#include "ui/amountspinbox.h"
#include "ui/iconfont.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace PropertyWindowParts;

namespace PropertyWindowParts {

// The flag is handed on by reference, so it must live as long as the view; the property list
// passes a member of the window.
QListView *recordListView(QWidget *parent, QAbstractItemModel *model, bool &removing)
{
    auto *view = new QListView(parent);
    view->setAlternatingRowColors(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Set up before setModel(), because Qt calls slots in the order they were connected. What is
    // connected to the model here runs ahead of the view's own handling of a removal, which may
    // already move the current row.
    watchRowRemoval(model, view, removing);
    view->setModel(model);
    return view;
}

QSplitter *listBesideForm(QWidget *page, QWidget *left, QWidget *right)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(Qt::Horizontal, page);
    splitter->setChildrenCollapsible(false);
    left->setMinimumWidth(220);
    left->setMaximumWidth(320);
    splitter->addWidget(left);
    splitter->addWidget(right);
    // Factor 0 against 1 gives extra width to the form when the window grows. The list stays
    // between 220 and 320 pixels, and neither side can be dragged shut.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter);
    return splitter;
}

// Both lists must hold at least three entries in the order add, edit, delete, since they are read
// by the same index as the icons.
QHBoxLayout *iconButtonRow(QWidget *owner, const QStringList &toolTips, const QList<std::function<void()>> &actions)
{
    static const IconFont::Icon icons[] = {IconFont::Icon::Add, IconFont::Icon::Edit, IconFont::Icon::Delete};
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    for (int i = 0; i < 3; ++i) {
        auto *button = new QPushButton(owner);
        IconFont::setupButton(button, IconFont::glyph(icons[i]), 28, 28, 11);
        button->setToolTip(toolTips.at(i));
        QObject::connect(button, &QPushButton::clicked, owner, actions.at(i));
        row->addWidget(button);
    }
    row->addStretch();
    return row;
}

void selectKeeping(QComboBox *combo, int index, const QVariant &stored, const QString &text)
{
    // Runs from the end because removing an item shifts those after it. Going forward, the item
    // after a removed one would be skipped.
    for (int i = combo->count() - 1; i >= 0; --i) {
        if (combo->itemData(i, kKeptEntryRole).toBool())
            combo->removeItem(i);
    }
    // A negative index means the box does not offer the stored value. It is added as an entry of
    // its own and marked with the role, so that the next call can tell it from the regular ones
    // and remove it.
    if (index < 0) {
        combo->addItem(text, stored);
        index = combo->count() - 1;
        combo->setItemData(index, true, kKeptEntryRole);
    }
    combo->setCurrentIndex(index);
}

} // namespace PropertyWindowParts

// Without a store the pages are still built, but no record is chosen and no change signal is
// connected.
ObjectManagementWindow::ObjectManagementWindow(DataStore *store, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
{
    setWindowTitle(tr("Objektverwaltung"));
    setMinimumSize(780, 520);
    resize(860, 560);
    setupUi();
    if (m_store) {
        selectProperty(0);
        refreshRoomList();
        // After the lists' models, so they are up to date when the window
        // chooses its records again.
        connect(m_store, &DataStore::changed, this, &ObjectManagementWindow::onModelChanged);
    }
}

ObjectManagementWindow::~ObjectManagementWindow() = default;

QStringList ObjectManagementWindow::timeZones()
{
    return {QStringLiteral("Europe/Berlin"), QStringLiteral("Europe/Vienna"), QStringLiteral("Europe/Zurich"),
            QStringLiteral("Europe/Amsterdam"), QStringLiteral("Europe/Paris"), QStringLiteral("Europe/London"),
            QStringLiteral("UTC")};
}

// An index outside the existing tabs is ignored, so callers need not know how many there are.
void ObjectManagementWindow::setCurrentTab(int index)
{
    if (m_tabs && index >= 0 && index < m_tabs->count())
        m_tabs->setCurrentIndex(index);
}

void ObjectManagementWindow::setupUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    m_tabs = new QTabWidget(this);
    m_tabs->addTab(createPropertyPage(), tr("Objekte"));
    m_tabs->addTab(createRoomPage(), tr("Mieteinheiten"));
    layout->addWidget(m_tabs, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    auto *close = new QPushButton(tr("Schließen"), this);
    close->setMinimumWidth(100);
    // Closing has nothing left to write, since changes to the property form are stored as they are
    // made.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(close);
    layout->addLayout(bottom);
}

QWidget *ObjectManagementWindow::createPropertyPage()
{
    auto *page = new QWidget;
    auto *left = new QWidget;
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(6);
    m_propertyModel = propertyList(this);
    m_propertyModel->setDataStore(m_store);
    m_propertyList = recordListView(left, m_propertyModel, m_removingRows);
    // The view gets its selection model in setModel(), so this connection is only possible after
    // recordListView() has returned.
    connect(m_propertyList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ObjectManagementWindow::onPropertySelectionChanged);
    leftLayout->addWidget(m_propertyList, 1);
    leftLayout->addLayout(iconButtonRow(this, {tr("Neues Objekt"), tr("Objekt bearbeiten"), tr("Objekt löschen")},
                                        {[this] { onAddProperty(); }, [this] { onEditProperty(); },
                                         [this] { onDeleteProperty(); }}));

    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(8, 0, 0, 0);
    auto *form = alignedForm();
    m_nameEdit = new QLineEdit(right);
    m_timezoneCombo = new QComboBox(right);
    m_timezoneCombo->addItems(timeZones());
    m_checkInEdit = new QTimeEdit(right);
    m_checkInEdit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_checkOutEdit = new QTimeEdit(right);
    m_checkOutEdit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_colorButton = new QPushButton(tr("Farbe"), right);
    m_colorButton->setFixedWidth(80);
    form->addRow(tr("Name:"), m_nameEdit);
    form->addRow(tr("Zeitzone:"), m_timezoneCombo);
    form->addRow(tr("Anreise ab:"), m_checkInEdit);
    form->addRow(tr("Abreise bis:"), m_checkOutEdit);
    form->addRow(tr("Farbe:"), m_colorButton);
    rightLayout->addLayout(form);

    auto *inner = new QTabWidget(right);
    auto *address = new QWidget;
    auto *addressForm = alignedForm();
    address->setLayout(addressForm);
    m_streetEdit = new QLineEdit(address);
    m_zipEdit = new QLineEdit(address);
    m_cityEdit = new QLineEdit(address);
    m_stateEdit = new QLineEdit(address);
    m_countryEdit = new QLineEdit(address);
    addressForm->addRow(tr("Straße:"), m_streetEdit);
    addressForm->addRow(tr("PLZ:"), m_zipEdit);
    addressForm->addRow(tr("Ort:"), m_cityEdit);
    addressForm->addRow(tr("Bundesland:"), m_stateEdit);
    addressForm->addRow(tr("Land:"), m_countryEdit);
    inner->addTab(address, tr("Anschrift"));

    auto *amenities = new QWidget;
    auto *amenitiesLayout = new QVBoxLayout(amenities);
    m_amenitiesEdit = new QPlainTextEdit(amenities);
    amenitiesLayout->addWidget(m_amenitiesEdit);
    inner->addTab(amenities, tr("Ausstattung"));

    auto *children = new QWidget;
    auto *childForm = alignedForm();
    children->setLayout(childForm);
    m_childAgeSpin = new QSpinBox(children);
    m_childAgeSpin->setRange(0, 18);
    m_childDiscountSpin = new AmountSpinBox(children);
    m_childDiscountSpin->setRange(0, 100);
    m_childDiscountSpin->setDecimals(1);
    m_childDiscountSpin->setSuffix(QStringLiteral(" %"));
    childForm->addRow(tr("Kinder bis Alter:"), m_childAgeSpin);
    childForm->addRow(tr("Rabatt:"), m_childDiscountSpin);
    inner->addTab(children, tr("Kinderrabatt"));
    rightLayout->addWidget(inner, 1);

    listBesideForm(page, left, right);

    // The fields are connected once they are fully set up, so adding the time zones and setting
    // the ranges above does not set off a save. The colour button is handled apart, because its
    // value is not kept in an input field.
    const auto changed = [this] { onPropertyFieldChanged(); };
    for (QLineEdit *edit : {m_nameEdit, m_streetEdit, m_zipEdit, m_cityEdit, m_stateEdit, m_countryEdit})
        connect(edit, &QLineEdit::textChanged, this, changed);
    connect(m_timezoneCombo, &QComboBox::currentTextChanged, this, changed);
    connect(m_checkInEdit, &QTimeEdit::timeChanged, this, changed);
    connect(m_checkOutEdit, &QTimeEdit::timeChanged, this, changed);
    connect(m_amenitiesEdit, &QPlainTextEdit::textChanged, this, changed);
    connect(m_childAgeSpin, &QSpinBox::valueChanged, this, changed);
    connect(m_childDiscountSpin, &QDoubleSpinBox::valueChanged, this, changed);
    connect(m_colorButton, &QPushButton::clicked, this, &ObjectManagementWindow::pickPropertyColor);
    return page;
}

// Makes the property current and loads it. An id without a row falls back to the first row, which
// is how a call with 0 chooses a property after the start or a deletion. With an empty list the
// current id becomes 0 and the form is disabled.
void ObjectManagementWindow::selectProperty(int propertyId)
{
    if (m_propertyModel->rowCount() == 0) {
        m_currentPropertyId = 0;
        setPropertyFormEnabled(false);
        return;
    }
    // Choosing the row would already load the record through the selection signal, but that signal
    // does not come when the row is current anyway. So it is muted here, and the load is called
    // once explicitly below.
    m_loading = true;
    m_propertyList->setCurrentIndex(m_propertyModel->index(std::max(0, m_propertyModel->rowOfId(propertyId)), 0));
    m_loading = false;
    onPropertySelectionChanged();
}

void ObjectManagementWindow::onPropertySelectionChanged()
{
    const QModelIndex current = m_propertyList->currentIndex();
    // While rows are being removed, the view may move to a neighbouring row for a moment. Loading
    // then would put a record into the form that nobody chose.
    if (m_loading || m_removingRows || !current.isValid())
        return;
    loadPropertyData(m_propertyModel->idAt(current.row()));
}

void ObjectManagementWindow::loadPropertyData(int propertyId)
{
    // Filling the fields emits the same signals as typing. Without this flag the first setText()
    // would save a record made up half of the new property and half of the one shown before.
    m_loading = true;
    m_currentPropertyId = propertyId;
    const Property *stored = m_store ? m_store->reference().propertyById(propertyId) : nullptr;
    if (stored) {
        // Copied, so that the values stay the same while the form is filled, whatever happens to
        // the store's own record.
        const Property property = *stored;
        setPropertyFormEnabled(true);
        m_nameEdit->setText(property.name);
        // A zone the list does not offer stays as stored until the user picks another.
        selectKeeping(m_timezoneCombo, m_timezoneCombo->findText(property.timezone), QVariant(),
                      property.timezone);
        m_checkInEdit->setTime(property.check_in_from);
        m_checkOutEdit->setTime(property.check_out_until);
        m_streetEdit->setText(property.street);
        m_zipEdit->setText(property.zip);
        m_cityEdit->setText(property.city);
        m_stateEdit->setText(property.federal_state);
        m_countryEdit->setText(property.country);
        m_amenitiesEdit->setPlainText(property.amenities);
        m_childAgeSpin->setValue(property.child_discount_age);
        m_childDiscountSpin->setValue(property.child_discount_percent);
        m_currentColor = property.color;
        paintColorButton();
    } else {
        // If the property is no longer in the store, the form is disabled and its old contents
        // cannot be edited.
        setPropertyFormEnabled(false);
    }
    m_loading = false;
}

void ObjectManagementWindow::setPropertyFormEnabled(bool enabled)
{
    const QList<QWidget *> widgets{m_nameEdit,  m_timezoneCombo, m_checkInEdit,   m_checkOutEdit, m_streetEdit,
                                   m_zipEdit,   m_cityEdit,      m_stateEdit,     m_countryEdit,  m_amenitiesEdit,
                                   m_childAgeSpin, m_childDiscountSpin, m_colorButton};
    for (QWidget *widget : widgets)
        widget->setEnabled(enabled);
}

// Runs for each single change: typing "Hof" into an empty name field stores "H", "Ho" and "Hof" in
// turn. Only changes made while a record is loading are left out.
void ObjectManagementWindow::onPropertyFieldChanged()
{
    if (m_loading)
        return;
    saveCurrentProperty();
}

// Writes the form into the current property. With no store, no chosen property or a record that
// has vanished, it does nothing.
void ObjectManagementWindow::saveCurrentProperty()
{
    if (!m_store || m_currentPropertyId < 1 || m_loading)
        return;
    const Property *stored = m_store->reference().propertyById(m_currentPropertyId);
    if (!stored)
        return;
    // Starts from the stored record, so members without a field in the form keep their values.
    Property property = *stored;
    property.name = m_nameEdit->text().trimmed();
    property.timezone = m_timezoneCombo->currentText();
    property.check_in_from = m_checkInEdit->time();
    property.check_out_until = m_checkOutEdit->time();
    property.street = m_streetEdit->text();
    property.zip = m_zipEdit->text();
    property.city = m_cityEdit->text();
    property.federal_state = m_stateEdit->text();
    property.country = m_countryEdit->text();
    property.amenities = m_amenitiesEdit->toPlainText();
    property.child_discount_age = m_childAgeSpin->value();
    property.child_discount_percent = m_childDiscountSpin->value();
    property.color = m_currentColor;
    {
        // Limited to the write itself. onModelChanged() returns at once while m_writing is set, so
        // the form is not loaded again under the user's cursor; dataChanged is sent after the
        // block has ended.
        const OwnWrite write(m_writing);
        m_store->reference().updateProperty(property); // also renames its units' building
    }
    emit dataChanged();
}

void ObjectManagementWindow::paintColorButton()
{
    m_colorButton->setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid palette(mid);").arg(m_currentColor));
}

void ObjectManagementWindow::pickPropertyColor()
{
    if (m_currentPropertyId <= 0)
        return;
    const QColor picked = QColorDialog::getColor(QColor(m_currentColor), this, tr("Objektfarbe"));
    // Cancelling the colour dialog returns an invalid colour, and the property keeps the one it
    // has.
    if (!picked.isValid())
        return;
    // Has to be set before onPropertyFieldChanged(), because saveCurrentProperty() reads the
    // colour from this member and not from the button.
    m_currentColor = picked.name(); // "#rrggbb", lower case
    paintColorButton();
    onPropertyFieldChanged();
}

QString ObjectManagementWindow::askName(const QString &title, const QString &label)
{
    bool ok = false;
    const QString text = QInputDialog::getText(this, title, label, QLineEdit::Normal, QString(), &ok);
    // Cancelling and entering only blanks both give an empty string, so callers need a single test
    // for "no name".
    return ok ? text.trimmed() : QString();
}

void ObjectManagementWindow::onAddProperty()
{
    if (!m_store)
        return;
    const QString name = askName(tr("Neues Objekt"), tr("Name des Objekts:"));
    if (name.isEmpty())
        return;
    // Apart from the name, the new property starts with the default values of the type. The rest
    // is filled in through the form, which selectProperty() loads next.
    Property property;
    property.name = name;
    {
        const OwnWrite write(m_writing);
        m_currentPropertyId = m_store->reference().addProperty(property);
    }
    // onModelChanged() skips the window's own write, so the new row is selected and the rooms are
    // refreshed here.
    selectProperty(m_currentPropertyId);
    refreshRoomList();
    emit dataChanged();
}

void ObjectManagementWindow::onEditProperty()
{
    // With no property chosen there is nothing to edit, so the button adds one instead. Otherwise
    // it only moves to the name field, since the form can be edited at any time.
    if (m_currentPropertyId <= 0) {
        onAddProperty();
        return;
    }
    m_nameEdit->setFocus();
    m_nameEdit->selectAll();
}

void ObjectManagementWindow::onDeleteProperty()
{
    if (!m_store || m_currentPropertyId <= 0)
        return;
    const Property *property = m_store->reference().propertyById(m_currentPropertyId);
    if (!property)
        return;
    // Checked before the question, so the user is not asked to confirm a deletion that is then
    // refused. Units still assigned would otherwise point to a property that no longer exists.
    if (!m_store->reference().roomsOfProperty(m_currentPropertyId).isEmpty()) {
        MessagePrompt::warning(this, tr("Objekt löschen"),
                               tr("Das Objekt kann nicht gelöscht werden, solange Mieteinheiten zugeordnet sind."));
        return;
    }
    // The id is kept before the question opens, so the deletion applies to the property named in
    // it even if the selection changes meanwhile.
    const int id = m_currentPropertyId;
    if (MessagePrompt::question(this, tr("Objekt löschen"),
                                tr("Möchten Sie das Objekt '%1' wirklich löschen?").arg(property->name))
        != QMessageBox::Yes)
        return;
    {
        const OwnWrite write(m_writing);
        m_store->reference().deleteProperty(id);
    }
    // The deleted id is dropped before a new selection is made. selectProperty(0) then takes the
    // first remaining property, or disables the form if none is left.
    m_currentPropertyId = 0;
    selectProperty(0);
    refreshRoomList();
    emit dataChanged();
}

void ObjectManagementWindow::onModelChanged(const ModelChange &change)
{
    // The window's own writes are followed up by the methods that made them. Reacting here as well
    // would reload the form after each typed character.
    if (m_writing)
        return;
    if (change.touches(ModelChange::Property) || change.touches(ModelChange::Room)
        || change.touches(ModelChange::RoomType)) {
        // The same id is chosen again, so a change made elsewhere updates the form without moving
        // the selection. If that property has been deleted, the first row takes its place.
        selectProperty(m_currentPropertyId);
        refreshRoomList();
    }
}
