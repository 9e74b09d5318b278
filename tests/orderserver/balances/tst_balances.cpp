/*
 * Tests the open-balance area of the repository against a freshly migrated and seeded database for
 * each test function. One test checks that only positive remaining quantities are listed. The
 * other places an order of one line and then lowers its open quantity with balanceReduce and
 * changes its price with balanceReprice. Along the way it checks which inputs and which callers
 * are refused.
 */
#include "tests/orderserver/repofixture.h"

using namespace varo::orderserver;

// Open order balances.
class TestBalanceData : public QObject {
    Q_OBJECT

    varo::testsupport::RepoFixture f;

private slots:
    void initTestCase_data() { varo::testsupport::addEngineRows(); }
    // Each test function gets its own database, so a reduced balance never carries into the next
    // test.
    void init() { f.open(QStringLiteral("varo_tst_balances")); }
    void cleanup() { f.close(); }

    void openBalancesAreOpen()
    {
        const Session s = f.sessionFor(QStringLiteral("BAYI"));
        auto open = f.repo->balances.openBalances(s.CARINO);
        // KALAN is the remaining quantity, and every row listed as open must have some left.
        for (open->first(); !open->eof(); open->next())
            QVERIFY(open->fieldByName("KALAN")->asFloat() > 0);
    }

    // An open balance shrinks to the new open quantity on top of what was
    // delivered, only on the caller's own lines; re-pricing is for type 2.
    void balanceChanges()
    {
        Session s = f.sessionFor(QStringLiteral("BAYI"));
        QCOMPARE(f.repo->basket.basketAdd(s, {s.CARINO, 9, s.Sirano, QStringLiteral("B9"), {}, 5, 18, 100, 0}), 1);
        // The test reads the first row of previousOrders as the order it has just saved.
        QVERIFY(f.repo->basket.saveOrder(s, {s.CARINO, 1, 1, 1, s.Sirano, {}}));
        auto orders = f.repo->basket.previousOrders(s.CARINO);
        orders->first();
        auto lines = f.repo->basket.orderLines(s.CARINO, int(orders->fieldByName("IDNO")->asInteger()));
        QCOMPARE(lines->recordCount(), 1);
        lines->first();
        const int line = int(lines->fieldByName("SIRANO")->asInteger());
        // Finds the line's KALAN among all the account's orders for item 9, or returns -1.0 when
        // the line is missing, a value none of the comparisons expect.
        auto openOf = [&] {
            auto t = f.repo->balances.allOrdersOf(s.CARINO, 9);
            for (t->first(); !t->eof(); t->next())
                if (t->fieldByName("SIRANO")->asInteger() == line)
                    return t->fieldByName("KALAN")->asFloat();
            return -1.0;
        };
        // Nothing has been delivered yet, so the open quantity equals the 5 ordered.
        QCOMPARE(openOf(), 5.0);
        QCOMPARE(f.repo->balances.balanceReduce(s, 9, line, 2), 1);
        // With nothing delivered, reducing to 2 leaves exactly 2 open.
        QCOMPARE(openOf(), 2.0);
        QVERIFY_THROWS_EXCEPTION(RequestError, f.repo->balances.balanceReduce(s, 9, line, -1));
        QVERIFY_THROWS_EXCEPTION(RequestError, f.repo->balances.balanceReduce(s, 9, line, qQNaN()));
        Session other = s;
        other.CARINO = s.CARINO + 1;
        // The same line seen from the next account number is not its own and is refused.
        QVERIFY_THROWS_EXCEPTION(RequestError, f.repo->balances.balanceReduce(other, 9, line, 1));
        // BAYI logs in as type 0 (see the site test), so it may not reprice.
        QVERIFY_THROWS_EXCEPTION(RequestError, f.repo->balances.balanceReprice(s, line, 50, 0));  // a dealer
        s.MusteriTipi = 2;
        QVERIFY_THROWS_EXCEPTION(RequestError, f.repo->balances.balanceReprice(s, line, -1, 0));
        QCOMPARE(f.repo->balances.balanceReprice(s, line, 50, 10), 1);
        other.MusteriTipi = 2;
        QVERIFY_THROWS_EXCEPTION(RequestError, f.repo->balances.balanceReprice(other, line, 50, 10));
        // Repricing left the reduced quantity of 2 untouched.
        QCOMPARE(openOf(), 2.0);
    }

};

QTEST_MAIN(TestBalanceData)
#include "tst_balances.moc"
