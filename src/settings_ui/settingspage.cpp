#include "settings_ui/settingspage.h"

#include "model/datastore.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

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
    m_fields.append({key, std::move(read), std::move(show)});
}

void SettingsPage::whileLoading(const std::function<void()> &fill)
{
    const bool was = m_loading;
    m_loading = true;
    fill();
    m_loading = was;
}

QCheckBox *SettingsPage::bindCheck(QCheckBox *box, const QString &key)
{
    box->setObjectName(key);
    bind(key, [box] { return QVariant(box->isChecked()); },
         [box](const QVariant &value) { box->setChecked(value.toBool()); });
    connect(box, &QCheckBox::toggled, this, [this, key] { touch(key); });
    return box;
}

QSpinBox *SettingsPage::bindSpin(QSpinBox *spin, const QString &key)
{
    spin->setObjectName(key);
    bind(key, [spin] { return QVariant(spin->value()); },
         [spin](const QVariant &value) { spin->setValue(value.toInt()); });
    connect(spin, &QSpinBox::valueChanged, this, [this, key] { touch(key); });
    return spin;
}

QDoubleSpinBox *SettingsPage::bindDouble(QDoubleSpinBox *spin, const QString &key)
{
    spin->setObjectName(key);
    bind(key, [spin] { return QVariant(spin->value()); },
         [spin](const QVariant &value) { spin->setValue(value.toDouble()); });
    connect(spin, &QDoubleSpinBox::valueChanged, this, [this, key] { touch(key); });
    return spin;
}

QPlainTextEdit *SettingsPage::bindText(QPlainTextEdit *edit, const QString &key)
{
    edit->setObjectName(key);
    bind(key, [edit] { return QVariant(edit->toPlainText()); },
         [edit](const QVariant &value) { edit->setPlainText(value.toString()); });
    connect(edit, &QPlainTextEdit::textChanged, this, [this, key] { touch(key); });
    return edit;
}

QSlider *SettingsPage::bindSlider(QSlider *slider, const QString &key)
{
    slider->setObjectName(key);
    bind(key, [slider] { return QVariant(slider->value()); },
         [slider](const QVariant &value) { slider->setValue(value.toInt()); });
    connect(slider, &QSlider::valueChanged, this, [this, key] { touch(key); });
    return slider;
}

QLineEdit *SettingsPage::bindLine(QLineEdit *edit, const QString &key)
{
    edit->setObjectName(key);
    bind(key, [edit] { return QVariant(edit->text()); },
         [edit](const QVariant &value) { edit->setText(value.toString()); });
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, key] {
        if (!edit->isModified())
            return;
        edit->setModified(false);
        touch(key);
    });
    return edit;
}

QComboBox *SettingsPage::bindComboText(QComboBox *combo, const QString &key)
{
    combo->setObjectName(key);
    bind(key, [combo] { return QVariant(combo->currentText()); },
         [combo](const QVariant &value) {
             const QString text = value.toString();
             if (text.isEmpty())
                 return;
             const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
             if (index >= 0)
                 combo->setCurrentIndex(index);
         });
    connect(combo, &QComboBox::currentTextChanged, this, [this, key] { touch(key); });
    return combo;
}

void SettingsPage::bindChoice(QAbstractButton *first, QAbstractButton *second, const QString &key,
                              const QString &firstValue, const QString &secondValue)
{
    first->setObjectName(key + QLatin1Char('_') + firstValue);
    second->setObjectName(key + QLatin1Char('_') + secondValue);
    bind(key, [first, firstValue, secondValue] { return QVariant(first->isChecked() ? firstValue : secondValue); },
         [first, second, firstValue](const QVariant &value) {
             if (value.toString() == firstValue)
                 first->setChecked(true);
             else
                 second->setChecked(true);
         });
    // Either button's toggle is the one edit of the key.
    connect(first, &QAbstractButton::toggled, this, [this, key] { touch(key); });
}

QFormLayout *SettingsPage::addFormBox(const QString &title)
{
    if (!m_boxColumn) {
        m_boxColumn = new QVBoxLayout(this);
        m_boxColumn->setContentsMargins(15, 15, 15, 15);
        m_boxColumn->addStretch();
    }
    auto *box = new QGroupBox(title);
    m_boxColumn->insertWidget(m_boxColumn->count() - 1, box);
    return new QFormLayout(box);
}
