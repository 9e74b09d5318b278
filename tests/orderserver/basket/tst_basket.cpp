/*
 * Tests the basket, the orders saved from it and the carrier list, each test on a freshly seeded
 * database. Lines are added with basketAdd, changed with basketUpdate and basketSelect, and turned
 * into an order by saveOrder. That order is then read back through previousOrders, orderLines and
 * orderFooter. Further tests check that bad input leaves no row behind, that concurrent callers
 * lose or duplicate no basket line, and that a broken save rolls back whole.
 */
#include "tests/orderserver/repofixture.h"

#include <QtConcurrent/QtConcurrent>

#include <atomic>

using namespace varo::orderserver;

// The basket, orders made from it and the delivery choices.
class TestBasketData : public QObject {
    Q_OBJECT

    varo::testsupport::RepoFixture f;

private slots:
    void initTestCase_data() { varo::testsupport::addEngineRows(); }
    void init() { f.open(QStringLiteral("varo_tst_basket")); }
    void cleanup() { f.close(); }

    // Apart from its one bad value, each row uses account 1 and item 5, so the refusal comes from
    // that value alone.
    void basketRefusesBadInput_data()
    {
        QTest::addColumn<int>("carino");
        QTest::addColumn<int>("stokno");
        QTest::addColumn<double>("miktar");
        QTest::addColumn<double>("fiyat");
        QTest::addColumn<double>("indirim");
        QTest::newRow("unknown account") << 99999 << 5 << 1.0 << 10.0 << 0.0;
        QTest::newRow("unknown item") << 1 << 999999 << 1.0 << 10.0 << 0.0;
        QTest::newRow("negative quantity") << 1 << 5 << -3.0 << 10.0 << 0.0;
        QTest::newRow("zero quantity") << 1 << 5 << 0.0 << 10.0 << 0.0;
        QTest::newRow("nan quantity") << 1 << 5 << qQNaN() << 10.0 << 0.0;
        QTest::newRow("absurd price") << 1 << 5 << 1.0 << 1e12 << 0.0;
        QTest::newRow("negative price") << 1 << 5 << 1.0 << -1.0 << 0.0;
        QTest::newRow("discount over 100") << 1 << 5 << 1.0 << 10.0 << 150.0;
    }
    void basketRefusesBadInput()
    {
        QFETCH(int, carino);
        QFETCH(int, stokno);
        QFETCH(double, miktar);
        QFETCH(double, fiyat);
        QFETCH(double, indirim);
        const Session s = f.sessionFor(QStringLiteral("BAYI"));
        BasketLineInput in{carino, stokno, s.Sirano, QStringLiteral("B"), QStringLiteral("X"), miktar, 18, fiyat, indirim};
        QVERIFY_THROWS_EXCEPTION(RequestError, f.repo->basket.basketAdd(s, in));
        // A refused line leaves nothing half-written in account 1's basket.
        QCOMPARE(f.repo->basket.basket(1)->recordCount(), 0);
    }

    void basketChangesAndOrder()
    {
        const Session s = f.sessionFor(QStringLiteral("BAYI"));
        // Each line is 2 units at 100 with a discount of 10, so its net total is 2 × 100 × 0.9 =
        // 180.
        for (int st : {3, 4, 5})
            QCOMPARE(f.repo->basket.basketAdd(s, {s.CARINO, st, s.Sirano, QStringLiteral("B%1").arg(st), QString(), 2, 18, 100, 10}), 1);
        auto b = f.repo->basket.basket(s.CARINO);
        QCOMPARE(b->recordCount(), 3);
        QCOMPARE(f.repo->basket.basketCount(s), 3);
        b->first();
        const int first = int(b->fieldByName("SIRANO")->asInteger());
        QCOMPARE(b->fieldByName("NETTUTAR")->asFloat(), 180.0);
        // VEREN records the user of the session that added the line.
        QCOMPARE(b->fieldByName("VEREN")->asString(), QStringLiteral("BAYI"));
        QCOMPARE(f.repo->basket.basketUpdate(s, {s.CARINO, 0, s.Sirano, {}, {}, 5, 18, 100, 0}, first), 1);
        // An unknown line number changes no row and returns 0 rather than throwing.
        QCOMPARE(f.repo->basket.basketUpdate(s, {s.CARINO, 0, s.Sirano, {}, {}, 5, 18, 100, 0}, 999999), 0);
        // Another customer's line cannot be changed through this account.
        Session other = s;
        other.CARINO = 2;
        // Lines of another account are matched by owner as well as number, so both calls find
        // nothing and return 0.
        QCOMPARE(f.repo->basket.basketUpdate(other, {2, 0, s.Sirano, {}, {}, 1, 18, 1, 0}, first), 0);
        QCOMPARE(f.repo->basket.basketDeleteLine(other, first), 0);

        // The unselected line stays in the basket; the order takes the rest.
        b->next();
        // Clearing the selection of the second line keeps it out of the order, so the order gets 2
        // lines and 1 line stays behind.
        f.repo->basket.basketSelect(int(b->fieldByName("SIRANO")->asInteger()), 0);
        const int before = scalar(f.db->connection(), "SELECT COUNT(*) FROM siparis").toInt();
        QVERIFY(f.repo->basket.saveOrder(s, {s.CARINO, 1, 1, 1, s.Sirano, QStringLiteral("acil")}));
        QCOMPARE(scalar(f.db->connection(), "SELECT COUNT(*) FROM siparis").toInt(), before + 1);
        QCOMPARE(f.repo->basket.basket(s.CARINO)->recordCount(), 1);
        auto orders = f.repo->basket.previousOrders(s.CARINO);
        orders->first();
        const int order = int(orders->fieldByName("IDNO")->asInteger());
        auto lines = f.repo->basket.orderLines(s.CARINO, order);
        QCOMPARE(lines->recordCount(), 2);
        lines->first();
        // The first order line is the one updated to 5 units.
        QCOMPARE(lines->fieldByName("MIKTAR")->asFloat(), 5.0);
        QCOMPARE(f.repo->basket.orderFooter(order).SizinMesaj, QStringLiteral("acil"));
        // A newly saved order starts in the state "Alındı".
        QCOMPARE(f.repo->basket.orderFooter(order).Durumu, QStringLiteral("Alındı"));
        // Nothing selected: no order, answer false.
        f.repo->basket.basketSelect(int(f.repo->basket.basket(s.CARINO)->fieldByName("SIRANO")->asInteger()), 0);
        // With no line selected, saveOrder writes no order and answers false; an unknown account
        // does the same.
        QVERIFY(!f.repo->basket.saveOrder(s, {s.CARINO, 1, 1, 1, s.Sirano, {}}));
        QVERIFY(!f.repo->basket.saveOrder(s, {424242, 1, 1, 1, s.Sirano, {}}));
        QCOMPARE(f.repo->basket.basketClear(s), 1);
    }

