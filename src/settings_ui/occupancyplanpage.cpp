/*
 * Builds a tabbed settings page and ties its inputs to settings keys, through the base class's
 * bind helpers or through a pair of read and write functions given to bind. The constructor makes
 * all tabs once; afterwards values pass through those bindings, and a change by the user is
 * reported with touch(key). The colour and priority rows are generated from the settings
 * catalogue, so a status added there gets its row here without further code. The two "Standard"
 * buttons write preset values into the widgets and touch the keys, so they count as edits like any
 * other input.
 */
#include "settings_ui/occupancyplanpage.h"

#include "settings_ui/pagelayout.h"

#include "settings_ui/colorswatchbutton.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The slider value set by the "Standard" button. It has to lie within the slider's range of 0-100,
// because QSlider clamps what it is given: 120 would arrive as 100.
const int StandardTransparency = 75;

using PageLayout::scrollingColumn;
using PageLayout::statusName;
using PageLayout::wrappedLabel;

} // namespace

// The tabs are built here and not when first opened, so the bindings exist once the constructor
// returns and loading also reaches widgets on a tab the user never looks at.
OccupancyPlanPage::OccupancyPlanPage(DataStore *store, QWidget *parent)
    : SettingsPage(store, ModelData::OccupancySettings, SettingsCatalogue::occupancyKeys(), parent)
{
    QTabWidget *tabs = PageLayout::tabbedPage(this);
    tabs->addTab(createDisplayTab(), tr("Darstellung"));
    tabs->addTab(createOptionsTab(), tr("Optionen"));
    tabs->addTab(createStatisticsTab(), tr("Statistiken"));
}

QWidget *OccupancyPlanPage::createDisplayTab()
{
    // scrollingColumn points tab at the scroll area and returns the layout inside it. Boxes go
    // into column, while the scroll area is what the tab widget receives.
    QWidget *tab = nullptr;
    QVBoxLayout *column = scrollingColumn(tab);

    QVBoxLayout *coloursLayout = PageLayout::addBox(column, tr("Farben"),
        tr("Passen Sie die im Belegungsplan verwendeten Farben Ihren Bedürfnissen an:"));
    // A bare container, because addColourRows installs its own layout on the widget it is given
    // and a widget can hold only one.
    auto *rows = new QWidget;
    addColourRows(rows);
    coloursLayout->addWidget(rows);

    auto *transparencyBox = new QGroupBox(tr("Transparenz"));
    auto *transparencyRow = new QHBoxLayout(transparencyBox);
    transparencyRow->addWidget(new QLabel(tr("Transparenz:")));
    // Kept as a member so that the handler of the "Standard" button can still reach the slider
    // after this method has returned.
    m_transparency = new QSlider(Qt::Horizontal);
    // The range must be set before a value is written. A new QSlider runs from 0 to 99, so a
    // stored 100 would otherwise be cut to 99.
    m_transparency->setRange(0, 100);
    bindSlider(m_transparency, QStringLiteral("transparency"));
    transparencyRow->addWidget(m_transparency);
    auto *standard = new QPushButton(tr("Standard"));
    standard->setObjectName(QStringLiteral("transparencyStandard"));
    connect(standard, &QPushButton::clicked, this, [this] {
        m_transparency->setValue(StandardTransparency);
        // Also when it stood there already: the press is the user's choice.
        touch(QStringLiteral("transparency"));
    });
    transparencyRow->addWidget(standard);
    column->addWidget(transparencyBox);

    QVBoxLayout *fontsLayout = PageLayout::addBox(column, tr("Schriftgröße"),
        tr("Passen Sie die Schriftgröße der Elemente im Belegungsplan Ihren Bedürfnissen an:"));
    auto *bookingRow = new QHBoxLayout;
    bookingRow->addWidget(new QLabel(tr("Buchung und Mieteinheiten:")));
    bookingRow->addWidget(bindSpin(QStringLiteral("booking_font_size"), 8, 20));
    bookingRow->addStretch();
    fontsLayout->addLayout(bookingRow);
    auto *timelineRow = new QHBoxLayout;
    timelineRow->addWidget(new QLabel(tr("Zeitstrahl:")));
    auto *timeline = new QSlider(Qt::Horizontal);
    timeline->setRange(0, 100);
    timelineRow->addWidget(bindSlider(timeline, QStringLiteral("timeline_font_size")));
    timelineRow->addStretch();
    fontsLayout->addLayout(timelineRow);

    QVBoxLayout *designLayout = PageLayout::addBox(column, tr("Design"));
    designLayout->addWidget(bindCheck(new QCheckBox(tr("Flaches Design aktivieren")), QStringLiteral("flat_design")));
    designLayout->addWidget(
        bindCheck(new QCheckBox(tr("Beschriftung der Etiketten anzeigen")), QStringLiteral("show_labels")));

    // The stretch takes the spare height, so the boxes stay together at the top when the window is
    // taller than they are.
    column->addStretch();
    return tab;
}

