/*
 * Checks how euro amounts held as double become whole cents in qint64 and come back, and how sums,
 * differences and products of cents stop at the ends of the qint64 range. The first slots call the
 * Money functions directly with fixed numbers or table rows. The accessor test then puts a few
 * amounts through the setters and getters of the record types and expects the same rounding there.
 * No state passes between the slots, so their order does not matter.
 */
#include "model/records.h"
#include "support/testmain.h"

#include <QTest>

#include <functional>
#include <limits>

// Qt Test runs the private slots as tests, and a slot whose name ends in _data fills the table for
// the slot it is named after. Because Q_OBJECT stands in a .cpp file, the .moc file has to be
// included at the end, after the class is complete.
class TestMoney : public QObject
{
    Q_OBJECT

private slots:
    void fromEuros_data();
    void fromEuros();
    void toEuros();
    void unrepresentableAmounts();
    void arithmeticStopsAtTheEnds_data();
    void arithmeticStopsAtTheEnds();
    void accessorFamily();
    void displayText();
};

void TestMoney::fromEuros_data()
{
    QTest::addColumn<double>("euros");
    QTest::addColumn<qint64>("cents");

    // The qint64 casts are needed because a streamed value must have exactly the type of its
    // column; a plain 1999 would be an int.
    QTest::newRow("plain") << 19.99 << qint64(1999);
    // 0.125 is exact in binary, so it gives exactly 12.5 cents and tests the tie itself: 13, not
    // the 12 that rounding to even would give. The next row mirrors it, which rules out adding 0.5
    // and rounding down, as that would turn -12.5 into -12.
    QTest::newRow("half cent up") << 0.125 << qint64(13);
    QTest::newRow("negative half cent away from zero") << -0.125 << qint64(-13);
    // The double nearest to 1.005 lies slightly below it, so the amount is just under 100.5 cents
    // and rounds to 100, although the decimal text suggests 101.
    QTest::newRow("binary just below half") << 1.005 << qint64(100);
    QTest::newRow("below half a cent") << 0.004 << qint64(0);
    QTest::newRow("negative below half") << -0.004 << qint64(0);
    QTest::newRow("zero") << 0.0 << qint64(0);
    QTest::newRow("large") << 12345678.91 << qint64(1234567891);
    QTest::newRow("negative") << -42.5 << qint64(-4250);
}

void TestMoney::fromEuros()
{
    QFETCH(double, euros);
    QFETCH(qint64, cents);
    QCOMPARE(Money::fromEuros(euros), cents);
}

void TestMoney::toEuros()
{
    // QCOMPARE compares doubles with a relative tolerance, so a last-bit difference passes here.
    // Against 0.0 that tolerance shrinks to nothing, and the zero case has to match exactly.
    QCOMPARE(Money::toEuros(1999), 19.99);
    QCOMPARE(Money::toEuros(-13), -0.13);
    QCOMPARE(Money::toEuros(0), 0.0);
    // cents -> euros -> cents is lossless for ordinary amounts
    for (qint64 c : {qint64(1), qint64(-1), qint64(1999), qint64(123456789012)})
        QCOMPARE(Money::fromEuros(Money::toEuros(c)), c);
}

void TestMoney::unrepresentableAmounts()
{
    // Converting a double that is NaN or out of range to an integer is undefined in C++, so these
    // inputs need an answer of their own before any cast: 0 for NaN, and the nearer end of the
    // range for infinities and for finite values that are too large.
    QCOMPARE(Money::fromEuros(std::numeric_limits<double>::quiet_NaN()), qint64(0));
    QCOMPARE(Money::fromEuros(std::numeric_limits<double>::infinity()),
             std::numeric_limits<qint64>::max());
    QCOMPARE(Money::fromEuros(-std::numeric_limits<double>::infinity()),
             std::numeric_limits<qint64>::min());
    QCOMPARE(Money::fromEuros(1e300), std::numeric_limits<qint64>::max());
}

void TestMoney::arithmeticStopsAtTheEnds_data()
{
    QTest::addColumn<qint64>("a");
    QTest::addColumn<qint64>("b");
    QTest::addColumn<qint64>("sum");
    QTest::addColumn<qint64>("difference");
    QTest::addColumn<qint64>("product");
    const qint64 top = std::numeric_limits<qint64>::max();
    const qint64 bottom = std::numeric_limits<qint64>::min();
    QTest::newRow("plain") << qint64(1500) << qint64(-3) << qint64(1497) << qint64(1503) << qint64(-4500);
    // Only the results that leave the range are held at the end: top + 2 and top * 2 stay at top,
    // while top - 2 fits and must come out exact.
    QTest::newRow("past the top") << top << qint64(2) << top << top - 2 << top;
    QTest::newRow("past the bottom") << bottom << qint64(2) << bottom + 2 << bottom << bottom;
    // The product of two negatives is positive, so it has to stop at the top: bottom / 2 times -3
    // is about 1.38e19, beyond the maximum of about 9.22e18. Sum and difference still fit.
    QTest::newRow("two negatives") << bottom / 2 << qint64(-3) << bottom / 2 - 3 << bottom / 2 + 3 << top;
    // The range has one more negative value than positive ones, so 0 - bottom is one more than top
    // and is held at top. Rewriting a - b as a + (-b) would overflow on this row.
    QTest::newRow("minus the bottom") << qint64(0) << bottom << bottom << top << qint64(0);
}

