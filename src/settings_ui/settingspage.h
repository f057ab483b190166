#pragma once

#include "model/modeldata.h"
#include "settings/settingscatalogue.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class DataStore;
class QAbstractButton;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLineEdit;
class QPlainTextEdit;
class QSlider;
class QSpinBox;
class QVBoxLayout;

// One page of the settings window: its controls, the settings group they
// edit and the keys the user changed since they were last collected. A
// control shows the stored value of its key, or the catalogue's value
// while the group lacks the key; only keys the user changed are handed
// back, so looking at a page stores nothing.
//
// A page binds each key to its control once (how to read it, how to show a
// value, which signal is a change by the user); loading and collecting are
// then the same for every page.
class SettingsPage : public QWidget
{
    Q_OBJECT

public:
    SettingsPage(DataStore *store, ModelData::SettingsGroup group, QList<SettingsKey> catalogue,
                 QWidget *parent = nullptr);

    ModelData::SettingsGroup group() const { return m_group; }

    // Shows the stored group in every control. Changes the controls make
    // on the way are no edits; edits not collected yet are dropped.
    virtual void load();
    // The changed keys with their controls' values; they count as
    // unchanged afterwards.
    virtual QVariantMap takeEdits();
    virtual bool hasEdits() const { return !m_touched.isEmpty(); }
    bool isLoading() const { return m_loading; }

signals:
    // The user changed a control.
    void edited();
    // The user types into a line edit; it counts as an edit once the field
    // is left, but the window may already apply it.
    void typing();

protected:
    DataStore *store() const { return m_store; }
    QVariantMap storedGroup() const;
    QVariant whenAbsent(const QString &key) const;

    // The user changed what `key` shows; ignored while loading.
    void touch(const QString &key);
    void bind(const QString &key, std::function<QVariant()> read, std::function<void(const QVariant &)> show);

    // Binders for the usual controls. Each names the control after its key
    // and takes the control's own change signal as the user's edit.
    QCheckBox *bindCheck(QCheckBox *box, const QString &key);
    QSpinBox *bindSpin(QSpinBox *spin, const QString &key);
    // A new spin box of that range and suffix for the key.
    QSpinBox *bindSpin(const QString &key, int minimum, int maximum, const QString &suffix = QString());
    QDoubleSpinBox *bindDouble(QDoubleSpinBox *spin, const QString &key);
    // Plain text; every keystroke is an edit.
    QPlainTextEdit *bindText(QPlainTextEdit *edit, const QString &key);
    // Mouse, keyboard and wheel alike: every value change is an edit.
    QSlider *bindSlider(QSlider *slider, const QString &key);
    // An edit once editing ends (Return or leaving the field), and only
    // when the text was typed; passing through a field changes nothing.
    QLineEdit *bindLine(QLineEdit *edit, const QString &key);
    // For every line edit of a page: runs `ended` once editing ends after
    // the user typed, and tells typing() on each keystroke before.
    void whenTyped(QLineEdit *edit, const std::function<void()> &ended);
    // A new line edit for the key, with that placeholder.
    QLineEdit *bindLine(const QString &key, const QString &placeholder = QString());
    // The item with exactly the stored text; another text leaves the combo
    // where it is.
    QComboBox *bindComboText(QComboBox *combo, const QString &key);
    // One radio button per choice (the stored text, the label) for a text
    // key, added to `box`, the first checked. A text no choice stands for
    // checks the `fallback` button; with -1 it leaves the buttons as they are.
    void bindRadios(QBoxLayout *box, const QString &key, const QList<QPair<QString, QString>> &choices,
                    int fallback = -1);
    // Two exclusive buttons for one text key: `first` stands for
    // `firstValue`, anything else shows `second` and is read as `secondValue`.
    void bindChoice(QAbstractButton *first, QAbstractButton *second, const QString &key,
                    const QString &firstValue, const QString &secondValue);

    // Names the control after its key, binds it and takes `changed` as the
    // user's edit.
    template<typename Control, typename Signal>
    Control *bindControl(Control *control, const QString &key, Signal changed, std::function<QVariant()> read,
                         std::function<void(const QVariant &)> show)
    {
        control->setObjectName(key);
        bind(key, std::move(read), std::move(show));
        connect(control, changed, this, [this, key] { touch(key); });
        return control;
    }

    // Runs `fill` as a load: control changes on the way are no edits.
    void whileLoading(const std::function<void()> &fill);

    // A titled box of form rows at the end of the page's column of boxes,
    // which keeps 15 px from the edges and leaves the rest of the height
    // empty below its last box.
    QFormLayout *addFormBox(const QString &title);

private:
    struct Field {
        QString key;
        std::function<QVariant()> read;
        std::function<void(const QVariant &)> show;
    };

    DataStore *m_store = nullptr;
    ModelData::SettingsGroup m_group;
    QList<SettingsKey> m_catalogue;
    QList<Field> m_fields;
    QSet<QString> m_touched;
    bool m_loading = false;
    QVBoxLayout *m_boxColumn = nullptr;
};