// Adds one line per catalogue status. The widget given must not have a layout yet. The settings
// key made from the status key serves as object name, as binding key and as the key touched on a
// change, so the three cannot drift apart.
void OccupancyPlanPage::addColourRows(QWidget *rows)
{
    auto *layout = new QVBoxLayout(rows);
    layout->setSpacing(8);
    for (const SettingsCatalogue::StatusRow &row : SettingsCatalogue::colourRows()) {
        const QString key = SettingsCatalogue::statusColourKey(row.key);
        auto *button = new ColorSwatchButton(row.key, QColor(row.colour), statusName(row));
        button->setObjectName(key);
        // The colour is handed out as the text "#rrggbb", so pure red becomes "#ff0000"; name()
        // without a format leaves out the alpha part. The lambdas copy the button pointer because
        // they run long after the loop variable is gone.
        bind(key, [button] { return QVariant(button->color().name()); },
             [button](const QVariant &value) {
                 // A text QColor cannot read, such as "nocolour", is skipped and the button keeps
                 // the colour it shows, at first the one from the catalogue row.
                 const QColor colour(value.toString());
                 if (colour.isValid())
                     button->setColor(colour);
             });
        // key is captured by value: each button needs its own, and the loop's string no longer
        // exists when the signal arrives.
        connect(button, &ColorSwatchButton::colorChanged, this, [this, key] { touch(key); });

        auto *line = new QHBoxLayout;
        line->addWidget(button);
        line->addWidget(new QLabel(tr("Status »%1«").arg(statusName(row))));
        line->addStretch();
        layout->addLayout(line);
    }
}

QWidget *OccupancyPlanPage::createOptionsTab()
{
    QWidget *tab = nullptr;
    QVBoxLayout *column = scrollingColumn(tab);

    QVBoxLayout *searchLayout = PageLayout::addBox(column, tr("Suche nach freien Mieteinheiten"),
        tr("Buchungen mit folgenden Status bei der Suche nach freien Mieteinheiten ignorieren:"));
    searchLayout->addWidget(bindCheck(new QCheckBox(tr("Vorgemerkt")), QStringLiteral("ignore_tentative")));
    searchLayout->addWidget(bindCheck(new QCheckBox(tr("Angebot")), QStringLiteral("ignore_offer")));
    searchLayout->addWidget(
        bindCheck(new QCheckBox(tr("Stornierte Online-Buchung")), QStringLiteral("ignore_cancelled_online")));

    QVBoxLayout *evaluationsLayout = PageLayout::addBox(column, tr("Auswertungen des Belegungsplans (Seitenleiste)"),
        tr("Bezogen auf den im Belegungsplan angegebenen Suchzeitraum "
           "werden folgende Auswertungen in der Seitenleiste dargestellt:"));
    evaluationsLayout->addWidget(
        bindCheck(new QCheckBox(tr("Auslastung der Mietobjekte")), QStringLiteral("show_occupancy_eval")));
    evaluationsLayout->addWidget(bindCheck(new QCheckBox(tr("Anzahl freier Mieteinheiten bezogen auf den Zimmertyp")),
                                           QStringLiteral("show_available_by_type")));

    auto *guests = new QGroupBox(tr("Gästeliste (Seitenleiste)"));
    auto *guestsLayout = new QVBoxLayout(guests);
    guestsLayout->addWidget(
        wrappedLabel(tr("Anzeigebedingungen für den Hauptkontakt (mitreisende Gäste werden immer angezeigt)")));
    auto *always = new QRadioButton(tr("Hauptkontakt immer anzeigen"));
    auto *ifGuest = new QRadioButton(tr("Hauptkontakt nur anzeigen, wenn als \"Ist selbst Gast\" markiert"));
    // The group makes the two buttons exclude each other whatever widget they end up in, and the
    // box owns it.
    auto *contactGroup = new QButtonGroup(guests);
    contactGroup->addButton(always);
    contactGroup->addButton(ifGuest);
    bindChoice(always, ifGuest, QStringLiteral("main_contact_display"), QStringLiteral("always"),
               QStringLiteral("if_guest"));
    guestsLayout->addWidget(always);
    guestsLayout->addWidget(ifGuest);
    guestsLayout->addWidget(bindCheck(new QCheckBox(tr("Alle betroffenen Buchungen des gleichen Gastes zusammenfassen")),
                                      QStringLiteral("group_guest_bookings")));
    column->addWidget(guests);

    auto *alignment = new QGroupBox(tr("Ausrichtung bei 'Gehe zu Datum' bzw 'Heute'"));
    auto *alignmentLayout = new QVBoxLayout(alignment);
    auto *centred = new QRadioButton(tr("Zentriert"));
    auto *left = new QRadioButton(tr("Links"));
    auto *alignmentGroup = new QButtonGroup(alignment);
    alignmentGroup->addButton(centred);
    alignmentGroup->addButton(left);
    // The order of the arguments pairs buttons with stored texts: left goes with "left" and
    // centred with "center". It is independent of the order on screen, where centred comes first;
    // swapping only the buttons here would store the opposite choice.
    bindChoice(left, centred, QStringLiteral("scroll_alignment"), QStringLiteral("left"), QStringLiteral("center"));
    alignmentLayout->addWidget(centred);
    auto *leftRow = new QHBoxLayout;
    leftRow->addWidget(left);
    leftRow->addWidget(new QLabel(tr("Mit Abstand in Tagen zum Linken Rand:")));
    auto *margin = new QSpinBox;
    margin->setRange(0, 365);
    // toggled reports changes only, so the start state has to be set by hand: a new radio button
    // is unchecked, and the margin must be disabled to match until left is chosen.
    margin->setEnabled(false);
    leftRow->addWidget(bindSpin(margin, QStringLiteral("left_margin_days")));
    leftRow->addStretch();
    alignmentLayout->addLayout(leftRow);
    // The margin counts only from the left edge; it keeps its value meanwhile.
    connect(left, &QRadioButton::toggled, margin, &QSpinBox::setEnabled);
    column->addWidget(alignment);

    auto *priorities = new QGroupBox(tr("Darstellung bei Überbuchung"));
    addPriorityRows(priorities);
    column->addWidget(priorities);

    QVBoxLayout *exitLayout = PageLayout::addBox(column, tr("Beenden von Quelmont"));
    exitLayout->addWidget(bindCheck(
        new QCheckBox(tr("Das Beenden von Quelmont über den Schließen-Knopf des Fensters der Rezeption ermöglichen.")),
        QStringLiteral("allow_exit_close")));

    column->addStretch();
    return tab;
}

