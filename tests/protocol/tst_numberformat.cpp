#include "protocol/numberformat.h"

#include <QTest>

using namespace varo;

class tst_NumberFormat : public QObject {
    Q_OBJECT
private slots:
    void formatFloat_data();
    void formatFloat();
    void roundHalfAwayFromZero_data();
    void roundHalfAwayFromZero();
    void roundingMatchesTheWrittenDigits_data();
    void roundingMatchesTheWrittenDigits();
};

void tst_NumberFormat::formatFloat_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    const QString money = QStringLiteral("#,###,##0.00");
    // The Turkish locale groups thousands with '.' and separates decimals with ',', so 1234.56
    // under the money picture is written "1.234,56".
    QTest::newRow("thousands") << money << 1234.56 << QStringLiteral("1.234,56");
    QTest::newRow("millions") << money << 1234567.891 << QStringLiteral("1.234.567,89");
    QTest::newRow("below one") << money << 0.5 << QStringLiteral("0,50");
    QTest::newRow("zero") << money << 0.0 << QStringLiteral("0,00");
    QTest::newRow("negative") << money << -1234.5 << QStringLiteral("-1.234,50");
    // -0.001 rounds to zero at two decimals and is then written without a minus sign.
    QTest::newRow("tiny negative rounds to zero") << money << -0.001 << QStringLiteral("0,00");
    // As a double 2.675 lies just below the half, yet "2,68" is expected, so rounding follows the
    // decimal digits rather than the binary value.
    QTest::newRow("binary half") << money << 2.675 << QStringLiteral("2,68");
    // 999.995 rounds up, and the carry adds both a digit and a thousands group: "1.000,00".
    QTest::newRow("carry") << money << 999.995 << QStringLiteral("1.000,00");
    // With no '0' before the point in the picture, a zero integer part writes nothing, which
    // leaves ",50".
    QTest::newRow("no leading zero") << QStringLiteral("#,###,##.00") << 0.5 << QStringLiteral(",50");
    QTest::newRow("optional decimals") << QStringLiteral("0.##") << 3.10 << QStringLiteral("3,1");
    QTest::newRow("literal suffix") << QStringLiteral("0.00 TL") << 12.0 << QStringLiteral("12,00 TL");
    QTest::newRow("negative section") << QStringLiteral("0.00;(0.00)") << -5.0 << QStringLiteral("(5,00)");
    // The third section applies when the value rounds to zero: 0.004 at two decimals is 0,00, so
    // the quoted literal is written in its place.
    QTest::newRow("zero section") << QStringLiteral("0.00;-0.00;'yok'") << 0.004 << QStringLiteral("yok");
    // The fifteen digits a number is taken to: an exact tie at the last one
    // goes up, a carry runs through all of them.
    QTest::newRow("tie at the fifteenth digit") << QStringLiteral("0.##############") << 32769.0 / 32768.0
                                                << QStringLiteral("1,00003051757813");
    // 99999999999999.99 has sixteen significant digits; taken to fifteen, the last one rounds up
    // and the carry runs all the way to 1e14.
    QTest::newRow("carry at fifteen digits") << money << 99999999999999.99 << QStringLiteral("100.000.000.000.000,00");
    // Past fifteen significant digits the integer part is filled with zeros, here giving
    // twenty-one digits.
    QTest::newRow("beyond fifteen digits") << money << 1e20 << QStringLiteral("100.000.000.000.000.000.000,00");
    // The smallest positive subnormal double rounds to zero at two decimals.
    QTest::newRow("smallest double") << QStringLiteral("0.00") << 5e-324 << QStringLiteral("0,00");
}

void tst_NumberFormat::formatFloat()
{
    QFETCH(QString, picture);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(varo::formatFloat(picture, value, turkishLocale()), expected);
}

void tst_NumberFormat::roundHalfAwayFromZero_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("half up") << 0.125 << 0.13;
    QTest::newRow("half negative") << -0.125 << -0.13;
    // As a double 1.005 is slightly below the half, and 1.01 is still expected, matching the
    // formatter's decimal rounding.
    QTest::newRow("binary 1.005") << 1.005 << 1.01;
    QTest::newRow("already two") << 317.8 << 317.8;
    QTest::newRow("large") << 123456789.995 << 123456790.0;
    QTest::newRow("carry into a new digit") << 999.995 << 1000.0;
    QTest::newRow("tiny") << 0.004999 << 0.0;
    QTest::newRow("tiny half") << 0.005 << 0.01;
    // 1.5e15 + 0.25 is exact as a double and already has two decimals, so it must come back
    // unchanged.
    QTest::newRow("far beyond the integer form") << 1.5e15 + 0.25 << 1.5e15 + 0.25;
}

void tst_NumberFormat::roundHalfAwayFromZero()
{
    QFETCH(double, value);
    QFETCH(double, expected);
    QCOMPARE(varo::roundHalfAwayFromZero(value, 2), expected);
}

// The rounding reads the same digits the money columns are written with:
// whatever way it works them out, a price rounds to what its two written
// decimals say, over the halves, the prices net of VAT and the discounts.
void tst_NumberFormat::roundingMatchesTheWrittenDigits_data()
{
    QTest::addColumn<int>("decimals");
    QTest::newRow("two") << 2;
    QTest::newRow("none") << 0;
    QTest::newRow("four") << 4;
}

void tst_NumberFormat::roundingMatchesTheWrittenDigits()
{
    QFETCH(int, decimals);
    const QString picture = QStringLiteral("0.") + QString(decimals, u'0');
    std::vector<double> values;
    // 40001 values of i, five values each, about two hundred thousand in all, negative and
    // positive.
    for (int i = -20000; i <= 20000; ++i) {
        // i * 0.005 lands near every half at two decimals and i * 0.00005 near every half at four,
        // as the nearest doubles and not as exact ties.
        values.push_back(i * 0.005);
        values.push_back(i * 0.00005);
        values.push_back(i * 1.18 / 3.0);
        values.push_back(i * 17.35 * (1 - 12.5 / 100.0));
        values.push_back(i * 1234.5675 / 1.18 * 35.10);
    }
    for (double v : values) {
        const QString written = varo::formatFloat(decimals ? picture : QStringLiteral("0"), v, QLocale::c());
        const double expected = written.toDouble();
        // An exact == comparison; on failure the message shows the input to 17 significant digits
        // and the text that was written.
        QVERIFY2(varo::roundHalfAwayFromZero(v, decimals) == expected,
                 qPrintable(QString::number(v, 'g', 17) + QStringLiteral(" -> ") + written));
    }
}

QTEST_GUILESS_MAIN(tst_NumberFormat)
#include "tst_numberformat.moc"
