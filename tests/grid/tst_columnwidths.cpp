/*
 * Checks the pure width arithmetic behind the grid's column sizing. columnWidthUnit divides the
 * room left after a margin by the sum of weights. planColumnWidths applies that unit to the
 * visible columns, holds columns whose share falls under their minimum, and chooses best fit
 * instead on small screens. Each data row gives its inputs and the widths expected, and -1 marks a
 * column left alone.
 */
#include "grid/columnwidths.h"

#include <QTest>

using namespace varo;

// Registers the column vector with the meta-type system so it can be a test data column.
Q_DECLARE_METATYPE(std::vector<varo::WeightedColumn>)

class TstColumnWidths : public QObject {
    Q_OBJECT
private slots:
    void unit_data()
    {
        QTest::addColumn<int>("gridWidth");
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("weightSum");
        QTest::addColumn<int>("unit");
        // (1030 - 30) / 10 = 100. With 1029 the room is 999, giving 99, because the division
        // truncates. With 1039 the room is 1009, which still gives 100.
        QTest::newRow("exact") << 1030 << 30 << 10 << 100;
        QTest::newRow("truncates, not rounds") << 1029 << 30 << 10 << 99;
        QTest::newRow("just below next unit") << 1039 << 30 << 10 << 100;
        // A zero weight sum, and a grid narrower than its margin, both give a unit of 0 rather
        // than dividing by zero or going negative.
        QTest::newRow("no weight") << 1000 << 30 << 0 << 0;
        QTest::newRow("narrower than margin") << 20 << 30 << 5 << 0;
        // (800 - 27) / 7 = 110.4, truncated to 110.
        QTest::newRow("scroll bar margin") << 800 << 27 << 7 << 110;
    }
    void unit()
    {
        QFETCH(int, gridWidth);
        QFETCH(int, margin);
        QFETCH(int, weightSum);
        QFETCH(int, unit);
        QCOMPARE(columnWidthUnit(gridWidth, margin, weightSum), unit);
    }

    void plan_data()
    {
        QTest::addColumn<std::vector<WeightedColumn>>("columns");
        QTest::addColumn<int>("gridWidth");
        QTest::addColumn<int>("screenWidth");
        QTest::addColumn<int>("minScreen");
        QTest::addColumn<bool>("bestFit");
        QTest::addColumn<QList<int>>("widths");  // -1: left alone

        // Weights 2, 3, 1 and 1, with the third column hidden.
        const std::vector<WeightedColumn> mix{{2, true}, {3, true}, {1, false}, {1, true}};
        // The unit is truncated to 161, so the weights 2, 3 and 1 get 322, 483 and 161.
        QTest::newRow("hidden columns excluded from the sum")
            << mix << 1000 << 1920 << 1152 << false << QList<int>{322, 483, -1, 161};  // 970 / 6 = 161.67
        // A minimum screen of 0 turns the screen test off, so even an 800 pixel screen uses
        // weights.
        QTest::newRow("no screen test") << mix << 1000 << 800 << 0 << false << QList<int>{322, 483, -1, 161};
        // A screen no wider than the minimum asks for best fit, and then no widths are planned.
        QTest::newRow("screen of exactly 1152 best-fits") << mix << 1000 << 1152 << 1152 << true << QList<int>{};
        QTest::newRow("screen of 1153 uses weights") << mix << 1000 << 1153 << 1152 << false << QList<int>{322, 483, -1, 161};
        // Room 100 and weight sum 1 give a unit of 100. The weight 0 column is left alone instead
        // of being set to 0.
        QTest::newRow("weightless visible column keeps its width")
            << std::vector<WeightedColumn>{{0, true}, {1, true}} << 130 << 1920 << 1152 << false << QList<int>{-1, 100};
        // Minimums: a held column keeps its minimum and the others share what is left.
        QTest::newRow("minimum below the share changes nothing")
            << std::vector<WeightedColumn>{{1, true, 80}, {2, true}, {2, true}} << 530 << 1920 << 0 << false
            << QList<int>{100, 200, 200};
        // In the row above, room 500 / 5 = 100 exceeds the minimum of 80, so widths follow the
        // weights.
        QTest::newRow("minimum above the share holds the column")  // 300 / 5 = 60 < 80; (300 - 80) / 4 = 55
            << std::vector<WeightedColumn>{{1, true, 80}, {2, true}, {2, true}} << 330 << 1920 << 0 << false
            << QList<int>{80, 110, 110};
        // First 300 / 6 = 50 is under 60, so column 1 holds at 60. Then 240 / 5 = 48 is under 49,
        // so column 2 holds at 49. The last column gets 4 * 47 = 188, leaving a remainder unused.
        QTest::newRow("holding one pushes another below its minimum")  // 50 < 60; then 240 / 5 = 48 < 49; 191 / 4 = 47
            << std::vector<WeightedColumn>{{1, true, 60}, {1, true, 49}, {4, true}} << 330 << 1920 << 0 << false
            << QList<int>{60, 49, 188};
        // Two minimums of 200 exceed the room of 300, yet both hold; the plan does not shrink
        // them.
        QTest::newRow("minimums beyond the room all hold")
            << std::vector<WeightedColumn>{{1, true, 200}, {1, true, 200}} << 330 << 1920 << 0 << false
            << QList<int>{200, 200};
        // The hidden column's minimum of 500 takes no room, so the visible column gets the full
        // 300.
        QTest::newRow("a hidden column's minimum takes no room")
            << std::vector<WeightedColumn>{{1, false, 500}, {1, true}} << 330 << 1920 << 0 << false << QList<int>{-1, 300};
        QTest::newRow("nothing visible") << std::vector<WeightedColumn>{{2, false}} << 500 << 1920 << 0 << false
                                         << QList<int>{-1};
    }
    void plan()
    {
        QFETCH(std::vector<WeightedColumn>, columns);
        QFETCH(int, gridWidth);
        QFETCH(int, screenWidth);
        QFETCH(int, minScreen);
        QFETCH(bool, bestFit);
        QFETCH(QList<int>, widths);
        // Every plan uses a margin of 30 and the row's minimum screen.
        const WidthPlan p = planColumnWidths(columns, gridWidth, screenWidth, ColumnWidthRule{30, minScreen});
        QCOMPARE(p.bestFit, bestFit);
        if (bestFit) {
            QVERIFY(p.widths.empty());
            return;
        }
        QList<int> got;
        // An empty entry means the column is left alone, written as -1.
        for (const auto &w : p.widths)
            got << (w ? *w : -1);
        QCOMPARE(got, widths);
    }
};

QTEST_APPLESS_MAIN(TstColumnWidths)
#include "tst_columnwidths.moc"