// Adds one combo box per catalogue status and the button that resets them all. Like addColourRows
// it installs a layout on the widget it is given, which must not have one yet.
void OccupancyPlanPage::addPriorityRows(QWidget *box)
{
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(wrappedLabel(tr("Legen Sie hier die Priorität des Buchungsstatus fest. Dieser beeinflusst die "
                                      "Reihenfolge, in der die Buchungen im Belegungsplan bei Überbuchung angezeigt "
                                      "werden.")));
    // The levels are offered as the texts "1" to "10", and the text is what gets read back, not
    // the index. Level 1 sits at index 0, so storing the index would shift each priority by one.
    QStringList levels;
    for (int level = 1; level <= 10; ++level)
        levels << QString::number(level);
    for (const SettingsCatalogue::StatusRow &row : SettingsCatalogue::priorityRows()) {
        const QString key = SettingsCatalogue::priorityKey(row.key);
        auto *line = new QHBoxLayout;
        auto *label = new QLabel(tr("Status \"%1\":").arg(statusName(row)));
        label->setMinimumWidth(200);
        line->addWidget(label);
        auto *combo = new QComboBox;
        combo->addItems(levels);
        // Chosen before the change signal is connected, so this start value does not count as an
        // edit. It stands until the binding writes a level that is in the list.
        combo->setCurrentText(QString::number(SettingsCatalogue::readerPriority));
        combo->setObjectName(key);
        // A text that is no number reads as 0; one outside 1-10 is not shown.
        bind(key, [combo] { return QVariant(combo->currentText().toInt()); },
             [combo](const QVariant &value) {
                 // findText compares whole texts, so 1 finds "1" and not "10". A stored 12 is
                 // looked up as "12", gives -1, and the combo box keeps its present level.
                 const int index = combo->findText(QString::number(value.toInt()));
                 if (index >= 0)
                     combo->setCurrentIndex(index);
             });
        connect(combo, &QComboBox::currentTextChanged, this, [this, key] { touch(key); });
        // Filed under the bare status key, not the settings key made from it, because
        // resetPriorities looks the combo box up by row.key.
        m_priorityCombos.insert(row.key, combo);
        line->addWidget(combo);
        line->addStretch();
        layout->addLayout(line);
    }
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    auto *standard = new QPushButton(tr("Standard"));
    standard->setObjectName(QStringLiteral("prioritiesStandard"));
    connect(standard, &QPushButton::clicked, this, &OccupancyPlanPage::resetPriorities);
    buttonRow->addWidget(standard);
    layout->addLayout(buttonRow);
}

// Puts each status back to the standard level in its catalogue row. Only the widgets change here;
// the new levels leave the page with the next collection of edits.
void OccupancyPlanPage::resetPriorities()
{
    for (const SettingsCatalogue::StatusRow &row : SettingsCatalogue::priorityRows()) {
        // For a status without a combo box, value() gives a null pointer, and the row is skipped.
        QComboBox *combo = m_priorityCombos.value(row.key);
        if (!combo)
            continue;
        combo->setCurrentText(QString::number(row.standardPriority));
        // currentTextChanged stays silent when the combo box already shows the standard level.
        // Touching the key by hand makes the reset count for that status too.
        touch(SettingsCatalogue::priorityKey(row.key));
    }
}

QWidget *OccupancyPlanPage::createStatisticsTab()
{
    // A plain centred text with nothing bound, so this tab takes no part in loading or collecting.
    auto *tab = new QWidget;
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(20, 20, 20, 20);
    auto *label = new QLabel(tr("Statistiken-Einstellungen werden in einer zukünftigen Version implementiert."));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return tab;
}
