/*
 * Checks GridView and its GridModel over a DataSet through a DataSource: cell texts and icons,
 * Turkish sorting and searching, filters, footer summaries, focus kept in step with the data set's
 * cursor, reloads in place, width rules, menus, check boxes and painting. Most tests build a stock
 * data set with fillStock, attach it and drive the view through its public calls, the model or the
 * mouse and keys. Painting tests grab the viewport or the widget and compare pixels or whole
 * images. Tests that need real events show the window and wait until it is exposed.
 */
#include "grid/columnrules.h"
#include "grid/gridview.h"
#include "grid/imagelist.h"
#include "protocol/dataset.h"
#include "tests/support/basliklar.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace varo;

namespace {

// A small stock list: number, name, price, state.
void fillStock(DataSet &ds, const QList<std::tuple<int, QString, double, int>> &rows)
{
    // Sets the field definitions on each call, so calling it again on the same DataSet reloads it;
    // several tests rely on that. Appends run between disableControls and enableControls, and the
    // cursor is left on the first record.
    ds.setFieldDefs({{"STOK_STOKNO", FieldType::Int32},
                     {"ADI", FieldType::WideString},
                     {"FIYAT", FieldType::Float},
                     {"DURUM", FieldType::Int32}});
    ds.fieldByName("FIYAT")->setDisplayFormat("#,###,##0.00");
    ds.disableControls();
    for (const auto &[no, name, price, state] : rows) {
        ds.appendRecord();
        ds.fieldByName("STOK_STOKNO")->setValue(no);
        ds.fieldByName("ADI")->setValue(name);
        ds.fieldByName("FIYAT")->setValue(price);
        ds.fieldByName("DURUM")->setValue(state);
    }
    ds.enableControls();
    ds.first();
}

QList<GridColumn> stockColumns()
{
    // STOK_STOKNO is hidden and not offered. ADI, FIYAT and DURUM carry weights 3, 2 and 1. FIYAT
    // is right-aligned, and DURUM shows an icon per value.
    return {col("STOK_STOKNO").hiddenNotOffered(), col("ADI", "Açıklama", 3), col("FIYAT", "Fiyatı", 2).right(),
            col("DURUM", "Durum", 1).iconCell(&stateImages(), stockStateIcons())};
}

QList<int> viewOrder(const GridView &g)
{
    // Reads STOK_STOKNO row by row in view order, after sorting and filtering.
    QList<int> out;
    for (int r = 0; r < g.rowCount(); ++r)
        out << g.value(r, "STOK_STOKNO").toInt();
    return out;
}

}  // namespace

class TstGridView : public QObject {
    Q_OBJECT
private slots:
    void modelPassesTester()
    {
        // The tester checks the model's signals and indexes for consistency after every change
        // below, and reports any breach as a test failure.
        DataSet ds;
        fillStock(ds, {{1, "B", 1.0, 1}, {2, "A", 2.0, 0}, {3, "C", 3.0, 2}});
        DataSource src(&ds);
        GridModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        m.setColumns(stockColumns());
        m.setDataSource(&src);
        // Sorts ADI descending and keeps only prices above 1. The reloads that follow then grow,
        // shrink and keep the row count while sorted and filtered.
        m.sort(1, Qt::DescendingOrder);
        m.setFilter(2, {FilterOp::Greater, "1"});
        // Reloads in place, sorted and filtered: more rows, fewer, the same.
        fillStock(ds, {{1, "B", 1.0, 1}, {2, "A", 2.0, 0}, {3, "C", 3.0, 2}, {4, "D", 4.0, 1}, {5, "E", 0.5, 1}});
        fillStock(ds, {{6, "F", 6.0, 1}});
        fillStock(ds, {{7, "G", 7.0, 1}});
        m.clearFilters();
        m.sort(-1);
        ds.emptyDataSet();
        m.setDataSource(nullptr);
        QCOMPARE(m.rowCount(), 0);
    }