void TestMoney::arithmeticStopsAtTheEnds()
{
    QFETCH(qint64, a);
    QFETCH(qint64, b);
    QFETCH(qint64, sum);
    QFETCH(qint64, difference);
    QFETCH(qint64, product);
    QCOMPARE(Money::addCents(a, b), sum);
    QCOMPARE(Money::subtractCents(a, b), difference);
    QCOMPARE(Money::multiplyCents(a, b), product);
}

// Every euro setter must write its own cents field and the getter must read
// it back rounded to whole cents.
void TestMoney::displayText()
{
    // The argument is an amount in euros, not cents. The expected text has two decimals after a
    // comma, a dot between thousands and the sign in front of the digits.
    QCOMPARE(Money::displayText(0.0), QStringLiteral("0,00 \u20AC"));
    QCOMPARE(Money::displayText(1234.5), QStringLiteral("1.234,50 \u20AC"));
    QCOMPARE(Money::displayText(-85.0), QStringLiteral("-85,00 \u20AC"));
}

void TestMoney::accessorFamily()
{
    struct Accessor {
        const char *name;
        std::function<qint64(double)> setAndStored; // sets euros, returns stored cents
        std::function<double(double)> setAndGet;    // sets euros, returns the getter
    };

// The member names are pasted in as tokens, so the lambdas need no captures and a misspelt name
// fails to compile. Each lambda starts from a fresh record: a setter that writes some other field
// leaves the named member at its initial value, and the check on the stored cents fails.
#define MONEY_ACCESSOR(Type, get, set, member)                                               \
    Accessor{#Type "::" #get,                                                                \
             [](double e) {                                                                  \
                 Type r;                                                                     \
                 r.set(e);                                                                   \
                 return qint64(r.member);                                                    \
             },                                                                              \
             [](double e) {                                                                  \
                 Type r;                                                                     \
                 r.set(e);                                                                   \
                 return r.get();                                                             \
             }}

    const QList<Accessor> accessors = {
        MONEY_ACCESSOR(RoomType, basePrice, setBasePrice, base_price),
        MONEY_ACCESSOR(Booking, pricePerNight, setPricePerNight, price_per_night),
        MONEY_ACCESSOR(Booking, cityTaxPerNight, setCityTaxPerNight, city_tax_per_night),
        MONEY_ACCESSOR(Payment, amount, setAmount, amount_cents),
        MONEY_ACCESSOR(Service, unitPrice, setUnitPrice, unit_price),
        MONEY_ACCESSOR(Service, discountAmount, setDiscountAmount, discount_amount),
        MONEY_ACCESSOR(Offer, totalAmount, setTotalAmount, total_amount),
        MONEY_ACCESSOR(OfferPosition, amount, setAmount, amount_hundredths),
        MONEY_ACCESSOR(OfferPosition, unitPrice, setUnitPrice, unit_price),
        MONEY_ACCESSOR(OfferPosition, totalAmount, setTotalAmount, total_amount),
        MONEY_ACCESSOR(Confirmation, totalAmount, setTotalAmount, total_amount),
        MONEY_ACCESSOR(ConfirmationPosition, amount, setAmount, amount_hundredths),
        MONEY_ACCESSOR(ConfirmationPosition, unitPrice, setUnitPrice, unit_price),
        MONEY_ACCESSOR(ConfirmationPosition, totalAmount, setTotalAmount, total_amount),
        MONEY_ACCESSOR(Invoice, totalAmount, setTotalAmount, total_amount),
        MONEY_ACCESSOR(Invoice, paidAmount, setPaidAmount, paid_amount),
        MONEY_ACCESSOR(Invoice, commissionAmount, setCommissionAmount, commission_amount),
        MONEY_ACCESSOR(Invoice, dunningFees, setDunningFees, dunning_fees),
        MONEY_ACCESSOR(InvoicePosition, unitPrice, setUnitPrice, unit_price),
        MONEY_ACCESSOR(InvoicePosition, totalAmount, setTotalAmount, total_amount),
        MONEY_ACCESSOR(InvoicePosition, originalPriceForPriceLabel,
                       setOriginalPriceForPriceLabel, original_price_for_price_label),
        MONEY_ACCESSOR(InvoicePosition, inclusiveUnitPrice, setInclusiveUnitPrice,
                       inclusive_unit_price),
        MONEY_ACCESSOR(InvoicePosition, inclusiveTotalPrice, setInclusiveTotalPrice,
                       inclusive_total_price),
        MONEY_ACCESSOR(InvoicePayment, amount, setAmount, amount_cents),
        MONEY_ACCESSOR(InvoicePayment, paidOverdueFines, setPaidOverdueFines,
                       paid_overdue_fines),
        MONEY_ACCESSOR(Package, basePrice, setBasePrice, base_price),
        MONEY_ACCESSOR(PaymentPlanEntry, amount, setAmount, amount_cents),
    };
#undef MONEY_ACCESSOR

    // QVERIFY2 leaves the function at the first failure, so one run reports one accessor; its name
    // is passed as the message because the loop would otherwise hide which one failed.
    for (const Accessor &a : accessors) {
        // 12.3456 euros are 1234.56 cents, so rounding stores 1235 where cutting off would store
        // 1234.
        QVERIFY2(a.setAndStored(12.3456) == 1235, a.name);
        // This is an exact == without the tolerance of QCOMPARE, so the getter must return the
        // very double that the literal 12.35 stands for, not a value rebuilt with a small error.
        QVERIFY2(a.setAndGet(12.3456) == 12.35, a.name);
        QVERIFY2(a.setAndStored(-0.125) == -13, a.name);
        QVERIFY2(a.setAndGet(2.5) == 2.5, a.name);
    }
}

QUELMONT_TEST_GUILESS_MAIN(TestMoney)
#include "TestMoney.moc"
