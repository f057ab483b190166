/*
 * Supplies the raw material for made-up guests: constant tables of surnames, first names, streets
 * and towns, and a weighted draw over table positions. RankDraw is built from a table's size and
 * an offset, and turns a number below its total() into a 0-based index, low indexes coming up more
 * often. It holds no random generator; the caller brings the number, so the same numbers give the
 * same guests. Since an index stands for a rank, the order of a table drawn this way is part of
 * the data: moving, adding or removing an entry changes which names come out.
 */
#pragma once

// Names and places of the ten-year fixture's guests, as a German register
// has them: the common surnames first, each drawn about as often as its
// rank says (the first hundreds of times in 50,000 guests, the last a few
// dozen), first names likewise, and real towns with their postcodes.
// Everything is UTF-8 in the source and read as such.

#include <QList>
#include <QString>

#include <algorithm>
#include <cstddef>

namespace BenchFixture {
namespace Names {

// By frequency in Germany, most common first.
inline constexpr const char *surnames[] = {
    "Müller",     "Schmidt",    "Schneider",  "Fischer",    "Weber",      "Meyer",      "Wagner",     "Becker",
    "Schulz",     "Hoffmann",   "Schäfer",    "Koch",       "Bauer",      "Richter",    "Klein",      "Wolf",
    "Schröder",   "Neumann",    "Schwarz",    "Zimmermann", "Braun",      "Krüger",     "Hofmann",    "Hartmann",
    "Lange",      "Schmitt",    "Werner",     "Schmitz",    "Krause",     "Meier",      "Lehmann",    "Schmid",
    "Schulze",    "Maier",      "Köhler",     "Herrmann",   "König",      "Walter",     "Mayer",      "Huber",
    "Kaiser",     "Fuchs",      "Peters",     "Lang",       "Scholz",     "Möller",     "Weiß",       "Jung",
    "Hahn",       "Schubert",   "Vogel",      "Friedrich",  "Keller",     "Günther",    "Frank",      "Berger",
    "Winkler",    "Roth",       "Beck",       "Lorenz",     "Baumann",    "Franke",     "Albrecht",   "Schuster",
    "Simon",      "Ludwig",     "Böhm",       "Winter",     "Kraus",      "Martin",     "Schumacher", "Krämer",
    "Vogt",       "Stein",      "Jäger",      "Otto",       "Sommer",     "Groß",       "Seidel",     "Heinrich",
    "Brandt",     "Haas",       "Schreiber",  "Graf",       "Schulte",    "Dietrich",   "Ziegler",    "Kuhn",
    "Kühn",       "Pohl",       "Engel",      "Horn",       "Busch",      "Bergmann",   "Thomas",     "Voigt",
    "Sauer",      "Arnold",     "Wolff",      "Pfeiffer",   "Ernst",      "Lindner",    "Hübner",     "Kramer",
    "Franz",      "Peter",      "Jansen",     "Hansen",     "Götz",       "Paul",       "Lenz",       "Schütz",
    "Ackermann",  "Bräuer",     "Hess",       "Schilling",  "Thiel",      "Wendt",      "Reuter",     "Kolb",
    "Kurz",       "Schumann",   "Marx",       "Fiedler",    "Kirchner",   "Brinkmann",  "Ebert",      "Thiele",
    "Menzel",     "Gerlach",    "Hermann",    "Weise",      "Jakob",      "Böttcher",   "Stahl",      "Ritter",
    "Geiger",     "Rieger",     "Hauser",     "Nowak",      "Petersen",   "Schüler",    "Ott",        "Kunz",
    "Lutz",       "Seifert",    "Wirth",      "Mohr",       "Haase",      "Witt",       "Wilhelm",    "Beyer",
    "Kunze",      "Rudolph",    "Bock",       "Förster",    "Schönfeld",  "Dörr",       "Ebner",      "Blum",
    "Hempel",     "Strauß",     "Heß",        "Baier",      "Bender",     "Grimm",      "Vetter",     "Bach",
    "Nagel",      "Böhme",      "Frey",       "Weiss",      "Rausch",     "Raab",       "Wittmann",   "Hagen",
    "Gärtner",    "Michel",     "Erdmann",    "Schiller",   "Unger",      "Scherer",    "Brunner",    "Kiefer",
    "Heinz",      "Schott",     "Weigel",     "Pietsch",    "Kluge",      "Wiegand",    "Reich",      "Schindler",
    "Stark",      "Hein",       "Schlegel",   "Jahn",       "Schwab",     "Kaufmann",   "Steiner",    "Stolz",
    "Schenk",     "Kraft",      "Bärwald",    "Schöne",     "Fritz",      "Reinhardt",  "Ruf",        "Krauß",
    "Mertens",    "Gebhardt",   "Buchholz",   "Döring",     "Hüttner",    "Lück",       "Kröger",     "Kühne",
    "Wegener",    "Schreiner",  "Zander",     "Schütte",    "Wörner",     "Eckert",     "Röder",      "Brückner",
    "Oswald",     "Haußmann",   "Süß",        "Nöther",     "Trautmann",  "Wenzel",     "Jürgens",    "Löffler",
    "Mäder",      "Röhrig",     "Weißenborn", "Grünewald",  "Blümel",     "Fröhlich",   "Gößling",    "Kästner",
    "Lübke",      "Prüfer",     "Schäffler",  "Tröger",     "Ueberschär", "Vöhringer",  "Wüst",       "Zöllner",
    "Öztürk",     "Yılmaz",     "Kowalski",   "Nguyen",
};

// Eighty names, as in the men's table, kept apart so that a caller can match the first name to a
// guest's gender. Hyphens, accents and letters outside Latin-1, such as the ş in Ayşe, are there
// too, so the text has to be read as UTF-8; read as Latin-1 it would come out garbled.
inline constexpr const char *womenFirstNames[] = {
    "Sabine",  "Susanne",  "Petra",    "Claudia",  "Andrea",   "Stefanie", "Nicole",   "Anja",    "Katrin",
    "Monika",  "Birgit",   "Julia",    "Anna",     "Laura",    "Sarah",    "Lena",     "Hannah",  "Lea",
    "Marie",   "Sophie",   "Katharina", "Christine", "Ute",    "Karin",    "Renate",   "Ursula",  "Gabriele",
    "Heike",   "Martina",  "Tanja",    "Sandra",   "Melanie",  "Daniela",  "Jessica",  "Jana",    "Lisa",
    "Johanna", "Emma",     "Mia",      "Lina",     "Clara",    "Greta",    "Charlotte", "Elke",   "Bärbel",
    "Anne-Marie", "Doris", "Ingrid", "Gisela",   "Hildegard", "Käthe",   "Jördis",   "Ilse",    "Erika",
    "Brigitte", "Silke",   "Kerstin",  "Manuela",  "Yvonne",   "Simone",   "Carina",   "Franziska", "Theresa",
    "Miriam",  "Vanessa",  "Nina",     "Luisa",    "Amélie",   "Zoë",      "Frida",    "Ida",     "Mathilda",
    "Paula",   "Ronja",    "Selin",    "Ayşe",     "Marta",    "Agnieszka", "Olga",    "Svenja",
};

// Some entries, such as Peter, Otto and Wilhelm, are surnames above as well, so a guest may carry
// the same word as first name and surname. Code that looks for a guest by name cannot tell from
// the word alone which of the two it has.
inline constexpr const char *menFirstNames[] = {
    "Thomas",  "Michael",  "Andreas",  "Stefan",   "Frank",    "Markus",   "Christian", "Peter",  "Klaus",
    "Wolfgang", "Jürgen",  "Uwe",      "Ralf",     "Matthias", "Alexander", "Martin",  "Daniel",  "Jan",
    "Tobias",  "Sebastian", "Florian", "Lukas",    "Jonas",    "Leon",     "Felix",    "Paul",    "Maximilian",
    "Elias",   "Noah",     "Ben",      "Finn",     "Luca",     "Hans",     "Dieter",   "Günter",  "Horst",
    "Bernd",   "Manfred",  "Gerhard",  "Helmut",   "Karl-Heinz", "Heinz",  "Rüdiger",  "Jörg",    "Björn",
    "Sören",   "Sven",     "Torsten",  "Holger",   "Dirk",     "Jens",     "Oliver",   "Marco",   "Patrick",
    "Dennis",  "Kevin",    "Philipp",  "Simon",    "David",    "Moritz",   "Niklas",   "Julian",  "Fabian",
    "Benedikt", "Konrad",  "Friedrich", "Wilhelm", "Otto",     "Emil",     "Anton",    "Henrik",  "Malte",
    "Mehmet",  "Emre",     "Piotr",    "Tomasz",   "Dmitri",   "José",     "François", "Ole",
};

// Street names only, without a house number, which the caller has to add where an address needs
// one. Some consist of several words, so the first space does not mark the end of the street.
inline constexpr const char *streets[] = {
    "Hauptstraße",   "Schulstraße",     "Gartenstraße",  "Bahnhofstraße", "Dorfstraße",      "Bergstraße",
    "Birkenweg",     "Lindenstraße",    "Kirchstraße",   "Waldstraße",    "Ringstraße",      "Schillerstraße",
    "Goethestraße",  "Jahnstraße",      "Am Sportplatz", "Mühlenweg",     "Feldstraße",      "Wiesenweg",
    "Rosenstraße",   "Friedhofstraße",  "Blumenstraße",  "Am Bahnhof",    "Mozartstraße",    "Kastanienallee",
    "Buchenweg",     "Tannenweg",       "Lärchenweg",    "Drosselgasse",  "Hölderlinweg",    "Brückenstraße",
    "Grüner Weg",    "Königsallee",     "Pfarrgäßchen",  "Am Mühlbach",   "Kreuzstraße",     "Äußere Laufer Gasse",
    "Schloßstraße",  "Uhlandstraße",    "Fröbelstraße",  "Römerstraße",
};

// Keeps postcode and place together, so that one draw yields a pair that fits; drawing them
// separately would put guests in towns with a foreign postcode.
struct Town {
    // Text, not a number: 01067 for Dresden would lose its leading zero as an integer.
    const char *zip;
    const char *name;
};

// One postcode for each town, 48 pairs in all. Names may contain spaces and brackets, as in
// Frankfurt am Main or Halle (Saale).
inline constexpr Town towns[] = {
    {"10115", "Berlin"},        {"20095", "Hamburg"},       {"80331", "München"},        {"50667", "Köln"},
    {"60311", "Frankfurt am Main"}, {"70173", "Stuttgart"}, {"40213", "Düsseldorf"},     {"04109", "Leipzig"},
    {"44135", "Dortmund"},      {"45127", "Essen"},         {"28195", "Bremen"},         {"01067", "Dresden"},
    {"30159", "Hannover"},      {"90402", "Nürnberg"},      {"47051", "Duisburg"},       {"44787", "Bochum"},
    {"42103", "Wuppertal"},     {"33602", "Bielefeld"},     {"53111", "Bonn"},           {"48143", "Münster"},
    {"76133", "Karlsruhe"},     {"68159", "Mannheim"},      {"86150", "Augsburg"},       {"65183", "Wiesbaden"},
    {"41061", "Mönchengladbach"}, {"45879", "Gelsenkirchen"}, {"38100", "Braunschweig"}, {"24103", "Kiel"},
    {"09111", "Chemnitz"},      {"06108", "Halle (Saale)"}, {"39104", "Magdeburg"},      {"79098", "Freiburg im Breisgau"},
    {"47798", "Krefeld"},       {"23552", "Lübeck"},        {"46045", "Oberhausen"},     {"99084", "Erfurt"},
    {"55116", "Mainz"},         {"18055", "Rostock"},       {"34117", "Kassel"},         {"58095", "Hagen"},
    {"97070", "Würzburg"},      {"37073", "Göttingen"},     {"66111", "Saarbrücken"},    {"49074", "Osnabrück"},
    {"90762", "Fürth"},         {"72070", "Tübingen"},      {"21335", "Lüneburg"},       {"02826", "Görlitz"},
};

// Weights by rank, falling as 1 / (rank + offset): the larger the offset,
// the flatter the head. With the 252 surnames and an offset of 25, the most
// common name is some 1.6 % of the guests and the rarest 0.15 %.
class RankDraw
{
public:
    // Stores running totals, not single weights, so that a draw is one search. With an offset of
    // 25 the first share is 1,000,000 / 26 and the second 1,000,000 / 27, which gives the bounds
    // 38461 and 75498. The size must be at least 1, as total() reads the last bound, and the
    // offset must be above -1, or the first divisor would be zero or negative.
    RankDraw(std::size_t size, double offset)
    {
        m_bounds.reserve(qsizetype(size));
        double total = 0;
        // Ranks count from 1 here, while rankOf() answers from 0, so that its result indexes a
        // table directly.
        for (std::size_t rank = 1; rank <= size; ++rank) {
            // The factor of a million turns shares well below 1 into whole numbers of useful size.
            // Without it the bounds would be cut to 0, 1 or 2, and nearly all ranks would have no
            // values of their own.
            total += 1'000'000.0 / (double(rank) + offset);
            // Only the stored copy is cut to a whole number; the sum goes on as a double, so the
            // rounding does not add up over the ranks.
            m_bounds.append(quint64(total));
        }
    }
    // The end of the range to draw from, itself excluded: some 2.39 million for the 252 surnames
    // with an offset of 25.
    quint64 total() const { return m_bounds.last(); }
    // The rank (0-based) whose share the value falls in, value < total().
    std::size_t rankOf(quint64 value) const
    {
        // Finds the first bound greater than the value, so a value equal to a bound belongs to the
        // next rank. With the bounds 38461 and 75498, the value 38460 gives index 0 and 38461
        // gives index 1. A value of total() or more finds no bound and would give an index one
        // past the table.
        const auto it = std::upper_bound(m_bounds.cbegin(), m_bounds.cend(), value);
        return std::size_t(it - m_bounds.cbegin());
    }

private:
    // Upper ends of the ranks' shares, each excluded from its own share. They must stay in
    // ascending order for the binary search, which holds because every share added is positive.
    QList<quint64> m_bounds;
};

} // namespace Names
} // namespace BenchFixture