    void cellsReadStraightFromColumns()
    {
        DataSet ds;
        fillStock(ds, {{7, "FREN", 1234.56, 1}, {8, "DİSK", -0.5, 9}});
        DataSource src(&ds);
        GridView g;
        g.setColumns(stockColumns());
        g.setDataSource(&src);
        GridModel *m = g.model();
        // FIYAT's display format with Turkish separators gives 1.234,56 and -0,50.
        QCOMPARE(m->index(0, 2).data().toString(), QStringLiteral("1.234,56"));
        QCOMPARE(m->index(1, 2).data().toString(), QStringLiteral("-0,50"));
        QCOMPARE(m->index(0, 2).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
        // Icon cells: an image, never the description.
        QVERIFY(m->index(0, 3).data(Qt::DisplayRole).isNull());
        // Value 1 has a pixmap and the tooltip Var. Value 9 has no icon at all.
        QVERIFY(!m->index(0, 3).data(Qt::DecorationRole).value<QPixmap>().isNull());
        QCOMPARE(m->index(0, 3).data(Qt::ToolTipRole).toString(), QStringLiteral("Var"));
        QVERIFY(m->index(1, 3).data(Qt::DecorationRole).isNull());  // value without an icon
        // hiddenNotOffered hides the column in the table.
        QVERIFY(g.table()->isColumnHidden(0));
    }

    void focusedRecordUnderSortAndFilter_data()
    {
        QTest::addColumn<QString>("sortField");
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("filterField");
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("operand");
        QTest::addColumn<QList<int>>("expected");  // STOK_STOKNO in view order

        QTest::newRow("data order") << "" << 0 << "" << 0 << "" << QList<int>{1, 2, 3, 4, 5, 6};
        QTest::newRow("name ascending, turkish alphabet")
            << "ADI" << int(Qt::AscendingOrder) << "" << 0 << "" << QList<int>{3, 5, 2, 6, 4, 1};
        QTest::newRow("name descending") << "ADI" << int(Qt::DescendingOrder) << "" << 0 << ""
                                         << QList<int>{1, 4, 6, 2, 5, 3};
        // Equal prices keep data order: 5.0 for rows 2 and 4, and 50.0 for rows 1 and 3.
        QTest::newRow("price ascending, ties in data order")
            << "FIYAT" << int(Qt::AscendingOrder) << "" << 0 << "" << QList<int>{6, 2, 4, 1, 3, 5};
        // Greater is strict: rows at 50 and 500 pass, and rows at 5 or less do not.
        QTest::newRow("filter only") << "" << 0 << "FIYAT" << int(FilterOp::Greater) << "10"
                                     << QList<int>{1, 3, 5};
        // NotContains ç also drops the upper-case ÇAM and ÇA, so the match ignores case. The rest
        // sort by price descending, ties in data order.
        QTest::newRow("sort and filter") << "FIYAT" << int(Qt::DescendingOrder) << "ADI"
                                         << int(FilterOp::NotContains) << "ç" << QList<int>{1, 3, 4, 6};
    }
    void focusedRecordUnderSortAndFilter()
    {
        QFETCH(QString, sortField);
        QFETCH(int, order);
        QFETCH(QString, filterField);
        QFETCH(int, op);
        QFETCH(QString, operand);
        QFETCH(QList<int>, expected);

        DataSet ds;
        fillStock(ds, {{1, "ZİL", 50.0, 1},
                       {2, "ÇAM", 5.0, 1},
                       {3, "CAM", 50.0, 0},
                       {4, "IŞIK", 5.0, 2},
                       {5, "ÇA", 500.0, 3},
                       {6, "DAL", 0.5, 4}});
        DataSource src(&ds);
        GridView g;
        g.setColumns(stockColumns());
        g.setDataSource(&src);
        if (!sortField.isEmpty())
            g.sortBy(sortField, Qt::SortOrder(order));
        if (!filterField.isEmpty())
            g.setColumnFilter(filterField, {FilterOp(op), operand});
        QCOMPARE(viewOrder(g), expected);

        // Focusing a view row moves the data set's cursor to the same record
        // and tells about it.
        g.setFocusedRow(0);
        // Focus is put on row 0 before the spy exists, so moving to the last row raises exactly
        // one signal. Every data row has more than one row in view.
        QSignalSpy spy(&g, &GridView::focusedRecordChanged);
        const int last = g.rowCount() - 1;
        g.setFocusedRow(last);
        QCOMPARE(g.focusedValue("STOK_STOKNO").toInt(), expected.last());
        QCOMPARE(ds.fieldByName("STOK_STOKNO")->asInteger(), expected.last());
        QCOMPARE(spy.size(), 1);
        // The signal carries the data set's record number, not the view row.
        QCOMPARE(spy.constFirst().constFirst().toInt(), ds.recNo());

        // Moving the data set's cursor moves the focus.
        QVERIFY(ds.locate("STOK_STOKNO", expected.first()));
        // locate moves the data set's cursor to the first expected record, and the focus follows
        // to view row 0.
        QCOMPARE(g.focusedRow(), 0);
    }

    void turkishSortOrder()
    {
        DataSet ds;
        // Empty text sorts first, digits before letters, and case is ignored within each letter:
        // cam before Çam, ıhlamur before İNCİ.
        const QStringList names{"ÜZÜM", "uçak", "İNCİ", "ıhlamur", "Çam", "cam", "öğle", "ODA", "şeker", "SU", "ğ", "gaz", "", "123"};
        QList<std::tuple<int, QString, double, int>> rows;
        for (int i = 0; i < names.size(); ++i)
            rows.append({i, names[i], 0.0, 0});
        fillStock(ds, rows);
        DataSource src(&ds);
        GridView g;
        g.setColumns(stockColumns());
        g.setDataSource(&src);
        g.sortBy("ADI");
        QStringList got;
        for (int r = 0; r < g.rowCount(); ++r)
            got << g.value(r, "ADI").toString();
        QCOMPARE(got, (QStringList{"", "123", "cam", "Çam", "gaz", "ğ", "ıhlamur", "İNCİ", "ODA", "öğle", "SU",
                                   "şeker", "uçak", "ÜZÜM"}));
    }

    void updateCollectsChanges()
    {
        DataSet ds;
        fillStock(ds, {{1, "A", 1.0, 1}});
        DataSource src(&ds);
        GridView g;
        g.setColumns(stockColumns());
        g.setDataSource(&src);

        // A load as a background task does it: detached and in an update.
        g.setDataSource(nullptr);
        // Detaching empties the view at once.
        QCOMPARE(g.rowCount(), 0);
        // Inside beginUpdate, re-attaching after a 1000-row fill raises no reset. endUpdate then
        // raises exactly one.
        g.beginUpdate();
        QSignalSpy resets(g.model(), &QAbstractItemModel::modelReset);
        QList<std::tuple<int, QString, double, int>> many;
        for (int i = 0; i < 1000; ++i)
            many.append({i, QString::number(i), double(i), 0});
        fillStock(ds, many);
        g.setDataSource(&src);
        QCOMPARE(resets.size(), 0);
        g.endUpdate();
        QCOMPARE(resets.size(), 1);
        QCOMPARE(g.rowCount(), 1000);

        // A reset while attached and not in an update shows at once.
        ds.emptyDataSet();
        // Emptying the attached data set outside an update shows at once. With no rows there is no
        // focused data row, so the focused value is invalid.
        QCOMPARE(g.rowCount(), 0);
        QCOMPARE(g.focusedDataRow(), -1);
        QVERIFY(!g.focusedValue("ADI").isValid());
    }

    // A reload of the attached data set replaces the rows in place: no
    // reset (the header keeps its sections and is not laid out again), the
    // new values shown sorted as before, the footer recomputed, and the
    // focus on the data set's current record (the first line after a load)
    // even when the focused row went away.
    void reloadInPlace_data()
    {
        // focusedBefore is the view row focused before the reload; -1 means none.
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<int>("focusedBefore");  // view row, -1 for none
        QTest::addColumn<bool>("descending");
        QTest::newRow("same count") << 5 << 5 << 3 << false;
        QTest::newRow("more rows") << 3 << 8 << 2 << false;
        QTest::newRow("fewer rows, the focused one goes") << 6 << 2 << 5 << false;
        QTest::newRow("fewer rows, sorted") << 6 << 3 << 4 << true;
        QTest::newRow("emptied") << 4 << 0 << 1 << false;
        QTest::newRow("from empty") << 0 << 4 << -1 << false;
    }
    void reloadInPlace()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(int, focusedBefore);
        QFETCH(bool, descending);
        // Row i has stock number first + i and price 1000 * (i + 1) + 0.25, so n rows sum to 500 *
        // n * (n + 1) + 0.25 * n. For n = 2 that is 3000.5.
        const auto rows = [](int n, int first) {
            QList<std::tuple<int, QString, double, int>> out;
            for (int i = 0; i < n; ++i)
                out.append({first + i, QStringLiteral("N%1").arg(i), 1000.0 * (i + 1) + 0.25, 1});
            return out;
        };
        DataSet ds;
        fillStock(ds, rows(before, 1));
        DataSource src(&ds);
        GridView g;
        g.setColumns(stockColumns());
        g.setSummaries({{"FIYAT", SummaryKind::Sum, {}, {}}});
        g.setDataSource(&src);
        if (descending)
            g.sortBy("ADI", Qt::DescendingOrder);
        // A set width and a focus, both of which the reload must keep or restore.
        g.setColumnWidth("ADI", 177);
        g.setFocusedRow(focusedBefore);
        QSignalSpy resets(g.model(), &QAbstractItemModel::modelReset);

        DataSet yeni;
        fillStock(yeni, rows(after, 100));
        // copyFrom replaces the attached data set's rows with stock numbers starting at 100.
        ds.copyFrom(yeni);  // as the basket's reload fills its table

        // No reset: the header's sections, and the 177 pixel width checked at the end, survive the
        // reload.
        QCOMPARE(resets.size(), 0);
        QList<int> expected;
        for (int i = 0; i < after; ++i)
            expected << 100 + i;
        if (descending)
            std::reverse(expected.begin(), expected.end());
        QCOMPARE(viewOrder(g), expected);
        if (after > 0)
            QCOMPARE(g.displayText(descending ? after - 1 : 0, "FIYAT"), QStringLiteral("1.000,25"));
        // An emptied set sums to 0,00. Otherwise the Turkish formatting of the sum above is
        // expected, such as 3.000,50 for two rows.
        QCOMPARE(g.footerText("FIYAT"), after == 0 ? QStringLiteral("0,00")
                                                   : QLocale(QLocale::Turkish).toString(500.0 * after * (after + 1) + 0.25 * after, 'f', 2));
        // After the load the cursor is on record 0. The focus and the single selected row follow
        // it, even when the row focused before is gone.
        QCOMPARE(ds.recNo(), 0);
        QCOMPARE(g.focusedDataRow(), after > 0 ? 0 : -1);
        QCOMPARE(g.focusedValue("STOK_STOKNO"), after > 0 ? QVariant(qint64(100)) : QVariant());
        const QModelIndexList selected = g.table()->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), after > 0 ? 1 : 0);
        if (after > 0)
            QCOMPARE(selected.first().row(), g.focusedRow());
        QCOMPARE(g.columnWidth("ADI"), 177);
    }

    // A load that replaces structure and rows while the view waits for the end
    // of its update must not let the view read the old fields.
    void structureReplacedDuringUpdate()
    {
        DataSet ds;
        fillStock(ds, {{1, "A", 1.0, 1}, {2, "B", 2.0, 1}, {3, "C", 3.0, 1}});
        DataSource src(&ds);
        GridView g;
        g.setColumns(stockColumns());
        g.setSummaries({{"FIYAT", SummaryKind::Sum, {}, {}}});
        g.setDataSource(&src);
        g.sortBy("ADI", Qt::DescendingOrder);
        g.beginUpdate();
        // The reload inside the update replaces the three rows with one.
        fillStock(ds, {{9, "Z", 9.0, 1}});
        QCOMPARE(g.rowCount(), 3);  // shown once the update ends
        // Reading every cell, the summaries and best fit while the view still shows the old three
        // rows must not touch the replaced fields.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < g.model()->columnCount(); ++c)
                g.model()->index(r, c).data();
        g.recomputeSummaries();
        g.bestFitColumns();
        g.endUpdate();
        // endUpdate shows the new row and a footer recomputed from it.
        QCOMPARE(viewOrder(g), QList<int>{9});
        QCOMPARE(g.footerText("FIYAT"), QStringLiteral("9,00"));
    }

    void dataSetDestroyedDetaches()
    {
        auto *ds = new DataSet;
        fillStock(*ds, {{1, "A", 1.0, 1}});
        DataSource src(ds);
        GridView g;
        g.setColumns(stockColumns());
        g.setDataSource(&src);
        QCOMPARE(g.rowCount(), 1);
        // Deleting the data set detaches the view, which then has no rows.
        delete ds;
        QCOMPARE(g.rowCount(), 0);
    }

    void footerCountAndSum_data()
    {
        QTest::addColumn<QString>("filter");  // operand of a FIYAT > filter, empty for none
        QTest::addColumn<QString>("countText");
        QTest::addColumn<QString>("sumText");
        // 1234.56 + 100 + 1.49 + 0 = 1336.05.
        QTest::newRow("all rows") << "" << "4" << "1.336,05";
        // Greater than 100 is strict, so only 1234.56 counts, and a count of 1 with it.
        QTest::newRow("filtered rows only") << "100" << "1" << "1.234,56";
        QTest::newRow("nothing in view") << "100000" << "0" << "0,00";
    }
    void footerCountAndSum()
    {
        QFETCH(QString, filter);
        QFETCH(QString, countText);
        QFETCH(QString, sumText);
        DataSet ds;
        fillStock(ds, {{1, "A", 1234.56, 1}, {2, "B", 100.0, 1}, {3, "C", 1.49, 1}, {4, "D", 0.0, 1}});
        DataSource src(&ds);
        GridView g;
        g.setColumns(stockColumns());
        g.setDataSource(&src);
        // The count goes on ADI and the sum on FIYAT; both footers cover only the rows in view.
        g.setSummaries({{"ADI", SummaryKind::Count, {}, {}}, {"FIYAT", SummaryKind::Sum, {}, {}}});
        if (!filter.isEmpty())
            g.setColumnFilter("FIYAT", {FilterOp::Greater, filter});
        QCOMPARE(g.footerText("ADI"), countText);
        QCOMPARE(g.footerText("FIYAT"), sumText);
    }

    // The running balance footer: debit and credit sums, then a mark and the
    // balance set by the hooks.
    void footerHooks_data()
    {
        QTest::addColumn<QList<double>>("debits");
        QTest::addColumn<QList<double>>("credits");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("credit balance") << QList<double>{100, 0} << QList<double>{0, 150}
                                        << QStringList{"100,00", "150,00", "A", "-50,00"};
        QTest::newRow("debit balance") << QList<double>{200.5} << QList<double>{0.25}
                                       << QStringList{"200,50", "0,25", "B", "200,25"};
        QTest::newRow("even") << QList<double>{10} << QList<double>{10} << QStringList{"10,00", "10,00", " ", "0,00"};
        QTest::newRow("empty") << QList<double>{} << QList<double>{} << QStringList{"0,00", "0,00", " ", "0,00"};
    }
    void footerHooks()
    {
        QFETCH(QList<double>, debits);
        QFETCH(QList<double>, credits);
        QFETCH(QStringList, texts);
        DataSet ds;
        // Summary index follows the order given to setSummaries: BORC 0, ALACAK 1, D 2, BAKIYE 3.
        ds.setFieldDefs({{"BORC", FieldType::Float}, {"ALACAK", FieldType::Float}, {"BAKIYE", FieldType::Float},
                         {"D", FieldType::WideString}});
        for (int i = 0; i < ds.fieldCount(); ++i)
            if (ds.field(i)->dataType() == FieldType::Float)
                ds.field(i)->setDisplayFormat("#,###,##0.00");
        for (int i = 0; i < debits.size(); ++i) {
            ds.appendRecord();
            ds.fieldByName("BORC")->setValue(debits[i]);
            ds.fieldByName("ALACAK")->setValue(credits[i]);
        }
        DataSource src(&ds);
        GridView g;
        g.setColumns({col("BORC", "Borç"), col("ALACAK", "Alacak"), col("BAKIYE", "Bakiye"), col("D")});
        int afterCalls = 0;
        // After the sums are computed, the difference of debit and credit goes into both D and
        // BAKIYE.
        g.summary().afterSummary = [&](FooterSummary &s) {
            ++afterCalls;
            const double diff = s.value(0).toDouble() - s.value(1).toDouble();
            s.setValue(2, diff);
            s.setValue(3, diff);
        };
        // Only D's text is replaced: B for a positive balance, A for a negative one, a blank for
        // zero, and B when the value is not a number. In the first row 100 - 150 = -50 gives A,
        // and BAKIYE shows -50,00 with its own format.
        g.summary().footerText = [](int index, const QVariant &value, const QString &def) {
            if (index != 2)
                return def;
            bool ok = false;
            const double v = value.toDouble(&ok);
            if (!ok)
                return QStringLiteral("B");
            return v > 0 ? QStringLiteral("B") : v < 0 ? QStringLiteral("A") : QStringLiteral(" ");
        };
        g.setSummaries({{"BORC", SummaryKind::Sum, {}, {}},
                        {"ALACAK", SummaryKind::Sum, {}, {}},
                        {"D", SummaryKind::Custom, {}, {}},
                        {"BAKIYE", SummaryKind::Custom, {}, "#,###,##0.00"}});
        g.setDataSource(&src);
        QVERIFY(afterCalls > 0);
        QStringList got;
        // The four texts are read in summary order, not column order.
        for (int i = 0; i < 4; ++i)
            got << g.summary().text(i);
        QCOMPARE(got, texts);
    }

    void incrementalSearchReachesLastRow()
    {
        DataSet ds;
        QList<std::tuple<int, QString, double, int>> rows;
        // 500 zero-padded PARÇA names, then one İŞARET row placed last to show the search reaches
        // the end of the list.
        for (int i = 0; i < 500; ++i)
            rows.append({i, QStringLiteral("PARÇA %1").arg(i, 4, 10, QChar(u'0')), 1.0, 1});
        rows.append({999, QStringLiteral("İŞARET LAMBASI"), 1.0, 1});
        fillStock(ds, rows);
        DataSource src(&ds);
        GridView g;
        g.setColumns(stockColumns());
        g.setDataSource(&src);
        g.setIncrementalSearch(true);
        g.setFocusedRow(0);
        // The search ignores case with the Turkish letter pairs: parça finds PARÇA.
        QVERIFY(g.incrementalSearch("parça 0042"));
        QCOMPARE(g.focusedValue("STOK_STOKNO").toInt(), 42);
        QVERIFY(g.incrementalSearch("parça 0041"));  // wraps around from the focused row
        QCOMPARE(g.focusedValue("STOK_STOKNO").toInt(), 41);
        QVERIFY(!g.incrementalSearch("ISARET"));  // Ş is not S: no match, focus stays
        QCOMPARE(g.focusedValue("STOK_STOKNO").toInt(), 41);
        // Lower-case i and upper-case İ are one letter, so this finds row 999, the last one.
        QVERIFY(g.incrementalSearch("işaret"));   // but the i's are one letter
        QCOMPARE(g.focusedValue("STOK_STOKNO").toInt(), 999);
    }

    void checkBoxCallsBack()
    {
        DataSet ds;
        ds.setFieldDefs({{"SIRANO", FieldType::Int32}, {"SEC", FieldType::Int32}});
        ds.appendRecord();
        ds.fieldByName("SIRANO")->setValue(10);
        ds.fieldByName("SEC")->setValue(0);
        DataSource src(&ds);
        GridView g;
        QList<QPair<int, QVariant>> calls;
        // checkBox(1, 0, handler) declares the checked and unchecked values. The handler is called
        // with the view row and the value to write.
        g.setColumns({col("SIRANO"), col("SEC", "Seç").checkBox(1, 0, [&](int row, const QVariant &v) {
            calls.append({row, v});
        })});
        g.setDataSource(&src);
        g.setReadOnly(true);  // the column's own handler still makes it toggle
        const QModelIndex idx = g.model()->index(0, 1);
        QCOMPARE(idx.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // Checking the cell calls the handler once, with row 0 and value 1.
        QVERIFY(g.model()->setData(idx, Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].first, 0);
        QCOMPARE(calls[0].second.toInt(), 1);
        // The grid does not store the value itself.
        QCOMPARE(idx.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // The double-click path toggles the focused cell.
        g.table()->setCurrentIndex(idx);
        // toggleFocusedCheck toggles only when the focused cell is a check cell; on SIRANO it
        // answers false and calls nothing.
        QVERIFY(g.toggleFocusedCheck());
        QCOMPARE(calls.size(), 2);
        g.table()->setCurrentIndex(g.model()->index(0, 0));
        QVERIFY(!g.toggleFocusedCheck());
        // A check box without a handler only shows its value.
        g.setColumns({col("SIRANO"), col("SEC", "Seç").checkBox(1, 0)});
        // Without a handler the cell is not user-checkable, and setData is refused without a call.
        QVERIFY(!(g.model()->flags(g.model()->index(0, 1)) & Qt::ItemIsUserCheckable));
        QVERIFY(!g.model()->setData(g.model()->index(0, 1), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(calls.size(), 2);
    }

    // A check cell clicked once or twice with the mouse: every click on the
    // box is one toggle, a double click one toggle in all (its first click
    // does it), and the double click is not handed on as a row's.
    void checkBoxByMouse_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<int>("toggles");
        QTest::addColumn<int>("rowDoubleClicks");
        // Both a single click and a double click toggle once and raise no row double click.
        QTest::newRow("click") << false << 1 << 0;
        QTest::newRow("double click") << true << 1 << 0;
    }
    void checkBoxByMouse()
    {
        QFETCH(bool, doubleClick);
        QFETCH(int, toggles);
        QFETCH(int, rowDoubleClicks);
        DataSet ds;
        ds.setFieldDefs({{"SIRANO", FieldType::Int32}, {"SEC", FieldType::Int32}});
        ds.appendRecord();
        ds.fieldByName("SIRANO")->setValue(10);
        ds.fieldByName("SEC")->setValue(1);
        DataSource src(&ds);
        GridView g;
        int calls = 0;
        // This handler writes the value into SEC, so the field itself shows how many toggles took
        // effect.
        g.setColumns({col("SIRANO"), col("SEC", "Seç").checkBox(1, 0, [&](int, const QVariant &v) {
            ++calls;
            ds.edit();
            ds.fieldByName("SEC")->setValue(v);
            ds.post();
        })});
        g.setDataSource(&src);
        g.setReadOnly(true);
        int doubles = 0;
        connect(&g, &GridView::rowDoubleClicked, this, [&](int) { ++doubles; });
        g.resize(400, 200);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        // Through the window, as the windowing system delivers them: press,
        // release, press, release, the second press made a double click.
        QWidget *vp = g.table()->viewport();
        // The cell's centre is mapped from the viewport into the grid's coordinates, because the
        // events go to the window.
        const QPoint at = vp->mapTo(&g, g.table()->visualRect(g.model()->index(0, 1)).center());
        if (doubleClick)
            QTest::mouseDClick(g.windowHandle(), Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(g.windowHandle(), Qt::LeftButton, {}, at);
        QCOMPARE(calls, toggles);
        QCOMPARE(doubles, rowDoubleClicks);
        // SEC started at 1, so one toggle leaves 0.
        QCOMPARE(ds.fieldByName("SEC")->asInteger(), 0);
    }

    void widthRuleOnTheWidget()
    {
        DataSet ds;
        fillStock(ds, {{1, "A", 1.0, 1}});
        DataSource src(&ds);
        GridView g;
        g.setColumns(stockColumns());
        g.setDataSource(&src);
        // Grid width 1030 with margin 30 leaves 1000 for the weights.
        g.resize(1030, 300);
        g.applyWidthRule(ColumnWidthRule::bestFitOnSmallScreens(30), 1920);
        // visible weights 3 + 2 + 1 = 6; (1030 - 30) / 6 = 166
        QCOMPARE(g.columnWidth("ADI"), 498);
        QCOMPARE(g.columnWidth("FIYAT"), 332);
        QCOMPARE(g.columnWidth("DURUM"), 166);
        // A screen of 1152 is small for this rule, so the columns get best fit and the one-letter
        // ADI column shrinks.
        g.applyWidthRule(ColumnWidthRule::bestFitOnSmallScreens(30), 1152);
        QVERIFY(g.columnWidth("ADI") < 498);  // best fit of a one-letter column
    }

    // By weight alone the short columns beside a wide one would cut their
    // captions; each gets at least its caption's room and the wide column
    // the rest, sorted or not, on a two-line header with filter buttons or
    // on a plain one-line header.
    void captionsShowWhole_data()
    {
        QTest::addColumn<int>("headerHeight");  // 0: the header's own
        QTest::addColumn<bool>("filters");
        QTest::addColumn<QString>("sortedBy");
        QTest::newRow("two lines, filter buttons") << 40 << true << QString();
        QTest::newRow("two lines, sorted") << 40 << true << QStringLiteral("INDIRIM");
        QTest::newRow("one line") << 0 << false << QString();
    }
    void captionsShowWhole()
    {
        QFETCH(int, headerHeight);
        QFETCH(bool, filters);
        QFETCH(QString, sortedBy);
        GridView g;
        // Weights 12, 1, 1, 1 and 1, so by weight alone each short column would get 1/16 of the
        // room.
        g.setColumns({col("ADI", "Açıklama", 12), col("K", "Kampanyalı", 1), col("INDIRIM", "İndirim Oran", 1),
                      col("KDVDAHIL", "KDV Dahil Fiyat", 1), col("DURUM", "Durum", 1)});
        QFont f(QStringLiteral("Tahoma"));
        f.setPixelSize(13);
        g.setGridFont(f);
        // A height of 0 keeps the header's own height, giving the one-line case.
        if (headerHeight)
            g.setHeaderHeight(headerHeight);
        g.setHeaderFilters(filters);
        g.resize(800, 300);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        if (!sortedBy.isEmpty())
            g.sortBy(sortedBy);
        // 800 less the margin of 30 leaves the 770 of room checked below.
        g.applyWidthRule(ColumnWidthRule::fixedMargin(30), 1920);
        // An empty list from kesikBasliklar is expected in every row.
        QCOMPARE(testsupport::kesikBasliklar(g), QStringList{});
        int others = 0;
        for (const char *c : {"K", "INDIRIM", "KDVDAHIL", "DURUM"})
            others += g.columnWidth(c);
        // The wide column takes what is left of 770, less the unit's rounding.
        QVERIFY(others + g.columnWidth("ADI") <= 770);
        // The total may fall short of 770 by less than 12, the room lost to truncating the unit.
        QVERIFY2(others + g.columnWidth("ADI") > 770 - 12, qPrintable(QString::number(g.columnWidth("ADI"))));
    }

    void columnMenu_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<int>>("order");
        // Ascending ADI gives A, B, C, which are rows 2, 1, 3.
        QTest::newRow("ascending") << "Sırala (Artan)" << QList<int>{2, 1, 3};
        QTest::newRow("descending") << "Sırala (Azalan)" << QList<int>{3, 1, 2};
        QTest::newRow("clear") << "Sıralamayı Kaldır" << QList<int>{1, 2, 3};
    }
    void columnMenu()
    {
        QFETCH(QString, action);
        QFETCH(QList<int>, order);
        DataSet ds;
        fillStock(ds, {{1, "B", 1.0, 1}, {2, "A", 2.0, 0}, {3, "C", 3.0, 2}});
        DataSource src(&ds);
        GridView g;
        g.setColumns(stockColumns());
        g.setDataSource(&src);
        // The sort starts on FIYAT descending. Clearing from ADI's menu returns data order, so
        // that sort goes too.
        g.sortBy("FIYAT", Qt::DescendingOrder);
        QMenu menu;
        // populateColumnMenu fills the menu for ADI's column index; the action matching the row's
        // text is then triggered.
        g.populateColumnMenu(menu, g.columnIndex("ADI"));
        QStringList texts;
        QAction *hit = nullptr;
        for (QAction *a : menu.actions()) {
            texts << a->text();
            if (a->text() == action)
                hit = a;
        }
        QVERIFY(texts.contains("En uygun genişlik"));
        QVERIFY(hit);
        hit->trigger();
        QCOMPARE(viewOrder(g), order);

        // Quick customization lists only the offered columns and shows or
        // hides them.
        QMenu *cols = nullptr;
        // The one action carrying a submenu holds the column choices.
        for (QAction *a : menu.actions())
            if (a->menu())
                cols = a->menu();
        QVERIFY(cols);
        QStringList offered;
        for (QAction *a : cols->actions())
            offered << a->text();
        // STOK_STOKNO is not offered, so only the three captions appear. The second entry, Fiyatı,
        // hides FIYAT when triggered.
        QCOMPARE(offered, (QStringList{"Açıklama", "Fiyatı", "Durum"}));
        cols->actions().at(1)->trigger();
        QVERIFY(!g.isColumnVisible("FIYAT"));
    }

    void sortingSwitchedOff()
    {
        DataSet ds;
        fillStock(ds, {{1, "B", 1.0, 1}, {2, "A", 2.0, 0}});
        DataSource src(&ds);
        GridView g;
        g.setColumns(stockColumns());
        g.setDataSource(&src);
        g.sortBy("ADI");
        g.setSortingAllowed(false);  // the running balance needs the server's order
        QCOMPARE(viewOrder(g), (QList<int>{1, 2}));
        // A header click while sorting is off leaves data order.
        emit g.header()->sectionClicked(g.columnIndex("ADI"));
        QCOMPARE(viewOrder(g), (QList<int>{1, 2}));
        QMenu menu;
        g.populateColumnMenu(menu, g.columnIndex("ADI"));
        // No entry of ADI's column menu starts with Sırala once sorting is off.
        for (QAction *a : menu.actions())
            QVERIFY(!a->text().startsWith(QStringLiteral("Sırala")));
    }

    void filterMenu()
    {
        DataSet ds;
        // ŞAFT appears twice and row 4 has a null name.
        fillStock(ds, {{1, "ŞAFT", 1.0, 1}, {2, "AKS", 2.0, 0}, {3, "ŞAFT", 3.0, 3}, {4, QString(), 4.0, 1}});
        DataSource src(&ds);
        GridView g;
        g.setColumns(stockColumns());
        g.setDataSource(&src);
        auto texts = [&](int column) {
            QMenu menu;
            g.populateFilterMenu(menu, column);
            QStringList out;
            for (QAction *a : menu.actions())
                if (!a->isSeparator())
                    out << a->text();
            return out;
        };
        // Fixed entries come first, then distinct values sorted, so ŞAFT is listed once and the
        // null name is not listed as a value.
        QCOMPARE(texts(g.columnIndex("ADI")),
                 (QStringList{"(Tümü)", "(Özel...)", "(Boş)", "(Boş Olmayanlar)", "AKS", "ŞAFT"}));
        // The icon column lists every value's meaning, including states no row holds.
        QCOMPARE(texts(g.columnIndex("DURUM")),
                 (QStringList{"(Tümü)", "(Özel...)", "(Boş)", "(Boş Olmayanlar)", "Yok", "Var", "Telefon Açınız",
                              "Yolda", "Özel Sipariş", "Tedarik Sürecinde"}));
        // Choosing an icon's meaning filters by its value.
        QMenu menu;
        g.populateFilterMenu(menu, g.columnIndex("DURUM"));
        for (QAction *a : menu.actions())
            if (a->text() == QStringLiteral("Var"))
                a->trigger();
        // Var keeps the rows with DURUM 1.
        QCOMPARE(viewOrder(g), (QList<int>{1, 4}));
        QMenu menu2;
        g.populateFilterMenu(menu2, g.columnIndex("ADI"));
        for (QAction *a : menu2.actions())
            if (a->text() == QStringLiteral("(Boş)"))
                a->trigger();
        // Filters on different columns combine: of the Var rows, only the one with a null name
        // stays.
        QCOMPARE(viewOrder(g), (QList<int>{4}));
        QMenu menu3;
        g.populateFilterMenu(menu3, g.columnIndex("DURUM"));
        // The first entry on DURUM's menu leaves row 4 alone in view, since ADI's filter still
        // applies.
        menu3.actions().first()->trigger();  // (Tümü) on the icon column
        QCOMPARE(viewOrder(g), (QList<int>{4}));
        g.clearFilters();
        QCOMPARE(viewOrder(g), (QList<int>{1, 2, 3, 4}));
    }

    void typingSearches()
    {
        DataSet ds;
        fillStock(ds, {{1, "BALATA", 1.0, 1}, {2, "BUJİ", 1.0, 1}, {3, "BUJİ KABLOSU", 1.0, 1}, {4, "DİSK", 1.0, 1}});
        DataSource src(&ds);
        GridView g;
        g.setColumns(stockColumns());
        g.setDataSource(&src);
        g.setIncrementalSearch(true);
        g.resize(600, 300);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        g.table()->setFocus();
        g.setFocusedRow(0);
        // Typed keys gather into searchText. BUJİ does not start with buji plus a space, so the
        // focus lands on BUJİ KABLOSU.
        QTest::keyClicks(g.table(), "buji ");
        QCOMPARE(g.searchText(), QStringLiteral("buji "));
        QCOMPARE(g.focusedValue("STOK_STOKNO").toInt(), 3);
        QTest::keyClick(g.table(), Qt::Key_X);  // nothing starts with "buji x": refused
        QCOMPARE(g.searchText(), QStringLiteral("buji "));
        QTest::keyClick(g.table(), Qt::Key_Backspace);
        // Backspace shortens the text, and the focused row still matches, so the focus stays on
        // row 3.
        QCOMPARE(g.searchText(), QStringLiteral("buji"));
        QCOMPARE(g.focusedValue("STOK_STOKNO").toInt(), 3);
        QTest::keyClick(g.table(), Qt::Key_Escape);
        // Escape clears the search text.
        QVERIFY(g.searchText().isEmpty());
    }

    void unboundPictures()
    {
        QImage img(40, 20, QImage::Format_RGB32);
        img.fill(Qt::red);
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");

        GridView g;
        // The picture column is 605 pixels wide, the other two are hidden, and rows are 405 pixels
        // high.
        g.setColumns({col("duyuru").image().withWidth(605), col("baslik").hidden(), col("arama").hidden()});
        g.setHeaderVisible(false);
        g.setDataRowHeight(405);
        // makeUnbound returns a data set the grid works on directly, filled here between
        // beginUpdate and endUpdate.
        DataSet *rows = g.makeUnbound({{"duyuru", FieldType::Blob}, {"baslik", FieldType::WideString},
                                       {"arama", FieldType::WideString}});
        g.beginUpdate();
        rows->appendRecord();
        rows->fieldByName("duyuru")->setValue(png);
        rows->fieldByName("arama")->setValue("#KAMPANYA#");
        rows->appendRecord();  // an announcement without a picture
        rows->fieldByName("arama")->setValue("FREN");
        g.endUpdate();
        QCOMPARE(g.rowCount(), 2);
        // The PNG shows at its own 40 by 20 size, and the row without a blob has no decoration.
        QCOMPARE(g.model()->index(0, 0).data(Qt::DecorationRole).value<QPixmap>().size(), QSize(40, 20));
        QVERIFY(g.model()->index(1, 0).data(Qt::DecorationRole).isNull());
        g.setFocusedRow(1);
        QCOMPARE(g.focusedValue("arama").toString(), QStringLiteral("FREN"));
        // The hidden arama column still holds its value, and the row height set above is kept.
        QCOMPARE(g.dataRowHeight(), 405);
    }

    // Cells and grid lines as they reach the screen: plain cells leave the
    // table's base, an item rule of a style sheet the table is under still
    // colours them, and the lines between cells sit on the cells' last pixel.
    void cellPainting_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<bool>("onParent");
        QTest::addColumn<bool>("late");    // the sheet set after the grid was painted
        QTest::addColumn<QColor>("cell");  // invalid: the table's base colour
        QTest::addColumn<QColor>("selected");  // the selected row's; invalid: the palette's highlight
        QTest::addColumn<QColor>("line");  // invalid: the style's grid colour
        QTest::newRow("no style sheet") << QString() << false << false << QColor() << QColor() << QColor();
        // A rule for menu items on the parent leaves the table's cells and lines at their
        // defaults.
        QTest::newRow("menu item rule") << QStringLiteral("QMenu::item { background: #ff0000; }") << true << false
                                        << QColor() << QColor() << QColor();
        QTest::newRow("table item rule") << QStringLiteral("QTableView::item { background: #00ff00; }") << false
                                         << false << QColor(0x00, 0xff, 0x00) << QColor(0x00, 0xff, 0x00) << QColor();
        // A descendant rule on the container named kap reaches the table's items.
        QTest::newRow("item rule above") << QStringLiteral("QWidget#kap ::item { background: #0000ff; }") << true
                                         << false << QColor(0x00, 0x00, 0xff) << QColor(0x00, 0x00, 0xff) << QColor();
        QTest::newRow("grid colour") << QStringLiteral("QTableView { gridline-color: #ff00ff; }") << false << false
                                     << QColor() << QColor() << QColor(0xff, 0x00, 0xff);
        QTest::newRow("selected item rule")
            << QStringLiteral("QTableView::item:selected { background: #123456; }") << false << false << QColor()
            << QColor(0x12, 0x34, 0x56) << QColor();
        // Set late means applied only after one painting, so any pictures from that painting must
        // give way to the new sheet.
        QTest::newRow("selected item rule above, set late")
            << QStringLiteral("QWidget#kap ::item:selected { background: #654321; }") << true << true << QColor()
            << QColor(0x65, 0x43, 0x21) << QColor();
        QTest::newRow("table item rule, set late") << QStringLiteral("QTableView::item { background: #00ff00; }")
                                                   << false << true << QColor(0x00, 0xff, 0x00)
                                                   << QColor(0x00, 0xff, 0x00) << QColor();
    }

    void cellPainting()
    {
        QFETCH(QString, sheet);
        QFETCH(bool, onParent);
        QFETCH(bool, late);
        QFETCH(QColor, cell);
        QFETCH(QColor, selected);
        QFETCH(QColor, line);
        QWidget kap;
        // The name kap is what the descendant rules in the data select.
        kap.setObjectName("kap");
        auto *lay = new QVBoxLayout(&kap);
        auto *g = new GridView(&kap);
        lay->addWidget(g);
        // The sheet goes on the container or on the table itself.
        QWidget *sheetHolder = onParent ? static_cast<QWidget *>(&kap) : g->table();
        if (!late)
            sheetHolder->setStyleSheet(sheet);
        DataSet ds;
        fillStock(ds, {{1, "A", 1.0, 1}, {2, "B", 2.0, 1}, {3, "C", 3.0, 1}});
        DataSource src(&ds);
        g->setColumns(stockColumns());
        g->setDataSource(&src);
        g->setColumnWidth("ADI", 150);
        g->setColumnWidth("FIYAT", 100);
        kap.resize(500, 300);
        kap.show();
        QVERIFY(QTest::qWaitForWindowExposed(&kap));
        g->setFocusedRow(0);
        if (late) {
            g->table()->viewport()->grab();
            sheetHolder->setStyleSheet(sheet);
        }
        const QImage img = g->table()->viewport()->grab().toImage();
        QTableView *t = g->table();
        QStyleOptionViewItem option;
        const QColor base = t->palette().color(QPalette::Base);
        // The grid colour the style reports, used when the data row sets none.
        const QColor grid = QColor::fromRgba(QRgb(t->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, t)));
        const int adi = g->columnIndex("ADI");
        const int fiyat = g->columnIndex("FIYAT");
        // Logical points are scaled by the device pixel ratio before reading pixels.
        const qreal dpr = img.devicePixelRatio();
        auto at = [&](int x, int y) { return img.pixelColor(QPoint(qRound(x * dpr), qRound(y * dpr))).rgb(); };
        // Row 1 is not selected; a point in the name cell right of its short text.
        const int y1 = t->rowViewportPosition(1);
        // Six pixels inside the name cell's right edge, clear of its short text.
        const int xIn = t->columnViewportPosition(adi) + t->columnWidth(adi) - 6;
        QCOMPARE(at(xIn, y1 + 3), (cell.isValid() ? cell : base).rgb());
        // The selected row: the highlight of the table's palette, as the
        // window's state has it, or the colour a rule gives it.
        const QPalette::ColorGroup group = t->isActiveWindow() ? QPalette::Active : QPalette::Inactive;
        // Without a rule, the highlight from the palette's group for the window's current state is
        // expected.
        const QColor highlight = selected.isValid() ? selected : t->palette().color(group, QPalette::Highlight);
        // (the style lays a faint light over the selection: near, not equal)
        // A point left of the price, in a cell that has not the focus.
        const QColor shown = QColor::fromRgb(at(t->columnViewportPosition(fiyat) + 4, t->rowViewportPosition(0) + 3));
        // Each channel may differ by up to 24, since the style lays a faint light over the
        // selection.
        QVERIFY2(std::abs(shown.red() - highlight.red()) <= 24 && std::abs(shown.green() - highlight.green()) <= 24
                     && std::abs(shown.blue() - highlight.blue()) <= 24,
                 qPrintable(shown.name() + QStringLiteral(" for ") + highlight.name()));
        // The highlight must differ from the base, or the check above could not tell a selected
        // row from a plain one.
        QVERIFY(highlight.rgb() != base.rgb());
        // Under each row and right of each column, across the whole cell.
        const QRgb want = (line.isValid() ? line : grid).rgb();
        // For each row, the bottom line is checked at both ends and the right edge at each
        // column's last pixel.
        for (int r = 0; r < 3; ++r) {
            const int bottom = t->rowViewportPosition(r) + t->rowHeight(r) - 1;
            QCOMPARE(at(t->columnViewportPosition(adi) + 2, bottom), want);
            QCOMPARE(at(t->columnViewportPosition(fiyat) + t->columnWidth(fiyat) - 2, bottom), want);
            for (int c : {adi, fiyat})
                QCOMPARE(at(t->columnViewportPosition(c) + t->columnWidth(c) - 1, t->rowViewportPosition(r) + 5), want);
        }
        // Below the last row the base shows, with no line.
        QCOMPARE(at(xIn, t->rowViewportPosition(2) + t->rowHeight(2) + 3), base.rgb());
    }

    // A text painted again comes from a picture of it: the pixels must be
    // those its glyphs gave, in each colour a row takes. The windows are not
    // put on the screen, so a view's first grab is its first painting.
    void repaintedTextsSamePixels()
    {
        DataSet ds;
        fillStock(ds, {{1, "ÖN FREN BALATASI", 1424.9, 1}, {2, "şğüıİ ÇÖ", 2.5, 1}, {3, "jgy QW", 31781.13, 1}});
        DataSource src(&ds);
        // The GridView is a child of kap and is deleted with it.
        struct Pencere {
            QWidget kap;
            GridView *g = new GridView(&kap);
        };
        // Lays out the grid and attaches the shared source. The window is kept off the screen, so
        // a grab is its first painting, and the focus goes on row odak.
        auto ac = [&](Pencere &p, int odak) {
            (new QVBoxLayout(&p.kap))->addWidget(p.g);
            p.g->setColumns(stockColumns());
            p.g->setDataSource(&src);
            p.kap.setAttribute(Qt::WA_DontShowOnScreen);
            p.kap.resize(500, 200);
            p.kap.show();
            p.g->setFocusedRow(odak);
        };
        const auto resim = [](Pencere &p) { return p.g->table()->viewport()->grab().toImage(); };
        Pencere a;
        ac(a, 0);
        const QImage glifler = resim(a);
        // A second grab with nothing changed must give the same image.
        QCOMPARE(resim(a), glifler);
        // Rows 0 and 2 change colours; row 2's texts were painted before.
        a.g->setFocusedRow(2);
        const QImage tasindi = resim(a);
        Pencere b;
        ac(b, 2);
        // A window that went from row 0 to row 2 must look the same as one opened on row 2, and
        // different from its own first image.
        QCOMPARE(tasindi, resim(b));
        QVERIFY(tasindi != glifler);
    }

    // Header sections, check marks and the footer are copied from pictures
    // once drawn: every change must still show, and a grid that went through
    // changes and back must look as one opened that way.
    void picturesFollowChanges()
    {
        // Each Pencere builds its own data set, source and grid with a footer. Off screen, two
        // windows built alike can be compared image for image.
        struct Pencere {
            DataSet ds;
            DataSource src{&ds};
            QWidget kap;
            GridView *g = new GridView(&kap);
            Pencere()
            {
                fillStock(ds, {{1, "ÖN FREN", 1424.9, 1}, {2, "DİSK", 2.5, 0}, {3, "jgy QW", 31781.13, 1}});
                (new QVBoxLayout(&kap))->addWidget(g);
                g->setColumns({col("STOK_STOKNO").hiddenNotOffered(), col("ADI", "Açıklama Uzun", 3),
                               col("FIYAT", "Fiyatı", 2).right(), col("DURUM", "Seç", 1).checkBox(1, 0)});
                // The footer sums FIYAT and counts ADI, so the price reload below changes what it
                // shows.
                g->setSummaries({{"FIYAT", SummaryKind::Sum}, {"ADI", SummaryKind::Count}});
                g->setFooterVisible(true);
                g->setDataSource(&src);
                kap.setAttribute(Qt::WA_DontShowOnScreen);
                kap.resize(500, 220);
                kap.show();
            }
            QImage resim() { return g->grab().toImage(); }
            QImage baslik() { return g->header()->grab().toImage(); }
        };
        Pencere a;
        const QImage ilk = a.resim();
        QCOMPARE(a.resim(), ilk);

        a.g->sortBy(QStringLiteral("ADI"), Qt::DescendingOrder);
        // The header sorted descending differs from a fresh window's.
        QVERIFY(a.baslik() != Pencere().baslik());
        a.g->sortBy(QStringLiteral("ADI"), Qt::AscendingOrder);
        const QImage artan = a.baslik();
        Pencere b;
        b.g->sortBy(QStringLiteral("ADI"), Qt::AscendingOrder);
        // After turning back to ascending, the header must match a window sorted ascending from
        // the start.
        QCOMPARE(artan, b.baslik());

        // A check mark changed: the cell follows, and comes back.
        Pencere c;
        const QImage once = c.resim();
        c.ds.first();
        c.ds.edit();
        c.ds.fieldByName("DURUM")->setValue(0);
        c.ds.post();
        // Changing DURUM in the data set changes the check cell's picture, and restoring it gives
        // the first image back.
        QVERIFY(c.resim() != once);
        c.ds.edit();
        c.ds.fieldByName("DURUM")->setValue(1);
        c.ds.post();
        QCOMPARE(c.resim(), once);
        // A reload with another price: the footer's sum follows.
        const int tabloAlti = c.g->table()->geometry().bottom() + 1;
        // The part of the grab below the table holds the footer.
        const auto alt = [&](const QImage &r) { return r.copy(0, tabloAlti, r.width(), r.height() - tabloAlti); };
        // Reloading with another price must change the footer's sum, and reloading the old prices
        // must restore it.
        fillStock(c.ds, {{1, "ÖN FREN", 99999.99, 1}, {2, "DİSK", 2.5, 0}, {3, "jgy QW", 31781.13, 1}});
        QVERIFY2(alt(c.resim()) != alt(once), "the footer still shows the old sum");
        fillStock(c.ds, {{1, "ÖN FREN", 1424.9, 1}, {2, "DİSK", 2.5, 0}, {3, "jgy QW", 31781.13, 1}});
        QCOMPARE(alt(c.resim()), alt(once));

        // A new skin draws the sections anew.
        Pencere d;
        const QImage eski = d.baslik();
        // Setting and clearing a style sheet on kap must redraw the header sections both times.
        d.kap.setStyleSheet(QStringLiteral("QHeaderView::section { background: #204060; color: white; }"));
        QVERIFY(d.baslik() != eski);
        d.kap.setStyleSheet(QString());
        QCOMPARE(d.baslik(), eski);
    }

    void autoWidthFillsTheGrid()
    {
        GridView g;
        // With auto width on, the two visible columns share the viewport in their set ratio of 100
        // to 300. The hidden one takes no room.
        g.setColumns({col("A").withWidth(100), col("B").withWidth(300), col("C").hidden()});
        g.setColumnAutoWidth(true);
        g.resize(800, 200);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        const int room = g.table()->viewport()->width();
        QCOMPARE(g.columnWidth("A") + g.columnWidth("B"), room);
        // B stays about three times A, within 3 pixels for rounding.
        QVERIFY(qAbs(g.columnWidth("B") - 3 * g.columnWidth("A")) <= 3);
    }

    void loginRules_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("stockShown");   // of KALAN, MALIYET, K
        QTest::addColumn<QStringList>("basketShown");  // of KALAN, DURUM
        // A type 0 login whose code has no RAZ sees only K in the stock grid and DURUM in the
        // basket grid.
        QTest::newRow("dealer") << 0 << "120.01" << QStringList{"K"} << QStringList{"DURUM"};
        QTest::newRow("sales rep") << 1 << "" << QStringList{"KALAN", "MALIYET", "K"} << QStringList{"KALAN", "DURUM"};
        QTest::newRow("type 2") << 2 << "" << QStringList{"KALAN", "MALIYET", "K"} << QStringList{"KALAN", "DURUM"};
        // RAZ in the code opens the same columns as types 1 and 2.
        QTest::newRow("RAZ code") << 0 << "120.RAZ.1" << QStringList{"KALAN", "MALIYET", "K"}
                                  << QStringList{"KALAN", "DURUM"};
        // The RAZ match is case-sensitive: lower case opens nothing.
        QTest::newRow("raz in small letters is not") << 0 << "120.raz" << QStringList{"K"} << QStringList{"DURUM"};
        // Type 3 keeps K but sees nothing in the basket grid, and type 4 sees nothing in the stock
        // grid.
        QTest::newRow("type 3") << 3 << "" << QStringList{"K"} << QStringList{};
        QTest::newRow("type 4") << 4 << "" << QStringList{} << QStringList{"DURUM"};
    }
    void loginRules()
    {
        QFETCH(int, type);
        QFETCH(QString, code);
        QFETCH(QStringList, stockShown);
        QFETCH(QStringList, basketShown);
        QWidget window;
        auto *stock = new GridView(&window);
        // The rules find each grid in the window by its object name, so these names must stay as
        // they are.
        stock->setObjectName("cxGrid1DBTableView1");
        stock->setColumns({col("KALAN").hiddenNotOffered(), col("MALIYET").hiddenNotOffered(), col("K", "Kampanyalı")});
        auto *basket = new GridView(&window);
        basket->setObjectName("cxGridDBTableView1");
        basket->setColumns({col("KALAN", "Kalan").hiddenNotOffered(), col("DURUM", "Durum")});
        // The rules take the login type and code and apply to every matching grid under window.
        applyColumnRules(loginColumnRules(), {type, code}, &window);
        auto shown = [](GridView *g) {
            QStringList out;
            for (const GridColumn &c : g->columns())
                if (g->isColumnVisible(c.field)) {
                    out << c.field;
                    // A visible column that is not customizable adds a marker. The expected lists
                    // carry none, so every column the rules show must also be offered.
                    if (!g->isColumnCustomizable(c.field))
                        out << "not offered!";
                }
            return out;
        };
        QCOMPARE(shown(stock), stockShown);
        QCOMPARE(shown(basket), basketShown);
    }
};

QTEST_MAIN(TstGridView)
#include "tst_gridview.moc"
