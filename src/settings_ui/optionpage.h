#pragma once

#include "settings_ui/settingspage.h"

#include <QSet>

class QDoubleSpinBox;
class QFormLayout;
class QPlainTextEdit;
class QVBoxLayout;

// An option page of one group box with a form. A stored number outside a
// spin box's range is shown limited, and the limited value goes back with
// the next collection although loading marked nothing as edited.
class OptionPage : public SettingsPage
{
    Q_OBJECT

public:
    OptionPage(DataStore *store, ModelData::SettingsGroup group, QList<SettingsKey> catalogue,
               const QString &title, QWidget *parent = nullptr);

    void load() override;
    QVariantMap takeEdits() override;
    bool hasEdits() const override;

protected:
    QVBoxLayout *pageLayout() const { return m_layout; }
    QFormLayout *form() const { return m_form; }

    QSpinBox *bindRangedSpin(QSpinBox *spin, const QString &key);
    QDoubleSpinBox *bindRangedDouble(QDoubleSpinBox *spin, const QString &key);
    // Plain text, line breaks kept; each change of the text is an edit.
    QPlainTextEdit *bindPlainText(QPlainTextEdit *edit, const QString &key);

private:
    struct Ranged {
        QString key;
        std::function<bool(const QVariant &)> fits;
    };
    QVBoxLayout *m_layout = nullptr;
    QFormLayout *m_form = nullptr;
    QList<Ranged> m_ranged;
    QSet<QString> m_limited;
    QVariantMap m_limitedValues;
};