    void manyClientsLoseNothing()
    {
        // Eight callers fill their baskets and send orders at once; every line
        // ends up in exactly one order.
        constexpr int kThreads = 8, kRounds = 5, kLines = 3;
        std::atomic<int> saved{0}, failures{0};
        QThreadPool pool;
        pool.setMaxThreadCount(kThreads);
        QList<QFuture<void>> futures;
        for (int th = 0; th < kThreads; ++th) {
            futures << QtConcurrent::run(&pool, [&, th] {
                try {
                    Session s;
                    // Threads th and th+4 use the same account, so one caller's save can take
                    // lines that the other added.
                    s.CARINO = 1 + th % 4;  // two callers share each basket
                    s.Sirano = 1;
                    for (int r = 0; r < kRounds; ++r) {
                        for (int l = 0; l < kLines; ++l)
                            f.repo->basket.basketAdd(s, {s.CARINO, 1 + (th * 31 + l) % 2000, 1, QStringLiteral("B"), {}, 1, 18, 10, 0});
                        if (f.repo->basket.saveOrder(s, {s.CARINO, 1, 1, 1, 1, {}}))
                            ++saved;
                    }
                } catch (const std::exception &e) {
                    qWarning() << e.what();
                    ++failures;
                }
            });
        }
        // Inside this loop f names each future and hides the fixture member.
        for (auto &f : futures)
            f.waitForFinished();
        QCOMPARE(failures.load(), 0);
        QSqlDatabase db = f.db->connection();
        // Only order lines with a positive sepetsirano, those that came from a basket, are
        // counted.
        const int inOrders = scalar(db, "SELECT COUNT(*) FROM siparissatir WHERE sepetsirano > 0").toInt();
        const int inBaskets = scalar(db, "SELECT COUNT(*) FROM sepet").toInt();
        // All 8 × 5 × 3 = 120 added lines must be either still in a basket or in an order.
        QCOMPARE(inOrders + inBaskets, kThreads * kRounds * kLines);
        // The distinct count equals the total, so no basket line went into two orders.
        QCOMPARE(scalar(db, "SELECT COUNT(DISTINCT sepetsirano) FROM siparissatir WHERE sepetsirano > 0").toInt(), inOrders);
        QVERIFY(saved.load() > 0);
    }

    void failedSaveLeavesBasket()
    {
        const Session s = f.sessionFor(QStringLiteral("BAYI"));
        f.repo->basket.basketAdd(s, {s.CARINO, 7, s.Sirano, QStringLiteral("B"), {}, 1, 18, 10, 0});
        QSqlDatabase db = f.db->connection();
        // A save that breaks after the order row was written rolls back whole.
        const int orders = scalar(db, "SELECT COUNT(*) FROM siparis").toInt();
        try {
            Transaction tx(db);
            exec(db, "INSERT INTO siparis (carino, tarih, saat, teslimid, kargoid, kargofirma, verenid) VALUES (?,?,?,1,1,1,1)",
                 {s.CARINO, QStringLiteral("2026-01-01"), QStringLiteral("10:00:00")});
            // The siparissatir row leaves out columns that must be filled, so exec throws DbError
            // before commit.
            exec(db, "INSERT INTO siparissatir (siparisno, stokno) VALUES (1, 1)");  // violates NOT NULL
            tx.commit();
            QFAIL("the broken insert went through");
        } catch (const DbError &) {
        }
        // The test expects leaving the Transaction's scope without commit to undo the siparis row
        // as well.
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM siparis").toInt(), orders);
        QCOMPARE(f.repo->basket.basket(s.CARINO)->recordCount(), 1);
    }

    void carriersByCargoType()
    {
        QVERIFY(f.repo->basket.carriers(1)->recordCount() > 0);
        // An unknown cargo type yields an empty table, not an error.
        QCOMPARE(f.repo->basket.carriers(-5)->recordCount(), 0);
    }
};

QTEST_MAIN(TestBasketData)
#include "tst_basket.moc"
