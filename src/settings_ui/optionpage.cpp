/*
 * Builds a form in one group box and makes sure that stored numbers outside a spin box's range are
 * replaced by the limited ones. The ranged bind methods record a range test per key; load runs the
 * tests on the stored group and keeps the failing keys in m_limited. While that set has entries
 * hasEdits is true, and takeEdits adds their shown values and empties it.
 */
#include "settings_ui/optionpage.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

OptionPage::OptionPage(DataStore *store, ModelData::SettingsGroup group, QList<SettingsKey> catalogue,
                       const QString &title, QWidget *parent)
    : SettingsPage(store, group, std::move(catalogue), parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(15, 15, 15, 15);
    auto *box = new QGroupBox(title);
    m_form = new QFormLayout(box);
    m_layout->addWidget(box);
    m_layout->addStretch();
}

void OptionPage::load()
{
    SettingsPage::load();
    m_limitedValues.clear();
    const QVariantMap stored = storedGroup();
    // The stored values are tested, not the widgets, which have already clamped them. With a range
    // of 1-65535 a stored 0 fails, the box shows 1, and the key is noted. A key that is not stored
    // is never noted.
    for (const Ranged &ranged : std::as_const(m_ranged)) {
        if (stored.contains(ranged.key) && !ranged.fits(stored.value(ranged.key)))
            m_limited.insert(ranged.key);
        else
            m_limited.remove(ranged.key);
    }
}

QVariantMap OptionPage::takeEdits()
{
    const QSet<QString> limited = m_limited;
    m_limited.clear();
    QVariantMap edits = SettingsPage::takeEdits();
    for (const QString &key : limited) {
        // A value the user changed is already among the edits and needs no second entry.
        if (edits.contains(key))
            continue;
        if (auto *spin = findChild<QSpinBox *>(key))
            edits.insert(key, spin->value());
        else if (auto *real = findChild<QDoubleSpinBox *>(key))
            edits.insert(key, real->value());
    }
    return edits;
}

bool OptionPage::hasEdits() const
{
    return SettingsPage::hasEdits() || !m_limited.isEmpty();
}

// The test reads the limits when load runs it, so a range set after binding still counts. Text
// that is no number reads as 0: it passes a range of 0-365 but fails one of 1-90.
QSpinBox *OptionPage::bindRangedSpin(QSpinBox *spin, const QString &key)
{
    m_ranged.append({key, [spin](const QVariant &value) {
                         const int number = value.toInt();
                         return number >= spin->minimum() && number <= spin->maximum();
                     }});
    return bindSpin(spin, key);
}

QDoubleSpinBox *OptionPage::bindRangedDouble(QDoubleSpinBox *spin, const QString &key)
{
    // takeEdits finds the box again by this name, so it must equal the key.
    spin->setObjectName(key);
    bind(key, [spin] { return QVariant(spin->value()); },
         [spin](const QVariant &value) { spin->setValue(value.toDouble()); });
    connect(spin, &QDoubleSpinBox::valueChanged, this, [this, key] { touch(key); });
    m_ranged.append({key, [spin](const QVariant &value) {
                         const double number = value.toDouble();
                         return number >= spin->minimum() && number <= spin->maximum();
                     }});
    return spin;
}

QPlainTextEdit *OptionPage::bindPlainText(QPlainTextEdit *edit, const QString &key)
{
    edit->setObjectName(key);
    edit->setMaximumHeight(120);
    bind(key, [edit] { return QVariant(edit->toPlainText()); },
         [edit](const QVariant &value) { edit->setPlainText(value.toString()); });
    connect(edit, &QPlainTextEdit::textChanged, this, [this, key] { touch(key); });
    return edit;
}
