/*
 * Implements the machinery the settings pages share: a list of bound fields, each a key with one
 * function to read its control and one to show a value. load() pushes the stored group through the
 * show functions, control signals go through touch(), which records the key and emits edited(),
 * and takeEdits() reads back just the recorded keys. A loading flag separates the two directions,
 * since controls emit the same change signals when code fills them. The binders adapt each kind of
 * control to this scheme.
 */
#include "settings_ui/settingspage.h"

#include "model/datastore.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

// No control is filled here, because the derived constructor has yet to bind its fields. Whoever
// creates a page calls load() afterwards.
SettingsPage::SettingsPage(DataStore *store, ModelData::SettingsGroup group, QList<SettingsKey> catalogue,
                           QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_group(group)
    , m_catalogue(std::move(catalogue))
{
}

QVariantMap SettingsPage::storedGroup() const
{
    // Without a store the group is empty, and load() then shows the catalogue's value for each
    // key.
    return m_store ? m_store->settings(m_group) : QVariantMap();
}

QVariant SettingsPage::whenAbsent(const QString &key) const
{
    return SettingsCatalogue::whenAbsent(m_catalogue, key);
}

void SettingsPage::load()
{
    const QVariantMap stored = storedGroup();
    whileLoading([this, &stored] {
        for (const Field &field : std::as_const(m_fields))
            field.show(stored.value(field.key, whenAbsent(field.key)));
    });
    m_touched.clear();
}

QVariantMap SettingsPage::takeEdits()
{
    QVariantMap edits;
    // Walking the bound fields means that a touched key without a binding is dropped. If a key
    // were bound twice, the later binding's value would win.
    for (const Field &field : std::as_const(m_fields)) {
        if (m_touched.contains(field.key))
            edits.insert(field.key, field.read());
    }
    m_touched.clear();
    return edits;
}

void SettingsPage::touch(const QString &key)
{
    if (m_loading)
        return;
    m_touched.insert(key);
    emit edited();
}

void SettingsPage::bind(const QString &key, std::function<QVariant()> read,
                        std::function<void(const QVariant &)> show)
{
    // Fields are shown in the order they were bound, which matters where one control's change
    // affects another.
    m_fields.append({key, std::move(read), std::move(show)});
}

void SettingsPage::whileLoading(const std::function<void()> &fill)
{
    // The former value is restored rather than false, so a fill nested inside load() does not end
    // the loading state early.
    const bool was = m_loading;
    m_loading = true;
    fill();
    m_loading = was;
}

QCheckBox *SettingsPage::bindCheck(QCheckBox *box, const QString &key)
{
    return bindControl(box, key, &QCheckBox::toggled, [box] { return QVariant(box->isChecked()); },
                       [box](const QVariant &value) { box->setChecked(value.toBool()); });
}

QSpinBox *SettingsPage::bindSpin(QSpinBox *spin, const QString &key)
{
    return bindControl(spin, key, &QSpinBox::valueChanged, [spin] { return QVariant(spin->value()); },
                       [spin](const QVariant &value) { spin->setValue(value.toInt()); });
}

QSpinBox *SettingsPage::bindSpin(const QString &key, int minimum, int maximum, const QString &suffix)
{
    auto *spin = new QSpinBox;
    // Raising the minimum can change the value, for example from 0 to 8. The signal is connected
    // only in the bindSpin() call below, so this does not count as an edit.
    spin->setRange(minimum, maximum);
    if (!suffix.isEmpty())
        spin->setSuffix(suffix);
    return bindSpin(spin, key);
}

QDoubleSpinBox *SettingsPage::bindDouble(QDoubleSpinBox *spin, const QString &key)
{
    return bindControl(spin, key, &QDoubleSpinBox::valueChanged, [spin] { return QVariant(spin->value()); },
                       [spin](const QVariant &value) { spin->setValue(value.toDouble()); });
}

QPlainTextEdit *SettingsPage::bindText(QPlainTextEdit *edit, const QString &key)
{
    return bindControl(edit, key, &QPlainTextEdit::textChanged, [edit] { return QVariant(edit->toPlainText()); },
                       [edit](const QVariant &value) { edit->setPlainText(value.toString()); });
}

QSlider *SettingsPage::bindSlider(QSlider *slider, const QString &key)
{
    return bindControl(slider, key, &QSlider::valueChanged, [slider] { return QVariant(slider->value()); },
                       [slider](const QVariant &value) { slider->setValue(value.toInt()); });
}

QLineEdit *SettingsPage::bindLine(QLineEdit *edit, const QString &key)
{
    edit->setObjectName(key);
    bind(key, [edit] { return QVariant(edit->text()); },
         [edit](const QVariant &value) { edit->setText(value.toString()); });
    // A line edit does not go through bindControl(), since it has to report one edit when the
    // input ends instead of one per keystroke.
    whenTyped(edit, [this, key] { touch(key); });
    return edit;
}

void SettingsPage::whenTyped(QLineEdit *edit, const std::function<void()> &ended)
{
    connect(edit, &QLineEdit::textEdited, this, [this] {
        if (!m_loading)
            emit typing();
    });
    connect(edit, &QLineEdit::editingFinished, this, [edit, ended] {
        // Typing sets the modified flag and setText() clears it, so a field that was merely passed
        // through or loaded stops here.
        if (!edit->isModified())
            return;
        // Cleared before the callback, so a further editingFinished, such as the one from leaving
        // the field after Return, does not report the same text twice.
        edit->setModified(false);
        ended();
    });
}

QLineEdit *SettingsPage::bindLine(const QString &key, const QString &placeholder)
{
    auto *edit = new QLineEdit;
    if (!placeholder.isEmpty())
        edit->setPlaceholderText(placeholder);
    return bindLine(edit, key);
}

QComboBox *SettingsPage::bindComboText(QComboBox *combo, const QString &key)
{
    return bindControl(combo, key, &QComboBox::currentTextChanged, [combo] { return QVariant(combo->currentText()); },
                       [combo](const QVariant &value) {
                           const QString text = value.toString();
                           if (text.isEmpty())
                               return;
                           const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
                           if (index >= 0)
                               combo->setCurrentIndex(index);
                       });
}

void SettingsPage::bindChoice(QAbstractButton *first, QAbstractButton *second, const QString &key,
                              const QString &firstValue, const QString &secondValue)
{
    first->setObjectName(key + QLatin1Char('_') + firstValue);
    second->setObjectName(key + QLatin1Char('_') + secondValue);
    bind(key, [first, firstValue, secondValue] { return QVariant(first->isChecked() ? firstValue : secondValue); },
         [first, second, firstValue](const QVariant &value) {
             // Only the button to be checked is set; the other one goes off because the two are
             // exclusive.
             if (value.toString() == firstValue)
                 first->setChecked(true);
             else
                 second->setChecked(true);
         });
    // Either button's toggle is the one edit of the key.
    connect(first, &QAbstractButton::toggled, this, [this, key] { touch(key); });
}

void SettingsPage::bindRadios(QBoxLayout *box, const QString &key, const QList<QPair<QString, QString>> &choices,
                              int fallback)
{
    auto *group = new QButtonGroup(this);
    QList<QRadioButton *> radios;
    for (const auto &choice : choices) {
        auto *radio = new QRadioButton(choice.second);
        radio->setObjectName(key + QLatin1Char('_') + choice.first);
        // The button's id is its position in `choices`, which is how the read function gets from
        // the checked button to the stored text.
        group->addButton(radio, int(radios.size()));
        radios.append(radio);
        box->addWidget(radio);
    }
    // At least one choice is required. The first is checked before the signal is connected, so
    // this is no edit.
    radios.first()->setChecked(true);
    // checkedId() is -1 when no button is checked; qMax turns that into the first choice.
    bind(key, [group, choices] { return QVariant(choices.at(qMax(0, group->checkedId())).first); },
         [radios, choices, fallback](const QVariant &value) {
             int index = fallback;
             for (int i = 0; i < choices.size(); ++i) {
                 if (value.toString() == choices.at(i).first)
                     index = i;
             }
             if (index >= 0)
                 radios.at(index)->setChecked(true);
         });
    // A switch toggles two buttons, one off and one on. Counting only the one going on makes it a
    // single edit.
    connect(group, &QButtonGroup::idToggled, this, [this, key](int, bool on) {
        if (on)
            touch(key);
    });
}

QFormLayout *SettingsPage::addFormBox(const QString &title)
{
    // The first call installs the page's layout, so this is for pages that do not set one of their
    // own.
    if (!m_boxColumn) {
        m_boxColumn = new QVBoxLayout(this);
        m_boxColumn->setContentsMargins(15, 15, 15, 15);
        m_boxColumn->addStretch();
    }
    auto *box = new QGroupBox(title);
    // The stretch stays last: with only the stretch present the count is 1 and the box goes to
    // index 0, the next one to index 1.
    m_boxColumn->insertWidget(m_boxColumn->count() - 1, box);
    return new QFormLayout(box);
}
